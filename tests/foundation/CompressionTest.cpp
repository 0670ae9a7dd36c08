#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "QtPrinters.h"
#include "foundation/QelZLib.h"
#include "platform/core/Colors.h"

namespace qel {
namespace {

// Random bytes, or text-like bytes that compress the way documents do.
QByteArray Bytes(qsizetype size, bool compressible, unsigned seed = 7) {
  std::mt19937 random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  const char words[] = "Cell_ 12.50 宋体 Column total =SUM(A1:A9) ";
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = compressible ? words[(i + random() % 3) % (sizeof words - 1)]
                            : static_cast<char>(random());
  return bytes;
}

QByteArray Compressed(const QByteArray& data, TCompressionLevel level) {
  TMemoryStream dest;
  {
    TCompressionStream stream(level, &dest);
    stream.WriteBuffer(data.constData(), data.size());
  }
  return dest.ToByteArray();
}

QByteArray ZlibUncompressed(const QByteArray& compressed, qsizetype size) {
  QByteArray out(size, Qt::Uninitialized);
  uLongf outSize = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                       reinterpret_cast<const Bytef*>(compressed.constData()),
                       static_cast<uLong>(compressed.size())),
            Z_OK);
  out.resize(static_cast<qsizetype>(outSize));
  return out;
}

// Reads through a decompression stream in uneven pieces.
QByteArray ReadAll(TStream& stream, qsizetype size) {
  QByteArray out(size, Qt::Uninitialized);
  for (qsizetype done = 0, piece = 1; done < size; done += piece, piece = piece * 3 + 1) {
    piece = std::min(piece, size - done);
    stream.ReadBuffer(out.data() + done, piece);
  }
  return out;
}

constexpr TCompressionLevel kLevels[] = {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                         TCompressionLevel::clDefault, TCompressionLevel::clMax};

void FillStream(TMemoryStream& stream, const QByteArray& bytes) {
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
}

TEST(Compression, HeadersPerLevel) {
  const struct { TCompressionLevel level; const char* header; } cases[] = {
      {TCompressionLevel::clNone, "7801"},
      {TCompressionLevel::clFastest, "7801"},
      {TCompressionLevel::clDefault, "789c"},
      {TCompressionLevel::clMax, "78da"}};
  for (const auto& c : cases)
    EXPECT_EQ(Compressed("abc", c.level).left(2).toHex(), QByteArray(c.header)) << int(c.level);
  QByteArray out;
  int outBytes = -1;
  CompressBuf(nullptr, 0, out, outBytes);
  EXPECT_EQ(out.toHex(), QByteArray("78da030000000001"));
  EXPECT_EQ(outBytes, 8);
  EXPECT_EQ(Compressed("", TCompressionLevel::clMax).toHex(), QByteArray("78da030000000001"));
}

TEST(Compression, RoundTripsAtEveryLevelAndSize) {
  const qsizetype sizes[] = {0, 1, 255, 1000, 65535, 65536, 65537, 200001, 1 << 20};
  for (bool compressible : {false, true}) {
    for (qsizetype size : sizes) {
      const QByteArray data = Bytes(size, compressible, static_cast<unsigned>(size));
      for (TCompressionLevel level : kLevels) {
        const QByteArray packed = Compressed(data, level);
        ASSERT_EQ(ZlibUncompressed(packed, size), data) << size << " level " << int(level);
        TMemoryStream source;
        FillStream(source, packed);
        TDecompressionStream stream(&source);
        ASSERT_EQ(ReadAll(stream, size), data) << size << " level " << int(level);
      }
      QByteArray packed, unpacked;
      int packedBytes = 0, unpackedBytes = 0;
      CompressBuf(data.constData(), static_cast<int>(size), packed, packedBytes);
      EXPECT_EQ(packedBytes, packed.size());
      DecompressBuf(packed.constData(), packedBytes, static_cast<int>(size), unpacked, unpackedBytes);
      ASSERT_EQ(unpacked, data) << size;
      EXPECT_EQ(unpackedBytes, size);
    }
  }
}

