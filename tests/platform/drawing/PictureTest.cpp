/*
 * Checks the drawing layer from bitmaps up to pictures, icons and image lists, with pixels and
 * sizes as the evidence. Files travel through memory streams or a temporary folder, so a save
 * leaves the stream at its end and the position has to go back to 0 before a load. Failure cases
 * load or resize an object that already holds something and then look for the old contents. The
 * picture tests go through a format registry that belongs to the class rather than to one picture,
 * so a format registered there is not tied to the test's own objects.
 */
#include <QImage>
#include <functional>
#include <memory>
#include <vector>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

// A bitmap of the format whose rows hold a byte pattern of their row and column.
void FillRows(TBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    // Whole bytes that hold pixels, without the row's padding: 13 pixels at 1 bit use 2 bytes,
    // though the stored row is 4 bytes long.
    const int used = AlignBit(bitmap.Width(), PixelFormatBits(bitmap.PixelFormat()), 8);
    // The start value moves by 31 from row to row and the bytes by 7 along it, wrapping at 256, so
    // swapped, flipped or shifted rows no longer match.
    for (int i = 0; i < used; ++i) row[i] = std::uint8_t(y * 31 + i * 7);
  }
}

// Joins the used bytes of the rows from top to bottom. Padding stays out, so two bitmaps compare
// equal whatever their padding bytes hold.
QByteArray Rows(TBitmap& bitmap) {
  QByteArray all;
  const int used = AlignBit(bitmap.Width(), PixelFormatBits(bitmap.PixelFormat()), 8);
  for (int y = 0; y < bitmap.Height(); ++y) {
    all.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), used);
  }
  return all;
}

TEST(BitmapTest, BmpRoundTripKeepsFormatPaletteAndEveryRow) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(13, 5);  // odd width: rows need padding
    // Sixteen equal entries, so the palette comparison below works on colours the test chose and
    // not on ones the format brought along.
    if (format == pf4bit) bitmap.SetPalette(TPalette(std::vector<TPaletteEntry>(16, {1, 2, 3, 0})));
    FillRows(bitmap);
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    // Stored rows end on a 32-bit boundary: 13 pixels at 24 bits are 39 bytes and take 40, at 8
    // bits 13 bytes take 16.
    const int stride = AlignBit(13, PixelFormatBits(format), 32);
    const int colours = PixelFormatBits(format) <= 8 ? 1 << PixelFormatBits(format) : 0;
    // File header, info header, 4 bytes for each palette colour, then the rows. For pf8bit that is
    // 14 + 40 + 1024 + 5 * 16 = 1158, for pf24bit 14 + 40 + 0 + 5 * 40 = 254.
    EXPECT_EQ(stream.Size(), 14 + 40 + 4 * colours + 5 * stride) << int(format);

    stream.SetPosition(0);
    TBitmap copy;
    copy.LoadFromStream(&stream);
    // The load must consume exactly what the save wrote, or data stored behind a bitmap in the
    // same stream would be read from the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(copy.PixelFormat(), format);
    EXPECT_EQ(copy.Width(), 13);
    EXPECT_EQ(copy.Height(), 5);
    EXPECT_EQ(copy.Palette(), bitmap.Palette());
    EXPECT_EQ(Rows(copy), Rows(bitmap)) << int(format);
  }
}

TEST(BitmapTest, ScanLinesAndCanvasSeeEachOthersWrites) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetSize(4, 2);
  bitmap.SetPalette(TPalette({{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}}));
  // Rows of a pf8bit bitmap hold palette indexes, so 2 means the third entry, blue.
  bitmap.ScanLine(0)[1] = 2;
  EXPECT_EQ(bitmap.Canvas()->Pixel(1, 0), clBlue);
  bitmap.Canvas()->Brush().SetColor(RGB(250, 10, 10));  // nearest entry: red
  bitmap.Canvas()->FillRect(Rect(0, 1, 4, 2));
  EXPECT_EQ(bitmap.ScanLine(1)[3], 1);
  // The canvas fill touched row 1 only. The byte written through ScanLine before it must still be
  // there, which fails if the canvas works on a stale copy.
  EXPECT_EQ(bitmap.ScanLine(0)[1], 2);
  // Valid rows run from 0 to Height() - 1, here 0 and 1.
  EXPECT_THROW(bitmap.ScanLine(2), EInvalidGraphicOperation);
  EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(BitmapTest, ImpossibleSizesRaiseAndKeepThePixels) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  bitmap.Canvas()->SetPixel(1, 1, clRed);
  EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphic);
  // 200000 * 200000 is 40,000,000,000 pixels, more than a 32-bit int can count. Such a size raises
  // a different class from a negative one.
  EXPECT_THROW(bitmap.SetSize(200000, 200000), EOutOfResources);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Canvas()->Pixel(1, 1), clRed);
}

