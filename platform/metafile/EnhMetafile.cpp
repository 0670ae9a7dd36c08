/*
 * Reads EMF bytes into a checked metafile and replays its records as calls on a TEmfSink.
 * FromBytes reads the header, splits the bytes into an index of records, takes the palette from
 * the last one and finally decodes everything once into a sink that does nothing, so that
 * malformed records show on loading. DecodeEmf walks the same index for a real sink, with a reader
 * confined to one record at a time. The decoding helpers read fields strictly in stored order, and
 * the offsets they seek to count from the start of the record.
 */
#include "platform/metafile/EnhMetafile.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "platform/core/AnsiText.h"
#include "platform/core/Types.h"
#include "platform/metafile/EmfBytes.h"

namespace qel {

using namespace emf;

namespace {

// The reader ends at headerSize, so the description is looked for inside the header record and not
// in the records after it.
TEnhMetaHeader ReadHeader(const QByteArray& bytes, qsizetype headerSize) {
  TByteReader r(bytes, 0, headerSize);
  // Passes over the type and size, which FromBytes has already read.
  r.Seek(8);
  TEnhMetaHeader h;
  h.Bounds = r.RectL();
  h.Frame = r.RectL();
  if (r.U32() != EmfSignature) InvalidMetafile();
  r.U32();  // version
  h.Bytes = r.U32();
  h.Records = r.U32();
  h.Handles = r.U16();
  r.U16();
  const std::uint32_t descriptionChars = r.U32();
  const std::uint32_t descriptionOffset = r.U32();
  h.PalEntries = r.U32();
  // The values in a braced list are evaluated from left to right, so cx is read before cy;
  // parentheses of a call would not promise that order.
  h.Device = {r.I32(), r.I32()};
  h.Millimeters = {r.I32(), r.I32()};
  // Sizes are converted through hundredths of a millimetre: they must be positive and small
  // enough for that, and the frame's extent must be a number.
  constexpr int MaxMillimeters = 10'000'000;
  // Zero would be a divisor in FramePixels, and the upper limit keeps its product with 100 at
  // 1,000,000,000, within a 32-bit int.
  if (h.Device.cx <= 0 || h.Device.cy <= 0 || h.Millimeters.cx <= 0 || h.Millimeters.cy <= 0 ||
      h.Millimeters.cx > MaxMillimeters || h.Millimeters.cy > MaxMillimeters) {
    InvalidMetafile();
  }
  // Subtracted in 64 bits, because the edges may be far apart: from -2,000,000,000 to
  // 2,000,000,000 is 4,000,000,000, which int cannot hold.
  const std::int64_t frameWidth = std::int64_t(h.Frame.Right) - h.Frame.Left;
  const std::int64_t frameHeight = std::int64_t(h.Frame.Bottom) - h.Frame.Top;
  if (std::abs(frameWidth) > INT32_MAX || std::abs(frameHeight) > INT32_MAX) InvalidMetafile();
  if (descriptionChars > 0) {
    r.Seek(descriptionOffset);
    h.Description = r.Utf16(descriptionChars);
  }
  return h;
}

// Entries lie at an offset given in the record, four bytes each.
std::vector<TPaletteEntry> ReadEofPalette(const QByteArray& bytes, const TEnhMetafile::Record& eof) {
  TByteReader r(bytes, eof.Offset, eof.Offset + eof.Size);
  r.Seek(8);
  const std::uint32_t count = r.U32();
  const std::uint32_t offset = r.U32();
  std::vector<TPaletteEntry> entries;
  // Returns before the offset is used, since it has no meaning without entries.
  if (count == 0) return entries;
  r.Seek(offset);
  // The count comes from the file, so it goes through Require before memory is reserved for it.
  r.Require(count, 4);
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    TPaletteEntry e;
    e.peRed = r.U8();
    e.peGreen = r.U8();
    e.peBlue = r.U8();
    e.peFlags = r.U8();
    entries.push_back(e);
  }
  return entries;
}

}  // namespace

