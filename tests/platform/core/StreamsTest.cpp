#include "platform/core/Streams.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/testing/Sanitizers.h"

using namespace qel;

namespace {

// Hands out at most three bytes per Read, as a decoder or a pipe may; Size() may claim more
// bytes than it really has.
class TTrickleStream : public TMemoryStream {
 public:
  explicit TTrickleStream(const QByteArray& bytes, std::int64_t claimedSize = -1)
      : claimedSize_(claimedSize) {
    WriteBuffer(bytes.constData(), bytes.size());
    SetPosition(0);
  }
  std::int64_t Read(void* Buffer, std::int64_t Count) override {
    return TMemoryStream::Read(Buffer, std::min<std::int64_t>(Count, 3));
  }
  std::int64_t Size() override {
    return claimedSize_ >= 0 ? claimedSize_ : TMemoryStream::Size();
  }

 private:
  std::int64_t claimedSize_;
};

// Accepts nothing: a full disk.
class TFullStream : public TMemoryStream {
 public:
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
};

QByteArray Bytes(TMemoryStream& stream) { return stream.ToByteArray(); }

QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(Streams, PartialReadsAnswerTheCountWhileReadBufferInsists) {
  TTrickleStream stream("0123456789");
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 3);  // partial, no error
  stream.ReadBuffer(buffer, 6);          // assembled from several partial reads
  EXPECT_EQ(QByteArray(buffer, 6), "345678");
  EXPECT_EQ(stream.Read(buffer, 8), 1);  // the end: short, still no error
  EXPECT_EQ(stream.Read(buffer, 8), 0);

  stream.SetPosition(7);
  try {
    stream.ReadBuffer(buffer, 4);
    FAIL() << "reading past the end must raise";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }

  TFullStream full;
  EXPECT_EQ(full.Write("x", 1), 0);
  try {
    full.WriteBuffer("x", 1);
    FAIL() << "a refused write must raise";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
}

TEST(Streams, SeekOrigins) {
  TStringStream stream("0123456789");
  struct Case {
    std::int64_t offset;
    TSeekOrigin origin;
    std::int64_t expected;
  };
  const Case cases[] = {
      {4, soFromBeginning, 4}, {-2, soFromCurrent, 2}, {3, soCurrent, 5},
      {-3, soFromEnd, 7},      {0, soEnd, 10},         {5, soFromEnd, 15},  // past the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset << " " << c.origin;
    EXPECT_EQ(stream.Position(), c.expected);
  }
  char byte = 0;
  EXPECT_EQ(stream.Read(&byte, 1), 0);
  EXPECT_THROW(stream.Seek(-16, soFromCurrent), EStreamError);
  EXPECT_EQ(stream.Position(), 15);
}

TEST(Streams, MemoryStreamGapsAndRegrownBytesReadAsZero) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetSize(2);  // the old bytes must not come back
  stream.Seek(2, soFromEnd);
  stream.WriteBuffer("Z", 1);
  EXPECT_EQ(Bytes(stream), QByteArray("ab\0\0Z", 5));
  stream.SetSize(7);
  EXPECT_EQ(Bytes(stream), QByteArray("ab\0\0Z\0\0", 7));
  EXPECT_EQ(stream.Position(), 5);
  stream.SetSize(1);
  EXPECT_EQ(stream.Position(), 1);  // clamped to the new end
}

TEST(Streams, MemoryStreamGrowsGeometrically) {
  TMemoryStream stream;
  int reallocations = 0;
  std::int64_t capacity = stream.Capacity();
  for (int i = 0; i < 1'000'000; ++i) {
    stream.WriteBuffer("x", 1);
    if (stream.Capacity() != capacity) {
      ++reallocations;
      capacity = stream.Capacity();
    }
  }
  EXPECT_EQ(stream.Size(), 1'000'000);
  EXPECT_LT(reallocations, 40);
}

