#include "platform/drawing/Canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVarLengthArray>
#include <QtMath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <array>
#include <utility>
#include <limits>
#include <atomic>
#include <mutex>
#include <map>
#include <optional>
#include <tuple>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/QtBridge.h"
#include "platform/drawing/Regions.h"

namespace qel {

// ---- colours and modes ----

QPalette SystemColorPalette() {
  const std::pair<QPalette::ColorRole, TColor> roles[] = {
      {QPalette::Window, clBtnFace},        {QPalette::Button, clBtnFace},
      {QPalette::Light, clBtnHighlight},    {QPalette::Midlight, cl3DLight},
      {QPalette::Dark, clBtnShadow},        {QPalette::Mid, clBtnShadow},
      {QPalette::Shadow, cl3DDkShadow},     {QPalette::ButtonText, clBtnText},
      {QPalette::WindowText, clBtnText},    {QPalette::Base, clWindow},
      {QPalette::Text, clWindowText},       {QPalette::Highlight, clHighlight},
  };
  QPalette palette;
  for (const auto& [role, color] : roles) palette.setColor(role, ToQColor(color));
  return palette;
}

QRgb ColorToQRgb(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QRgbToColor(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

QPainter::CompositionMode PenModeComposition(TPenMode mode) {
  using C = QPainter::CompositionMode;
  static constexpr C table[] = {
      C::CompositionMode_SourceOver,              // pmBlack (colour forced to black)
      C::CompositionMode_SourceOver,              // pmWhite (colour forced to white)
      C::CompositionMode_Destination,             // pmNop
      C::RasterOp_NotDestination,                 // pmNot
      C::CompositionMode_SourceOver,              // pmCopy
      C::RasterOp_NotSource,                      // pmNotCopy
      C::RasterOp_SourceOrNotDestination,         // pmMergePenNot
      C::RasterOp_SourceAndNotDestination,        // pmMaskPenNot
      C::RasterOp_NotSourceOrDestination,         // pmMergeNotPen
      C::RasterOp_NotSourceAndDestination,        // pmMaskNotPen
      C::RasterOp_SourceOrDestination,            // pmMerge
      C::RasterOp_NotSourceAndNotDestination,     // pmNotMerge
      C::RasterOp_SourceAndDestination,           // pmMask
      C::RasterOp_NotSourceOrNotDestination,      // pmNotMask
      C::RasterOp_SourceXorDestination,           // pmXor
      C::RasterOp_NotSourceXorDestination,        // pmNotXor
  };
  return table[mode];
}

Qt::PenCapStyle QtCapStyle(unsigned style) {
  switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: return Qt::SquareCap;
    case PS_ENDCAP_FLAT: return Qt::FlatCap;
    default: return Qt::RoundCap;
  }
}

Qt::PenStyle QtPenStyle(unsigned style) {
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

namespace {

// An 8 x 8 hatch cell: bit x of row y is set where the hatch draws.
std::uint8_t HatchRow(TBrushStyle style, int y) {
  const std::uint8_t horizontal = y == 0 ? 0xFF : 0x00;
  const std::uint8_t vertical = 0x01;
  const std::uint8_t forward = std::uint8_t(1u << y);        // "\": x == y
  const std::uint8_t backward = std::uint8_t(1u << (7 - y));  // "/": x == 7 - y
  switch (style) {
    case bsHorizontal: return horizontal;
    case bsVertical: return vertical;
    case bsFDiagonal: return forward;
    case bsBDiagonal: return backward;
    case bsCross: return horizontal | vertical;
    case bsDiagCross: return forward | backward;
    default: return 0xFF;
  }
}

// Qt's patterns in the order of the hatch styles, bsHorizontal first.
constexpr Qt::BrushStyle kQtHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

}  // namespace

Qt::BrushStyle QtHatchStyle(TBrushStyle style) {
  if (style < bsHorizontal || style > bsDiagCross) return Qt::NoBrush;
  return kQtHatches[style - bsHorizontal];
}

std::optional<TBrushStyle> HatchStyle(Qt::BrushStyle style) {
  const auto* found = std::find(std::begin(kQtHatches), std::end(kQtHatches), style);
  if (found == std::end(kQtHatches)) return std::nullopt;
  return TBrushStyle(bsHorizontal + (found - std::begin(kQtHatches)));
}

QBrush BrushToQBrush(TBrushStyle style, TColor color) {
  const QColor qcolor = ToQColor(color);
  if (style == bsSolid) return QBrush(qcolor);
  QImage cell(8, 8, QImage::Format_ARGB32);
  cell.fill(Qt::transparent);
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t bits = HatchRow(style, y);
    for (int x = 0; x < 8; ++x) {
      if (bits & (1u << x)) cell.setPixel(x, y, qcolor.rgb());
    }
  }
  return QBrush(cell);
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
void TPen::Assign(const TPersistent* source) {
  const auto* pen = dynamic_cast<const TPen*>(source);
  if (!pen) return TPersistent::Assign(source);
  color_ = pen->color_;
  width_ = pen->width_;
  style_ = pen->style_;
  mode_ = pen->mode_;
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
void TBrush::Assign(const TPersistent* source) {
  const auto* brush = dynamic_cast<const TBrush*>(source);
  if (!brush) return TPersistent::Assign(source);
  color_ = brush->color_;
  style_ = brush->style_;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}
void TFont::SetName(const QString& value) {
  if (name_ != value) { name_ = value; Changed(); }
}
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }
// The height is the negated pixel size, worked out in 64 bits: a size whose pixel size is
// beyond an int gives the largest height of its sign (MulDiv would answer -1 for it, a
// one-pixel font).
void TFont::SetSize(int value) {
  const std::int64_t product = std::int64_t{value} * PixelsPerInch;
  const std::int64_t pixels = (product + (product < 0 ? -36 : 36)) / 72;  // rounded half away from zero
  constexpr std::int64_t largest = std::numeric_limits<int>::max();
  SetHeight(static_cast<int>(std::clamp<std::int64_t>(-pixels, -largest, largest)));
}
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
void TFont::Assign(const TPersistent* source) {
  const auto* font = dynamic_cast<const TFont*>(source);
  if (!font) return TPersistent::Assign(source);
  name_ = font->name_;
  height_ = font->height_;
  color_ = font->color_;
  style_ = font->style_;
  charset_ = font->charset_;
  pitch_ = font->pitch_;
  orientation_ = font->orientation_;
  Changed();
}

TLogFont TFont::LogFont() const {
  TLogFont f;
  f.Height = height_;
  f.Escapement = orientation_;
  f.Orientation = orientation_;
  f.Weight = (style_ & FontStyleBit(fsBold)) ? FW_BOLD : FW_NORMAL;
  f.Italic = style_ & FontStyleBit(fsItalic);
  f.Underline = style_ & FontStyleBit(fsUnderline);
  f.StrikeOut = style_ & FontStyleBit(fsStrikeOut);
  f.CharSet = charset_;
  f.PitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH
                                                                             : DEFAULT_PITCH;
  f.FaceName = name_;
  return f;
}

void TFont::SetLogFont(const TLogFont& f) {
  name_ = f.FaceName;
  height_ = f.Height;
  orientation_ = f.Escapement;
  style_ = TFontStyles((f.Weight >= FW_BOLD ? FontStyleBit(fsBold) : 0) |
                       (f.Italic ? FontStyleBit(fsItalic) : 0) |
                       (f.Underline ? FontStyleBit(fsUnderline) : 0) |
                       (f.StrikeOut ? FontStyleBit(fsStrikeOut) : 0));
  charset_ = f.CharSet;
  const int pitch = f.PitchAndFamily & 3;
  pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
  Changed();
}

// ---- geometric pens ----

unsigned PenStyleToPS(TPenStyle style) {
  switch (style) {
    case psDash: return PS_DASH;
    case psDot: return PS_DOT;
    case psDashDot: return PS_DASHDOT;
    case psDashDotDot: return PS_DASHDOTDOT;
    case psClear: return PS_NULL;
    case psInsideFrame: return PS_INSIDEFRAME;
    default: return PS_SOLID;
  }
}

TExtPen ExtCreatePen(unsigned style, int width, TColor color) {
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME || width < 0) {
    throw EInvalidGraphicOperation(QStringLiteral("Invalid pen style or width"));
  }
  return TExtPen{style, width, color};
}

// ---- canvas ----

struct TCanvas::State {
  std::recursive_mutex lock;
  std::atomic<int> lockCount{0};
  // The figures of the path being recorded (recording while set), and whether EndPath came.
  std::optional<std::vector<std::vector<TPoint>>> path;
  bool pathClosed = false;
  std::optional<QRegion> deviceClip;
  std::optional<QRegion> clip;
  std::optional<TExtPen> extPen;
  std::optional<TLogFont> logFont;
  // The open batches, their painter once a call asked for one, and whether the clip changed
  // since that painter took it.
  int batches = 0;
  std::unique_ptr<QPainter> batchPainter;
  bool batchClipStale = false;
  // The own clip and the device clip intersected, once asked for since either changed.
  std::optional<std::optional<QRegion>> effectiveClip;
};

TCanvas::TCanvas() : state_(std::make_unique<State>()) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetSurface(QImage* surface) {
  CloseBatchPainter();
  surface_ = surface;
}

void TCanvas::SetDeviceClip(const QRegion* region) {
  CloseBatchPainter();
  state_->effectiveClip.reset();
  if (region) {
    state_->deviceClip = *region;
  } else {
    state_->deviceClip.reset();
  }
}

void TCanvas::SelectExtPen(const TExtPen* pen) {
  if (pen) {
    state_->extPen = *pen;
  } else {
    state_->extPen.reset();
  }
}

void TCanvas::SelectLogFont(const TLogFont* font) {
  if (font) {
    state_->logFont = *font;
  } else {
    state_->logFont.reset();
  }
}

const TExtPen* TCanvas::SelectedExtPen() const {
  return state_->extPen ? &*state_->extPen : nullptr;
}

const TLogFont* TCanvas::SelectedLogFont() const {
  return state_->logFont ? &*state_->logFont : nullptr;
}

TLogFont TCanvas::CurrentLogFont() const {
  return state_->logFont ? *state_->logFont : font_.LogFont();
}

void TCanvas::Lock() {
  state_->lock.lock();
  ++state_->lockCount;
}

bool TCanvas::TryLock() {
  if (!state_->lock.try_lock()) return false;
  ++state_->lockCount;
  return true;
}

void TCanvas::Unlock() {
  if (state_->lockCount == 0) return;
  --state_->lockCount;
  state_->lock.unlock();
}

int TCanvas::LockCount() const { return state_->lockCount; }

// ---- paths ----

void TCanvas::BeginPath() {
  state_->path.emplace();
  state_->pathClosed = false;
}

bool TCanvas::Recording() const { return state_->path && !state_->pathClosed; }

void TCanvas::AddToPath(const std::vector<TPoint>& figure) { state_->path->push_back(figure); }

void TCanvas::CloseFigure() {
  // Figures are closed when the path becomes a region; a new one starts at the next move.
  if (Recording() && !state_->path->empty()) state_->path->push_back({});
}

void TCanvas::EndPath() {
  if (state_->path) state_->pathClosed = true;
}

void TCanvas::AbortPath() {
  state_->path.reset();
  state_->pathClosed = false;
}

TRegion TCanvas::PathToRegion() {
  if (!state_->path || !state_->pathClosed) return TRegion();
  const TRegion region = TRegion::FromPath(*state_->path, polyFillMode_);
  AbortPath();
  return region;
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}
void TCanvas::Drawn(const QRect& Area) const {
  // While the window system paints (a device clip set), all drawing lands in its update region,
  // which it reports itself.
  if (OnDrawn && !state_->deviceClip && !Area.isEmpty()) OnDrawn(Area);
}
void TCanvas::Scrolled(const QRect& Area, int Dx, int Dy) const {
  if (OnScrolled && !state_->deviceClip && !Area.isEmpty())
    OnScrolled(Area, Dx, Dy);
  else
    Drawn(Area.translated(Dx, Dy) & Area);
}

namespace {
std::optional<QRegion> EffectiveClip(const std::optional<QRegion>& own,
                                     const std::optional<QRegion>& device) {
  if (own && device) return *own & *device;
  if (own) return own;
  return device;
}
}  // namespace

namespace {

// The colour a pen of mode makes of a destination pixel (the 16 binary raster operations).
QRgb Rop2(TPenMode mode, QRgb pen, QRgb dest) {
  switch (mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return dest;
    case pmNot: return ~dest;
    case pmNotCopy: return ~pen;
    case pmMergePenNot: return pen | ~dest;
    case pmMaskPenNot: return pen & ~dest;
    case pmMergeNotPen: return ~pen | dest;
    case pmMaskNotPen: return ~pen & dest;
    case pmMerge: return pen | dest;
    case pmNotMerge: return ~(pen | dest);
    case pmMask: return pen & dest;
    case pmNotMask: return ~(pen & dest);
    case pmXor: return pen ^ dest;
    case pmNotXor: return ~(pen ^ dest);
    default: return pen;
  }
}

// Direct access to the pixels of a 32-bit surface for one-pixel lines and solid fills, where
// setting up a painter would cost more than the drawing itself.
class DirectPixels {
 public:
  static bool Usable(const QImage* surface) {
    // Device pixels that are not logical ones take a painter, which scales.
    if (!surface || surface->isNull() || surface->devicePixelRatio() != 1) return false;
    const QImage::Format f = surface->format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
  }

  DirectPixels(QImage& surface, const std::optional<QRegion>& clip)
      : bits_(surface.bits()), line_(surface.bytesPerLine()) {
    const QRect all = surface.rect();
    if (!clip) {
      rects_.push_back(all);
      return;
    }
    for (const QRect& r : *clip) {
      if (const QRect part = r & all; !part.isEmpty()) rects_.push_back(part);
    }
  }

  void Plot(int x, int y, TPenMode mode, QRgb colour) {
    if (!Visible(x, y)) return;
    QRgb& pixel = Row(y)[x];
    pixel = 0xFF000000u | (Rop2(mode, colour, pixel) & 0xFFFFFFu);
  }

  void Fill(const QRect& area, QRgb colour) {
    for (const QRect& r : rects_) {
      const QRect part = r & area;
      if (part.isEmpty()) continue;
      // The first line is filled pixel by pixel and copied to the lines below, which moves
      // several pixels at a time.
      QRgb* first = Row(part.top()) + part.left();
      std::fill_n(first, part.width(), 0xFF000000u | colour);
      CopyDown(first, part.width(), part.height());
    }
  }

 private:
  bool Visible(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const QRect& r) { return r.contains(x, y); });
  }

  QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * line_); }

  // From this width on, the library's copy beats a copy of fixed size.
  static constexpr int kCopiedWidth = 16;

  // Copies the first line of a block of width pixels to the rows below it. A narrow block (a
  // bar) is copied by a fixed size chosen once for the block, which the compiler turns into a
  // few wide moves, where a call to the library's copy would cost more than its pixels.
  void CopyDown(QRgb* first, int width, int rows) const {
    using NarrowCopy = void (*)(uchar*, qsizetype, int);
    static constexpr auto narrow = []<size_t... Width>(std::index_sequence<Width...>) {
      return std::array<NarrowCopy, sizeof...(Width)>{&CopyDownNarrow<int(Width)>...};
    }(std::make_index_sequence<kCopiedWidth>{});
    auto* const from = reinterpret_cast<uchar*>(first);
    if (width < kCopiedWidth) return narrow[size_t(width)](from, line_, rows);
    for (int y = 1; y < rows; ++y) std::memcpy(from + y * line_, from, size_t(width) * sizeof(QRgb));
  }
  template <int Width>
  static void CopyDownNarrow(uchar* from, qsizetype line, int rows) {
    uchar* to = from;
    for (int y = 1; y < rows; ++y) {
      to += line;
      std::memcpy(to, from, Width * sizeof(QRgb));
    }
  }

  uchar* bits_;  // taken once: each scanLine call would check whether to detach
  qsizetype line_;
  // A clip is mostly one rectangle or a few: no allocation for each line drawn.
  QVarLengthArray<QRect, 8> rects_;
};

}  // namespace

