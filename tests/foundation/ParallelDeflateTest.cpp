#include <gtest/gtest.h>

#include <zlib.h>

#include <new>
#include <random>

#include "foundation/ParallelDeflate.h"
#include "foundation/QelZLib.h"
#include "platform/testing/ResourceLimits.h"
#include "platform/testing/Sanitizers.h"

namespace qel {
namespace {

constexpr qsizetype kChunk = TParallelDeflate::ChunkBytes;

// Record-like bytes: runs of words and numbers that repeat at distances below and across the
// chunk boundaries, with a sprinkle of noise, so that the window carried over matters.
QByteArray DocumentBytes(qsizetype Size, unsigned Seed = 11) {
  std::mt19937 random(Seed);
  const QByteArray words[] = {"Cell", "Item ", "货物", "=SUM(A1:A9)", "Tahoma", QByteArray("\0\0\0\1", 4)};
  QByteArray bytes;
  bytes.reserve(Size + 32);
  while (bytes.size() < Size) {
    bytes += words[random() % std::size(words)];
    bytes += QByteArray::number(static_cast<int>(random() % 5000));
    if (random() % 64 == 0) bytes += static_cast<char>(random());
  }
  bytes.truncate(Size);
  return bytes;
}

// Deflated in pieces of Piece bytes (the whole at once for 0) on Threads threads.
QByteArray Deflated(const QByteArray& Plain, int Threads, qsizetype Piece = 0) {
  TMemoryStream out;
  TParallelDeflate deflater(&out, Threads);
  const qsizetype step = Piece > 0 ? Piece : std::max<qsizetype>(Plain.size(), 1);
  for (qsizetype at = 0; at < Plain.size(); at += step)
    deflater.Write(Plain.constData() + at, std::min(step, Plain.size() - at));
  deflater.Finish();
  return out.ToByteArray();
}

// What plain zlib makes of Packed, which must be one stream of exactly Size bytes.
QByteArray ZlibInflated(const QByteArray& Packed, qsizetype Size) {
  QByteArray out(Size + 1, Qt::Uninitialized);
  uLongf outSize = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                       reinterpret_cast<const Bytef*>(Packed.constData()), static_cast<uLong>(Packed.size())),
            Z_OK);
  out.truncate(static_cast<qsizetype>(outSize));
  return out;
}

QByteArray Compress2(const QByteArray& Plain) {
  QByteArray out(static_cast<qsizetype>(compressBound(static_cast<uLong>(Plain.size()))), Qt::Uninitialized);
  uLongf outSize = static_cast<uLongf>(out.size());
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
                      reinterpret_cast<const Bytef*>(Plain.constData()), static_cast<uLong>(Plain.size()), 9),
            Z_OK);
  out.truncate(static_cast<qsizetype>(outSize));
  return out;
}

// Sizes around the chunk and window boundaries, inflated by zlib's own uncompress; the stream
// does not depend on the number of threads nor on how the bytes were handed in.
TEST(ParallelDeflate, ZlibInflatesTheJoinedStreamToTheSameBytes) {
  for (const qsizetype size : {qsizetype{0}, qsizetype{1}, qsizetype{1000}, kChunk - 1, kChunk, kChunk + 1,
                               2 * kChunk, 2 * kChunk + TParallelDeflate::WindowBytes + 7, 3 * kChunk - 3}) {
    const QByteArray plain = DocumentBytes(size);
    const QByteArray packed = Deflated(plain, 4);
    ASSERT_GE(packed.size(), 6) << size;
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78) << size;
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA) << size;
    EXPECT_EQ(ZlibInflated(packed, size), plain) << size;
    EXPECT_EQ(Deflated(plain, 1), packed) << size;
    EXPECT_EQ(Deflated(plain, 3, 4093), packed) << size;
  }
}

// Our own reader takes it too, and up to one chunk it is the stream zlib's deflate writes.
TEST(ParallelDeflate, OneChunkIsZlibsOwnStream) {
  for (const qsizetype size : {qsizetype{0}, qsizetype{1}, qsizetype{70000}, kChunk}) {
    const QByteArray plain = DocumentBytes(size, 5);
    const QByteArray packed = Deflated(plain, 4);
    EXPECT_EQ(packed, Compress2(plain)) << size;
    QByteArray unpacked;
    int unpackedBytes = 0;
    DecompressBuf(packed.constData(), static_cast<int>(packed.size()), 0, unpacked, unpackedBytes);
    EXPECT_EQ(unpacked, plain) << size;
  }
}

// The window carried across the cuts keeps the stream within 1 % of a single deflate's.
TEST(ParallelDeflate, StaysWithinOnePercentOfASingleDeflate) {
  const QByteArray plain = DocumentBytes(6 * kChunk + 12345, 3);
  const double ratio = double(Deflated(plain, 4).size()) / double(Compress2(plain).size());
  EXPECT_LT(ratio, 1.01);
}

TEST(ParallelDeflate, WritingAfterFinishRaises) {
  TMemoryStream out;
  TParallelDeflate deflater(&out, 2);
  deflater.Write("abc", 3);
  deflater.Finish();
  EXPECT_THROW(deflater.Write("d", 1), ECompressionError);
}

// A chunk that finds no memory to be deflated in (an address-space limit in a child process)
// raises std::bad_alloc, which a caller that knows what the bytes were for can name, rather
// than zlib's bare "error".
TEST(ParallelDeflate, AChunkWithoutMemoryRaisesOutOfMemory) {
  if (testing::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's shadow memory takes any address-space limit";
  const QByteArray plain = DocumentBytes(kChunk);
  const std::string failure = testing::FailureUnderMemoryLimit(kChunk * 3 / 2, [&] {
    TMemoryStream out;
    TParallelDeflate deflater(&out, 1);
    deflater.Write(plain.constData(), plain.size());
    deflater.Finish();
  });
  EXPECT_EQ(failure, std::bad_alloc().what());
}

}  // namespace
}  // namespace qel
