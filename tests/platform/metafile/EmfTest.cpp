// Enhanced metafiles: recording, the bytes written, reading back, playing at any scale, and
// refusing malformed files.
#include <QFile>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "MetafileFixtures.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/QtBridge.h"
#include "platform/drawing/Regions.h"
#include "platform/metafile/EmfBytes.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfPlayer.h"

namespace qel {
namespace {

using namespace qel::testing;

// The picture is played from a metafile parsed out of the recorded bytes, not from the recording
// itself, so writer, reader and player all take part. An empty string from the comparison means
// that no difference was found.
TEST(EmfRoundTrip, PlayingTheWrittenBytesEqualsDrawingDirectly) {
  const HENHMETAFILE recorded = Record(Scene, SceneWidth, SceneHeight);
  const HENHMETAFILE read = TEnhMetafile::FromBytes(recorded->Bytes());
  const QImage direct = Render(Scene, SceneWidth, SceneHeight);
  const QImage played = Play(*read, SceneWidth, SceneHeight, Rect(0, 0, SceneWidth, SceneHeight));
  EXPECT_EQ(DifferenceBeyondOnePixel(direct, played), QString());
}

TEST(EmfRoundTrip, PlaysAtAnyScaleAndPlace) {
  const auto square = [](TCanvas& c) {
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(10, 10, 20, 20));
    c.Pen().SetColor(clBlue);
    c.MoveTo(0, 39);
    c.LineTo(40, 39);
  };
  const HENHMETAFILE metafile = Record(square, 40, 40);
  struct Case {
    TRect target;
    TRect filled;  // where the square lands
  };
  // The picture is 40 by 40, so each target gives its own factors. Rect(100, 50, 120, 70) halves
  // it and moves it: the square's 10 to 20 becomes 105 to 110 across and 55 to 60 down. Rect(0, 0,
  // 160, 40) stretches by 4 across and 1 down, which catches a player that uses one factor for
  // both directions.
  for (const Case& c : {Case{Rect(0, 0, 80, 80), Rect(20, 20, 40, 40)},
                        Case{Rect(100, 50, 120, 70), Rect(105, 55, 110, 60)},
                        Case{Rect(0, 0, 160, 40), Rect(40, 10, 80, 20)}}) {
    const QImage image = Play(*metafile, 200, 100, c.target);
    const QRgb red = qRgb(255, 0, 0);
    // Right and Bottom are exclusive, so the last red pixel is one before them. Testing the pixels
    // on both sides of the edges catches a square that is shifted or one pixel too large.
    EXPECT_EQ(image.pixel(c.filled.Left, c.filled.Top), red);
    EXPECT_EQ(image.pixel(c.filled.Right - 1, c.filled.Bottom - 1), red);
    EXPECT_NE(image.pixel(c.filled.Left - 1, c.filled.Top), red);
    EXPECT_NE(image.pixel(c.filled.Right, c.filled.Bottom), red);
  }
}

// A canvas that passes its records straight to a player draws what the file of the same
// records plays, at any scale: fonts go as a record keeps them (here a face name of 35
// characters, whose first 31 name an installed family).
TEST(EmfRoundTrip, PassingRecordsOnPlaysAsTheFileDoes) {
  const auto scene = [](TCanvas& c) {
    Scene(c);
    // The family name has 12 characters and 19 spaces bring it to 31, the most a record's 32-unit
    // face name holds beside its terminator. "Bold" falls off in the file, so the direct path has
    // to cut the name in the same way to pick the same font.
    c.Font().SetName(QStringLiteral("DejaVu Serif") + QString(19, QChar(' ')) + QStringLiteral("Bold"));
    c.Font().SetSize(14);
    c.Brush().SetStyle(bsClear);
    c.TextOut(4, 60, QStringLiteral("Wg 39"));
  };
  const HENHMETAFILE metafile = Record(scene, SceneWidth, SceneHeight);
  // For a scene 160 pixels wide these targets play at scale 1, 1.5 and 0.5. The last one begins
  // left of the surface, so part of the picture is cut off.
  for (const TRect& target : {Rect(0, 0, SceneWidth, SceneHeight), Rect(7, 3, 247, 183), Rect(-5, 10, 75, 55)}) {
    const QImage passed = Render(
        [&](TCanvas& c) {
          // PlayOnto hands the callback a sink, and the canvas built on it sends each drawing call
          // there as a record. No bytes are written or parsed on this path.
          emf::PlayOnto(c, Rect(0, 0, SceneWidth, SceneHeight), target, [&](emf::TEmfSink& player) {
            emf::TEmfCanvas canvas(player);
            scene(canvas);
          });
        },
        260, 200);
    // The images must be identical here, with no tolerance of a pixel, since both paths end in the
    // same playing.
    EXPECT_EQ(passed, Play(*metafile, 260, 200, target)) << target.Left << "," << target.Top;
  }
}

// Coordinates far beyond any surface are cut to the device range instead of being walked.
TEST(EmfRoundTrip, FarCoordinatesPlayCutToTheDeviceRange) {
  const auto farLine = [](TCanvas& c) {
    c.Pen().SetColor(clRed);
    // The ends are 4000000000 apart, which is more than a 32-bit int holds, so even the length of
    // this line would overflow in plain int arithmetic.
    c.MoveTo(-2000000000, 5);
    c.LineTo(2000000000, 5);
    c.Brush().SetColor(clBlue);
    // Without an outline the ellipse touches only the rows above its bottom edge at 2. Its curve
    // is practically flat across the 20 visible pixels, so row 0 turns blue while the red line on
    // row 5 stays.
    c.Pen().SetStyle(psClear);
    c.Ellipse(-2000000000, -2000000000, 2000000000, 2);
  };
  const HENHMETAFILE metafile = Record(farLine, 20, 20);
  const QImage image = Play(*metafile, 20, 20, Rect(0, 0, 20, 20));
  EXPECT_EQ(image.pixel(10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 0), qRgb(0, 0, 255));
}

TEST(EmfRoundTrip, PlayingLeavesTheCanvasAsItWas) {
  const HENHMETAFILE metafile = Record(Scene, SceneWidth, SceneHeight);
  TBitmap bitmap;
  bitmap.SetSize(50, 50);
  TCanvas& canvas = *bitmap.Canvas();
  // Pen, brush, font and clip get values that the scene is not expected to leave behind by chance,
  // so a setting that is not restored shows up below.
  canvas.Pen().SetColor(clPurple);
  canvas.Pen().SetWidth(2);
  canvas.Brush().SetStyle(bsCross);
  canvas.Font().SetName("Courier New");
  const TRegion clip(Rect(5, 5, 30, 30));
  canvas.SelectClipRgn(&clip);
  PlayEnhMetaFile(canvas, *metafile, Rect(0, 0, 50, 50));
  EXPECT_EQ(canvas.Pen().Color(), clPurple);
  EXPECT_EQ(canvas.Pen().Width(), 2);
  EXPECT_EQ(canvas.Brush().Style(), bsCross);
  EXPECT_EQ(canvas.Font().Name(), "Courier New");
  TRegion after;
  // The result 1 means that a clip is set and has been copied into the region.
  ASSERT_EQ(canvas.GetClipRgn(after), 1);
  EXPECT_TRUE(after == clip);
  // Nothing was drawn outside the caller's clip.
  canvas.SelectClipRgn(nullptr);
  EXPECT_EQ(canvas.Pixel(40, 40), clWhite);
  // The counterpart of the check before it: inside the clip the picture has to appear, or a player
  // that draws nothing would pass.
  EXPECT_NE(canvas.Pixel(20, 20), clWhite);
}

// A recording has no pixels, yet it gives its clip back, and a picture played into it keeps to
// that clip and leaves it as it was.
TEST(EmfRoundTrip, ARecordingKeepsItsClipUnderPictures) {
  // The inner picture sets a clip of its own, larger than the one it will be played under. Played
  // into the outer recording, it must be cut with that clip and not replace it.
  const HENHMETAFILE inner = Record(
      [](TCanvas& c) {
        c.IntersectClipRect(Rect(0, 0, 40, 40));
        c.Brush().SetColor(clRed);
        c.FillRect(Rect(0, 0, 40, 40));
      },
      40, 40);
  const HENHMETAFILE outer = Record(
      [&](TCanvas& c) {
        TRegion clip;
        // Without a clip the result is -1, not an empty region.
        EXPECT_EQ(c.GetClipRgn(clip), -1);
        c.IntersectClipRect(Rect(10, 10, 30, 30));
        // Inside the lambda a failed ASSERT returns from the lambda only; the test then still
        // plays what was recorded so far.
        ASSERT_EQ(c.GetClipRgn(clip), 1);
        EXPECT_EQ(clip.BoundingBox(), Rect(10, 10, 30, 30));
        PlayEnhMetaFile(c, *inner, Rect(0, 0, 40, 40));
        TRegion after;
        ASSERT_EQ(c.GetClipRgn(after), 1);
        EXPECT_TRUE(after == clip);
      },
      40, 40);
  const QImage image = Play(*outer, 40, 40, Rect(0, 0, 40, 40));
  // The inner picture fills 0 to 40, but only 10 to 30 may show: (15, 15) is red, while (5, 5) and
  // (35, 35) stay white.
  EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(35, 35), qRgb(255, 255, 255));
}

