#include "platform/charts/Chart.h"

#include <algorithm>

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
  const auto found = std::find_if(series_.begin(), series_.end(), [&](const auto& s) { return s.get() == Series; });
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

}  // namespace qel