HENHMETAFILE TEnhMetafile::FromBytes(const QByteArray& bytes) {
  TByteReader head(bytes, 0, bytes.size());
  if (head.U32() != EMR_HEADER) InvalidMetafile();
  const std::uint32_t headerSize = head.U32();
  // Compared in 64 bits, so that neither side is cut down before the comparison.
  if (headerSize < MinHeaderSize || headerSize > std::uint64_t(bytes.size())) InvalidMetafile();
  std::shared_ptr<TEnhMetafile> metafile(new TEnhMetafile);
  metafile->header_ = ReadHeader(bytes, headerSize);
  const std::uint32_t total = metafile->header_.Bytes;
  // The file may be longer than the header says, and what follows is dropped below; a shorter one
  // is invalid.
  if (total < headerSize || total > std::uint64_t(bytes.size())) InvalidMetafile();
  metafile->bytes_ = bytes.left(total);
  // The header counts the records; a record takes at least 8 bytes.
  metafile->records_.reserve(std::min<std::uint64_t>(metafile->header_.Records, total / 8));
  qsizetype offset = 0;
  // Starts at 0, so the header becomes the first entry of the index.
  while (offset < qsizetype(total)) {
    TByteReader r(metafile->bytes_, offset, total);
    const std::uint32_t type = r.U32();
    const std::uint32_t size = r.U32();
    // A size below 8 could not hold the type and size, and 0 would keep the loop in place. The 8
    // bytes just read are added back to what is left, as the size includes them.
    if (size < 8 || size % 4 != 0 || size > std::uint64_t(r.Left() + 8)) InvalidMetafile();
    metafile->records_.push_back({type, offset, qsizetype(size)});
    offset += size;
    // Whatever lies behind the end-of-file record does not enter the index.
    if (type == EMR_EOF) break;
  }
  const auto& records = metafile->records_;
  // The smallest metafile is a header and an end-of-file record; a file that runs out without the
  // latter is refused.
  if (records.size() < 2 || records.back().Type != EMR_EOF) InvalidMetafile();
  metafile->palette_ = ReadEofPalette(metafile->bytes_, records.back());
  // The base class ignores every call, so this pass has no effect besides reading each known
  // record through the same code that plays it.
  TEmfSink validator;
  DecodeEmf(*metafile, validator);
  return metafile;
}

// Converts the frame from hundredths of a millimetre to device pixels, edge by edge. With 1920
// pixels on 508 mm, an edge at 2540 (one inch) gives 2540 * 1920 / 50800 = 96.
TRect FramePixels(const TEnhMetaHeader& h) {
  auto x = [&](int v) { return MulDiv(v, h.Device.cx, h.Millimeters.cx * 100); };
  auto y = [&](int v) { return MulDiv(v, h.Device.cy, h.Millimeters.cy * 100); };
  return {x(h.Frame.Left), y(h.Frame.Top), x(h.Frame.Right), y(h.Frame.Bottom)};
}

