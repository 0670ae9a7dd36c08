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
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/charts/Chart.h"
#include "platform/drawing/CanvasPaintDevice.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"

namespace qel {
namespace {

// Settings read from a stored chart may be anything: what drawing takes of them is bounded.
int Bounded(int Value, int Low, int High) { return std::clamp(Value, Low, High); }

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
      : source_(Chart), width_(Width), height_(Height) {
    chart_ = new QChart;
    scene_.addItem(chart_);
    Build();
  }

  void Render(QPainter& Painter, double Scale) {
    Painter.save();
    Painter.scale(Scale, Scale);
    Painter.fillRect(QRectF(0, 0, width_, height_),
                     Background(source_, QRectF(0, 0, width_, height_)));
    Painter.restore();
    scene_.render(&Painter, QRectF(0, 0, width_ * Scale, height_ * Scale),
                  QRectF(0, 0, width_, height_));
    Painter.save();
    Painter.scale(Scale, Scale);
    Painter.setClipRect(chart_->plotArea());
    for (int i = 0; i < source_.SeriesCount(); ++i)
      if (DrawnByUs(*source_.Series(i))) DrawOurs(Painter, *source_.Series(i));
    Painter.restore();
    Painter.save();
    Painter.scale(Scale, Scale);
    DrawFoot(Painter);
    DrawFrame(Painter);
    Painter.restore();
  }

  TChartMapping Mapping() {
    const QPointF origin = chart_->mapToValue(QPointF(0, 0), reference_);
    const QPointF step = chart_->mapToValue(QPointF(1, 1), reference_);
    return {origin.x(), step.x() - origin.x(), origin.y(), step.y() - origin.y()};
  }

 private:
  const TChartSettings& Settings() const { return source_.Settings(); }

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
      chart_->setTitleBrush(Color(title.Font.Color));
    }
    BuildLegend();
    BuildAxes();
    for (int i = 0; i < source_.SeriesCount(); ++i) AddSeries(*source_.Series(i));
    chart_->resize(width_, height_);
    scene_.setSceneRect(0, 0, width_, height_);
    chart_->layout()->activate();
    SizeBubbles();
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
    shown->setLabelColor(Color(legend.Font.Color));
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

  // The bottom and left axes; the categories of bars take the place of one.
  void BuildAxes() {
    xAxis_ = new QValueAxis;
    yAxis_ = new QValueAxis;
    TRange x, y;
    for (int i = 0; i < source_.SeriesCount(); ++i) TakeRanges(*source_.Series(i), x, y);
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
    const bool axesShown = Settings().AxisVisible && !OnlyPies();
    for (QAbstractAxis* axis : chart_->axes()) axis->setVisible(axesShown && axis->isVisible());
  }

