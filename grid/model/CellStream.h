#pragma once
// Building blocks of the stored cell and column records: little-endian fields written and read
// one by one. A record may end early (older versions wrote fewer fields) or be damaged, so the
// reader answers whether each field came whole and never uses a value it did not read.
#include <QByteArray>
#include <QtEndian>
#include <QSysInfo>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "grid/model/GridTypes.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace qel {

class TFont;
class TPicture;

// An 80-bit extended value of a stored record. The decoded double cannot hold every extended
// value, so the ten bytes read are kept and written back for as long as the value stays the
// one they decode to; a record written elsewhere then survives a re-save byte for byte.
class TStoredExtended {
 public:
  TStoredExtended(double value = 0) : value_(value) {}

  double Value() const { return value_; }
  // A different value (bit for bit) forgets the stored bytes.
  void SetValue(double value);
  void SetBytes(const TExtendedBytes& bytes);
  TExtendedBytes Bytes() const;

 private:
  double value_;
  TExtendedBytes bytes_{};
  bool hasBytes_ = false;
};

// The field encodings of the stored records (little-endian), over the byte sink Sink, which
// takes them through its Bytes(data, count).
template <typename Sink>
class TFieldWriter {
 public:
  void Tag(const char (&tag)[5]) { Put(tag, 4); }
  void Int32(std::int32_t value) {
    const std::int32_t stored = qToLittleEndian(value);
    Put(&stored, sizeof stored);
  }
  void Int16(std::int16_t value) {
    const std::int16_t stored = qToLittleEndian(value);
    Put(&stored, sizeof stored);
  }
  void Byte(std::uint8_t value) { Put(&value, 1); }
  void Boolean(bool value) { Byte(value ? 1 : 0); }
  void Double(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t stored = qToLittleEndian(bits);
    Put(&stored, sizeof stored);
  }
  void Extended(const TStoredExtended& value) {
    const TExtendedBytes bytes = value.Bytes();
    Put(bytes.data(), bytes.size());
  }
  // A persistent text: int32 byte count, then UTF-16LE (the text's own units on a
  // little-endian machine).
  void Text(const WideString& text) {
    Int32(static_cast<std::int32_t>(text.size() * 2));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      Put(text.constData(), text.size() * 2);
    } else {
      const QByteArray units = WideToUtf16Le(text);
      Put(units.constData(), units.size());
    }
  }
  // int32 N, then N raw bytes.
  void Blob(const QByteArray& bytes) {
    Int32(static_cast<std::int32_t>(bytes.size()));
    Put(bytes.constData(), bytes.size());
  }

 private:
  void Put(const void* data, std::int64_t count) { static_cast<Sink*>(this)->Bytes(data, count); }
};

// Writes the fields straight into a stream.
class TRecordWriter : public TFieldWriter<TRecordWriter> {
 public:
  explicit TRecordWriter(TStream* stream);

  // Inline, so that a field of a few bytes is a plain store into a stream held in memory.
  void Bytes(const void* data, std::int64_t count) {
    if (count <= 0) return;
    if (memory_)
      memory_->WriteBuffer(data, count);
    else
      stream_->WriteBuffer(data, count);
  }

 private:
  TStream* stream_;
  TMemoryStream* memory_;  // the same stream when it is held in memory
};

// Collects the fields of one record in memory, to be written to a stream at once: a record has
// a hundred fields of a few bytes each, and each write to a stream costs far more than its bytes.
class TRecordBytes : public TFieldWriter<TRecordBytes> {
 public:
  TRecordBytes() = default;
  TRecordBytes(const TRecordBytes&) = delete;
  TRecordBytes& operator=(const TRecordBytes&) = delete;

  void Bytes(const void* data, std::int64_t count) {
    if (count <= 0) return;
    if (count > end_ - at_) Grow(count);
    std::memcpy(at_, data, static_cast<size_t>(count));
    at_ += count;
  }
  const char* Data() const { return begin_; }
  std::int64_t Size() const { return at_ - begin_; }
  // Empty again; the memory stays for the next record.
  void Clear() { at_ = begin_; }
  // The whole of Stream becomes these bytes, its position at the start.
  void ReplaceContent(TStream* Stream) const;

 private:
  void Grow(std::int64_t count);

