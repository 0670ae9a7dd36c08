#include "platform/printing/PrinterCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/Types.h"
#include "platform/drawing/QtBridge.h"
#include "platform/drawing/Regions.h"
#include "platform/printing/Printers.h"

namespace qel {

namespace {

// A rectangle's outline runs along its inside pixels, Left..Right-1 and Top..Bottom-1.
QRectF OutlineBox(int x1, int y1, int x2, int y2) {
  return QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1);
}

}  // namespace

void TPrinterCanvas::SetPage(TSize Pixels, int Dpi) {
  pixels_ = Pixels;
  dpi_ = Dpi;
  SelectClipRgn(nullptr);
}

void TPrinterCanvas::SetPainter(QPainter* Painter) {
  painter_ = Painter;
  SelectClipRgn(nullptr);
}

void TPrinterCanvas::Paint(const std::function<void(QPainter&)>& draw) {
  Changing();
  if (painter_) {
    // Each clip set on a PDF page is written out again: the painter keeps the page's clip
    // from one drawing to the next.
    if (!clipOnPainter_) {
      painter_->setClipRegion(clip_ ? *clip_ : QRegion(), clip_ ? Qt::ReplaceClip : Qt::NoClip);
      clipOnPainter_ = true;
    }
    painter_->save();
    // Hatch cells are sized in the brush (see CurrentQBrush), not in device pixels.
    painter_->setRenderHint(QPainter::NonCosmeticBrushPatterns);
    draw(*painter_);
    painter_->restore();
  }
  Changed();
}

QPen TPrinterCanvas::CurrentQPen() const {
  if (const TExtPen* ext = SelectedExtPen()) {
    QPen pen(QBrush(Ink(ext->Color)), std::max(1, ext->Width), QtPenStyle(ext->Style),
             QtCapStyle(ext->Style), Qt::MiterJoin);
    return pen;
  }
  TPen& pen = const_cast<TPrinterCanvas*>(this)->Pen();
  if (pen.Style() == psClear || pen.Mode() == pmNop) return QPen(Qt::NoPen);
  QPen result(Ink(EffectivePenColor()));
  result.setWidth(std::max(1, pen.Width()));
  result.setStyle(QtPenStyle(PenStyleToPS(pen.Style())));
  result.setCapStyle(Qt::FlatCap);
  result.setJoinStyle(Qt::MiterJoin);
  return result;
}

QBrush TPrinterCanvas::CurrentQBrush() const {
  TBrush& brush = const_cast<TPrinterCanvas*>(this)->Brush();
  if (brush.Style() == bsClear) return QBrush(Qt::NoBrush);
  const Qt::BrushStyle hatch = QtHatchStyle(brush.Style());
  if (hatch == Qt::NoBrush) return QBrush(Ink(brush.Color()));
  // A hatch is a pattern (in a PDF, a tiling pattern: lines, no picture), its cell as large on
  // paper as on the screen: 8 pixels at 96 dpi.
  QBrush pattern(Ink(brush.Color()), hatch);
  pattern.setTransform(QTransform::fromScale(dpi_ / 96.0, dpi_ / 96.0));
  return pattern;
}

void TPrinterCanvas::MoveTo(int x, int y) { TCanvas::MoveTo(x, y); }

void TPrinterCanvas::LineTo(int x, int y) {
  const TPoint from = PenPos();
  const QPen pen = CurrentQPen();
  Paint([&](QPainter& p) {
    p.setPen(pen);
    p.drawLine(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(x + 0.5, y + 0.5));
  });
  TCanvas::MoveTo(x, y);
}

void TPrinterCanvas::FillRect(const TRect& rect) {
  const QBrush brush = CurrentQBrush();
  Paint([&](QPainter& p) { p.fillRect(ToQRect(rect), brush); });
}

void TPrinterCanvas::FillGradient(const TRect& rect, const QGradient& gradient) {
  if (IsRectEmpty(rect)) return;
  QGradient shown = gradient;
  QGradientStops stops = gradient.stops();
  for (QGradientStop& stop : stops) stop.second = Ink(QRgbToColor(stop.second.rgb()));
  shown.setStops(stops);
  Paint([&](QPainter& p) { p.fillRect(ToQRect(rect), QBrush(shown)); });
}

void TPrinterCanvas::FrameRect(const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const QBrush brush(Ink(Brush().Color()));
  Paint([&](QPainter& p) {
    p.fillRect(QRect(rect.Left, rect.Top, rect.Width(), 1), brush);
    p.fillRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1), brush);
    p.fillRect(QRect(rect.Left, rect.Top, 1, rect.Height()), brush);
    p.fillRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()), brush);
  });
}

void TPrinterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint([&](QPainter& p) {
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brush);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(OutlineBox(x1, y1, x2, y2));
  });
}

void TPrinterCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint([&](QPainter& p) {
    p.setPen(pen);
    p.setBrush(brush);
    p.drawRoundedRect(OutlineBox(x1, y1, x2, y2), x3 / 2.0, y3 / 2.0);
  });
}

void TPrinterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint([&](QPainter& p) {
    p.setPen(pen);
    p.setBrush(brush);
    p.drawEllipse(OutlineBox(x1, y1, x2, y2));
  });
}

void TPrinterCanvas::Polygon(const std::vector<TPoint>& points) {
  QPolygonF polygon;
  for (const TPoint& point : points) polygon << QPointF(point.X + 0.5, point.Y + 0.5);
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  const Qt::FillRule rule = PolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  Paint([&](QPainter& p) {
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPolygon(polygon, rule);
  });
}

// Paper keeps no pixels to read back.
TColor TPrinterCanvas::Pixel(int, int) const { return CLR_INVALID; }

void TPrinterCanvas::SetPixel(int x, int y, TColor color) {
  Paint([&](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), Ink(color)); });
}

void TPrinterCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                               TCopyMode rop) {
  if (rop == BLACKNESS || rop == WHITENESS) {
    const QColor color = rop == BLACKNESS ? Qt::black : Qt::white;
    Paint([&](QPainter& p) { p.fillRect(ToQRect(dest), color); });
    return;
  }
  const QImage shown = Inked(image);
  Paint([&](QPainter& p) { p.drawImage(ToQRect(dest), shown, ToQRect(source)); });
}

void TPrinterCanvas::AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) {
  const QImage shown = Inked(image);
  Paint([&](QPainter& p) { p.drawImage(ToQRect(dest), shown, ToQRect(source)); });
}

void TPrinterCanvas::DrawMaskedImage(const TRect& dest, const QImage& image, const TRect& source,
                                     const QImage& mask) {
  // Where the mask is set the paper shows through.
  QImage shown = image.convertToFormat(QImage::Format_ARGB32);
  const QImage bits = mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < shown.height() && y < bits.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    const auto* maskLine = reinterpret_cast<const QRgb*>(bits.constScanLine(y));
    for (int x = 0; x < shown.width() && x < bits.width(); ++x)
      if (qGray(maskLine[x]) >= 128) line[x] = 0;
  }
  AlphaBlendImage(dest, shown, source);
}

void TPrinterCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect,
                                const QString& text) {
  const TLogFont logFont = CurrentLogFont();
  const QFont font = LogFontToQFont(logFont);
  const QFontMetrics metrics(font);
  const QColor textColor = Ink(Font().Color());
  const bool fillsBackground = Brush().Style() == bsSolid && !(options & ETO_OPAQUE) && !text.isEmpty();
  const QColor background = Ink(Brush().Color());
  Paint([&](QPainter& p) {
    if (rect && (options & ETO_OPAQUE)) p.fillRect(ToQRect(*rect), background);
    if (rect && (options & ETO_CLIPPED))
      p.setClipRect(ToQRect(*rect), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.translate(x, y);
    p.rotate(-logFont.Escapement / 10.0);
    if (fillsBackground)
      p.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), background);
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(0, metrics.ascent(), text);
  });
}

QColor TPrinterCanvas::Ink(TColor Color) const {
  const QColor color = ToQColor(Color);
  if (!monochrome_) return color;
  const int grey = qGray(color.rgb());
  return QColor(grey, grey, grey);
}

QImage TPrinterCanvas::Inked(const QImage& Image) const {
  if (!monochrome_) return Image;
  QImage grey = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int shade = qGray(line[x]);
      line[x] = qRgba(shade, shade, shade, qAlpha(line[x]));
    }
  }
  return grey;
}

QRegion TPrinterCanvas::PageRegion() const { return QRegion(0, 0, pixels_.cx, pixels_.cy); }

int TPrinterCanvas::ClipKind() const { return clip_ ? TRegion(*clip_).Kind() : SIMPLEREGION; }

// The page keeps its clip as a region for its painter; the canvas keeps it too, to give it
// back to whoever saves and restores it.
int TPrinterCanvas::SelectClipRgn(const TRegion* region) {
  TCanvas::SelectClipRgn(region);
  if (region)
    clip_ = region->ToQRegion();
  else
    clip_.reset();
  clipOnPainter_ = false;
  return ClipKind();
}

int TPrinterCanvas::IntersectClipRect(const TRect& rect) {
  TCanvas::IntersectClipRect(rect);
  clip_ = (clip_ ? *clip_ : PageRegion()) & QRegion(ToQRect(rect));
  clipOnPainter_ = false;
  return ClipKind();
}

int TPrinterCanvas::ExcludeClipRect(const TRect& rect) {
  TCanvas::ExcludeClipRect(rect);
  clip_ = (clip_ ? *clip_ : PageRegion()) - QRegion(ToQRect(rect));
  clipOnPainter_ = false;
  return ClipKind();
}

int TPrinterCanvas::DeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi_;
    case HORZRES:
    case PHYSICALWIDTH: return pixels_.cx;
    case VERTRES:
    case PHYSICALHEIGHT: return pixels_.cy;
    case HORZSIZE: return MulDiv(pixels_.cx, 254, dpi_ * 10);
    case VERTSIZE: return MulDiv(pixels_.cy, 254, dpi_ * 10);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    default: return 0;  // the physical offsets: the whole sheet can be printed
  }
}

}  // namespace qel