// Reads four bytes with the lowest first, as metafiles store numbers: 20 45 4D 46 gives
// 0x464D4520. The cast to an unsigned byte keeps values from 0x80 up from spreading their sign
// into the higher bits. The caller has to make sure that four bytes remain at the offset.
std::uint32_t U32At(const QByteArray& bytes, qsizetype offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(bytes[offset + i]);
  return v;
}
std::int32_t I32At(const QByteArray& bytes, qsizetype offset) { return std::int32_t(U32At(bytes, offset)); }

TEST(EmfBytes, HeaderDescribesTheFile) {
  // Two strings, each closed by a null character, with one more null to end the list. The nulls
  // are appended one by one because a literal with embedded nulls would be cut at the first.
  const QString description = QString("QelLib") + QChar(0) + "Sheet" + QChar(0) + QChar(0);
  const auto drawing = [](TCanvas& c) {
    c.Brush().SetColor(clRed);
    c.Rectangle(10, 20, 30, 40);
  };
  const HENHMETAFILE metafile = Record(drawing, 100, 50, description);
  const QByteArray& bytes = metafile->Bytes();
  EXPECT_EQ(U32At(bytes, 0), 1u);                         // header record
  EXPECT_EQ(U32At(bytes, 40), 0x464D4520u);               // " EMF"
  EXPECT_EQ(U32At(bytes, 48), std::uint32_t(bytes.size()));
  EXPECT_EQ(U32At(bytes, 52), std::uint32_t(metafile->Records().size()));
  EXPECT_EQ(TRect(I32At(bytes, 8), I32At(bytes, 12), I32At(bytes, 16), I32At(bytes, 20)),
            Rect(10, 20, 29, 39));                          // bounds, inclusive
  // 100 pixels are 100 * 2540 / 96 = 2645.8 hundredths of a millimetre, rounded to 2646, and 50
  // pixels give 1323. Turning the rounded frame back into pixels must still yield exactly 100 by
  // 50.
  EXPECT_EQ(metafile->Header().Frame, Rect(0, 0, 2646, 1323));  // 0.01 mm at 96 dpi
  EXPECT_EQ(FramePixels(metafile->Header()), Rect(0, 0, 100, 50));
  EXPECT_EQ(metafile->Header().Description, description);
  // Handle 0 stands for the metafile itself, so a file that creates any object counts at least
  // two.
  EXPECT_GE(metafile->Header().Handles, 2);
  for (const auto& record : metafile->Records()) EXPECT_EQ(record.Size % 4, 0);
  EXPECT_EQ(metafile->Records().back().Type, emf::EMR_EOF);
}

