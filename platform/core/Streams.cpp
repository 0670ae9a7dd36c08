#include "platform/core/Streams.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/HugePages.h"
#include "platform/core/Files.h"

namespace qel {

namespace {

[[noreturn]] void RaiseInvalidPosition() {
  throw EStreamError(QStringLiteral("Invalid stream position"));
}

// Position + Offset, refusing results before the start and beyond the 64-bit range.
std::int64_t OffsetPosition(std::int64_t base, std::int64_t offset) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(base, offset, &result) || result < 0) RaiseInvalidPosition();
  return result;
}

constexpr std::int64_t kCopyChunk = 64 * 1024;

}  // namespace

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  if (Count < 0) throw EReadError(QStringLiteral("Stream read error"));
  auto* target = static_cast<char*>(Buffer);
  // A stream may hand out fewer bytes than asked even before its end; keep asking.
  while (Count > 0) {
    const std::int64_t done = Read(target, Count);
    if (done <= 0) throw EReadError(QStringLiteral("Stream read error"));
    target += done;
    Count -= done;
  }
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count < 0) throw EWriteError(QStringLiteral("Stream write error"));
  const auto* source = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const std::int64_t done = Write(source, Count);
    if (done <= 0) throw EWriteError(QStringLiteral("Stream write error"));
    source += done;
    Count -= done;
  }
}

std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {
  throw EStreamError(QStringLiteral("%1 cannot change its size").arg(ClassName()));
}

