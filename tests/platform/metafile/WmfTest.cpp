// Placeable Windows metafiles: the header and its checksum, converting to and from enhanced
// metafiles, and refusing malformed bits.
#include <QFile>
#include <gtest/gtest.h>

#include "MetafileFixtures.h"
#include "platform/metafile/EmfBytes.h"
#include "platform/metafile/WinMetafile.h"

namespace qel {
namespace {

using namespace qel::testing;

// The extent equals the size in pixels, so one logical unit is one pixel. The result has no
// placeable header; a test that needs one puts it in front.
QByteArray SceneWmfBits() {
  const HENHMETAFILE metafile = Record(OpaqueScene, SceneWidth, SceneHeight);
  return GetWinMetaFileBits(*metafile, {SceneWidth, SceneHeight});
}

TEST(WmfConversion, SceneSurvivesTheWayThroughAWindowsMetafile) {
  // At 96 units per inch the 160 x 100 box has to come back as a frame of 160 x 100 pixels.
  const HENHMETAFILE back =
      SetWinMetaFileBits(SceneWmfBits(), Rect(0, 0, SceneWidth, SceneHeight), 96);
  EXPECT_EQ(FramePixels(back->Header()), Rect(0, 0, SceneWidth, SceneHeight));
  const QImage direct = Render(OpaqueScene, SceneWidth, SceneHeight);
  const QImage played = Play(*back, SceneWidth, SceneHeight, Rect(0, 0, SceneWidth, SceneHeight));
  EXPECT_EQ(DifferenceBeyondOnePixel(direct, played), QString());
}

// Logical units of 1440 per inch with a window of its own land on the same pixels.
TEST(WmfConversion, WindowAndUnitsMapOntoThePicture) {
  const auto square = [](TCanvas& c) {
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(10, 10, 20, 20));
  };
  const HENHMETAFILE metafile = Record(square, 40, 40);
  const QByteArray bits = GetWinMetaFileBits(*metafile, {600, 600});  // 40 px at 1440 per inch
  // One pixel is 600 / 40 = 15 units here, so the square from 10 to 20 spans 150 to 300 in the
  // metafile and must shrink back on playback.
  const HENHMETAFILE back = SetWinMetaFileBits(bits, Rect(0, 0, 600, 600), 1440);
  EXPECT_EQ(FramePixels(back->Header()), Rect(0, 0, 40, 40));
  const QImage played = Play(*back, 40, 40, Rect(0, 0, 40, 40));
  EXPECT_EQ(DifferenceBeyondOnePixel(Render(square, 40, 40), played), QString());
}

// Bits read and written again come out as they were: a clip in particular gains no saved state
// on every pass.
TEST(WmfConversion, BitsReadAndWrittenAgainStayTheSame) {
  const QByteArray bits = SceneWmfBits();
  const HENHMETAFILE back = SetWinMetaFileBits(bits, Rect(0, 0, SceneWidth, SceneHeight), 96);
  // Compares every byte, which is stricter than the pixel tolerance; hex keeps a mismatch
  // readable.
  EXPECT_EQ(GetWinMetaFileBits(*back, {SceneWidth, SceneHeight}).toHex(), bits.toHex());
}

// A window stretched along one axis only: a pen's width comes back as wide as it was written,
// so the bits stay the same however often they are read and written.
TEST(WmfConversion, PenWidthsSurviveAWindowStretchedAlongOneAxis) {
  const auto widePen = [](TCanvas& c) {
    c.Pen().SetWidth(6);
    c.MoveTo(5, 5);
    c.LineTo(30, 20);
  };
  // Four units per pixel across but one down. A width scaled by one axis when written and by the
  // other when read would change by a factor of four on each pass.
  const TSize stretched{4 * 40, 40};
  const QByteArray bits = GetWinMetaFileBits(*Record(widePen, 40, 40), stretched);
  const HENHMETAFILE back = SetWinMetaFileBits(bits, Rect(0, 0, 40, 40), 96);
  EXPECT_EQ(GetWinMetaFileBits(*back, stretched).toHex(), bits.toHex());
}

TEST(WmfPlaceableHeader, ChecksumIsTheXorOfTheFirstTenWords) {
  TPlaceableHeader header;
  header.Box = Rect(0, 0, 1000, 500);
  header.Inch = 1440;
  // Has to follow the box and inch, since both enter the sum.
  header.Checksum = header.ComputeChecksum();
  // Key words 0xCDD7 ^ 0x9AC6, then the box and inch words.
  EXPECT_EQ(header.Checksum, 0xCDD7 ^ 0x9AC6 ^ 1000 ^ 500 ^ 1440);
  const QByteArray bytes = header.ToBytes();
  ASSERT_EQ(bytes.size(), 22);
  EXPECT_EQ(TPlaceableHeader::FromBytes(bytes).Box, header.Box);
  // Bytes 20 and 21 hold the checksum. Each of its 16 bits is flipped alone; bit 11, for instance,
  // is mask 8 in byte 21. A single wrong bit must be enough for refusal.
  for (int bit = 0; bit < 16; ++bit) {
    QByteArray damaged = bytes;
    damaged[20 + bit / 8] = char(damaged[20 + bit / 8] ^ (1 << (bit % 8)));
    EXPECT_THROW(TPlaceableHeader::FromBytes(damaged), EInvalidGraphic) << "bit " << bit;
  }
  QByteArray wrongKey = bytes;
  wrongKey[0] = 0;
  EXPECT_THROW(TPlaceableHeader::FromBytes(wrongKey), EInvalidGraphic);
  // One byte short, which cuts the checksum word in half.
  EXPECT_THROW(TPlaceableHeader::FromBytes(bytes.left(21)), EInvalidGraphic);
}

// Low byte first, as metafiles store words: 0x041B becomes 1B 04.
QByteArray Word16(std::uint16_t v) { return QByteArray(1, char(v)) + char(v >> 8); }
QByteArray Word32(std::uint32_t v) { return Word16(std::uint16_t(v)) + Word16(std::uint16_t(v >> 16)); }

// Nine words, the header size its second field states. The file size and largest record stay 0,
// and the well-formed control case is still accepted with them.
QByteArray WmfHeader() {
  return Word16(1) + Word16(9) + Word16(0x300) + Word32(0) + Word16(0) + Word32(0) + Word16(0);
}
// The size counts words, including two for itself and one for the function: four parameter words
// give 7. extraWords makes a record claim more than it holds. An odd byte in params would be
// dropped from the count.
QByteArray WmfRecord(std::uint16_t function, const QByteArray& params, int extraWords = 0) {
  return Word32(std::uint32_t(3 + params.size() / 2 + extraWords)) + Word16(function) + params;
}
const QByteArray WmfEof = WmfRecord(0, {});

TEST(WmfConversion, MalformedBitsAreRefused) {
  const QByteArray header = WmfHeader();
  // Rectangle parameters are stored in reverse: bottom, right, top, left.
  const QByteArray rectangle = WmfRecord(0x041B, Word16(20) + Word16(20) + Word16(0) + Word16(0));
  // Shows first that these building blocks are accepted when intact, so a refusal below comes from
  // the defect the case names.
  ASSERT_NO_THROW(SetWinMetaFileBits(header + rectangle + WmfEof, Rect(0, 0, 20, 20), 96));
  struct Case {
    const char* what;
    QByteArray bits;
  };
  // Sizes and counts are made to promise more than follows. The polygon claims 5000 points but has
  // four bytes for them. The bitmap announces 100 rows of 300 bytes and ends right after its
  // 40-byte header. A record of two words is too small even for its own size and function.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"unknown type", Word16(7) + header.mid(2) + WmfEof},
      {"wrong header size", Word16(1) + Word16(8) + header.mid(4) + WmfEof},
      {"no end-of-file record", header + rectangle},
      {"record of two words", header + Word32(2) + Word16(0x041B) + WmfEof},
      {"record beyond the bits", header + WmfRecord(0x041B, Word16(1), 1000) + WmfEof},
      {"rectangle short of its fields", header + WmfRecord(0x041B, Word16(1) + Word16(1)) + WmfEof},
      {"point count beyond the record",
       header + WmfRecord(0x0324, Word16(5000) + Word16(1) + Word16(1)) + WmfEof},
      {"text count beyond the record",
       header + WmfRecord(0x0521, Word16(999) + QByteArray("ab")) + WmfEof},
      {"bitmap beyond the record",
       header + WmfRecord(0x0F43, Word32(0x00CC0020) + QByteArray(18, '\0') + Word32(40) +
                                      Word32(100) + Word32(100) + Word16(1) + Word16(24) +
                                      QByteArray(24, '\0')) + WmfEof},
  };
  for (const Case& c : cases) {
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE lets the
    // remaining cases run.
    try {
      SetWinMetaFileBits(c.bits, Rect(0, 0, 20, 20), 96);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Metafile is not valid") << c.what;
    }
  }
  // The bits are well formed here; it is the zero units per inch that must be refused.
  EXPECT_THROW(SetWinMetaFileBits(header + WmfEof, Rect(0, 0, 20, 20), 0), EInvalidGraphic);
}

TEST(WmfConversion, AnotherProgramReadsTheFile) {
  const QString tool = "/usr/bin/wmf2svg";
  if (!QFile::exists(tool)) GTEST_SKIP() << "wmf2svg is not installed";
  TPlaceableHeader header;
  header.Box = Rect(0, 0, SceneWidth, SceneHeight);
  header.Inch = 96;
  header.Checksum = header.ComputeChecksum();
  // The outside program gets a complete placeable file: the 22-byte header, then the metafile
  // bits.
  const QByteArray text = ConvertedToSvg(tool, header.ToBytes() + SceneWmfBits(),
                                         QStringLiteral("scene.wmf"),
                                         [](const QString& input, const QString& output) {
                                           return QStringList{"-o", output, input};
                                         });
  // Looks only for traces of an ellipse, a polygon, text and a bitmap, not for their positions.
  // After a failed conversion the text is empty, so all four are reported too.
  for (const char* part : {"<ellipse", "<polygon", "Qel 123", "<image"}) {
    EXPECT_TRUE(text.contains(part)) << part;
  }
}

}  // namespace
}  // namespace qel
