// Field-level reading and writing of the stored cell and column records.
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "foundation/QelUtils.h"
#include "grid/model/CellStream.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Picture kinds by their first bytes.
std::uint32_t Le32(const QByteArray& b, int at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t Le16(const QByteArray& b, int at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

bool IsPlaceableMetafile(const QByteArray& b) {
  if (b.size() <= 22 || Le32(b, 0) != 0x9AC6CDD7u) return false;
  std::uint16_t sum = 0;
  for (int word = 0; word < 10; ++word) sum ^= Le16(b, word * 2);
  return sum == Le16(b, 20);
}

// The file extension that the picture's content calls for; empty when no known kind matches.
QString PictureExtension(const QByteArray& b) {
  if (b.size() > 14 && b.startsWith("BM")) return QStringLiteral(".bmp");
  if (b.size() > 2 && static_cast<std::uint8_t>(b[0]) == 0xFF &&
      static_cast<std::uint8_t>(b[1]) == 0xD8)
    return QStringLiteral(".jpg");
  if (b.size() > 6 && b.left(3).toUpper() == "GIF") return QStringLiteral(".gif");
  if (b.size() > 100 && Le32(b, 0) == 1 && Le32(b, 40) == 0x464D4520u)
    return QStringLiteral(".emf");
  if (IsPlaceableMetafile(b)) return QStringLiteral(".wmf");
  // Too short for an icon header: nothing is recognised.
  if (b.size() >= 6 && Le16(b, 2) <= 1) return QStringLiteral(".ico");
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStoredExtended

void TStoredExtended::SetValue(double value) {
  if (!SameBits(value, value_)) hasBytes_ = false;
  value_ = value;
}

void TStoredExtended::SetBytes(const TExtendedBytes& bytes) {
  value_ = DecodeExtended(bytes);
  bytes_ = bytes;
  hasBytes_ = true;
}

TExtendedBytes TStoredExtended::Bytes() const {
  return hasBytes_ ? bytes_ : EncodeExtended(value_);
}

// ---------------------------------------------------------------------------------------------
// TRecordWriter

void TRecordWriter::Bytes(const void* data, std::int64_t count) {
  if (count > 0) stream_->WriteBuffer(data, count);
}

void TRecordWriter::Int32(std::int32_t value) {
  const std::int32_t stored = qToLittleEndian(value);
  Bytes(&stored, sizeof stored);
}

void TRecordWriter::Int16(std::int16_t value) {
  const std::int16_t stored = qToLittleEndian(value);
  Bytes(&stored, sizeof stored);
}

void TRecordWriter::Double(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t stored = qToLittleEndian(bits);
  Bytes(&stored, sizeof stored);
}

void TRecordWriter::Extended(const TStoredExtended& value) {
  const TExtendedBytes bytes = value.Bytes();
  Bytes(bytes.data(), bytes.size());
}

void TRecordWriter::Text(const WideString& text) { SaveTextToStream(stream_, text); }

void TRecordWriter::Blob(const QByteArray& bytes) {
  Int32(static_cast<std::int32_t>(bytes.size()));
  Bytes(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------------------------------------
// TRecordReader

std::int64_t TRecordReader::Left() const {
  return std::max<std::int64_t>(0, stream_->Size() - stream_->Position());
}

bool TRecordReader::Take(void* data, std::int64_t count) {
  if (Left() < count) {
    stream_->Seek(0, soEnd);
    return false;
  }
  stream_->ReadBuffer(data, count);
  return true;
}

bool TRecordReader::Skip(std::int64_t count) {
  if (count < 0 || Left() < count) {
    stream_->Seek(0, soEnd);
    return false;
  }
  stream_->Seek(count, soCurrent);
  return true;
}

bool TRecordReader::TryBytes(int count, QByteArray& bytes) {
  QByteArray read(count, Qt::Uninitialized);
  if (!Take(read.data(), count)) return false;
  bytes = read;
  return true;
}

bool TRecordReader::TryInt32(std::int32_t& value) {
  std::int32_t stored;
  if (!Take(&stored, sizeof stored)) return false;
  value = qFromLittleEndian(stored);
  return true;
}

bool TRecordReader::TryInt16(std::int16_t& value) {
  std::int16_t stored;
  if (!Take(&stored, sizeof stored)) return false;
  value = qFromLittleEndian(stored);
  return true;
}

bool TRecordReader::TryByte(std::uint8_t& value) { return Take(&value, 1); }

bool TRecordReader::TryBoolean(bool& value) {
  std::uint8_t byte;
  if (!TryByte(byte)) return false;
  value = byte != 0;
  return true;
}

bool TRecordReader::TryDouble(double& value) {
  std::uint64_t stored;
  if (!Take(&stored, sizeof stored)) return false;
  const std::uint64_t bits = qFromLittleEndian(stored);
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool TRecordReader::TryExtended(TStoredExtended& value) {
  TExtendedBytes bytes;
  if (!Take(bytes.data(), bytes.size())) return false;
  value.SetBytes(bytes);
  return true;
}

bool TRecordReader::TryTextCount(std::int32_t& count) { return TryInt32(count); }

void TRecordReader::CheckCount(std::int32_t count) const {
  if (count > Left())
    throw EReadError(
        QStringLiteral("Stored field of %1 bytes runs past the end of the record").arg(count));
}

bool TRecordReader::TryTextBody(std::int32_t count, WideString& text) {
  if (count <= 0) {
    text.clear();
    return true;
  }
  CheckCount(count);
  // The persistent-text reader takes its own count, so it is given one in front of the body.
  QByteArray bytes(count, Qt::Uninitialized);
  stream_->ReadBuffer(bytes.data(), count);
  TMemoryStream counted;
  const std::int32_t stored = qToLittleEndian(count);
  counted.WriteBuffer(&stored, sizeof stored);
  counted.WriteBuffer(bytes.constData(), count);
  counted.SetPosition(0);
  text = LoadTextFromStream2(&counted, version_);
  return true;
}

bool TRecordReader::TryText(WideString& text) {
  std::int32_t count;
  return TryTextCount(count) && TryTextBody(count, text);
}

bool TRecordReader::TryBlob(QByteArray& bytes) {
  std::int32_t count;
  if (!TryInt32(count)) return false;
  CheckCount(count);
  bytes = count > 0 ? QByteArray(count, Qt::Uninitialized) : QByteArray();
  if (count > 0) stream_->ReadBuffer(bytes.data(), count);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Pictures: the graphic's own bytes, recognised again by their first bytes.

QByteArray StoredPictureBytes(TPicture& picture) {
  TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr || graphic->Width() < 1 || graphic->Height() < 1) return {};
  TMemoryStream bytes;
  graphic->SaveToStream(&bytes);
  return bytes.ToByteArray();
}

// The picture classes are chosen by file extension, so the bytes pass through a temporary file
// that exists only while the picture loads. A picture that does not load leaves the cell's as
// it was.
void LoadStoredPicture(TPicture& picture, const QByteArray& bytes) {
  const QString extension = PictureExtension(bytes);
  if (extension.isEmpty()) return;
  const QString file = GetTempFile(QString(), extension);
  try {
    TMemoryStream content;
    content.WriteBuffer(bytes.constData(), bytes.size());
    content.SaveToFile(file);
    picture.LoadFromFile(file);
  } catch (const EQelError&) {
  }
  DeleteFile(file);
}

// ---------------------------------------------------------------------------------------------
// Shared field rules

void CheckStoredOrdinal(unsigned value, int count) {
  if (value >= static_cast<unsigned>(count))
    throw EReadError(QStringLiteral("Stored record holds the invalid value %1").arg(value));
}

}  // namespace qel
