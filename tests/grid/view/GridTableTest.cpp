// Construction, reset, the table's shape, index checks, visibility, block copies, title rows.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/SysUtils.h"

namespace qel::testing {
namespace {

// Checks how a grid's shape drives its cell store and its row and column records. The store holds
// Rows x Cols entries that start null; Cells creates the cell at a valid position when asked,
// while PeekCell only tells whether one exists. Each test builds its own grid, either bare or
// through GridFixture, whose side object logs calls by name and can mark the grid as bound. Tests
// therefore don't depend on one another, but steps inside a test often build on the state left by
// earlier ones.
TEST(GridConstruction, StartsAsASmallInvoicePage) {
  TQelGrid grid(nullptr);
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_EQ(grid.Cols(), 4);
  EXPECT_EQ(grid.Width(), 324);
  EXPECT_EQ(grid.Height(), 172);
  EXPECT_EQ(grid.CellList()->Count(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grid.CellList()->Get(i), nullptr);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(grid.RowRecord(r).Height, 18);
    // Bottom is a running total of the heights, so row 3 ends at 72, the same 72 that PageHeight
    // starts from below.
    EXPECT_EQ(grid.RowRecord(r).Bottom, 18 * (r + 1));
    EXPECT_TRUE(grid.RowRecord(r).Visible);
  }
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(grid.Columns(c)->Width(), 60);
    EXPECT_EQ(grid.Columns(c)->Index(), c);
    EXPECT_EQ(grid.GetColsW(c), 60 * (c + 1));
  }
  EXPECT_EQ(grid.PageWidth(), 240 + 60);
  EXPECT_EQ(grid.PageHeight(), 72 + 60);
  EXPECT_EQ(grid.PageOriginX(), 10);
  EXPECT_EQ(grid.Options(), 0x35FFC1FCu);
  EXPECT_NE(grid.Options(), TCustomQelGrid::StoredDefaultOptions);  // so a form stores it
  EXPECT_EQ(grid.GridType(), gtInvoice);
  EXPECT_EQ(grid.Row(), -1);
  EXPECT_EQ(grid.Col(), -1);
  EXPECT_EQ(grid.Selection(), TGridRect{});
  EXPECT_EQ(grid.Font()->Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(grid.Color(), clWhite);
  EXPECT_EQ(TCustomQelGrid::Version(), QStringLiteral("7.19"));
  EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
}

TEST(GridConstruction, ClearEmptiesTableAndSortMark) {
  GridFixture f;
  f.grid->Cells(1, 1)->SetText(QStringLiteral("x"));
  // A real column is marked first, so the -1 expected after Clear can't be just the starting
  // value.
  f.grid->SetSortColumn(2);
  f.grid->Clear();
  EXPECT_EQ(f.grid->Rows(), 0);
  EXPECT_EQ(f.grid->Cols(), 0);
  EXPECT_EQ(f.grid->Row(), -1);
  EXPECT_EQ(f.grid->Col(), -1);
  EXPECT_EQ(f.grid->SortColumn(), -1);
  EXPECT_EQ(f.grid->ColumnCount(), 0);
  EXPECT_EQ(f.grid->RowRecordCount(), 0);
  EXPECT_EQ(f.grid->CellList()->Count(), 0);
  EXPECT_GE(f.side.Count("ClearOleObject"), 1);
  EXPECT_EQ(f.grid->Cells(0, 0), nullptr);
}

// Changing the row count drops the cells and rebuilds the row records, but column records survive
// with their settings. Code that keeps a cell pointer across SetRows would be left with a stale
// one.
TEST(GridTable, SettingRowsRebuildsRowsAndKeepsColumnRecords) {
  GridFixture f;
  f.grid->Columns(2)->SetAlignment(taRightJustify);
  f.grid->Cells(1, 2)->SetText(QStringLiteral("kept?"));
  f.grid->SetRows(4);  // unchanged: nothing happens
  EXPECT_TRUE(f.grid->PeekCell(1, 2));

  f.grid->SetRows(7);
  EXPECT_EQ(f.grid->RowRecordCount(), 7);
  EXPECT_EQ(f.grid->CellList()->Count(), 28);
  EXPECT_FALSE(f.grid->PeekCell(1, 2));
  EXPECT_EQ(f.grid->RowRecord(6).Bottom, 7 * 18);
  EXPECT_EQ(f.grid->Columns(2)->Alignment(), taRightJustify);
  // Row 5 is new and has no cell at column 2, so the alignment has to come from the column record.
  EXPECT_EQ(f.grid->GetDefaultAlignment(5, 2), taRightJustify);
  EXPECT_EQ(f.grid->PageHeight(), 7 * 18 + 60);

  // A negative count is ignored without an exception, and the table keeps its 7 rows.
  f.grid->SetRows(-1);
  EXPECT_EQ(f.grid->Rows(), 7);
  f.side.Bound = true;  // rows of a bound grid come from its data
  f.grid->SetRows(3);
  EXPECT_EQ(f.grid->Rows(), 7);
}

// Unlike SetRows, a new column count replaces the column records too: the centred column 1 comes
// back left-aligned.
TEST(GridTable, SettingColsRebuildsNumberedColumns) {
  GridFixture f;
  f.grid->Columns(1)->SetAlignment(taCenter);
  f.grid->SetCols(6);
  ASSERT_EQ(f.grid->ColumnCount(), 6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(f.grid->Columns(c)->Index(), c);
    EXPECT_EQ(f.grid->GetColsW(c), 60 * (c + 1));
  }
  EXPECT_EQ(f.grid->Columns(1)->Alignment(), taLeftJustify);
  EXPECT_EQ(f.grid->CellList()->Count(), 24);
  EXPECT_EQ(f.grid->Columns(6), nullptr);
  EXPECT_EQ(f.grid->Columns(-1), nullptr);
}

// Rows x Cols must fit the cell store: a shape beyond its limit is refused whichever count
// grows, and the table, its cells and its row and column records stay as they were.
TEST(GridTable, ShapesBeyondTheCellLimitAreRefusedAndChangeNothing) {
  struct Case { int rows; int cols; int newRows; int newCols; };
  // The starting shapes are accepted, the largest being 1024 x 4096 = 4,194,304 cells. Growing to
  // 32768 x 4096 asks for 134,217,728 and must be refused.
  for (const Case c : {Case{1024, 4096, 32768, 4096}, Case{4096, 1024, 4096, 32768},
                       Case{65536, 4, 65536, 65537}}) {  // 65,537 x 65,536 wraps to 65,536
    TQelGrid grid(nullptr);
    // Columns go first while the grid still has its 4 default rows, so the shape in between, 4 x
    // 4096 at most, is smaller than the one being built.
    grid.SetCols(c.cols);
    grid.SetRows(c.rows);
    grid.Cells(3, 3)->SetText(QStringLiteral("kept"));
    const auto resize = [&] {
      // Only the count that differs is set, so each case exercises a single setter.
      if (c.newRows != c.rows) grid.SetRows(c.newRows);
      if (c.newCols != c.cols) grid.SetCols(c.newCols);
    };
    try {
      resize();
      ADD_FAILURE() << "accepted " << c.newRows << " x " << c.newCols;
    } catch (const EListError& e) {
      EXPECT_TRUE(e.Message().contains(QString::number(TCustomQelGrid::MaxCells))) << e.what();
    }
    EXPECT_EQ(grid.Rows(), c.rows);
    EXPECT_EQ(grid.Cols(), c.cols);
    EXPECT_EQ(grid.RowRecordCount(), c.rows);
    EXPECT_EQ(grid.ColumnCount(), c.cols);
    EXPECT_EQ(grid.CellList()->Count(), c.rows * c.cols);
    // PeekCell has to come before Cells, which would create a missing cell and hide its loss.
    ASSERT_TRUE(grid.PeekCell(3, 3));
    EXPECT_EQ(grid.Cells(3, 3)->Text(), QStringLiteral("kept"));
    EXPECT_EQ(grid.Cells(c.rows - 1, 1)->Row(), c.rows - 1);
  }
}

TEST(GridTable, BadIndexesAreAnsweredNotRaised) {
  TQelGrid grid(nullptr);
  EXPECT_EQ(grid.Cells(4, 0), nullptr);
  EXPECT_EQ(grid.Cells(0, -1), nullptr);
  EXPECT_FALSE(grid.PeekCell(-1, 0));
  EXPECT_TRUE(grid.RowVisible(99));
  EXPECT_TRUE(grid.ColVisible(-3));
  EXPECT_EQ(grid.GetRowByIndex(-1), -1);
  // Store indexes run row by row: with 4 columns, index 9 is row 9 / 4 = 2 and column 9 % 4 = 1.
  EXPECT_EQ(grid.GetRowByIndex(9), 2);
  EXPECT_EQ(grid.GetColByIndex(9), 1);

  grid.SetRows(0);  // columns without rows: every index is bad
  EXPECT_TRUE(grid.ErrorCol(0));
  EXPECT_TRUE(grid.ErrorRow(0));
  EXPECT_EQ(grid.Cells(0, 0), nullptr);

  grid.SetRows(3);
  grid.SetCols(0);  // no division by the missing column count
  EXPECT_EQ(grid.GetRowByIndex(5), -1);
  EXPECT_EQ(grid.GetColByIndex(5), -1);
  EXPECT_EQ(grid.Row(), -1);
  EXPECT_EQ(grid.Col(), -1);
}

TEST(GridTable, HidingARowInPixelsKeepsItsHeightAndRecalculatesOnce) {
  GridFixture f;
  f.grid->SetRowHeight(2, 40);
  std::vector<int> events;
  f.grid->OnRowVisibleChanged = [&](TObject*, int row) { events.push_back(row); };
  // Emptied after the height change, so that the count below covers only the hiding.
  f.side.Log.clear();
  f.grid->SetRowVisible(2, false);
  EXPECT_EQ(f.grid->RowRecord(2).Height, 0);
  EXPECT_EQ(f.grid->RowRecord(2).BaseHeight, 40);
  // GetRowsH(3) adds up rows 0 to 3, with the hidden row contributing its current Height of 0
  // rather than its BaseHeight of 40.
  EXPECT_EQ(f.grid->GetRowsH(3), 18 + 18 + 0 + 18);
  EXPECT_EQ(f.side.Count("UpdateFormulaFromLines rows 2"), 1);
  f.grid->SetRowVisible(2, false);  // unchanged
  f.grid->SetRowVisible(2, true);
  EXPECT_EQ(f.grid->RowRecord(2).Height, 40);
  EXPECT_EQ(f.grid->GetRowsH(3), 18 + 18 + 40 + 18);
  // Three calls but two events: repeating the current state raises none.
  EXPECT_EQ(events, (std::vector<int>{2, 2}));
}

TEST(GridTable, HidingAndShowingARowInMillimetresGivesItsHeightBack) {
  GridFixture f;
  f.grid->SetRowHeight(1, 96);
  f.grid->SetUnitType(utMillimeter);
  EXPECT_DOUBLE_EQ(f.grid->GetPhyRowHeight(1), 25.0);
  // Several rounds are run because a rounding loss between pixels and millimetres could add up
  // with each hide and show.
  for (int i = 0; i < 3; ++i) {
    f.grid->SetRowVisible(1, false);
    EXPECT_EQ(f.grid->RowRecord(1).Height, 0);
    EXPECT_DOUBLE_EQ(f.grid->GetPhyRowHeight(1), 25.0);
    f.grid->SetRowVisible(1, true);
    EXPECT_EQ(f.grid->RowRecord(1).Height, 96);
  }
  // A physical height set while hidden is what comes back.
  f.grid->SetRowVisible(1, false);
  f.grid->SetPhyRowHeight(1, 10.0);
  // Hiding again makes sure the row is hidden whatever the height change did, so the next call
  // really shows it.
  f.grid->SetRowVisible(1, false);
  f.grid->SetRowVisible(1, true);
  // 96 pixels read as 25.0 mm, or 3.84 pixels per millimetre, so 10.0 mm is 38.4 and the row holds
  // 38.
  EXPECT_EQ(f.grid->RowRecord(1).Height, 38);
}

TEST(GridTable, CopyStructureCopiesTheSourceAsItWas) {
  GridFixture f;
  f.grid->SetRows(6);
  for (int r = 0; r < 3; ++r) f.grid->Cells(r, 0)->SetText(QString::number(r));
  f.grid->Cells(0, 0)->SetName(QStringLiteral("Head"));
  f.grid->Cells(1, 0)->SetBackColor(clRed);
  // Overlapping: rows 0..2 onto rows 1..3.
  f.grid->CopyStructure(0, 0, 3, 1, 1, 0, true);
  // Copying row by row from the top would overwrite row 1 before it was read and leave "0" in all
  // three targets.
  EXPECT_EQ(f.grid->Cells(1, 0)->Text(), QStringLiteral("0"));
  EXPECT_EQ(f.grid->Cells(2, 0)->Text(), QStringLiteral("1"));
  EXPECT_EQ(f.grid->Cells(3, 0)->Text(), QStringLiteral("2"));
  EXPECT_EQ(f.grid->Cells(2, 0)->BackColor(), clRed);
  // A name moves with the copy instead of being duplicated, so the source cell loses it.
  EXPECT_EQ(f.grid->Cells(0, 0)->Name(), QString());
  EXPECT_EQ(f.grid->Cells(1, 0)->Name(), QStringLiteral("Head"));
  EXPECT_EQ(f.grid->UpdateCount(), 0);

  // Without text only the look is copied; a destination past the table changes nothing.
  f.grid->CopyStructure(2, 0, 1, 1, 2, 3, false);
  EXPECT_EQ(f.grid->Cells(2, 3)->Text(), QString());
  EXPECT_EQ(f.grid->Cells(2, 3)->BackColor(), clRed);
  // Two rows from row 5 would need row 6 of a 6-row table. The whole copy is dropped, including
  // the row that would have fit.
  f.grid->CopyStructure(0, 0, 2, 1, 5, 0, true);
  EXPECT_FALSE(f.grid->PeekCell(5, 0));
}

TEST(GridTable, TitleAndFooterRowsStayWithinTheTable) {
  GridFixture f;
  f.grid->SetFooterRows(1);
  struct Case { int value; int expected; };
  // With 4 rows and 1 footer row, at most 3 can be titles. The case of 2 comes last because the
  // footer check relies on it: 4 - 2 leaves room for 2.
  for (const Case c : {Case{5, 3}, Case{-2, 0}, Case{2, 2}}) {
    f.grid->SetTitleRows(c.value);
    EXPECT_EQ(f.grid->TitleRows(), c.expected) << c.value;
  }
  f.grid->SetFooterRows(9);
  EXPECT_EQ(f.grid->FooterRows(), 2);
  EXPECT_TRUE(f.grid->DesignedLayout());
  f.side.Bound = true;
  f.grid->SetTitleRows(1);
  EXPECT_TRUE(f.side.Log.contains(QStringLiteral("InternalDataChanged 2,2")));
}

TEST(GridTable, ColumnTitlesFollowTheCaptions) {
  TQelGrid grid(nullptr);
  EXPECT_EQ(grid.ColumnTitles()->Count(), 0);
  grid.Columns(1)->Title()->SetCaption(QStringLiteral("金额"));
  // One caption is enough to fill the list with an entry per column, so its index matches the
  // column's.
  ASSERT_EQ(grid.ColumnTitles()->Count(), 4);
  EXPECT_EQ(grid.ColumnTitles()->Strings(1), QStringLiteral("金额"));
}

}  // namespace
}  // namespace qel::testing
