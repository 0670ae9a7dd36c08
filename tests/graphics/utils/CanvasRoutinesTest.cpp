/*
 * Checks canvas, font, region and control helpers by their visible results. The drawing tests
 * paint onto a white in-memory surface and read single pixels back, so they need no real window.
 * They rely on rectangles leaving out their right and bottom edges, and many probe the last pixel
 * inside and the first one outside. The font tests compare the computed font records and sizes,
 * and the control tests compare hit codes, key flags and a message caught by a test window.
 */
#include <gtest/gtest.h>

#include "../../foundation/QtPrinters.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Fonts.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// A white drawing surface of the given size.
class Surface {
 public:
  // The size is set first so that the fill has pixels to cover. The brush stays white afterwards,
  // so a test that wants another fill colour must set it.
  Surface(int width, int height) {
    bitmap_.SetSize(width, height);
    Canvas()->Brush().SetColor(clWhite);
    Canvas()->FillRect(TRect{0, 0, width, height});
  }
  TCanvas* Canvas() { return bitmap_.Canvas(); }
  TColor At(int x, int y) { return Canvas()->Pixel(x, y); }
  // A row by row snapshot, used to compare the whole surface before and after drawing.
  std::vector<TColor> Pixels() {
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap_.Height(); ++y)
      for (int x = 0; x < bitmap_.Width(); ++x) pixels.push_back(At(x, y));
    return pixels;
  }

 private:
  TBitmap bitmap_;
};

TEST(RotatedFonts, ZoomWeightFaceAndPitch) {
  TFont font;
  font.SetHeight(-12);
  font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  font.SetPitch(fpFixed);
  font.SetCharset(GB2312_CHARSET);
  font.SetName("DEFAULT");
  // A zoom of 150 percent turns height -12 into -18 and keeps the sign. The angle of 90 degrees is
  // stored in tenths, as 900, and bold becomes weight 700. The name "DEFAULT" is replaced by the
  // default font's name, while a real face name, as in the second case, passes through.
  const TLogFont zoomed = CreateRotatedFont(&font, 90, 150);
  EXPECT_EQ(zoomed.Height, -18);
  EXPECT_EQ(zoomed.Escapement, 900);
  EXPECT_EQ(zoomed.Weight, 700);
  EXPECT_TRUE(zoomed.Underline);
  EXPECT_FALSE(zoomed.Italic);
  EXPECT_EQ(zoomed.CharSet, GB2312_CHARSET);
  EXPECT_EQ(zoomed.PitchAndFamily, FIXED_PITCH);
  EXPECT_EQ(zoomed.FaceName, DefaultFontName());

  font.SetStyle(0);
  font.SetName(QStringLiteral("宋体"));
  const TLogFont plain = CreateRotatedFont(&font, 0, 100);
  EXPECT_EQ(plain.Height, -12);
  EXPECT_EQ(plain.Weight, 400);
  EXPECT_EQ(plain.FaceName, QStringLiteral("宋体"));
}

// At 90 degrees the sides swap. At 45 degrees each side of the box is (100 + 20) x 0.7071 = 84.9,
// rounded to 85, and the vertical offset is 100 x 0.7071 = 70.7, rounded to 71.
TEST(RotatedFonts, BoundingBoxOfARotatedBlock) {
  const struct { int width, height, angle, boxWidth, boxHeight, offsetX, offsetY; } cases[] = {
      {100, 20, 0, 100, 20, 0, 0},   {100, 20, 90, 20, 100, 0, 100},
      {100, 20, 180, 100, 20, 100, 20}, {100, 20, 270, 20, 100, 20, 0},
      {100, 20, 45, 85, 85, 0, 71},
  };
  for (const auto& c : cases) {
    // Width and height go in as the block's size and come back as the box's. The offsets start at
    // -1 so that one left unwritten is noticed. Note that the vertical offset is passed before the
    // horizontal one.
    int width = c.width, height = c.height, offsetX = -1, offsetY = -1;
    GetRotatedFontWidthHeight(width, height, c.angle, offsetY, offsetX);
    EXPECT_EQ(width, c.boxWidth) << c.angle;
    EXPECT_EQ(height, c.boxHeight) << c.angle;
    EXPECT_EQ(offsetX, c.offsetX) << c.angle;
    EXPECT_EQ(offsetY, c.offsetY) << c.angle;
  }
  // A block without width has no box to work out, so the values passed in must stay as they were.
  int width = 0, height = 20, offsetX = 7, offsetY = 8;
  GetRotatedFontWidthHeight(width, height, 90, offsetY, offsetX);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(offsetX, 7);
  GetRotatedFontWidthHeight2(100, 20, 90, offsetY, offsetX);
  EXPECT_EQ(offsetY, 100);
}