QRect LogicalRect(const QImage& image) {
  const QSizeF size = image.deviceIndependentSize();
  return QRect(0, 0, qFloor(size.width()), qFloor(size.height()));
}

QRect DeviceRect(const QImage& image, const QRect& logical) {
  const qreal ratio = image.devicePixelRatio();
  if (ratio == 1 || logical.isEmpty()) return logical;
  const QPoint topLeft(qFloor(logical.left() * ratio), qFloor(logical.top() * ratio));
  const QPoint end(qCeil((logical.left() + logical.width()) * ratio), qCeil((logical.top() + logical.height()) * ratio));
  return QRect(topLeft, end - QPoint(1, 1));
}

QImage CopyLogical(const QImage& image, const QRect& logical) {
  QImage block = image.copy(DeviceRect(image, logical));
  block.setDevicePixelRatio(image.devicePixelRatio());
  return block;
}

namespace {
// Pixels as the device-independent drawing calls set them: no smoothing of edges or pictures.
void SetPlainHints(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}
}  // namespace

TCanvas::TPainter TCanvas::BeginPaint(bool saveState) const {
  RequireState();
  if (!surface_ || surface_->isNull()) return {};
  const auto& clip = EffectiveClipRegion();
  if (clip && clip->isEmpty()) return {};
  if (state_->batches == 0) return TPainter(OpenPainter(clip).release(), false);
  QPainter* painter = state_->batchPainter.get();
  if (!painter) {
    state_->batchPainter = OpenPainter(clip);
    painter = state_->batchPainter.get();
  } else if (state_->batchClipStale) {
    if (clip)
      painter->setClipRegion(*clip);
    else
      painter->setClipping(false);
  }
  state_->batchClipStale = false;
  TPainter shared(painter, true);
  if (saveState) shared.Save();
  return shared;
}

