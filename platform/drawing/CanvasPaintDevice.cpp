#include "platform/drawing/CanvasPaintDevice.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <climits>
#include <vector>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/QtBridge.h"

namespace qel {
namespace {

constexpr int Dpi = 96;

std::vector<TPoint> CanvasPoints(const QPolygonF& Polygon) {
  std::vector<TPoint> points;
  points.reserve(Polygon.size());
  for (const QPointF& p : Polygon) points.push_back({qRound(p.x()), qRound(p.y())});
  return points;
}

// Every shape ends as an area in canvas pixels filled with one brush: a fill is its path, an
// outline the path the pen sweeps.
class TCanvasPaintEngine : public QPaintEngine {
 public:
  explicit TCanvasPaintEngine(TCanvas& Canvas) : QPaintEngine(AllFeatures), canvas_(Canvas) {}

  bool begin(QPaintDevice*) override {
    pen_.Assign(canvas_.Pen());
    brush_.Assign(canvas_.Brush());
    fillMode_ = canvas_.PolyFillMode();
    return true;
  }
  bool end() override {
    canvas_.SetPen(pen_);
    canvas_.SetBrush(brush_);
    canvas_.SetPolyFillMode(fillMode_);
    return true;
  }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }

  void drawPath(const QPainterPath& Path) override { Draw(Path, true); }

  void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(Points, Points + Count)));
    if (Mode != PolylineMode) path.closeSubpath();
    path.setFillRule(Mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    Draw(path, Mode != PolylineMode);
  }

  void drawPixmap(const QRectF& Dest, const QPixmap& Pixmap, const QRectF& Source) override {
    drawImage(Dest, Pixmap.toImage(), Source, Qt::AutoColor);
  }

  // Pictures keep their place and size; a turned painter does not turn them.
  void drawImage(const QRectF& Dest, const QImage& Image, const QRectF& Source,
                 Qt::ImageConversionFlags) override {
    const TRect dest = FromQRect(state->transform().mapRect(Dest).toAlignedRect());
    const TRect source = FromQRect(Source.toAlignedRect());
    if (Image.hasAlphaChannel())
      canvas_.AlphaBlendImage(dest, Image.convertToFormat(QImage::Format_ARGB32), source);
    else
      canvas_.DrawImage(dest, Image, source, SRCCOPY);
  }

 private:
  void Draw(const QPainterPath& Path, bool Filled) {
    const QTransform& matrix = state->transform();
    if (Filled) Fill(matrix.map(Path), state->brush());
    const QPen& pen = state->pen();
    if (pen.style() != Qt::NoPen) Fill(Outline(Path, pen, matrix), pen.brush());
  }

  // A cosmetic pen keeps its width in canvas pixels whatever the transformation.
  static QPainterPath Outline(const QPainterPath& Path, const QPen& Pen, const QTransform& Matrix) {
    QPainterPathStroker stroker(Pen);
    if (!Pen.isCosmetic()) return Matrix.map(stroker.createStroke(Path));
    stroker.setWidth(std::max<qreal>(1, Pen.widthF()));
    return stroker.createStroke(Matrix.map(Path));
  }

  void Fill(QPainterPath Area, const QBrush& Brush) {
    if (Brush.style() == Qt::NoBrush || Brush.color().alpha() == 0 || Area.isEmpty()) return;
    if (painter()->hasClipping()) {
      const QPainterPath clip = state->transform().map(painter()->clipPath());
      if (!clip.contains(Area.boundingRect())) Area = Area.intersected(clip);
      if (Area.isEmpty()) return;
    }
    // A hatch stays a hatch brush of the canvas, so that a page draws it as a pattern: its lines
    // only, on the canvas's own cells, as Qt draws a pattern that the painter does not scale.
    // One with a transform of its own goes as a picture.
    const bool opaque = Brush.color().alpha() == 255;
    const std::optional<TBrushStyle> hatch = HatchStyle(Brush.style());
    if (Brush.style() == Qt::SolidPattern && opaque)
      FillWith(Area, bsSolid, Brush.color());
    else if (hatch && opaque && Brush.transform().isIdentity())
      FillWith(Area, *hatch, Brush.color());
    else
      FillPicture(Area, Brush);
  }

  // The area in one brush of the canvas, without outline.
  void FillWith(const QPainterPath& Area, TBrushStyle Style, const QColor& Color) {
    canvas_.Pen().SetStyle(psClear);
    canvas_.Pen().SetMode(pmCopy);
    canvas_.Brush().SetStyle(Style);
    canvas_.Brush().SetColor(QRgbToColor(Color.rgb()));
    canvas_.SetPolyFillMode(Area.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
    for (const QPolygonF& polygon : Area.toFillPolygons()) canvas_.Polygon(CanvasPoints(polygon));
  }

  // Gradient and pattern coordinates are the painter's: the brush follows its transformation.
  void FillPicture(const QPainterPath& Area, const QBrush& Brush) {
    const QRect box = Area.boundingRect().toAlignedRect();
    if (box.isEmpty()) return;
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QBrush brush = Brush;
    brush.setTransform(Brush.transform() * state->transform());
    QPainter p(&image);
    p.translate(-box.topLeft());
    p.fillPath(Area, brush);
    p.end();
    canvas_.AlphaBlendImage(FromQRect(box), image, TRect(0, 0, box.width(), box.height()));
  }

  TCanvas& canvas_;
  TPen pen_;
  TBrush brush_;
  int fillMode_ = ALTERNATE;
};

}  // namespace

TCanvasPaintDevice::TCanvasPaintDevice(TCanvas& Canvas, QSize Size)
    : engine_(std::make_unique<TCanvasPaintEngine>(Canvas)), size_(Size) {}

TCanvasPaintDevice::~TCanvasPaintDevice() = default;

QPaintEngine* TCanvasPaintDevice::paintEngine() const { return engine_.get(); }

int TCanvasPaintDevice::metric(PaintDeviceMetric Metric) const {
  switch (Metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      return qRound(size_.width() * 25.4 / Dpi);
    case PdmHeightMM:
      return qRound(size_.height() * 25.4 / Dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return Dpi;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return INT_MAX;
    case PdmDevicePixelRatio:
      return 1;
    default:
      return QPaintDevice::metric(Metric);
  }
}

}  // namespace qel
