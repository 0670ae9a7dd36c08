#pragma once
// The chart a grid carries: TQelChart and its wrappers over the chart control, and the chart
// stream in which a chart is saved (on its own, in a file or inside a grid document).
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/QelObjList.h"
#include "platform/charts/Chart.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class TStream;

// The chart stream. Texts are held in the ANSI code page; a point label keeps at most 255
// bytes, cut after a whole character. Reading goes into a fresh chart first: a stream that
// ends inside a record, or whose counts claim more than it holds, raises EReadError and leaves
// the chart as it was; a stream with another header, or an empty one, is passed over. A series
// of a kind this chart does not know is skipped, and so are the points from its own on.
// A chart's size, bevel width and border width are held from 0 to 32767 pixels; a chart beyond
// that raises EWriteError before anything is written. Size is the size stored when it is not
// the one the chart shows (a grid stores its charts at zoom 100 %).
constexpr bool ChartStreamHolds(std::int32_t Pixels) { return Pixels >= 0 && Pixels <= 32767; }
void SaveChartToStream(TCustomChart* Chart, TStream* Stream);
void SaveChartToStream(TCustomChart* Chart, TStream* Stream, TSize Size);
void LoadChartFromStream(TCustomChart* Chart, TStream* Stream);
void SaveChartToFile(TCustomChart* Chart, const QString& FileName);
void LoadChartFromFile(TCustomChart* Chart, const QString& FileName);

// The chart control of a grid's chart: it can draw a one-pixel black border.
class TNewChart : public TChart {
 public:
  explicit TNewChart(TComponent* AOwner);
  bool BorderVisible() const { return borderVisible_; }
  void SetBorderVisible(bool Value);
  void PaintTo(TCanvas& Canvas, const TRect& Rect, double Scale = 1.0,
               bool WithBackground = true) override;

 protected:
  void Paint() override;

 private:
  // A one-pixel black line round Rect, when the border is shown and no bevel or border style
  // frames the chart.
  void DrawBorder(TCanvas& Canvas, const TRect& Rect);
  bool borderVisible_ = true;
};

enum TSeriesType : std::uint8_t {
  stLine,
  stArea,
  stPoint,
  stVertBar,
  stHorzBar,
  stPie,
  stShape,
  stFastLine,
  stArrows,
  stGantt,
  stBubble
};
enum TMarkStyle : std::uint8_t {
  msValue,
  msPercent,
  msLabel,
  msLabelPercent,
  msLabelValue,
  msLegend,
  msPercentTotal,
  msLabelPercentTotal,
  msXValue
};
enum TShapeStyle : std::uint8_t {
  ssRectangle,
  ssCircle,
  ssVertLine,
  ssHorizLine,
  ssTriangle,
  ssInvertTriangle,
  ssLine,
  ssDiamond
};
enum TQelGradientDirection : std::uint8_t {
  qgdTopBottom,
  qgdBottomTop,
  qgdLeftRight,
  qgdRightLeft,
  qgdFromCenter,
  qgdFromTopLeft,
  qgdFromBottomLeft,
  qgdRadial,
  qgdDiagonalUp,
  qgdDiagonalDown
};

// An application's view of a wrapper: Attach when it becomes the wrapper's adapter, Detach
// when another one takes its place.
template <typename Wrapper>
class IWrapperAdapter {
 public:
  virtual ~IWrapperAdapter() = default;
  virtual void Attach(Wrapper* Object) = 0;
  virtual void Detach() = 0;
};

class TQelChart;
class TQelSeries;
class TQelChartValueList;
class TQelChartTitle;
using IChartAdapter = IWrapperAdapter<TQelChart>;
using ISeriesAdapter = IWrapperAdapter<TQelSeries>;
using IValueListAdapter = IWrapperAdapter<TQelChartValueList>;
using IChartTitleAdapter = IWrapperAdapter<TQelChartTitle>;

