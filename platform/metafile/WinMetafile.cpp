/*
 * Turns a Windows metafile into an enhanced one and back, and reads and writes the placeable
 * header. SetWinMetaFileBits has TWmfReader walk the records, map window coordinates to pixels and
 * call a TEmfWriter. GetWinMetaFileBits has DecodeEmf call a TWmfWriter, which scales pixels to
 * the window box and gathers records that Finish wraps with a header and an end record. A creation
 * record does not state its object slot, so the reader and the writer must both hand out the
 * lowest free slot, in record order. Input that breaks the format ends in InvalidMetafile.
 */
#include "platform/metafile/WinMetafile.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/core/Types.h"

namespace qel {

using namespace emf;

// ---- placeable header ----

std::uint16_t TPlaceableHeader::ComputeChecksum() const {
  // The sum is the XOR of the first ten little-endian words, bytes 0 to 19. The Checksum field
  // lies in bytes 20 and 21, so its current value does not affect the result.
  const QByteArray bytes = ToBytes();
  std::uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2) {
    sum ^= std::uint16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8));
  }
  return sum;
}

// Writes 22 bytes in stored order. The box is kept in 16 bits a side, so a larger coordinate loses
// its upper bits here.
QByteArray TPlaceableHeader::ToBytes() const {
  TByteWriter w;
  w.U32(Key);
  w.U16(Handle);
  w.I16(std::int16_t(Box.Left));
  w.I16(std::int16_t(Box.Top));
  w.I16(std::int16_t(Box.Right));
  w.I16(std::int16_t(Box.Bottom));
  w.U16(Inch);
  w.U32(Reserved);
  w.U16(Checksum);
  return w.Data();
}

// Fields must be read in the order ToBytes writes them, because the check serialises the header
// again to compute its checksum.
TPlaceableHeader TPlaceableHeader::FromBytes(const QByteArray& bytes) {
  TByteReader r(bytes, 0, bytes.size());
  TPlaceableHeader h;
  h.Key = r.U32();
  h.Handle = r.U16();
  h.Box.Left = r.I16();
  h.Box.Top = r.I16();
  h.Box.Right = r.I16();
  h.Box.Bottom = r.I16();
  h.Inch = r.U16();
  h.Reserved = r.U32();
  h.Checksum = r.U16();
  if (h.Key != PlaceableKey || h.Checksum != h.ComputeChecksum()) InvalidMetafile();
  return h;
}

namespace {

// ---- record numbers ----

enum : std::uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  // Written by TWmfWriter but passed over by TWmfReader, which scales by the window origin and
  // extent alone.
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_RESTOREDC = 0x0127,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHDIB = 0x0F43,
};
constexpr int MM_ANISOTROPIC = 8;
constexpr int WmfHeaderSize = 18;

// ---- reading ----

// A computed coordinate or length, rounded and kept within limit.
int Bounded(double v, double limit) { return int(std::lround(std::clamp(v, -limit, limit))); }
// Far beyond 16-bit input, yet small enough that the difference of two such coordinates still fits
// an int.
constexpr double PixelLimit = 1 << 24;
// The same limit on both sides, so a bounded value fits a signed 16-bit word and can be cast to
// it.
constexpr double WordLimit = 32767;

// Logical coordinates of the metafile (its window) onto the pixels of the picture.
struct WindowMapping {
  // Starts as the corner of the caller's box and is replaced when the metafile sets its own window
  // origin.
  TPoint org;
  // May be negative, which mirrors that axis. Zero turns scaling off for the axis and avoids a
  // division by zero.
  TSize ext;
  // Stays fixed while the records change org and ext, so whatever window is set fills the same
  // picture.
  TSize target;

  // With org.X 100, ext.cx 200 and target.cx 400, x 150 becomes 50 * 400 / 200 = 100. The product
  // is taken in double, so it cannot overflow an int.
  int X(int x) const { return ext.cx ? Bounded(double(x - org.X) * target.cx / ext.cx, PixelLimit) : x; }
  int Y(int y) const { return ext.cy ? Bounded(double(y - org.Y) * target.cy / ext.cy, PixelLimit) : y; }
  TPoint P(int x, int y) const { return {X(x), Y(y)}; }
  // The corners are mapped one by one and not sorted: a negative extent can give a left greater
  // than the right.
  TRect R(int left, int top, int right, int bottom) const {
    return {X(left), Y(top), X(right), Y(bottom)};
  }
  // A length has no origin to subtract, and the absolute extent keeps its sign: -12 on an extent
  // of -200 with a target of 400 gives -24. Font heights depend on this, as their sign carries
  // meaning.
  int Length(int v, bool vertical) const {
    const int from = vertical ? ext.cy : ext.cx;
    const int to = vertical ? target.cy : target.cx;
    return from ? Bounded(double(v) * to / std::abs(from), PixelLimit) : v;
  }
};