  // Most records fit here; a longer one moves to heap_.
  std::array<char, 1024> local_;
  std::vector<char> heap_;
  char* begin_ = local_.data();
  char* at_ = begin_;
  char* end_ = begin_ + local_.size();
};

// The four bytes that open a record or a part of one.
struct TRecordTag {
  char Bytes[4] = {};
  bool Is(const char (&tag)[5]) const { return std::memcmp(Bytes, tag, 4) == 0; }
};

// Reads fields of a record, from a stream or straight from bytes in memory. Every Try* answers
// false, with the rest of the stream counted as consumed, when the field is not there whole (an
// older, shorter record); the out value is then untouched. A count that announces more bytes
// than are left is damage, not age, and raises EReadError before anything is allocated.
class TRecordReader {
 public:
  TRecordReader(TStream* stream, int version);
  // Reads Bytes, which must outlive the reader, where they lie: a field is then a copy of a few
  // bytes, with no stream in between.
  TRecordReader(QByteArrayView bytes, int version);

  // The stream read; none for bytes.
  TStream* Stream() const { return stream_; }
  int Version() const { return version_; }
  std::int64_t Left() const;
  // How many of the bytes were read or skipped; nothing for a stream.
  std::int64_t Consumed() const { return at_ - begin_; }
  bool Skip(std::int64_t count);
  bool TryBytes(int count, QByteArray& bytes);
  // Count bytes into Data, which has room for them.
  bool TryRaw(void* data, std::int64_t count) { return Take(data, count); }
  bool TryTag(TRecordTag& tag) { return TryRaw(tag.Bytes, sizeof tag.Bytes); }
  // Inline, as the writer's fields are: a record is read field by field, a few bytes each.
  bool TryInt32(std::int32_t& value) {
    std::int32_t stored;
    if (!Take(&stored, sizeof stored)) return false;
    value = qFromLittleEndian(stored);
    return true;
  }
  bool TryInt16(std::int16_t& value);
  bool TryByte(std::uint8_t& value) { return Take(&value, 1); }
  bool TryBoolean(bool& value) {
    std::uint8_t byte;
    if (!TryByte(byte)) return false;
    value = byte != 0;
    return true;
  }
  bool TryDouble(double& value);
  bool TryExtended(TStoredExtended& value);
  bool TryTextCount(std::int32_t& count);
  // The text behind a count already read (empty for a count of 0 or below), by the
  // persistent-text rules of the reader's document version.
  bool TryTextBody(std::int32_t count, WideString& text);
  bool TryText(WideString& text);
  // int32 N then N bytes; N of 0 or below gives empty bytes.
  bool TryBlob(QByteArray& bytes);

 private:
  bool Take(void* data, std::int64_t count) {
    if (count > end_ - at_) return TakeFromStream(data, count);
    std::memcpy(data, at_, static_cast<size_t>(count));
    at_ += count;
    return true;
  }
  // Take's way for a stream, and for a field cut short.
  bool TakeFromStream(void* data, std::int64_t count);
  void CheckCount(std::int32_t count) const;

  TStream* stream_ = nullptr;
  TMemoryStream* memory_ = nullptr;  // the same stream when it is held in memory
  // The bytes read directly; none (an empty range) for a stream.
  const char* begin_;
  const char* at_;
  const char* end_;
  int version_;
};

// A stored ordinal of an enumeration of Count values; any other value is damage and raises
// EReadError.
void CheckStoredOrdinal(unsigned value, int count);
template <typename Enum>
Enum StoredOrdinal(unsigned value, int count) {
  CheckStoredOrdinal(value, count);
  return static_cast<Enum>(value);
}

// A stored physical width or height in Unit: finite, and its size in pixels is an int; any
// other value is damage and raises EReadError.
void CheckStoredPhysicalSize(double value, TUnitType unit);

// A picture as records store it: the bytes its graphic saves, when it holds an image of at
// least 1 x 1 pixel; empty otherwise (a GIF of a screen without frames holds none).
QByteArray StoredPictureBytes(TPicture& picture);
// Loads stored picture bytes into Picture, of the registered picture class that their first
// bytes call for. Bytes of no known kind, or that do not load and save again, raise EReadError
// and leave the picture as it was.
void LoadStoredPicture(TPicture& picture, const QByteArray& bytes);

}  // namespace qel
