// Automatic row height: what a position needs, fitting rows, columns and the grid (hidden rows
// stay hidden, any view scale gives the same stored height), the deciding column, the size
// read-outs and the style dialog entries.
#include <gtest/gtest.h>

#include <functional>

#include "GridFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"

namespace qel::testing {
namespace {

// Checks the heights that rows get from wrapped text, with expected values measured from the font
// instead of written as fixed pixel counts. HeightFixture makes column 1 just wide enough for one
// "word", so a text of n words needs n lines, and its height is n times the line height plus 4 for
// the top and bottom margins. A row never asks for less than 18 at 100 %. The tests go from the
// need of a single position to fitting rows, columns and the whole grid, then to painting, hidden
// rows and zoom, and end with the size read-outs and style dialogs.
const QString kThreeWords = QStringLiteral("word word word");

// Text metrics of the grid's default font at a view scale.
struct Metrics {
  TBitmap bitmap;
  explicit Metrics(int Scale = 100) {
    // One pixel is enough, as the bitmap is there just for the canvas that measures text.
    bitmap.SetSize(1, 1);
    TFont font;
    // Multiplies before dividing: in whole numbers, 150 / 100 on its own would already be 1.
    bitmap.Canvas()->Font().SetHeight(font.Height() * Scale / 100);
  }
  int Line() { return bitmap.Canvas()->TextHeight(QStringLiteral("W")); }
  int Width(const QString& Text) { return bitmap.Canvas()->TextWidth(Text); }
};

// A 6 x 3 grid whose column 1 is one word wide (with the default 3 + 4 px margins).
struct HeightFixture : GridFixture {
  Metrics m;
  HeightFixture() : GridFixture(false) {
    grid->SetRows(6);
    grid->SetCols(3);
    // The last 4 pixels are slack, too little for a second word, so each word wraps onto its own
    // line.
    grid->SetColWidth(1, m.Width(QStringLiteral("word")) + 3 + 4 + 4);
  }
  // Hands the cell back so that a test can chain more settings, such as a span of two rows.
  TCellInfo* AutoCell(int Row, int Col, const QString& Text) {
    TCellInfo* cell = grid->Cells(Row, Col);
    cell->SetText(Text);
    cell->SetAutoHeight(true);
    return cell;
  }
};

TEST(AutoHeight, WhatAPositionNeeds) {
  Metrics m;
  const int line = m.Line();
  struct Case {
    const char* Name;
    QString Text;
    std::function<void(HeightFixture&)> Setup;
    int Expected;
  };
  // The merged case needs 4 * line + 4 over both rows; the second row already gives 18, so the
  // first is asked for the rest. At 200 % the results double, and the minimum of 18 becomes 36.
  const Case cases[] = {
      {"empty text", QString(), nullptr, 18},
      {"zero width", kThreeWords, [](HeightFixture& f) { f.grid->SetColWidth(1, 0); }, 18},
      {"short text", QStringLiteral("w"), nullptr, 18},
      {"wrapped", kThreeWords, nullptr, 3 * line + 4},
      {"vertical with spacing", QStringLiteral("a b"),
       [](HeightFixture& f) {
         f.grid->Cells(1, 1)->SetVerticalText(true);
         f.grid->Cells(1, 1)->SetVerticalTextSpace(2);
       },
       // a, 2, then 2 + 1 for the space, b; the margins
       m.bitmap.Canvas()->TextHeight(QStringLiteral("a")) + 2 + 3 +
           m.bitmap.Canvas()->TextHeight(QStringLiteral("b")) + 4},
      {"merged over two rows", QStringLiteral("word word word word"),
       [](HeightFixture& f) { f.grid->Cells(1, 1)->SetRows(2); }, 4 * line + 4 - 18},
      {"margins from OnGetCellData", QStringLiteral("w"),
       [](HeightFixture& f) {
         // The event's top margin of 20 replaces the cell's 2, while the bottom margin stays 2.
         f.grid->OnGetCellDataEvent = [](TObject*, int, int, TCellData* Data) { Data->SetTextTMargin(20); };
       },
       line + 20 + 2},
      // twice what 100 % needs, which holds the text in the zoomed font
      {"200 %", kThreeWords, [](HeightFixture& f) { f.grid->SetViewScale(200); }, 2 * (3 * line + 4)},
      {"200 %, empty", QString(), [](HeightFixture& f) { f.grid->SetViewScale(200); }, 36},
  };
  for (const Case& c : cases) {
    // A new grid for each case keeps one setup from leaking into the next.
    HeightFixture f;
    f.AutoCell(1, 1, c.Text);
    // Runs after the cell is filled, so it can change that cell. A case with nullptr holds an
    // empty std::function, which would throw if called.
    if (c.Setup) c.Setup(f);
    EXPECT_EQ(f.grid->GetRowAutoHeight(1, 1, c.Text), c.Expected) << c.Name;
  }
  HeightFixture f;
  // Row -1 and column 3 lie outside the 6 x 3 grid; both get the minimum, whatever the text.
  EXPECT_EQ(f.grid->GetRowAutoHeight(-1, 1, kThreeWords), 18);
  EXPECT_EQ(f.grid->GetRowAutoHeight(1, 3, kThreeWords), 18);
}

TEST(AutoHeight, FitsTheGridAColumnAndARow) {
  HeightFixture f;
  const int line = f.m.Line();
  f.AutoCell(0, 1, kThreeWords);
  f.AutoCell(1, 0, QStringLiteral("w w w w"));  // column 0 keeps its width: one line
  f.AutoCell(1, 1, QStringLiteral("word word"));
  f.grid->Columns(1)->SetAutoHeight(true);
  f.side.BoundText = QStringLiteral("word word word word");  // what the empty positions show

  // The answer tells whether a height changed, which is why the same call returns false further
  // down.
  EXPECT_TRUE(f.grid->CalAutoHeight_Col(1));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * line + 4);
  EXPECT_EQ(f.grid->RowRecord(1).Height, 2 * line + 4);  // column 0 is not consulted
  EXPECT_EQ(f.grid->RowRecord(2).Height, 4 * line + 4);  // an empty position of column 1
  EXPECT_FALSE(f.grid->CalAutoHeight_Col(1));