// A text record places each character by its own advance, so its bounds span those advances
// together (a kerned pair such as "AV" is not drawn closer than its advances say).
TEST(EmfBytes, TextBoundsSpanTheAdvancesTheRecordGives) {
  const QString text = QStringLiteral("AVAWAY");
  TLogFont font;
  const auto drawing = [&](TCanvas& c) {
    // The font is taken from the recording canvas, so the advances below are measured with the
    // very font that the record was written with.
    font = c.Font().LogFont();
    c.Brush().SetStyle(bsClear);
    c.TextOut(10, 10, text);
  };
  const HENHMETAFILE metafile = Record(drawing, 200, 50);
  const QFontMetrics metrics(LogFontToQFont(font));
  int width = 0;
  // Adding the characters singly leaves kerning out; measuring the whole string at once could give
  // a smaller width.
  for (QChar c : text) width += metrics.horizontalAdvance(c);
  const QByteArray& bytes = metafile->Bytes();
  EXPECT_EQ(I32At(bytes, 8), 10);                 // left of the bounds
  EXPECT_EQ(I32At(bytes, 16), 10 + width - 1);    // right, inclusive
}

// A foreign reader converts what we write: each figure of the scene shows up in its output.
TEST(EmfBytes, AnotherProgramReadsTheFile) {
  const QString tool = "/usr/bin/emf2svg-conv";
  // The converter is optional, so its absence skips the test instead of failing it.
  if (!QFile::exists(tool)) GTEST_SKIP() << "emf2svg-conv is not installed";
  const HENHMETAFILE metafile = Record(Scene, SceneWidth, SceneHeight);
  const QByteArray text =
      ConvertedToSvg(tool, metafile->Bytes(), QStringLiteral("scene.emf"),
                     [](const QString& input, const QString& output) {
                       return QStringList{"-i", input, "-o", output};
                     });
  // Looks for one mark each of an ellipse, a path, the text and a bitmap. Their order and exact
  // form are the converter's own affair.
  for (const char* part : {"<ellipse", "<path", "Qel 123", "<image"}) {
    EXPECT_TRUE(text.contains(part)) << part;
  }
}

