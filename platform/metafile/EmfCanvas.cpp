#include "platform/metafile/EmfCanvas.h"

#include <QImage>
#include <algorithm>

#include "platform/core/Exceptions.h"

namespace qel::emf {

namespace {

// Records hold plain RGB values: system colours are resolved when recorded.
TLogBrush LogBrushOf(TBrush& brush) {
  const TColor color = ColorToRGB(brush.Color());
  switch (brush.Style()) {
    case bsSolid: return {BS_SOLID, color, 0};
    case bsClear: return {BS_NULL, color, 0};
    default: return {BS_HATCHED, color, std::uint32_t(brush.Style() - bsHorizontal)};
  }
}

bool Same(const TLogPen& a, const TLogPen& b) { return a == b; }
bool Same(const TLogBrush& a, const TLogBrush& b) { return a == b; }
bool Same(const TLogFont& a, const TLogFont& b) {
  return a.Height == b.Height && a.Width == b.Width && a.Escapement == b.Escapement &&
         a.Orientation == b.Orientation && a.Weight == b.Weight && a.Italic == b.Italic &&
         a.Underline == b.Underline && a.StrikeOut == b.StrikeOut && a.CharSet == b.CharSet &&
         a.PitchAndFamily == b.PitchAndFamily && a.FaceName == b.FaceName;
}

// Covers every pixel a recording may touch, for clip answers without a clip of its own.
TRegion Everything() { return TRegion(Rect(-(1 << 28), -(1 << 28), 1 << 28, 1 << 28)); }

}  // namespace

TEmfCanvas::TEmfCanvas(const TReferenceDevice& device)
    : device_(device), writer_(std::make_unique<TEmfWriter>()), sink_(*writer_) {}

TEmfCanvas::TEmfCanvas(TEmfSink& sink, const TReferenceDevice& device) : device_(device), sink_(sink) {}

HENHMETAFILE TEmfCanvas::Finish(const TRect& frame, const QString& description) const {
  if (!writer_) throw EInvalidOperation(QStringLiteral("This canvas keeps no metafile"));
  return writer_->Finish(frame, device_, description);
}

template <typename T, typename Create>
void TEmfCanvas::Use(ObjectCache<T>& cache, const T& wanted, Create create) {
  auto& objects = cache.objects;
  const auto found = std::find_if(objects.begin(), objects.end(),
                                  [&](const auto& object) { return Same(object.second, wanted); });
  std::uint32_t index;
  if (found != objects.end()) {
    index = found->first;
    std::rotate(found, found + 1, objects.end());
  } else {
    if (objects.size() < CachedObjects) {
      index = cache.firstIndex + std::uint32_t(objects.size());
    } else {
      // The least recently used object is never the selected one.
      index = objects.front().first;
      objects.erase(objects.begin());
      sink_.DeleteObject(index);
    }
    create(index, wanted);
    objects.emplace_back(index, wanted);
  }
  if (cache.selected != index) sink_.SelectObject(cache.selected = index);
}

void TEmfCanvas::SyncPen() {
  const TLogPen wanted{PenStyleToPS(Pen().Style()), Pen().Width(), ColorToRGB(Pen().Color())};
  Use(pens_, wanted,
      [this](std::uint32_t index, const TLogPen& pen) { sink_.CreatePen(index, pen); });
  const int rop2 = PenModeToRop2(Pen().Mode());
  if (rop2_ != rop2) sink_.SetRop2(*(rop2_ = rop2));
}

void TEmfCanvas::SyncBrush() {
  Use(brushes_, LogBrushOf(Brush()),
      [this](std::uint32_t index, const TLogBrush& brush) { sink_.CreateBrush(index, brush); });
}

void TEmfCanvas::SyncFigure() {
  SyncPen();
  SyncBrush();
  if (polyFillMode_ != PolyFillMode()) sink_.SetPolyFillMode(*(polyFillMode_ = PolyFillMode()));
}

void TEmfCanvas::SyncText() {
  Use(fonts_, RecordedFont(CurrentLogFont()),
      [this](std::uint32_t index, const TLogFont& font) { sink_.CreateFont(index, font); });
  const TColor textColor = ColorToRGB(Font().Color());
  if (textColor_ != textColor) sink_.SetTextColor(*(textColor_ = textColor));
  // A solid brush makes text opaque in the brush colour, as on every canvas.
  const bool opaque = Brush().Style() == bsSolid;
  const int mode = opaque ? OPAQUE : TRANSPARENT;
  if (bkMode_ != mode) sink_.SetBkMode(*(bkMode_ = mode));
  const TColor bkColor = ColorToRGB(Brush().Color());
  if (bkColor_ != bkColor) sink_.SetBkColor(*(bkColor_ = bkColor));
}

void TEmfCanvas::MoveTo(int x, int y) {
  TCanvas::MoveTo(x, y);
  sink_.MoveTo({x, y});
}

void TEmfCanvas::LineTo(int x, int y) {
  SyncPen();
  TCanvas::LineTo(x, y);
  sink_.LineTo({x, y});
}

void TEmfCanvas::FillRect(const TRect& rect) {
  if (IsRectEmpty(rect) || Brush().Style() == bsClear) return;
  SyncBrush();
  sink_.PatBlt(rect, PATCOPY);
}

void TEmfCanvas::FrameRect(const TRect& rect) {
  if (IsRectEmpty(rect)) return;
  SyncBrush();
  const TRect& r = rect;
  sink_.PatBlt({r.Left, r.Top, r.Right, r.Top + 1}, PATCOPY);
  if (r.Height() > 1) sink_.PatBlt({r.Left, r.Bottom - 1, r.Right, r.Bottom}, PATCOPY);
  if (r.Height() > 2) {
    sink_.PatBlt({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, PATCOPY);
    if (r.Width() > 1) sink_.PatBlt({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, PATCOPY);
  }
}

void TEmfCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  SyncFigure();
  sink_.Rectangle({x1, y1, x2, y2});
}

void TEmfCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  SyncFigure();
  sink_.RoundRect({x1, y1, x2, y2}, {x3, y3});
}

void TEmfCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  SyncFigure();
  sink_.Ellipse({x1, y1, x2, y2});
}