void TCanvas::TPainter::Save() {
  if (!shared_ || saved_) return;
  painter_->save();
  saved_ = true;
}

std::unique_ptr<QPainter> TCanvas::OpenPainter(const std::optional<QRegion>& clip) const {
  auto painter = std::make_unique<QPainter>(surface_);
  SetPlainHints(*painter);
  if (clip) painter->setClipRegion(*clip);
  return painter;
}

TCanvas::TPainter::~TPainter() {
  if (!painter_) return;
  if (!shared_)
    delete painter_;
  else if (saved_)
    painter_->restore();
}

TCanvas::TPaintBatch::TPaintBatch(TCanvas* Canvas) : canvas_(Canvas) { ++canvas_->state_->batches; }

TCanvas::TPaintBatch::~TPaintBatch() {
  if (--canvas_->state_->batches == 0) canvas_->CloseBatchPainter();
}

void TCanvas::CloseBatchPainter() {
  state_->batchPainter.reset();
  state_->batchClipStale = false;
}

void TCanvas::ClipChanged() {
  state_->effectiveClip.reset();
  if (state_->batchPainter) state_->batchClipStale = true;
}

const std::optional<QRegion>& TCanvas::EffectiveClipRegion() const {
  if (!state_->effectiveClip)
    state_->effectiveClip = EffectiveClip(state_->clip, state_->deviceClip);
  return *state_->effectiveClip;
}