namespace {

// Reads the points of a polygon or polyline, stored as two 16-bit or two 32-bit coordinates, 4 or
// 8 bytes a point.
std::vector<TPoint> ReadPoints(TByteReader& r, bool shortPoints) {
  r.RectL();  // bounds
  const std::uint32_t count = r.U32();
  // Checked before the vector is sized by a count from the file.
  r.Require(count, shortPoints ? 4 : 8);
  std::vector<TPoint> points(count);
  for (TPoint& p : points) {
    if (shortPoints) {
      p.X = r.I16();
      p.Y = r.I16();
    } else {
      p = r.PointL();
    }
  }
  return points;
}

// Takes the fields in the order CreateFont writes them. The three skipped bytes have no place in
// TLogFont.
TLogFont ReadLogFontW(TByteReader& r) {
  TLogFont f;
  f.Height = r.I32();
  f.Width = r.I32();
  f.Escapement = r.I32();
  f.Orientation = r.I32();
  f.Weight = r.I32();
  f.Italic = r.U8() != 0;
  f.Underline = r.U8() != 0;
  f.StrikeOut = r.U8() != 0;
  f.CharSet = r.U8();
  r.Skip(3);  // output and clip precision, quality
  f.PitchAndFamily = r.U8();
  QString face = r.Utf16(32);
  // The name field has a fixed length and ends at the first NUL; one that fills all 32 units is
  // taken whole.
  const qsizetype end = face.indexOf(QChar(0));
  f.FaceName = end >= 0 ? face.left(end) : face;
  return f;
}

// A bitmap stored in a record: its header and bits at offsets from the record's start.
QImage ReadDib(TByteReader& r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
               std::uint32_t cbBits, bool keepAlpha) {
  // Header and bits are sought separately, as the record need not store them next to each other.
  // The reader ends up behind the bits, so callers read all fixed fields first.
  r.Seek(offBmi);
  const QByteArray header = r.Bytes(cbBmi);
  r.Seek(offBits);
  const QByteArray bits = r.Bytes(cbBits);
  return DibToImage(header, bits, keepAlpha);
}

// The rectangle of an origin and an extent stored in a record; one whose far edge lies beyond
// 32-bit coordinates makes the record invalid.
TRect RecordBounds(int x, int y, int cx, int cy) {
  // Added in 64 bits and compared with its 32-bit value: 2,000,000,000 + 1,000,000,000 does not
  // survive the conversion. A negative extent passes and gives a mirrored rectangle.
  const std::int64_t right = std::int64_t(x) + cx;
  const std::int64_t bottom = std::int64_t(y) + cy;
  if (right != std::int32_t(right) || bottom != std::int32_t(bottom)) InvalidMetafile();
  return {x, y, int(right), int(bottom)};
}

// BITBLT, STRETCHBLT and ALPHABLEND share their layout; the last two add the source size.
void DecodeBlt(TByteReader& r, std::uint32_t type, TEmfSink& sink) {
  r.RectL();
  const int x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  // In an ALPHABLEND record this field holds the blend function instead of a raster operation.
  const std::uint32_t rop = r.U32();
  const int xSrc = r.I32(), ySrc = r.I32();
  r.Skip(24 + 4 + 4);  // source transform, background colour, colour usage
  const std::uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  // BITBLT does not scale, so its source is as large as its destination. The other two types store
  // a source size, which must be read here, before ReadDib moves the reader.
  int cxSrc = cx, cySrc = cy;
  if (type != EMR_BITBLT) {
    cxSrc = r.I32();
    cySrc = r.I32();
  }
  const TRect dest = RecordBounds(x, y, cx, cy);
  // Without a bitmap the operation needs just the brush or the destination, which the sink knows
  // as PatBlt.
  if (cbBmi == 0) {
    sink.PatBlt(dest, rop);
    return;
  }
  const bool alpha = type == EMR_ALPHABLEND;
  QImage image = ReadDib(r, offBmi, cbBmi, offBits, cbBits, alpha);
  const TRect source = RecordBounds(xSrc, ySrc, cxSrc, cySrc);
  if (alpha) {
    // The bits of an alpha blend are premultiplied.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    // Sinks expect straight alpha, so the colours are divided by their alpha again: 100 at alpha
    // 128 returns to about 200.
    sink.AlphaBlend(dest, source, image.convertToFormat(QImage::Format_ARGB32));
  } else {
    sink.StretchDIBits(dest, source, image, rop);
  }
}

void DecodeStretchDIBits(TByteReader& r, TEmfSink& sink) {
  r.RectL();
  const int x = r.I32(), y = r.I32();
  const int xSrc = r.I32(), ySrc = r.I32(), cxSrc = r.I32(), cySrc = r.I32();
  const std::uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  r.U32();  // colour usage
  const std::uint32_t rop = r.U32();
  // The destination's extent is stored last, far from its origin, so the rectangle cannot be
  // formed any earlier.
  const int cx = r.I32(), cy = r.I32();
  const TRect dest = RecordBounds(x, y, cx, cy);
  if (cbBmi == 0) {
    sink.PatBlt(dest, rop);
    return;
  }
  const TRect source = RecordBounds(xSrc, ySrc, cxSrc, cySrc);
  const QImage image = ReadDib(r, offBmi, cbBmi, offBits, cbBits, false);
  sink.StretchDIBits(dest, source, image, rop);
}

// The character count means UTF-16 units in the wide record and bytes in the other one: 5
// characters are 10 bytes or 5. The stored advances are not read, so the sink gets the text
// without them.
void DecodeText(TByteReader& r, bool wide, TEmfSink& sink) {
  r.RectL();
  r.Skip(12);  // graphics mode and scales
  const TPoint reference = r.PointL();
  const std::uint32_t chars = r.U32();
  const std::uint32_t offString = r.U32();
  const std::uint32_t options = r.U32();
  const TRect rect = r.RectL();
  r.Seek(offString);
  const QString text = wide ? r.Utf16(chars) : AnsiToWide(r.Bytes(chars));
  // The record has room for a rectangle even when it is unused; these options tell whether it
  // counts. The sink gets a pointer to a local, valid during the call alone.
  const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
  sink.ExtTextOut(reference, options, hasRect ? &rect : nullptr, text);
}

void DecodeClipRegion(TByteReader& r, TEmfSink& sink) {
  const std::uint32_t size = r.U32();
  const std::uint32_t mode = r.U32();
  constexpr std::uint32_t RGN_AND = 1, RGN_COPY = 5;
  // An empty region means no clip when it is copied; in another mode it is passed over.
  if (size == 0) {
    if (mode == RGN_COPY) sink.SelectClipRects(nullptr);
    return;
  }
  r.Require(size, 1);
  r.Skip(8);  // header size and type
  const std::uint32_t count = r.U32();
  // The size of the rectangle data and the bounding rectangle, neither of which is needed: the
  // rectangles are read by their count.
  r.Skip(4 + 16);
  r.Require(count, 16);
  std::vector<TRect> rects(count);
  for (TRect& rect : rects) rect = r.RectL();
  // Intersecting with one rectangle has its own call, which narrows the current clip instead of
  // replacing it.
  if (mode == RGN_AND && rects.size() == 1) {
    sink.IntersectClipRect(rects[0]);
  } else {
    sink.SelectClipRects(&rects);
  }
}

void DecodeObject(TByteReader& r, std::uint32_t type, TEmfSink& sink) {
  const std::uint32_t index = r.U32();
  // Index 0 belongs to the metafile itself, and stock objects exist already, so neither can be
  // created by a record.
  if (index == 0 || index & StockObject) InvalidMetafile();
  switch (type) {
    case EMR_CREATEPEN: {
      TLogPen pen;
      pen.Style = r.U32();
      pen.Width = r.I32();
      r.I32();
      pen.Color = TColor(r.U32());
      sink.CreatePen(index, pen);
      break;
    }
    case EMR_EXTCREATEPEN: {
      r.Skip(16);  // brush bitmap offsets and sizes
      TLogPen pen;
      // Keeps the line style and drops the flags for pen type, end caps and joins stored in the
      // same number.
      pen.Style = r.U32() & PS_STYLE_MASK;
      pen.Width = r.I32();
      r.U32();  // brush style
      pen.Color = TColor(r.U32());
      sink.CreatePen(index, pen);
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      TLogBrush brush;
      brush.Style = r.U32();
      brush.Color = TColor(r.U32());
      brush.Hatch = r.U32();
      sink.CreateBrush(index, brush);
      break;
    }
    // Reached by font records, the one remaining type DecodeRecord sends here. A further object
    // type needs its own case, or it would be read as a font.
    default:
      sink.CreateFont(index, ReadLogFontW(r));
  }
}

// Maps a record to one sink call at most. Where a call takes two values from the reader, the first
// goes into a local, since the order in which C++ evaluates arguments is unspecified.
void DecodeRecord(TByteReader& r, std::uint32_t type, TEmfSink& sink) {
  switch (type) {
    case EMR_SETBKMODE: sink.SetBkMode(r.I32()); break;
    case EMR_SETPOLYFILLMODE: sink.SetPolyFillMode(r.I32()); break;
    case EMR_SETROP2: sink.SetRop2(r.I32()); break;
    case EMR_SETTEXTALIGN: sink.SetTextAlign(r.U32()); break;
    case EMR_SETTEXTCOLOR: sink.SetTextColor(TColor(r.U32())); break;
    case EMR_SETBKCOLOR: sink.SetBkColor(TColor(r.U32())); break;
    case EMR_MOVETOEX: sink.MoveTo(r.PointL()); break;
    case EMR_LINETO: sink.LineTo(r.PointL()); break;
    case EMR_SETPIXELV: {
      const TPoint p = r.PointL();
      sink.SetPixel(p, TColor(r.U32()));
      break;
    }
    case EMR_RECTANGLE: sink.Rectangle(r.RectL()); break;
    case EMR_ELLIPSE: sink.Ellipse(r.RectL()); break;
    case EMR_ROUNDRECT: {
      const TRect rect = r.RectL();
      const int cx = r.I32();
      sink.RoundRect(rect, {cx, r.I32()});
      break;
    }
    case EMR_POLYGON: sink.Polygon(ReadPoints(r, false)); break;
    case EMR_POLYGON16: sink.Polygon(ReadPoints(r, true)); break;
    case EMR_POLYLINE: sink.Polyline(ReadPoints(r, false)); break;
    case EMR_POLYLINE16: sink.Polyline(ReadPoints(r, true)); break;
    case EMR_CREATEPEN: case EMR_EXTCREATEPEN: case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
      DecodeObject(r, type, sink);
      break;
    case EMR_SELECTOBJECT: sink.SelectObject(r.U32()); break;
    case EMR_DELETEOBJECT: sink.DeleteObject(r.U32()); break;
    case EMR_EXTTEXTOUTW: DecodeText(r, true, sink); break;
    case EMR_EXTTEXTOUTA: DecodeText(r, false, sink); break;
    case EMR_INTERSECTCLIPRECT: sink.IntersectClipRect(r.RectL()); break;
    case EMR_EXCLUDECLIPRECT: sink.ExcludeClipRect(r.RectL()); break;
    case EMR_EXTSELECTCLIPRGN: DecodeClipRegion(r, sink); break;
    case EMR_SAVEDC: sink.SaveDC(); break;
    case EMR_RESTOREDC: sink.RestoreDC(r.I32()); break;
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_ALPHABLEND: DecodeBlt(r, type, sink); break;
    case EMR_STRETCHDIBITS: DecodeStretchDIBits(r, sink); break;
    // Types without a case, the header and the end-of-file record among them, are passed over.
    default: break;
  }
}

}  // namespace

void DecodeEmf(const TEnhMetafile& metafile, TEmfSink& sink) {
  for (const auto& record : metafile.Records()) {
    // A new reader for each record: how much the last one consumed has no influence on where the
    // next begins.
    TByteReader r(metafile.Bytes(), record.Offset, record.Offset + record.Size);
    r.Seek(8);
    DecodeRecord(r, record.Type, sink);
  }
}

}  // namespace qel
