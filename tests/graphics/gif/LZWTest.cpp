// Sub-blocks, the LZW decoder and both encoders.
#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "graphics/gif/GIFLZW.h"

namespace qel {
namespace {

using giftest::Bytes;
using giftest::Pattern;

// Runs pixels through the two GIF encoders and back through DecodeLZW, and feeds the decoder
// hand-made, cut and random streams. Encode yields the image data as bytes: the minimum code size,
// length-prefixed sub-blocks and a zero terminator. Decode reads such bytes into a buffer preset
// to a fill value, so a test can tell which pixels were never written, and can report the warnings
// and the stream position. The position matters because a GIF reader goes on with the next block
// right where the image data ends.
QByteArray Encode(bool rle, int bits, int width, int height, bool interlace,
                  const std::vector<uint8_t>& pixels, int colors) {
  TMemoryStream stream;
  std::unique_ptr<TGIFEncoder> encoder;
  if (rle)
    encoder = std::make_unique<TRLEEncoder>();
  else
    encoder = std::make_unique<TLZWEncoder>();
  // An empty vector is handed over as a null pointer, so the empty-frame cases also show that the
  // encoders read no pixels when width or height is 0.
  encoder->Encode(stream, bits, width, height, interlace, pixels.empty() ? nullptr : pixels.data(),
                  colors);
  return stream.ToByteArray();
}

std::vector<uint8_t> Decode(const QByteArray& data, int width, int height, bool interlace,
                            QStringList* warnings = nullptr, int64_t* endPosition = nullptr,
                            uint8_t fill = 0) {
  TStringStream stream(data);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, fill);
  DecodeLZW(stream, pixels.data(), width, height, interlace,
            [&](TGIFSeverity, const QString& message) {
              if (warnings != nullptr) warnings->append(message);
            });
  if (endPosition != nullptr) *endPosition = stream.Position();
  return pixels;
}

struct RoundTrip {
  int colors;
  int width;
  int height;
  bool interlace;
};

class LZWRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The seed mixes width and colour count, so the parameter sets get different noise but the same
// pixels on each run.
TEST_P(LZWRoundTrip, BothEncodersDecodeToTheSamePixelsAndEndAfterTheData) {
  const RoundTrip& c = GetParam();
  const int bits = BitsPerPixelOf(c.colors);
  const std::vector<uint8_t> pixels = Pattern(c.width, c.height, c.colors, c.width + c.colors);
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "RLE" : "LZW");
    const QByteArray data = Encode(rle, bits, c.width, c.height, c.interlace, pixels, c.colors);
    QStringList warnings;
    int64_t end = 0;
    // The extra byte 0x3B stands where the next GIF block would begin. A decoder that read beyond
    // the terminator would leave end at data.size() + 1.
    EXPECT_EQ(Decode(data + QByteArray("\x3B"), c.width, c.height, c.interlace, &warnings, &end),
              pixels);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
    EXPECT_EQ(end, data.size());
  }
}

// The low interlaced heights leave some passes without rows. Passes start at rows 0, 4, 2 and 1,
// so a height of 3 gives the order 0, 2, 1, and heights up to 4 have nothing in the second pass.
INSTANTIATE_TEST_SUITE_P(
    ColourCountsSizesAndInterlace, LZWRoundTrip,
    ::testing::Values(RoundTrip{2, 1, 1, false}, RoundTrip{2, 17, 9, false},
                      RoundTrip{3, 40, 3, true}, RoundTrip{4, 33, 1, true},
                      RoundTrip{4, 33, 2, true}, RoundTrip{5, 20, 3, true},
                      RoundTrip{8, 20, 4, true}, RoundTrip{16, 64, 64, false},
                      RoundTrip{16, 31, 29, true}, RoundTrip{100, 300, 200, false},
                      RoundTrip{256, 256, 256, false}, RoundTrip{256, 129, 77, true}));

TEST(LZWEncoder, SingleColourRunsDecodeBack) {
  for (int colors : {2, 16, 256}) {
    // The highest index, such as 255 for 256 colours, fills all 150000 pixels, so one run crosses
    // every row end.
    const std::vector<uint8_t> pixels(500 * 300, static_cast<uint8_t>(colors - 1));
    for (bool rle : {false, true}) {
      const QByteArray data = Encode(rle, BitsPerPixelOf(colors), 500, 300, false, pixels, colors);
      EXPECT_EQ(Decode(data, 500, 300, false), pixels) << colors << (rle ? " RLE" : " LZW");
    }
  }
}

TEST(LZWEncoder, LongRunsOfManyLengthsDecodeBackWithRLE) {
  std::vector<uint8_t> pixels;
  // The lengths go 1, 4, 13, 40, 121, 364, 1093, 3280, then 9840 % 9001 + 1 = 840. They stay
  // between 1 and 9001, so the loop always makes progress, and many runs are longer than a row of
  // 1000.
  for (int run = 1; pixels.size() < 200000; run = run * 3 % 9001 + 1)
    pixels.insert(pixels.end(), run, static_cast<uint8_t>(run % 4));
  pixels.resize(200000);
  const QByteArray data = Encode(true, 2, 1000, 200, false, pixels, 4);
  EXPECT_EQ(Decode(data, 1000, 200, false), pixels);
}