void TEmfCanvas::Polygon(const std::vector<TPoint>& points) {
  SyncFigure();
  sink_.Polygon(points);
}

TColor TEmfCanvas::Pixel(int, int) const { return CLR_INVALID; }

void TEmfCanvas::SetPixel(int x, int y, TColor color) { sink_.SetPixel({x, y}, ColorToRGB(color)); }

void TEmfCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                           TCopyMode rop) {
  if (IsRectEmpty(dest)) return;
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT) {
    sink_.PatBlt(dest, rop);
  } else {
    sink_.StretchDIBits(dest, source, image, rop);
  }
}

void TEmfCanvas::AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) {
  if (IsRectEmpty(dest)) return;
  sink_.AlphaBlend(dest, source, image);
}

void TEmfCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect,
                            const QString& text) {
  SyncText();
  sink_.ExtTextOut({x, y}, options, rect, text);
}

int TEmfCanvas::ClipKind() const { return clip_ ? clip_->Kind() : SIMPLEREGION; }

// The recording keeps its clip as a region for its records; the canvas keeps it too, to give
// it back to whoever saves and restores it.
int TEmfCanvas::SelectClipRgn(const TRegion* region) {
  TCanvas::SelectClipRgn(region);
  if (region) {
    const std::vector<TRect> rects = region->Rects();
    sink_.SelectClipRects(&rects);
    clip_ = *region;
  } else {
    sink_.SelectClipRects(nullptr);
    clip_.reset();
  }
  return ClipKind();
}

int TEmfCanvas::IntersectClipRect(const TRect& rect) {
  TCanvas::IntersectClipRect(rect);
  sink_.IntersectClipRect(rect);
  TRegion clip = clip_ ? *clip_ : Everything();
  clip.Combine(TRegion(rect), RGN_AND);
  clip_ = clip;
  return ClipKind();
}

int TEmfCanvas::ExcludeClipRect(const TRect& rect) {
  TCanvas::ExcludeClipRect(rect);
  sink_.ExcludeClipRect(rect);
  TRegion clip = clip_ ? *clip_ : Everything();
  clip.Combine(TRegion(rect), RGN_DIFF);
  clip_ = clip;
  return ClipKind();
}

int TEmfCanvas::DeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return TFont::PixelsPerInch;
    case HORZRES: return device_.Pixels.cx;
    case VERTRES: return device_.Pixels.cy;
    case HORZSIZE: return device_.Millimeters.cx;
    case VERTSIZE: return device_.Millimeters.cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: return 0;
  }
}

}  // namespace qel::emf