TColor TCanvas::EffectivePenColor() const {
  if (pen_.Mode() == pmBlack) return clBlack;
  if (pen_.Mode() == pmWhite) return clWhite;
  return state_->extPen ? state_->extPen->Color : pen_.Color();
}

namespace {

// The on/off run lengths of a styled one-pixel pen.
std::vector<int> CosmeticDashes(TPenStyle style) {
  switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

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
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return points;
}

// The pixels a solid geometric line along a row or a column covers with square or flat caps,
// as the stroker gives them: those whose centres lie in the pen's rectangle, which is centred
// on the pixel centres for odd widths and on pixel edges for even ones. Nothing for other
// lines and for a single point.
std::optional<QRect> StraightLineBlock(TPoint a, TPoint b, unsigned style, int width) {
  const unsigned cap = style & PS_ENDCAP_MASK;
  if ((style & PS_STYLE_MASK) != PS_SOLID || (cap != PS_ENDCAP_SQUARE && cap != PS_ENDCAP_FLAT)) return std::nullopt;
  const bool vertical = a.X == b.X;
  // A pen of width 0 strokes one pixel wide but centred as even widths are: left to the stroker.
  if (vertical == (a.Y == b.Y) || width < 1) return std::nullopt;
  const int w = width;
  const int from = vertical ? std::min(a.Y, b.Y) : std::min(a.X, b.X);
  const int to = vertical ? std::max(a.Y, b.Y) : std::max(a.X, b.X);
  const int first = cap == PS_ENDCAP_SQUARE ? from - w / 2 : from + w % 2;
  const int last = cap == PS_ENDCAP_SQUARE ? to + (w - 1) / 2 : to - 1 + w % 2;
  const int side = (vertical ? a.X : a.Y) - w / 2;
  return vertical ? QRect(side, first, w, last - first + 1) : QRect(first, side, last - first + 1, w);
}

// The pixels of a one-pixel line along a row or a column, its end point left out; nothing for
// other lines and for a single point.
std::optional<QRect> SolidRun(TPoint from, TPoint to) {
  if (from == to || (from.X != to.X && from.Y != to.Y)) return std::nullopt;
  const int dx = to.X > from.X ? 1 : to.X < from.X ? -1 : 0;
  const int dy = to.Y > from.Y ? 1 : to.Y < from.Y ? -1 : 0;
  const TPoint last{to.X - dx, to.Y - dy};
  return QRect(QPoint(std::min(from.X, last.X), std::min(from.Y, last.Y)),
               QPoint(std::max(from.X, last.X), std::max(from.Y, last.Y)));
}

QRect PointsBounds(const std::vector<TPoint>& points) {
  const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                 [](TPoint a, TPoint b) { return a.X < b.X; });
  const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                 [](TPoint a, TPoint b) { return a.Y < b.Y; });
  return QRect(QPoint(left->X, top->Y), QPoint(right->X, bottom->Y));
}

QPolygonF ToPolygonF(const std::vector<TPoint>& points) {
  QPolygonF polygon;
  polygon.reserve(int(points.size()));
  for (const TPoint& p : points) polygon << QPointF(p.X, p.Y);
  return polygon;
}

}  // namespace