// Overwrites bytes of a valid metafile at an offset of one of its records.
QByteArray Patched(const QByteArray& bytes, qsizetype offset, std::uint32_t value) {
  // Works on a copy and writes the value lowest byte first, the reverse of U32At: 0x12345678
  // becomes 78 56 34 12. The length stays the same, so a case differs from the good file in that
  // one field only.
  QByteArray patched = bytes;
  for (int i = 0; i < 4; ++i) patched[offset + i] = char(value >> (8 * i));
  return patched;
}

// Gives the offset of the first record of the type within the file's bytes. When there is none,
// the test is marked as failed but runs on with offset 0, which is the header.
qsizetype RecordOffset(const TEnhMetafile& metafile, std::uint32_t type) {
  for (const auto& record : metafile.Records()) {
    if (record.Type == type) return record.Offset;
  }
  ADD_FAILURE() << "no record of type " << type;
  return 0;
}

TEST(EmfBytes, MalformedFilesAreRefused) {
  const HENHMETAFILE good = Record(Scene, SceneWidth, SceneHeight);
  const QByteArray& bytes = good->Bytes();
  // The cases below add a field's distance from the start of its record: 24 is the polygon's point
  // count, 44 and 48 are the text's character count and string offset. In the bitmap record 48 is
  // the offset of the bitmap header, which begins at 80 and holds the height 8 bytes in.
  const qsizetype polygon = RecordOffset(*good, emf::EMR_POLYGON);
  const qsizetype text = RecordOffset(*good, emf::EMR_EXTTEXTOUTW);
  const qsizetype dib = RecordOffset(*good, emf::EMR_STRETCHDIBITS);
  const qsizetype second = good->Records()[1].Offset;
  const qsizetype eof = good->Records().back().Offset;
  struct Case {
    const char* what;
    QByteArray data;
  };
  // Many values are chosen to overflow careless 32-bit checks. 0x10000000 points of 8 bytes and
  // 0x40000000 characters of 2 bytes both come to 0x80000000 bytes, past the largest int. A size
  // of zero would leave a reader standing at the same record for good, and 13 is large enough for
  // a record header but not a multiple of four.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"header only in part", bytes.left(60)},
      {"not a header first", Patched(bytes, 0, emf::EMR_EOF)},
      {"header size below the header", Patched(bytes, 4, 40)},
      {"wrong signature", Patched(bytes, 40, 0x12345678)},
      {"total size beyond the file", Patched(bytes, 48, std::uint32_t(bytes.size() + 4))},
      {"reference device without pixels", Patched(bytes, 72, 0)},
      {"reference device of absurd millimetres", Patched(bytes, 80, 0x7FFFFFFF)},
      {"frame wider than a number holds", Patched(Patched(bytes, 24, 0x80000000), 32, 0x7FFFFFFF)},
      {"truncated", bytes.left(bytes.size() - 8)},
      {"record size zero", Patched(bytes, second + 4, 0)},
      {"record size below its header", Patched(bytes, second + 4, 4)},
      {"record size not a multiple of four", Patched(bytes, second + 4, 13)},
      {"record size beyond the file", Patched(bytes, second + 4, 0x7FFFFFF0)},
      {"no end-of-file record", Patched(bytes, eof, emf::EMR_SETBKMODE)},
      {"point count beyond the record", Patched(bytes, polygon + 24, 0x10000000)},
      {"character count beyond the record", Patched(bytes, text + 44, 0x40000000)},
      {"string offset beyond the record", Patched(bytes, text + 48, 0x7FFFFFFF)},
      {"bitmap header beyond the record", Patched(bytes, dib + 48, 0xFFFFFF00)},
      {"bitmap bits shorter than announced", Patched(bytes, dib + 60, 8)},
      {"bitmap of huge height", Patched(bytes, dib + 80 + 8, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    // Written out instead of using EXPECT_THROW because the message is checked too. An exception
    // of another type is not caught here and fails the test.
    try {
      TEnhMetafile::FromBytes(c.data);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Metafile is not valid") << c.what;
    }
  }
}

}  // namespace
}  // namespace qel