TEST(LZWEncoder, TableFullOfEntriesIsClearedAndStartsAgainAtTheInitialWidth) {
  // Noise over 256 colours fills the table quickly, so several clears happen.
  const std::vector<uint8_t> pixels = Pattern(512, 512, 256, 99);
  // GIF codes have at most 12 bits, which limits the table to 4096 entries, far fewer than these
  // 262144 pixels need.
  const QByteArray data = Encode(false, 8, 512, 512, false, pixels, 256);
  EXPECT_EQ(Decode(data, 512, 512, false), pixels);
}

TEST(LZWEncoder, EmptyFrameWritesOnlyTheEndCode) {
  // Minimum code size 2; one sub-block with the end code 5 in 3 bits; the terminator.
  EXPECT_EQ(Encode(false, 2, 0, 0, false, {}, 4), Bytes({2, 1, 5, 0}));
  EXPECT_EQ(Encode(true, 2, 0, 5, false, {}, 4), Bytes({2, 1, 5, 0}));
  // With 8 bits the clear code is 256 and the end code 257. In 9 bits, low bits first, 257 becomes
  // the bytes 1 and 1. The pixel pointer is not null here, so the zero height alone must stop the
  // encoder.
  EXPECT_EQ(Encode(false, 8, 5, 0, false, {1}, 256), Bytes({8, 2, 1, 1, 0}));
}

TEST(LZWEncoder, TwoColourFrameUsesMinimumCodeSizeTwo) {
  const QByteArray data = Encode(false, 1, 2, 1, false, {0, 1}, 2);
  // The first byte is the minimum code size. GIF does not allow 1 there, so a one-bit image is
  // written with 2.
  EXPECT_EQ(data.at(0), 2);
}

TEST(LZWEncoder, PixelOutsideTheColourTableRaises) {
  // Four colours allow the indexes 0 to 3, so 4 is the first value outside the table.
  const std::vector<uint8_t> pixels = {0, 1, 2, 4};
  for (bool rle : {false, true}) {
    try {
      Encode(rle, 2, 4, 1, false, pixels, 4);
      FAIL() << "no error";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), "Color not in color table");
    }
  }
}

TEST(GIFWriter, CutsDataIntoSubBlocksWithoutAnEmptyOneAtA255Boundary) {
  for (int size : {255, 256, 510}) {
    TMemoryStream stream;
    {
      TGIFWriter writer(stream);
      const QByteArray data(size, 'x');
      writer.Write(data.constData(), size);
    }
    const QByteArray out = stream.ToByteArray();
    QByteArray expected;
    // A size of 256 gives a block of 255 and one of 1, while 510 gives exactly two full blocks. No
    // zero length is expected at the end: the terminator is not the writer's job.
    for (int left = size; left > 0; left -= 255) {
      const int piece = std::min(left, 255);
      expected.append(static_cast<char>(piece));
      expected.append(QByteArray(piece, 'x'));
    }
    EXPECT_EQ(out, expected) << size;
  }
}

TEST(GIFWriter, RefusesReadingAndSeeking) {
  TMemoryStream target;
  TGIFWriter writer(target);
  char buffer[1];
  EXPECT_THROW(writer.Read(buffer, 1), EQelError);
  EXPECT_THROW(writer.Seek(0, soBeginning), EQelError);
}