// Plays the records of one Windows metafile into a sink. It refers to the caller's bytes and sink,
// which must outlive it, but keeps its own copy of the mapping because window records change it.
class TWmfReader {
 public:
  TWmfReader(const QByteArray& bits, TEmfSink& sink, const WindowMapping& mapping)
      : bits_(bits), sink_(sink), map_(mapping) {}

  void Read();

 private:
  // Handles state, window and clip records itself and passes the rest to Object, Text, Blt or
  // Figure.
  void Record(std::uint16_t function, TByteReader& r);
  void Figure(std::uint16_t function, TByteReader& r);
  void Object(std::uint16_t function, TByteReader& r);
  void Text(std::uint16_t function, TByteReader& r);
  void Blt(std::uint16_t function, TByteReader& r);
  std::vector<TPoint> Points(TByteReader& r, std::uint16_t count);
  // Takes the lowest free slot. Index adds one to it, since entry 0 of an EMF object table stands
  // for the metafile itself.
  std::uint32_t NewSlot();
  // The EMF index of a WMF object slot.
  static std::uint32_t Index(std::uint32_t slot) { return slot + 1; }

  const QByteArray& bits_;
  TEmfSink& sink_;
  WindowMapping map_;
  // Grows when no slot is free and never shrinks; a deleted object leaves false behind, to be
  // filled by the next creation.
  std::vector<bool> used_;  // object slots in use
};

void TWmfReader::Read() {
  TByteReader header(bits_, 0, bits_.size());
  const std::uint16_t type = header.U16();
  const std::uint16_t headerWords = header.U16();
  // The header must be 9 words long. Its other fields, such as the file size and object count, are
  // not consulted.
  if ((type != 1 && type != 2) || headerWords != WmfHeaderSize / 2) InvalidMetafile();
  qsizetype offset = WmfHeaderSize;
  while (offset < bits_.size()) {
    TByteReader r(bits_, offset, bits_.size());
    const std::uint32_t words = r.U32();
    const std::uint16_t function = r.U16();
    // Tested before the size, so the size written in the end record does not matter. Bytes after
    // it are not read.
    if (function == META_EOF) return;
    // Six bytes are already consumed, so Left() + 6 counts from the start of the record: with 10
    // bytes there, 5 words is the most allowed. The lower bound of 3 covers the size and function
    // fields and keeps the loop moving forward.
    if (words < 3 || words > std::uint64_t(r.Left() + 6) / 2) InvalidMetafile();
    // The parameters get a reader that ends with their record, so a short record cannot draw on
    // the bytes of the next one.
    TByteReader params(bits_, offset + 6, offset + qsizetype(words) * 2);
    Record(function, params);
    // Moves on by the stated size, not by what was consumed, so parameters left unread do no harm.
    offset += qsizetype(words) * 2;
  }
  InvalidMetafile();  // no end-of-file record
}

std::vector<TPoint> TWmfReader::Points(TByteReader& r, std::uint16_t count) {
  // A point takes two 16-bit words, four bytes. They are asked for before the vector is allocated,
  // so that a false count does not size it.
  r.Require(count, 4);
  std::vector<TPoint> points(count);
  for (TPoint& p : points) {
    // Points in a list are stored x first, unlike the single points of other records. The first
    // read has a variable of its own because C++ does not fix the order in which arguments are
    // evaluated.
    const int x = r.I16();
    p = map_.P(x, r.I16());
  }
  return points;
}

std::uint32_t TWmfReader::NewSlot() {
  // After slots 0, 1 and 2 are taken and 1 is deleted, the next object gets 1, which is the number
  // later records use for it.
  const auto free = std::find(used_.begin(), used_.end(), false);
  // Computed before push_back, which would invalidate the iterator. When no slot is free this is
  // the index of the one about to be added.
  const std::uint32_t slot = std::uint32_t(free - used_.begin());
  if (free == used_.end()) {
    // The last slot is thus 0xFFFE and its EMF index 0xFFFF, so both fit 16 bits.
    if (used_.size() >= 0xFFFF) InvalidMetafile();
    used_.push_back(true);
  } else {
    *free = true;
  }
  return slot;
}

