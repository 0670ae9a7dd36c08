/*
 * Keeps a series' points as parallel lists with one entry per point, and the labels and colours
 * beside them. The adding functions all end in AddPoint, which appends to every list, and
 * deleting, clearing and assigning also treat the lists together, so one index means the same
 * point everywhere. Changes reach the chart through Changed, which does nothing while the series
 * has no chart. Colours and mark texts are worked out from the points on each call, and a factory
 * makes a series from its kind.
 */
#include "platform/charts/Series.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "platform/charts/Chart.h"
#include "platform/core/SysUtils.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TChartValueList

double TChartValueList::Value(int Index) const {
  return Index >= 0 && Index < Count() ? values_[Index] : 0.0;
}

void TChartValueList::SetValue(int Index, double Value) {
  if (Index < 0 || Index >= Count()) return;
  values_[Index] = Value;
  owner_->Changed();
}

void TChartValueList::Delete(int Index) { owner_->Delete(Index); }

// An empty list answers 0, because max_element would then return the end iterator, which must not
// be dereferenced.
double TChartValueList::MaxValue() const {
  return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end());
}

double TChartValueList::MinValue() const {
  return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end());
}

double TChartValueList::Total() const {
  return std::accumulate(values_.begin(), values_.end(), 0.0);
}

// Compares exactly, so a value that differs only by rounding is not found.
int TChartValueList::Locate(double Value) const {
  const auto found = std::find(values_.begin(), values_.end(), Value);
  return found == values_.end() ? -1 : static_cast<int>(found - values_.begin());
}

// ---------------------------------------------------------------------------------------------
// TChartSeries

TChartSeries::TChartSeries(std::initializer_list<const char*> Further) {
  // X and Y must come first: XValues and YValues read lists 0 and 1, and the further lists count
  // from 2.
  lists_.push_back(std::make_unique<TChartValueList>(this, QStringLiteral("X")));
  lists_.push_back(std::make_unique<TChartValueList>(this, QStringLiteral("Y")));
  for (const char* name : Further)
    lists_.push_back(std::make_unique<TChartValueList>(this, QString::fromLatin1(name)));
}

TChartSeries::~TChartSeries() = default;

void TChartSeries::Changed() {
  if (chart_) chart_->SeriesChanged();
}

int TChartSeries::AddPoint(const TChartPoint& Point, std::span<const double> Further) {
  lists_[0]->values_.push_back(Point.X);
  lists_[1]->values_.push_back(Point.Y);
  // Further[0] belongs to list 2. A missing value is still stored, or that list would fall a point
  // behind the others.
  for (size_t i = 2; i < lists_.size(); ++i)
    lists_[i]->values_.push_back(i - 2 < Further.size() ? Further[i - 2] : 0.0);
  // The X list already holds the new point, so Count() - 1 is its index. If the third point is the
  // first with a label, Append puts two default labels before it.
  labels_.Append(Count() - 1, Point.Label);
  colors_.Append(Count() - 1, Point.Color);
  Changed();
  return Count() - 1;
}

int TChartSeries::Add(double Value, const QString& Label, TColor Color) {
  // Both coordinates start as the new point's index, then the value replaces one of them. Add(7)
  // as the third point gives (2, 7), or (7, 2) in a horizontal series.
  TChartPoint point{.X = static_cast<double>(Count()),
                    .Y = static_cast<double>(Count()),
                    .Label = Label,
                    .Color = Color};
  (HorizontalValues() ? point.X : point.Y) = Value;
  return AddPoint(point);
}

int TChartSeries::AddXY(double X, double Y, const QString& Label, TColor Color) {
  return AddPoint({.X = X, .Y = Y, .Label = Label, .Color = Color});
}

// Only the colour clNone marks the point as null; its stored Y of 0 still takes part in MinValue
// and MaxValue.
int TChartSeries::AddNull(const QString& Label) {
  return AddPoint({.X = static_cast<double>(Count()), .Y = 0, .Label = Label, .Color = clNone});
}

void TChartSeries::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  for (auto& list : lists_) list->values_.erase(list->values_.begin() + Index);
  labels_.Erase(Index);
  colors_.Erase(Index);
  Changed();
}

void TChartSeries::Clear() {
  for (auto& list : lists_) list->values_.clear();
  labels_.Clear();
  colors_.Clear();
  marks_.Positions.clear();
  Changed();
}

// The caller must give one vector per value list, since the loop runs over the series' own lists.
// The vectors are moved in, not copied.
void TChartSeries::AssignPoints(TPoints Points) {
  Q_ASSERT(Points.Lists.size() == lists_.size());
  for (size_t i = 0; i < lists_.size(); ++i) lists_[i]->values_ = std::move(Points.Lists[i]);
  labels_.Assign(std::move(Points.Labels));
  colors_.Assign(std::move(Points.Colors));
  Changed();
}

