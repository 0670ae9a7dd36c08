#include "platform/printing/PrinterCanvas.h"

#include <QFontMetrics>
#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>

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

// The pixels from (x1, y1) to (x2, y2), either way round, and Reach more on every side.
QRect Span(int x1, int y1, int x2, int y2, int Reach) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
      .adjusted(-Reach, -Reach, Reach, Reach);
}

// The bounds of a picture drawn into Dest: readers of the page may paint a pixel the picture's
// edge only touches, where a clip along that edge would leave it out.
QRect PictureBounds(const TRect& Dest) { return ToQRect(Dest).normalized().adjusted(-1, -1, 1, 1); }

// Whether a painter clipped to Clip (none: the whole page) draws all of Bounds.
bool Holds(const std::optional<QRegion>& Clip, const QRect& Bounds) {
  if (!Clip) return true;
  if (Clip->rectCount() == 1) return Clip->boundingRect().contains(Bounds);
  return QRegion(Bounds).subtracted(*Clip).isEmpty();
}

}  // namespace

void TPrinterCanvas::SetPage(TSize Pixels, int Dpi) {
  pixels_ = Pixels;
  dpi_ = Dpi;
  SelectClipRgn(nullptr);
}

void TPrinterCanvas::SetPainter(QPainter* Painter) {
  FlushLines();
  painter_ = Painter;
  painterClip_.reset();
  painterFont_.reset();
  if (Painter) {
    if (Painter->hasClipping()) painterClip_ = Painter->clipRegion();
    // Hatch cells are sized in the brush (see CurrentQBrush), not in device pixels.
    Painter->setRenderHint(QPainter::NonCosmeticBrushPatterns);
  }
  SelectClipRgn(nullptr);
}

void TPrinterCanvas::Paint(const QRect& Bounds, const std::function<void(QPainter&)>& Draw, const QRect* Also,
                           bool JoinsLines) {
  Changing();
  std::optional<QRegion> clip = clip_;
  if (Also) clip = clip ? *clip & QRegion(*Also) : QRegion(*Also);
  // Nothing shows through an empty clip.
  if (painter_ && !(clip && clip->isEmpty())) {
    if (!Holds(clip, Bounds)) {
      if (painterClip_ != clip) {
        FlushLines();
        painter_->setClipRegion(*clip);
        painterClip_ = clip;
      }
    } else if (!Holds(painterClip_, Bounds)) {
      // Drawing that stays inside the clip needs none: lifting it costs the page least.
      FlushLines();
      painter_->setClipping(false);
      painterClip_.reset();
    }
    if (!JoinsLines) FlushLines();
    Draw(*painter_);
  }
  Changed();
}

void TPrinterCanvas::FlushLines() {
  if (lines_.empty()) return;
  if (painter_) {
    UsePen(linesPen_);
    painter_->drawLines(lines_.data(), static_cast<int>(lines_.size()));
  }
  lines_.clear();
}

void TPrinterCanvas::UsePen(const QPen& Pen) {
  if (painter_->pen() != Pen) painter_->setPen(Pen);
}

void TPrinterCanvas::UseBrush(const QBrush& Brush) {
  if (painter_->brush() != Brush) painter_->setBrush(Brush);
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

int TPrinterCanvas::PenReach() const {
  const TExtPen* ext = SelectedExtPen();
  // Square caps and mitred corners reach past half the width; the whole width covers them.
  return std::max(1, ext ? ext->Width : const_cast<TPrinterCanvas*>(this)->Pen().Width()) + 1;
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
  Paint(
      Span(from.X, from.Y, x, y, PenReach()),
      [&](QPainter&) {
        if (!lines_.empty() && linesPen_ != pen) FlushLines();
        linesPen_ = pen;
        lines_.emplace_back(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(x + 0.5, y + 0.5));
      },
      nullptr, true);
  TCanvas::MoveTo(x, y);
}

void TPrinterCanvas::FillRect(const TRect& rect) {
  const QBrush brush = CurrentQBrush();
  const QRect box = ToQRect(rect);
  Paint(box, [&](QPainter& p) {
    UsePen(Qt::NoPen);
    UseBrush(brush);
    p.drawRect(box);
  });
}

void TPrinterCanvas::FillGradient(const TRect& rect, const QGradient& gradient) {
  if (IsRectEmpty(rect)) return;
  QGradient shown = gradient;
  QGradientStops stops = gradient.stops();
  for (QGradientStop& stop : stops) stop.second = Ink(QRgbToColor(stop.second.rgb()));
  shown.setStops(stops);
  const QRect box = ToQRect(rect);
  Paint(box, [&](QPainter& p) {
    UsePen(Qt::NoPen);
    UseBrush(QBrush(shown));
    p.drawRect(box);
  });
}

void TPrinterCanvas::FrameRect(const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const QBrush brush(Ink(Brush().Color()));
  Paint(ToQRect(rect), [&](QPainter& p) {
    UsePen(Qt::NoPen);
    UseBrush(brush);
    p.drawRect(QRect(rect.Left, rect.Top, rect.Width(), 1));
    p.drawRect(QRect(rect.Left, rect.Bottom - 1, rect.Width(), 1));
    p.drawRect(QRect(rect.Left, rect.Top, 1, rect.Height()));
    p.drawRect(QRect(rect.Right - 1, rect.Top, 1, rect.Height()));
  });
}

void TPrinterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint(Span(x1, y1, x2, y2, PenReach()), [&](QPainter& p) {
    UsePen(Qt::NoPen);
    UseBrush(brush);
    p.drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
    UsePen(pen);
    UseBrush(Qt::NoBrush);
    p.drawRect(OutlineBox(x1, y1, x2, y2));
  });
}

void TPrinterCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint(Span(x1, y1, x2, y2, PenReach()), [&](QPainter& p) {
    UsePen(pen);
    UseBrush(brush);
    p.drawRoundedRect(OutlineBox(x1, y1, x2, y2), x3 / 2.0, y3 / 2.0);
  });
}

void TPrinterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  Paint(Span(x1, y1, x2, y2, PenReach()), [&](QPainter& p) {
    UsePen(pen);
    UseBrush(brush);
    p.drawEllipse(OutlineBox(x1, y1, x2, y2));
  });
}

void TPrinterCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  QPolygonF polygon;
  QRect bounds;
  for (const TPoint& point : points) {
    polygon << QPointF(point.X + 0.5, point.Y + 0.5);
    bounds |= Span(point.X, point.Y, point.X, point.Y, 0);
  }
  const QPen pen = CurrentQPen();
  const QBrush brush = CurrentQBrush();
  const Qt::FillRule rule = PolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  // The pen's miter limit keeps its corners within its width.
  const int reach = PenReach();
  Paint(bounds.adjusted(-reach, -reach, reach, reach), [&](QPainter& p) {
    UsePen(pen);
    UseBrush(brush);
    p.drawPolygon(polygon, rule);
  });
}

// Paper keeps no pixels to read back.
TColor TPrinterCanvas::Pixel(int, int) const { return CLR_INVALID; }

void TPrinterCanvas::SetPixel(int x, int y, TColor color) {
  const QRect box(x, y, 1, 1);
  const QBrush ink(Ink(color));
  Paint(box, [&](QPainter& p) {
    UsePen(Qt::NoPen);
    UseBrush(ink);
    p.drawRect(box);
  });
}

void TPrinterCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                               TCopyMode rop) {
  if (rop == BLACKNESS || rop == WHITENESS) {
    const QBrush color(rop == BLACKNESS ? Qt::black : Qt::white);
    Paint(ToQRect(dest).normalized(), [&](QPainter& p) {
      UsePen(Qt::NoPen);
      UseBrush(color);
      p.drawRect(ToQRect(dest));
    });
    return;
  }
  const QImage shown = Inked(image);
  Paint(PictureBounds(dest), [&](QPainter& p) { p.drawImage(ToQRect(dest), shown, ToQRect(source)); });
}

void TPrinterCanvas::AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) {
  const QImage shown = Inked(image);
  Paint(PictureBounds(dest), [&](QPainter& p) { p.drawImage(ToQRect(dest), shown, ToQRect(source)); });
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
  const QPen textColor(Ink(Font().Color()));
  const bool fillsBackground = Brush().Style() == bsSolid && !(options & ETO_OPAQUE) && !text.isEmpty();
  const QBrush background(Ink(Brush().Color()));
  // The line the text takes (its background, underline and strike-out), with the ink of its
  // glyphs, which may reach past it, and a margin for their rounding.
  const bool fullLine = fillsBackground || font.underline() || font.strikeOut();
  const QRect line(0, 0, fullLine ? metrics.horizontalAdvance(text) : 0, metrics.height());
  const QRect glyphs = InkOf(font, metrics, text).translated(0, metrics.ascent());
  const QRect ink = fullLine ? glyphs | line : glyphs;
  const QTransform placed = QTransform::fromTranslate(x, y).rotate(-logFont.Escapement / 10.0);
  QRect bounds = placed.mapRect(ink.adjusted(-2, -2, 2, 2));
  const bool opaque = rect && (options & ETO_OPAQUE);
  if (opaque) bounds |= ToQRect(*rect);
  const QRect clipRect = rect ? ToQRect(*rect) : QRect();
  Paint(bounds, [&](QPainter& p) {
    if (opaque) {
      UsePen(Qt::NoPen);
      UseBrush(background);
      p.drawRect(clipRect);
    }
    // Upright text is placed by its position: each change of the painter's transformation
    // would make the page state the pen and brush again.
    const bool upright = logFont.Escapement == 0;
    if (!upright) p.setWorldTransform(placed);
    const QPoint origin = upright ? QPoint(x, y) : QPoint(0, 0);
    if (fillsBackground) {
      UsePen(Qt::NoPen);
      UseBrush(background);
      p.drawRect(QRect(origin, line.size()));
    }
    if (painterFont_ != font) {
      p.setFont(font);
      painterFont_ = font;
    }
    // Text takes only the pen's colour: a pen of that colour already set draws it as well.
    const QPen& current = p.pen();
    if (fullLine || current.style() == Qt::NoPen || current.brush() != textColor.brush()) UsePen(textColor);
    p.drawText(origin.x(), origin.y() + metrics.ascent(), text);
    if (!upright) p.setWorldTransform(QTransform());
  }, rect && (options & ETO_CLIPPED) ? &clipRect : nullptr);
}

QRect TPrinterCanvas::InkOf(const QFont& Font, const QFontMetrics& Metrics, const QString& Text) {
  if (inkFont_ != Font || inks_.size() >= MostInks) {
    inks_.clear();
    inkFont_ = Font;
  }
  if (const auto kept = inks_.constFind(Text); kept != inks_.cend()) return *kept;
  return *inks_.insert(Text, Metrics.boundingRect(Text));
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
  return ClipKind();
}

int TPrinterCanvas::IntersectClipRect(const TRect& rect) {
  TCanvas::IntersectClipRect(rect);
  clip_ = (clip_ ? *clip_ : PageRegion()) & QRegion(ToQRect(rect));
  return ClipKind();
}

int TPrinterCanvas::ExcludeClipRect(const TRect& rect) {
  TCanvas::ExcludeClipRect(rect);
  clip_ = (clip_ ? *clip_ : PageRegion()) - QRegion(ToQRect(rect));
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