void TWmfReader::Record(std::uint16_t function, TByteReader& r) {
  switch (function) {
    case META_SETBKMODE: sink_.SetBkMode(r.I16()); break;
    case META_SETROP2: sink_.SetRop2(r.I16()); break;
    case META_SETPOLYFILLMODE: sink_.SetPolyFillMode(r.I16()); break;
    case META_SETTEXTALIGN: sink_.SetTextAlign(r.U16()); break;
    case META_SETBKCOLOR: sink_.SetBkColor(TColor(r.U32())); break;
    case META_SETTEXTCOLOR: sink_.SetTextColor(TColor(r.U32())); break;
    case META_SETWINDOWORG: {
      // The vertical value is stored first. The new origin applies to later records; coordinates
      // already sent to the sink stay as they were mapped.
      const int y = r.I16();
      map_.org = {r.I16(), y};
      break;
    }
    case META_SETWINDOWEXT: {
      const int cy = r.I16();
      map_.ext = {r.I16(), cy};
      break;
    }
    case META_SAVEDC: sink_.SaveDC(); break;
    case META_RESTOREDC: sink_.RestoreDC(r.I16()); break;
    case META_INTERSECTCLIPRECT: case META_EXCLUDECLIPRECT: {
      // Rectangles are stored from bottom to left. Declarators in one declaration are evaluated in
      // order, so these reads follow the record.
      const int bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
      const TRect rect = map_.R(left, top, right, bottom);
      if (function == META_INTERSECTCLIPRECT) sink_.IntersectClipRect(rect);
      else sink_.ExcludeClipRect(rect);
      break;
    }
    case META_CREATEPENINDIRECT: case META_CREATEBRUSHINDIRECT: case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE: case META_CREATEREGION: case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH: case META_SELECTOBJECT: case META_DELETEOBJECT:
      Object(function, r);
      break;
    case META_TEXTOUT: case META_EXTTEXTOUT: Text(function, r); break;
    case META_PATBLT: case META_STRETCHDIB: Blt(function, r); break;
    // Figure also receives unknown functions and passes over them, so an unsupported record does
    // not end the reading.
    default: Figure(function, r); break;
  }
}

void TWmfReader::Figure(std::uint16_t function, TByteReader& r) {
  switch (function) {
    case META_MOVETO: case META_LINETO: {
      const int y = r.I16();
      const TPoint p = map_.P(r.I16(), y);
      if (function == META_MOVETO) sink_.MoveTo(p);
      else sink_.LineTo(p);
      break;
    }
    case META_SETPIXEL: {
      const TColor color = TColor(r.U32());
      const int y = r.I16();
      sink_.SetPixel(map_.P(r.I16(), y), color);
      break;
    }
    case META_RECTANGLE: case META_ELLIPSE: {
      const int bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
      const TRect rect = map_.R(left, top, right, bottom);
      if (function == META_RECTANGLE) sink_.Rectangle(rect);
      else sink_.Ellipse(rect);
      break;
    }
    case META_ROUNDRECT: {
      // The corner size precedes the rectangle, height first. It is mapped as a pair of lengths,
      // so the window origin plays no part.
      const int height = r.I16(), width = r.I16();
      const int bottom = r.I16(), right = r.I16(), top = r.I16(), left = r.I16();
      sink_.RoundRect(map_.R(left, top, right, bottom),
                      {map_.Length(width, false), map_.Length(height, true)});
      break;
    }
    case META_POLYGON: case META_POLYLINE: {
      // The count is read while the arguments are evaluated, so Points starts at the first
      // coordinate.
      const std::vector<TPoint> points = Points(r, r.U16());
      if (function == META_POLYGON) sink_.Polygon(points);
      else sink_.Polyline(points);
      break;
    }
    case META_POLYPOLYGON: {
      const std::uint16_t polygons = r.U16();
      r.Require(polygons, 2);
      std::vector<std::uint16_t> counts(polygons);
      // All counts come before the first point, hence two loops: counts of 3 and 4 are followed by
      // 12 and then 16 bytes of points. Each polygon reaches the sink as its own figure.
      for (auto& count : counts) count = r.U16();
      for (std::uint16_t count : counts) sink_.Polygon(Points(r, count));
      break;
    }
    default: break;  // records without a drawing effect here
  }
}

void TWmfReader::Object(std::uint16_t function, TByteReader& r) {
  switch (function) {
    case META_SELECTOBJECT: case META_DELETEOBJECT: {
      const std::uint16_t slot = r.U16();
      // A slot that was never filled, or has been emptied, is passed over without an error.
      if (slot >= used_.size() || !used_[slot]) break;
      if (function == META_SELECTOBJECT) {
        sink_.SelectObject(Index(slot));
      } else {
        sink_.DeleteObject(Index(slot));
        // From here the slot may be given to the next created object, so the sink has to delete
        // the old one first.
        used_[slot] = false;
      }
      break;
    }
    case META_CREATEPENINDIRECT: {
      TLogPen pen;
      pen.Style = r.U16();
      pen.Width = map_.Length(r.I16(), false);
      // The pen width is stored as a point whose y is not used; reading it brings the reader to
      // the colour.
      r.I16();
      pen.Color = TColor(r.U32());
      sink_.CreatePen(Index(NewSlot()), pen);
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      TLogBrush brush;
      brush.Style = r.U16();
      brush.Color = TColor(r.U32());
      brush.Hatch = r.U16();
      sink_.CreateBrush(Index(NewSlot()), brush);
      break;
    }
    case META_CREATEFONTINDIRECT: {
      TLogFont font;
      // The sign survives the mapping: a negative height asks for a character height, a positive
      // one for a cell height.
      font.Height = map_.Length(r.I16(), true);
      font.Width = map_.Length(r.I16(), false);
      font.Escapement = r.I16();
      font.Orientation = r.I16();
      font.Weight = r.I16();
      font.Italic = r.U8() != 0;
      font.Underline = r.U8() != 0;
      font.StrikeOut = r.U8() != 0;
      font.CharSet = r.U8();
      // Output precision, clip precision and quality are not carried over.
      r.Skip(3);
      font.PitchAndFamily = r.U8();
      // The name field holds up to 32 bytes, but a record may end sooner. Bytes after the first
      // NUL are not part of the name.
      QByteArray face = r.Bytes(std::min<qsizetype>(r.Left(), 32));
      if (const qsizetype end = face.indexOf('\0'); end >= 0) face.truncate(end);
      font.FaceName = AnsiToWide(face);
      sink_.CreateFont(Index(NewSlot()), font);
      break;
    }
    default:
      // Palettes, regions and pattern brushes take a slot that later records count on.
      NewSlot();
      break;
  }
}

