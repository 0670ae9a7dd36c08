/*
 * Owns a chart's settings and series and asks for a repaint when its methods change them. Screen
 * painting and PaintTo both end in DrawChart, which chooses between a rendered picture and
 * separate shapes. An animated zoom lives apart from the settings as a temporary frame, which
 * Paint swaps in for the length of one drawing. Paging works out which points belong to the
 * current page, and the screen-to-value methods map client pixels through the chart's layout.
 */
#include "platform/charts/Chart.h"

#include <QVariantAnimation>
#include <algorithm>

#include "platform/charts/ChartPainter.h"
#include "platform/drawing/Canvas.h"

namespace qel {

TCustomChart::TCustomChart(TComponent* AOwner) : TPanel(AOwner) {}

// An animation ending now must not reach the chart being freed.
TCustomChart::~TCustomChart() {
  if (zoomAnimation_) zoomAnimation_->disconnect();
}

void TCustomChart::SetSettings(const TChartSettings& Value) {
  // Read before the settings are replaced, because without a running animation ShownZoom answers
  // the settings' own zoom. During one it answers the current frame, so a new animation continues
  // from what is on screen.
  const int from = ShownZoom();
  settings_ = Value;
  if (settings_.AnimatedZoom && settings_.View3D && from != settings_.View3DOptions.Zoom &&
      HandleAllocated() && Visible())
    AnimateZoom(from, settings_.View3DOptions.Zoom);
  Invalidate();
}

int TCustomChart::ShownZoom() const { return zoomFrame_.value_or(settings_.View3DOptions.Zoom); }

// The frames are the zoom's steps: each shows a whole step, the last the zoom asked for.
void TCustomChart::AnimateZoom(int From, int To) {
  // At least one step keeps the division below valid; at most 100 limits the run to five seconds.
  const int steps = std::clamp(settings_.AnimatedZoomSteps, 1, 100);
  if (zoomAnimation_) zoomAnimation_->disconnect();
  zoomAnimation_ = std::make_unique<QVariantAnimation>();
  zoomAnimation_->setStartValue(1);
  // Ending one past the last step gives that step its own 50 ms; the extra value is cut back to
  // steps when it arrives.
  zoomAnimation_->setEndValue(steps + 1);
  zoomAnimation_->setDuration(steps * 50);
  QObject::connect(zoomAnimation_.get(), &QVariantAnimation::valueChanged,
                   [this, From, To, steps](const QVariant& Value) {
                     const int step = std::min(Value.toInt(), steps);
                     // Multiplying before dividing keeps the fractions: from 100 to 150 in 8
                     // steps, step 1 shows 106, step 3 shows 118 and step 8 exactly 150.
                     const int frame = From + (To - From) * step / steps;
                     if (frame == zoomFrame_) return;
                     zoomFrame_ = frame;
                     Invalidate();
                   });
  QObject::connect(zoomAnimation_.get(), &QVariantAnimation::finished, [this] {
    zoomFrame_.reset();
    Invalidate();
  });
  // The settings already hold the final zoom, so the frame is set first to keep the old one
  // showing. Setting it after start could overwrite a step already delivered.
  zoomFrame_ = From;
  zoomAnimation_->start();
}

TChartSeries* TCustomChart::Series(int Index) const {
  return Index >= 0 && Index < SeriesCount() ? series_[Index].get() : nullptr;
}

TChartSeries* TCustomChart::AddSeries(std::unique_ptr<TChartSeries> Series) {
  // Series must not be null. The back pointer is set here, before ownership moves into the list.
  Series->chart_ = this;
  series_.push_back(std::move(Series));
  Invalidate();
  return series_.back().get();
}

void TCustomChart::FreeSeries(TChartSeries* Series) {
  // Matches by address only, so null or another chart's series is left alone. After a match the
  // caller's pointer is dangling.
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

int TCustomChart::NumPages() const {
  const int perPage = settings_.MaxPointsPerPage;
  int points = 0;
  for (const auto& series : series_) points = std::max(points, series->Count());
  // Rounds up over the longest series: at 10 per page, 20 points make 2 pages and 25 make 3.
  // Without paging or points there is still one page, which keeps the clamp in PageRange valid.
  return perPage > 0 && points > 0 ? (points - 1) / perPage + 1 : 1;
}

TCustomChart::TPageRange TCustomChart::PageRange() const {
  const int perPage = settings_.MaxPointsPerPage;
  if (perPage <= 0) return {};
  const int pages = NumPages(), page = std::clamp(settings_.Page, 1, pages);
  // Page 3 at 10 per page covers points 20 up to but not including 30, even if the series end at
  // 25; callers must bound Last by the real count.
  TPageRange range{.First = (page - 1) * perPage, .Last = page * perPage, .Slots = 0};
  int points = 0;
  for (const auto& series : series_) points = std::max(points, series->Count());
  if (page == pages && points < range.Last && !settings_.ScaleLastPage) range.Slots = perPage;
  return range;
}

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
  const int zoom = settings_.View3DOptions.Zoom;
  // DrawChart reads the zoom from the settings, so the frame is put there briefly and restored on
  // both the normal and the throwing path.
  settings_.View3DOptions.Zoom = ShownZoom();
  try {
    DrawChart(*Canvas(), rect, 1.0, true);
  } catch (...) {
    settings_.View3DOptions.Zoom = zoom;
    throw;
  }
  settings_.View3DOptions.Zoom = zoom;
}

void TCustomChart::PaintTo(TCanvas& Canvas, const TRect& Rect, double Scale, bool WithBackground) {
  DrawChart(Canvas, Rect, Scale, WithBackground);
}

void TCustomChart::PaintBackgroundTo(TCanvas& Canvas, const TRect& Rect) {
  DrawChartBackground(*this, Canvas, Rect);
}

// A canvas with pixels (a window, a bitmap) gets the chart's picture, as the screen shows it;
// one without (a metafile being recorded, a printer page) gets its shapes, which stay sharp at
// whatever size they are played or printed.
void TCustomChart::DrawChart(TCanvas& Canvas, const TRect& Rect, double Scale, bool WithBackground) {
  // Written as a negation so that a NaN scale is rejected along with zero and negative ones.
  if (Rect.Width() <= 0 || Rect.Height() <= 0 || !(Scale > 0)) return;
  // The layout size is in unscaled pixels: a 1200 wide Rect at scale 4 is laid out as 300.
  const int width = qRound(Rect.Width() / Scale), height = qRound(Rect.Height() / Scale);
  // A picture copied with SRCCOPY would replace what Rect already shows, so drawing without a
  // background uses shapes even on a canvas with pixels.
  if (!Canvas.Surface() || !WithBackground) {
    DrawChartShapes(*this, Canvas, Rect, width, height, Scale, WithBackground);
    return;
  }
  const QImage image = RenderChart(*this, width, height, Scale);
  Canvas.DrawImage(Rect, image, TRect(0, 0, image.width(), image.height()), SRCCOPY);
}

double TCustomChart::XScreenToValue(int X) {
  const TRect rect = ChartRect();
  const TChartMapping mapping = ChartMapping(*this, rect.Width(), rect.Height());
  // Linear and not clamped, so pixels outside the chart extrapolate. With Left 10, X0 2 and 0.5
  // per pixel, X 110 gives 2 + 100 * 0.5 = 52.
  return mapping.X0 + (X - rect.Left) * mapping.XPerPixel;
}

double TCustomChart::YScreenToValue(int Y) {
  const TRect rect = ChartRect();
  const TChartMapping mapping = ChartMapping(*this, rect.Width(), rect.Height());
  return mapping.Y0 + (Y - rect.Top) * mapping.YPerPixel;
}

}  // namespace qel
