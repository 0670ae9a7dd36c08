/*
 * Wraps a chart control, its series and its titles for a grid. The chart owns the series and
 * settings; the wrappers hold pointers into them, and the setters of the chart and its titles
 * write there directly and then ask for a redraw. Two things are held twice and must be kept in
 * step: the list of series wrappers, rebuilt after a load, and each title's font, copied between a
 * TFont and the chart title in both directions. TNewChart adds a border line on top of what the
 * chart draws.
 */
#include "grid/documents/QelChart.h"

#include "platform/core/Streams.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TNewChart

TNewChart::TNewChart(TComponent* AOwner) : TChart(AOwner) {}

void TNewChart::SetBorderVisible(bool Value) {
  borderVisible_ = Value;
  Invalidate();
}

void TNewChart::Paint() {
  TChart::Paint();
  DrawBorder(*Canvas(), ClientRect());
}

void TNewChart::PaintTo(TCanvas& Canvas, const TRect& Rect, double Scale, bool WithBackground) {
  TChart::PaintTo(Canvas, Rect, Scale, WithBackground);
  DrawBorder(Canvas, Rect);
}

void TNewChart::DrawBorder(TCanvas& Canvas, const TRect& Rect) {
  // A bevel or border style already frames the chart, so the line would be a second frame.
  if (!borderVisible_ || BevelOuter() != bvNone || BevelInner() != bvNone ||
      Settings().BorderStyle != 0)
    return;
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetMode(pmCopy);
  Canvas.Pen().SetWidth(1);
  // Right and Bottom lie one past the last pixel. For 0, 0, 185, 105 the path runs from 0, 105 up
  // to 0, 0, right to 184, 0, down to 184, 104 and back to 0, 104, a corner the first line already
  // covers.
  Canvas.MoveTo(Rect.Left, Rect.Bottom);
  Canvas.LineTo(Rect.Left, Rect.Top);
  Canvas.LineTo(Rect.Right - 1, Rect.Top);
  Canvas.LineTo(Rect.Right - 1, Rect.Bottom - 1);
  Canvas.LineTo(Rect.Left, Rect.Bottom - 1);
}

// ---------------------------------------------------------------------------------------------
// TQelSeries

namespace {

// The two enumerations are matched by number here and in AddSeries, so a change to the order of
// one must be made in the other.
TSeriesType TypeOf(const TChartSeries& Series) { return static_cast<TSeriesType>(Series.Kind()); }

}  // namespace

// The indexes follow the accessors in the class. The list wrappers point to the series' own lists
// and copy nothing, so an arrow's start can be changed through XValues or ArrowStartXValues alike.
// Arrows keep their ends in lists 2 and 3, Gantt bars their end and bubbles their radius in list
// 2.
TQelSeries::TQelSeries(TChartSeries* Series, TSeriesType Type) : series_(Series), type_(Type) {
  lists_[0].Bind(&Series->XValues());
  lists_[1].Bind(&Series->YValues());
  switch (Type) {
    case stArrows:
      lists_[2].Bind(&Series->XValues());
      lists_[3].Bind(&Series->YValues());
      lists_[4].Bind(&Series->ValueList(2));
      lists_[5].Bind(&Series->ValueList(3));
      break;
    case stGantt:
      lists_[6].Bind(&Series->XValues());
      lists_[7].Bind(&Series->ValueList(2));
      break;
    case stBubble:
      lists_[8].Bind(&Series->ValueList(2));
      break;
    case stPie:
      lists_[9].Bind(&Series->YValues());
      break;
    default:
      break;
  }
}

int TQelSeries::Add(double Value, const QString& Label, TColor Color) {
  return series_->Add(Value, Label, Color);
}

int TQelSeries::AddXY(double X, double Y, const QString& Label, TColor Color) {
  return series_->AddXY(X, Y, Label, Color);
}

int TQelSeries::AddNull(const QString& Label) { return series_->AddNull(Label); }

