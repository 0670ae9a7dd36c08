/*
 * Checks the pixels that a canvas leaves on its surface, and the regions it clips with. Most cases
 * share a fixture whose canvas draws straight into a 40 x 30 white image, so a test draws and then
 * reads the image. The expected result is either written out as pixels or drawn a second time by
 * another route and compared whole. Pen, brush, clip and position stay on the canvas between
 * calls, so the loops reset what an earlier round left behind.
 */
#include "platform/drawing/Canvas.h"

#include <QImage>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/QtBridge.h"
#include "platform/drawing/Regions.h"

namespace qel {
namespace {

// Both have a zero alpha byte, so they compare only with pixels masked to 24 bits, as At returns
// them: an opaque white pixel read directly is 0xFFFFFFFF.
constexpr QRgb White = 0xFFFFFF, Black = 0x000000;

// The canvas draws into the image through the pointer it gets here, so the image is declared
// first: members are destroyed in reverse order, and the canvas goes before its surface.
class CanvasTest : public testing::Test {
 protected:
  CanvasTest() : image(40, 30, QImage::Format_RGB32) {
    image.fill(Qt::white);
    canvas.SetSurface(&image);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  // Counts over the whole image, so together with checks of single pixels it also shows that
  // nothing was drawn elsewhere.
  int CountColour(QRgb colour) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += At(x, y) == colour;
    return n;
  }