TEST(CanvasText, OutputMovesThePenAndScalingShrinksToFit) {
  Surface surface(200, 40);
  TCanvas* canvas = surface.Canvas();
  const QString text = QStringLiteral("Total 合计");
  CanvasTextOut(canvas, 5, 3, text);
  // The pen ends at the right of the text on the same y, so that further output can continue
  // there.
  EXPECT_EQ(canvas->PenPos(), (TPoint{5 + CanvasTextWidth(canvas, text), 3}));
  EXPECT_GT(CanvasTextHeight(canvas, text), 0);

  canvas->Font().SetHeight(-16);
  const int wide = CanvasTextWidth(canvas, text);
  PrepareScaleText(canvas, text, TRect{0, 0, wide + 2, 20});
  EXPECT_EQ(canvas->Font().Height(), -16);  // fits: unchanged
  // Half the measured width forces the font to shrink. Heights here are negative, so a smaller
  // font has a height nearer to zero: above -16 but still below 0.
  const TRect narrow{0, 0, wide / 2, 20};
  PrepareScaleText(canvas, text, narrow);
  EXPECT_GT(canvas->Font().Height(), -16);
  EXPECT_LT(canvas->Font().Height(), 0);
  EXPECT_LE(CanvasTextWidth(canvas, text), narrow.Width());
}

TEST(CanvasText, TextRectFillsAndClips) {
  Surface surface(60, 20);
  TCanvas* canvas = surface.Canvas();
  canvas->Brush().SetColor(clYellow);
  // The text starts inside the rectangle and is meant to run past its right side. The fill reaches
  // x = 29 and y = 17, the last pixels inside, and column 31 must stay white in every row.
  CanvasTextRect(canvas, TRect{10, 2, 30, 18}, 12, 3, "WWWWWWWWWW");
  EXPECT_EQ(surface.At(10, 2), clYellow);
  EXPECT_EQ(surface.At(29, 17), clYellow);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(surface.At(31, y), clWhite) << y;
}

TEST(Marks, HintArrowIsARedCornerTriangle) {
  Surface surface(20, 20);
  DrawHintArrow(surface.Canvas(), TRect{0, 0, 20, 20});
  // Corners (15, 1), (19, 1) and (19, 5), outline included.
  for (TPoint red : {TPoint{15, 1}, TPoint{19, 1}, TPoint{19, 5}, TPoint{18, 2}, TPoint{17, 3}})
    EXPECT_EQ(surface.At(red.X, red.Y), clRed) << red.X << "," << red.Y;
  // The slanted edge runs where x - y = 14. The points (14, 1), (16, 4) and (19, 6) give 13, 12
  // and 13 and so lie outside it, and (17, 0) is above the top edge.
  for (TPoint white : {TPoint{14, 1}, TPoint{16, 4}, TPoint{19, 6}, TPoint{17, 0}})
    EXPECT_EQ(surface.At(white.X, white.Y), clWhite) << white.X << "," << white.Y;
}

TEST(Marks, FocusFramesDrawnTwiceLeaveNoTrace) {
  for (auto draw : {DrawFocusRectLine, DrawFocusRectHotLine}) {
    Surface surface(40, 40);
    surface.Canvas()->Brush().SetColor(clAqua);
    surface.Canvas()->FillRect(TRect{12, 12, 20, 20});
    const std::vector<TColor> before = surface.Pixels();
    draw(surface.Canvas(), TRect{8, 8, 30, 30});
    // Without this check, a routine that draws nothing would pass the comparison after the second
    // call.
    EXPECT_NE(surface.Pixels(), before);
    draw(surface.Canvas(), TRect{8, 8, 30, 30});
    EXPECT_EQ(surface.Pixels(), before);
  }
  Surface surface(40, 40);
  DrawFocusRectLine(surface.Canvas(), TRect{8, 8, 30, 30});
  EXPECT_EQ(surface.At(15, 8), clBlack);   // top edge, 3 wide
  EXPECT_EQ(surface.At(15, 9), clBlack);
  EXPECT_EQ(surface.At(30, 20), clBlack);  // right edge
  EXPECT_EQ(surface.At(31, 30), clBlack);  // fill handle
  EXPECT_EQ(surface.At(20, 20), clWhite);  // inside stays
}

