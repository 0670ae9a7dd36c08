#pragma once
// Byte streams. Read and Write never raise on a short transfer: they move what they can and
// answer the count. ReadBuffer and WriteBuffer insist on the full count and raise EReadError /
// EWriteError otherwise. Memory that runs out is no short transfer: a memory stream that cannot
// grow for it raises std::bad_alloc, so that whoever knows what the bytes were for (the file
// being saved) can say why it failed. Positions and sizes are 64-bit.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/Component.h"

class QFile;

namespace qel {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The older names of the same origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

class TStream : public TObject {
 public:
  // Answer the number of bytes moved, 0 at the end or on failure; a negative Count moves
  // nothing.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  // Answers the new position; raises EStreamError "Invalid stream position" for a position
  // before the start.
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  void ReadBuffer(void* Buffer, std::int64_t Count);
  void WriteBuffer(const void* Buffer, std::int64_t Count);

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
  virtual std::int64_t Size();
  // The base cannot resize and raises EStreamError.
  virtual void SetSize(std::int64_t NewSize);

  // Copies Count bytes from Source's position into this stream; Count 0 copies the whole of
  // Source from its start. Raises EReadError when Source has fewer bytes. Answers the count.
  std::int64_t CopyFrom(TStream* Source, std::int64_t Count);
};

// A stream held in memory. Writing past the end grows it; a gap left by seeking past the end
// and writing reads as zero bytes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  // TStream::WriteBuffer, without the virtual call while the bytes fit in what is reserved:
  // record writers put many fields of a few bytes each.
  void WriteBuffer(const void* Buffer, std::int64_t Count) {
    if (Count > 0 && position_ <= size_ && Count <= room_ - position_) {
      std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
      position_ += Count;
      size_ = std::max(size_, position_);
    } else {
      TStream::WriteBuffer(Buffer, Count);
    }
  }
  // TStream::ReadBuffer, likewise without the virtual call while the bytes are there.
  void ReadBuffer(void* Buffer, std::int64_t Count) {
    if (Count >= 0 && Count <= size_ - position_) {
      std::memcpy(Buffer, data_.constData() + position_, static_cast<size_t>(Count));
      position_ += Count;
    } else {
      TStream::ReadBuffer(Buffer, Count);
    }
  }
  // The bytes from the position to the end; none when the position is past it.
  std::int64_t Left() const { return std::max<std::int64_t>(0, size_ - position_); }
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return size_; }
  void SetSize(std::int64_t NewSize) override;

  // The bytes, Size() of them; valid until the stream next grows or is cleared.
  void* Memory() { return data_.data(); }
  const void* Memory() const { return data_.constData(); }
  QByteArray ToByteArray() const;
  // The bytes handed over without a copy, holding no more room than they need; the stream is
  // left empty.
  QByteArray TakeByteArray();
  // Bytes taken over as the whole content, without a copy, the position at their end: the
  // stream is as if they had been written to it empty.
  void TakeBytes(QByteArray Bytes);
  // The bytes the stream holds room for: more may be reserved as address space alone.
  std::int64_t Capacity() const { return room_; }
  // Takes room for NewCapacity bytes without changing the size; never shrinks. Raises
  // EStreamError for more than a stream can hold, std::bad_alloc when the memory cannot be had.
  void SetCapacity(std::int64_t NewCapacity) { Reserve(NewCapacity); }
  void Clear();

  // Replace the content with the whole of Stream (or the file) and set the position to 0.
  // On failure the stream keeps its former content.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const QString& FileName);
  // Write the whole content; SaveToFile replaces the file atomically.
  void SaveToStream(TStream* Stream) const;
  void SaveToFile(const QString& FileName) const;

 protected:
  // A stream whose content is Bytes.
  explicit TMemoryStream(QByteArray Bytes) : data_(std::move(Bytes)), room_(data_.size()), size_(data_.size()) {}

 private:
  void Reserve(std::int64_t NewCapacity);
  // Room up to End for a write, geometrically grown.
  void GrowForWrite(std::int64_t End);
  // Room up to End within the block, its pages mapped a little beyond End.
  void MapAhead(std::int64_t End);

  // Shared with the byte arrays a string stream was made from or handed out, until either side
  // writes. Set to a size, a large one grows in place (realloc); grown by writes, a large one is
  // reserved as address space far beyond its bytes and mapped as they come (GrowForWrite).
  QByteArray data_;
  // The stream's room: the first bytes of data_, the rest being reserved address space.
  std::int64_t room_ = 0;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

// File open modes: one access mode, optionally or-ed with a share mode. Share modes are
// accepted for compatibility and have no effect.
enum : std::uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  // Creates the file or empties an existing one, open for reading and writing.
  fmCreate = 0xFF00,
};

class TFileStream : public TStream {
 public:
  // Raises EFCreateError "Cannot create file "<name>". <reason>" or EFOpenError
  // "Cannot open file "<name>". <reason>".
  TFileStream(const QString& FileName, std::uint16_t Mode);
  ~TFileStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t NewSize) override;

  const QString& FileName() const { return fileName_; }
  // The POSIX file descriptor.
  int Handle() const;

 private:
  QString fileName_;
  std::unique_ptr<QFile> file_;
};

// A memory stream built from, and read back as, a byte string.
class TStringStream : public TMemoryStream {
 public:
  // Reads AString's bytes where they are: they are copied only once the stream is written.
  explicit TStringStream(const QByteArray& AString = {});
  QByteArray DataString() const { return ToByteArray(); }
};

}  // namespace qel