  QImage image;
  TCanvas canvas;
};

TEST_F(CanvasTest, LineToCoversItsStartAndLeavesItsEndPoint) {
  struct Case {
    TPoint from, to;
    int pixels;
  };
  // A thin line has as many pixels as the larger of its two distances: from (20,20) to (30,12)
  // that is max(10, 8) = 10. The cases run in both directions, because leaving out the end point
  // must follow the drawing order and not the smaller coordinate.
  const Case cases[] = {
      {{2, 2}, {10, 2}, 8},  {{10, 4}, {2, 4}, 8},  {{3, 5}, {3, 15}, 10}, {{6, 20}, {6, 12}, 8},
      {{5, 5}, {15, 15}, 10}, {{20, 20}, {30, 12}, 10}, {{38, 1}, {39, 1}, 1},
  };
  for (const Case& c : cases) {
    image.fill(Qt::white);
    canvas.MoveTo(c.from.X, c.from.Y);
    canvas.LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(At(c.from.X, c.from.Y), Black);
    EXPECT_EQ(At(c.to.X, c.to.Y), White);
    EXPECT_EQ(CountColour(Black), c.pixels);
    // The position moves to the end point although that pixel is not painted, so a following
    // LineTo starts there and paints it once.
    EXPECT_EQ(canvas.PenPos(), c.to);
  }
}

// With a black pen the mode gives NOT (0 XOR d), the inverse of the pixel d, and a second drawing
// inverts it back. Within one drawing each outline pixel must be touched once: a corner painted
// twice would already be back at its old colour, which the corner checks would catch.
TEST_F(CanvasTest, NotXorFramesDrawnTwiceRestoreTheImage) {
  canvas.Brush().SetColor(0x3366CC);
  canvas.FillRect(Rect(5, 5, 20, 20));
  // A deep copy, which later drawing into the image can't change.
  const QImage before = image.copy();
  canvas.Pen().SetMode(pmNotXor);
  // Without this the brush would fill the inside too, and the check of the untouched fill colour
  // would fail.
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(3, 3, 25, 25);
  EXPECT_EQ(At(3, 3), Black);                // white turned black
  EXPECT_EQ(At(10, 10), 0xCC6633u);          // TColor is 0x00BBGGRR; the inside is untouched
  EXPECT_EQ(At(24, 24), Black);
  canvas.Rectangle(3, 3, 25, 25);
  EXPECT_EQ(image, before);

  // Wide geometric lines with square caps, crossing each other and the fill.
  const TExtPen thick = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 3, clBlack);
  canvas.SelectExtPen(&thick);
  // The first and the last line cross around (10, 4). Those pixels are inverted twice in a pass,
  // so they look untouched after one pass and are still right after two. The line at x 30 starts
  // at y 7 and its cap reaches up to y 6, just clear of rows 3 to 5 of the first line.
  for (int pass = 0; pass < 2; ++pass) {
    canvas.MoveTo(4, 4);
    canvas.LineTo(30, 4);
    canvas.MoveTo(30, 7);
    canvas.LineTo(30, 25);
    canvas.MoveTo(10, 0);
    canvas.LineTo(10, 28);
    if (pass == 0) {
      // Without this check a pen that draws nothing would pass the comparison after the loop.
      EXPECT_NE(image, before);
    }
  }
  canvas.SelectExtPen(nullptr);
  EXPECT_EQ(image, before);
}

TEST(CanvasSurfaceTest, OtherSurfaceFormatsKeepThePixelRules) {
  // Surfaces that are not 32-bit go through the painter; the rules are the same.
  QImage image(20, 10, QImage::Format_RGB888);
  image.fill(Qt::white);
  TCanvas canvas;
  canvas.SetSurface(&image);
  canvas.Pen().SetStyle(psDot);
  canvas.Brush().SetColor(clRed);
  canvas.MoveTo(0, 2);
  canvas.LineTo(7, 2);
  // Dots and gaps are three pixels long: x 0 to 2 are black, x 3 to 5 take the brush's red, and x
  // 7 is the end point, which stays white.
  EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(image.pixel(3, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(7, 2) & 0xFFFFFF, 0xFFFFFFu);
  const QImage before = image.copy();
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetMode(pmNotXor);
  canvas.Brush().SetStyle(bsClear);
  // The left side of this outline crosses the dotted line at (1, 2), so a black pixel is inverted
  // and restored along with white ones.
  canvas.Rectangle(1, 1, 15, 8);
  EXPECT_NE(image, before);
  canvas.Rectangle(1, 1, 15, 8);
  EXPECT_EQ(image, before);
}

TEST_F(CanvasTest, GeometricSquareCapsCoverTheEndPoints) {
  // Unlike the thin pen, which leaves out the end point, a square cap extends the line by half its
  // width at both ends, so x 15 is covered too.
  const TExtPen thick = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 3, clBlack);
  canvas.SelectExtPen(&thick);
  canvas.MoveTo(5, 10);
  canvas.LineTo(15, 10);
  // Three rows from y 9 to 11, reaching one pixel beyond each end.
  EXPECT_EQ(At(4, 9), Black);
  EXPECT_EQ(At(16, 11), Black);
  EXPECT_EQ(At(3, 10), White);
  EXPECT_EQ(At(17, 10), White);
  EXPECT_EQ(At(10, 8), White);
  EXPECT_EQ(At(10, 12), White);
}

// An even width has no middle pixel: the pen covers the pixels before and after the line's
// coordinate, across and at the square caps.
TEST_F(CanvasTest, EvenGeometricWidthsCoverThePixelsBeforeTheLine) {
  const TExtPen pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 2, clBlack);
  canvas.SelectExtPen(&pen);
  canvas.MoveTo(5, 10);
  canvas.LineTo(15, 10);
  canvas.MoveTo(25, 5);
  canvas.LineTo(25, 15);
  // The first line covers x 4 to 15 and y 9 to 10, the second x 24 to 25 and y 4 to 15. A width of
  // 2 takes one pixel before the coordinate and the one at it, and the caps follow the same rule.
  // The false entries lie just outside these blocks, apart from their corners.
  for (const auto& [x, y, black] :
       {std::tuple(4, 9, true), std::tuple(15, 10, true), std::tuple(3, 9, false),
        std::tuple(16, 10, false), std::tuple(10, 8, false), std::tuple(10, 11, false),
        std::tuple(24, 4, true), std::tuple(25, 15, true), std::tuple(26, 10, false),
        std::tuple(23, 10, false), std::tuple(25, 16, false), std::tuple(24, 3, false)})
    EXPECT_EQ(At(x, y), black ? Black : White) << x << "," << y;
}