TEST(Streams, TakenBytesBecomeTheWholeContent) {
  TStringStream stream("an older and longer content");
  stream.SetPosition(4);
  const QByteArray bytes("new");
  stream.TakeBytes(bytes);
  EXPECT_EQ(Bytes(stream), "new");
  EXPECT_EQ(stream.Position(), 3);
  stream.WriteBuffer("er", 2);
  EXPECT_EQ(Bytes(stream), "newer");
  EXPECT_EQ(bytes, "new");  // the array handed over is not written through
  stream.TakeBytes({});
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

namespace {

using qel::testing::kAddressSanitizer;

// Where the memory mapping that holds Address ends, from /proc/self/maps; 0 when none does.
std::uintptr_t MappingEnd(const void* Address) {
  const auto at = reinterpret_cast<std::uintptr_t>(Address);
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const QList<QByteArray> range = line.split(' ').value(0).split('-');
    if (range.size() != 2) continue;
    const std::uintptr_t first = range[0].toULongLong(nullptr, 16);
    const std::uintptr_t end = range[1].toULongLong(nullptr, 16);
    if (first <= at && at < end) return end;
  }
  return 0;
}

}  // namespace

// A large stream asks for huge pages; the advice must not split the mapping its block lies in,
// or growing the block copies it whole each time instead of extending the mapping.
TEST(Streams, LargeMemoryStreamKeepsItsBlockInOneMapping) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator lays out large blocks its own way";
  TMemoryStream stream;
  for (std::int64_t size : {std::int64_t{48} << 20, std::int64_t{80} << 20}) {
    SCOPED_TRACE(size);
    stream.SetSize(size);
    const auto* first = static_cast<const char*>(stream.Memory());
    const std::uintptr_t end = MappingEnd(first);
    ASSERT_NE(end, 0u);
    EXPECT_GE(end, reinterpret_cast<std::uintptr_t>(first + stream.Size()));
  }
}

// A large stream grown by many writes hands its bytes over without the room it grew ahead of
// them, which would stay taken for as long as the bytes are kept.
TEST(Streams, TakenBytesHoldNoSpareRoom) {
  TMemoryStream stream;
  const QByteArray piece(1000, 'x');
  for (int i = 0; i < 9000; ++i) stream.WriteBuffer(piece.constData(), piece.size());
  stream.WriteBuffer("end", 3);
  EXPECT_LE(stream.Capacity(), stream.Size() * 3 / 2 + 8192);
  const QByteArray bytes = stream.TakeByteArray();
  EXPECT_EQ(bytes.size(), 9'000'003);
  EXPECT_TRUE(bytes.endsWith("xend"));
  EXPECT_LE(bytes.capacity(), bytes.size() + 8192);
  EXPECT_EQ(stream.Size(), 0);
}

// A large stream written piece by piece grows where it lies and hands its bytes over from there:
// a block of tens of megabytes copied at each growth costs more than writing it. Past its first
// room it moves once, into room for many times what it holds: a saved document of hundreds of
// megabytes that moved at every doubling cleared and copied twice its size.
TEST(Streams, LargeStreamGrowsAndIsTakenWithoutMoving) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's allocator lays out large blocks its own way";
  TMemoryStream stream;
  const QByteArray piece(4096, 'y');
  const auto writeTo = [&](int MiB) {
    while (stream.Size() < (std::int64_t{MiB} << 20)) stream.WriteBuffer(piece.constData(), piece.size());
  };
  writeTo(4);
  const void* first = stream.Memory();
  writeTo(40);
  EXPECT_EQ(stream.Memory(), first);
  writeTo(65);
  const void* second = stream.Memory();
  writeTo(140);
  EXPECT_EQ(stream.Memory(), second);
  const QByteArray bytes = stream.TakeByteArray();
  EXPECT_EQ(static_cast<const void*>(bytes.constData()), second);
  EXPECT_EQ(bytes.size(), std::int64_t{140} << 20);
  EXPECT_EQ(bytes.count('y'), bytes.size());
}

// Seeking allows any position, however far past the end: a write there is refused whole, the
// stream left as it was, whether it is small, grows in place or is reserved far ahead.
TEST(Streams, AWriteFarPastTheEndWritesNothing) {
  constexpr std::int64_t kFar[] = {(std::int64_t{1} << 62) + 1, std::int64_t{3} << 61,
                                   std::numeric_limits<std::int64_t>::max() - 1};
  for (const std::int64_t size : {std::int64_t{100}, std::int64_t{1} << 20, std::int64_t{3} << 20}) {
    TMemoryStream stream;
    const QByteArray bytes(static_cast<qsizetype>(size), 'k');
    stream.WriteBuffer(bytes.constData(), size);
    for (const std::int64_t position : kFar) {
      SCOPED_TRACE(::testing::Message() << size << " bytes, at " << position);
      stream.SetPosition(position);
      EXPECT_EQ(stream.Write("x", 1), 0);
      EXPECT_THROW(stream.WriteBuffer("x", 1), EWriteError);
      EXPECT_EQ(stream.Size(), size);
    }
    EXPECT_EQ(Bytes(stream), bytes);
  }
}