void TWmfReader::Text(std::uint16_t function, TByteReader& r) {
  if (function == META_TEXTOUT) {
    const std::uint16_t count = r.U16();
    const QByteArray text = r.Bytes(count);
    // Text is padded to a whole word: 5 characters take 6 bytes, and the position follows the
    // padding.
    r.Skip(count % 2);
    const int y = r.I16();
    sink_.ExtTextOut(map_.P(r.I16(), y), 0, nullptr, AnsiToWide(text));
    return;
  }
  const int y = r.I16();
  const TPoint p = map_.P(r.I16(), y);
  const std::uint16_t count = r.U16();
  const std::uint16_t options = r.U16();
  TRect rect;
  // The rectangle is present in the record just when one of these flags is set; otherwise the
  // characters follow the options at once.
  const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
  if (hasRect) {
    // Here the order is left to bottom, the reverse of the rectangle records.
    const int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
    rect = map_.R(left, top, right, bottom);
  }
  // Character spacing stored after the text is left unread; Read steps over it by the record size.
  const QByteArray text = r.Bytes(count);
  sink_.ExtTextOut(p, options, hasRect ? &rect : nullptr, AnsiToWide(text));
}

// The header part of a packed DIB (with its colour table); the bits follow it.
qsizetype DibHeaderBytes(TByteReader r) {
  // The reader is taken by value, so the caller's position stays at the start of the bitmap. The
  // bit count is then read at offset 14 and the number of colours used at offset 32.
  const std::uint32_t size = r.U32();
  r.Skip(10);
  const std::uint16_t bits = r.U16();
  r.Skip(16);
  std::uint32_t used = r.U32();
  // A zero or oversized count means a full table: a 40-byte header with 8 bits and 0 colours used
  // gives 40 + 256 * 4 = 1064 bytes. Above 8 bits no table is counted, leaving 40.
  if (bits <= 8 && (used == 0 || used > (1u << bits))) used = 1u << bits;
  if (bits > 8) used = 0;
  return qsizetype(size) + qsizetype(used) * 4;
}

void TWmfReader::Blt(std::uint16_t function, TByteReader& r) {
  const TCopyMode rop = r.U32();
  if (function == META_PATBLT) {
    const int height = r.I16(), width = r.I16(), y = r.I16(), x = r.I16();
    // Both corners are mapped instead of the size, so blocks that share an edge in the window
    // still share it after rounding.
    sink_.PatBlt(map_.R(x, y, x + width, y + height), rop);
    return;
  }
  r.U16();  // colour usage
  // For an image of 100 rows, a ySrc of 10 and a srcHeight of 20 put the top of the source at row
  // 100 - 10 - 20 = 70.
  const int srcHeight = r.I16(), srcWidth = r.I16(), ySrc = r.I16(), xSrc = r.I16();
  const int destHeight = r.I16(), destWidth = r.I16(), yDest = r.I16(), xDest = r.I16();
  const qsizetype headerBytes = DibHeaderBytes(r);
  const QByteArray header = r.Bytes(headerBytes);
  // Whatever remains after the header and colour table is taken as pixel data.
  const QByteArray bits = r.Bytes(r.Left());
  const QImage image = DibToImage(header, bits, false);
  // Source rows count from the bottom of the bitmap.
  const TRect source = Bounds(xSrc, image.height() - ySrc - srcHeight, srcWidth, srcHeight);
  // A negative width or height gives a rectangle with swapped edges, which goes to the sink as it
  // is.
  sink_.StretchDIBits(map_.R(xDest, yDest, xDest + destWidth, yDest + destHeight), source, image,
                      rop);
}

// ---- writing ----