// Solid straight geometric lines are filled in place on 32-bit surfaces; other surfaces stroke
// them with the painter. Both give the same pixels, clipped or not.
TEST(CanvasSurfaceTest, StraightGeometricLinesGiveTheStrokersPixelsOnEverySurface) {
  struct Line {
    unsigned cap;
    int width;
    TPoint from, to;
  };
  // Two caps, six widths and five lines make 60 cases, each drawn with and without a clip. The
  // lines include one drawn right to left, one a single pixel long going up, and width 0 as the
  // lower limit.
  std::vector<Line> lines;
  for (const unsigned cap : {PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT})
    for (int width = 0; width <= 5; ++width)
      for (const auto& [from, to] : {std::pair(Point(8, 9), Point(20, 9)), std::pair(Point(20, 12), Point(9, 12)),
                                     std::pair(Point(6, 3), Point(6, 17)), std::pair(Point(15, 16), Point(15, 15)),
                                     std::pair(Point(2, 25), Point(38, 25))})
        lines.push_back({cap, width, from, to});
  // A new image and canvas for each call keep a clip or pen of one case out of the next. The
  // result is converted to one format because QImage's comparison takes images of different
  // formats as unequal.
  const auto draw = [](QImage::Format format, const Line& line, bool clipped) {
    QImage image(40, 30, format);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetSurface(&image);
    // The clip cuts the long line at y 25 on both sides, and at width 5 also below y 25. The line
    // at x 6 lies wholly to its left, so there both surfaces must stay white.
    if (clipped) canvas.IntersectClipRect(Rect(10, 4, 30, 26));
    const TExtPen pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | line.cap, line.width, clBlue);
    canvas.SelectExtPen(&pen);
    canvas.MoveTo(line.from.X, line.from.Y);
    canvas.LineTo(line.to.X, line.to.Y);
    return image.convertToFormat(QImage::Format_RGB32);
  };
  for (const Line& line : lines) {
    for (const bool clipped : {false, true}) {
      EXPECT_EQ(draw(QImage::Format_RGB32, line, clipped), draw(QImage::Format_RGB888, line, clipped))
          << "cap " << line.cap << " width " << line.width << " from " << line.from.X << "," << line.from.Y
          << " to " << line.to.X << "," << line.to.Y << (clipped ? " clipped" : "");
    }
  }
}

TEST_F(CanvasTest, DottedPenFillsItsGapsWithASolidBrushOnly) {
  canvas.Pen().SetStyle(psDot);
  canvas.Brush().SetColor(clRed);
  canvas.MoveTo(0, 1);
  canvas.LineTo(12, 1);
  const QRgb red = 0xFF0000;
  // Three pixels on and three off. The gaps are painted in the brush's colour, not left as they
  // were.
  const QRgb expected[] = {Black, Black, Black, red, red, red, Black, Black, Black, red, red, red};
  for (int x = 0; x < 12; ++x) EXPECT_EQ(At(x, 1), expected[x]) << x;

  canvas.Brush().SetStyle(bsClear);
  canvas.MoveTo(0, 3);
  canvas.LineTo(12, 3);
  // x 4 lies in the first gap, x 3 to 5: with a clear brush the gap keeps the white of the image.
  EXPECT_EQ(At(4, 3), White);
}

