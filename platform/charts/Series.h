#pragma once
// The series of a chart: its points (values, labels, colours) in value lists, its marks and
// its settings. Each of the eleven kinds is its own class straight under TChartSeries, so
// that a series' kind is never mistaken for another's.
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/charts/ChartParts.h"
#include "platform/core/Component.h"

namespace qel {

class TCustomChart;
class TChartSeries;

// The kinds in their stored order.
enum TChartSeriesKind : std::uint8_t {
  skLine,
  skArea,
  skPoint,
  skVertBar,
  skHorzBar,
  skPie,
  skShape,
  skFastLine,
  skArrow,
  skGantt,
  skBubble
};
constexpr int ChartSeriesKindCount = 11;

// One value per point of a series.
class TChartValueList {
 public:
  TChartValueList(TChartSeries* Owner, QString Name) : owner_(Owner), name_(std::move(Name)) {}

  TChartSeries* Owner() const { return owner_; }
  const QString& Name() const { return name_; }
  int Count() const { return static_cast<int>(values_.size()); }
  // Out of range: 0.0 and no change.
  double Value(int Index) const;
  void SetValue(int Index, double Value);
  // The lists of a series stay in step: the point goes from all of them.
  void Delete(int Index);
  double First() const { return Value(0); }
  double Last() const { return Value(Count() - 1); }
  double MaxValue() const;
  double MinValue() const;
  double Total() const;
  // The index of the first point holding Value, -1 when none.
  int Locate(double Value) const;

 private:
  friend class TChartSeries;
  TChartSeries* owner_;
  QString name_;
  std::vector<double> values_;
};

// One attribute per point that most points leave at its default (labels, own colours): held
// only from the first point that has another value on, so large series of plain values stay
// small.
template <typename T>
class TPointAttribute {
 public:
  explicit TPointAttribute(T Default) : default_(std::move(Default)) {}
  const T& Get(int Index) const {
    return static_cast<size_t>(Index) < values_.size() ? values_[Index] : default_;
  }
  // The value of the point at Index, the one after the last.
  void Append(int Index, const T& Value) {
    if (values_.empty() && Value == default_) return;
    values_.resize(static_cast<size_t>(Index), default_);
    values_.push_back(Value);
  }
  void Erase(int Index) {
    if (static_cast<size_t>(Index) < values_.size()) values_.erase(values_.begin() + Index);
  }
  void Clear() { values_.clear(); }
  // Values: one per point, or none when every point has the default.
  void Assign(std::vector<T> Values) { values_ = std::move(Values); }

 private:
  T default_;
  std::vector<T> values_;
};

// A point as it is added: the further values (an arrow's end, a bubble's radius, ...) come in
// the order of the series' further value lists.
struct TChartPoint {
  double X = 0;
  double Y = 0;
  QString Label;
  TColor Color = clDefault;
};

class TChartSeries : public TObject {
 public:
  ~TChartSeries() override;
  virtual TChartSeriesKind Kind() const = 0;

  TCustomChart* ParentChart() const { return chart_; }

  // X, Y and the further lists of the kind, in stored order.
  int ValueListCount() const { return static_cast<int>(lists_.size()); }
  TChartValueList& ValueList(int Index) { return *lists_[Index]; }
  const TChartValueList& ValueList(int Index) const { return *lists_[Index]; }
  TChartValueList& XValues() { return ValueList(0); }
  TChartValueList& YValues() { return ValueList(1); }
  const TChartValueList& XValues() const { return ValueList(0); }
  const TChartValueList& YValues() const { return ValueList(1); }
  // The list that every point has a value in: X for a horizontal series, else Y.
  virtual bool HorizontalValues() const { return false; }
  TChartValueList& MandatoryValueList() { return HorizontalValues() ? XValues() : YValues(); }
  int FurtherValueListCount() const { return ValueListCount() - 2; }

  int Count() const { return XValues().Count(); }
  // Answers the new point's index. Further values missing from Further are 0.
  int AddPoint(const TChartPoint& Point, std::span<const double> Further = {});
  int Add(double Value, const QString& Label = {}, TColor Color = clDefault);
  int AddXY(double X, double Y, const QString& Label = {}, TColor Color = clDefault);
  // A point with no value, drawn as a gap.
  int AddNull(const QString& Label = {});
  void Delete(int Index);
  void Clear();
  // Replaces every point at once: one vector per value list (X, Y, then the further ones),
  // and the labels and colours, each as long as the first or empty when every point has none.
  struct TPoints {
    std::vector<std::vector<double>> Lists;
    std::vector<QString> Labels;
    std::vector<TColor> Colors;
  };
  void AssignPoints(TPoints Points);
  void FillSampleValues(int NumValues);

  const QString& Label(int Index) const { return labels_.Get(Index); }
  TColor PointColor(int Index) const { return colors_.Get(Index); }
  bool IsNull(int Index) const { return PointColor(Index) == clNone; }
  // The point's own colour, else the series colour.
  TColor ValueColor(int Index) const;

  TColor SeriesColor() const { return seriesColor_; }
  void SetSeriesColor(TColor Value);
  const QString& Title() const { return title_; }
  void SetTitle(const QString& Value);