TEST(BitmapTest, DamagedFilesRaiseAndLeaveTheBitmapAlone) {
  TBitmap good;
  good.SetPixelFormat(pf8bit);
  good.SetSize(4, 4);
  TMemoryStream stream;
  good.SaveToStream(&stream);
  const QByteArray file = stream.ToByteArray();

  // Overwrites the given number of bytes at the offset, lowest byte first as BMP stores its
  // numbers: 5000 is 0x1388 and becomes 88 13 00 00.
  auto patched = [&](int offset, std::uint32_t value, int bytes) {
    QByteArray copy = file;
    for (int i = 0; i < bytes; ++i) copy[offset + i] = char((value >> (8 * i)) & 0xFF);
    return copy;
  };
  // The undamaged file has 14 + 40 + 4 * 256 + 4 * 4 = 1094 bytes, so the first case ends after
  // 1091, within the last pixel row.
  const QByteArray cases[] = {
      file.left(file.size() - 3),        // pixel rows cut short
      file.left(30),                     // header cut short
      patched(0, 'X', 1),                // not "BM"
      patched(18, 0, 4),                 // width 0
      patched(22, 0x7FFFFFFF, 4),        // absurd height
      patched(46, 5000, 4),              // more colours than 8 bits index
      patched(10, 0x7FFFFFF0, 4),        // pixels beyond the end
  };
  for (const QByteArray& data : cases) {
    TBitmap bitmap;
    // Size and pixel differ from those in the file, so a load that fails halfway and has already
    // changed the bitmap shows up.
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->SetPixel(0, 0, clRed);
    TMemoryStream in;
    in.WriteBuffer(data.constData(), data.size());
    in.SetPosition(0);
    EXPECT_THROW(bitmap.LoadFromStream(&in), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clRed);
  }
}

TEST(BitmapTest, TransparentDrawLeavesTheKeyColourOut) {
  TBitmap sprite;
  sprite.SetSize(2, 1);
  sprite.Canvas()->SetPixel(0, 0, clRed);
  sprite.Canvas()->SetPixel(1, 0, clLime);
  sprite.SetTransparentColor(clLime);
  sprite.SetTransparent(true);
  TBitmap target;
  target.SetSize(4, 4);
  target.Canvas()->Draw(1, 1, &sprite);
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clRed);
  // The lime pixel was skipped, so the white that a new bitmap starts with shows through.
  EXPECT_EQ(target.Canvas()->Pixel(2, 1), clWhite);
  // An explicit mask does the same for any colour.
  TBitmap mask;
  mask.SetMonochrome(true);
  mask.SetSize(2, 1);
  // Black marks the pixel to be drawn. The mask's other pixel keeps its initial white and holds
  // the sprite's lime pixel back.
  mask.Canvas()->SetPixel(0, 0, clBlack);
  sprite.SetTransparent(false);
  // Four columns for two sprite pixels: red covers x 1 and 2, the masked lime x 3 and 4, of which
  // 4 already lies outside the target.
  DrawMaskedBitmap(*target.Canvas(), Rect(1, 3, 5, 4), sprite, mask);  // stretched twice as wide
  EXPECT_EQ(target.Canvas()->Pixel(2, 3), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(3, 3), clWhite);
  // Automatic mode takes the bottom-left pixel.
  sprite.SetTransparentColor(clDefault);
  EXPECT_EQ(sprite.TransparentMode(), tmAuto);
  // The sprite is one row high, so its bottom-left pixel is (0, 0), the red one.
  EXPECT_EQ(sprite.TransparentColor(), clRed);
}