// With a current zlib an inflate that runs out of room answers Z_BUF_ERROR; that must grow the
// block, not fail.
TEST(Compression, DecompressBufGrowsPastASmallEstimate) {
  const QByteArray data = Bytes(300000, true);
  QByteArray packed;
  int packedBytes = 0;
  CompressBuf(data.constData(), static_cast<int>(data.size()), packed, packedBytes);
  for (int estimate : {0, 1, 1000, 299999, 300000, 400000}) {
    QByteArray unpacked;
    int unpackedBytes = 0;
    DecompressBuf(packed.constData(), packedBytes, estimate, unpacked, unpackedBytes);
    EXPECT_EQ(unpacked, data) << estimate;
    EXPECT_EQ(unpackedBytes, 300000) << estimate;
  }
}

// zlib's settings as another writer may choose them.
struct TZlibSettings {
  int level, windowBits, memLevel, strategy;
};

// What system zlib itself makes of data with the given settings.
QByteArray SystemDeflated(const QByteArray& data, const TZlibSettings& settings) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, settings.level, Z_DEFLATED, settings.windowBits, settings.memLevel,
                         settings.strategy),
            Z_OK);
  QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))),
                 Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(static_cast<qsizetype>(z.total_out));
  deflateEnd(&z);
  return out;
}

// The output lengths at which DecompressBuf's block is full when it has no estimate, for a
// stream of Packed bytes: its first guess, four times the packed bytes in whole 256-byte units;
// then its 4 KiB probe; then each growth by the first guess or half the block, whichever is more.
std::vector<qsizetype> FillPoints(qsizetype Packed, qsizetype UpTo) {
  const qsizetype guess = std::max<qsizetype>((Packed * 4 + 255) & ~qsizetype{255}, 256);
  std::vector<qsizetype> points;
  for (qsizetype full = guess; full <= UpTo; full += 4096 + std::max(guess, full / 2)) {
    points.push_back(full);
    points.push_back(full + 4096);
  }
  return points;
}

// Data of the given kind whose length sits at the Point-th fill point of its own stream (the
// packed length moves a little with the data's).
QByteArray DataAtFillPoint(const std::function<QByteArray(qsizetype)>& Make,
                           const TZlibSettings& Settings, size_t Point, qsizetype Near) {
  qsizetype length = Near;
  for (int settle = 0; settle < 4; ++settle) {
    const auto points = FillPoints(SystemDeflated(Make(length), Settings).size(), 4 * Near);
    if (Point >= points.size() || points[Point] == length) break;
    length = points[Point];
  }
  return Make(length);
}

// Streams other writers make, without a size estimate: every level, several window, memory and
// strategy settings, plain and text-like data, lengths at and beside each point where the block
// fills and grows. DecompressBuf gives exactly what the stream of system zlib holds.
TEST(Compression, DecompressBufReadsOtherWritersStreamsWithoutAnEstimate) {
  std::vector<TZlibSettings> settings;
  for (int level = 0; level <= 9; ++level) settings.push_back({level, 15, 8, Z_DEFAULT_STRATEGY});
  settings.insert(settings.end(), {{9, 9, 1, Z_DEFAULT_STRATEGY},
                                   {6, 12, 9, Z_FILTERED},
                                   {1, 15, 8, Z_HUFFMAN_ONLY},
                                   {6, 15, 8, Z_RLE},
                                   {9, 15, 8, Z_FIXED}});
  const std::function<QByteArray(qsizetype)> kinds[] = {
      [](qsizetype n) {
        QByteArray plain(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) plain[i] = static_cast<char>('a' + i % 23);
        return plain;
      },
      [](qsizetype n) { return Bytes(n, true); },
  };
  constexpr qsizetype kLongest = 160000;
  for (const TZlibSettings& s : settings) {
    for (size_t kind = 0; kind < std::size(kinds); ++kind) {
      std::vector<QByteArray> cases = {kinds[kind](0), kinds[kind](1), kinds[kind](99999)};
      const auto points = FillPoints(SystemDeflated(kinds[kind](kLongest), s).size(), kLongest);
      for (size_t point = 0; point < points.size(); ++point) {
        const QByteArray at = DataAtFillPoint(kinds[kind], s, point, points[point]);
        for (qsizetype beside : {-1, 0, 1})
          cases.push_back(kinds[kind](at.size() + beside));
      }
      for (const QByteArray& data : cases) {
        const QByteArray packed = SystemDeflated(data, s);
        QByteArray unpacked;
        int unpackedBytes = -1;
        ASSERT_NO_THROW(DecompressBuf(packed.constData(), static_cast<int>(packed.size()), 0,
                                      unpacked, unpackedBytes))
            << "level " << s.level << " strategy " << s.strategy << " kind " << kind << ": "
            << data.size() << " bytes packed into " << packed.size();
        ASSERT_EQ(unpacked, data) << "level " << s.level << " kind " << kind << " " << data.size();
        EXPECT_EQ(unpackedBytes, data.size());
      }
    }
  }
}