int TQelSeries::AddArrow(double X0, double Y0, double X1, double Y1, const QString& Label,
                         TColor Color) {
  auto* arrows = dynamic_cast<TArrowSeries*>(series_);
  return arrows ? arrows->AddArrow(X0, Y0, X1, Y1, Label, Color) : -1;
}

int TQelSeries::AddBubble(double X, double Y, double Radius, const QString& Label, TColor Color) {
  auto* bubbles = dynamic_cast<TBubbleSeries*>(series_);
  return bubbles ? bubbles->AddBubble(X, Y, Radius, Label, Color) : -1;
}

int TQelSeries::AddGantt(double Start, double End, double Y, const QString& Label) {
  auto* gantt = dynamic_cast<TGanttSeries*>(series_);
  return gantt ? gantt->AddGantt(Start, End, Y, Label) : -1;
}

void TQelSeries::SetMarkStyle(TMarkStyle Value) {
  // Marks are changed in place, so the series has to be told through Changed.
  series_->Marks().Style = Value;
  series_->Changed();
}

void TQelSeries::SetMarkVisible(bool Value) {
  series_->Marks().Visible = Value;
  series_->Changed();
}

TColor TQelSeries::ShapeColor() const { return Shape() ? Shape()->SeriesColor() : clWhite; }

void TQelSeries::SetShapeColor(TColor Value) {
  if (Shape()) Shape()->SetSeriesColor(Value);
}

TColor TQelSeries::ShapeFrameColor() const { return Shape() ? Shape()->FrameColor() : clBlack; }

void TQelSeries::SetShapeFrameColor(TColor Value) {
  if (Shape()) Shape()->SetFrameColor(Value);
}

double TQelSeries::ShapeX0() const { return Shape() ? Shape()->X0() : 0.0; }
double TQelSeries::ShapeX1() const { return Shape() ? Shape()->X1() : 0.0; }
double TQelSeries::ShapeY0() const { return Shape() ? Shape()->Y0() : 0.0; }
double TQelSeries::ShapeY1() const { return Shape() ? Shape()->Y1() : 0.0; }

void TQelSeries::SetShapeX0(double Value) {
  if (Shape()) Shape()->SetX0(Value);
}

void TQelSeries::SetShapeX1(double Value) {
  if (Shape()) Shape()->SetX1(Value);
}

void TQelSeries::SetShapeY0(double Value) {
  if (Shape()) Shape()->SetY0(Value);
}

void TQelSeries::SetShapeY1(double Value) {
  if (Shape()) Shape()->SetY1(Value);
}

TShapeStyle TQelSeries::Style() const {
  return Shape() ? static_cast<TShapeStyle>(Shape()->Style()) : ssRectangle;
}

void TQelSeries::SetStyle(TShapeStyle Value) {
  // Passed by number: TShapeStyle and TChartShapeStyle must keep the same order.
  if (Shape()) Shape()->SetStyle(static_cast<TChartShapeStyle>(Value));
}

void TQelSeries::Rotate(int Angle) {
  if (auto* pie = dynamic_cast<TPieSeries*>(series_)) pie->Rotate(Angle);
}

double TQelSeries::XScreenToValue(int X) const {
  return series_->ParentChart() ? series_->ParentChart()->XScreenToValue(X) : 0.0;
}

