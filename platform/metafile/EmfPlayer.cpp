#include "platform/metafile/EmfPlayer.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/drawing/QtBridge.h"

namespace qel {
namespace emf {

namespace {

constexpr std::uint32_t TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;

// A length of the file at the playing scale, kept within the 16-bit device range.
int Scaled(int length, double scale) {
  return int(std::lround(std::clamp(length * scale, -32767.0, 32767.0)));
}

// A region that stands for "everything" when a clip is narrowed from none.
TRegion Everything() { return TRegion(Rect(-(1 << 28), -(1 << 28), 1 << 28, 1 << 28)); }

// Coordinates of a file may be anything: mapped ones are kept within the 16-bit range of device
// coordinates, far beyond any surface, so that no figure costs more than its size there.
int MapFrameAxis(int v, int from, double scale, int to) {
  static constexpr double Limit = 32767;
  // Rounded half away from zero, as lround does, without a library call: a figure has many
  // points. The fraction left after truncating is exact.
  const double exact = std::clamp(to + (double(v) - from) * scale, -Limit, Limit);
  const int whole = int(exact);
  const double rest = exact - whole;
  return whole + (rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0);
}

}  // namespace

TFrameMapping::TFrameMapping(const TRect& source, const TRect& dest)
    : source_(source),
      dest_(dest),
      scaleX_(double(dest.Width()) / source.Width()),
      scaleY_(double(dest.Height()) / source.Height()) {}

int TFrameMapping::MapX(int x) const { return MapFrameAxis(x, source_.Left, scaleX_, dest_.Left); }
int TFrameMapping::MapY(int y) const { return MapFrameAxis(y, source_.Top, scaleY_, dest_.Top); }

TEmfPlayer::TEmfPlayer(TCanvas& canvas, const TRect& source, const TRect& dest)
    : canvas_(canvas), mapping_(source, dest) {
  TRegion clip;
  if (canvas.GetClipRgn(clip) == 1) baseClip_ = clip;
  dc_.font.FaceName = QStringLiteral("Default");
  ApplyPen();
  ApplyBrush();
  canvas_.Pen().SetMode(pmCopy);
  canvas_.SetPolyFillMode(ALTERNATE);
}

TPoint TEmfPlayer::Map(TPoint p) const { return mapping_.Map(p); }

TRect TEmfPlayer::Map(const TRect& r) const {
  const TPoint a = Map(TPoint{r.Left, r.Top});
  const TPoint b = Map(TPoint{r.Right, r.Bottom});
  return {a.X, a.Y, b.X, b.Y};
}

std::vector<TPoint> TEmfPlayer::Map(const std::vector<TPoint>& points) const {
  std::vector<TPoint> mapped;
  mapped.reserve(points.size());
  for (const TPoint& p : points) mapped.push_back(Map(p));
  return mapped;
}

void TEmfPlayer::ApplyPen() {
  TPen& pen = canvas_.Pen();
  pen.SetStyle(TPenStyle(std::min<std::uint32_t>(dc_.pen.Style & PS_STYLE_MASK, psInsideFrame)));
  // Width 0 is one device pixel at any scale; other widths are logical units and scale with
  // the picture (along x, as lengths of anisotropic pictures do).
  pen.SetWidth(dc_.pen.Width <= 0 ? 1 : std::max(1, Scaled(dc_.pen.Width, std::abs(mapping_.ScaleX()))));
  pen.SetColor(dc_.pen.Color);
}

void TEmfPlayer::ApplyBrush() {
  TBrush& brush = canvas_.Brush();
  brush.SetColor(dc_.brush.Color);
  if (dc_.brush.Style == BS_NULL) {
    brush.SetStyle(bsClear);
  } else if (dc_.brush.Style == BS_HATCHED && dc_.brush.Hatch <= HS_DIAGCROSS) {
    brush.SetStyle(TBrushStyle(bsHorizontal + dc_.brush.Hatch));
  } else {
    brush.SetStyle(bsSolid);
  }
}

void TEmfPlayer::ApplyClip() {
  if (!dc_.clip) {
    canvas_.SelectClipRgn(baseClip_ ? &*baseClip_ : nullptr);
    return;
  }
  TRegion clip = *dc_.clip;
  if (baseClip_) clip.Combine(*baseClip_, RGN_AND);
  canvas_.SelectClipRgn(&clip);
}

void TEmfPlayer::SetPolyFillMode(int mode) {
  dc_.polyFillMode = mode == WINDING ? WINDING : ALTERNATE;
  canvas_.SetPolyFillMode(dc_.polyFillMode);
}

void TEmfPlayer::SetRop2(int rop2) {
  const int mode = Rop2ToPenMode(rop2);
  if (mode < 0) return;
  dc_.rop2 = rop2;
  canvas_.Pen().SetMode(TPenMode(mode));
}

void TEmfPlayer::SelectObject(std::uint32_t index) {
  if (index & StockObject) {
    switch (index & ~StockObject) {
      case WHITE_BRUSH: dc_.brush = {BS_SOLID, 0x00FFFFFF, 0}; break;
      case BLACK_BRUSH: dc_.brush = {BS_SOLID, 0, 0}; break;
      case NULL_BRUSH: dc_.brush = {BS_NULL, 0, 0}; break;
      case WHITE_PEN: dc_.pen = {PS_SOLID, 0, 0x00FFFFFF}; break;
      case BLACK_PEN: dc_.pen = {PS_SOLID, 0, 0}; break;
      case NULL_PEN: dc_.pen = {PS_NULL, 0, 0}; break;
      default: dc_.font = TLogFont{}; dc_.font.FaceName = QStringLiteral("Default"); break;
    }
  } else if (auto it = objects_.find(index); it != objects_.end()) {
    if (auto* pen = std::get_if<TLogPen>(&it->second)) dc_.pen = *pen;
    if (auto* brush = std::get_if<TLogBrush>(&it->second)) dc_.brush = *brush;
    if (auto* font = std::get_if<TLogFont>(&it->second)) dc_.font = *font;
  }
  ApplyPen();
  ApplyBrush();
}

void TEmfPlayer::MoveTo(TPoint p) {
  const TPoint m = Map(p);
  canvas_.MoveTo(m.X, m.Y);
}

void TEmfPlayer::LineTo(TPoint p) {
  const TPoint m = Map(p);
  canvas_.LineTo(m.X, m.Y);
}

void TEmfPlayer::SetPixel(TPoint p, TColor color) {
  const TPoint m = Map(p);
  canvas_.SetPixel(m.X, m.Y, color);
}

void TEmfPlayer::Rectangle(const TRect& r) {
  const TRect m = Map(r);
  canvas_.Rectangle(m.Left, m.Top, m.Right, m.Bottom);
}

void TEmfPlayer::Ellipse(const TRect& r) {
  const TRect m = Map(r);
  canvas_.Ellipse(m.Left, m.Top, m.Right, m.Bottom);
}

void TEmfPlayer::RoundRect(const TRect& r, TSize corner) {
  const TRect m = Map(r);
  canvas_.RoundRect(m.Left, m.Top, m.Right, m.Bottom, Scaled(corner.cx, mapping_.ScaleX()),
                    Scaled(corner.cy, mapping_.ScaleY()));
}

void TEmfPlayer::Polygon(const std::vector<TPoint>& points) { canvas_.Polygon(Map(points)); }

void TEmfPlayer::Polyline(const std::vector<TPoint>& points) {
  // A polyline leaves the current position where it was.
  const TPoint position = canvas_.PenPos();
  canvas_.Polyline(Map(points));
  canvas_.MoveTo(position.X, position.Y);
}

TPoint TEmfPlayer::AlignedTextOrigin(TPoint p, const TLogFont& font, const QString& text) const {
  if ((dc_.textAlign & (TA_CENTER | TA_BASELINE)) == 0) return p;  // left and top
  const QFontMetrics metrics(LogFontToQFont(font));
  const std::uint32_t horizontal = dc_.textAlign & TA_CENTER;
  if (horizontal == TA_CENTER) p.X -= metrics.horizontalAdvance(text) / 2;
  else if (horizontal == TA_RIGHT) p.X -= metrics.horizontalAdvance(text);
  const std::uint32_t vertical = dc_.textAlign & TA_BASELINE;
  if (vertical == TA_BASELINE) p.Y -= metrics.ascent();
  else if (vertical == TA_BOTTOM) p.Y -= metrics.height();
  return p;
}

void TEmfPlayer::ExtTextOut(TPoint p, std::uint32_t options, const TRect* rect,
                            const QString& text) {
  selectedFont_ = dc_.font;
  selectedFont_.Height = Scaled(dc_.font.Height, mapping_.ScaleY());
  selectedFont_.Width = Scaled(dc_.font.Width, mapping_.ScaleX());
  canvas_.SelectLogFont(&selectedFont_);
  canvas_.Font().SetColor(dc_.textColor);
  TBrush& brush = canvas_.Brush();
  brush.SetColor(dc_.bkColor);
  brush.SetStyle(dc_.bkMode == TRANSPARENT ? bsClear : bsSolid);
  const TPoint origin = AlignedTextOrigin(Map(p), selectedFont_, text);
  const TRect mapped = rect ? Map(*rect) : TRect{};
  canvas_.ExtTextOut(origin.X, origin.Y, options, rect ? &mapped : nullptr, text);
  canvas_.SelectLogFont(nullptr);
  ApplyBrush();
}

void TEmfPlayer::PatBlt(const TRect& r, TCopyMode rop) {
  if (rop == PATCOPY) {
    canvas_.FillRect(Map(r));
    return;
  }
  QImage none(1, 1, QImage::Format_RGB32);
  none.fill(Qt::black);
  DrawImage(Map(r), none, Rect(0, 0, 1, 1), rop);
}

void TEmfPlayer::StretchDIBits(const TRect& dest, const TRect& source, const QImage& image,
                               TCopyMode rop) {
  DrawImage(Map(dest), image, source, rop);
}

void TEmfPlayer::DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                           TCopyMode rop) {
  // A raster operation the canvas does not know is passed over like an unknown record.
  try {
    canvas_.DrawImage(dest, image, source, rop);
  } catch (const EInvalidGraphicOperation&) {
  }
}

void TEmfPlayer::AlphaBlend(const TRect& dest, const TRect& source, const QImage& image) {
  canvas_.AlphaBlendImage(Map(dest), image, source);
}

void TEmfPlayer::IntersectClipRect(const TRect& r) {
  TRegion clip = dc_.clip ? *dc_.clip : Everything();
  clip.Combine(TRegion(Map(r)), RGN_AND);
  dc_.clip = clip;
  ApplyClip();
}

void TEmfPlayer::ExcludeClipRect(const TRect& r) {
  TRegion clip = dc_.clip ? *dc_.clip : Everything();
  clip.Combine(TRegion(Map(r)), RGN_DIFF);
  dc_.clip = clip;
  ApplyClip();
}

void TEmfPlayer::SelectClipRects(const std::vector<TRect>* rects) {
  if (!rects) {
    dc_.clip.reset();
  } else {
    TRegion clip;
    for (const TRect& r : *rects) clip.Combine(TRegion(Map(r)), RGN_OR);
    dc_.clip = clip;
  }
  ApplyClip();
}

void TEmfPlayer::SaveDC() { saved_.push_back(dc_); }

void TEmfPlayer::RestoreDC(int relative) {
  // Negative: that many levels back; positive: the level of that number.
  const int levels = int(saved_.size());
  const int target = relative < 0 ? levels + relative : relative - 1;
  if (target < 0 || target >= levels) return;
  dc_ = saved_[size_t(target)];
  saved_.resize(size_t(target));
  ApplyPen();
  ApplyBrush();
  canvas_.SetPolyFillMode(dc_.polyFillMode);
  SetRop2(dc_.rop2);
  ApplyClip();
}

void PlayOnto(TCanvas& canvas, const TRect& source, const TRect& rect,
              const std::function<void(TEmfSink&)>& play) {
  if (IsRectEmpty(source) || IsRectEmpty(rect)) return;
  TPen pen;
  pen.Assign(canvas.Pen());
  TBrush brush;
  brush.Assign(canvas.Brush());
  TFont font;
  font.Assign(canvas.Font());
  const int fillMode = canvas.PolyFillMode();
  TRegion clip;
  const bool clipped = canvas.GetClipRgn(clip) == 1;
  {
    // The records share one painter: opening one costs more than most records draw.
    const TCanvas::TPaintBatch batch(&canvas);
    TEmfPlayer player(canvas, source, rect);
    play(player);
  }
  canvas.SetPen(pen);
  canvas.SetBrush(brush);
  canvas.SetFont(font);
  canvas.SetPolyFillMode(fillMode);
  canvas.SelectClipRgn(clipped ? &clip : nullptr);
}

}  // namespace emf

void PlayEnhMetaFile(TCanvas& canvas, const TEnhMetafile& metafile, const TRect& rect) {
  emf::PlayOnto(canvas, FramePixels(metafile.Header()), rect,
                [&](emf::TEmfSink& player) { DecodeEmf(metafile, player); });
}

}  // namespace qel