TEST(PaletteTest, StandardPalettesAndNearestIndex) {
  EXPECT_EQ(DefaultPalette().Count(), 20);
  EXPECT_EQ(HalftonePalette().Count(), 256);
  EXPECT_EQ(HalftonePalette().ColorAt(0), clBlack);
  EXPECT_EQ(HalftonePalette().ColorAt(255), clWhite);
  EXPECT_EQ(DefaultPalette().NearestIndex(RGB(250, 5, 5)), 13);
  EXPECT_EQ(DefaultPalette().NearestIndex(clBtnFace), 7);  // system colours resolve first
  // An empty palette has no nearest entry. Callers must expect -1 before they use the result as an
  // index.
  EXPECT_EQ(TPalette().NearestIndex(clRed), -1);
}

// Gives each test a temporary folder of its own, removed with the fixture, and writes the sample
// images there.
class PictureTest : public testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void WriteImage(const char* name, const char* format) const {
    // Six by four: the width and height checks of the loaded pictures rest on these numbers.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(Path(name), format));
  }
  QTemporaryDir dir;
};

TEST_F(PictureTest, RegistryPicksTheClassByExtension) {
  WriteImage("a.PNG", "PNG");
  WriteImage("b.jpeg", "JPEG");
  WriteImage("c.bmp", "BMP");
  WriteImage("d.ico", "ICO");
  TPicture picture;
  picture.LoadFromFile(Path("a.PNG"));
  EXPECT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 6);
  picture.LoadFromFile(Path("b.jpeg"));
  EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
  picture.LoadFromFile(Path("c.bmp"));
  EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  picture.LoadFromFile(Path("d.ico"));
  EXPECT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Height(), 4);

  // Caught by hand, since the message is compared too; FAIL() reports a load that raises nothing.
  try {
    picture.LoadFromFile(Path("e.xyz"));
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown picture file extension (.xyz)"));
  }
  EXPECT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);  // kept
  // A PNG under a bitmap's name fails as a bitmap.
  WriteImage("f.bmp", "PNG");
  EXPECT_THROW(picture.LoadFromFile(Path("f.bmp")), EInvalidGraphic);
}

TEST_F(PictureTest, RegistryPicksTheClassByContentAndTakesNewFormats) {
  WriteImage("a.png", "PNG");
  TMemoryStream stream;
  stream.LoadFromFile(Path("a.png"));
  TPicture picture;
  picture.LoadFromStream(&stream);
  EXPECT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);

  TMemoryStream junk;
  // This load comes before the registration below, because its first bytes would match the "GIF8"
  // test of the new format.
  junk.WriteBuffer("GIF89a....", 10);
  junk.SetPosition(0);
  EXPECT_THROW(picture.LoadFromStream(&junk), EInvalidGraphic);

  TPicture::RegisterFileFormat({"gif", "Test images",
                                [] { return std::make_unique<TPngImage>(); },
                                [](const QByteArray& head) { return head.startsWith("GIF8"); }});
  EXPECT_NE(TPicture::FindContent("GIF89a"), nullptr);
  // Registered as "gif", found as ".GIF": the lookup ignores case and accepts the leading dot.
  EXPECT_NE(TPicture::FindExtension(".GIF"), nullptr);
}

TEST_F(PictureTest, AssignCopiesTheGraphicAndBitmapReplacesOtherClasses) {
  TBitmap bitmap;
  bitmap.SetSize(3, 3);
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.SetGraphic(&bitmap);
  // The picture holds a copy, so the caller keeps its own bitmap and may destroy it.
  EXPECT_NE(picture.Graphic(), &bitmap);
  EXPECT_EQ(picture.Width(), 3);
  // At least one notice is required; how many one assignment sends is left open.
  EXPECT_GE(changes, 1);
  TPicture other;
  other.Assign(&picture);
  EXPECT_EQ(other.Height(), 3);

  TPngImage png;
  png.SetImage(QImage(5, 5, QImage::Format_ARGB32));
  other.SetGraphic(&png);
  // Asking for Bitmap() is not a plain read: when the picture holds another class, that graphic is
  // dropped for an empty bitmap.
  EXPECT_EQ(other.Bitmap()->Width(), 0);  // a fresh bitmap replaced the PNG
}

