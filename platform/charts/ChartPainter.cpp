#include "platform/charts/ChartPainter.h"

#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/charts/Chart.h"
#include "platform/charts/ChartView3D.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/CanvasPaintDevice.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"
#include "platform/printing/PrinterCanvas.h"

namespace qel {
namespace {

// Settings read from a stored chart may be anything: what drawing takes of them is bounded.
int Bounded(int Value, int Low, int High) { return std::clamp(Value, Low, High); }

QPointF Bounded(TPoint Value) {
  return QPointF(Bounded(Value.X, -100000, 100000), Bounded(Value.Y, -100000, 100000));
}

QColor Color(TColor Value) { return Value == clNone ? QColor(Qt::transparent) : ToQColor(Value); }

QPen Pen(const TChartPen& Value) {
  if (!Value.Visible || Value.Style == psClear) return QPen(Qt::NoPen);
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine};
  QPen pen(Color(Value.Color), Bounded(Value.Width, 0, 50));
  pen.setStyle(Value.Style < std::size(styles) ? styles[Value.Style] : Qt::SolidLine);
  return pen;
}

QFont Font(const TChartFont& Value) {
  TLogFont font;
  font.FaceName = Value.Name;
  font.Height = -Bounded(Value.Size, 1, 200) * 96 / 72;
  font.Weight = Value.Bold ? FW_BOLD : FW_NORMAL;
  font.Italic = Value.Italic;
  font.Underline = Value.Underline;
  font.StrikeOut = Value.StrikeOut;
  font.CharSet = Value.Charset;
  return LogFontToQFont(font);
}

QBrush Background(const TCustomChart& Chart, const QRectF& Area) {
  const TChartGradient& g = Chart.Settings().Gradient;
  if (Chart.Settings().Monochrome) return QBrush(Qt::white);
  if (!g.Visible) return QBrush(Color(Chart.Color()));
  const QColor start = Color(g.StartColor), end = Color(g.EndColor);
  if (g.Direction == 4 || g.Direction == 7) {
    QRadialGradient radial(Area.center(), std::max(Area.width(), Area.height()) / 2);
    radial.setColorAt(0, start);
    radial.setColorAt(1, end);
    return radial;
  }
  // From where the start colour is to where the end colour is.
  const QPointF lines[][2] = {
      {Area.topLeft(), Area.bottomLeft()},  {Area.bottomLeft(), Area.topLeft()},
      {Area.topLeft(), Area.topRight()},    {Area.topRight(), Area.topLeft()},
      {Area.center(), Area.bottomRight()},  {Area.topLeft(), Area.bottomRight()},
      {Area.bottomLeft(), Area.topRight()}, {Area.center(), Area.bottomRight()},
      {Area.bottomLeft(), Area.topRight()}, {Area.topLeft(), Area.bottomRight()}};
  const auto& line = lines[std::min<int>(g.Direction, std::size(lines) - 1)];
  QLinearGradient linear(line[0], line[1]);
  linear.setColorAt(0, start);
  linear.setColorAt(1, end);
  return linear;
}

// Monochrome series are told apart by their hatching.
Qt::BrushStyle Hatch(int Index) {
  static const Qt::BrushStyle hatches[] = {Qt::BDiagPattern,    Qt::FDiagPattern, Qt::CrossPattern,
                                           Qt::DiagCrossPattern, Qt::HorPattern,   Qt::VerPattern};
  return hatches[Index % std::size(hatches)];
}

// The series Qt Charts cannot draw: they are drawn over its plot area.
bool DrawnByUs(const TChartSeries& Series) {
  return Series.Kind() == skShape || Series.Kind() == skArrow || Series.Kind() == skGantt;
}

// The value range a series covers on each axis, for the axes that scale by themselves.
struct TRange {
  double Low = std::numeric_limits<double>::infinity();
  double High = -std::numeric_limits<double>::infinity();
  void Take(double Value) {
    if (!std::isfinite(Value)) return;
    Low = std::min(Low, Value);
    High = std::max(High, Value);
  }
  bool Empty() const { return Low > High; }
};

// A fast line through many more points than the plot has pixel columns: per column only its
// first, lowest, highest and last point are drawn, which covers the same pixels. Points whose
// X runs backwards are all kept.
QList<QPointF> Decimated(const QList<QPointF>& Points, int Columns) {
  if (Points.size() <= 4 * Columns || Points.front().x() >= Points.back().x()) return Points;
  const double left = Points.front().x(), perColumn = (Points.back().x() - left) / Columns;
  QList<QPointF> kept;
  qsizetype first = 0;
  while (first < Points.size()) {
    const double column = std::floor((Points[first].x() - left) / perColumn);
    qsizetype last = first, low = first, high = first;
    while (last + 1 < Points.size() && Points[last + 1].x() >= Points[last].x() &&
           std::floor((Points[last + 1].x() - left) / perColumn) == column) {
      ++last;
      if (Points[last].y() < Points[low].y()) low = last;
      if (Points[last].y() > Points[high].y()) high = last;
    }
    kept.append(Points[first]);
    for (qsizetype at : {std::min(low, high), std::max(low, high), last})
      if (at != first && kept.back() != Points[at]) kept.append(Points[at]);
    first = last + 1;
  }
  return kept;
}

class TChartScene {
 public:
  TChartScene(TCustomChart& Chart, int Width, int Height)
      : source_(Chart),
        width_(Width),
        height_(Height),
        mono_(Chart.Settings().Monochrome),
        page_(Chart.PageRange()) {
    depthShown_ = Settings().View3D && source_.SeriesCount() > 0;
    chart_ = new QChart;
    scene_.addItem(chart_);
    Build();
  }

  void Render(QPainter& Painter, double Scale, bool WithBackground) {
    Painter.save();
    Painter.scale(Scale, Scale);
    if (WithBackground)
      Painter.fillRect(QRectF(0, 0, width_, height_),
                       Background(source_, QRectF(0, 0, width_, height_)));
    Painter.restore();
    Painter.save();
    if (view_) {
      // The box is ours: the chart lays out and draws only what lies round it.
      QRegion round(QRect(0, 0, qCeil(width_ * Scale), qCeil(height_ * Scale)));
      round -= QTransform::fromScale(Scale, Scale).mapRect(BoxRoom()).toAlignedRect();
      Painter.setClipRegion(round);
    }
    scene_.render(&Painter, QRectF(0, 0, width_ * Scale, height_ * Scale),
                  QRectF(0, 0, width_, height_));
    Painter.restore();
    Painter.save();
    Painter.scale(Scale, Scale);
    if (view_) {
      DrawBox(Painter);
    } else if (TiltedPies()) {
      DrawTiltedPies(Painter);
    } else {
      Painter.save();
      Painter.setClipRect(chart_->plotArea());
      for (int i = 0; i < source_.SeriesCount(); ++i)
        if (DrawnByUs(*source_.Series(i))) DrawOurs(Painter, *source_.Series(i));
      Painter.restore();
      DrawFrame(Painter);
    }
    for (int i = 0; i < source_.SeriesCount(); ++i) DrawMarks(Painter, *source_.Series(i), i);
    DrawFoot(Painter);
    Painter.restore();
  }