// The ANSI bytes of text, cut after a whole character so that at most limit bytes remain: a
// double-byte character cut in half would read back as another one.
QByteArray AnsiCut(const QString& text, qsizetype limit) {
  // Text that fits is converted in one go. Longer text is rebuilt one character at a time, so that
  // the byte length of each is known.
  QByteArray bytes = WideToAnsi(text);
  if (bytes.size() <= limit) return bytes;
  bytes.clear();
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is converted as one character; its halves have no meaning apart.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray character = WideToAnsi(text.mid(i, length));
    // Stops at the first character that does not fit, so the result is a prefix of the text. With
    // a limit of 31, sixteen two-byte characters are cut to fifteen, or 30 bytes.
    if (bytes.size() + character.size() > limit) break;
    bytes += character;
    i += length;
  }
  return bytes;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t Clamp16(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

// A sink that writes a Windows record for the calls it gets. Coordinates are scaled on the way,
// object indexes become slots, and the current settings are remembered because undoing a clip
// loses them.
class TWmfWriter : public TEmfSink {
 public:
  // Pixels of source land on a window of extent box. A source without extent counts as one
  // pixel, as the reader gives a box under one pixel one pixel.
  TWmfWriter(const TRect& source, TSize box)
      : source_(source),
        scaleX_(double(box.cx) / (source.Width() ? source.Width() : 1)),
        scaleY_(double(box.cy) / (source.Height() ? source.Height() : 1)) {
    // These three records come first so that a player knows the window, from 0,0 to the box,
    // before any coordinate.
    Begin(META_SETMAPMODE);
    W(MM_ANISOTROPIC);
    End();
    Begin(META_SETWINDOWORG);
    W(0);
    W(0);
    End();
    Begin(META_SETWINDOWEXT);
    W(box.cy);
    W(box.cx);
    End();
  }

  QByteArray Finish();

  // The setters write the record and remember the value in one step; RestoreClip relies on the two
  // agreeing.
  void SetBkMode(int mode) override { Word(META_SETBKMODE, state_.bkMode = mode); }
  void SetRop2(int rop2) override { Word(META_SETROP2, state_.rop2 = rop2); }
  void SetPolyFillMode(int mode) override { Word(META_SETPOLYFILLMODE, state_.polyFillMode = mode); }
  void SetTextAlign(std::uint32_t align) override {
    UnsignedWord(META_SETTEXTALIGN, state_.textAlign = align);
  }
  void SetBkColor(TColor color) override { Color(META_SETBKCOLOR, state_.bkColor = color); }
  void SetTextColor(TColor color) override { Color(META_SETTEXTCOLOR, state_.textColor = color); }
  void SaveDC() override {
    Begin(META_SAVEDC);
    End();
    // Counts saves made by the metafile and by SaveBeforeClip alike, since both take a level in
    // the player.
    ++depth_;
  }
  void RestoreDC(int relative) override;

  void CreatePen(std::uint32_t index, const TLogPen& pen) override {
    Begin(META_CREATEPENINDIRECT);
    U16(pen.Style);
    W(Length(pen.Width));
    // The unused y half of the width, which keeps the colour where the reader expects it.
    W(0);
    U32(std::uint32_t(pen.Color));
    End();
    // Slots are numbered by the order of creation records, so each creation record needs exactly
    // one Allocate.
    Allocate(index, PenKind);
  }
  void CreateBrush(std::uint32_t index, const TLogBrush& brush) override {
    Begin(META_CREATEBRUSHINDIRECT);
    U16(brush.Style);
    U32(std::uint32_t(brush.Color));
    U16(brush.Hatch);
    End();
    Allocate(index, BrushKind);
  }
  void CreateFont(std::uint32_t index, const TLogFont& font) override;
  void SelectObject(std::uint32_t index) override;
  void DeleteObject(std::uint32_t index) override;

  void MoveTo(TPoint p) override { PointRecord(META_MOVETO, p); }
  void LineTo(TPoint p) override { PointRecord(META_LINETO, p); }
  void SetPixel(TPoint p, TColor color) override {
    Begin(META_SETPIXEL);
    U32(std::uint32_t(color));
    W(Y(p.Y));
    W(X(p.X));
    End();
  }
  void Rectangle(const TRect& r) override { RectRecord(META_RECTANGLE, r); }
  void Ellipse(const TRect& r) override { RectRecord(META_ELLIPSE, r); }
  void RoundRect(const TRect& r, TSize corner) override {
    Begin(META_ROUNDRECT);
    W(Bounded(corner.cy * scaleY_, WordLimit));
    W(Bounded(corner.cx * scaleX_, WordLimit));
    RectWords(r);
    End();
  }
  void Polygon(const std::vector<TPoint>& points) override { PointsRecord(META_POLYGON, points); }
  void Polyline(const std::vector<TPoint>& points) override { PointsRecord(META_POLYLINE, points); }
  void ExtTextOut(TPoint p, std::uint32_t options, const TRect* rect, const QString& text) override;
  void PatBlt(const TRect& r, TCopyMode rop) override {
    Begin(META_PATBLT);
    U32(rop);
    // The size is the difference of the scaled edges, so the far edge lands where other figures
    // put the same coordinate.
    W(Y(r.Bottom) - Y(r.Top));
    W(X(r.Right) - X(r.Left));
    W(Y(r.Top));
    W(X(r.Left));
    End();
  }
  void StretchDIBits(const TRect& dest, const TRect& source, const QImage& image,
                     TCopyMode rop) override;
  // Windows metafiles have no alpha: the picture is laid on white.
  void AlphaBlend(const TRect& dest, const TRect& source, const QImage& image) override {
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, which would show through wherever the picture is
    // transparent.
    flat.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // flat is used.
    QPainter(&flat).drawImage(0, 0, image);
    StretchDIBits(dest, source, flat, SRCCOPY);
  }
  void IntersectClipRect(const TRect& r) override {
    // The save has to precede the narrowing record, or it would hold the clip it is meant to undo.
    SaveBeforeClip();
    RectRecord(META_INTERSECTCLIPRECT, r);
  }
  void ExcludeClipRect(const TRect& r) override {
    SaveBeforeClip();
    RectRecord(META_EXCLUDECLIPRECT, r);
  }
  void SelectClipRects(const std::vector<TRect>* rects) override;

 private:
  // What the records have set, to set again after a restore that took the clip away.
  struct State {
    // One object of a kind is selected at a time, so a new selection replaces the old one.
    std::map<int, std::uint32_t> selected;  // object kind -> EMF index
    // The starting values are a device context's defaults, so a setting the metafile never touched
    // can be written again too.
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    std::uint32_t textAlign = 0;
    TColor bkColor = 0x00FFFFFF;
    TColor textColor = 0;
  };
  enum Kind { PenKind, BrushKind, FontKind };
  // Windows metafiles narrow the clip only; a clip is undone by restoring the state saved
  // before it was first narrowed. A state saved by the record just before serves, so that a
  // file read back and written again gains no save.
  void SaveBeforeClip() {
    // Further narrowing keeps the first save, as that is the one from before the clip.
    if (clipLevel_ != 0) return;
    clipSaveShared_ = lastFunction_ == META_SAVEDC;
    if (!clipSaveShared_) SaveDC();
    // With nothing saved before, SaveDC makes the depth 1 and that becomes the clip level.
    clipLevel_ = depth_;
  }
  void RestoreClip();

  std::int16_t X(int x) const {
    // The subtraction is done in double, so distant coordinates cannot overflow. A 400-pixel
    // source on a box of 200 puts x 100, counted from the left edge, at 50.
    return std::int16_t(Bounded((double(x) - source_.Left) * scaleX_, WordLimit));
  }
  std::int16_t Y(int y) const {
    return std::int16_t(Bounded((double(y) - source_.Top) * scaleY_, WordLimit));
  }
  // A pen's width is measured along the x axis, as the reader maps it back.
  int Length(int v) const { return Bounded(v * scaleX_, WordLimit); }
  void Begin(std::uint16_t function) {
    lastFunction_ = function;
    // The size is not known yet, so its place is remembered and End fills it in. There is one such
    // place, so records cannot be nested.
    start_ = body_.Size();
    body_.U32(0);
    body_.U16(function);
  }
  void End() {
    // The size counts words and includes the size and function fields. Parameters must add up to
    // an even number of bytes, so callers pad.
    const std::uint32_t words = std::uint32_t((body_.Size() - start_) / 2);
    body_.PatchU32(start_, words);
    maxRecord_ = std::max(maxRecord_, words);
  }
  void W(int v) { body_.I16(Clamp16(v)); }
  void U32(std::uint32_t v) { body_.U32(v); }
  // Styles and flags are unsigned: a value beyond 16 bits becomes the largest one.
  void U16(std::uint32_t v) { body_.U16(std::uint16_t(std::min<std::uint32_t>(v, 0xFFFF))); }
  void Word(std::uint16_t function, int v) {
    Begin(function);
    W(v);
    End();
  }
  void UnsignedWord(std::uint16_t function, std::uint32_t v) {
    Begin(function);
    U16(v);
    End();
  }
  void Color(std::uint16_t function, TColor color) {
    Begin(function);
    U32(std::uint32_t(color));
    End();
  }
  void PointRecord(std::uint16_t function, TPoint p) {
    Begin(function);
    W(Y(p.Y));
    W(X(p.X));
    End();
  }
  void RectWords(const TRect& r) {
    // The order must match the one in which the reader takes rectangles: bottom, right, top, left.
    W(Y(r.Bottom));
    W(X(r.Right));
    W(Y(r.Top));
    W(X(r.Left));
  }
  void RectRecord(std::uint16_t function, const TRect& r) {
    Begin(function);
    RectWords(r);
    End();
  }
  void PointsRecord(std::uint16_t function, const std::vector<TPoint>& points) {
    // A figure without points draws nothing, and is not kept when read back.
    if (points.empty()) return;
    Begin(function);
    W(int(points.size()));
    for (const TPoint& p : points) {
      // Point lists hold x before y, unlike PointRecord.
      W(X(p.X));
      W(Y(p.Y));
    }
    End();
  }
  void Allocate(std::uint32_t index, Kind kind);

  TRect source_;
  double scaleX_;
  double scaleY_;
  TByteWriter body_;
  qsizetype start_ = 0;
  // The end record is 3 words long and does not pass through End, so it is counted from the start.
  std::uint32_t maxRecord_ = 3;
  std::map<std::uint32_t, std::uint16_t> slots_;  // EMF index -> WMF slot
  std::map<std::uint32_t, Kind> kinds_;           // EMF index -> object kind
  // Marks the slots in use. Its length is the most that were taken at one time, which Finish
  // states as the object count.
  std::vector<bool> used_;
  State state_;
  std::uint16_t lastFunction_ = 0;
  int depth_ = 0;      // states saved by the records so far
  int clipLevel_ = 0;  // the depth holding the state from before the clip, 0 for no clip
  bool clipSaveShared_ = false;  // that state was saved by the metafile itself
};

void TWmfWriter::RestoreClip() {
  if (clipLevel_ == 0) return;
  const bool shared = clipSaveShared_;
  // Goes back to just below the level of the save: clip level 2 at depth 3 gives 2 - 1 - 3 = -2,
  // which leaves depth 1. RestoreDC then clears the clip level.
  RestoreDC(clipLevel_ - 1 - depth_);
  // The metafile restores its own state later: it is saved again.
  if (shared) SaveDC();
  // The restore brought back the settings of the save, so the current ones are written again.
  // SelectObject skips objects deleted meanwhile, and writing to the map it is called from leaves
  // the iterators of a std::map valid.
  for (const auto& [kind, index] : state_.selected) SelectObject(index);
  Word(META_SETBKMODE, state_.bkMode);
  Word(META_SETROP2, state_.rop2);
  Word(META_SETPOLYFILLMODE, state_.polyFillMode);
  UnsignedWord(META_SETTEXTALIGN, state_.textAlign);
  Color(META_SETBKCOLOR, state_.bkColor);
  Color(META_SETTEXTCOLOR, state_.textColor);
}

void TWmfWriter::RestoreDC(int relative) {
  Word(META_RESTOREDC, relative);
  // Negative: that many levels back; positive: the level of that number.
  const int target = relative < 0 ? depth_ + relative : relative - 1;
  // From depth 3, -1 leads to depth 2 and 1 leads to depth 0. A level that was never saved, or a
  // relative of 0, leaves the count as it was.
  if (target < 0 || target >= depth_) return;
  depth_ = target;
  // Going back past the state from before the clip takes the clip away.
  if (clipLevel_ > depth_) clipLevel_ = 0;
}

void TWmfWriter::SelectClipRects(const std::vector<TRect>* rects) {
  // A new clip replaces the old one, but records can only narrow it, so the old clip has to be
  // undone first.
  RestoreClip();
  // Null means no clip, and the restore is enough. An empty list differs: it clips to a default
  // box.
  if (!rects) return;
  // A clip of several rectangles is narrowed to the box around them.
  TRect box = rects->empty() ? TRect{} : rects->front();
  // Rectangles 0,0,10,10 and 20,5,30,40 give the box 0,0,30,40.
  for (const TRect& r : *rects) {
    box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
           std::max(box.Bottom, r.Bottom)};
  }
  IntersectClipRect(box);
}