void TCanvas::CosmeticLine(TPoint from, TPoint to) {
  RequireState();
  if (!DirectPixels::Usable(surface_)) return PaintedCosmeticLine(from, to);
  DirectPixels pixels(*surface_, EffectiveClipRegion());
  const QRgb pen = ColorToQRgb(EffectivePenColor());
  const auto dashes = CosmeticDashes(pen_.Style());
  // A solid grid line along a row or a column is one block of its pixels.
  if (const auto run = SolidRun(from, to); run && dashes.empty() && pen_.Mode() == pmCopy) {
    pixels.Fill(*run, pen);
    return;
  }
  // The gaps of a styled pen take the background colour while the background is opaque (a
  // solid brush).
  const bool opaqueGaps = brush_.Style() == bsSolid;
  const QRgb gap = ColorToQRgb(brush_.Color());
  size_t run = 0;
  int left = dashes.empty() ? 0 : dashes[0];
  for (const QPoint& p : LinePixels(from, to)) {
    if (run % 2 == 0) {
      pixels.Plot(p.x(), p.y(), pen_.Mode(), pen);
    } else if (opaqueGaps) {
      pixels.Plot(p.x(), p.y(), pen_.Mode(), gap);
    }
    if (!dashes.empty() && --left == 0) {
      run = (run + 1) % dashes.size();
      left = dashes[run];
    }
  }
}

void TCanvas::PaintedCosmeticLine(TPoint from, TPoint to) {
  auto painter = BeginPaint();
  if (!painter) return;
  painter->setCompositionMode(PenModeComposition(pen_.Mode()));
  const auto dashes = CosmeticDashes(pen_.Style());
  std::vector<QPoint> on, off;
  size_t run = 0;
  int left = dashes.empty() ? 0 : dashes[0];
  for (const QPoint& p : LinePixels(from, to)) {
    (run % 2 == 0 ? on : off).push_back(p);
    if (!dashes.empty() && --left == 0) {
      run = (run + 1) % dashes.size();
      left = dashes[run];
    }
  }
  // Each pixel is a square one unit wide, so that it covers all its device pixels whatever the
  // ratio of the surface.
  painter->setPen(Qt::NoPen);
  const auto fill = [&](const std::vector<QPoint>& points, TColor color) {
    std::vector<QRect> squares;
    squares.reserve(points.size());
    for (const QPoint& p : points) squares.emplace_back(p, QSize(1, 1));
    painter->setBrush(ToQColor(color));
    painter->drawRects(squares.data(), int(squares.size()));
  };
  fill(on, EffectivePenColor());
  if (brush_.Style() == bsSolid) fill(off, brush_.Color());
}

// Grid lines are mostly straight and solid: their pixels are filled in place, with no painter.
// False when the line needs the stroker.
bool TCanvas::FilledStraightLine(TPoint from, TPoint to, unsigned style, int width) {
  RequireState();
  const TPenMode mode = pen_.Mode();
  if (mode != pmCopy && mode != pmBlack && mode != pmWhite) return false;
  if (!DirectPixels::Usable(surface_)) return false;
  const auto block = StraightLineBlock(from, to, style, width);
  if (!block) return false;
  DirectPixels(*surface_, EffectiveClipRegion()).Fill(*block, ColorToQRgb(EffectivePenColor()));
  return true;
}

void TCanvas::StrokePath(const std::vector<TPoint>& points, bool closed) {
  if (points.size() < 2) return;
  const bool geometric = state_->extPen.has_value();
  const unsigned style = geometric ? state_->extPen->Style : PenStyleToPS(pen_.Style());
  const int width = geometric ? state_->extPen->Width : pen_.Width();
  if ((style & PS_STYLE_MASK) == PS_NULL || pen_.Mode() == pmNop) return;
  // Caps and miter joins reach at most a pen width past the points.
  const int reach = std::max(width, 1) + 1;
  Drawn(PointsBounds(points).adjusted(-reach, -reach, reach, reach));
  if (!geometric && width <= 1) {
    for (size_t i = 1; i < points.size(); ++i) CosmeticLine(points[i - 1], points[i]);
    if (closed) CosmeticLine(points.back(), points.front());
    return;
  }
  if (geometric && points.size() == 2 && !closed && FilledStraightLine(points[0], points[1], style, width)) return;
  auto painter = BeginPaint();
  if (!painter) return;
  painter->setCompositionMode(PenModeComposition(pen_.Mode()));
  // Wide cosmetic pens are solid with round ends; geometric pens keep style and caps.
  QPen qpen(ToQColor(EffectivePenColor()), std::max(width, 1),
            geometric ? QtPenStyle(style) : Qt::SolidLine,
            geometric ? QtCapStyle(style) : Qt::RoundCap,
            geometric ? Qt::MiterJoin : Qt::RoundJoin);
  painter->setPen(qpen);
  painter->setBrush(Qt::NoBrush);
  // Pixel centres lie half a unit inside the pixel squares Qt rasterises. A geometric pen of
  // even width has no middle pixel: it covers the pixels before and after the line's
  // coordinate (x - 1 and x for a 2-pixel pen), and its square caps reach the same way.
  const double centre = geometric && width % 2 == 0 ? 0.0 : 0.5;
  painter->translate(centre, centre);
  QPainterPath path;
  path.addPolygon(ToPolygonF(points));
  if (closed) path.closeSubpath();
  painter->drawPath(path);
}

void TCanvas::FillShape(const QRect& bounds, const std::function<void(QPainter&)>& draw) {
  if (brush_.Style() == bsClear || pen_.Mode() == pmNop) return;
  Drawn(bounds);
  auto painter = BeginPaint();
  if (!painter) return;
  painter->setCompositionMode(PenModeComposition(pen_.Mode()));
  painter->setPen(Qt::NoPen);
  painter->setBrush(BrushToQBrush(brush_.Style(), brush_.Color()));
  draw(*painter);
}