  TChartMapping Mapping() {
    const QTransform toPlot = toFront_.inverted();
    const QPointF origin = chart_->mapToValue(toPlot.map(QPointF(0, 0)), reference_);
    const QPointF step = chart_->mapToValue(toPlot.map(QPointF(1, 1)), reference_);
    return {origin.x(), step.x() - origin.x(), origin.y(), step.y() - origin.y()};
  }

 private:
  const TChartSettings& Settings() const { return source_.Settings(); }

  bool TiltedPies() const { return pies_ && depthShown_; }

  // The points of the page shown.
  int First() const { return page_.First; }
  int End(const TChartSeries& Series) const { return std::min(Series.Count(), page_.Last); }
  int ShownCount(const TChartSeries& Series) const { return std::max(0, End(Series) - First()); }

  QColor Ink(TColor Value) const { return mono_ ? QColor(Qt::black) : Color(Value); }
  QPen ScenePen(const TChartPen& Value) const {
    QPen pen = Pen(Value);
    if (mono_ && pen.style() != Qt::NoPen) pen.setColor(Qt::black);
    return pen;
  }
  QBrush SeriesBrush(int Index, TColor Value) const {
    return mono_ ? QBrush(Qt::black, Hatch(Index)) : QBrush(Color(Value));
  }

  void Build() {
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundRoundness(0);
    chart_->setDropShadowEnabled(false);
    // The background is laid on the whole image before the chart draws; the frame goes round.
    chart_->setBackgroundVisible(false);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setMargins(Margins());
    const TChartTitle& title = Settings().Title;
    if (title.Visible && !title.Text.isEmpty()) {
      chart_->setTitle(title.Text);
      chart_->setTitleFont(Font(title.Font));
      chart_->setTitleBrush(Ink(title.Font.Color));
    }
    BuildLegend();
    BuildAxes();
    for (int i = 0; i < source_.SeriesCount(); ++i) AddSeries(*source_.Series(i), i);
    chart_->resize(width_, height_);
    scene_.setSceneRect(0, 0, width_, height_);
    chart_->layout()->activate();
    if (depthShown_) MakeRoomForDepth();
    if (TiltedPies()) LeaveFacesToUs();
    SizeBubbles();
  }

  // The back wall lies Chart3DPercent of the plot's size off the front. The box fills the plot
  // that the chart lays out between its title, legend and axes, so that it covers none of
  // them: its front gives up the depth at the top and on the right. A pie's thickness goes
  // below it.
  void MakeRoomForDepth() {
    const QRectF plot = chart_->plotArea();
    const double percent = Bounded(Settings().Chart3DPercent, 0, 100) / 100.0;
    depth_ = qRound(percent * std::min(plot.width(), plot.height()) / (1 + percent));
    if (pies_) {
      QMargins margins = Margins();
      margins.setBottom(margins.bottom() + depth_);
      chart_->setMargins(margins);
      chart_->layout()->activate();
      return;
    }
    front_ = plot.adjusted(0, depth_, -depth_, 0);
    if (plot.width() > 0 && plot.height() > 0)
      toFront_ = QTransform::fromTranslate(front_.left(), front_.top())
                     .scale(front_.width() / plot.width(), front_.height() / plot.height())
                     .translate(-plot.left(), -plot.top());
    view_.emplace(front_, depth_, Settings().View3DOptions);
  }

  QMargins Margins() const {
    const TChartSettings& s = Settings();
    auto percent = [](int value, int of) { return Bounded(value, 0, 50) * of / 100; };
    QMargins margins(percent(s.MarginLeft, width_), percent(s.MarginTop, height_),
                     percent(s.MarginRight, width_), percent(s.MarginBottom, height_));
    if (s.Foot.Visible && !s.Foot.Text.isEmpty())
      margins.setBottom(margins.bottom() + QFontMetrics(Font(s.Foot.Font)).height());
    return margins;
  }

  void BuildLegend() {
    const TChartLegend& legend = Settings().Legend;
    QLegend* shown = chart_->legend();
    shown->setVisible(legend.Visible);
    static const Qt::Alignment places[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop,
                                           Qt::AlignBottom};
    shown->setAlignment(places[std::min<int>(legend.Alignment, 3)]);
    shown->setFont(Font(legend.Font));
    shown->setLabelColor(Ink(legend.Font.Color));
  }

  bool HasKind(TChartSeriesKind Kind) const {
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (source_.Series(i)->Kind() == Kind) return true;
    return false;
  }

  bool OnlyPies() const {
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (source_.Series(i)->Kind() != skPie) return false;
    return source_.SeriesCount() > 0;
  }

  // The top and right axes show when a series is drawn against them.
  bool UsesTopAxis() const {
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (source_.Series(i)->HorizAxis != 1) return true;
    return false;
  }
  bool UsesRightAxis() const {
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (source_.Series(i)->VertAxis != 0) return true;
    return false;
  }

  // The bottom and left axes; the categories of bars take the place of one. The top and right
  // axes repeat them.
  void BuildAxes() {
    pies_ = OnlyPies();
    xAxis_ = new QValueAxis;
    yAxis_ = new QValueAxis;
    TRange x, y;
    for (int i = 0; i < source_.SeriesCount(); ++i) TakeRanges(*source_.Series(i), x, y);
    SpanWholePage(x);
    ScaleAxis(*xAxis_, Settings().BottomAxis, x);
    ScaleAxis(*yAxis_, Settings().LeftAxis, y);
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    if (HasKind(skVertBar)) categories_ = AddCategories(Qt::AlignBottom, xAxis_);
    if (HasKind(skHorzBar)) categories_ = AddCategories(Qt::AlignLeft, yAxis_);
    reference_ = new QLineSeries;
    chart_->addSeries(reference_);
    Attach(reference_);
    for (QLegendMarker* marker : chart_->legend()->markers(reference_)) marker->setVisible(false);
    axesShown_ = Settings().AxisVisible && !pies_;
    if (axesShown_ && UsesTopAxis()) Mirror(Horizontal(), Qt::AlignTop, Settings().TopAxis);
    if (axesShown_ && UsesRightAxis()) Mirror(Vertical(), Qt::AlignRight, Settings().RightAxis);
    for (QAbstractAxis* axis : chart_->axes()) axis->setVisible(axesShown_ && axis->isVisible());
    if (axesShown_ && depthShown_ && !rightAxis_) KeepRoomForDepthLabels();
  }

  // The depth axis's labels stand right of the box. The chart keeps room for them there, as for
  // the labels of its own axes, so that the legend beside the box stays clear of them.
  void KeepRoomForDepthLabels() {
    const TChartAxis& depth = Settings().DepthAxis;
    if (!depth.Visible || !depth.Labels) return;
    QStringList titles;
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (!source_.Series(i)->Title().isEmpty()) titles.append(source_.Series(i)->Title());
    if (titles.isEmpty()) return;
    auto* room = new QBarCategoryAxis;
    room->append(titles);
    room->setLineVisible(false);
    room->setGridLineVisible(false);
    room->setLabelsFont(Font(depth.LabelsFont));
    room->setLabelsColor(Qt::transparent);
    chart_->addAxis(room, Qt::AlignRight);
  }

  QAbstractAxis* Horizontal() const {
    return categories_ && categories_->alignment() == Qt::AlignBottom
               ? static_cast<QAbstractAxis*>(categories_)
               : xAxis_;
  }
  QAbstractAxis* Vertical() const {
    return categories_ && categories_->alignment() == Qt::AlignLeft
               ? static_cast<QAbstractAxis*>(categories_)
               : yAxis_;
  }