TEST(Compression, MalformedDataRaisesTheDecompressionError) {
  const QByteArray data = Bytes(100000, true);
  QByteArray packed = Compressed(data, TCompressionLevel::clMax);
  const QByteArray truncated = packed.left(packed.size() / 2);
  QByteArray corrupt = packed;
  corrupt[2] = static_cast<char>(0xFF);
  for (const QByteArray& bad : {truncated, corrupt, QByteArray("not zlib at all"), QByteArray()}) {
    QByteArray out;
    int outBytes = 0;
    EXPECT_THROW(DecompressBuf(bad.constData(), static_cast<int>(bad.size()), 0, out, outBytes),
                 EDecompressionError);
    TMemoryStream source;
    FillStream(source, bad);
    TDecompressionStream stream(&source);
    QByteArray target(data.size(), Qt::Uninitialized);
    EXPECT_THROW(stream.ReadBuffer(target.data(), target.size()), EDecompressionError);
  }
}

TEST(Compression, DecompressToUserBuf) {
  const QByteArray data = Bytes(5000, true);
  const QByteArray packed = Compressed(data, TCompressionLevel::clDefault);
  QByteArray out(5000, '\0');
  DecompressToUserBuf(packed.constData(), static_cast<int>(packed.size()), out.data(), 5000);
  EXPECT_EQ(out, data);
  try {
    DecompressToUserBuf(packed.constData(), static_cast<int>(packed.size()), out.data(), 4999);
    ADD_FAILURE() << "a buffer one byte short was accepted";
  } catch (const EZlibError& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf16(sTargetBufferTooSmall));
  }
  EXPECT_THROW(DecompressToUserBuf("garbage", 7, out.data(), 5000), EDecompressionError);
}

TEST(CompressionStream, OnlyCountsAndWrites) {
  TMemoryStream dest;
  TCompressionStream stream(TCompressionLevel::clMax, &dest);
  stream.WriteBuffer("0123456789", 10);
  EXPECT_EQ(stream.Seek(0, soCurrent), 10);
  EXPECT_EQ(stream.Position(), 10);
  try {
    stream.Seek(0, soBeginning);
    ADD_FAILURE() << "seek to the start was accepted";
  } catch (const ECompressionError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream operation"));
  }
  char byte;
  EXPECT_THROW(stream.Read(&byte, 1), ECompressionError);
  stream.Finish();
  EXPECT_THROW(stream.Write("x", 1), ECompressionError);
  EXPECT_EQ(ZlibUncompressed(dest.ToByteArray(), 10), QByteArray("0123456789"));
}

