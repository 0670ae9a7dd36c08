#pragma once
// Little-endian reading and writing of metafile records. The reader checks every access
// against the bytes of the record it reads, so a length or count taken from a file can never
// reach past the data.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"

// Only named here: the library above the platform sees metafiles without QtGui.
class QImage;

namespace qel::emf {

// The message of every malformed metafile.
inline const QString InvalidMetafileMessage = QStringLiteral("Metafile is not valid");
[[noreturn]] void InvalidMetafile();

class TByteReader {
 public:
  TByteReader(const QByteArray& data, qsizetype begin, qsizetype end)
      : data_(data), pos_(begin), begin_(begin), end_(end) {}

  qsizetype Left() const { return end_ - pos_; }
  // Raises unless count items of itemSize bytes are left.
  void Require(qsizetype count, qsizetype itemSize) const {
    if (count < 0 || itemSize < 0 || (itemSize > 0 && count > Left() / itemSize)) InvalidMetafile();
  }
  qsizetype Offset() const { return pos_ - begin_; }
  // Moves to an offset from the start of the record.
  void Seek(qsizetype offset);
  void Skip(qsizetype count);
  std::uint8_t U8() { return std::uint8_t(Fixed(1)[0]); }
  std::uint16_t U16() {
    const auto* b = reinterpret_cast<const std::uint8_t*>(Fixed(2));
    return std::uint16_t(b[0] | (b[1] << 8));
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    const auto* b = reinterpret_cast<const std::uint8_t*>(Fixed(4));
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32();
  TRect RectL();       // four int32, right and bottom as stored
  TPoint PointL();
  QByteArray Bytes(qsizetype count);
  // count UTF-16 code units.
  QString Utf16(qsizetype count);

 private:
  // The next count bytes, checked against the end.
  const char* Fixed(qsizetype count) {
    if (count > Left()) InvalidMetafile();
    const char* p = data_.constData() + pos_;
    pos_ += count;
    return p;
  }

  const QByteArray& data_;
  qsizetype pos_;
  qsizetype begin_;
  qsizetype end_;
};

class TByteWriter {
 public:
  QByteArray Data() const { return QByteArray(data_.data(), qsizetype(data_.size())); }
  // Appends the bytes written to Target, which a caller joining several writers has sized.
  void AppendTo(QByteArray& Target) const { Target.append(data_.data(), qsizetype(data_.size())); }
  qsizetype Size() const { return qsizetype(data_.size()); }
  void U8(std::uint8_t v) { data_.push_back(char(v)); }
  void U16(std::uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    data_.append(b, 2);
  }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U32(std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    data_.append(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v);
  void RectL(const TRect& r);
  void PointL(TPoint p);
  void Bytes(const QByteArray& bytes) { data_.append(bytes.constData(), size_t(bytes.size())); }
  void Zeros(qsizetype count) { data_.append(size_t(count), '\0'); }
  void PadTo4() { Zeros((4 - Size() % 4) % 4); }
  // Overwrites a 32-bit value written earlier.
  void PatchU32(qsizetype offset, std::uint32_t v);
  void PatchU16(qsizetype offset, std::uint16_t v);

 private:
  // A standard string grows faster than a byte array by the small pieces records are made of.
  std::string data_;
};

// Device-independent bitmaps as metafiles carry them: a BITMAPINFOHEADER and bottom-up rows.
// Writes 32-bit rows (alpha kept in the fourth byte) or 24-bit ones.
QByteArray DibHeader(const QImage& image, int bitsPerPixel);
QByteArray DibBits(const QImage& image, int bitsPerPixel);
// Reads a DIB of 1, 4, 8, 24 or 32 bits per pixel (uncompressed) from its header and bits;
// raises for anything else or for bits shorter than the header announces.
QImage DibToImage(const QByteArray& header, const QByteArray& bits, bool keepAlpha);

}  // namespace qel::emf