  void Mirror(QAbstractAxis* Of, Qt::Alignment Side, const TChartAxis& Settings) {
    QAbstractAxis* mirror = nullptr;
    if (auto* values = qobject_cast<QValueAxis*>(Of)) {
      auto* axis = new QValueAxis;
      axis->setRange(values->min(), values->max());
      axis->setTickCount(values->tickCount());
      axis->setReverse(values->isReverse());
      mirror = axis;
    } else {
      auto* axis = new QBarCategoryAxis;
      axis->append(static_cast<QBarCategoryAxis*>(Of)->categories());
      mirror = axis;
    }
    StyleAxis(*mirror, Settings);
    chart_->addAxis(mirror, Side);
    (Side == Qt::AlignTop ? topAxis_ : rightAxis_) = mirror;
  }

  // On a short last page that keeps the scale of a whole one, the axis runs on where the
  // missing points would be.
  void SpanWholePage(TRange& X) const {
    if (page_.Slots <= 0 || X.Empty()) return;
    int shown = 0;
    for (int i = 0; i < source_.SeriesCount(); ++i)
      shown = std::max(shown, ShownCount(*source_.Series(i)));
    if (shown > 1) X.High = X.Low + (X.High - X.Low) * (page_.Slots - 1) / (shown - 1);
  }

  QBarCategoryAxis* AddCategories(Qt::Alignment Side, QValueAxis* Replaced) {
    Replaced->setVisible(false);
    auto* axis = new QBarCategoryAxis;
    int count = page_.Slots;
    for (int i = 0; i < source_.SeriesCount(); ++i)
      count = std::max(count, ShownCount(*source_.Series(i)));
    QStringList texts;
    for (int i = 0; i < count; ++i) texts.append(CategoryText(First() + i, texts));
    axis->append(texts);
    StyleAxis(*axis, Side == Qt::AlignBottom ? Settings().BottomAxis : Settings().LeftAxis);
    chart_->addAxis(axis, Side);
    return axis;
  }

  // A category shows the first label a bar series gives its point, else its number; the axis
  // holds each text once, so a label already shown also gives the number.
  QString CategoryText(int Index, const QStringList& Taken) const {
    for (int i = 0; i < source_.SeriesCount(); ++i) {
      const TChartSeries& series = *source_.Series(i);
      const bool bars = series.Kind() == skVertBar || series.Kind() == skHorzBar;
      if (!bars || Index >= series.Count()) continue;
      const QString label = series.Label(Index);
      if (!label.isEmpty() && !Taken.contains(label)) return label;
    }
    return QString::number(Index);
  }

  void TakeRanges(const TChartSeries& Series, TRange& X, TRange& Y) const {
    if (Series.Kind() == skPie) return;
    const bool bars = Series.Kind() == skVertBar || Series.Kind() == skHorzBar;
    for (int p = First(); p < End(Series); ++p) {
      if (Series.IsNull(p)) continue;
      X.Take(Series.XValues().Value(p));
      Y.Take(Series.YValues().Value(p));
      if (Series.Kind() == skArrow) {
        X.Take(Series.ValueList(2).Value(p));
        Y.Take(Series.ValueList(3).Value(p));
      } else if (Series.Kind() == skGantt) {
        // A bar is as high as half a row.
        X.Take(Series.ValueList(2).Value(p));
        Y.Take(Series.YValues().Value(p) - 0.5);
        Y.Take(Series.YValues().Value(p) + 0.5);
      } else if (Series.Kind() == skBubble) {
        const double r = std::abs(Series.ValueList(2).Value(p));
        Y.Take(Series.YValues().Value(p) - r);
        Y.Take(Series.YValues().Value(p) + r);
      }
    }
    // Bars and areas stand on zero.
    if (bars) (Series.Kind() == skVertBar ? Y : X).Take(0);
    if (Series.Kind() == skArea) Y.Take(0);
  }

  // An axis scales by itself unless the application set its limits (stored limits come only as
  // bits that give no value).
  void ScaleAxis(QValueAxis& Axis, const TChartAxis& Settings, TRange Range) {
    if (Range.Empty()) Range = {0, 1};
    if (!Settings.Automatic && !Settings.AutomaticMinimum && Settings.Minimum.Known())
      Range.Low = Settings.Minimum.Value();
    if (!Settings.Automatic && !Settings.AutomaticMaximum && Settings.Maximum.Known())
      Range.High = Settings.Maximum.Value();
    if (Range.High <= Range.Low) Range.High = Range.Low + 1;
    Axis.setRange(Range.Low, Range.High);
    Axis.applyNiceNumbers();
    Axis.setMinorTickCount(Bounded(Settings.MinorTickCount, 0, 10));
    Axis.setReverse(Settings.Inverted);
    StyleAxis(Axis, Settings);
  }

  // In 3D the box's axes, grid and labels are drawn with the box; the chart's own axes keep
  // only the room their labels take.
  void StyleAxis(QAbstractAxis& Axis, const TChartAxis& Settings) {
    Axis.setVisible(Settings.Visible);
    Axis.setLinePen(depthShown_ ? QPen(Qt::NoPen) : ScenePen(Settings.AxisPen));
    Axis.setGridLinePen(ScenePen(Settings.Grid));
    Axis.setGridLineVisible(Settings.Grid.Visible && !depthShown_);
    Axis.setMinorGridLineVisible(false);
    Axis.setLabelsVisible(Settings.Labels);
    Axis.setLabelsFont(Font(Settings.LabelsFont));
    Axis.setLabelsColor(depthShown_ ? QColor(Qt::transparent) : Ink(Settings.LabelsFont.Color));
    Axis.setLabelsAngle(Bounded(Settings.LabelsAngle, -360, 360));
    if (!Settings.TitleCaption.isEmpty()) {
      Axis.setTitleText(Settings.TitleCaption);
      Axis.setTitleFont(Font(Settings.TitleFont));
      Axis.setTitleBrush(Ink(Settings.TitleFont.Color));
    }
  }

  void Attach(QAbstractSeries* Series) {
    Series->attachAxis(Horizontal());
    Series->attachAxis(Vertical());
  }

  void AddSeries(TChartSeries& Series, int Index) {
    QAbstractSeries* shown = nullptr;
    switch (Series.Kind()) {
      case skLine:
      case skFastLine:
        shown = XY(new QLineSeries, Series, Index);
        break;
      case skPoint:
        shown = XY(Scatter(Series, 9, Index), Series, Index);
        break;
      case skBubble:
        shown = XY(Scatter(Series, 0, Index), Series, Index);
        break;
      case skArea:
        shown = Area(Series);
        break;
      case skVertBar:
        shown = Bars(new QBarSeries, Series, Index);
        break;
      case skHorzBar:
        shown = Bars(new QHorizontalBarSeries, Series, Index);
        break;
      case skPie:
        shown = Pie(Series);
        break;
      default:
        return;  // drawn over the plot area
    }
    shown->setName(Series.Title());
    chart_->addSeries(shown);
    // Adding a series gives it the theme's colours.
    if (auto* area = qobject_cast<QAreaSeries*>(shown)) {
      area->setBrush(SeriesBrush(Index, Series.SeriesColor()));
      area->setBorderColor(Ink(Series.SeriesColor()));
    }
    if (Series.Kind() != skPie) Attach(shown);
    for (QLegendMarker* marker : chart_->legend()->markers(shown))
      marker->setVisible(Series.ShowInLegend);
  }