  // Puts the row back to its minimum so that the next fit has something to change.
  f.grid->SetRowHeight(0, 18);
  EXPECT_TRUE(f.grid->CalAutoHeight_Row(0));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * line + 4);
  EXPECT_FALSE(f.grid->CalAutoHeight_Row(0));  // fitted already, until its height is set
  f.grid->SetRowHeight(0, 30);
  EXPECT_TRUE(f.grid->CalAutoHeight_Row(0));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * line + 4);
  // Fitting also shrinks: with one short word left, the row falls back to 18.
  f.grid->Cells(0, 1)->SetText(QStringLiteral("w"));
  EXPECT_TRUE(f.grid->CalAutoHeight_Row(0));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 18);

  f.grid->Cells(0, 1)->SetText(kThreeWords);
  f.grid->CalAutoHeight();
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * line + 4);
  // There is no column 5, so nothing is fitted.
  EXPECT_FALSE(f.grid->CalAutoHeight_Col(5));
}

TEST(AutoHeight, PaintingFitsTheRowsItShows) {
  GridFixture f;
  Metrics m;
  f.grid->SetRows(3);
  f.grid->SetCols(3);
  f.grid->SetFixRowCount(1);
  f.grid->SetColWidth(1, m.Width(QStringLiteral("word")) + 3 + 4 + 4);
  for (int r : {0, 2}) {
    f.grid->Cells(r, 1)->SetText(kThreeWords);
    f.grid->Cells(r, 1)->SetAutoHeight(true);
  }
  // No fitting method is called here; the heights checked below come from handling the pending
  // paint alone.
  f.driver.pump();
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * m.Line() + 4);  // a frozen row
  EXPECT_EQ(f.grid->RowRecord(2).Height, 3 * m.Line() + 4);
}

// Rows the user or a filter hid stay hidden whatever is re-fitted.
TEST(AutoHeight, HiddenRowsStayHidden) {
  // Row 1 is hidden through its visibility and row 2 through a height of 0, and each way of
  // fitting has to leave both alone.
  HeightFixture f;
  f.grid->Columns(1)->SetAutoHeight(true);
  f.side.BoundText = kThreeWords;
  f.grid->SetRowVisible(1, false);
  f.grid->SetRowHeight(2, 0);
  const std::function<void()> fits[] = {
      [&] { f.grid->CalAutoHeight(); },
      [&] { f.grid->CalAutoHeight_Col(1); },
      [&] { f.grid->CalAutoHeight_Row(1); f.grid->CalAutoHeight_Row(2); },
  };
  for (const auto& fit : fits) {
    fit();
    EXPECT_EQ(f.grid->RowRecord(1).Height, 0);
    EXPECT_FALSE(f.grid->RowVisible(1));
    EXPECT_EQ(f.grid->RowRecord(2).Height, 0);
  }
  // Shows that the fits did work on a visible row, so the zeros above are not just a sign that
  // nothing ran.
  EXPECT_EQ(f.grid->RowRecord(0).Height, 3 * f.m.Line() + 4);
  // Once shown again, the row is fitted like its neighbours.
  f.grid->SetRowVisible(1, true);
  f.grid->CalAutoHeight();
  EXPECT_EQ(f.grid->RowRecord(1).Height, 3 * f.m.Line() + 4);
}