double TQelSeries::YScreenToValue(int Y) const {
  return series_->ParentChart() ? series_->ParentChart()->YScreenToValue(Y) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// TQelChartTitle

namespace {

TChartFont ChartFontOf(const TFont& Font) {
  const TFontStyles style = Font.Style();
  return {.Name = Font.Name(),
          .Size = Font.Size(),
          .Charset = Font.Charset(),
          .Color = Font.Color(),
          .Bold = (style & FontStyleBit(fsBold)) != 0,
          .Italic = (style & FontStyleBit(fsItalic)) != 0,
          .Underline = (style & FontStyleBit(fsUnderline)) != 0,
          .StrikeOut = (style & FontStyleBit(fsStrikeOut)) != 0};
}

void AssignChartFont(TFont& Font, const TChartFont& Value) {
  Font.SetName(Value.Name);
  Font.SetSize(Value.Size);
  Font.SetCharset(Value.Charset);
  Font.SetColor(Value.Color);
  Font.SetStyle(static_cast<TFontStyles>((Value.Bold ? FontStyleBit(fsBold) : 0) |
                                         (Value.Italic ? FontStyleBit(fsItalic) : 0) |
                                         (Value.Underline ? FontStyleBit(fsUnderline) : 0) |
                                         (Value.StrikeOut ? FontStyleBit(fsStrikeOut) : 0)));
}

}  // namespace

TQelChartTitle::TQelChartTitle(TChartTitle* Title, TCustomChart* Chart)
    : title_(Title), chart_(Chart) {
  font_.OnChange = [this](TObject*) { FontChange(); };
  InitFont();
}

// The flag keeps FontChange out while font_ is filled. AssignChartFont reads from title_->Font
// itself, so a change reported after SetName would write the old size, colour and style back into
// it before they were read.
void TQelChartTitle::InitFont() {
  initFont_ = true;
  AssignChartFont(font_, title_->Font);
  initFont_ = false;
}

void TQelChartTitle::FontChange() {
  if (initFont_) return;
  title_->Font = ChartFontOf(font_);
  Changed();
}

void TQelChartTitle::Changed() { chart_->Invalidate(); }

void TQelChartTitle::SetAdjustFrame(bool Value) {
  title_->AdjustFrame = Value;
  Changed();
}

TAlignment TQelChartTitle::Alignment() const {
  return title_->Alignment <= taCenter ? static_cast<TAlignment>(title_->Alignment) : taCenter;
}

void TQelChartTitle::SetAlignment(TAlignment Value) {
  title_->Alignment = static_cast<std::uint8_t>(Value);
  Changed();
}

void TQelChartTitle::SetBrushColor(TColor Value) {
  title_->BrushColor = Value;
  Changed();
}

void TQelChartTitle::SetBrushStyle(TBrushStyle Value) {
  title_->BrushStyle = static_cast<std::uint8_t>(Value);
  Changed();
}

void TQelChartTitle::SetText(const QString& Value) {
  title_->Text = Value;
  Changed();
}

void TQelChartTitle::SetVisible(bool Value) {
  title_->Visible = Value;
  Changed();
}

// The font is taken from Source's font_, the other settings from its chart title. This title keeps
// its own chart and adapter. InitFont must follow the copy, or font_ would still hold the old font
// and write it back at its next change.
void TQelChartTitle::Assign(TQelChartTitle& Source) {
  TChartTitle copy = *Source.title_;
  copy.Font = ChartFontOf(Source.font_);
  *title_ = copy;
  InitFont();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// TQelChart

TQelChart::TQelChart() : chart_(std::make_unique<TNewChart>(nullptr)) {
  chart_->SetBounds(0, 0, 185, 105);
  chart_->Settings().BackWall.Pen.Visible = false;
  chart_->SetColor(clWhite);
  // Any bevel would keep DrawBorder from drawing the black border.
  chart_->SetBevelOuter(bvNone);
  // Both wrappers point into the chart's settings. chart_ is declared before them, so it is
  // destroyed after them.
  foot_ = std::make_unique<TQelChartTitle>(&chart_->Settings().Foot, chart_.get());
  title_ = std::make_unique<TQelChartTitle>(&chart_->Settings().Title, chart_.get());
}

TQelChart::~TQelChart() { DeleteItems(); }

// The wrappers read and write their chart titles directly; the font is a copy they keep.
void TQelChart::InitChart() {
  foot_->InitFont();
  title_->InitFont();
}

// The type is read from the series itself, so loaded series are wrapped the same way as added
// ones. Wrappers are appended, which after a load gives wrapper i the chart's series i.
TQelSeries* TQelChart::Wrap(TChartSeries* Series) {
  auto* wrapper = new TQelSeries(Series, TypeOf(*Series));
  series_.Add(wrapper);
  return wrapper;
}

TQelSeries* TQelChart::AddSeries(TSeriesType SeriesType) {
  if (SeriesType > stBubble) return nullptr;
  return Wrap(chart_->AddSeries(CreateChartSeries(static_cast<TChartSeriesKind>(SeriesType))));
}

void TQelChart::DeleteSeries(int Index) {
  TQelSeries* wrapper = Series(Index);
  if (!wrapper) return;
  // The series is reached through the wrapper, so it is freed first. Pointers a caller holds to
  // either are dead afterwards.
  chart_->FreeSeries(wrapper->ChartSeries());
  delete wrapper;
  series_.Delete(Index);
}

TQelSeries* TQelChart::Series(int Index) const {
  return Index >= 0 && Index < series_.Count() ? static_cast<TQelSeries*>(series_.Get(Index))
                                               : nullptr;
}

// Frees the wrappers only; the series belong to the chart and stay in it. Deleting a wrapper does
// not touch its series, so this also works when the series are already gone, as after a load.
void TQelChart::DeleteItems() {
  for (int i = 0; i < series_.Count(); ++i) delete static_cast<TQelSeries*>(series_.Get(i));
  series_.Clear();
}

void TQelChart::LoadFromStream(TStream* Stream) {
  // Loading comes first: if it raises EReadError, the chart is unchanged and the wrappers still
  // match it. Otherwise the old wrappers may point to freed series, so all are replaced, and
  // pointers a caller got from Series earlier are no longer valid. InitChart then renews the font
  // copies, which would otherwise keep the former fonts.
  LoadChartFromStream(chart_.get(), Stream);
  DeleteItems();
  for (int i = 0; i < chart_->SeriesCount(); ++i) Wrap(chart_->Series(i));
  InitChart();
}

void TQelChart::SaveToStream(TStream* Stream) { SaveChartToStream(chart_.get(), Stream); }

void TQelChart::SetAxisVisible(bool Value) {
  ChangeSettings([&](TChartSettings& s) { s.AxisVisible = Value; });
}

void TQelChart::SetChart3DPercent(int Value) {
  ChangeSettings([&](TChartSettings& s) { s.Chart3DPercent = Value; });
}

TQelGradientDirection TQelChart::GradientDirection() const {
  // The setting is a plain number: 0 to 9 are directions, and 10 or more reads as qgdTopBottom
  // without changing what is stored.
  return Settings().Gradient.Direction <= qgdDiagonalDown
             ? static_cast<TQelGradientDirection>(Settings().Gradient.Direction)
             : qgdTopBottom;
}

void TQelChart::SetGradientDirection(TQelGradientDirection Value) {
  ChangeSettings([&](TChartSettings& s) { s.Gradient.Direction = Value; });
}

void TQelChart::SetGradientStartColor(TColor Value) {
  ChangeSettings([&](TChartSettings& s) { s.Gradient.StartColor = Value; });
}

void TQelChart::SetGradientEndColor(TColor Value) {
  ChangeSettings([&](TChartSettings& s) { s.Gradient.EndColor = Value; });
}

void TQelChart::SetGradientVisible(bool Value) {
  ChangeSettings([&](TChartSettings& s) { s.Gradient.Visible = Value; });
}

namespace {

// A style number beyond psInsideFrame, the last one accepted, reads as solid.
TPenStyle PenStyleOf(const TChartPen& Pen) {
  return Pen.Style <= psInsideFrame ? static_cast<TPenStyle>(Pen.Style) : psSolid;
}

}  // namespace

// Horizontal lines mark values of the left axis, so their pen belongs to that axis; the vertical
// ones take theirs from the bottom axis.
TPenStyle TQelChart::HorzGridLineStyle() const { return PenStyleOf(Settings().LeftAxis.Grid); }

TPenStyle TQelChart::VertGridLineStyle() const { return PenStyleOf(Settings().BottomAxis.Grid); }

void TQelChart::SetLegendVisible(bool Value) {
  ChangeSettings([&](TChartSettings& s) { s.Legend.Visible = Value; });
}

void TQelChart::SetView3D(bool Value) {
  ChangeSettings([&](TChartSettings& s) { s.View3D = Value; });
}

}  // namespace qel