  QScatterSeries* Scatter(const TChartSeries& Series, int Size, int Index) const {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    scatter->setMarkerSize(Size);
    scatter->setBorderColor(Ink(Series.SeriesColor()));
    if (mono_) scatter->setBrush(SeriesBrush(Index, clBlack));
    return scatter;
  }

  QXYSeries* XY(QXYSeries* Shown, TChartSeries& Series, int Index) {
    Shown->setColor(Ink(Series.SeriesColor()));
    QPen pen = Shown->pen();
    pen.setColor(Ink(Series.SeriesColor()));
    pen.setWidth(Series.Kind() == skFastLine ? 1 : 2);
    if (mono_) pen.setStyle(static_cast<Qt::PenStyle>(Qt::SolidLine + Index % 5));
    Shown->setPen(pen);
    // All points in one go: each added alone is announced alone.
    QList<QPointF> points;
    QList<std::pair<int, TColor>> colors;
    points.reserve(ShownCount(Series));
    for (int p = First(); p < End(Series); ++p) {
      if (Series.IsNull(p)) continue;
      if (Series.PointColor(p) != clDefault && !mono_)
        colors.append({static_cast<int>(points.size()), Series.PointColor(p)});
      points.append(QPointF(Series.XValues().Value(p), Series.YValues().Value(p)));
    }
    // A fast line is drawn in its series colour.
    if (Series.Kind() == skFastLine) {
      Shown->append(Decimated(points, width_));
      colors.clear();
    } else {
      Shown->append(points);
    }
    for (auto [at, color] : colors)
      Shown->setPointConfiguration(at, QXYSeries::PointConfiguration::Color, Color(color));
    if (Series.Kind() == skBubble)
      bubbles_.push_back({static_cast<QScatterSeries*>(Shown), &Series});
    return Shown;
  }

  QAreaSeries* Area(TChartSeries& Series) {
    // The area only refers to its line; the line is its child so that it goes with the area.
    auto* area = new QAreaSeries;
    auto* upper = new QLineSeries(area);
    upper->append(PlanePoints(Series, false));
    area->setUpperSeries(upper);
    return area;
  }

  // The page's points of the series as values, or as the plot's pixels.
  QList<QPointF> PlanePoints(const TChartSeries& Series, bool Pixels) const {
    QList<QPointF> points;
    for (int p = First(); p < End(Series); ++p) {
      if (Series.IsNull(p)) continue;
      const QPointF value(Series.XValues().Value(p), Series.YValues().Value(p));
      points.append(Pixels ? Plane(value.x(), value.y()) : value);
    }
    return points;
  }

  QAbstractBarSeries* Bars(QAbstractBarSeries* Shown, TChartSeries& Series, int Index) {
    auto* set = new QBarSet(Series.Title());
    for (int p = First(); p < End(Series); ++p) set->append(Series.MandatoryValueList().Value(p));
    set->setBrush(SeriesBrush(Index, Series.SeriesColor()));
    set->setBorderColor(Ink(Series.SeriesColor()));
    Shown->append(set);
    return Shown;
  }

  static TColor SliceColor(const TChartSeries& Series, int Point) {
    static const TColor palette[] = {clRed,  clGreen,   clYellow, clBlue, clWhite,
                                     clGray, clFuchsia, clTeal,   clNavy, clMaroon};
    const TColor own = Series.PointColor(Point);
    return own != clDefault ? own : palette[Point % std::size(palette)];
  }

  QPieSeries* Pie(TChartSeries& Series) {
    auto* pie = new QPieSeries;
    const int start = static_cast<TPieSeries&>(Series).RotationAngle();
    // Qt counts clockwise from twelve o'clock; the rotation counts from there too.
    pie->setPieStartAngle(start);
    pie->setPieEndAngle(start + 360);
    const TSeriesMarks& marks = Series.Marks();
    for (int p = First(); p < End(Series); ++p) {
      const double value = Series.YValues().Value(p);
      if (Series.IsNull(p) || !(value > 0)) continue;
      QPieSlice* slice = pie->append(Series.Label(p), value);
      slice->setBrush(SeriesBrush(p, SliceColor(Series, p)));
      slice->setPen(QPen(Qt::black));
      if (marks.Visible) {
        slice->setLabel(Series.MarkText(p));
        slice->setLabelFont(Font(marks.Font));
        slice->setLabelBrush(Ink(marks.Font.Color));
        slice->setLabelVisible(true);
      }
      slices_.push_back({slice, SliceColor(Series, p), p});
    }
    return pie;
  }

  // A bubble's size is its radius on the left axis, in pixels.
  void SizeBubbles() {
    const double perUnit = std::abs(Plane(0, 1).y() - Plane(0, 0).y());
    for (auto& [shown, series] : bubbles_) {
      int at = 0;
      for (int p = First(); p < End(*series); ++p) {
        if (series->IsNull(p)) continue;
        shown->setPointConfiguration(at++, QXYSeries::PointConfiguration::Size,
                                     BubbleSize(*series, p, perUnit));
      }
    }
  }

  double BubbleSize(const TChartSeries& Series, int Point, double PerUnit) const {
    return std::min(2 * std::abs(Series.ValueList(2).Value(Point)) * PerUnit,
                    2.0 * (width_ + height_));
  }

  // A value's place on the front of the plot (in 3D, the box's front).
  QPointF Plane(double X, double Y) const {
    return toFront_.map(chart_->mapToPosition(QPointF(X, Y), reference_));
  }
  // A value's place on the chart: in 3D at the depth of the series being drawn.
  QPointF At(double X, double Y) const {
    return view_ ? view_->Map(Plane(X, Y), depthAt_) : Plane(X, Y);
  }

  void DrawOurs(QPainter& Painter, const TChartSeries& Series) {
    for (int p = First(); p < End(Series); ++p) {
      if (Series.IsNull(p)) continue;
      const QColor color = Ink(Series.ValueColor(p));
      if (Series.Kind() == skArrow) {
        DrawArrow(Painter, At(Series.XValues().Value(p), Series.YValues().Value(p)),
                  At(Series.ValueList(2).Value(p), Series.ValueList(3).Value(p)), color);
      } else if (Series.Kind() == skGantt) {
        DrawGanttBar(Painter, Series, p, color);
      }
    }
    if (Series.Kind() == skShape && Series.Count() >= 2)
      DrawShape(Painter, static_cast<const TChartShape&>(Series));
  }

  static void DrawArrow(QPainter& Painter, QPointF From, QPointF To, const QColor& Color) {
    Painter.setPen(QPen(Color, 1));
    Painter.drawLine(From, To);
    const QLineF line(To, From);
    if (line.length() < 1) return;
    QLineF head = line;
    head.setLength(std::min(8.0, line.length()));
    QPolygonF tip;
    tip << To;
    for (double turn : {25.0, -25.0}) {
      QLineF side = head;
      side.setAngle(line.angle() + turn);
      tip << side.p2();
    }
    Painter.setBrush(Color);
    Painter.drawPolygon(tip);
  }

