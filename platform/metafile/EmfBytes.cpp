/*
 * Turns raw bytes into metafile values and back, and images into uncompressed DIBs and back. The
 * reader and writer work through a position, so values must be read in the order they are stored.
 * DibHeader and DibBits describe one bitmap between them and need the same image and depth.
 * DibToImage takes such a pair, and also palette depths and top-down rows. Malformed input ends in
 * the exception of InvalidMetafile.
 */
#include "platform/metafile/EmfBytes.h"

#include <QImage>
#include <cstring>
#include <vector>

namespace qel::emf {

// The checks below rely on this never returning: the code after them goes on as if the test had
// passed.
void InvalidMetafile() { throw EInvalidGraphic(InvalidMetafileMessage); }

// Offsets count from begin_, not from the start of data_. The end itself is a valid position, with
// nothing left to read.
void TByteReader::Seek(qsizetype offset) {
  if (offset < 0 || offset > end_ - begin_) InvalidMetafile();
  pos_ = begin_ + offset;
}

void TByteReader::Skip(qsizetype count) {
  Require(count, 1);
  pos_ += count;
}

float TByteReader::F32() {
  const std::uint32_t bits = U32();
  float value;
  // Copies the bit pattern; a cast from the integer would convert its numeric value instead.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TRect TByteReader::RectL() {
  TRect r;
  r.Left = I32();
  r.Top = I32();
  r.Right = I32();
  r.Bottom = I32();
  return r;
}

TPoint TByteReader::PointL() {
  const int x = I32();
  return {x, I32()};
}

QByteArray TByteReader::Bytes(qsizetype count) {
  // mid() shortens a range that runs past the end, so the count is checked first.
  Require(count, 1);
  QByteArray bytes = data_.mid(pos_, count);
  pos_ += count;
  return bytes;
}

// count is in UTF-16 units of two bytes, so a surrogate pair counts as two.
QString TByteReader::Utf16(qsizetype count) {
  Require(count, 2);
  QString text(count, Qt::Uninitialized);
  for (qsizetype i = 0; i < count; ++i) text[i] = QChar(U16());
  return text;
}

void TByteWriter::F32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void TByteWriter::RectL(const TRect& r) {
  I32(r.Left);
  I32(r.Top);
  I32(r.Right);
  I32(r.Bottom);
}

void TByteWriter::PointL(TPoint p) {
  I32(p.X);
  I32(p.Y);
}

// Overwrites four bytes at offset, lowest first: 0x01020304 becomes 04 03 02 01.
void TByteWriter::PatchU32(qsizetype offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) data_[size_t(offset + i)] = char(v >> (8 * i));
}

void TByteWriter::PatchU16(qsizetype offset, std::uint16_t v) {
  data_[size_t(offset)] = char(v);
  data_[size_t(offset + 1)] = char(v >> 8);
}

namespace {

constexpr int BitmapInfoHeaderSize = 40;
constexpr std::uint32_t BI_RGB = 0;

// Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which take 3 units or 12
// bytes.
qsizetype RowBytes(qsizetype width, int bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

QByteArray DibHeader(const QImage& image, int bitsPerPixel) {
  TByteWriter w;
  w.U32(BitmapInfoHeaderSize);
  w.I32(image.width());
  w.I32(image.height());  // bottom-up
  w.U16(1);
  w.U16(std::uint16_t(bitsPerPixel));
  w.U32(BI_RGB);
  w.U32(std::uint32_t(RowBytes(image.width(), bitsPerPixel) * image.height()));
  w.I32(3780);  // 96 dpi in pixels per metre
  w.I32(3780);
  w.U32(0);
  w.U32(0);
  return w.Data();
}

// Writes three or four bytes a pixel, so bitsPerPixel must be 24 or 32. The zero fill leaves the
// row padding defined.
QByteArray DibBits(const QImage& image, int bitsPerPixel) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const qsizetype rowBytes = RowBytes(argb.width(), bitsPerPixel);
  QByteArray bits(rowBytes * argb.height(), '\0');
  for (int y = 0; y < argb.height(); ++y) {
    // The last image row goes first, matching the positive height in DibHeader.
    const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(argb.height() - 1 - y));
    char* row = bits.data() + qsizetype(y) * rowBytes;
    for (int x = 0; x < argb.width(); ++x) {
      char* px = row + x * (bitsPerPixel / 8);
      px[0] = char(qBlue(source[x]));
      px[1] = char(qGreen(source[x]));
      px[2] = char(qRed(source[x]));
      if (bitsPerPixel == 32) px[3] = char(qAlpha(source[x]));
    }
  }
  return bits;
}