std::int64_t TStream::CopyFrom(TStream* Source, std::int64_t Count) {
  if (Count < 0) throw EReadError(QStringLiteral("Stream read error"));
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  std::vector<char> buffer(static_cast<size_t>(std::min(Count, kCopyChunk)));
  for (std::int64_t left = Count; left > 0;) {
    const std::int64_t chunk = std::min(left, kCopyChunk);
    Source->ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    left -= chunk;
  }
  return Count;
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::uintptr_t kSmallPage = std::uintptr_t{1} << 12;
constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
// Room a stream hands out unused with its bytes: a block's rounding at most.
constexpr qsizetype kSpareRoom = 8192;
// The least address space a large block written piece by piece reserves, and how many times
// what is written a new reservation holds: each new one takes what was written over into fresh
// pages, which the kernel clears first, so a block that keeps growing moves rarely.
constexpr std::int64_t kReservedRoom = std::int64_t{64} << 20;
constexpr std::int64_t kReservationGrowth = 8;
// The most a large block maps ahead of its writes: what lies beyond its last byte is cleared for
// nothing.
constexpr std::int64_t kMostMappedAhead = std::int64_t{16} << 20;
// The most bytes a stream may hold: a byte array holds at most the largest qsizetype less its
// header. Below it, the room computed for a growth cannot overflow.
constexpr std::int64_t kMostBytes = std::numeric_limits<qsizetype>::max() / 2;

void AdviseHugePageRange(std::uintptr_t Start, std::uintptr_t End) {
  if (End > Start) madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
}

// The whole small pages of [Start, Start + Bytes), mapped writable at once.
void MapPagesForWriting(void* Start, std::size_t Bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(Start);
  const std::uintptr_t first = (start + kSmallPage - 1) & ~(kSmallPage - 1);
  const std::uintptr_t end = (start + Bytes) & ~(kSmallPage - 1);
#ifdef MADV_POPULATE_WRITE
  if (Bytes >= kHugePage && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

void AdviseHugePages(QByteArray& Block) {
  // The allocator's block: the array's header, then its bytes.
  if (Block.capacity() >= static_cast<qsizetype>(kHugePage)) AdviseHugePages(Block.data_ptr().d_ptr());
}

void AdviseHugePages(void* Block) {
  if (!Block || malloc_usable_size(Block) < kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(Block);
  const std::uintptr_t end = start + malloc_usable_size(Block);
  // A block with a mapping of its own starts two words (the allocator's chunk head) into its
  // first page and ends where the mapping ends, on a page boundary.
  const std::uintptr_t mapping = start & ~(kSmallPage - 1);
  if (start - mapping == 2 * sizeof(std::size_t) && end % kSmallPage == 0) {
    AdviseHugePageRange(mapping, end);
    return;
  }
  // Within the allocator's heap only the whole huge pages inside the block are the block's.
  AdviseHugePageRange((start + kHugePage - 1) & ~(kHugePage - 1), end & ~(kHugePage - 1));
}

void PrepareToFill(QByteArray& Block, qsizetype End, qsizetype From) {
  AdviseHugePages(Block);
  End = std::min(End, Block.capacity());
  if (From >= 0 && End > From) MapPagesForWriting(Block.data() + From, std::size_t(End - From));
}

void PrepareToFill(void* Block, std::size_t Bytes) {
  AdviseHugePages(Block);
  if (Block) MapPagesForWriting(Block, std::min(Bytes, malloc_usable_size(Block)));
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
  if (Count <= 0 || position_ >= size_) return 0;
  const std::int64_t done = std::min(Count, size_ - position_);
  std::memcpy(Buffer, data_.constData() + position_, static_cast<size_t>(done));
  position_ += done;
  return done;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  std::int64_t end = 0;
  if (__builtin_add_overflow(position_, Count, &end)) return 0;
  if (end > room_) {
    try {
      GrowForWrite(end);
    } catch (const EStreamError&) {
      return 0;  // more than a stream can hold: nothing written
    }
  }
  // Records are written a few bytes at a time: only a gap left by seeking past the end needs
  // clearing, the rest is overwritten at once.
  if (position_ > size_) std::fill(data_.begin() + size_, data_.begin() + position_, 0);
  std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
  position_ = end;
  size_ = std::max(size_, end);
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : size_;
  position_ = OffsetPosition(base, Offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0)
    throw EStreamError(QStringLiteral("Invalid stream size (%1)").arg(NewSize));
  Reserve(NewSize);
  // Bytes between the old and the new end may hold data from before a shrink: a grown
  // stream reads as zeros there.
  if (NewSize > size_) std::fill(data_.begin() + size_, data_.begin() + NewSize, 0);
  size_ = NewSize;
  position_ = std::min(position_, size_);
}

void TMemoryStream::Reserve(std::int64_t NewCapacity) {
  if (NewCapacity <= room_) return;
  if (NewCapacity <= data_.size()) {  // within the reserved address space: its pages fault in
    room_ = NewCapacity;
    return;
  }
  if (NewCapacity > kMostBytes)
    throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
  // Whole 8 KB blocks, and at least half as much again, so that writing a large stream in
  // small pieces copies it a logarithmic number of times.
  constexpr std::int64_t kBlock = 8192;
  const std::int64_t rounded = (NewCapacity + kBlock - 1) / kBlock * kBlock;
  const std::int64_t grown = data_.size() + data_.size() / 2;
  try {
    data_.resize(std::max(rounded, grown));
    AdviseHugePages(data_);
  } catch (const std::bad_alloc&) {
    data_.resize(NewCapacity);  // the least room, or std::bad_alloc
  }
  room_ = data_.size();
}

// Room up to End for a write. A small block grows as Reserve grows it, the room a growth adds
// mapped at once (see PrepareToFill). A large one is reserved as address space, kReservationGrowth
// times what is written and never less than kReservedRoom: such a reservation takes no memory
// until its pages are touched, so a block grows in it without being copied, and its pages are
// mapped in huge pages a little ahead of the writes (MapAhead), so that only what is written,
// and the next few megabytes, is ever taken. Mapped page by page as they were written, 35 MB
// took 160-200 ms on a virtual machine; in huge pages, 15-40 ms. Reserving twice what was written,
// a plain document of 337 MiB moved three times, so that its save cleared 816 MiB of fresh pages
// and copied 448 MiB; clearing pages was nearly half of the save's time.
void TMemoryStream::GrowForWrite(std::int64_t End) {
  if (End <= data_.size()) return MapAhead(End);
  const std::int64_t mapped = room_;
  // A reservation kReservationGrowth times as large as the end of a write far past the end of
  // the stream (seeking allows any position) cannot be had: such a write takes the least room or
  // none.
  if (End > kMostBytes / kReservationGrowth) return Reserve(End);
  if (mapped < static_cast<std::int64_t>(kHugePage)) {
    Reserve(End);
    PrepareToFill(data_, data_.size(), mapped);
    return;
  }
  QByteArray reserved;
  try {
    // A whole number of huge pages with the allocator's and the array's headers, within the
    // first small page: the mapping then lines up with huge pages where the kernel can.
    constexpr auto huge = static_cast<std::int64_t>(kHugePage);
    const std::int64_t pages = (std::max(kReservationGrowth * End, kReservedRoom) + huge - 1) / huge;
    reserved = QByteArray(pages * huge - static_cast<std::int64_t>(kSmallPage), Qt::Uninitialized);
  } catch (const std::bad_alloc&) {
    return Reserve(End);  // the least room, or std::bad_alloc
  }
  AdviseHugePages(reserved);
  data_.swap(reserved);
  room_ = 0;
  MapAhead(std::max(End, size_));
  std::memcpy(data_.data(), reserved.constData(), static_cast<size_t>(size_));
}

// Maps the block's pages from the room's end to End and a little further (an eighth of End, at
// least a huge page and at most kMostMappedAhead), up to a huge page boundary: one request per
// few megabytes written.
void TMemoryStream::MapAhead(std::int64_t End) {
  const auto start = reinterpret_cast<std::uintptr_t>(data_.constData());
  const std::int64_t ahead = std::clamp(End / 8, static_cast<std::int64_t>(kHugePage), kMostMappedAhead);
  const std::uintptr_t boundary = (start + std::uintptr_t(End + ahead) + kHugePage - 1) & ~(kHugePage - 1);
  const std::int64_t room = std::min<std::int64_t>(data_.size(), std::int64_t(boundary - start));
  PrepareToFill(data_, room, room_);
  room_ = room;
}

QByteArray TMemoryStream::ToByteArray() const {
  return size_ == data_.size() ? data_ : QByteArray(data_.constData(), size_);
}

QByteArray TMemoryStream::TakeByteArray() {
  QByteArray bytes = std::exchange(data_, QByteArray());
  bytes.truncate(size_);
  // The room grown ahead of the writes goes back: the bytes may be kept long (on the clipboard,
  // say), and a large block gives its unused pages and reserved address space back without
  // being copied (the allocator shrinks its mapping where it lies).
  if (bytes.capacity() - size_ > kSpareRoom) bytes.squeeze();
  room_ = 0;
  size_ = 0;
  position_ = 0;
  return bytes;
}

void TMemoryStream::TakeBytes(QByteArray Bytes) {
  data_ = std::move(Bytes);
  room_ = size_ = position_ = data_.size();
}

void TMemoryStream::Clear() {
  data_ = QByteArray();
  room_ = 0;
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const std::int64_t count = Stream->Size();
  // Read into a fresh buffer so that a failing source leaves this stream as it was.
  TMemoryStream loaded;
  loaded.SetSize(count);
  Stream->ReadBuffer(loaded.data_.data(), count);
  data_.swap(loaded.data_);
  room_ = loaded.room_;
  size_ = count;
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* Stream) const { Stream->WriteBuffer(data_.constData(), size_); }

void TMemoryStream::SaveToFile(const QString& FileName) const {
  AtomicReplaceFile(FileName, [this](TStream& stream) { SaveToStream(&stream); });
}

TStringStream::TStringStream(const QByteArray& AString) : TMemoryStream(AString) {}

// ---------------------------------------------------------------------------------------------

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens with the exact POSIX semantics the modes promise (fmOpenWrite neither creates nor
// truncates); answers the descriptor or -1 with errno set.
int OpenDescriptor(const QString& fileName, std::uint16_t mode) {
  int flags = O_CLOEXEC;
  if (mode >= fmCreate) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 0x3) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: errno = EINVAL; return -1;
    }
  }
  const int fd = ::open(QFile::encodeName(fileName).constData(), flags, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace

TFileStream::TFileStream(const QString& FileName, std::uint16_t Mode)
    : fileName_(FileName), file_(std::make_unique<QFile>()) {
  const bool creating = Mode >= fmCreate;
  const int fd = OpenDescriptor(FileName, Mode);
  if (fd < 0) {
    const QString reason = SystemReason(errno);
    if (creating)
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, reason));
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, reason));
  }
  // Reads go through Qt's buffer; writes go straight to the file so that a failure (a full
  // disk) shows in the Write that caused it rather than in a flush nobody checks.
  QIODevice::OpenMode qtMode;
  const int access = creating ? fmOpenReadWrite : (Mode & 0x3);
  if (access == fmOpenRead) qtMode = QIODevice::ReadOnly;
  if (access == fmOpenWrite) qtMode = QIODevice::WriteOnly | QIODevice::Unbuffered;
  if (access == fmOpenReadWrite) qtMode = QIODevice::ReadWrite | QIODevice::Unbuffered;
  file_->open(fd, qtMode, QFileDevice::AutoCloseHandle);
}

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  if (Count <= 0 || !file_->isReadable()) return 0;
  return std::max<std::int64_t>(0, file_->read(static_cast<char*>(Buffer), Count));
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0 || !file_->isWritable()) return 0;
  return std::max<std::int64_t>(0, file_->write(static_cast<const char*>(Buffer), Count));
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? file_->pos() : Size();
  const std::int64_t target = OffsetPosition(base, Offset);
  if (!file_->seek(target)) RaiseInvalidPosition();
  return target;
}

std::int64_t TFileStream::Size() { return file_->size(); }

void TFileStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0 || !file_->resize(NewSize))
    throw EWriteError(
        QStringLiteral("Cannot set the size of file \"%1\" to %2").arg(fileName_).arg(NewSize));
}

int TFileStream::Handle() const { return file_->handle(); }

}  // namespace qel