  void DrawGanttBar(QPainter& Painter, const TChartSeries& Series, int Point, const QColor& Color) {
    const double y = Series.YValues().Value(Point);
    const QPointF start = At(Series.XValues().Value(Point), y),
                  end = At(Series.ValueList(2).Value(Point), y);
    const QPointF half(0, std::max(2.0, std::abs(Plane(0, 0.25).y() - Plane(0, 0).y()) *
                                            (view_ ? view_->PlaneScale() : 1.0)));
    Painter.setPen(QPen(Qt::black));
    Painter.setBrush(Color);
    Painter.drawPolygon(QPolygonF({start - half, end - half, end + half, start + half}));
  }

  void DrawShape(QPainter& Painter, const TChartShape& Shape) {
    const QRectF box = QRectF(At(Shape.X0(), Shape.Y0()), At(Shape.X1(), Shape.Y1())).normalized();
    Painter.setPen(QPen(Ink(Shape.FrameColor())));
    Painter.setBrush(SeriesBrush(0, Shape.SeriesColor()));
    const QPointF top((box.left() + box.right()) / 2, box.top()), bottom(top.x(), box.bottom());
    const QPointF left(box.left(), box.center().y()), right(box.right(), box.center().y());
    switch (Shape.Style()) {
      case chasRectangle:
        Painter.drawRect(box);
        break;
      case chasCircle:
        Painter.drawEllipse(box);
        break;
      case chasVertLine:
        Painter.drawLine(top, bottom);
        break;
      case chasHorizLine:
        Painter.drawLine(left, right);
        break;
      case chasTriangle:
        Painter.drawPolygon(QPolygonF({box.bottomLeft(), top, box.bottomRight()}));
        break;
      case chasInvertTriangle:
        Painter.drawPolygon(QPolygonF({box.topLeft(), bottom, box.topRight()}));
        break;
      case chasLine:
        Painter.drawLine(At(Shape.X0(), Shape.Y0()), At(Shape.X1(), Shape.Y1()));
        break;
      case chasDiamond:
        Painter.drawPolygon(QPolygonF({top, right, bottom, left}));
        break;
    }
  }

  void DrawFrame(QPainter& Painter) {
    const TChartPen& frame = Settings().Frame;
    if (!frame.Visible) return;
    Painter.setPen(ScenePen(frame));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(chart_->plotArea());
  }

  void DrawFoot(QPainter& Painter) {
    const TChartTitle& foot = Settings().Foot;
    if (!foot.Visible || foot.Text.isEmpty()) return;
    Painter.setFont(Font(foot.Font));
    Painter.setPen(Ink(foot.Font.Color));
    const int height = QFontMetrics(Painter.font()).height();
    Painter.drawText(QRectF(0, height_ - height - 2, width_, height),
                     Qt::AlignHCenter | Qt::AlignVCenter, foot.Text);
  }

  // ---- Marks: each point's text in a box, held off the point by the marks' arrow.

  void DrawMarks(QPainter& Painter, const TChartSeries& Series, int Index) {
    const TSeriesMarks& marks = Series.Marks();
    if (!marks.Visible || Series.Kind() == skPie) return;  // a pie's slices carry theirs
    depthAt_ = SeriesDepth(Index).second;
    Painter.save();
    if (marks.Clip) Painter.setClipRect(view_ ? BoxRoom() : chart_->plotArea());
    Painter.setFont(Font(marks.Font));
    const QFontMetricsF metrics(Painter.font());
    const double arrow = Bounded(marks.ArrowLength, 0, 200);
    const bool sideways = Series.Kind() == skHorzBar;
    for (int p = First(); p < End(Series); ++p) {
      if (Series.IsNull(p)) continue;
      const QString text = Series.MarkText(p);
      const QSizeF size = metrics.size(0, text) + QSizeF(4, 2);
      QPointF point = MarkAnchor(Series, Index, p);
      QPointF tip = point + (sideways ? QPointF(arrow, 0) : QPointF(0, -arrow));
      QRectF box = sideways ? QRectF(QPointF(tip.x(), tip.y() - size.height() / 2), size)
                            : QRectF(QPointF(tip.x() - size.width() / 2, tip.y() - size.height()), size);
      // A mark placed by hand keeps its place.
      if (static_cast<size_t>(p) < marks.Positions.size() && marks.Positions[p].Custom) {
        const TSeriesMarkPosition& placed = marks.Positions[p];
        point = Bounded(placed.ArrowFrom);
        tip = Bounded(placed.ArrowTo);
        box = QRectF(Bounded(placed.LeftTop), QSizeF(Bounded(placed.Width, 0, 10000), Bounded(placed.Height, 0, 10000)));
      }
      Painter.setPen(ScenePen(marks.Arrow));
      Painter.drawLine(point, tip);
      Painter.setPen(ScenePen(marks.Frame));
      Painter.setBrush(marks.BackTransparent ? QBrush(Qt::NoBrush)
                                             : QBrush(mono_ ? QColor(Qt::white) : Color(marks.BackColor)));
      Painter.drawRect(box);
      Painter.setPen(Ink(marks.Font.Color));
      Painter.drawText(box, Qt::AlignCenter, text);
    }
    Painter.restore();
  }

  // Where a point's mark starts: a bar's end, else the point.
  QPointF MarkAnchor(const TChartSeries& Series, int Index, int Point) const {
    const double value = Series.HorizontalValues() ? Series.XValues().Value(Point)
                                                   : Series.YValues().Value(Point);
    const double slot = Point - First() + BarOffset(Index);
    if (Series.Kind() == skVertBar) return At(slot, value);
    if (Series.Kind() == skHorzBar) return At(value, slot);
    return At(Series.XValues().Value(Point), Series.YValues().Value(Point));
  }

  // Flat bars of several series stand side by side in each category, in the order of the
  // series, as the chart lays them out: how far the bar of the series Index stands off the
  // category's middle, in categories. In 3D each series has its row of the depth instead.
  double BarOffset(int Index) const {
    if (view_) return 0;
    int bars = 0, before = 0;
    for (int i = 0; i < source_.SeriesCount(); ++i) {
      const TChartSeriesKind kind = source_.Series(i)->Kind();
      if (kind != skVertBar && kind != skHorzBar) continue;
      before += i < Index;
      ++bars;
    }
    return bars > 1 ? (before + 0.5) / bars - 0.5 : 0.0;
  }

  // ---- 3D: walls, grid, series given depth, and the axes, drawn by us.

  // Each series has its row of the depth, the first in front: its front and back.
  std::pair<double, double> SeriesDepth(int Index) const {
    const double rows = std::max(1, source_.SeriesCount());
    return {Index / rows, (Index + 1) / rows};
  }

  // Where the box may draw: the plot and the room given to the depth, and wherever the view
  // puts the box.
  QRectF BoxRoom() const {
    const QRectF& plot = front_;
    QRectF room = plot.adjusted(0, -depth_, depth_, 0);
    if (!view_) return room;
    QPolygonF corners;
    for (double z : {0.0, 1.0})
      for (const QPointF& corner : {plot.topLeft(), plot.topRight(), plot.bottomLeft(), plot.bottomRight()})
        corners << view_->Map(corner, z);
    return room.united(corners.boundingRect());
  }

  void DrawBox(QPainter& Painter) {
    DrawWalls(Painter);
    if (axesShown_) DrawGrid(Painter);
    for (int i = source_.SeriesCount() - 1; i >= 0; --i) {
      const TChartSeries& series = *source_.Series(i);
      const auto [front, back] = SeriesDepth(i);
      depthAt_ = (front + back) / 2;
      DrawSeriesWithDepth(Painter, series, i, front, back);
    }
    if (axesShown_) DrawBoxAxes(Painter);
  }

