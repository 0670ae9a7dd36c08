// Colour lookups, the ditherers, octree quantisation and ReduceColors.
#include <gtest/gtest.h>

#include "GifTestSupport.h"

namespace qel {
namespace {

// Builds the single-colour 24-bit bitmaps that the dithering tests feed to ReduceColors, and opens
// a set of checks on its building blocks. The lookups map a colour to a palette index, the dither
// engine spreads the error between neighbouring pixels, and the quantizer makes a palette from the
// colours it is given. ReduceColors combines them, and its results are read as palette indices
// straight from the scan lines.
std::unique_ptr<TBitmap> Flat(int width, int height, TColor color) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      // Rows of a 24-bit bitmap hold blue, green and red in that order.
      row[3 * x] = static_cast<uint8_t>(GetBValue(color));
      row[3 * x + 1] = static_cast<uint8_t>(GetGValue(color));
      row[3 * x + 2] = static_cast<uint8_t>(GetRValue(color));
    }
  }
  return bitmap;
}

TEST(ColorLookup, FixedPalettesAreComputed) {
  TRGB out;
  const TNetscapeColorLookup web;
  // The index is 36 times the red level plus 6 times the green plus the blue, with six levels 51
  // apart. The first step lies between 47 and 48: 47 still gives level 0, while 48 gives level 1
  // and the colour value 51.
  EXPECT_EQ(web.Lookup(47, 0, 0, out), 0);
  EXPECT_EQ(web.Lookup(48, 0, 0, out), 36);
  EXPECT_EQ(out.R, 51);
  EXPECT_EQ(web.Lookup(255, 255, 255, out), 215);
  EXPECT_EQ(WebPalette().ColorAt(215), clWhite);
  EXPECT_EQ(WebPalette().ColorAt(1 * 36 + 2 * 6 + 3), RGB(51, 102, 153));

  const TMonochromeLookup mono;
  // The split between black and white lies between 127 and 128.
  EXPECT_EQ(mono.Lookup(127, 127, 127, out), 0);
  EXPECT_EQ(mono.Lookup(128, 128, 128, out), 1);
  EXPECT_EQ(out.G, 255);

  const TGrayScaleLookup gray;
  // The channels are weighted by how bright they look. Pure red gives 76 and pure blue 28, where a
  // plain average would give 85 for both; a neutral grey keeps its value.
  EXPECT_EQ(gray.Lookup(255, 0, 0, out), 76);
  EXPECT_EQ(gray.Lookup(0, 0, 255, out), 28);
  EXPECT_EQ(gray.Lookup(200, 200, 200, out), 200);

  const TSlowColorLookup slow(DefaultPalette());
  EXPECT_EQ(slow.Colors(), 20);
  EXPECT_EQ(slow.Lookup(250, 2, 3, out), 13);
}

// Takes a count, the bits per item and the alignment in bits, and gives bytes. All three cases, of
// 24, 24 and 10 bits, round up to 32 bits and so to 4 bytes.
TEST(AlignBit, RowsArePaddedToTheAlignment) {
  EXPECT_EQ(AlignBit(3, 8, 32), 4);
  EXPECT_EQ(AlignBit(1, 24, 32), 4);
  EXPECT_EQ(AlignBit(10, 1, 32), 4);
}

// A flat grey dithered to black and white keeps its brightness on average, whatever the
// kernel; the nearest colour alone turns it all black.
TEST(Dithering, EveryKernelKeepsTheAverageBrightness) {
  const auto grey = Flat(64, 64, RGB(100, 100, 100));
  for (TDitherMode mode : {dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes}) {
    const auto reduced = ReduceColors(*grey, rmMonochrome, mode, 8, TPalette{});
    int white = 0;
    // Index 1 is white, so summing the indices counts the white pixels.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) white += reduced->ScanLine(y)[x];
    // Grey 100 of 255 should leave about 39 percent of the 4096 pixels white. The tolerance allows
    // for error lost at the edges.
    EXPECT_NEAR(white / 4096.0, 100.0 / 255.0, 0.04) << int(mode);
  }
  const auto nearest = ReduceColors(*grey, rmMonochrome, dmNearest, 8, TPalette{});
  // 100 lies below the threshold of 128, and without spread error no pixel can cross it.
  for (int y = 0; y < 64; ++y) EXPECT_EQ(nearest->ScanLine(y)[63], 0);
}