// Hand-made code streams: minimum code size 2 (clear 4, end 5, 3-bit codes).
QByteArray Codes3(std::initializer_list<int> codes) {
  QByteArray bytes;
  uint32_t bucket = 0;
  int bits = 0;
  for (int code : codes) {
    // Codes are packed from the low bit up. For 4, 1, 6, 5 the first three give 4 + 8 + 384 = 396,
    // so byte 140 goes out and 1 stays in the bucket; 5 shifted by one bit then makes the last
    // byte 11.
    bucket |= static_cast<uint32_t>(code) << bits;
    bits += 3;
    while (bits >= 8) {
      bytes.append(static_cast<char>(bucket & 0xFF));
      bucket >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) bytes.append(static_cast<char>(bucket & 0xFF));
  // The length is a single byte, so the codes must fit in 255 bytes. The fixed 3 bits also hold
  // only for the first three codes after a clear; the decoder reads the fourth with 4 bits.
  QByteArray data = Bytes({2, static_cast<int>(bytes.size())});
  return data + bytes + Bytes({0});
}

TEST(LZWDecoder, HandMadeStreams) {
  struct Case {
    const char* name;
    QByteArray data;
    std::vector<uint8_t> pixels;
  };
  const Case cases[] = {
      {"two clears in a row", Codes3({4, 4, 1, 2, 5}), {1, 2, 7, 7}},
      // Code 6 is the next free code: the previous string plus its own first byte.
      {"code equal to the next free code", Codes3({4, 1, 6, 5}), {1, 1, 1, 7}},
      {"data ends after the minimum code size", Bytes({2}), {7, 7, 7, 7}},
      {"no data at all", QByteArray(), {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    QStringList warnings;
    // The fill 7 cannot come from a two-bit image, so a 7 in the result marks a pixel the stream
    // did not supply. Ending early in these ways is accepted without a warning.
    EXPECT_EQ(Decode(c.data, 4, 1, false, &warnings, nullptr, 7), c.pixels) << c.name;
    EXPECT_TRUE(warnings.isEmpty()) << c.name;
  }
}

TEST(LZWDecoder, SubBlockLongerThanTheStreamWarnsOnceAndDecodesWhatIsThere) {
  const std::vector<uint8_t> pixels = Pattern(64, 64, 4, 3);
  QByteArray data = Encode(false, 2, 64, 64, false, pixels, 4);
  // One sub-block claiming 200 bytes of which only 50 follow.
  QByteArray body = data.mid(2, 50);
  QByteArray truncated = Bytes({2, 200}) + body;
  QStringList warnings;
  const std::vector<uint8_t> decoded = Decode(truncated, 64, 64, false, &warnings);
  EXPECT_EQ(warnings.count("Premature end of data"), 1);
  // 50 bytes are 400 bits, codes start at 3 bits and each data code gives at least one pixel, so
  // the first 40 pixels lie well within the part that is present.
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 40, pixels.begin()));
}

TEST(LZWDecoder, MalformedCodeStreamsStopWithAWarningAndKeepTheFill) {
  struct Case {
    const char* name;
    QByteArray data;
  };
  const Case cases[] = {
      {"minimum code size above 11", Bytes({12, 2, 0xFF, 0xFF, 0})},
      // After clear, code 7 points past the table (next free is 6).
      {"code past the table", Codes3({4, 1, 7, 5})},
      {"first code after a clear past the table", Codes3({4, 6, 1, 5})},
  };
  for (const Case& c : cases) {
    QStringList warnings;
    int64_t end = 0;
    // Fill 9 is no valid index here, so finding it in the last pixel shows that decoding stopped
    // before the row was full.
    const std::vector<uint8_t> decoded = Decode(c.data + Bytes({0x3B}), 4, 1, false, &warnings, &end, 9);
    EXPECT_TRUE(warnings.contains("Invalid GIF data")) << c.name;
    EXPECT_EQ(decoded[3], 9) << c.name;
    // Even after a bad code the rest of the sub-blocks must be skipped, or the caller would read
    // leftover image data as the next block.
    EXPECT_EQ(end, c.data.size()) << c.name << ": the stream stands after the image data";
  }
}

TEST(LZWDecoder, RunningOutOfBitsAfterTheTerminatorWarns) {
  // Clear and four pixels fill exactly two bytes (the last code is 4 bits wide); no end
  // code follows, and 8 pixels are wanted.
  QStringList warnings;
  // 76 + 18 * 256 = 4684 = 4 + 8 + 64 + 512 + 4096, which is the clear code followed by four times
  // code 1.
  const std::vector<uint8_t> decoded = Decode(Bytes({2, 2, 76, 18, 0}), 8, 1, false, &warnings, nullptr, 7);
  EXPECT_EQ(decoded, (std::vector<uint8_t>{1, 1, 1, 1, 7, 7, 7, 7}));
  EXPECT_TRUE(warnings.contains("Decoder bit buffer under-run"));
}

TEST(LZWDecoder, RandomBytesNeverWriteOutsideThePixels) {
  // The pixel store is exactly width x height; sanitizers and the guard bytes catch overruns.
  uint32_t state = 7;
  for (int round = 0; round < 300; ++round) {
    QByteArray data;
    // The first byte runs through the minimum code sizes 0 to 12, including one above the limit of
    // 11. As 13 is odd, each size meets both interlace settings over the rounds.
    data.append(static_cast<char>(round % 13));
    for (int i = 0; i < 300; ++i) {
      state = state * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      data.append(static_cast<char>(state >> 24));
    }
    // The frame takes 16 * 15 = 240 bytes from offset 4, which leaves 4 guard bytes before it and
    // 20 after it.
    std::vector<uint8_t> pixels(16 * 16 + 8, 0xEE);
    TStringStream stream(data);
    // A GIFException is an accepted answer to random data; any other exception fails the test.
    try {
      DecodeLZW(stream, pixels.data() + 4, 16, 15, round % 2 == 1, {});
    } catch (const GIFException&) {
    }
    for (int i : {0, 1, 2, 3})
      ASSERT_EQ(pixels[i], 0xEE);
    for (size_t i = 4 + 16 * 15; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xEE);
  }
}

}  // namespace
}  // namespace qel