void TWmfWriter::Allocate(std::uint32_t index, Kind kind) {
  // Must choose as TWmfReader::NewSlot does, or later select and delete records would name the
  // wrong object.
  const auto free = std::find(used_.begin(), used_.end(), false);
  const auto slot = std::uint16_t(free - used_.begin());
  if (free == used_.end()) used_.push_back(true);
  else *free = true;
  slots_[index] = slot;
  kinds_[index] = kind;
}

void TWmfWriter::SelectObject(std::uint32_t index) {
  const auto it = slots_.find(index);
  // An index without a slot here writes no record and leaves the remembered selection alone.
  if (it == slots_.end()) return;
  Word(META_SELECTOBJECT, it->second);
  state_.selected[kinds_[index]] = index;
}

void TWmfWriter::DeleteObject(std::uint32_t index) {
  const auto it = slots_.find(index);
  if (it == slots_.end()) return;
  Word(META_DELETEOBJECT, it->second);
  // The number is free again for the next creation, just as a player frees it on reading the
  // record.
  used_[it->second] = false;
  slots_.erase(it);
  kinds_.erase(index);
}

void TWmfWriter::CreateFont(std::uint32_t index, const TLogFont& font) {
  Begin(META_CREATEFONTINDIRECT);
  W(Bounded(font.Height * scaleY_, WordLimit));
  W(Bounded(font.Width * scaleX_, WordLimit));
  W(font.Escapement);
  W(font.Orientation);
  W(font.Weight);
  body_.U8(font.Italic);
  body_.U8(font.Underline);
  body_.U8(font.StrikeOut);
  body_.U8(font.CharSet);
  body_.Zeros(3);
  body_.U8(font.PitchAndFamily);
  // Limited to 31 bytes so that a NUL always ends the 32-byte field.
  QByteArray face = AnsiCut(font.FaceName, 31);
  // The fixed width makes the record 6 + 10 + 8 + 32 = 56 bytes, or 28 words.
  face.append(32 - face.size(), '\0');
  body_.Bytes(face);
  End();
  Allocate(index, FontKind);
}