TEST(CompressionStream, RateAndProgress) {
  TMemoryStream dest;
  TCompressionStream stream(TCompressionLevel::clNone, &dest);
  EXPECT_EQ(stream.CompressionRate(), 0.0f);
  int progress = 0;
  stream.OnProgress = [&](TObject* sender) {
    EXPECT_EQ(sender, &stream);
    ++progress;
  };
  const QByteArray data = Bytes(200000, false);
  stream.WriteBuffer(data.constData(), data.size());
  stream.Finish();
  EXPECT_EQ(progress, dest.Size() / TCustomZlibStream::BufferSize);
  EXPECT_LT(stream.CompressionRate(), 0.0f);  // stored blocks cost a few bytes

  TMemoryStream zeros;
  TCompressionStream packing(TCompressionLevel::clMax, &zeros);
  const QByteArray blank(10000, '\0');
  packing.WriteBuffer(blank.constData(), blank.size());
  packing.Finish();
  EXPECT_GT(packing.CompressionRate(), 95.0f);
}

// A writer puts a length in front of the compressed data, and may look elsewhere in the
// destination between writes; the compressed bytes still follow each other.
TEST(CompressionStream, ContinuesWhereItLeftTheDestination) {
  TMemoryStream dest;
  dest.WriteBuffer("LEN:", 4);
  const QByteArray data = Bytes(150000, false);
  {
    TCompressionStream stream(TCompressionLevel::clDefault, &dest);
    stream.WriteBuffer(data.constData(), 100000);
    dest.SetPosition(0);
    stream.WriteBuffer(data.constData() + 100000, 50000);
    dest.SetPosition(1);
  }
  const QByteArray all = dest.ToByteArray();
  EXPECT_EQ(all.left(4), QByteArray("LEN:"));
  EXPECT_EQ(ZlibUncompressed(all.mid(4), data.size()), data);
}

// Documents store a length in front of the zlib data: rewinding goes back to where the data
// starts, not to the start of the file.
TEST(DecompressionStream, RewindsToWhereTheDataStarts) {
  const QByteArray data = Bytes(100000, true);
  TMemoryStream source;
  source.WriteBuffer("HEADER", 6);
  const QByteArray packed = Compressed(data, TCompressionLevel::clMax);
  source.WriteBuffer(packed.constData(), packed.size());
  source.SetPosition(6);
  TDecompressionStream stream(&source);
  EXPECT_EQ(ReadAll(stream, 70000), data.left(70000));
  EXPECT_EQ(stream.Seek(0, soBeginning), 0);
  EXPECT_EQ(ReadAll(stream, data.size()), data);
}

TEST(DecompressionStream, SeeksOnlyForward) {
  const QByteArray data = Bytes(20000, true);
  TMemoryStream source;
  FillStream(source, Compressed(data, TCompressionLevel::clMax));
  TDecompressionStream stream(&source);
  EXPECT_EQ(stream.Seek(5, soBeginning), 5);
  EXPECT_THROW(stream.Seek(5, soBeginning), EDecompressionError);
  EXPECT_EQ(stream.Seek(9000, soCurrent), 9005);
  EXPECT_EQ(stream.Seek(10000, soBeginning), 10000);
  EXPECT_THROW(stream.Seek(-1, soCurrent), EDecompressionError);
  EXPECT_THROW(stream.Seek(0, soEnd), EDecompressionError);
  // A position before the start is refused without moving, however far before it lies.
  EXPECT_THROW(stream.Seek(std::numeric_limits<std::int64_t>::min(), soBeginning), EDecompressionError);
  EXPECT_THROW(stream.Write("x", 1), EDecompressionError);
  char rest[10];
  stream.ReadBuffer(rest, sizeof rest);
  EXPECT_EQ(QByteArray(rest, 10), data.mid(10000, 10));
}