namespace {
// A blank image of a size and format, kept: an image keeps the paint engine that its first
// painter built, and building one cost as much as drawing a cell's text.
QImage& ScratchImage(QSize size, QImage::Format format) {
  constexpr size_t kMostImages = 64;
  thread_local std::map<std::tuple<int, int, QImage::Format>, QImage> images;
  if (images.size() >= kMostImages) images.clear();
  QImage& image = images[{size.width(), size.height(), format}];
  if (image.isNull()) image = QImage(size, format);
  return image;
}
}  // namespace

// Qt clips a glyph that crosses a clip rectangle's edge through a mask of spans as tall as the
// whole surface, built anew for every clip; a screen of cells that each clip their own text
// paid more for those masks than for the text. A copy exactly the size of the rectangle clips
// at its own edges, which sets the same pixels, so the drawing goes there and comes back.
bool TCanvas::DrawOnCopy(const QRect& area, const std::function<void(QPainter&)>& draw) const {
  if (!DirectPixels::Usable(surface_)) return false;
  const auto& clip = EffectiveClipRegion();
  if (clip && clip->rectCount() > 1) return false;
  QRect part = area & surface_->rect();
  if (clip) part &= clip->boundingRect();
  if (part.isEmpty()) return true;
  QImage& copy = ScratchImage(part.size(), surface_->format());
  uchar* const copyBits = copy.bits();
  uchar* const surfaceBits = surface_->bits() + part.top() * surface_->bytesPerLine() + part.left() * sizeof(QRgb);
  const auto rowBytes = size_t(part.width()) * sizeof(QRgb);
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(copyBits + y * copy.bytesPerLine(), surfaceBits + y * surface_->bytesPerLine(), rowBytes);
  {
    QPainter painter(&copy);
    SetPlainHints(painter);
    painter.translate(-part.left(), -part.top());
    draw(painter);
  }
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(surfaceBits + y * surface_->bytesPerLine(), copyBits + y * copy.bytesPerLine(), rowBytes);
  return true;
}

void TCanvas::MoveTo(int x, int y) {
  penPos_ = {x, y};
  if (Recording()) AddToPath({penPos_});
}