// Detach the old adapter, keep the new one, attach it.
template <typename Wrapper>
void ReplaceAdapter(std::shared_ptr<IWrapperAdapter<Wrapper>>& Slot,
                    std::shared_ptr<IWrapperAdapter<Wrapper>> Adapter, Wrapper* Object) {
  if (Slot) Slot->Detach();
  Slot = std::move(Adapter);
  if (Slot) Slot->Attach(Object);
}

class TQelChartValueList {
 public:
  // Unbound: no values.
  void Bind(TChartValueList* List) { list_ = List; }
  bool Bound() const { return list_ != nullptr; }

  int Count() const { return list_ ? list_->Count() : 0; }
  void Delete(int Index) {
    if (list_) list_->Delete(Index);
  }
  double First() const { return list_ ? list_->First() : 0.0; }
  double Last() const { return list_ ? list_->Last() : 0.0; }
  double GetMaxValue() const { return list_ ? list_->MaxValue() : 0.0; }
  double GetMinValue() const { return list_ ? list_->MinValue() : 0.0; }
  double GetTotalValue() const { return list_ ? list_->Total() : 0.0; }
  int Locate(double Value) const { return list_ ? list_->Locate(Value) : -1; }
  void SetValue(int Index, double Value) {
    if (list_) list_->SetValue(Index, Value);
  }
  double Value(int Index) const { return list_ ? list_->Value(Index) : 0.0; }
  void SetValueListAdapter(std::shared_ptr<IValueListAdapter> Adapter) {
    ReplaceAdapter(adapter_, std::move(Adapter), this);
  }

 private:
  TChartValueList* list_ = nullptr;
  std::shared_ptr<IValueListAdapter> adapter_;
};

class TQelSeries {
 public:
  TQelSeries(TChartSeries* Series, TSeriesType Type);

  TChartSeries* ChartSeries() const { return series_; }
  TSeriesType SeriesType() const { return type_; }

  // The wrappers of the value lists; those of another kind stay unbound.
  TQelChartValueList& XValues() { return lists_[0]; }
  TQelChartValueList& YValues() { return lists_[1]; }
  TQelChartValueList& ArrowStartXValues() { return lists_[2]; }
  TQelChartValueList& ArrowStartYValues() { return lists_[3]; }
  TQelChartValueList& ArrowEndXValues() { return lists_[4]; }
  TQelChartValueList& ArrowEndYValues() { return lists_[5]; }
  TQelChartValueList& GanttStartValues() { return lists_[6]; }
  TQelChartValueList& GanttEndValues() { return lists_[7]; }
  TQelChartValueList& BubbleRadiusValues() { return lists_[8]; }
  TQelChartValueList& PieValues() { return lists_[9]; }

  int Add(double Value, const QString& Label = {}, TColor Color = clDefault);
  int AddXY(double X, double Y, const QString& Label = {}, TColor Color = clDefault);
  int AddNull(const QString& Label = {});
  // On a series of another kind these add nothing and answer -1.
  int AddArrow(double X0, double Y0, double X1, double Y1, const QString& Label = {},
               TColor Color = clDefault);
  int AddBubble(double X, double Y, double Radius, const QString& Label = {},
                TColor Color = clDefault);
  int AddGantt(double Start, double End, double Y, const QString& Label = {});
  void Clear() { series_->Clear(); }
  int Count() const { return series_->Count(); }
  void Delete(int Index) { series_->Delete(Index); }
  void FillSampleValues(int Count) { series_->FillSampleValues(Count); }

  TMarkStyle MarkStyle() const { return static_cast<TMarkStyle>(series_->Marks().Style); }
  void SetMarkStyle(TMarkStyle Value);
  bool MarkVisible() const { return series_->Marks().Visible; }
  void SetMarkVisible(bool Value);
  QString Title() const { return series_->Title(); }
  void SetTitle(const QString& Value) { series_->SetTitle(Value); }