// Icons and Qt-decoded pictures write the image they hold and read it back at its size; an
// empty one refuses to write and leaves the stream as it was.
TEST(ImageGraphicTest, SaveAndLoadBackThroughTheirOwnFormat) {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(qRgba(10, 200, 30, 255));
  const std::vector<std::function<std::unique_ptr<TGraphic>()>> classes = {
      [] { return std::make_unique<TPngImage>(); }, [] { return std::make_unique<TIcon>(); }};
  for (const auto& create : classes) {
    auto graphic = create();
    SCOPED_TRACE(graphic->ClassName().toStdString());
    TMemoryStream stream;
    EXPECT_THROW(graphic->SaveToStream(&stream), EInvalidGraphicOperation);
    EXPECT_EQ(stream.Size(), 0);

    // SetImage is called on the concrete classes, so one of the two casts succeeds for each
    // graphic and the other is skipped.
    if (auto* png = dynamic_cast<TPngImage*>(graphic.get())) png->SetImage(image);
    if (auto* icon = dynamic_cast<TIcon*>(graphic.get())) icon->SetImage(image);
    graphic->SaveToStream(&stream);
    ASSERT_GT(stream.Size(), 0);
    stream.SetPosition(0);
    auto loaded = create();
    loaded->LoadFromStream(&stream);
    EXPECT_EQ(loaded->Width(), 5);
    EXPECT_EQ(loaded->Height(), 3);
    // The size comes with the image and cannot be set, even on a graphic that loaded properly.
    EXPECT_THROW(loaded->SetHeight(4), EInvalidGraphicOperation);
  }
}

TEST(ImageListTest, AddCutsPiecesAndDrawsTransparently) {
  TBitmap strip;
  strip.SetSize(32, 16);
  strip.Canvas()->Brush().SetColor(clRed);
  strip.Canvas()->FillRect(Rect(16, 0, 32, 16));
  strip.Canvas()->SetPixel(20, 5, clFuchsia);
  TImageList list;
  // The 32 pixel strip is cut into two pieces of 16, and the result is the index of the first one
  // added.
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 2);
  TBitmap target;
  target.SetSize(20, 20);
  target.Canvas()->Brush().SetColor(clBlue);
  target.Canvas()->FillRect(Rect(0, 0, 20, 20));
  // Piece 1 starts at x 16 of the strip, so the fuchsia pixel (20, 5) is (4, 5) within it and
  // lands on (6, 7) when drawn at (2, 2).
  list.Draw(target.Canvas(), 2, 2, 1);
  EXPECT_EQ(target.Canvas()->Pixel(2, 2), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(6, 7), clBlue);  // the masked pixel
  list.Draw(target.Canvas(), 0, 0, 2);              // out of range draws nothing
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clBlue);
  // Unlike Draw, Delete raises for an index out of range.
  EXPECT_THROW(list.Delete(5), EInvalidOperation);
}

TEST(IconTest, HeaderClaimingMoreImagesThanTheDataHoldsLoadsTheImagesThatAreThere) {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  TIcon icon;
  icon.SetImage(image);
  TMemoryStream stream;
  icon.SaveToStream(&stream);
  // The image count sits after the reserved word and the type word.
  auto* count = static_cast<unsigned char*>(stream.Memory()) + 4;
  // Both bytes set make the count 65535 while the data holds one image. The loader has to go by
  // the data and must not trust the count.
  count[0] = 0xFF;
  count[1] = 0xFF;
  stream.SetPosition(0);
  TIcon copy;
  copy.LoadFromStream(&stream);
  EXPECT_EQ(copy.Width(), 5);
  EXPECT_EQ(copy.Height(), 3);
}

}  // namespace
}  // namespace qel