void TCanvas::LineTo(int x, int y) {
  if (Recording()) {
    if (state_->path->empty() || state_->path->back().empty()) AddToPath({penPos_});
    state_->path->back().push_back({x, y});
    penPos_ = {x, y};
    return;
  }
  Changing();
  const TPoint from = penPos_;
  penPos_ = {x, y};
  StrokePath({from, {x, y}}, false);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::FillRect(const TRect& rect) {
  if (IsRectEmpty(rect) || brush_.Style() == bsClear) return;
  Changing();
  RequireState();
  Drawn(ToQRect(rect));
  if (brush_.Style() == bsSolid && DirectPixels::Usable(surface_)) {
    DirectPixels(*surface_, EffectiveClipRegion())
        .Fill(ToQRect(rect), ColorToQRgb(brush_.Color()));
  } else if (auto painter = BeginPaint()) {
    painter->fillRect(ToQRect(rect), BrushToQBrush(brush_.Style(), brush_.Color()));
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  Changing();
  Drawn(ToQRect(rect));
  if (auto painter = BeginPaint()) {
    const QBrush brush = BrushToQBrush(brush_.Style(), brush_.Color());
    const QRect r = ToQRect(rect);
    QRegion frame(r);
    frame -= r.adjusted(1, 1, -1, -1);
    for (const QRect& part : frame) painter->fillRect(part, brush);
  }
  Changed();
}

namespace {
bool ThinPen(const TPen& pen, bool geometric) { return !geometric && pen.Width() <= 1; }
}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  if (Recording()) {
    AddToPath({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    return;
  }
  Changing();
  const bool penVisible = pen_.Style() != psClear || state_->extPen;
  const int inset = penVisible && ThinPen(pen_, bool(state_->extPen)) ? 1 : 0;
  // Without a pen the interior ends one pixel short, as the outline would have covered it.
  const QRect interior = penVisible ? QRect(QPoint(x1 + inset, y1 + inset), QPoint(x2 - 1 - inset, y2 - 1 - inset))
                                    : QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2));
  if (!interior.isEmpty()) FillShape(interior, [&](QPainter& p) { p.drawRect(interior); });
  int half = 0;
  if (pen_.Style() == psInsideFrame && !state_->extPen) half = pen_.Width() / 2;
  StrokePath({{x1 + half, y1 + half}, {x2 - 1 - half, y1 + half}, {x2 - 1 - half, y2 - 1 - half},
              {x1 + half, y2 - 1 - half}},
             true);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  if (x2 <= x1 || y2 <= y1) return;
  Changing();
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  StrokedOutline(box, [&](QPainter& p) { p.drawRoundedRect(box, x3 / 2.0, y3 / 2.0); });
  Changed();
}

// A round figure in box: filled with the brush, then outlined with the pen, pixel centres on
// the coordinates.
void TCanvas::StrokedOutline(const QRectF& box, const std::function<void(QPainter&)>& draw) {
  const auto centred = [&](QPainter& p) {
    p.translate(0.5, 0.5);
    draw(p);
  };
  const int reach = std::max(pen_.Width(), 1) + 1;
  FillShape(box.toAlignedRect().adjusted(-1, -1, 1, 1), centred);
  if (pen_.Style() == psClear || pen_.Mode() == pmNop) return;
  Drawn(box.toAlignedRect().adjusted(-reach, -reach, reach, reach));
  if (auto painter = BeginPaint()) {
    painter->setCompositionMode(PenModeComposition(pen_.Mode()));
    painter->setPen(QPen(ToQColor(EffectivePenColor()), std::max(pen_.Width(), 1)));
    centred(*painter);
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  Changing();
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  StrokedOutline(box, [&](QPainter& p) { p.drawEllipse(box); });
  Changed();
}

namespace {
// The pixels of a four-cornered polygon whose sides run along the axes: its region covers them
// from the least corner up to, not including, the greatest. Nothing for any other polygon.
std::optional<QRect> UprightRectangle(const std::vector<TPoint>& points) {
  if (points.size() != 4) return std::nullopt;
  const TPoint &a = points[0], &b = points[1], &c = points[2], &d = points[3];
  const bool upright = (a.X == b.X && b.Y == c.Y && c.X == d.X && d.Y == a.Y) ||
                       (a.Y == b.Y && b.X == c.X && c.Y == d.Y && d.X == a.X);
  if (!upright) return std::nullopt;
  return QRect(QPoint(std::min(a.X, c.X), std::min(a.Y, c.Y)),
               QPoint(std::max(a.X, c.X) - 1, std::max(a.Y, c.Y) - 1));
}
}  // namespace

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  if (Recording()) {
    AddToPath(points);
    return;
  }
  Changing();
  RequireState();
  // The interior is the pixel set a region of the polygon covers; the outline goes on top. A
  // solid upright rectangle, as bars and boxes are drawn, goes straight into the pixels: the
  // same pixels without building a region and a painter for each.
  const std::optional<QRect> rectangle = UprightRectangle(points);
  if (rectangle && brush_.Style() == bsSolid && pen_.Mode() == pmCopy && DirectPixels::Usable(surface_)) {
    const QRect area = *rectangle & surface_->rect();  // device pixels are logical ones here
    Drawn(area);
    DirectPixels(*surface_, EffectiveClipRegion()).Fill(area, ColorToQRgb(brush_.Color()));
  } else {
    const QRegion area = TRegion::FromPolygon(points, polyFillMode_, ClipRect()).ToQRegion();
    FillShape(area.boundingRect(), [&](QPainter& p) {
      for (const QRect& r : area) p.drawRect(r);
    });
  }
  StrokePath(points, true);
  Changed();
}

TColor TCanvas::Pixel(int x, int y) const {
  RequireState();
  if (!surface_ || !LogicalRect(*surface_).contains(x, y)) return CLR_INVALID;
  const auto& clip = EffectiveClipRegion();
  if (clip && !clip->contains(QPoint(x, y))) return CLR_INVALID;
  return QRgbToColor(surface_->pixel(DeviceRect(*surface_, QRect(x, y, 1, 1)).topLeft()));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  RequireState();
  if (!surface_ || !LogicalRect(*surface_).contains(x, y)) return;
  const auto& clip = EffectiveClipRegion();
  if (clip && !clip->contains(QPoint(x, y))) return;
  Changing();
  Drawn(QRect(x, y, 1, 1));
  const QRect device = DeviceRect(*surface_, QRect(x, y, 1, 1)) & surface_->rect();
  for (int dy = device.top(); dy <= device.bottom(); ++dy) {
    for (int dx = device.left(); dx <= device.right(); ++dx) surface_->setPixel(dx, dy, ColorToQRgb(color));
  }
  Changed();
}

// ---- pictures and blocks ----

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(*this, Bounds(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  graphic->Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) {
  if (!canvas.Surface()) return;
  // Copy first: source and destination may be the same surface.
  const QImage block = CopyLogical(*canvas.surface_, ToQRect(source));
  DrawImage(dest, block, Rect(0, 0, source.Width(), source.Height()), copyMode_);
}

namespace {
std::optional<QPainter::CompositionMode> RopComposition(TCopyMode rop) {
  using C = QPainter::CompositionMode;
  switch (rop) {
    case SRCCOPY: return C::CompositionMode_Source;
    case SRCAND: return C::RasterOp_SourceAndDestination;
    case SRCPAINT: return C::RasterOp_SourceOrDestination;
    case SRCINVERT: return C::RasterOp_SourceXorDestination;
    case NOTSRCCOPY: return C::RasterOp_NotSource;
    default: return std::nullopt;
  }
}
}  // namespace

void TCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                        TCopyMode rop) {
  if (IsRectEmpty(dest)) return;
  Changing();
  Drawn(ToQRect(dest));
  if (auto painter = BeginPaint()) {
    if (rop == BLACKNESS || rop == WHITENESS) {
      painter->fillRect(ToQRect(dest), rop == BLACKNESS ? Qt::black : Qt::white);
    } else if (rop == DSTINVERT) {
      painter->setCompositionMode(QPainter::RasterOp_NotDestination);
      painter->fillRect(ToQRect(dest), Qt::black);
    } else if (auto mode = RopComposition(rop)) {
      painter->setCompositionMode(*mode);
      // Raster operations combine colours only; an alpha channel takes no part.
      const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
      painter->drawImage(ToQRect(dest), opaque, DeviceRect(image, ToQRect(source)));
    } else {
      throw EInvalidGraphicOperation(
          QStringLiteral("Unsupported raster operation $%1").arg(rop, 8, 16, QLatin1Char('0')));
    }
  }
  Changed();
}

void TCanvas::AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) {
  if (IsRectEmpty(dest)) return;
  Changing();
  Drawn(ToQRect(dest));
  if (auto painter = BeginPaint()) {
    painter->drawImage(ToQRect(dest), image, DeviceRect(image, ToQRect(source)));
  }
  Changed();
}