// A row fitted while the view is zoomed keeps the height it gets when fitted at 100 %.
TEST(AutoHeight, FittingAtAnyViewScaleStoresTheSameHeight) {
  HeightFixture f;
  f.AutoCell(0, 1, kThreeWords);
  f.AutoCell(1, 1, QStringLiteral("word"));
  f.AutoCell(2, 1, QStringLiteral("word word word word word word"))->SetRows(2);
  f.AutoCell(4, 1, QStringLiteral("a b c"))->SetVerticalText(true);
  f.grid->CalAutoHeight();
  std::vector<int> fitted;
  // The heights fitted at 100 % are the yardstick. BaseHeight is compared because it does not grow
  // with the view scale, as Height does.
  for (int r = 0; r < 6; ++r) fitted.push_back(f.grid->RowRecord(r).BaseHeight);
  for (int scale : {200, 150, 100}) {
    f.grid->SetViewScale(scale);
    f.grid->CalAutoHeight();
    for (int r = 0; r < 6; ++r) {
      // One pixel of tolerance, since text measured at another scale and converted back can round
      // differently.
      EXPECT_NEAR(f.grid->RowRecord(r).BaseHeight, fitted[size_t(r)], 1) << scale << "% row " << r;
    }
  }
}

TEST(AutoHeight, TheDecidingColumnIsTheLeftmostOfTheTallest) {
  HeightFixture f;
  // No position has automatic height yet, so no column decides.
  EXPECT_EQ(f.grid->GetMaxRowAutoHeightIndex(1), -1);
  // Equal widths make the same text wrap alike in both columns. That gives a tie, which goes to
  // column 1 until column 2 needs a fourth line.
  f.grid->SetColWidth(2, f.grid->GetColWidth(1));
  f.AutoCell(1, 1, kThreeWords);
  f.AutoCell(1, 2, kThreeWords);
  EXPECT_EQ(f.grid->GetMaxRowAutoHeightIndex(1), 1);
  f.grid->Cells(1, 2)->SetText(QStringLiteral("word word word word"));
  EXPECT_EQ(f.grid->GetMaxRowAutoHeightIndex(1), 2);
  EXPECT_EQ(f.grid->GetMaxRowAutoHeightIndex(9), -1);
}

TEST(AutoHeight, SizeReadOutsInEveryUnit) {
  GridFixture f(false);
  struct Case {
    TUnitType Unit;
    bool Width;
    int Pixels;
    const char16_t* Shown;
  };
  // The figures rest on 96 pixels to the inch: 48 pixels are 0.50 inch and 96 are 25.40 mm. 100
  // pixels would be about 26.46 mm, but heights show whole millimetres, hence 26.00.
  const Case cases[] = {
      {utPixel, true, 64, u"宽度: 64 像素"},
      {utPixel, false, 18, u"高度: 18 像素"},
      {utInch, true, 96, u"宽度: 1.00 英寸 (96 像素)"},
      {utInch, false, 48, u"高度: 0.50 英寸 (48 像素)"},
      {utMillimeter, true, 96, u"宽度: 25.40 毫米 (96 像素)"},
      {utMillimeter, false, 100, u"高度: 26.00 毫米 (100 像素)"},  // whole vertical millimetres
  };
  for (const Case& c : cases) {
    f.grid->SetUnitType(c.Unit);
    const WideString shown = c.Width ? f.grid->WidthInfo(c.Pixels) : f.grid->HeightInfo(c.Pixels);
    EXPECT_EQ(shown, QString::fromUtf16(c.Shown));
  }
}

TEST(AutoHeight, StyleDialogsOpenThroughTheEditingSide) {
  GridFixture f(false);
  f.grid->SetRows(3);
  f.grid->SetCols(3);
  // Drops whatever setting up the grid has logged, so the list holds just the calls below.
  f.side.Log.clear();
  f.grid->CellSetting(1, 2);
  f.grid->ColumnSetting(2);
  // Row 3 and column -1 lie outside the grid. Neither call leaves an entry, not even for hiding
  // the panel, so the log holds two entries for each of the two valid calls.
  f.grid->CellSetting(3, 0);
  f.grid->ColumnSetting(-1);
  EXPECT_EQ(f.side.Log, QStringList({"HideCustomCopyPanel", "EditCellStyle 1,2", "HideCustomCopyPanel",
                                     "EditColumnStyle 2"}));
  EXPECT_TRUE(TCustomQelGrid::IsFormulaText(QStringLiteral("=A1")));
  EXPECT_FALSE(TCustomQelGrid::IsFormulaText(QStringLiteral("==A1")));
}

}  // namespace
}  // namespace qel::testing