// Some kernels reach two columns to either side, which is more than these bitmaps have. Error
// meant for columns outside the row must not be written past the buffers.
TEST(Dithering, NarrowBitmapsStayInsideTheRowBuffers) {
  for (int width : {1, 2, 3})
    for (TDitherMode mode : {dmFloydSteinberg, dmStucki, dmSierra, dmJaJuNI, dmSteveArche, dmBurkes}) {
      const auto bitmap = Flat(width, 7, RGB(90, 160, 30));
      const auto reduced = ReduceColors(*bitmap, rmNetscape, mode, 8, TPalette{});
      EXPECT_EQ(reduced->Width(), width);
      EXPECT_EQ(reduced->PixelFormat(), pf8bit);
    }
}

// The engine runs left to right, then right to left. A caller has to ask Column() before each
// Dither(), which moves on by one, and call NextLine() at the end of a row to turn round. Feeding
// the pixels in plain x order would mirror the second row.
TEST(Dithering, RowsAlternateInDirection) {
  const TMonochromeLookup mono;
  TDitherEngine engine(3, mono);
  TRGB out;
  std::vector<int> columns;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 3; ++i) {
      columns.push_back(engine.Column());
      engine.Dither(0, 0, 0, out);
    }
    engine.NextLine();
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(ReduceColors, MethodsAndTheirPalettes) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(40, 2);
  for (int x = 0; x < 40; ++x) {
    // The first row steps from 127 to 128 at x 20, just across the monochrome threshold. The
    // second is a gradient that gives the quantizer many colours.
    bitmap->Canvas()->SetPixel(x, 0, x < 20 ? RGB(127, 127, 127) : RGB(128, 128, 128));
    bitmap->Canvas()->SetPixel(x, 1, RGB(x * 6, 255 - x * 6, x * 3));
  }
  const auto copy = ReduceColors(*bitmap, rmNone, dmNearest, 8, TPalette{});
  EXPECT_EQ(copy->PixelFormat(), pf24bit);
  EXPECT_EQ(copy->Canvas()->Pixel(25, 1), bitmap->Canvas()->Pixel(25, 1));

  const auto mono = ReduceColors(*bitmap, rmMonochrome, dmNearest, 8, TPalette{});
  EXPECT_EQ(mono->ScanLine(0)[19], 0);
  EXPECT_EQ(mono->ScanLine(0)[20], 1);

  // Three bits allow 8 palette entries, fewer than the colours in the bitmap.
  EXPECT_EQ(ReduceColors(*bitmap, rmQuantize, dmNearest, 3, TPalette{})->Palette().Count(), 8);
  const TPalette windows = ReduceColors(*bitmap, rmQuantizeWindows, dmNearest, 8, TPalette{})->Palette();
  ASSERT_EQ(windows.Count(), 256);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(windows.ColorAt(i), DefaultPalette().ColorAt(i));
  // The 20 system colours are split: the first ten stay at the front and the other ten go to the
  // end, so entry 10 lands at 246 and entry 19 at 255.
  for (int i = 10; i < 20; ++i) EXPECT_EQ(windows.ColorAt(236 + i), DefaultPalette().ColorAt(i));
  // This method needs a palette from the caller. An empty one gives an empty bitmap, not an error.
  EXPECT_TRUE(ReduceColors(*bitmap, rmPalette, dmNearest, 8, TPalette{})->Empty());
  EXPECT_EQ(ReduceColors(*bitmap, rmWindowsGray, dmNearest, 8, TPalette{})->Palette().Count(), 4);
}

TEST(Quantizer, KeepsFewColoursExactlyAndMergesMany) {
  TColorQuantizer few(16, 8);
  // The red value cycles through 0, 60, 120 and 180, so the 100 calls bring four colours, well
  // under the limit of 16.
  for (int i = 0; i < 100; ++i) few.AddColor(static_cast<uint8_t>(i % 4 * 60), 10, 200);
  EXPECT_EQ(few.GetColorTable().size(), 4u);

  TColorQuantizer many(8, 8);
  for (int i = 0; i < 4096; ++i) many.AddColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 4), static_cast<uint8_t>(i * 7));
  // The tree itself keeps to the limit by merging leaves, so the table built from it can't be
  // larger.
  EXPECT_LE(many.LeafCount(), 8);
  EXPECT_LE(many.GetColorTable().size(), 8u);

  try {
    CreateOptimizedPaletteFromManyBitmaps(nullptr, 16, 8, false);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), "Invalid bitmap list");
  }
}

}  // namespace
}  // namespace qel
