#include "platform/charts/Chart.h"

#include <algorithm>

#include "platform/charts/ChartPainter.h"
#include "platform/drawing/Canvas.h"

namespace qel {

TCustomChart::TCustomChart(TComponent* AOwner) : TPanel(AOwner) {}

TCustomChart::~TCustomChart() = default;

void TCustomChart::SetSettings(const TChartSettings& Value) {
  settings_ = Value;
  Invalidate();
}

TChartSeries* TCustomChart::Series(int Index) const {
  return Index >= 0 && Index < SeriesCount() ? series_[Index].get() : nullptr;
}

TChartSeries* TCustomChart::AddSeries(std::unique_ptr<TChartSeries> Series) {
  Series->chart_ = this;
  series_.push_back(std::move(Series));
  Invalidate();
  return series_.back().get();
}

void TCustomChart::FreeSeries(TChartSeries* Series) {
  const auto found = std::find_if(series_.begin(), series_.end(),
                                  [&](const auto& s) { return s.get() == Series; });
  if (found == series_.end()) return;
  series_.erase(found);
  Invalidate();
}

void TCustomChart::FreeAllSeries() { ReplaceSeries({}); }

void TCustomChart::ReplaceSeries(std::vector<std::unique_ptr<TChartSeries>> Series) {
  series_ = std::move(Series);
  for (auto& series : series_) series->chart_ = this;
  Invalidate();
}

void TCustomChart::SeriesChanged() { Invalidate(); }

TRect TCustomChart::ChartRect() const {
  TRect rect = ClientRect();
  const int inset = (BevelOuter() != bvNone ? BevelWidth() : 0) + BorderWidth() +
                    (BevelInner() != bvNone ? BevelWidth() : 0);
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
  return rect;
}

void TCustomChart::Paint() {
  TPanel::Paint();
  const TRect rect = ChartRect();
  DrawChart(*Canvas(), rect, 1.0);
}

void TCustomChart::PaintTo(TCanvas& Canvas, const TRect& Rect, double Scale) {
  DrawChart(Canvas, Rect, Scale);
}

// A canvas with pixels (a window, a bitmap) gets the chart's picture, as the screen shows it;
// one without (a metafile being recorded, a printer page) gets its shapes, which stay sharp at
// whatever size they are played or printed.
void TCustomChart::DrawChart(TCanvas& Canvas, const TRect& Rect, double Scale) {
  if (Rect.Width() <= 0 || Rect.Height() <= 0 || !(Scale > 0)) return;
  const int width = qRound(Rect.Width() / Scale), height = qRound(Rect.Height() / Scale);
  if (!Canvas.Surface()) {
    DrawChartShapes(*this, Canvas, Rect, width, height, Scale);
    return;
  }
  const QImage image = RenderChart(*this, width, height, Scale);
  Canvas.DrawImage(Rect, image, TRect(0, 0, image.width(), image.height()), SRCCOPY);
}

double TCustomChart::XScreenToValue(int X) {
  const TRect rect = ChartRect();
  const TChartMapping mapping = ChartMapping(*this, rect.Width(), rect.Height());
  return mapping.X0 + (X - rect.Left) * mapping.XPerPixel;
}

double TCustomChart::YScreenToValue(int Y) {
  const TRect rect = ChartRect();
  const TChartMapping mapping = ChartMapping(*this, rect.Width(), rect.Height());
  return mapping.Y0 + (Y - rect.Top) * mapping.YPerPixel;
}

}  // namespace qel