  QPolygonF Face(const QRectF& Plane, double Z) const {
    return QPolygonF({view_->Map(Plane.topLeft(), Z), view_->Map(Plane.topRight(), Z),
                      view_->Map(Plane.bottomRight(), Z), view_->Map(Plane.bottomLeft(), Z)});
  }
  // The face between two points of the front plane, from depth Front to Back.
  QPolygonF Band(QPointF A, QPointF B, double Front, double Back) const {
    return QPolygonF(
        {view_->Map(A, Front), view_->Map(B, Front), view_->Map(B, Back), view_->Map(A, Back)});
  }

  void DrawWalls(QPainter& Painter) {
    const QRectF& plot = front_;
    const TChartSettings& s = Settings();
    if (!s.View3DWalls) {
      if (s.Frame.Visible) {
        Painter.setPen(ScenePen(s.Frame));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPolygon(Face(plot, 1));
      }
      return;
    }
    const auto wall = [&](const TChartWall& Wall, const QPolygonF& Shape) {
      Painter.setPen(ScenePen(Wall.Pen));
      if (mono_) Painter.setBrush(Qt::white);
      else if (Wall.Color != clNone) Painter.setBrush(Color(Wall.Color));
      else if (Wall.BrushStyle == 0) Painter.setBrush(Color(Wall.BrushColor));
      else Painter.setBrush(Qt::NoBrush);
      Painter.drawPolygon(Shape);
    };
    wall(s.BackWall, Face(plot, 1));
    wall(s.LeftWall, Band(plot.bottomLeft(), plot.topLeft(), 0, 1));
    wall(s.BottomWall, Band(plot.bottomLeft(), plot.bottomRight(), 0, 1));
  }

  // The values where an axis has its grid lines and labels: a value axis's ticks, or the
  // categories' middles (labels) and borders (grid).
  static std::vector<double> Ticks(QAbstractAxis* Axis, bool Borders) {
    std::vector<double> ticks;
    if (auto* values = qobject_cast<QValueAxis*>(Axis)) {
      const int count = std::max(2, values->tickCount());
      for (int i = 0; i < count; ++i)
        ticks.push_back(values->min() + i * (values->max() - values->min()) / (count - 1));
    } else if (auto* categories = qobject_cast<QBarCategoryAxis*>(Axis)) {
      for (int i = 0; i < categories->count() + (Borders ? 1 : 0); ++i)
        ticks.push_back(Borders ? i - 0.5 : i);
    }
    return ticks;
  }

  QString TickText(QAbstractAxis* Axis, double Value, const TChartAxis& Settings) const {
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(Axis))
      return categories->at(qRound(Value));
    return Settings.ValuesFormat.isEmpty() ? QString::number(Value)
                                           : FormatFloat(Settings.ValuesFormat, Value);
  }