TEST_F(CanvasTest, EachHatchDrawsItsPatternOverTheBackground) {
  struct Case {
    TBrushStyle style;
    bool (*set)(int x, int y);
  };
  // The patterns are tied to the surface's origin and not to the filled rectangle: the tests take
  // absolute coordinates modulo 8, though the fill starts at (3, 2). So the first horizontal line
  // inside it is at y 8. For the diagonals, (10, 2) is set in bsFDiagonal as 10 % 8 = 2, and (13,
  // 2) in bsBDiagonal as 13 % 8 = 5 = 7 - 2.
  const Case cases[] = {
      {bsHorizontal, [](int, int y) { return y % 8 == 0; }},
      {bsVertical, [](int x, int) { return x % 8 == 0; }},
      {bsFDiagonal, [](int x, int y) { return x % 8 == y % 8; }},
      {bsBDiagonal, [](int x, int y) { return x % 8 == 7 - y % 8; }},
      {bsCross, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
      {bsDiagCross, [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }},
  };
  for (const Case& c : cases) {
    image.fill(Qt::yellow);
    canvas.Brush().SetStyle(c.style);
    canvas.Brush().SetColor(clBlue);
    canvas.FillRect(Rect(3, 2, 35, 27));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 3 && x < 35 && y >= 2 && y < 27;
        // Inside the fill, pixels between the hatch lines keep the yellow that was there before.
        const QRgb want = inside && c.set(x, y) ? 0x0000FF : 0xFFFF00;
        // ASSERT ends the test at the first wrong pixel; a misplaced pattern would otherwise
        // report hundreds of them.
        ASSERT_EQ(At(x, y), want) << "style " << int(c.style) << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(CanvasTest, RectangleOutlinesWithThePenAndFillsInsideWithTheBrush) {
  canvas.Brush().SetColor(clLime);
  // Right and bottom are exclusive: the outline runs along x 2 and 7 and y 2 and 5, which leaves x
  // 3 to 6 and y 3 to 4 for the brush.
  canvas.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(At(2, 2), Black);
  EXPECT_EQ(At(7, 5), Black);
  EXPECT_EQ(At(8, 5), White);
  EXPECT_EQ(At(4, 4), 0x00FF00u);
  // Without a pen the fill ends one pixel short of the right and bottom edges.
  canvas.Pen().SetStyle(psClear);
  // Here the fill covers x 10 to 14 and y 10 to 12, where an outlined rectangle of the same
  // corners would reach x 15 and y 13.
  canvas.Rectangle(10, 10, 16, 14);
  EXPECT_EQ(At(10, 10), 0x00FF00u);
  EXPECT_EQ(At(14, 12), 0x00FF00u);
  EXPECT_EQ(At(15, 12), White);
  EXPECT_EQ(At(14, 13), White);
}

TEST_F(CanvasTest, ClipSaveAndRestoreInAllThreeOutcomes) {
  TRegion saved;
  // No clip: 0, and restoring "none" removes a clip set meanwhile.
  ASSERT_EQ(canvas.GetClipRgn(saved), 0);
  canvas.IntersectClipRect(Rect(0, 0, 5, 5));
  // A null region removes the clip altogether; the fill of all 1200 pixels below proves that the 5
  // x 5 clip is gone.
  canvas.SelectClipRgn(nullptr);
  canvas.Brush().SetColor(clBlack);
  canvas.FillRect(Rect(0, 0, 40, 30));
  EXPECT_EQ(CountColour(Black), 40 * 30);

  // A clip: 1 and the region; narrowing and restoring brings it back.
  image.fill(Qt::white);
  canvas.IntersectClipRect(Rect(10, 10, 20, 20));
  ASSERT_EQ(canvas.GetClipRgn(saved), 1);
  EXPECT_EQ(saved.BoundingBox(), Rect(10, 10, 20, 20));
  canvas.IntersectClipRect(Rect(0, 0, 15, 15));
  // IntersectClipRect only narrows: the new rectangle starts at (0, 0), but the clip still starts
  // at (10, 10).
  EXPECT_EQ(canvas.ClipRect(), Rect(10, 10, 15, 15));
  canvas.SelectClipRgn(&saved);
  canvas.FillRect(Rect(0, 0, 40, 30));
  // 100 is the saved 10 x 10 clip. The narrowed one would have let 25 pixels through, so the saved
  // region was not changed by the narrowing after it was taken.
  EXPECT_EQ(CountColour(Black), 100);
  EXPECT_EQ(At(19, 19), Black);
  EXPECT_EQ(At(20, 20), White);

  // No device: -1, and the region is left alone.
  TCanvas detached;
  EXPECT_EQ(detached.GetClipRgn(saved), -1);
  EXPECT_EQ(saved.BoundingBox(), Rect(10, 10, 20, 20));
  EXPECT_EQ(detached.SelectClipRgn(&saved), RGN_ERROR);
}

// Two clips act together: drawing is limited to their intersection, while GetClipRgn reports only
// the one set on the canvas. Code that saves and restores the clip therefore doesn't take the
// device's limit into its own region.
TEST_F(CanvasTest, DeviceClipNarrowsTheCanvasClipButIsNotPartOfIt) {
  // QRect takes a width and height where Rect takes right and bottom, so this covers x and y 0 to
  // 9.
  const QRegion update(QRect(0, 0, 10, 10));
  canvas.SetDeviceClip(&update);
  canvas.IntersectClipRect(Rect(5, 5, 30, 30));
  EXPECT_EQ(canvas.ClipRect(), Rect(5, 5, 10, 10));
  TRegion own;
  ASSERT_EQ(canvas.GetClipRgn(own), 1);
  EXPECT_EQ(own.BoundingBox(), Rect(5, 5, 30, 30));
  canvas.Brush().SetColor(clBlack);
  canvas.FillRect(Rect(0, 0, 40, 30));
  // The overlap of the two clips is x and y 5 to 9, 5 x 5 pixels.
  EXPECT_EQ(CountColour(Black), 25);
}

TEST_F(CanvasTest, PixelsOutsideTheSurfaceOrClipReadInvalid) {
  canvas.SetPixel(3, 4, clRed);
  EXPECT_EQ(canvas.Pixel(3, 4), clRed);
  EXPECT_EQ(canvas.Pixel(-1, 0), CLR_INVALID);
  EXPECT_EQ(canvas.Pixel(40, 0), CLR_INVALID);
  canvas.IntersectClipRect(Rect(10, 10, 12, 12));
  // The red pixel is still in the image, but the clip now hides it from reading as well as from
  // writing.
  EXPECT_EQ(canvas.Pixel(3, 4), CLR_INVALID);
  canvas.SetPixel(0, 0, clRed);
  EXPECT_EQ(At(0, 0), White);
}

TEST_F(CanvasTest, RasterOperationsCombineSourceAndDestination) {
  QImage source(1, 1, QImage::Format_RGB32);
  source.setPixel(0, 0, qRgb(0xF0, 0x0F, 0x55));
  struct Case {
    TCopyMode rop;
    QRgb expected;  // destination is 0x3C3CAA
  };
  // Each value is worked out byte by byte. For SRCAND: F0 & 3C = 30, 0F & 3C = 0C, 55 & AA = 00.
  // The blue bytes 55 and AA are complements, so and gives 00 and both or and xor give FF.
  const Case cases[] = {
      {SRCCOPY, 0xF00F55},  {SRCAND, 0x300C00},   {SRCPAINT, 0xFC3FFF},
      {SRCINVERT, 0xCC33FF}, {NOTSRCCOPY, 0x0FF0AA},
  };
  for (const Case& c : cases) {
    // The destination is an input of most of these operations, so the previous result must not
    // stay in it.
    image.setPixel(0, 0, qRgb(0x3C, 0x3C, 0xAA));
    canvas.DrawImage(Rect(0, 0, 1, 1), source, Rect(0, 0, 1, 1), c.rop);
    EXPECT_EQ(At(0, 0), c.expected) << std::hex << c.rop;
  }
  // An operation that the canvas doesn't take is refused with an exception and not replaced by a
  // plain copy.
  EXPECT_THROW(canvas.DrawImage(Rect(0, 0, 1, 1), source, Rect(0, 0, 1, 1), 0x00AA0029),
               EInvalidGraphicOperation);
}

TEST_F(CanvasTest, MaskedDrawKeepsTheDestinationWhereTheMaskIsSet) {
  QImage source(2, 1, QImage::Format_RGB32);
  source.fill(Qt::red);
  QImage mask(2, 1, QImage::Format_RGB32);
  mask.setPixel(0, 0, qRgb(255, 255, 255));
  mask.setPixel(1, 0, qRgb(0, 0, 0));
  // The first mask pixel is white and keeps the destination at (4, 4); the second is black and
  // lets the red source through at (5, 4).
  canvas.DrawMaskedImage(Rect(4, 4, 6, 5), source, Rect(0, 0, 2, 1), mask);
  EXPECT_EQ(At(4, 4), White);
  EXPECT_EQ(At(5, 4), 0xFF0000u);
  // The same between canvases, the mask read from an offset.
  QImage sourceImage(4, 4, QImage::Format_RGB32);
  sourceImage.fill(Qt::blue);
  TCanvas sourceCanvas;
  sourceCanvas.SetSurface(&sourceImage);
  TBitmap wideMask;
  wideMask.SetMonochrome(true);
  wideMask.SetSize(4, 1);  // white
  wideMask.Canvas()->SetPixel(3, 0, clBlack);
  // Reading the mask from x 2 pairs its pixel 2, white, with x 20 and its pixel 3, black, with x
  // 21. If the offset were ignored, two white pixels would be read and nothing drawn.
  ASSERT_TRUE(MaskBlt(&canvas, 20, 20, 2, 1, &sourceCanvas, 0, 0, &wideMask, 2, 0));
  EXPECT_EQ(At(20, 20), White);
  EXPECT_EQ(At(21, 20), 0x0000FFu);
}

TEST_F(CanvasTest, BitBltCopiesBetweenCanvasesAndWithinOne) {
  canvas.SetPixel(1, 1, clBlue);
  ASSERT_TRUE(BitBlt(&canvas, 10, 10, 3, 3, &canvas, 0, 0, SRCCOPY));
  EXPECT_EQ(At(11, 11), 0x0000FFu);
  TCanvas detached;
  // A canvas without a surface has nothing to copy from, so the call reports false.
  EXPECT_FALSE(BitBlt(&canvas, 0, 0, 3, 3, &detached, 0, 0, SRCCOPY));
}

// Every pixel of the band shows what lay (dx, dy) before it, or stays as it was where nothing
// moved in; outside the band nothing changes.
TEST_F(CanvasTest, ScrollDCMovesPixelsInPlaceAndNamesWhatItUncovered) {
  struct Case {
    int dx, dy;
    TRect uncovered;
  };
  const TRect band = Rect(5, 5, 35, 25);
  // The uncovered strip lies on the side the pixels moved away from: 4 up leaves rows 21 to 24, 6
  // to the left leaves columns 29 to 34. Moving by 20, the band's full height, leaves nothing of
  // it, so the whole band is uncovered.
  const Case cases[] = {{0, -4, Rect(5, 21, 35, 25)}, {0, 3, Rect(5, 5, 35, 8)},
                        {-6, 0, Rect(29, 5, 35, 25)}, {2, 0, Rect(5, 5, 7, 25)},
                        {0, 20, band}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    // Each pixel's colour holds its own position, so a pixel copied from a wrong place, or one
    // overwritten before it was moved on, shows up.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, 7));
    const QImage before = image.copy();
    TRect update;
    ASSERT_TRUE(ScrollDC(&canvas, c.dx, c.dy, band, band, &update));
    EXPECT_EQ(update, c.uncovered);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Both the target and the place it came from must lie in the band. For 4 up, row 20 gets
        // row 24, while row 21 would need row 25, which is outside, and so keeps its old pixels.
        const bool moved = PtInRect(band, Point(x, y)) && PtInRect(band, Point(x - c.dx, y - c.dy));
        const QRgb expected = moved ? before.pixel(x - c.dx, y - c.dy) : before.pixel(x, y);
        ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
      }
    }
  }
  TCanvas detached;
  EXPECT_FALSE(ScrollDC(&detached, 0, 1, band, band, nullptr));
}

TEST_F(CanvasTest, RaisedEdgeUsesTheButtonColoursAndAdjusts) {
  TRect r = Rect(2, 2, 12, 12);
  ASSERT_TRUE(DrawEdge(&canvas, r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  // The edge is two pixels wide on each side, and BF_ADJUST shrinks the rectangle to what is left
  // inside it.
  EXPECT_EQ(r, Rect(4, 4, 10, 10));
  auto rgb = [](TColor c) { return QRgb(ColorToRGB(c)) & 0xFFFFFF; };
  // Swaps red and blue, as a pixel is 0xRRGGBB and a TColor 0xBBGGRR: 0xCC6633 becomes 0x3366CC.
  auto bgr = [](QRgb p) { return TColor(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF)); };
  // At row 5, x 2 and 11 are the outer ring and x 3 and 10 the inner one: light on the left, dark
  // on the right.
  EXPECT_EQ(bgr(At(2, 5)), rgb(cl3DLight));
  EXPECT_EQ(bgr(At(11, 5)), rgb(cl3DDkShadow));
  EXPECT_EQ(bgr(At(3, 5)), rgb(clBtnHighlight));
  EXPECT_EQ(bgr(At(10, 5)), rgb(clBtnShadow));
  EXPECT_EQ(At(6, 6), White);
}

TEST_F(CanvasTest, DeviceCapsAnswerTheSurfaceAt96Dpi) {
  EXPECT_EQ(GetDeviceCaps(&canvas, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(&canvas, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(&canvas, HORZRES), 40);
  EXPECT_EQ(GetDeviceCaps(&canvas, VERTRES), 30);
  EXPECT_EQ(GetDeviceCaps(&canvas, HORZSIZE), 11);  // 40 px at 96 dpi = 10.58 mm
  EXPECT_EQ(GetDeviceCaps(&canvas, BITSPIXEL), 32);
}

TEST_F(CanvasTest, CheckBoxFrameControlShowsItsState) {
  // The frame is 13 pixels wide from x 10, so (16, 16) is its middle. The image is repainted for
  // each state, so no earlier mark can be read by mistake.
  auto centre = [&](unsigned state) {
    image.fill(Qt::yellow);
    DrawFrameControl(&canvas, Rect(10, 10, 23, 23), DFC_BUTTON, DFCS_BUTTONCHECK | state);
    return At(16, 16);
  };
  const QRgb window = QRgb(ColorToQRgb(clWindow)) & 0xFFFFFF;
  const QRgb face = QRgb(ColorToQRgb(clBtnFace)) & 0xFFFFFF;
  EXPECT_EQ(centre(0), window);
  EXPECT_EQ(centre(DFCS_CHECKED), QRgb(ColorToQRgb(clWindowText)) & 0xFFFFFF);
  EXPECT_EQ(centre(DFCS_INACTIVE), face);
  // These checks read the image as the last call, the inactive box, left it.
  EXPECT_EQ(At(10, 10), QRgb(ColorToQRgb(clBtnShadow)) & 0xFFFFFF);  // sunken edge
  EXPECT_EQ(At(9, 9), 0xFFFF00u);                                      // nothing outside
  EXPECT_EQ(canvas.Brush().Color(), clWhite);                          // canvas state kept
}

TEST_F(CanvasTest, PathOfOutlinesBecomesARegionWithoutDrawing) {
  // Until EndPath the drawing calls add outlines to the path and paint nothing; MoveTo and LineTo,
  // Rectangle and Polygon all feed the same one.
  canvas.BeginPath();
  // Two pixel runs of one row and one of the next, as outlines of their rectangles.
  canvas.MoveTo(2, 2);
  canvas.LineTo(5, 2);
  canvas.LineTo(5, 3);
  canvas.LineTo(2, 3);
  canvas.CloseFigure();
  canvas.Rectangle(8, 2, 10, 3);
  canvas.Polygon({{2, 3}, {10, 3}, {10, 4}, {2, 4}});
  canvas.EndPath();
  const TRegion region = canvas.PathToRegion();
  EXPECT_EQ(CountColour(White), 40 * 30);  // nothing was drawn
  EXPECT_TRUE(region.Contains(2, 2));
  EXPECT_TRUE(region.Contains(4, 2));
  // x 5 is the excluded right edge of the first run; the gap up to x 7 must stay out of the
  // region, or the two runs would have merged.
  EXPECT_FALSE(region.Contains(5, 2));
  EXPECT_TRUE(region.Contains(9, 2));
  EXPECT_TRUE(region.Contains(9, 3));
  EXPECT_FALSE(region.Contains(9, 4));
  // The path is gone: drawing draws again.
  EXPECT_TRUE(canvas.PathToRegion().IsEmpty());
  canvas.MoveTo(0, 0);
  canvas.LineTo(3, 0);
  EXPECT_EQ(At(1, 0), Black);
}

// A solid upright rectangle is filled straight into the pixels; it must cover what the same
// figure as a general polygon (its first corner repeated at the end) covers, in any corner
// order, reaching past the surface, under a clip, with the outline drawn on top, and at every
// narrow width (such lines are copied in pieces).
TEST_F(CanvasTest, UprightRectanglePolygonCoversItsRegion) {
  std::vector<std::vector<TPoint>> rectangles = {
      {{2, 3}, {2, 9}, {12, 9}, {12, 3}},      // down first
      {{12, 9}, {2, 9}, {2, 3}, {12, 3}},      // along first, from the far corner
      {{-5, -4}, {-5, 50}, {45, 50}, {45, -4}},  // beyond every edge
      {{30, 20}, {30, 20}, {35, 20}, {35, 20}},  // no height: nothing
      {{7, 7}, {7, 8}, {8, 8}, {8, 7}},          // one pixel
  };
  // Sixteen more rectangles, covering x 1 to width, so the filled runs have each length from 2 to
  // 17 pixels and start off an even boundary.
  for (int width = 2; width <= 17; ++width) rectangles.push_back({{1, 3}, {1, 9}, {1 + width, 9}, {1 + width, 3}});
  // No outline, no outline under a clip, and an outline. The outline is red and the fill blue, so
  // a fill that runs over its outline is seen.
  const std::vector<std::pair<TPenStyle, bool>> setups = {{psClear, false}, {psClear, true}, {psSolid, false}};
  for (const auto& corners : rectangles) {
    for (const auto& setup : setups) {
      const TPenStyle pen = setup.first;
      const bool clipped = setup.second;
      auto draw = [&](const std::vector<TPoint>& points) {
        image.fill(Qt::white);
        // The clip stays on the canvas from the previous call and IntersectClipRect could only
        // narrow it, so it is removed first.
        canvas.SelectClipRgn(nullptr);
        if (clipped) canvas.IntersectClipRect(Rect(4, 0, 20, 6));
        canvas.Pen().SetStyle(pen);
        canvas.Pen().SetColor(clRed);
        canvas.Brush().SetColor(clBlue);
        canvas.Polygon(points);
        return image.copy();
      };
      std::vector<TPoint> closed = corners;
      // The repeated corner adds an edge of no length: the area is the same, but the figure is no
      // longer four points and takes the general way.
      closed.push_back(corners.front());
      EXPECT_EQ(draw(corners), draw(closed)) << corners[0].X << "," << corners[0].Y << " clipped " << clipped;
    }
  }
}

TEST_F(CanvasTest, LockKeepsOtherThreadsOut) {
  canvas.Lock();
  // The owning thread may lock again; the count tells how many Unlock calls it needs before others
  // get in.
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 2);
  // Starts as true, so the false below must come from TryLock. The join makes the result ready
  // before it is read.
  bool other = true;
  std::thread([&] { other = canvas.TryLock(); }).join();
  EXPECT_FALSE(other);
  canvas.Unlock();
  canvas.Unlock();
  std::thread([&] {
    other = canvas.TryLock();
    // The lock belongs to the thread that took it, so it is released there, which brings the count
    // back to 0.
    if (other) canvas.Unlock();
  }).join();
  EXPECT_TRUE(other);
  EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(RegionTest, PolygonRulesAndCombining) {
  // A pentagram: its centre is outside by the alternate rule and inside by winding.
  const std::vector<TPoint> star = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  EXPECT_FALSE(TRegion::FromPolygon(star, ALTERNATE).Contains(50, 50));
  EXPECT_TRUE(TRegion::FromPolygon(star, WINDING).Contains(50, 50));

  TRegion square = TRegion::FromPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, ALTERNATE);
  EXPECT_EQ(square.BoundingBox(), Rect(0, 0, 10, 10));  // right and bottom edges excluded
  TRegion both;
  // The union of two overlapping squares is no rectangle, so it is complex. Their intersection is
  // the one rectangle from (5, 5) to (10, 10), and squares that don't meet give the null region.
  EXPECT_EQ(both.Combine(square, TRegion(Rect(5, 5, 20, 20)), RGN_OR), COMPLEXREGION);
  EXPECT_EQ(both.Combine(square, TRegion(Rect(5, 5, 20, 20)), RGN_AND), SIMPLEREGION);
  EXPECT_EQ(both.Combine(square, TRegion(Rect(30, 30, 40, 40)), RGN_AND), NULLREGION);

  // A path of two nested outlines becomes a frame under the alternate rule.
  const TRegion frame = TRegion::FromPath(
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, ALTERNATE);
  EXPECT_TRUE(frame.Contains(1, 1));
  EXPECT_FALSE(frame.Contains(5, 5));
}

// A polygon reaching far past an area, cut down to the area first, covers the same pixels there
// by both fill rules, but for pixels its edges pass through.
TEST(RegionTest, PolygonCutToAnAreaKeepsItsPixelsThere) {
  // The corners all lie far outside the 100 x 100 area, so only the edges that cross it decide its
  // pixels.
  const std::vector<TPoint> star = {
      {50, -1500}, {1450, 1350}, {-1500, 40}, {1550, 60}, {-1400, 1300}};
  for (int fillMode : {ALTERNATE, WINDING}) {
    const TRegion whole = TRegion::FromPolygon(star, fillMode);
    const TRegion cut = TRegion::FromPolygon(star, fillMode, Rect(0, 0, 100, 100));
    // A pixel counts as on an edge when one of its eight neighbours in the uncut region differs
    // from it. Only there may the cut region disagree; a difference further in would mean a wrong
    // fill.
    const auto onEdge = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (whole.Contains(x + dx, y + dy) != whole.Contains(x, y)) return true;
        }
      }
      return false;
    };
    int inside = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        inside += whole.Contains(x, y);
        if (cut.Contains(x, y) != whole.Contains(x, y)) {
          EXPECT_TRUE(onEdge(x, y)) << x << ", " << y << " fill mode " << fillMode;
        }
      }
    }
    // Without pixels inside, two empty regions would agree and the comparison would prove nothing.
    EXPECT_GT(inside, 0);
  }
}

}  // namespace
}  // namespace qel