TEST(Marks, RaisedBackground) {
  Surface surface(20, 20);
  // The rectangle's last column is 11 and its last row 9, so the dark edges are there, with the
  // light ones at column 2 and row 2.
  Draw3DBackColor(surface.Canvas(), TRect{2, 2, 12, 10}, clSilver);
  EXPECT_EQ(surface.At(6, 5), clSilver);
  EXPECT_EQ(surface.At(2, 5), clWhite);
  EXPECT_EQ(surface.At(6, 2), clWhite);
  EXPECT_EQ(surface.At(11, 5), clGray);
  EXPECT_EQ(surface.At(6, 9), clGray);
  EXPECT_EQ(surface.At(12, 5), clWhite);  // nothing beyond the rectangle
  EXPECT_EQ(surface.At(6, 10), clWhite);
}

// A 4 x 4 bitmap of Background with one Dot pixel at (1, 2).
void DotBitmap(TBitmap& bitmap, TColor background, TColor dot) {
  bitmap.SetSize(4, 4);
  bitmap.Canvas()->Brush().SetColor(background);
  bitmap.Canvas()->FillRect(TRect{0, 0, 4, 4});
  bitmap.Canvas()->SetPixel(1, 2, dot);
}

TEST(Bitmaps, TransparentDrawingLeavesTheKeyColourOut) {
  // The second case passes clDefault, and the red background must still be left out, so the key
  // then has to come from the bitmap itself.
  const struct { TColor background, key; } cases[] = {{clRed, clRed}, {clRed, clDefault}};
  for (const auto& c : cases) {
    TBitmap bitmap;
    DotBitmap(bitmap, c.background, clBlue);
    Surface surface(10, 10);
    surface.Canvas()->Brush().SetColor(clLime);
    surface.Canvas()->FillRect(TRect{0, 0, 10, 10});
    DrawBitmapTransparent(surface.Canvas(), 3, 3, &bitmap, c.key);
    // The dot at (1, 2) in the bitmap, drawn at (3, 3), lands on (4, 5).
    EXPECT_EQ(surface.At(4, 5), clBlue);
    EXPECT_EQ(surface.At(3, 3), clLime);
    EXPECT_EQ(surface.At(6, 6), clLime);
    EXPECT_FALSE(bitmap.Transparent());  // the caller's bitmap is left alone
  }
  TBitmap mono;
  DotBitmap(mono, clWhite, clBlack);
  mono.SetMonochrome(true);
  Surface surface(10, 10);
  surface.Canvas()->Brush().SetColor(clLime);
  surface.Canvas()->FillRect(TRect{0, 0, 10, 10});
  // For a monochrome bitmap the key does not decide: clBlack is passed, yet the black dot is drawn
  // and the white is left out.
  DrawBitmapTransparent(surface.Canvas(), 0, 0, &mono, clBlack);
  EXPECT_EQ(surface.At(1, 2), clBlack);
  EXPECT_EQ(surface.At(0, 0), clLime);
}

TEST(Bitmaps, RegionOfTheOpaquePixels) {
  TBitmap bitmap;
  DotBitmap(bitmap, clWhite, clBlack);
  // Two neighbouring pixels in one row and a lone one in another make the region consist of
  // separate pieces.
  bitmap.Canvas()->SetPixel(2, 2, clBlack);
  bitmap.Canvas()->SetPixel(3, 0, clRed);
  const TRegion region = CreateRegion(&bitmap, clWhite);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool opaque = (y == 2 && (x == 1 || x == 2)) || (y == 0 && x == 3);
      EXPECT_EQ(region.Contains(x, y), opaque) << x << "," << y;
    }
  }
  // No pixel has the colour blue, so nothing is left out, not even the white corner.
  EXPECT_TRUE(CreateRegion(&bitmap, clBlue).Contains(0, 0));
}

