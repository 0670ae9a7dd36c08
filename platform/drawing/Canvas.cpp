#include "platform/drawing/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdlib>
#include <optional>

#include "platform/drawing/QtBridge.h"

namespace qel {

QRgb ColorToQRgb(TColor color) {
  const auto value = std::uint32_t(color);
  return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QPainter::CompositionMode PenModeComposition(TPenMode mode) {
  using C = QPainter::CompositionMode;
  static constexpr C table[] = {
      C::CompositionMode_Clear,                         // pmBlack (colour forced below)
      C::CompositionMode_Source,                        // pmWhite (colour forced below)
      C::CompositionMode_Destination,                   // pmNop
      C::RasterOp_NotDestination,                       // pmNot
      C::CompositionMode_Source,                        // pmCopy
      C::RasterOp_NotSource,                            // pmNotCopy
      C::RasterOp_SourceOrNotDestination,               // pmMergePenNot
      C::RasterOp_SourceAndNotDestination,              // pmMaskPenNot
      C::RasterOp_NotSourceOrDestination,               // pmMergeNotPen
      C::RasterOp_NotSourceAndDestination,              // pmMaskNotPen
      C::RasterOp_SourceOrDestination,                  // pmMerge
      C::RasterOp_NotSourceAndNotDestination,           // pmNotMerge
      C::RasterOp_SourceAndDestination,                 // pmMask
      C::RasterOp_NotSourceOrNotDestination,            // pmNotMask
      C::RasterOp_SourceXorDestination,                 // pmXor
      C::RasterOp_NotSourceXorDestination,              // pmNotXor
  };
  return mode == pmBlack ? C::CompositionMode_Source : table[mode];
}

// ---- pen, brush, font ----

void TPen::Changed() {
  if (OnChange) OnChange(this);
}
void TPen::SetColor(TColor value) {
  if (color_ != value) { color_ = value; Changed(); }
}
void TPen::SetWidth(int value) {
  if (value < 0) value = 0;
  if (width_ != value) { width_ = value; Changed(); }
}
void TPen::SetStyle(TPenStyle value) {
  if (style_ != value) { style_ = value; Changed(); }
}
void TPen::SetMode(TPenMode value) {
  if (mode_ != value) { mode_ = value; Changed(); }
}
void TPen::Assign(const TPen& source) {
  color_ = source.color_;
  width_ = source.width_;
  style_ = source.style_;
  mode_ = source.mode_;
  Changed();
}

void TBrush::Changed() {
  if (OnChange) OnChange(this);
}
void TBrush::SetColor(TColor value) {
  if (color_ != value) { color_ = value; Changed(); }
}
void TBrush::SetStyle(TBrushStyle value) {
  if (style_ != value) { style_ = value; Changed(); }
}
void TBrush::Assign(const TBrush& source) {
  color_ = source.color_;
  style_ = source.style_;
  Changed();
}

namespace {
// MulDiv as the system does it: the product is taken in 64 bits and rounded half away from 0.
int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = std::llabs(denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
  return static_cast<int>(negative ? -magnitude : magnitude);
}
}  // namespace

void TFont::Changed() {
  if (OnChange) OnChange(this);
}
void TFont::SetName(const QString& value) {
  if (name_ != value) { name_ = value; Changed(); }
}
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }
void TFont::SetSize(int value) { SetHeight(-MulDiv(value, PixelsPerInch, 72)); }
void TFont::SetHeight(int value) {
  if (height_ != value) { height_ = value; Changed(); }
}
void TFont::SetColor(TColor value) {
  if (color_ != value) { color_ = value; Changed(); }
}
void TFont::SetStyle(TFontStyles value) {
  if (style_ != value) { style_ = value; Changed(); }
}
void TFont::SetCharset(TFontCharset value) {
  if (charset_ != value) { charset_ = value; Changed(); }
}
void TFont::SetPitch(TFontPitch value) {
  if (pitch_ != value) { pitch_ = value; Changed(); }
}
void TFont::SetOrientation(int value) {
  if (orientation_ != value) { orientation_ = value; Changed(); }
}
void TFont::Assign(const TFont& source) {
  name_ = source.name_;
  height_ = source.height_;
  color_ = source.color_;
  style_ = source.style_;
  charset_ = source.charset_;
  pitch_ = source.pitch_;
  orientation_ = source.orientation_;
  Changed();
}

// ---- canvas ----

struct TCanvas::State {
  std::optional<QRegion> deviceClip;
};

TCanvas::TCanvas() : state_(std::make_unique<State>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetSurface(QImage* surface) { surface_ = surface; }

void TCanvas::SetDeviceClip(const QRegion* region) {
  if (region) {
    state_->deviceClip = *region;
  } else {
    state_->deviceClip.reset();
  }
}

std::unique_ptr<QPainter> TCanvas::BeginPaint() {
  if (!surface_ || surface_->isNull()) return nullptr;
  auto painter = std::make_unique<QPainter>(surface_);
  painter->setRenderHint(QPainter::Antialiasing, false);
  if (state_->deviceClip) painter->setClipRegion(*state_->deviceClip);
  return painter;
}

void TCanvas::PaintWithPen(const std::function<void(QPainter&)>& draw) {
  if (pen_.Mode() == pmNop || pen_.Style() == psClear) return;
  auto painter = BeginPaint();
  if (!painter) return;
  painter->setCompositionMode(PenModeComposition(pen_.Mode()));
  draw(*painter);
}

void TCanvas::PaintWithBrush(const std::function<void(QPainter&)>& draw) {
  if (brush_.Style() == bsClear) return;
  auto painter = BeginPaint();
  if (!painter) return;
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  draw(*painter);
}

namespace {
// The pixels of a one-pixel line from a to b, b itself left out (Bresenham).
std::vector<QPoint> LinePixels(TPoint a, TPoint b) {
  std::vector<QPoint> points;
  const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  int x = a.X, y = a.Y;
  while (x != b.X || y != b.Y) {
    points.emplace_back(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  return points;
}
}  // namespace

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  const TPoint from = penPos_;
  penPos_ = {x, y};
  PaintWithPen([&](QPainter& p) {
    const auto points = LinePixels(from, {x, y});
    p.setPen(QPen(pen_.Mode() == pmBlack ? Qt::black : pen_.Mode() == pmWhite ? Qt::white : ToQColor(pen_.Color()), 1));
    p.drawPoints(points.data(), int(points.size()));
  });
}

void TCanvas::FillRect(const TRect& rect) {
  PaintWithBrush([&](QPainter& p) { p.fillRect(ToQRect(rect), ToQColor(brush_.Color())); });
}

void TCanvas::FrameRect(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  PaintWithBrush([&](QPainter& p) {
    const QColor color = ToQColor(brush_.Color());
    const QRect r = ToQRect(rect);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
  });
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  FillRect(Rect(x1, y1, x2, y2));
  const TPoint saved = penPos_;
  MoveTo(x1, y1);
  LineTo(x2 - 1, y1);
  LineTo(x2 - 1, y2 - 1);
  LineTo(x1, y2 - 1);
  LineTo(x1, y1);
  penPos_ = saved;
}

}  // namespace qel