  // Shape series only: on another kind the getters answer white, black, 0 and ssRectangle,
  // and the setters do nothing.
  TColor ShapeColor() const;
  void SetShapeColor(TColor Value);
  TColor ShapeFrameColor() const;
  void SetShapeFrameColor(TColor Value);
  double ShapeX0() const;
  double ShapeX1() const;
  double ShapeY0() const;
  double ShapeY1() const;
  void SetShapeX0(double Value);
  void SetShapeX1(double Value);
  void SetShapeY0(double Value);
  void SetShapeY1(double Value);
  TShapeStyle Style() const;
  void SetStyle(TShapeStyle Value);

  // Pie series only.
  void Rotate(int Angle);

  // Client pixels of the chart control to values on its bottom and left axes.
  double XScreenToValue(int X) const;
  double YScreenToValue(int Y) const;

  void SetSeriesAdapter(std::shared_ptr<ISeriesAdapter> Adapter) {
    ReplaceAdapter(adapter_, std::move(Adapter), this);
  }

 private:
  TChartShape* Shape() const { return dynamic_cast<TChartShape*>(series_); }
  TQelChartValueList lists_[10];
  TChartSeries* series_;
  TSeriesType type_;
  std::shared_ptr<ISeriesAdapter> adapter_;
};

// A title or foot of the chart control.
class TQelChartTitle {
 public:
  explicit TQelChartTitle(TChartTitle* Title, TCustomChart* Chart);