namespace {

struct DibInfo {
  int width = 0;
  int height = 0;  // negative: top-down
  int bits = 0;
  std::vector<QRgb> colors;
};

DibInfo ReadDibHeader(const QByteArray& header) {
  TByteReader r(header, 0, header.size());
  const std::uint32_t size = r.U32();
  if (size < BitmapInfoHeaderSize || size > std::uint32_t(header.size())) InvalidMetafile();
  DibInfo info;
  info.width = r.I32();
  info.height = r.I32();
  r.U16();  // planes
  info.bits = r.U16();
  const std::uint32_t compression = r.U32();
  // Passes over the image size and the two resolutions.
  r.Skip(12);
  std::uint32_t used = r.U32();
  const bool indexed = info.bits == 1 || info.bits == 4 || info.bits == 8;
  const bool direct = info.bits == 24 || info.bits == 32;
  if (compression != BI_RGB || (!indexed && !direct)) InvalidMetafile();
  // INT32_MIN has no positive counterpart, so DibToImage could not negate it.
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) InvalidMetafile();
  if (indexed) {
    // Zero stands for a full palette, and larger counts are cut to it: 16 colours at 4 bits.
    if (used == 0 || used > (1u << info.bits)) used = 1u << info.bits;
    // The palette follows the header's stated size, which may exceed 40 bytes.
    r.Seek(size);
    r.Require(used, 4);
    for (std::uint32_t i = 0; i < used; ++i) {
      // Separate declarations fix the reading order, which function arguments would not.
      const int blue = r.U8(), green = r.U8(), red = r.U8();
      r.U8();
      info.colors.push_back(qRgb(red, green, blue));
    }
  }
  return info;
}

QRgb DibPixel(const DibInfo& info, const char* row, int x, bool keepAlpha) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
  if (info.bits == 24 || info.bits == 32) {
    const std::uint8_t* px = bytes + x * (info.bits / 8);
    const int alpha = info.bits == 32 && keepAlpha ? px[3] : 255;
    return qRgba(px[2], px[1], px[0], alpha);
  }
  const int perByte = 8 / info.bits;
  // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
  const int shift = 8 - info.bits * (x % perByte + 1);
  const unsigned index = (bytes[x / perByte] >> shift) & ((1u << info.bits) - 1);
  // A short palette may lack the index; such pixels become black.
  return index < info.colors.size() ? info.colors[index] : qRgb(0, 0, 0);
}

}  // namespace

QImage DibToImage(const QByteArray& header, const QByteArray& bits, bool keepAlpha) {
  const DibInfo info = ReadDibHeader(header);
  const int height = info.height < 0 ? -info.height : info.height;
  const qsizetype rowBytes = RowBytes(info.width, info.bits);
  // Dividing avoids a product that could overflow; surplus bytes are accepted.
  if (rowBytes <= 0 || bits.size() / rowBytes < height) InvalidMetafile();
  QImage image(info.width, height, QImage::Format_ARGB32);
  // QImage is null when its memory cannot be allocated.
  if (image.isNull()) InvalidMetafile();
  for (int y = 0; y < height; ++y) {
    const int sourceRow = info.height < 0 ? y : height - 1 - y;
    const char* row = bits.constData() + sourceRow * rowBytes;
    auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < info.width; ++x) target[x] = DibPixel(info, row, x, keepAlpha);
  }
  return image;
}

}  // namespace qel::emf