  // The grid lies on the back wall and runs along the left and bottom walls to the front.
  void DrawGrid(QPainter& Painter) {
    const QRectF& plot = front_;
    const TChartAxis& left = Settings().LeftAxis;
    const TChartAxis& bottom = Settings().BottomAxis;
    Painter.setBrush(Qt::NoBrush);
    if (left.Grid.Visible) {
      Painter.setPen(ScenePen(left.Grid));
      for (double v : Ticks(Vertical(), true)) {
        const double y = Plane(0, v).y();
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5) continue;
        Painter.drawPolyline(QPolygonF({view_->Map(plot.left(), y, 0), view_->Map(plot.left(), y, 1),
                                        view_->Map(plot.right(), y, 1)}));
      }
    }
    if (bottom.Grid.Visible) {
      Painter.setPen(ScenePen(bottom.Grid));
      for (double v : Ticks(Horizontal(), true)) {
        const double x = Plane(v, 0).x();
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5) continue;
        Painter.drawPolyline(QPolygonF({view_->Map(x, plot.bottom(), 0), view_->Map(x, plot.bottom(), 1),
                                        view_->Map(x, plot.top(), 1)}));
      }
    }
  }

  void DrawBoxAxes(QPainter& Painter) {
    const QRectF& plot = front_;
    const TChartSettings& s = Settings();
    DrawBoxAxis(Painter, s.LeftAxis, Vertical(), plot.topLeft(), plot.bottomLeft(), 0, Qt::AlignLeft);
    DrawBoxAxis(Painter, s.BottomAxis, Horizontal(), plot.bottomLeft(), plot.bottomRight(), 0,
                Qt::AlignBottom);
    if (rightAxis_)
      DrawBoxAxis(Painter, s.RightAxis, Vertical(), plot.topRight(), plot.bottomRight(), 1,
                  Qt::AlignRight);
    if (topAxis_)
      DrawBoxAxis(Painter, s.TopAxis, Horizontal(), plot.topLeft(), plot.topRight(), 1, Qt::AlignTop);
    if (s.DepthAxis.Visible) DrawDepthAxis(Painter, s.DepthAxis);
  }

  // An axis along the box's edge from A to B at depth Z, its labels on Side.
  void DrawBoxAxis(QPainter& Painter, const TChartAxis& Axis, QAbstractAxis* Scale, QPointF A,
                   QPointF B, double Z, Qt::Alignment Side) {
    if (!Axis.Visible) return;
    Painter.setPen(ScenePen(Axis.AxisPen));
    Painter.drawLine(view_->Map(A, Z), view_->Map(B, Z));
    if (!Axis.Labels) return;
    const bool vertical = A.x() == B.x();
    for (double v : Ticks(Scale, false)) {
      const QPointF plane = vertical ? QPointF(A.x(), Plane(0, v).y()) : QPointF(Plane(v, 0).x(), A.y());
      DrawLabel(Painter, view_->Map(plane, Z), TickText(Scale, v, Axis), Axis, Side);
    }
  }

  // The depth axis runs from the front to the back at the bottom right; its labels name the
  // series in their rows.
  void DrawDepthAxis(QPainter& Painter, const TChartAxis& Axis) {
    const QPointF corner = front_.bottomRight();
    Painter.setPen(ScenePen(Axis.AxisPen));
    Painter.drawLine(view_->Map(corner, 0), view_->Map(corner, 1));
    if (!Axis.Labels) return;
    for (int i = 0; i < source_.SeriesCount(); ++i) {
      const auto [front, back] = SeriesDepth(i);
      DrawLabel(Painter, view_->Map(corner, (front + back) / 2), source_.Series(i)->Title(), Axis,
                Qt::AlignRight);
    }
  }

  void DrawLabel(QPainter& Painter, QPointF Anchor, const QString& Text, const TChartAxis& Axis,
                 Qt::Alignment Side) {
    const double tick = Bounded(Axis.TickLength, 0, 50);
    Painter.setPen(ScenePen(Axis.Ticks));
    const QPointF out = Side == Qt::AlignLeft    ? QPointF(-tick, 0)
                        : Side == Qt::AlignRight ? QPointF(tick, 0)
                        : Side == Qt::AlignTop   ? QPointF(0, -tick)
                                                 : QPointF(0, tick);
    Painter.drawLine(Anchor, Anchor + out);
    Painter.setFont(Font(Axis.LabelsFont));
    Painter.setPen(Ink(Axis.LabelsFont.Color));
    const QSizeF size = QFontMetricsF(Painter.font()).size(0, Text);
    const QPointF at = Anchor + out * 1.5;
    QRectF box(QPointF(), size);
    if (Side == Qt::AlignLeft) box.moveCenter(QPointF(at.x() - size.width() / 2, at.y()));
    else if (Side == Qt::AlignRight) box.moveCenter(QPointF(at.x() + size.width() / 2, at.y()));
    else if (Side == Qt::AlignTop) box.moveCenter(QPointF(at.x(), at.y() - size.height() / 2));
    else box.moveCenter(QPointF(at.x(), at.y() + size.height() / 2));
    Painter.drawText(box, Qt::AlignCenter, Text);
  }

  // A face of a series in 3D: its colour darkened by Shade (100 keeps it), or white with the
  // series' hatching when monochrome.
  void FillFace(QPainter& Painter, const QPolygonF& Face, int Index, const QColor& Color,
                int Shade, const QPen& Outline) {
    Painter.setPen(Outline);
    if (mono_) {
      Painter.setBrush(Qt::white);
      Painter.drawPolygon(Face);
      Painter.setBrush(QBrush(Qt::black, Hatch(Index)));
    } else {
      Painter.setBrush(Color.darker(Shade));
    }
    Painter.drawPolygon(Face);
  }

  // A block from the front face Front at depth Z0 back to Z1: the faces the view shows.
  void DrawBlock(QPainter& Painter, const QRectF& Front, double Z0, double Z1, int Index,
                 const QColor& Color) {
    const QPointF depth = view_->DepthVector();
    const QPen outline(Qt::black);
    const QRectF r = Front.normalized();
    if (depth.y() < 0) FillFace(Painter, Band(r.topLeft(), r.topRight(), Z0, Z1), Index, Color, 120, outline);
    else FillFace(Painter, Band(r.bottomLeft(), r.bottomRight(), Z0, Z1), Index, Color, 120, outline);
    if (depth.x() > 0) FillFace(Painter, Band(r.topRight(), r.bottomRight(), Z0, Z1), Index, Color, 150, outline);
    else FillFace(Painter, Band(r.topLeft(), r.bottomLeft(), Z0, Z1), Index, Color, 150, outline);
    FillFace(Painter, Face(r, Z0), Index, Color, 100, outline);
  }

  void DrawSeriesWithDepth(QPainter& Painter, const TChartSeries& Series, int Index, double Front,
                           double Back) {
    const QColor color = Ink(Series.SeriesColor());
    switch (Series.Kind()) {
      case skVertBar:
      case skHorzBar:
        return DrawBlocks(Painter, Series, Index, Front, Back);
      case skLine:
      case skArea:
        return DrawRibbon(Painter, Series, Index, Front, Back);
      case skFastLine: {
        Painter.setPen(QPen(color, 1));
        QPolygonF line;
        for (const QPointF& p : Decimated(PlanePoints(Series, true), width_)) line << view_->Map(p, Front);
        Painter.drawPolyline(line);
        return;
      }
      case skPoint:
      case skBubble: {
        const double perUnit = std::abs(Plane(0, 1).y() - Plane(0, 0).y()) * view_->PlaneScale();
        for (int p = First(); p < End(Series); ++p) {
          if (Series.IsNull(p)) continue;
          const double radius =
              Series.Kind() == skPoint ? 4.5 * view_->PlaneScale() : BubbleSize(Series, p, perUnit) / 2;
          Painter.setPen(QPen(Ink(Series.ValueColor(p))));
          Painter.setBrush(mono_ ? QBrush(Qt::black, Hatch(Index)) : QBrush(Ink(Series.ValueColor(p))));
          Painter.drawEllipse(At(Series.XValues().Value(p), Series.YValues().Value(p)), radius, radius);
        }
        return;
      }
      case skPie:
        return;  // a pie shares no box with other series
      default:
        return DrawOurs(Painter, Series);
    }
  }

  // Bars as blocks, in the order that lets each hide what lies behind it.
  void DrawBlocks(QPainter& Painter, const TChartSeries& Series, int Index, double Front, double Back) {
    const bool horizontal = Series.Kind() == skHorzBar;
    std::vector<int> order;
    for (int p = First(); p < End(Series); ++p)
      if (!Series.IsNull(p)) order.push_back(p);
    const QPointF depth = view_->DepthVector();
    if (horizontal ? depth.y() > 0 : depth.x() < 0) std::reverse(order.begin(), order.end());
    for (int p : order) {
      const double slot = p - First();
      const double value = horizontal ? Series.XValues().Value(p) : Series.YValues().Value(p);
      const QRectF face = horizontal ? QRectF(Plane(0, slot - 0.3), Plane(value, slot + 0.3))
                                     : QRectF(Plane(slot - 0.3, value), Plane(slot + 0.3, 0));
      DrawBlock(Painter, face, Front, Back, Index, Ink(Series.ValueColor(p)));
    }
  }

  // A line as a ribbon from the front of its row to the back; an area also fills its front.
  void DrawRibbon(QPainter& Painter, const TChartSeries& Series, int Index, double Front, double Back) {
    const QList<QPointF> points = PlanePoints(Series, true);
    const QColor color = Ink(Series.SeriesColor());
    const QPen outline(Qt::black);
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
      FillFace(Painter, Band(points[i], points[i + 1], Front, Back), Index, color, 100, outline);
    if (Series.Kind() != skArea || points.isEmpty()) return;
    QPolygonF front;
    for (const QPointF& p : points) front << view_->Map(p, Front);
    front << view_->Map(points.back().x(), Plane(0, 0).y(), Front)
          << view_->Map(points.front().x(), Plane(0, 0).y(), Front);
    FillFace(Painter, front, Index, color, 100, outline);
  }

  // ---- A pie in 3D: a disc lying flat with its thickness below, seen from above.

  // The discs the chart lays out for its pies, each once (the scene leaves them to us).
  std::vector<std::pair<QPieSeries*, QRectF>> PieDiscs() const {
    const QRectF plot = chart_->plotArea();
    std::vector<std::pair<QPieSeries*, QRectF>> discs;
    for (const TSlice& entry : slices_) {
      QPieSeries* pie = entry.slice->series();
      if (!discs.empty() && discs.back().first == pie) continue;
      const double diameter = std::min(plot.width(), plot.height()) * pie->pieSize();
      QRectF disc(0, 0, diameter, diameter);
      disc.moveCenter(QPointF(plot.left() + plot.width() * pie->horizontalPosition(),
                              plot.top() + plot.height() * pie->verticalPosition()));
      discs.emplace_back(pie, disc);
    }
    return discs;
  }

  // Where the pie's rim lies: at Angle (degrees clockwise from twelve o'clock, twelve being the
  // back) on its top face (Down 0) or its bottom face (Down 1).
  struct TPieView {
    QPointF centre;
    double radius, above, thickness, turn;
    QTransform place;
    QPointF Rim(double Angle, double Down) const {
      const double a = (Angle + turn) * std::numbers::pi / 180;
      return place.map(centre + QPointF(radius * std::sin(a),
                                        -radius * std::cos(a) * std::sin(above) +
                                            Down * thickness * std::cos(above)));
    }
  };

  // An orthogonal view looks down on the pie at 45 degrees; another from its elevation (0 level
  // with the pie, 270 straight above it), turned by its rotation and tilt. Zoom and offsets
  // scale and move it as they do a box.
  TPieView PieView(const QRectF& Disc) const {
    const TView3DOptions& view = Settings().View3DOptions;
    TPieView pie{Disc.center(), Disc.width() / 2, std::numbers::pi / 4, double(depth_), 0, {}};
    double tilt = 0;
    if (!view.Orthogonal) {
      const int fromAbove = ((-view.Elevation) % 360 + 360) % 360;
      pie.above = std::clamp(fromAbove > 180 ? 0 : fromAbove, 0, 90) * std::numbers::pi / 180;
      pie.turn = view.Rotation % 360;
      tilt = view.Tilt % 360;
    }
    const double zoom = Bounded(view.Zoom, 1, 1000) / 100.0;
    pie.place.translate(pie.centre.x() + Bounded(view.HorizOffset, -10000, 10000),
                        pie.centre.y() + Bounded(view.VertOffset, -10000, 10000));
    pie.place.rotate(tilt);
    pie.place.scale(zoom, zoom);
    pie.place.translate(-pie.centre.x(), -pie.centre.y());
    return pie;
  }

  // The rim from From to To (degrees) on the face Down, in steps of at most two degrees.
  static QPolygonF Arc(const TPieView& View, double From, double To, double Down) {
    QPolygonF arc;
    const int steps = std::max(1, qCeil(std::abs(To - From) / 2));
    for (int i = 0; i <= steps; ++i) arc << View.Rim(From + (To - From) * i / steps, Down);
    return arc;
  }

  void DrawTiltedPies(QPainter& Painter) {
    Painter.save();
    const QPen outline(Qt::black);
    for (const auto& [pie, disc] : PieDiscs()) {
      const TPieView view = PieView(disc);
      std::vector<const TSlice*> own;
      for (const TSlice& slice : slices_)
        if (slice.slice->series() == pie) own.push_back(&slice);
      // The wall first, then the top over it.
      for (const TSlice* slice : own) {
        const double from = slice->slice->startAngle(), to = from + slice->slice->angleSpan();
        if (view.thickness > 0)
          for (const QPolygonF& wall : PieWall(view, from, to))
            FillFace(Painter, wall, slice->point, Color(slice->color), 150, outline);
      }
      for (const TSlice* slice : own) {
        const double from = slice->slice->startAngle(), to = from + slice->slice->angleSpan();
        QPolygonF top = Arc(view, from, to, 0);
        top.prepend(view.place.map(view.centre));
        FillFace(Painter, top, slice->point, Color(slice->color), 100, outline);
      }
    }
    Painter.restore();
  }

  // The chart lays the tilted pies out and draws their marks and legend; their faces are ours.
  void LeaveFacesToUs() {
    for (const TSlice& entry : slices_) {
      for (QLegendMarker* marker : chart_->legend()->markers(entry.slice->series())) {
        auto* own = qobject_cast<QPieLegendMarker*>(marker);
        if (!own || own->slice() != entry.slice) continue;
        own->setBrush(entry.slice->brush());
        own->setPen(entry.slice->pen());
      }
      entry.slice->setBrush(Qt::NoBrush);
      entry.slice->setPen(Qt::NoPen);
    }
  }

  // The pieces of a slice's wall that face the viewer (the rim from 90 to 270 degrees as the
  // view turns it): along the top face, back along the bottom face.
  static std::vector<QPolygonF> PieWall(const TPieView& View, double From, double To) {
    std::vector<QPolygonF> pieces;
    const int first = qFloor((From + View.turn - 270) / 360), last = qCeil((To + View.turn - 90) / 360);
    for (int k = first; k <= last; ++k) {
      const double low = std::max(From, 90 - View.turn + 360 * k), high = std::min(To, 270 - View.turn + 360 * k);
      if (high <= low) continue;
      QPolygonF wall = Arc(View, low, high, 0);
      const QPolygonF bottom = Arc(View, low, high, 1);
      std::copy(bottom.crbegin(), bottom.crend(), std::back_inserter(wall));
      pieces.push_back(wall);
    }
    return pieces;
  }

  TCustomChart& source_;
  int width_, height_;
  bool mono_;
  TCustomChart::TPageRange page_;
  bool depthShown_ = false;
  bool pies_ = false;
  bool axesShown_ = false;
  int depth_ = 0;
  std::optional<TChartView3D> view_;  // the box's view, when 3D draws a box
  QRectF front_;                      // the box's front
  QTransform toFront_;                // from the chart's plot to the box's front
  double depthAt_ = 0.5;                // the depth of the series being drawn
  QGraphicsScene scene_;
  QChart* chart_ = nullptr;  // the scene's
  QValueAxis* xAxis_ = nullptr;
  QValueAxis* yAxis_ = nullptr;
  QBarCategoryAxis* categories_ = nullptr;
  QAbstractAxis* topAxis_ = nullptr;
  QAbstractAxis* rightAxis_ = nullptr;
  QLineSeries* reference_ = nullptr;  // empty, on the value axes: maps values to pixels
  std::vector<std::pair<QScatterSeries*, TChartSeries*>> bubbles_;
  struct TSlice {
    QPieSlice* slice;
    TColor color;
    int point;
  };
  std::vector<TSlice> slices_;
};