// Replaces the present points; a count of 0 or less leaves the series empty. The random seed
// depends on the kind alone, so repeated calls give a kind the same points.
void TChartSeries::FillSampleValues(int NumValues) {
  Clear();
  std::mt19937 random(static_cast<unsigned>(Kind()) + 1);
  std::uniform_real_distribution<double> value(0, 1000);
  std::vector<double> further(static_cast<size_t>(FurtherValueListCount()));
  for (int i = 0; i < NumValues; ++i) {
    const double y = std::round(value(random));
    // Further values run from 0 to 100, a tenth of the range of Y.
    for (double& f : further) f = std::round(value(random) / 10);
    AddPoint({.X = static_cast<double>(i), .Y = y, .Label = {}, .Color = clDefault}, further);
  }
}

// Only clDefault falls back to the series colour; clNone comes through unchanged, so a null point
// can still be told apart.
TColor TChartSeries::ValueColor(int Index) const {
  const TColor own = PointColor(Index);
  return own == clDefault ? seriesColor_ : own;
}

QString TChartSeries::MarkText(int Index) const {
  const TChartValueList& values = HorizontalValues() ? XValues() : YValues();
  // The total is summed anew on each call, so the marks of n points cost n passes over the list. A
  // value of 50 in a total of 200 gives 25 percent; a total of 0 gives 0 instead of a division by
  // zero.
  const double value = values.Value(Index), total = values.Total();
  const QString valueText = FormatFloat(ValueFormat, value);
  const QString percent = FormatFloat(PercentFormat, total != 0 ? value * 100 / total : 0);
  const QString ofTotal =
      QStringLiteral("%1 of %2").arg(percent, FormatFloat(ValueFormat, total));
  const QString& label = Label(Index);
  const auto labelled = [&](const QString& Text) {
    return label.isEmpty() ? Text : label + QLatin1Char(' ') + Text;
  };
  switch (marks_.Style) {
    case smsValue:
      return valueText;
    case smsPercent:
      return percent;
    case smsLabelPercent:
      return labelled(percent);
    case smsLabelValue:
      return labelled(valueText);
    case smsPercentTotal:
      return ofTotal;
    case smsLabelPercentTotal:
      return labelled(ofTotal);
    case smsXValue:
      return FormatFloat(ValueFormat, XValues().Value(Index));
    case smsLegend:
      return label.isEmpty() ? title_ : label;
    default:  // a label, or the value where the point has none
      return label.isEmpty() ? valueText : label;
  }
}

void TChartSeries::SetSeriesColor(TColor Value) {
  if (seriesColor_ == Value) return;
  seriesColor_ = Value;
  Changed();
}

void TChartSeries::SetTitle(const QString& Value) {
  if (title_ == Value) return;
  title_ = Value;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// The kinds

void TPieSeries::Rotate(int Angle) {
  rotation_ = Angle % 360;
  Changed();
}

void TChartShape::EnsureCorners() {
  while (Count() < 2) AddXY(0, 0);
}

// The corners must exist first, because SetValue ignores an index that has no point. Setting X1 on
// an empty shape adds two points at (0, 0) and then changes the second.
void TChartShape::SetCorner(TChartValueList& List, int Index, double Value) {
  EnsureCorners();
  List.SetValue(Index, Value);
  Changed();
}

void TChartShape::SetStyle(TChartShapeStyle Value) {
  style_ = Value;
  Changed();
}

void TChartShape::SetFrameColor(TColor Value) {
  frameColor_ = Value;
  Changed();
}

int TArrowSeries::AddArrow(double X0, double Y0, double X1, double Y1, const QString& Label,
                           TColor Color) {
  const double end[] = {X1, Y1};
  return AddPoint({.X = X0, .Y = Y0, .Label = Label, .Color = Color}, end);
}

int TGanttSeries::AddGantt(double Start, double End, double Y, const QString& Label) {
  // The order must match the list names given in the constructor: End, then NextTask.
  const double further[] = {End, -1};
  return AddPoint({.X = Start, .Y = Y, .Label = Label, .Color = clDefault}, further);
}

int TBubbleSeries::AddBubble(double X, double Y, double Radius, const QString& Label,
                             TColor Color) {
  const double radius[] = {Radius};
  return AddPoint({.X = X, .Y = Y, .Label = Label, .Color = Color}, radius);
}

// A value outside the listed kinds, such as one cast from a stored byte, gives null, so a caller
// reading kinds from data has to check the result.
std::unique_ptr<TChartSeries> CreateChartSeries(TChartSeriesKind Kind) {
  switch (Kind) {
    case skLine:
      return std::make_unique<TLineSeries>();
    case skArea:
      return std::make_unique<TAreaSeries>();
    case skPoint:
      return std::make_unique<TPointSeries>();
    case skVertBar:
      return std::make_unique<TBarSeries>();
    case skHorzBar:
      return std::make_unique<THorizBarSeries>();
    case skPie:
      return std::make_unique<TPieSeries>();
    case skShape:
      return std::make_unique<TChartShape>();
    case skFastLine:
      return std::make_unique<TFastLineSeries>();
    case skArrow:
      return std::make_unique<TArrowSeries>();
    case skGantt:
      return std::make_unique<TGanttSeries>();
    case skBubble:
      return std::make_unique<TBubbleSeries>();
  }
  return nullptr;
}

}  // namespace qel