TEST(Streams, CopyFrom) {
  TStringStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(6);
  EXPECT_EQ(target.CopyFrom(&source, 0), 10);  // 0: the whole source from its start
  EXPECT_EQ(Bytes(target), "0123456789");

  source.SetPosition(2);
  target.Clear();
  EXPECT_EQ(target.CopyFrom(&source, 3), 3);
  EXPECT_EQ(Bytes(target), "234");
  EXPECT_EQ(source.Position(), 5);

  EXPECT_THROW(target.CopyFrom(&source, 6), EReadError);

  TTrickleStream trickle("abcdefgh");
  target.Clear();
  target.CopyFrom(&trickle, 0);
  EXPECT_EQ(Bytes(target), "abcdefgh");
}

TEST(Streams, FailedLoadKeepsTheFormerContent) {
  TStringStream stream("keep me");
  stream.SetPosition(3);
  TTrickleStream liar("short", 50);
  EXPECT_THROW(stream.LoadFromStream(&liar), EReadError);
  EXPECT_EQ(stream.DataString(), "keep me");

  TStringStream good("new");
  stream.LoadFromStream(&good);
  EXPECT_EQ(stream.DataString(), "new");
  EXPECT_EQ(stream.Position(), 0);
}

class FileStreams : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(FileStreams, CreateWriteReadBack) {
  {
    TFileStream file(Path("a.bin"), fmCreate);
    file.WriteBuffer("hello world", 11);
    file.Seek(6, soFromBeginning);
    file.WriteBuffer("WORLD", 5);
    EXPECT_EQ(file.Size(), 11);
    file.SetSize(8);
    EXPECT_EQ(file.Size(), 8);
  }
  TFileStream file(Path("a.bin"), fmOpenRead | fmShareDenyNone);
  char buffer[8];
  file.ReadBuffer(buffer, 8);
  EXPECT_EQ(QByteArray(buffer, 8), "hello WO");
  EXPECT_EQ(file.Write("x", 1), 0);  // read-only: a short write, not an exception
  EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
  EXPECT_THROW(file.ReadBuffer(buffer, 1), EReadError);
}

TEST_F(FileStreams, OpenForWritingNeitherCreatesNorTruncates) {
  EXPECT_THROW(TFileStream(Path("missing"), fmOpenWrite), EFOpenError);
  EXPECT_FALSE(QFile::exists(Path("missing")));
  {
    TFileStream file(Path("b.bin"), fmCreate);
    file.WriteBuffer("abcdef", 6);
  }
  {
    TFileStream file(Path("b.bin"), fmOpenWrite | fmShareExclusive);
    file.WriteBuffer("XY", 2);
  }
  EXPECT_EQ(FileBytes(Path("b.bin")), "XYcdef");
}

TEST_F(FileStreams, OpenErrorsNameTheFile) {
  const QString missing = Path("none.txt");
  try {
    TFileStream file(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + missing + "\". ")) << e.what();
  }
  EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);  // a folder is not a file
  const QString inMissingFolder = Path("no/such/folder.txt");
  try {
    TFileStream file(inMissingFolder, fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + inMissingFolder + "\". "))
        << e.what();
  }
}

TEST_F(FileStreams, MemoryStreamFileRoundTrip) {
  TStringStream stream(QByteArray("\x00\x01\xFF", 3));
  stream.SaveToFile(Path("m.bin"));
  TMemoryStream loaded;
  loaded.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(loaded.ToByteArray(), QByteArray("\x00\x01\xFF", 3));
  EXPECT_THROW(loaded.LoadFromFile(Path("absent.bin")), EFOpenError);
  EXPECT_EQ(loaded.Size(), 3);
}