void TCanvas::DrawMaskedImage(const TRect& dest, const QImage& image, const TRect& source,
                              const QImage& mask) {
  if (IsRectEmpty(dest)) return;
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  QImage bits = mask.convertToFormat(QImage::Format_RGB32);
  // The mask has a bit per logical pixel; the image may have more device pixels.
  if (image.devicePixelRatio() != 1)
    bits = bits.scaled(bits.size() * image.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  for (int y = 0; y < masked.height() && y < bits.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
    const auto* keep = reinterpret_cast<const QRgb*>(bits.constScanLine(y));
    for (int x = 0; x < masked.width() && x < bits.width(); ++x) {
      if ((keep[x] & 0xFFFFFF) != 0) row[x] = 0;
    }
  }
  AlphaBlendImage(dest, masked, source);
}

bool BitBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx, int sy,
            TCopyMode rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

bool StretchBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx,
                int sy, int sw, int sh, TCopyMode rop) {
  if (!dest || !dest->HandleAllocated()) return false;
  const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
  if (needsSource && (!source || !source->Surface())) return false;
  const QImage block = needsSource ? CopyLogical(*source->Surface(), QRect(sx, sy, sw, sh)) : QImage();
  dest->DrawImage(Bounds(x, y, width, height), block, Rect(0, 0, sw, sh), rop);
  return true;
}

// Rows move in place, in the order that never reads a row already written; a surface of
// another pixel ratio moves through a copy.
bool ScrollDC(TCanvas* dc, int dx, int dy, const TRect& scroll, const TRect& clip, TRect* update) {
  if (!dc || !dc->HandleAllocated()) return false;
  QImage& image = *dc->Surface();
  const QRect all = LogicalRect(image);
  const QRect area = ToQRect(clip) & all;
  const QRect dest = (ToQRect(scroll) & all).translated(dx, dy) & area;
  if (update) *update = FromQRect(QRegion(area).subtracted(QRegion(dest)).boundingRect());
  if (dest.isEmpty()) return true;
  if (image.devicePixelRatio() != 1) {
    const QImage block = CopyLogical(image, dest.translated(-dx, -dy));
    dc->DrawImage(FromQRect(dest), block, Rect(0, 0, dest.width(), dest.height()), SRCCOPY);
    return true;
  }
  // A move inside one rectangle can be repeated by whoever shows the surface.
  if ((ToQRect(scroll) & all) == area)
    dc->Scrolled(area, dx, dy);
  else
    dc->Drawn(dest);
  const int pixel = image.depth() / 8;
  const qsizetype line = image.bytesPerLine();
  uchar* bits = image.bits();
  const auto move = [&](int y) {
    std::memmove(bits + y * line + dest.left() * pixel,
                 bits + (y - dy) * line + (dest.left() - dx) * pixel,
                 size_t(dest.width()) * size_t(pixel));
  };
  if (dy > 0)
    for (int y = dest.bottom(); y >= dest.top(); --y) move(y);
  else
    for (int y = dest.top(); y <= dest.bottom(); ++y) move(y);
  return true;
}

bool MaskBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx, int sy,
             TBitmap* mask, int mx, int my) {
  if (!dest || !dest->HandleAllocated() || !source || !source->Surface() || !mask) return false;
  const QImage block = CopyLogical(*source->Surface(), QRect(sx, sy, width, height));
  dest->DrawMaskedImage(Bounds(x, y, width, height), block, Rect(0, 0, width, height),
                        mask->ToImage().copy(mx, my, width, height));
  return true;
}

// ---- clipping ----

TRect TCanvas::ClipRect() const {
  if (!surface_) return {};
  const QRect all = LogicalRect(*surface_);
  const auto& clip = EffectiveClipRegion();
  if (!clip) return FromQRect(all);
  const QRect box = clip->boundingRect() & all;
  return box.isEmpty() ? TRect{} : FromQRect(box);
}

// A canvas without pixels keeps the clip it is given all the same (answering RGN_ERROR), so
// that a printer's page or a recording, whose own calls keep this state in step, gives its clip
// back to whoever saves and restores it; it answers -1 only while it has none.
int TCanvas::GetClipRgn(TRegion& region) const {
  if (!state_->clip) return surface_ ? 0 : -1;
  region = TRegion(*state_->clip);
  return 1;
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  if (region) {
    state_->clip = region->ToQRegion();
  } else {
    state_->clip.reset();
  }
  if (!surface_) return RGN_ERROR;
  ClipChanged();
  return TRegion(EffectiveClipRegion().value_or(QRegion(LogicalRect(*surface_))))
      .Kind();
}

int TCanvas::IntersectClipRect(const TRect& rect) {
  const QRegion area = IsRectEmpty(rect) ? QRegion() : QRegion(ToQRect(rect));
  if (!surface_) {
    state_->clip = state_->clip ? *state_->clip & area : area;
    return RGN_ERROR;
  }
  state_->clip = state_->clip ? *state_->clip & area : area & QRegion(LogicalRect(*surface_));
  ClipChanged();
  return TRegion(*state_->clip).Kind();
}

int TCanvas::ExcludeClipRect(const TRect& rect) {
  // Without pixels, "everything" is as far as device coordinates reach.
  constexpr int Far = 1 << 28;
  const QRegion whole = surface_ ? QRegion(LogicalRect(*surface_)) : QRegion(-Far, -Far, 2 * Far, 2 * Far);
  const QRegion base = state_->clip ? *state_->clip : whole;
  state_->clip = IsRectEmpty(rect) ? base : base - QRegion(ToQRect(rect));
  if (!surface_) return RGN_ERROR;
  ClipChanged();
  return TRegion(*state_->clip).Kind();
}

int TCanvas::DeviceCaps(int index) const {
  const int width = surface_ ? LogicalRect(*surface_).width() : 0;
  const int height = surface_ ? LogicalRect(*surface_).height() : 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return TFont::PixelsPerInch;
    case HORZRES: return width;
    case VERTRES: return height;
    case HORZSIZE: return MulDiv(width, 254, TFont::PixelsPerInch * 10);
    case VERTSIZE: return MulDiv(height, 254, TFont::PixelsPerInch * 10);
    case BITSPIXEL: return surface_ ? surface_->depth() : 32;
    case PLANES: return 1;
    default: return 0;
  }
}

}  // namespace qel
