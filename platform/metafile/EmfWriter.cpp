/*
 * Serialises drawing calls into EMF records and wraps them with a header and an end-of-file record
 * when a metafile is asked for. Each record is opened by Record, filled field by field and closed
 * by EndRecord, which settles its size, so records must not nest. Along the way the drawing calls
 * grow a shared bounding box through Touch, object creation tracks the highest handle, and font
 * calls keep the font that texts are measured in. Finish turns these totals into the header and
 * passes the assembled bytes to TEnhMetafile::FromBytes, so what is written here has to satisfy
 * the reader's checks.
 */
#include "platform/metafile/EmfWriter.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/drawing/QtBridge.h"

namespace qel::emf {

// 508 mm are 20 inches and 381 mm are 15: 1920 / 20 and 1440 / 15 both give 96 dots per inch.
TReferenceDevice ScreenReference() { return {{1920, 1440}, {508, 381}}; }

// For example, a source from -10 to 90 on an image 80 wide keeps 0 to 80, which is 10% to 90% of
// the source; a dest from 0 to 200 therefore becomes 20 to 180. When the answer is false, source
// and dest are left as they were.
bool ClipSourceToImage(TSize imageSize, TRect& source, TRect& dest) {
  TRect part;
  if (!IntersectRect(part, source, Rect(0, 0, imageSize.cx, imageSize.cy))) return false;
  // Edges of the part at the same fraction of dest as they lie of source.
  const auto edge = [](int partEdge, int sourceFrom, int sourceTo, int destFrom, int destTo) {
    // Computed in double so that differences of extreme coordinates do not overflow int. A dest
    // whose right edge lies left of its left edge stays mirrored, because the signed extent is
    // scaled.
    const double fraction = (double(partEdge) - sourceFrom) / (double(sourceTo) - sourceFrom);
    return int(std::lround(destFrom + fraction * (double(destTo) - destFrom)));
  };
  dest = {edge(part.Left, source.Left, source.Right, dest.Left, dest.Right),
          edge(part.Top, source.Top, source.Bottom, dest.Top, dest.Bottom),
          edge(part.Right, source.Left, source.Right, dest.Left, dest.Right),
          edge(part.Bottom, source.Top, source.Bottom, dest.Top, dest.Bottom)};
  // Must come after dest: the fractions above are taken of the unclipped source.
  source = part;
  return true;
}

namespace {
// Sizes of the fixed parts of the records, counted from the record's start with its 8 bytes of
// type and size. They are written as offsets to the data that follows, so adding or dropping a
// field in a record means changing its constant too.
constexpr int HeaderSize = 108;
constexpr int TextHeaderSize = 76;
constexpr int StretchDIBitsHeaderSize = 80;
constexpr int AlphaBlendHeaderSize = 108;
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t GM_COMPATIBLE = 1;
constexpr std::uint32_t RGN_COPY = 5;
// Blend function: source over, constant alpha 255, per-pixel alpha.
constexpr std::uint32_t SourceAlphaBlend = 0x01FF0000;

// Orders the edges, so that a mirrored rectangle covers the same area as a plain one.
TRect Normalised(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

// Needs at least one point, which PointsRecord ensures. The right and bottom edges are the largest
// coordinates themselves, so the result is inclusive.
TRect PointsBounds(const std::vector<TPoint>& points) {
  TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

// An inclusive rectangle as records store bounds.
TRect Inclusive(const TRect& r) { return {r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }

// The 2 by 2 matrix followed by the two offsets: 24 bytes, the same number DecodeBlt skips.
void WriteIdentityTransform(TByteWriter& out) {
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) out.F32(v);
}

}  // namespace

// 31 characters leave room for the closing NUL in the 32 units of the record. A NUL at position 5
// cuts the name to 5 characters; a name of 40 without one is cut to 31.
TLogFont RecordedFont(const TLogFont& font) {
  TLogFont recorded = font;
  const qsizetype nul = font.FaceName.indexOf(QChar(0));
  recorded.FaceName.truncate(nul >= 0 ? std::min<qsizetype>(nul, 31) : 31);
  return recorded;
}

// Texts that arrive before any recorded font is selected are measured under this face name.
TEmfWriter::TEmfWriter() { font_.FaceName = QStringLiteral("Default"); }

// Remembers where the record starts, since its size is unknown until all its fields are written.
// Callers that may drop an operation have to decide so before this call.
void TEmfWriter::Record(std::uint32_t type) {
  recordStart_ = out_.Size();
  out_.U32(type);
  out_.U32(0);  // size, set by EndRecord
}

// Pads first, so that the patched size includes the padding and the next record starts on a
// multiple of four, which the reader demands. The size field lies 4 bytes into the record, after
// the type.
void TEmfWriter::EndRecord() {
  out_.PadTo4();
  out_.PatchU32(recordStart_ + 4, std::uint32_t(out_.Size() - recordStart_));
  ++records_;
}

void TEmfWriter::Value(std::uint32_t type, std::uint32_t value) {
  Record(type);
  out_.U32(value);
  EndRecord();
}

// Leaves the drawing bounds alone, because clip rectangles are written through it as well; drawing
// calls have to call Touch themselves.
void TEmfWriter::RectRecord(std::uint32_t type, const TRect& r) {
  Record(type);
  out_.RectL(r);
  EndRecord();
}

void TEmfWriter::Touch(const TRect& r) {
  const TRect n = Normalised(r);
  // A rectangle without pixels must not stretch the bounds.
  if (n.Right <= n.Left || n.Bottom <= n.Top) return;
  // The first area is taken as it is. Merging it with an unset box would pull in the origin: {100,
  // 100, 200, 200} would become {0, 0, 200, 200}.
  if (!touched_) {
    bounds_ = n;
    touched_ = true;
    return;
  }
  bounds_ = {std::min(bounds_.Left, n.Left), std::min(bounds_.Top, n.Top),
             std::max(bounds_.Right, n.Right), std::max(bounds_.Bottom, n.Bottom)};
}

void TEmfWriter::SetBkMode(int mode) { Value(EMR_SETBKMODE, std::uint32_t(mode)); }
void TEmfWriter::SetBkColor(TColor color) { Value(EMR_SETBKCOLOR, std::uint32_t(color)); }
void TEmfWriter::SetTextColor(TColor color) { Value(EMR_SETTEXTCOLOR, std::uint32_t(color)); }
void TEmfWriter::SetTextAlign(std::uint32_t align) { Value(EMR_SETTEXTALIGN, align); }
void TEmfWriter::SetPolyFillMode(int mode) { Value(EMR_SETPOLYFILLMODE, std::uint32_t(mode)); }
void TEmfWriter::SetRop2(int rop2) { Value(EMR_SETROP2, std::uint32_t(rop2)); }

void TEmfWriter::CreatePen(std::uint32_t index, const TLogPen& pen) {
  // Finish derives the size of the handle table from the highest index ever created, so deleting
  // an object does not lower it.
  maxHandle_ = std::max(maxHandle_, index);
  Record(EMR_CREATEPEN);
  out_.U32(index);
  out_.U32(pen.Style);
  out_.I32(pen.Width);
  // The record stores the width as a point, whose y is not used.
  out_.I32(0);
  out_.U32(std::uint32_t(pen.Color));
  EndRecord();
}

void TEmfWriter::CreateBrush(std::uint32_t index, const TLogBrush& brush) {
  maxHandle_ = std::max(maxHandle_, index);
  Record(EMR_CREATEBRUSHINDIRECT);
  out_.U32(index);
  out_.U32(brush.Style);
  out_.U32(std::uint32_t(brush.Color));
  out_.U32(brush.Hatch);
  EndRecord();
}

void TEmfWriter::CreateFont(std::uint32_t index, const TLogFont& font) {
  maxHandle_ = std::max(maxHandle_, index);
  // Kept by index because SelectObject receives nothing but the index, while measuring a text
  // needs the whole font.
  fonts_[index] = font;
  Record(EMR_EXTCREATEFONTINDIRECTW);
  out_.U32(index);
  out_.I32(font.Height);
  out_.I32(font.Width);
  out_.I32(font.Escapement);
  out_.I32(font.Orientation);
  out_.I32(font.Weight);
  out_.U8(font.Italic);
  out_.U8(font.Underline);
  out_.U8(font.StrikeOut);
  out_.U8(font.CharSet);
  out_.U8(0);  // OUT_DEFAULT_PRECIS
  out_.U8(0);  // CLIP_DEFAULT_PRECIS
  out_.U8(0);  // DEFAULT_QUALITY
  out_.U8(font.PitchAndFamily);
  const QString face = RecordedFont(font).FaceName;
  // Writes all 32 units whatever the length of the name; the rest is filled with zeros, which also
  // end it.
  for (int i = 0; i < 32; ++i) out_.U16(i < face.size() ? face[i].unicode() : 0);
  EndRecord();
}

void TEmfWriter::SelectObject(std::uint32_t index) {
  // Pens and brushes share the index space with fonts: an index not found here leaves the
  // measuring font unchanged.
  if (auto it = fonts_.find(index); it != fonts_.end()) font_ = it->second;
  Value(EMR_SELECTOBJECT, index);
}

void TEmfWriter::DeleteObject(std::uint32_t index) {
  // Without this, a pen later created under the same index would be taken for the old font when
  // selected. font_ is a copy and survives the deletion.
  fonts_.erase(index);
  Value(EMR_DELETEOBJECT, index);
}

void TEmfWriter::MoveTo(TPoint p) {
  position_ = p;
  Record(EMR_MOVETOEX);
  out_.PointL(p);
  EndRecord();
}

void TEmfWriter::LineTo(TPoint p) {
  // Uses the position before this line moves it. The added 1 makes the far edges exclusive and
  // keeps a horizontal or vertical line from counting as empty: from (5, 5) to (2, 9) the area is
  // {2, 5, 6, 10}.
  Touch({std::min(position_.X, p.X), std::min(position_.Y, p.Y), std::max(position_.X, p.X) + 1,
         std::max(position_.Y, p.Y) + 1});
  position_ = p;
  Record(EMR_LINETO);
  out_.PointL(p);
  EndRecord();
}

void TEmfWriter::SetPixel(TPoint p, TColor color) {
  Touch(Bounds(p.X, p.Y, 1, 1));
  Record(EMR_SETPIXELV);
  out_.PointL(p);
  out_.U32(std::uint32_t(color));
  EndRecord();
}

void TEmfWriter::Rectangle(const TRect& r) {
  Touch(r);
  RectRecord(EMR_RECTANGLE, r);
}

void TEmfWriter::Ellipse(const TRect& r) {
  Touch(r);
  RectRecord(EMR_ELLIPSE, r);
}

void TEmfWriter::RoundRect(const TRect& r, TSize corner) {
  Touch(r);
  Record(EMR_ROUNDRECT);
  out_.RectL(r);
  out_.I32(corner.cx);
  out_.I32(corner.cy);
  EndRecord();
}

void TEmfWriter::PointsRecord(std::uint32_t type, const std::vector<TPoint>& points) {
  // No points, no record: PointsBounds reads the first point.
  if (points.empty()) return;
  const TRect bounds = PointsBounds(points);
  // The record takes the inclusive bounds, Touch the exclusive ones.
  Touch({bounds.Left, bounds.Top, bounds.Right + 1, bounds.Bottom + 1});
  Record(type);
  out_.RectL(bounds);
  out_.U32(std::uint32_t(points.size()));
  for (const TPoint& p : points) out_.PointL(p);
  EndRecord();
}

void TEmfWriter::Polygon(const std::vector<TPoint>& points) { PointsRecord(EMR_POLYGON, points); }
void TEmfWriter::Polyline(const std::vector<TPoint>& points) { PointsRecord(EMR_POLYLINE, points); }

// Fills advances with one width per UTF-16 unit, matching the character count of the record, and
// answers the box from p. A character is measured once per font: with widths 7 for A and 6 for B,
// "ABA" takes two measurements and is 20 wide.
TRect TEmfWriter::TextBounds(TPoint p, const QString& text, std::vector<int>& advances) const {
  const QFontMetrics metrics(LogFontToQFont(font_));
  // The cached widths hold for one font, so another font empties them.
  if (!(advancesFont_ == font_)) {
    advances_.clear();
    advancesFont_ = font_;
  }
  int width = 0;
  advances.reserve(size_t(text.size()));
  for (QChar c : text) {
    const auto [at, added] = advances_.try_emplace(c.unicode(), 0);
    if (added) at->second = metrics.horizontalAdvance(c);
    advances.push_back(at->second);
    width += advances.back();
  }
  // The record places each character by its advance: the text is as wide as they are together.
  return Bounds(p.X, p.Y, width, metrics.height());
}

void TEmfWriter::ExtTextOut(TPoint p, std::uint32_t options, const TRect* rect,
                            const QString& text) {
  std::vector<int> advances;
  TRect bounds = TextBounds(p, text, advances);
  // A given rectangle takes the place of the measured box, both in the record and in the drawing
  // bounds; the advances are still needed.
  if (rect) bounds = options & ETO_CLIPPED ? *rect : Normalised(*rect);
  Touch(bounds);
  // Rounded up to four bytes, as the advances follow the string: 3 characters take 6 bytes, stored
  // as 8, so the advances start at 76 + 8 = 84. This must agree with the padding written after the
  // string.
  const std::uint32_t stringBytes = std::uint32_t((text.size() * 2 + 3) / 4 * 4);
  Record(EMR_EXTTEXTOUTW);
  out_.RectL(Inclusive(bounds));
  out_.U32(GM_COMPATIBLE);
  out_.F32(0);
  out_.F32(0);
  out_.PointL(p);
  out_.U32(std::uint32_t(text.size()));
  out_.U32(TextHeaderSize);
  out_.U32(options);
  out_.RectL(rect ? *rect : TRect{});
  out_.U32(TextHeaderSize + stringBytes);
  for (QChar c : text) out_.U16(c.unicode());
  out_.PadTo4();
  for (int advance : advances) out_.I32(advance);
  EndRecord();
}

// A BITBLT record whose bitmap offsets and sizes are all zero; DecodeBlt recognises it by the
// header size 0 and calls PatBlt again.
void TEmfWriter::PatBlt(const TRect& r, TCopyMode rop) {
  Touch(r);
  Record(EMR_BITBLT);
  out_.RectL(Inclusive(r));
  out_.I32(r.Left);
  out_.I32(r.Top);
  out_.I32(r.Width());
  out_.I32(r.Height());
  out_.U32(rop);
  out_.I32(0);
  out_.I32(0);
  WriteIdentityTransform(out_);
  out_.U32(0);
  out_.U32(DIB_RGB_COLORS);
  out_.Zeros(16);  // no source bitmap
  EndRecord();
}

void TEmfWriter::StretchDIBits(const TRect& target, const TRect& block, const QImage& image,
                               TCopyMode rop) {
  // Only the source part is stored, so the source rectangle is the whole stored bitmap.
  TRect source = block;
  TRect dest = target;
  // Returns before Record is called, so a block wholly off its image leaves neither a record nor a
  // trace in the bounds.
  if (!ClipSourceToImage({image.width(), image.height()}, source, dest)) return;
  const QImage part = image.copy(ToQRect(source));
  const QByteArray header = DibHeader(part, 24);
  const QByteArray bits = DibBits(part, 24);
  Touch(dest);
  Record(EMR_STRETCHDIBITS);
  out_.RectL(Inclusive(dest));
  out_.I32(dest.Left);
  out_.I32(dest.Top);
  // The source origin is 0, 0 because part has already been cut out of the image.
  out_.I32(0);
  out_.I32(0);
  out_.I32(part.width());
  out_.I32(part.height());
  out_.U32(StretchDIBitsHeaderSize);
  out_.U32(std::uint32_t(header.size()));
  // The bits follow the bitmap header directly: with a header of 40 bytes they would start at 80 +
  // 40 = 120.
  out_.U32(std::uint32_t(StretchDIBitsHeaderSize + header.size()));
  out_.U32(std::uint32_t(bits.size()));
  out_.U32(DIB_RGB_COLORS);
  out_.U32(rop);
  out_.I32(dest.Width());
  out_.I32(dest.Height());
  out_.Bytes(header);
  out_.Bytes(bits);
  EndRecord();
}

void TEmfWriter::AlphaBlend(const TRect& target, const TRect& block, const QImage& image) {
  TRect source = block;
  TRect dest = target;
  if (!ClipSourceToImage({image.width(), image.height()}, source, dest)) return;
  // The sink receives straight alpha while the record holds premultiplied colours: red 200 at
  // alpha 128 is stored as 100. DecodeBlt reverses this.
  QImage premultiplied =
      image.copy(ToQRect(source)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The stored bits are premultiplied; written as they lie in memory.
  premultiplied.reinterpretAsFormat(QImage::Format_ARGB32);
  const QByteArray header = DibHeader(premultiplied, 32);
  const QByteArray bits = DibBits(premultiplied, 32);
  Touch(dest);
  Record(EMR_ALPHABLEND);
  out_.RectL(Inclusive(dest));
  out_.I32(dest.Left);
  out_.I32(dest.Top);
  out_.I32(dest.Width());
  out_.I32(dest.Height());
  out_.U32(SourceAlphaBlend);
  out_.I32(0);
  out_.I32(0);
  WriteIdentityTransform(out_);
  out_.U32(0);
  out_.U32(DIB_RGB_COLORS);
  out_.U32(AlphaBlendHeaderSize);
  out_.U32(std::uint32_t(header.size()));
  out_.U32(std::uint32_t(AlphaBlendHeaderSize + header.size()));
  out_.U32(std::uint32_t(bits.size()));
  out_.I32(premultiplied.width());
  out_.I32(premultiplied.height());
  out_.Bytes(header);
  out_.Bytes(bits);
  EndRecord();
}

void TEmfWriter::IntersectClipRect(const TRect& r) { RectRecord(EMR_INTERSECTCLIPRECT, r); }
void TEmfWriter::ExcludeClipRect(const TRect& r) { RectRecord(EMR_EXCLUDECLIPRECT, r); }

// No list and an empty list differ: nullptr writes a region of size 0, which removes the clip,
// whereas an empty vector writes a region header with a count of 0, a clip that lets nothing
// through.
void TEmfWriter::SelectClipRects(const std::vector<TRect>* rects) {
  Record(EMR_EXTSELECTCLIPRGN);
  if (!rects) {
    out_.U32(0);
    out_.U32(RGN_COPY);
    EndRecord();
    return;
  }
  const std::uint32_t count = std::uint32_t(rects->size());
  // A region header of 32 bytes and 16 for each rectangle: two rectangles give 64.
  out_.U32(32 + 16 * count);
  out_.U32(RGN_COPY);
  out_.U32(32);
  out_.U32(1);  // RDH_RECTANGLES
  out_.U32(count);
  out_.U32(16 * count);
  TRect bound = rects->empty() ? TRect{} : (*rects)[0];
  for (const TRect& r : *rects) {
    bound = {std::min(bound.Left, r.Left), std::min(bound.Top, r.Top),
             std::max(bound.Right, r.Right), std::max(bound.Bottom, r.Bottom)};
  }
  out_.RectL(bound);
  for (const TRect& r : *rects) out_.RectL(r);
  EndRecord();
}

void TEmfWriter::SaveDC() {
  Record(EMR_SAVEDC);
  EndRecord();
}

// A negative level keeps its bit pattern, -1 becoming 0xFFFFFFFF, and DecodeRecord reads it back
// as signed.
void TEmfWriter::RestoreDC(int relative) { Value(EMR_RESTOREDC, std::uint32_t(relative)); }

// Builds the header last, when the totals are known, and leaves the recorded state untouched.
HENHMETAFILE TEmfWriter::Finish(const TRect& frame, const TReferenceDevice& device,
                                const QString& description) const {
  // Padded to four bytes because it is part of the header record: 5 characters take 10 bytes,
  // stored as 12, for a header of 120.
  const std::uint32_t descriptionBytes = std::uint32_t((description.size() * 2 + 3) / 4 * 4);
  const std::uint32_t headerSize = HeaderSize + descriptionBytes;
  constexpr std::uint32_t EofSize = 20;
  TByteWriter out;
  out.U32(EMR_HEADER);
  out.U32(headerSize);
  // If nothing was drawn, the bounds are the inclusive form of an empty rectangle, with right and
  // bottom one below left and top.
  out.RectL(touched_ ? Inclusive(bounds_) : TRect{0, 0, -1, -1});
  out.RectL(frame);
  out.U32(EmfSignature);
  out.U32(0x10000);
  out.U32(std::uint32_t(headerSize + out_.Size() + EofSize));
  // The header and the end-of-file record count as records too.
  out.U32(records_ + 2);
  // Handle 0 is reserved for the metafile itself, so the table has one entry more than the highest
  // index.
  out.U16(std::uint16_t(maxHandle_ + 1));
  out.U16(0);
  out.U32(std::uint32_t(description.size()));
  out.U32(description.isEmpty() ? 0 : HeaderSize);
  out.U32(0);  // palette entries
  out.I32(device.Pixels.cx);
  out.I32(device.Pixels.cy);
  out.I32(device.Millimeters.cx);
  out.I32(device.Millimeters.cy);
  out.U32(0);  // no pixel format
  out.U32(0);
  out.U32(0);  // not OpenGL
  // The same size again in micrometres.
  out.I32(device.Millimeters.cx * 1000);
  out.I32(device.Millimeters.cy * 1000);
  for (QChar c : description) out.U16(c.unicode());
  out.PadTo4();
  TByteWriter eof;
  eof.U32(EMR_EOF);
  eof.U32(EofSize);
  // No palette entries; the last field repeats the record's size, so that the end can be found
  // from the back of the file.
  eof.U32(0);
  eof.U32(16);
  eof.U32(EofSize);
  // The records of a page run to megabytes: they are copied once, into a file of their size.
  QByteArray bytes;
  bytes.reserve(out.Size() + out_.Size() + eof.Size());
  out.AppendTo(bytes);
  out_.AppendTo(bytes);
  eof.AppendTo(bytes);
  return TEnhMetafile::FromBytes(bytes);
}

}  // namespace qel::emf