void TWmfWriter::ExtTextOut(TPoint p, std::uint32_t options, const TRect* rect,
                            const QString& text) {
  // The count is written as a signed word. This limit keeps it from being clamped there, so it
  // agrees with the bytes that follow.
  const QByteArray bytes = AnsiCut(text, 0x7FFF);
  Begin(META_EXTTEXTOUT);
  W(Y(p.Y));
  W(X(p.X));
  W(int(bytes.size()));
  // Without a rectangle the flags are written as 0, because a reader takes either of them to mean
  // that four rectangle words follow.
  W(rect ? int(options & (ETO_OPAQUE | ETO_CLIPPED)) : 0);
  if (rect) {
    W(X(rect->Left));
    W(Y(rect->Top));
    W(X(rect->Right));
    W(Y(rect->Bottom));
  }
  body_.Bytes(bytes);
  // The padding byte is not part of the count; it keeps the record a whole number of words.
  if (bytes.size() % 2) body_.U8(0);
  End();
}

void TWmfWriter::StretchDIBits(const TRect& target, const TRect& block, const QImage& image,
                               TCopyMode rop) {
  // Copies, because clipping to the image adjusts the source and the destination together.
  TRect source = block;
  TRect dest = target;
  // Decided before Begin, so a block that lies outside the image leaves no half-written record.
  if (!ClipSourceToImage({image.width(), image.height()}, source, dest)) return;
  // The visible part alone is stored. It fills its own bitmap, which is why both source offsets
  // below are 0.
  const QImage part = image.copy(source.Left, source.Top, source.Width(), source.Height());
  Begin(META_STRETCHDIB);
  U32(rop);
  W(0);  // DIB_RGB_COLORS
  W(part.height());
  W(part.width());
  W(0);
  W(0);
  W(Y(dest.Bottom) - Y(dest.Top));
  W(X(dest.Right) - X(dest.Left));
  W(Y(dest.Top));
  W(X(dest.Left));
  body_.Bytes(DibHeader(part, 24));
  // At 24 bits there is no colour table, so the pixels follow the header directly. DIB rows are
  // padded to four bytes, which keeps the record even.
  body_.Bytes(DibBits(part, 24));
  End();
}

