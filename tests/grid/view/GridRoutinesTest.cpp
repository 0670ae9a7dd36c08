// The grid unit's drawing routines: barcodes placed in their graphic, turned, recorded into a
// metafile, refused for bad data, and read back by a decoder; wide text drawn by count.
#include <gtest/gtest.h>

#include "BarcodeDecoding.h"
#include "GridFixture.h"
#include "graphics/QelMetafile.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

TBarCodeInfo Info(TzvbBarcodeType Typ, const char* Text, int Width, int Height) {
  TBarCodeInfo info;
  info.Typ = Typ;
  info.Text = Text;
  info.Width = Width;
  info.Height = Height;
  return info;
}

// The image with a white border, so that the decoder finds the quiet zone a symbol needs.
LumImage Padded(const QImage& Image, int Margin) {
  const LumImage inner = FromImage(Image);
  LumImage out{inner.width + 2 * Margin, inner.height + 2 * Margin, {}};
  out.pixels.assign(size_t(out.width) * size_t(out.height), 255);
  for (int y = 0; y < inner.height; ++y)
    std::copy_n(inner.pixels.begin() + y * inner.width, inner.width,
                out.pixels.begin() + (y + Margin) * out.width + Margin);
  return out;
}

TEST(GridBarcode, BarsSitInsideTheSideRoomOfTheirSymbology) {
  struct Case {
    TzvbBarcodeType Typ;
    const char* Text;
    int Width;  // the graphic: the bars and the room beside them
    int FirstInk, LastInk;
  };
  const Case cases[] = {
      {bcCodeEAN13, "5901234123457", 103, 8, 102},  // 8 px left for the leading digit
      {bcCodeUPC_E0, "4252614", 60, 0, 50},        // 9 px free on the right
      {bcCodeUPC_A, "036000291452", 112, 8, 102},   // both
      {bcCode128, "QEL", 80, 0, 67},                // neither
  };
  for (const Case& c : cases) {
    TBitmap bitmap;
    TFont font;
    ASSERT_TRUE(DrawBarCodeEx(&font, &bitmap, bitmap.Canvas(), Info(c.Typ, c.Text, c.Width, 40)))
        << c.Text;
    EXPECT_EQ(bitmap.Width(), c.Width);
    EXPECT_EQ(bitmap.Height(), 40);
    const TRect ink = BoundingBox(bitmap.ToImage(), clBlack);
    EXPECT_EQ(ink.Left, c.FirstInk) << c.Text;
    EXPECT_EQ(ink.Right - 1, c.LastInk) << c.Text;
  }
}

// The digit that EAN-13 and UPC-A print before their bars moves out with wider modules; the
// room beside the bars grows with it, so the digit is never cut at the graphic's edge.
TEST(GridBarcode, TheDigitBeforeTheBarsIsWholeAtEveryModuleWidth) {
  struct Case {
    TzvbBarcodeType Typ;
    const char* Text;
  };
  for (const Case c : {Case{bcCodeEAN13, "6901234567892"}, Case{bcCodeUPC_A, "636000291452"}}) {
    for (const int modul : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << c.Text << " module " << modul);
      TFont font;
      TBarCodeInfo info = Info(c.Typ, c.Text, 400, 80);
      info.Modul = modul;
      info.ShowText = true;
      TBitmap bitmap;
      ASSERT_TRUE(DrawBarCodeEx(&font, &bitmap, bitmap.Canvas(), info));
      const QImage drawn = bitmap.ToImage();
      const int firstBar = BoundingBox(drawn.copy(0, 0, drawn.width(), 1), clBlack).Left;
      TBitmap alone;
      alone.SetSize(40, 40);
      alone.Canvas()->Font().Assign(font);
      alone.Canvas()->TextOut(10, 10, QStringLiteral("6"));
      EXPECT_EQ(CountColor(drawn, TRect(0, 0, firstBar, 80), clBlack), CountColor(alone.ToImage(), clBlack));
    }
  }
}

TEST(GridBarcode, TurnedBarcodeSwapsTheGraphicsSides) {
  TBitmap bitmap;
  TFont font;
  TBarCodeInfo info = Info(bcCode128, "QEL", 140, 50);  // 136 px of bars at module 2
  info.Modul = 2;
  info.Angle = 90;
  ASSERT_TRUE(DrawBarCodeEx(&font, &bitmap, bitmap.Canvas(), info));
  EXPECT_EQ(bitmap.Width(), 50);
  EXPECT_EQ(bitmap.Height(), 140);
  EXPECT_EQ(BoundingBox(bitmap.ToImage(), clBlack), TRect(0, 0, 50, 136));
  EXPECT_EQ(Decode(Padded(bitmap.ToImage(), 30)), "QEL");
}