  QBarCategoryAxis* AddCategories(Qt::Alignment Side, QValueAxis* Replaced) {
    Replaced->setVisible(false);
    auto* axis = new QBarCategoryAxis;
    int count = 0;
    for (int i = 0; i < source_.SeriesCount(); ++i)
      count = std::max(count, source_.Series(i)->Count());
    QStringList texts;
    for (int i = 0; i < count; ++i) texts.append(CategoryText(i, texts));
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

  static void TakeRanges(const TChartSeries& Series, TRange& X, TRange& Y) {
    if (Series.Kind() == skPie) return;
    const bool bars = Series.Kind() == skVertBar || Series.Kind() == skHorzBar;
    for (int p = 0; p < Series.Count(); ++p) {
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

  void StyleAxis(QAbstractAxis& Axis, const TChartAxis& Settings) {
    Axis.setVisible(Settings.Visible);
    Axis.setLinePen(Pen(Settings.AxisPen));
    Axis.setGridLinePen(Pen(Settings.Grid));
    Axis.setGridLineVisible(Settings.Grid.Visible);
    Axis.setMinorGridLineVisible(false);
    Axis.setLabelsVisible(Settings.Labels);
    Axis.setLabelsFont(Font(Settings.LabelsFont));
    Axis.setLabelsColor(Color(Settings.LabelsFont.Color));
    Axis.setLabelsAngle(Bounded(Settings.LabelsAngle, -360, 360));
    if (!Settings.TitleCaption.isEmpty()) {
      Axis.setTitleText(Settings.TitleCaption);
      Axis.setTitleFont(Font(Settings.TitleFont));
      Axis.setTitleBrush(Color(Settings.TitleFont.Color));
    }
  }

  void Attach(QAbstractSeries* Series) {
    Series->attachAxis(categories_ && categories_->alignment() == Qt::AlignBottom
                           ? static_cast<QAbstractAxis*>(categories_)
                           : xAxis_);
    Series->attachAxis(categories_ && categories_->alignment() == Qt::AlignLeft
                           ? static_cast<QAbstractAxis*>(categories_)
                           : yAxis_);
  }

  void AddSeries(TChartSeries& Series) {
    QAbstractSeries* shown = nullptr;
    switch (Series.Kind()) {
      case skLine:
      case skFastLine:
        shown = XY(new QLineSeries, Series);
        break;
      case skPoint:
        shown = XY(Scatter(Series, 9), Series);
        break;
      case skBubble:
        shown = XY(Scatter(Series, 0), Series);
        break;
      case skArea:
        shown = Area(Series);
        break;
      case skVertBar:
        shown = Bars(new QBarSeries, Series);
        break;
      case skHorzBar:
        shown = Bars(new QHorizontalBarSeries, Series);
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
      area->setColor(Color(Series.SeriesColor()));
      area->setBorderColor(Color(Series.SeriesColor()));
    }
    if (Series.Kind() != skPie) Attach(shown);
    for (QLegendMarker* marker : chart_->legend()->markers(shown))
      marker->setVisible(Series.ShowInLegend);
  }

  static QScatterSeries* Scatter(const TChartSeries& Series, int Size) {
    auto* scatter = new QScatterSeries;
    scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    scatter->setMarkerSize(Size);
    scatter->setBorderColor(Color(Series.SeriesColor()));
    return scatter;
  }

  QXYSeries* XY(QXYSeries* Shown, TChartSeries& Series) {
    Shown->setColor(Color(Series.SeriesColor()));
    QPen pen = Shown->pen();
    pen.setColor(Color(Series.SeriesColor()));
    pen.setWidth(Series.Kind() == skFastLine ? 1 : 2);
    Shown->setPen(pen);
    // All points in one go: each added alone is announced alone.
    QList<QPointF> points;
    QList<std::pair<int, TColor>> colors;
    points.reserve(Series.Count());
    for (int p = 0; p < Series.Count(); ++p) {
      if (Series.IsNull(p)) continue;
      if (Series.PointColor(p) != clDefault)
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
    Shown->setPointLabelsVisible(Series.Marks().Visible);
    if (Series.Kind() == skBubble)
      bubbles_.push_back({static_cast<QScatterSeries*>(Shown), &Series});
    return Shown;
  }

  QAreaSeries* Area(TChartSeries& Series) {
    // The area only refers to its line; the line is its child so that it goes with the area.
    auto* area = new QAreaSeries;
    auto* upper = new QLineSeries(area);
    QList<QPointF> points;
    for (int p = 0; p < Series.Count(); ++p)
      if (!Series.IsNull(p))
        points.append(QPointF(Series.XValues().Value(p), Series.YValues().Value(p)));
    upper->append(points);
    area->setUpperSeries(upper);
    return area;
  }

  static QAbstractBarSeries* Bars(QAbstractBarSeries* Shown, TChartSeries& Series) {
    auto* set = new QBarSet(Series.Title());
    for (int p = 0; p < Series.Count(); ++p) set->append(Series.MandatoryValueList().Value(p));
    set->setColor(Color(Series.SeriesColor()));
    set->setBorderColor(Color(Series.SeriesColor()));
    Shown->append(set);
    return Shown;
  }

  static QPieSeries* Pie(TChartSeries& Series) {
    auto* pie = new QPieSeries;
    const int start = static_cast<TPieSeries&>(Series).RotationAngle();
    // Qt counts clockwise from twelve o'clock; the rotation counts from there too.
    pie->setPieStartAngle(start);
    pie->setPieEndAngle(start + 360);
    static const TColor palette[] = {clRed,  clGreen,   clYellow, clBlue, clWhite,
                                     clGray, clFuchsia, clTeal,   clNavy, clMaroon};
    for (int p = 0; p < Series.Count(); ++p) {
      const double value = Series.YValues().Value(p);
      if (Series.IsNull(p) || !(value > 0)) continue;
      QPieSlice* slice = pie->append(Series.Label(p), value);
      const TColor own = Series.PointColor(p);
      slice->setBrush(Color(own != clDefault ? own : palette[p % std::size(palette)]));
      slice->setPen(QPen(Qt::black));
      slice->setLabelVisible(Series.Marks().Visible);
    }
    return pie;
  }

  // A bubble's size is its radius on the left axis, in pixels.
  void SizeBubbles() {
    const double perUnit = std::abs(chart_->mapToPosition(QPointF(0, 1), reference_).y() -
                                    chart_->mapToPosition(QPointF(0, 0), reference_).y());
    for (auto& [shown, series] : bubbles_) {
      int at = 0;
      for (int p = 0; p < series->Count(); ++p) {
        if (series->IsNull(p)) continue;
        const double size = std::min(2 * std::abs(series->ValueList(2).Value(p)) * perUnit,
                                     2.0 * (width_ + height_));
        shown->setPointConfiguration(at++, QXYSeries::PointConfiguration::Size, size);
      }
    }
  }

  QPointF At(double X, double Y) const { return chart_->mapToPosition(QPointF(X, Y), reference_); }

  void DrawOurs(QPainter& Painter, const TChartSeries& Series) {
    for (int p = 0; p < Series.Count(); ++p) {
      if (Series.IsNull(p)) continue;
      const QColor color = Color(Series.ValueColor(p));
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
    const double half = std::max(2.0, std::abs(At(0, 0.25).y() - At(0, 0).y()));
    Painter.setPen(QPen(Qt::black));
    Painter.setBrush(Color);
    Painter.drawRect(QRectF(QPointF(std::min(start.x(), end.x()), start.y() - half),
                            QPointF(std::max(start.x(), end.x()), start.y() + half)));
  }

  void DrawShape(QPainter& Painter, const TChartShape& Shape) {
    const QRectF box = QRectF(At(Shape.X0(), Shape.Y0()), At(Shape.X1(), Shape.Y1())).normalized();
    Painter.setPen(QPen(Color(Shape.FrameColor())));
    Painter.setBrush(Color(Shape.SeriesColor()));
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
    Painter.setPen(Pen(frame));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(chart_->plotArea());
  }

  void DrawFoot(QPainter& Painter) {
    const TChartTitle& foot = Settings().Foot;
    if (!foot.Visible || foot.Text.isEmpty()) return;
    Painter.setFont(Font(foot.Font));
    Painter.setPen(Color(foot.Font.Color));
    const int height = QFontMetrics(Painter.font()).height();
    Painter.drawText(QRectF(0, height_ - height - 2, width_, height),
                     Qt::AlignHCenter | Qt::AlignVCenter, foot.Text);
  }

  TCustomChart& source_;
  int width_, height_;
  QGraphicsScene scene_;
  QChart* chart_ = nullptr;  // the scene's
  QValueAxis* xAxis_ = nullptr;
  QValueAxis* yAxis_ = nullptr;
  QBarCategoryAxis* categories_ = nullptr;
  QLineSeries* reference_ = nullptr;  // empty, on the value axes: maps values to pixels
  std::vector<std::pair<QScatterSeries*, TChartSeries*>> bubbles_;
};

// The chart from (0, 0) of Painter, over white.
void PaintChart(TCustomChart& Chart, QPainter& Painter, int Width, int Height, double Scale) {
  Painter.setRenderHint(QPainter::Antialiasing, !DrawingTestMode());
  Painter.setRenderHint(QPainter::TextAntialiasing, !DrawingTestMode());
  TChartScene scene(Chart, Width, Height);
  scene.Render(Painter, Scale);
}

}  // namespace

QImage RenderChart(TCustomChart& Chart, int Width, int Height, double Scale) {
  QImage image(std::max(1, qRound(Width * Scale)), std::max(1, qRound(Height * Scale)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintChart(Chart, painter, Width, Height, Scale);
  return image;
}

void DrawChartShapes(TCustomChart& Chart, TCanvas& Canvas, const TRect& Rect, int Width, int Height,
                     double Scale) {
  TCanvasPaintDevice device(Canvas, QSize(Rect.Right, Rect.Bottom));
  QPainter painter(&device);
  painter.translate(Rect.Left, Rect.Top);
  painter.fillRect(QRectF(0, 0, Width * Scale, Height * Scale), Qt::white);
  PaintChart(Chart, painter, Width, Height, Scale);
}

TChartMapping ChartMapping(TCustomChart& Chart, int Width, int Height) {
  TChartScene scene(Chart, Width, Height);
  return scene.Mapping();
}

}  // namespace qel
