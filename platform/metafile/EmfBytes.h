#pragma once
// Little-endian reading and writing of metafile records. The reader checks every access
// against the bytes of the record it reads, so a length or count taken from a file can never
// reach past the data.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"

namespace qel::emf {

// The message of every malformed metafile.
inline const QString InvalidMetafileMessage = QStringLiteral("Metafile is not valid");
[[noreturn]] void InvalidMetafile();

class TByteReader {
 public:
  TByteReader(const QByteArray& data, qsizetype begin, qsizetype end)
      : data_(data), pos_(begin), begin_(begin), end_(end) {}

  qsizetype Left() const { return end_ - pos_; }
  qsizetype Offset() const { return pos_ - begin_; }
  // Moves to an offset from the start of the record.
  void Seek(qsizetype offset);
  void Skip(qsizetype count);
  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32();
  TRect RectL();       // four int32, right and bottom as stored
  TPoint PointL();
  QByteArray Bytes(qsizetype count);
  // count UTF-16 code units.
  QString Utf16(qsizetype count);
  // Raises unless count items of itemSize bytes are left.
  void Require(qsizetype count, qsizetype itemSize) const;

 private:
  const QByteArray& data_;
  qsizetype pos_;
  qsizetype begin_;
  qsizetype end_;
};

class TByteWriter {
 public:
  QByteArray& Data() { return data_; }
  const QByteArray& Data() const { return data_; }
  qsizetype Size() const { return data_.size(); }
  void U8(std::uint8_t v) { data_.append(char(v)); }
  void U16(std::uint16_t v);
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v);
  void RectL(const TRect& r);
  void PointL(TPoint p);
  void Bytes(const QByteArray& bytes) { data_.append(bytes); }
  void Zeros(qsizetype count) { data_.append(count, '\0'); }
  void PadTo4() { Zeros((4 - data_.size() % 4) % 4); }
  // Overwrites a 32-bit value written earlier.
  void PatchU32(qsizetype offset, std::uint32_t v);
  void PatchU16(qsizetype offset, std::uint16_t v);

 private:
  QByteArray data_;
};

// Device-independent bitmaps as metafiles carry them: a BITMAPINFOHEADER and bottom-up rows.
// Writes 32-bit rows (alpha kept in the fourth byte) or 24-bit ones.
QByteArray DibHeader(const QImage& image, int bitsPerPixel);
QByteArray DibBits(const QImage& image, int bitsPerPixel);
// Reads a DIB of 1, 4, 8, 24 or 32 bits per pixel (uncompressed) from its header and bits;
// raises for anything else or for bits shorter than the header announces.
QImage DibToImage(const QByteArray& header, const QByteArray& bits, bool keepAlpha);

}  // namespace qel::emf