TEST(GridBarcode, DataTheSymbologyRefusesAnswersFalseAndDrawsNothing) {
  TBitmap bitmap;
  bitmap.SetSize(30, 20);
  bitmap.Canvas()->Brush().SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, 30, 20));
  const QImage before = bitmap.ToImage();
  TFont font;
  EXPECT_FALSE(DrawBarCodeEx(&font, &bitmap, bitmap.Canvas(), Info(bcCodeEAN13, "ABC", 120, 60)));
  EXPECT_TRUE(SameImage(before, bitmap.ToImage()));
  // Without a canvas only a metafile can take the recording.
  EXPECT_FALSE(DrawBarCodeEx(&font, &bitmap, nullptr, Info(bcCode128, "QEL", 120, 60)));
  EXPECT_TRUE(SameImage(before, bitmap.ToImage()));
}

TEST(GridBarcode, WithoutCanvasTheBarcodeIsRecordedIntoTheMetafile) {
  TMetafileEn metafile;
  TFont font;
  TBarCodeInfo info = Info(bcCodeEAN13, "5901234123457", 206, 80);
  info.Modul = 2;
  info.ShowText = true;
  ASSERT_TRUE(DrawBarCodeEx(&font, &metafile, nullptr, info));
  ASSERT_FALSE(metafile.Empty());
  EXPECT_EQ(metafile.Width(), 206);
  EXPECT_EQ(metafile.Height(), 80);
  TBitmap played;
  played.SetSize(206, 80);
  played.Canvas()->StretchDraw(TRect(0, 0, 206, 80), &metafile);
  EXPECT_EQ(Decode(Padded(played.ToImage(), 30)), "5901234123457");
}

// A cell's own font writes the digits under its bars; a position without one uses the grid's.
TEST(GridBarcode, DrawBarCodeWritesInTheCellsOwnFontElseTheGrids) {
  GridFixture f;
  f.grid->SetRows(3);
  f.grid->SetCols(3);
  f.grid->Font()->SetSize(8);
  TFont big;
  big.SetSize(16);
  f.grid->Cells(1, 1)->SetFont(&big);
  TBarCodeInfo info = Info(bcCodeEAN13, "5901234123457", 240, 90);
  info.Modul = 2;
  info.ShowText = true;
  const auto drawn = [&](auto draw) {
    TBitmap bitmap;
    EXPECT_TRUE(draw(bitmap));
    return bitmap.ToImage();
  };
  const QImage cell = drawn([&](TBitmap& b) { return DrawBarCode(f.grid, 1, 1, &b, b.Canvas(), info); });
  const QImage empty = drawn([&](TBitmap& b) { return DrawBarCode(f.grid, 2, 2, &b, b.Canvas(), info); });
  EXPECT_TRUE(SameImage(cell, drawn([&](TBitmap& b) { return DrawBarCodeEx(&big, &b, b.Canvas(), info); })));
  EXPECT_TRUE(SameImage(empty, drawn([&](TBitmap& b) {
    return DrawBarCodeEx(f.grid->Font(), &b, b.Canvas(), info);
  })));
  EXPECT_FALSE(SameImage(cell, empty));
  EXPECT_EQ(Decode(Padded(cell, 30)), "5901234123457");
}

TEST(GridRoutines, QelDrawTextWritesCountCharacters) {
  TBitmap bitmap;
  bitmap.SetSize(200, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font().SetColor(clBlack);
  TRect whole(0, 0, 200, 40), part(0, 0, 200, 40);
  const int height = QelDrawText(canvas, QStringLiteral("WWWW"), -1, whole, DT_CALCRECT | DT_SINGLELINE);
  QelDrawText(canvas, QStringLiteral("WWWW"), 2, part, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(height, canvas->TextHeight(QStringLiteral("W")));
  EXPECT_EQ(whole.Right, canvas->TextWidth(QStringLiteral("WWWW")));
  EXPECT_EQ(part.Right, canvas->TextWidth(QStringLiteral("WW")));
}

}  // namespace
}  // namespace qel::testing