  TSeriesMarks& Marks() { return marks_; }
  const TSeriesMarks& Marks() const { return marks_; }
  // The text the point's mark shows by the marks' style: its value, its percent of the series'
  // total, its label, both, or its X value (values by ValueFormat, percents by PercentFormat).
  QString MarkText(int Index) const;
  // Settings changed in place: the chart is drawn again.
  void Changed();

  // Stored settings of the chart library, kept as they come.
  QString PercentFormat = QStringLiteral("##0.## %");
  bool ShowInLegend = true;
  QString ValueFormat = QStringLiteral("#,##0.###");
  std::uint8_t VertAxis = 0;   // left, right, both
  std::uint8_t HorizAxis = 1;  // top, bottom, both
  std::uint8_t FlagA = 0;
  std::uint8_t FlagB = 0;
  std::uint8_t FlagC = 0;
  std::int16_t Cursor = 0;

 protected:
  // Further: the names of the kind's lists after X and Y.
  explicit TChartSeries(std::initializer_list<const char*> Further = {});

 private:
  friend class TCustomChart;
  TCustomChart* chart_ = nullptr;
  std::vector<std::unique_ptr<TChartValueList>> lists_;
  TPointAttribute<QString> labels_{QString()};
  TPointAttribute<TColor> colors_{clDefault};
  TColor seriesColor_ = clRed;
  QString title_;
  TSeriesMarks marks_;
};

template <TChartSeriesKind K>
class TKindSeries : public TChartSeries {
 public:
  TChartSeriesKind Kind() const override { return K; }

 protected:
  using TChartSeries::TChartSeries;
};

class TLineSeries : public TKindSeries<skLine> {};
class TAreaSeries : public TKindSeries<skArea> {};
class TPointSeries : public TKindSeries<skPoint> {};
class TBarSeries : public TKindSeries<skVertBar> {};
class THorizBarSeries : public TKindSeries<skHorzBar> {
 public:
  bool HorizontalValues() const override { return true; }
};
class TFastLineSeries : public TKindSeries<skFastLine> {};

class TPieSeries : public TKindSeries<skPie> {
 public:
  // Where the first slice starts, degrees counter-clockwise from three o'clock.
  int RotationAngle() const { return rotation_; }
  void Rotate(int Angle);

 private:
  int rotation_ = 0;
};

enum TChartShapeStyle : std::uint8_t {
  chasRectangle,
  chasCircle,
  chasVertLine,
  chasHorizLine,
  chasTriangle,
  chasInvertTriangle,
  chasLine,
  chasDiamond
};

// A shape between its two points, the corners (X0, Y0) and (X1, Y1).
class TChartShape : public TKindSeries<skShape> {
 public:
  // A corner the shape has no point for yet reads 0; setting it adds the points.
  double X0() const { return XValues().Value(0); }
  double Y0() const { return YValues().Value(0); }
  double X1() const { return XValues().Value(1); }
  double Y1() const { return YValues().Value(1); }
  void SetX0(double Value) { SetCorner(XValues(), 0, Value); }
  void SetY0(double Value) { SetCorner(YValues(), 0, Value); }
  void SetX1(double Value) { SetCorner(XValues(), 1, Value); }
  void SetY1(double Value) { SetCorner(YValues(), 1, Value); }
  TChartShapeStyle Style() const { return style_; }
  void SetStyle(TChartShapeStyle Value);
  TColor FrameColor() const { return frameColor_; }
  void SetFrameColor(TColor Value);

 private:
  void EnsureCorners();
  void SetCorner(TChartValueList& List, int Index, double Value);
  TChartShapeStyle style_ = chasRectangle;
  TColor frameColor_ = clBlack;
};

class TArrowSeries : public TKindSeries<skArrow> {
 public:
  TArrowSeries() : TKindSeries({"EndX", "EndY"}) {}
  int AddArrow(double X0, double Y0, double X1, double Y1, const QString& Label = {},
               TColor Color = clDefault);
  TChartValueList& EndXValues() { return ValueList(2); }
  TChartValueList& EndYValues() { return ValueList(3); }
};

class TGanttSeries : public TKindSeries<skGantt> {
 public:
  TGanttSeries() : TKindSeries({"End", "NextTask"}) {}
  // A bar from Start to End on row Y, followed by no task.
  int AddGantt(double Start, double End, double Y, const QString& Label = {});
  TChartValueList& StartValues() { return XValues(); }
  TChartValueList& EndValues() { return ValueList(2); }
  TChartValueList& NextTask() { return ValueList(3); }
};

class TBubbleSeries : public TKindSeries<skBubble> {
 public:
  TBubbleSeries() : TKindSeries({"Radius"}) {}
  int AddBubble(double X, double Y, double Radius, const QString& Label = {},
                TColor Color = clDefault);
  TChartValueList& RadiusValues() { return ValueList(2); }
};

// A new series of the kind.
std::unique_ptr<TChartSeries> CreateChartSeries(TChartSeriesKind Kind);

}  // namespace qel