TEST(Bitmaps, TilesCoverTheViewAndStayInsideTheDestination) {
  TBitmap tile;  // 4 x 4: red, with a blue pixel at (1, 2)
  DotBitmap(tile, clRed, clBlue);
  Surface surface(30, 30);
  surface.Canvas()->Brush().SetColor(clLime);
  CopyTileGraph(true, surface.Canvas(), &tile, 4, 4, TRect{2, 2, 12, 12}, TRect{10, 10, 20, 20});
  // Plane point (p, q) lands at (p - 2 + 10, q - 2 + 10); the blue pixels are at p = 1 mod 4, q = 2 mod 4.
  EXPECT_EQ(surface.At(13, 10), clBlue);   // plane (5, 2)
  EXPECT_EQ(surface.At(17, 14), clBlue);   // plane (9, 6)
  EXPECT_EQ(surface.At(14, 10), clRed);
  EXPECT_EQ(surface.At(19, 19), clRed);
  EXPECT_EQ(surface.At(9, 10), clWhite);   // clipped to the destination
  EXPECT_EQ(surface.At(20, 15), clWhite);
  TRegion clip;
  // GetClipRgn returns 0 when no clip region is set, which was the state before the call.
  EXPECT_EQ(surface.Canvas()->GetClipRgn(clip), 0);  // the clip is restored

  Surface single(30, 30);
  single.Canvas()->Brush().SetColor(clLime);
  // With tiling off, the one copy covers 10..13 on both axes. The rest of the destination, up to
  // 17, is filled with the brush.
  CopyTileGraph(false, single.Canvas(), &tile, 4, 4, TRect{0, 0, 8, 8}, TRect{10, 10, 18, 18});
  EXPECT_EQ(single.At(11, 12), clBlue);
  EXPECT_EQ(single.At(15, 15), clLime);  // beyond the one copy: the brush
  EXPECT_EQ(single.At(18, 18), clWhite);

  Surface away(30, 30);
  away.Canvas()->Brush().SetColor(clLime);
  // The view starts at 10, past the 4 x 4 graphic, so the destination gets only the brush colour.
  CopyTileGraph(false, away.Canvas(), &tile, 4, 4, TRect{10, 10, 20, 20}, TRect{0, 0, 10, 10});
  EXPECT_EQ(away.At(5, 5), clLime);  // nothing of the graphic in view
}

TEST(Controls, HitTestOfASizingBorder) {
  TWinControl control(nullptr);
  control.SetBounds(100, 50, 40, 30);
  // Points are relative to the control, whose border is 4 wide: x = 36 is 40 - 4 and already
  // counts as the right edge, while (5, 5) is just inside. The codes are the Windows hit-test
  // values, such as 13 for the top left corner and 1 for the client area.
  const struct { int x, y, code; } cases[] = {
      {2, 2, 13},  {38, 2, 14},  {2, 28, 16}, {38, 28, 17}, {2, 15, 10},
      {36, 15, 11}, {20, 4, 12}, {20, 26, 15}, {20, 15, 1}, {5, 5, 1},
  };
  Input().Reset();
  for (const auto& c : cases)
    EXPECT_EQ(HitTestControl(&control, 100 + c.x, 50 + c.y, 4), c.code) << c.x << "," << c.y;
  // With Ctrl held, the inside answers 2, the caption code, instead of 1, but the corner keeps its
  // sizing code. The key state is shared, so it is reset before and after.
  Input().SetKeyState(VK_CONTROL, true);
  EXPECT_EQ(HitTestControl(&control, 120, 65, 4), 2);
  EXPECT_EQ(HitTestControl(&control, 101, 51, 4), 13);
  Input().Reset();
}

TEST(Controls, ShiftStateToMouseKeyFlags) {
  EXPECT_EQ(GetShift(TShiftState{}), 0u);
  EXPECT_EQ(GetShift(TShiftState{ssShift}), 4u);
  EXPECT_EQ(GetShift(TShiftState{ssCtrl}), 8u);
  EXPECT_EQ(GetShift(TShiftState{ssLeft}), 1u);
  EXPECT_EQ(GetShift(TShiftState{ssRight}), 2u);
  EXPECT_EQ(GetShift(TShiftState{ssMiddle}), 16u);
  EXPECT_EQ(GetShift(TShiftState{ssAlt}), 32u);
  // Shift 4 + Ctrl 8 + left button 1 = 13. A double click adds no flag.
  EXPECT_EQ(GetShift(TShiftState{ssShift, ssCtrl, ssLeft, ssDouble}), 13u);
}

TEST(Controls, LineSpacingGoesToTheRichEditWindow) {
  std::vector<PARAFORMAT2> received;
  // The handler copies the structure, because LParam only points at the sender's data, which need
  // not outlive the call.
  HWND window = AllocateHWnd([&](TMessage& message) {
    if (message.Msg == EM_SETPARAFORMAT)
      received.push_back(*reinterpret_cast<const PARAFORMAT2*>(message.LParam));
  });
  ChangeRTFLineSpace(window, 360);
  ChangeRTFLineSpace(window, 0);
  DeallocateHWnd(window);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].cbSize, 188u);
  EXPECT_EQ(received[0].dwMask, PFM_LINESPACING);
  EXPECT_EQ(received[0].dyLineSpacing, 360);
  // Rule 3 takes the spacing in twips, so 360 is 18 points. A spacing of 0 goes back to rule 0,
  // single spacing.
  EXPECT_EQ(received[0].bLineSpacingRule, 3);
  EXPECT_EQ(received[1].dyLineSpacing, 0);
  EXPECT_EQ(received[1].bLineSpacingRule, 0);
}

}  // namespace
}  // namespace qel