QByteArray TWmfWriter::Finish() {
  TByteWriter out;
  // Header and body in words, plus 3 for the end record. With just the three mapping records, 28
  // bytes, this is (18 + 28) / 2 + 3 = 26.
  const std::uint32_t words = std::uint32_t((WmfHeaderSize + body_.Size()) / 2 + 3);
  out.U16(1);  // in memory
  out.U16(WmfHeaderSize / 2);
  out.U16(0x0300);
  out.U32(words);
  out.U16(std::uint16_t(used_.size()));
  out.U32(maxRecord_);
  out.U16(0);
  out.Bytes(body_.Data());
  // Written by hand to out, so body_ stays as it was.
  out.U32(3);  // end of file
  out.U16(META_EOF);
  return out.Data();
}

}  // namespace

// Takes the records without a placeable header. The box gives the picture's extent in metafile
// units and inch the number of units to an inch.
HENHMETAFILE SetWinMetaFileBits(const QByteArray& bits, const TRect& box, int inch) {
  if (inch <= 0 || IsRectEmpty(box)) InvalidMetafile();
  const TSize pixels{MulDiv(box.Width(), TFont::PixelsPerInch, inch),
                     MulDiv(box.Height(), TFont::PixelsPerInch, inch)};
  // A box that is not empty can still round to zero pixels, which would leave nothing to map onto.
  if (pixels.cx <= 0 || pixels.cy <= 0) InvalidMetafile();
  TEmfWriter writer;
  // The box serves as the window until the metafile sets its own; the pixel size stays the target
  // throughout.
  TWmfReader(bits, writer, {box.TopLeft(), {box.Width(), box.Height()}, pixels}).Read();
  // The frame is in hundredths of a millimetre, 2540 to the inch: 2880 units at 1440 to the inch
  // give 5080.
  const TRect frame{0, 0, MulDiv(box.Width(), 2540, inch), MulDiv(box.Height(), 2540, inch)};
  return writer.Finish(frame, ScreenReference(), {});
}

QByteArray GetWinMetaFileBits(const TEnhMetafile& metafile, TSize box) {
  // The frame, not the bounds, is mapped onto the box, so margins around the drawing are kept. The
  // result carries no placeable header.
  TWmfWriter writer(FramePixels(metafile.Header()), box);
  DecodeEmf(metafile, writer);
  return writer.Finish();
}

}  // namespace qel