  bool AdjustFrame() const { return title_->AdjustFrame; }
  void SetAdjustFrame(bool Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor BrushColor() const { return title_->BrushColor; }
  void SetBrushColor(TColor Value);
  TBrushStyle BrushStyle() const { return static_cast<TBrushStyle>(title_->BrushStyle); }
  void SetBrushStyle(TBrushStyle Value);
  QString Text() const { return title_->Text; }
  void SetText(const QString& Value);
  bool Visible() const { return title_->Visible; }
  void SetVisible(bool Value);
  TFont& Font() { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  void SetChartTitleAdapter(std::shared_ptr<IChartTitleAdapter> Adapter) {
    ReplaceAdapter(adapter_, std::move(Adapter), this);
  }
  // Every setting of Source, into this title and its chart.
  void Assign(TQelChartTitle& Source);
  // Takes the font from the chart title.
  void InitFont();

 private:
  void FontChange();
  bool initFont_ = false;
  void Changed();
  std::shared_ptr<IChartTitleAdapter> adapter_;
  TChartTitle* title_;
  TCustomChart* chart_;
  TFont font_;
};

class TQelChart {
 public:
  TQelChart();
  ~TQelChart();
  TQelChart(const TQelChart&) = delete;
  TQelChart& operator=(const TQelChart&) = delete;

  TNewChart* Chart() const { return chart_.get(); }

  // Nil for a type above stBubble.
  TQelSeries* AddSeries(TSeriesType SeriesType);
  void DeleteSeries(int Index);
  TQelSeries* Series(int Index) const;
  int SeriesCount() const { return series_.Count(); }
  void DeleteItems();
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void SetTitle(TQelChartTitle& Title) { title_->Assign(Title); }
  void SetFoot(TQelChartTitle& Foot) { foot_->Assign(Foot); }
  TQelChartTitle& Title() { return *title_; }
  TQelChartTitle& Foot() { return *foot_; }
  void SetChartAdapter(std::shared_ptr<IChartAdapter> Adapter) {
    ReplaceAdapter(adapter_, std::move(Adapter), this);
  }

  bool AxisVisible() const { return Settings().AxisVisible; }
  void SetAxisVisible(bool Value);
  bool BorderVisible() const { return chart_->BorderVisible(); }
  void SetBorderVisible(bool Value) { chart_->SetBorderVisible(Value); }
  int Chart3DPercent() const { return Settings().Chart3DPercent; }
  void SetChart3DPercent(int Value);
  TColor Color() const { return chart_->Color(); }
  void SetColor(TColor Value) { chart_->SetColor(Value); }
  bool Enable() const { return chart_->Enabled(); }
  void SetEnable(bool Value) { chart_->SetEnabled(Value); }
  TQelGradientDirection GradientDirection() const;
  void SetGradientDirection(TQelGradientDirection Value);
  TColor GradientStartColor() const { return Settings().Gradient.StartColor; }
  void SetGradientStartColor(TColor Value);
  TColor GradientEndColor() const { return Settings().Gradient.EndColor; }
  void SetGradientEndColor(TColor Value);
  bool GradientVisible() const { return Settings().Gradient.Visible; }
  void SetGradientVisible(bool Value);
  int Left() const { return chart_->Left(); }
  void SetLeft(int Value) { chart_->SetLeft(Value); }
  int Top() const { return chart_->Top(); }
  void SetTop(int Value) { chart_->SetTop(Value); }
  int Width() const { return chart_->Width(); }
  void SetWidth(int Value) { chart_->SetWidth(Value); }
  int Height() const { return chart_->Height(); }
  void SetHeight(int Value) { chart_->SetHeight(Value); }
  // The left axis's grid pen.
  bool HorzGridLine() const { return Settings().LeftAxis.Grid.Visible; }
  void SetHorzGridLine(bool Value) {
    SetGridPen(&TChartSettings::LeftAxis, &TChartPen::Visible, Value);
  }
  TColor HorzGridLineColor() const { return Settings().LeftAxis.Grid.Color; }
  void SetHorzGridLineColor(TColor Value) {
    SetGridPen(&TChartSettings::LeftAxis, &TChartPen::Color, Value);
  }
  TPenStyle HorzGridLineStyle() const;
  void SetHorzGridLineStyle(TPenStyle Value) {
    SetGridPen<std::uint8_t>(&TChartSettings::LeftAxis, &TChartPen::Style, Value);
  }
  int HorzGridLineWidth() const { return Settings().LeftAxis.Grid.Width; }
  void SetHorzGridLineWidth(int Value) {
    SetGridPen(&TChartSettings::LeftAxis, &TChartPen::Width, Value);
  }
  // The bottom axis's grid pen.
  bool VertGridLine() const { return Settings().BottomAxis.Grid.Visible; }
  void SetVertGridLine(bool Value) {
    SetGridPen(&TChartSettings::BottomAxis, &TChartPen::Visible, Value);
  }
  TColor VertGridLineColor() const { return Settings().BottomAxis.Grid.Color; }
  void SetVertGridLineColor(TColor Value) {
    SetGridPen(&TChartSettings::BottomAxis, &TChartPen::Color, Value);
  }
  TPenStyle VertGridLineStyle() const;
  void SetVertGridLineStyle(TPenStyle Value) {
    SetGridPen<std::uint8_t>(&TChartSettings::BottomAxis, &TChartPen::Style, Value);
  }
  int VertGridLineWidth() const { return Settings().BottomAxis.Grid.Width; }
  void SetVertGridLineWidth(int Value) {
    SetGridPen(&TChartSettings::BottomAxis, &TChartPen::Width, Value);
  }
  bool LegendVisible() const { return Settings().Legend.Visible; }
  void SetLegendVisible(bool Value);
  bool View3D() const { return Settings().View3D; }
  void SetView3D(bool Value);
  bool Visible() const { return chart_->Visible(); }
  void SetVisible(bool Value) { chart_->SetVisible(Value); }

 private:
  const TChartSettings& Settings() const { return chart_->Settings(); }
  // Changes the chart's settings and draws it again.
  template <typename Change>
  void ChangeSettings(Change&& Apply) {
    Apply(chart_->Settings());
    chart_->Invalidate();
  }
  // A setting of the grid pen of an axis.
  template <typename T>
  void SetGridPen(TChartAxis TChartSettings::*Axis, T TChartPen::*Field, T Value) {
    ChangeSettings([&](TChartSettings& s) { (s.*Axis).Grid.*Field = Value; });
  }
  void InitChart();
  TQelSeries* Wrap(TChartSeries* Series);

  std::unique_ptr<TNewChart> chart_;
  std::unique_ptr<TQelChartTitle> foot_;
  std::unique_ptr<TQelChartTitle> title_;
  TObjList series_;
  std::shared_ptr<IChartAdapter> adapter_;
};

}  // namespace qel