TEST(DecompressionStream, ReadingPastTheEndRaisesInsteadOfLooping) {
  const QByteArray data = Bytes(1000, true);
  for (const QByteArray& trailer : {QByteArray(), QByteArray("more bytes behind the data")}) {
    TMemoryStream source;
    const QByteArray packed = Compressed(data, TCompressionLevel::clMax) + trailer;
    FillStream(source, packed);
    TDecompressionStream stream(&source);
    QByteArray out(1001, Qt::Uninitialized);
    EXPECT_THROW(stream.ReadBuffer(out.data(), out.size()), EDecompressionError);
    EXPECT_EQ(out.left(1000), data);
    EXPECT_THROW(stream.ReadBuffer(out.data(), 1), EDecompressionError);
  }
}

TEST(DecompressionStream, LeavesTheSourceBehindTheDataUsed) {
  const QByteArray data = Bytes(200000, true);
  const QByteArray packed = Compressed(data, TCompressionLevel::clMax);
  TMemoryStream source;
  FillStream(source, "<" + packed + "TAIL");
  source.SetPosition(1);
  {
    TDecompressionStream stream(&source);
    EXPECT_EQ(ReadAll(stream, data.size()), data);
  }
  EXPECT_EQ(source.Position(), 1 + packed.size());
  char tail[4];
  source.ReadBuffer(tail, 4);
  EXPECT_EQ(QByteArray(tail, 4), QByteArray("TAIL"));
}

// A source that gives one byte a read: every part of the data arrives split.
class TTrickleStream : public TMemoryStream {
 public:
  std::int64_t Read(void* Buffer, std::int64_t Count) override {
    return TMemoryStream::Read(Buffer, std::min<std::int64_t>(Count, 1));
  }
};

// The two bytes in front of the deflate data, made a multiple of 31 as zlib asks.
QByteArray WithHeader(QByteArray packed, unsigned cmf, unsigned flg) {
  flg &= 0xE0;
  flg += (31 - (cmf * 256 + flg) % 31) % 31;
  packed[0] = static_cast<char>(cmf);
  packed[1] = static_cast<char>(flg);
  return packed;
}

// The header and the check value around the deflate data are read and checked here, not by
// zlib: a sound stream reads whole even a byte at a time, and each fault of its frame raises.
TEST(DecompressionStream, TheFrameAroundTheDataIsChecked) {
  const QByteArray data = Bytes(5000, true);
  const QByteArray packed = Compressed(data, TCompressionLevel::clMax);
  QByteArray wrongCheck = packed;
  wrongCheck[packed.size() - 1] = static_cast<char>(packed.back() ^ 1);
  const struct {
    const char* What;
    QByteArray Packed;
  } damaged[] = {
      {"header not a multiple of 31", WithHeader(packed, 0x78, 0xDA).replace(1, 1, "\xDB")},
      {"method other than deflate", WithHeader(packed, 0x77, 0xDA)},
      {"window above 32 KiB", WithHeader(packed, 0x88, 0xDA)},
      {"preset dictionary", WithHeader(packed, 0x78, 0xFA)},
      {"check value wrong", wrongCheck},
      {"check value cut short", packed.chopped(1)},
      {"check value missing", packed.chopped(4)},
      {"header only", packed.left(2)},
  };
  for (bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "a byte a read" : "whole");
    const auto source = [trickle](const QByteArray& bytes) {
      std::unique_ptr<TMemoryStream> stream(trickle ? new TTrickleStream : new TMemoryStream);
      FillStream(*stream, bytes);
      return stream;
    };
    QByteArray out(data.size() + 1, Qt::Uninitialized);
    const auto sound = source(packed);
    EXPECT_EQ(TDecompressionStream(sound.get()).ReadUpTo(out.data(), out.size()), data.size());
    EXPECT_EQ(out.left(data.size()), data);
    for (const auto& c : damaged) {
      SCOPED_TRACE(c.What);
      const auto bad = source(c.Packed);
      TDecompressionStream stream(bad.get());
      EXPECT_THROW(stream.ReadUpTo(out.data(), out.size()), EDecompressionError);
    }
  }
}

}  // namespace
}  // namespace qel
