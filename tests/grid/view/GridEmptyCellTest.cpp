// The painter of positions without a cell object: column defaults, the hatch, the 3D look the
// overrides give, ledger columns and in-cell buttons, on the window and off it.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {


struct EmptyCellFixture : SizedGridFixture {
  EmptyCellFixture() : SizedGridFixture(3, 4, 100, 30) {}
  TQelColumn* Column(int col) { return grid->Columns(col); }
  // The x of every pixel column of a position's inside holding Color half-way down.
  std::vector<int> ColumnsOf(const QImage& s, int row, int col, TColor color) {
    const TRect r = Inside(row, col);
    std::vector<int> xs;
    for (int x = r.Left; x < r.Right; ++x)
      if (PixelColor(s, x, (r.Top + r.Bottom) / 2) == color) xs.push_back(x);
    return xs;
  }
};

TEST(GridEmptyCell, PositionsShowTheirColumnsDefaults) {
  EmptyCellFixture f;
  f.Column(1)->SetBackColor(clYellow);
  f.Column(2)->SetBackColor(clYellow);
  f.Column(2)->SetBrushStyle(bsDiagCross);
  f.Column(2)->SetBiasColor(clRed);  // not the hatch colour of an empty position
  f.grid->Font()->SetColor(clBlue);
  f.side.BoundText = QStringLiteral("WWW");
  const QImage& s = f.Paint();
  const TRect in = f.Inside(1, 1);
  EXPECT_FALSE(f.grid->PeekCell(1, 1));
  EXPECT_GT(CountColor(s, in, clYellow), in.Width() * in.Height() / 2);
  EXPECT_GT(CountColor(s, in, clBlue), 0);  // the bound text in the grid's font
  EXPECT_GT(CountColor(s, f.Inside(1, 2), clBlack), 20);
  EXPECT_EQ(CountColor(s, f.Inside(1, 2), clRed), 0);
  EXPECT_EQ(PixelColor(s, in.Left - 1, in.Top + 5), kLineColor);

  // OnGetCellData gives the hatch its colour.
  f.grid->OnGetCellDataEvent = [](TObject*, int, int col, TCellData* data) {
    if (col == 2) data->SetBiasColor(clRed);
  };
  EXPECT_GT(CountColor(f.Paint(), f.Inside(1, 2), clRed), 20);
}

TEST(GridEmptyCell, The3DLookOfTheOverridesReplacesTheGridLines) {
  EmptyCellFixture f;
  f.grid->OnGetCellDataEvent = [](TObject*, int row, int col, TCellData* data) {
    if (row == 1 && col == 1) data->SetCtl3D(true);
  };
  const QImage& s = f.Paint();
  const TRect r = f.grid->GetCellRect(1, 1);
  EXPECT_EQ(PixelColor(s, r.Left, r.Top + 10), clWhite);  // the raised edge, no grid line
  EXPECT_EQ(PixelColor(s, r.Left + 10, r.Top), clWhite);
  EXPECT_NE(PixelColor(s, r.Right - 1, r.Top + 10), clWhite);
}

// The rule after the decimals takes the decimal separator colour, every third rule further
// left the thousand separator colour.
TEST(GridEmptyCell, LedgerColumnsColourTheirRulesInTheRightOrder) {
  EmptyCellFixture f;
  f.Column(1)->SetValueType(vtCurrency);
  f.Column(1)->SetShowCurrencyLine(true);
  f.side.BoundText = QStringLiteral("1234.56");
  const QImage& s = f.Paint();
  const std::vector<int> red = f.ColumnsOf(s, 1, 1, f.grid->CurrencyDecimalSeparatorColor());
  const std::vector<int> green = f.ColumnsOf(s, 1, 1, f.grid->CurrencyThousandSeparatorColor());
  ASSERT_EQ(red.size(), 1u);
  ASSERT_FALSE(green.empty());
  const int cw = f.grid->CurrencyCellWidth();
  EXPECT_EQ(green.back(), red.front() - 3 * cw);  // three digits further left
  // The first column ends a pixel right of the text rectangle and two more past it.
  const int textRight = f.grid->GetCellRect(1, 1).Right - f.Column(1)->TextRMargin();
  EXPECT_EQ(red.front(), textRight + 1 + 2 - 2 * cw);
}

// Image export draws the page off the window: a position there looks as it does on screen,
// its ledger rules and its button included.
TEST(GridEmptyCell, OffScreenPositionsMatchTheWindowWithTheirRulesAndButtons) {
  EmptyCellFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  f.grid->SetLeftMargin(20);
  f.grid->SetTopMargin(12);
  f.Column(0)->SetValueType(vtCurrency);
  f.Column(0)->SetShowCurrencyLine(true);
  f.Column(1)->SetCellType(ctCombo);
  f.Column(2)->SetCellType(ctButton);
  f.side.BoundText = QStringLiteral("98765.43");
  const QImage& s = f.Paint();
  const int w = f.grid->GetInnerWidth() + 1, h = f.grid->GetInnerHeight() + 1;
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
  const TRect first = f.grid->GetCellRect(0, 0);
  for (int col = 0; col < 3; ++col) {
    SCOPED_TRACE(col);
    const TRect r = f.grid->GetCellRect(1, col);
    const QImage screen = s.copy(r.Left, r.Top, r.Width(), r.Height());
    const QImage printed = bitmap.Canvas()->Surface()->copy(r.Left - first.Left, r.Top - first.Top,
                                                            r.Width(), r.Height());
    EXPECT_TRUE(SameImage(screen, printed));
    EXPECT_GT(CountColor(printed, col == 0 ? TColor(clRed) : ColorToRGB(clBtnFace)), 10);
  }
}

}  // namespace
}  // namespace qel::testing