// The chart from (0, 0) of Painter, on its background or over what is there.
void PaintChart(TCustomChart& Chart, QPainter& Painter, int Width, int Height, double Scale,
                bool WithBackground) {
  Painter.setRenderHint(QPainter::Antialiasing, !DrawingTestMode());
  Painter.setRenderHint(QPainter::TextAntialiasing, !DrawingTestMode());
  TChartScene scene(Chart, Width, Height);
  scene.Render(Painter, Scale, WithBackground);
}

}  // namespace

QImage RenderChart(TCustomChart& Chart, int Width, int Height, double Scale) {
  QImage image(std::max(1, qRound(Width * Scale)), std::max(1, qRound(Height * Scale)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintChart(Chart, painter, Width, Height, Scale, true);
  return image;
}

void DrawChartShapes(TCustomChart& Chart, TCanvas& Canvas, const TRect& Rect, int Width, int Height,
                     double Scale, bool WithBackground) {
  TCanvasPaintDevice device(Canvas, QSize(Rect.Right, Rect.Bottom));
  QPainter painter(&device);
  painter.translate(Rect.Left, Rect.Top);
  if (WithBackground) painter.fillRect(QRectF(0, 0, Width * Scale, Height * Scale), Qt::white);
  PaintChart(Chart, painter, Width, Height, Scale, WithBackground);
}

void DrawChartBackground(TCustomChart& Chart, TCanvas& Canvas, const TRect& Rect) {
  const QBrush background = Background(Chart, ToQRect(Rect));
  if (auto* printer = dynamic_cast<TPrinterCanvas*>(&Canvas); printer && background.gradient()) {
    printer->FillGradient(Rect, *background.gradient());
    return;
  }
  TCanvasPaintDevice device(Canvas, QSize(Rect.Right, Rect.Bottom));
  QPainter painter(&device);
  painter.fillRect(ToQRect(Rect), background);
}

TChartMapping ChartMapping(TCustomChart& Chart, int Width, int Height) {
  TChartScene scene(Chart, Width, Height);
  return scene.Mapping();
}

}  // namespace qel
