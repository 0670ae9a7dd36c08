// Merged areas: spans, absorption of overlapped areas, uncovering, and the rectangles that
// follow merges. Every scenario ends with the merge invariants checked over the whole grid.
#include <gtest/gtest.h>

#include "FakeGrid.h"

namespace qel::testing {
namespace {

// Blocks lie inside the grid, never overlap, every covered cell names an owner whose block
// holds it, and every position of a block other than its owner is covered by that owner.
void ExpectMergeInvariants(FakeGrid& grid) {
  // Holds, for each position, the linear index of the block owner, row * Cols() + col, or -1 while
  // no block claims it. In a 5 x 5 grid the owner 1,2 is stored as 7.
  std::vector<int> coveredBy(grid.Rows() * grid.Cols(), -1);
  for (int row = 0; row < grid.Rows(); ++row) {
    for (int col = 0; col < grid.Cols(); ++col) {
      TCellInfo* cell = grid.Peek(row, col);
      if (!cell || (cell->Rows() == 1 && cell->Cols() == 1)) continue;
      SCOPED_TRACE(QStringLiteral("owner %1,%2").arg(row).arg(col).toStdString());
      EXPECT_TRUE(cell->NeedDraw());
      EXPECT_LE(row + cell->Rows(), grid.Rows());
      EXPECT_LE(col + cell->Cols(), grid.Cols());
      for (int r = row; r < row + cell->Rows(); ++r) {
        for (int c = col; c < col + cell->Cols(); ++c) {
          int& owner = coveredBy[r * grid.Cols() + c];
          EXPECT_EQ(owner, -1) << "blocks overlap at " << r << "," << c;
          owner = row * grid.Cols() + col;
          if (r == row && c == col) continue;
          const TCellInfo* covered = grid.Peek(r, c);
          // ASSERT leaves this helper alone and not the calling test, so a caller that wants to
          // stop has to ask HasFailure itself.
          ASSERT_NE(covered, nullptr);
          EXPECT_FALSE(covered->NeedDraw());
          EXPECT_EQ(covered->MergeRow(), row);
          EXPECT_EQ(covered->MergeCol(), col);
          EXPECT_EQ(covered->Rows() * covered->Cols(), 1);
        }
      }
    }
  }
  // The first pass walks out from owners and cannot notice a covered cell that no block reaches.
  // This pass starts from the covered cells instead, so a stale one finds -1 or another owner
  // here.
  for (int i = 0; i < grid.Rows() * grid.Cols(); ++i) {
    const TCellInfo* cell = grid.CellList()->Get(i);
    if (!cell || cell->NeedDraw()) continue;
    EXPECT_EQ(coveredBy[i], cell->MergeRow() * grid.Cols() + cell->MergeCol())
        << "covered cell " << cell->Row() << "," << cell->Col() << " names a missing owner";
  }
}

TEST(CellMerge, SpanIsLimitedToTheGridAndIgnoresNonPositiveValues) {
  FakeGrid grid(4, 6);
  TCellInfo& cell = *grid.Cells(1, 4);
  cell.SetCols(0);
  cell.SetRows(-3);
  EXPECT_FALSE(cell.HasRecord());
  // Column 4 of six leaves room for 6 - 4 = 2 columns, and row 1 of four for 4 - 1 = 3 rows.
  cell.SetCols(5);
  EXPECT_EQ(cell.Cols(), 2);
  cell.SetRows(9);
  EXPECT_EQ(cell.Rows(), 3);
  ExpectMergeInvariants(grid);
}

TEST(CellMerge, GrowingAbsorbsAnOverlappedArea) {
  FakeGrid grid(5, 5);
  grid.Cells(1, 1)->SetRows(2);
  grid.Cells(1, 1)->SetCols(2);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetRows(2);
  // Two rows alone touch nothing. The third column makes rows 0..1, columns 0..2 overlap the block
  // at rows 1..2, columns 1..2, so the area grows to the union, 3 x 3, and a call of SetCols
  // changes the rows too.
  cell.SetCols(3);
  EXPECT_EQ(cell.Rows(), 3);
  EXPECT_EQ(cell.Cols(), 3);
  EXPECT_FALSE(grid.Peek(1, 1)->NeedDraw());
  EXPECT_EQ(grid.Peek(1, 1)->Rows(), 1);
  EXPECT_EQ(grid.Peek(2, 2)->MergeRow(), 0);
  ExpectMergeInvariants(grid);
}

TEST(CellMerge, TheUnionsTopLeftCellBecomesTheOwner) {
  FakeGrid grid(5, 5);
  grid.Cells(0, 1)->SetRows(2);
  grid.Cells(0, 1)->SetCols(2);
  ASSERT_EQ(grid.Peek(0, 0), nullptr);
  TCellInfo& cell = *grid.Cells(1, 0);
  // Row 1, columns 0..2 meets rows 0..1, columns 1..2. The union starts at 0,0, which belonged to
  // neither area and did not exist, so it is created as owner and the changed cell ends up
  // covered.
  cell.SetCols(3);
  ASSERT_NE(grid.Peek(0, 0), nullptr);
  EXPECT_EQ(grid.Peek(0, 0)->Rows(), 2);
  EXPECT_EQ(grid.Peek(0, 0)->Cols(), 3);
  EXPECT_FALSE(cell.NeedDraw());
  EXPECT_EQ(cell.MergeRow(), 0);
  EXPECT_EQ(cell.MergeCol(), 0);
  ExpectMergeInvariants(grid);
}

TEST(CellMerge, UnmergeAndShrinkUncover) {
  FakeGrid grid(5, 5);
  TCellInfo& owner = *grid.Cells(1, 1);
  owner.SetRows(3);
  owner.SetCols(3);
  owner.SetCols(2);
  owner.SetRows(2);
  EXPECT_TRUE(grid.Peek(3, 3)->NeedDraw());
  EXPECT_EQ(grid.Peek(3, 3)->MergeRow(), -1);
  EXPECT_FALSE(grid.Peek(2, 2)->NeedDraw());
  ExpectMergeInvariants(grid);

  owner.SetCols(1);
  owner.SetRows(1);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      EXPECT_TRUE(grid.Peek(r, c)->NeedDraw());
      EXPECT_EQ(grid.Peek(r, c)->MergeRow(), -1);
    }
  }
  EXPECT_TRUE(grid.MergeCells.empty());
  ExpectMergeInvariants(grid);
}

TEST(CellMerge, OneInvalidationAfterTheBlockIsCovered) {
  FakeGrid grid(5, 5);
  TCellInfo& cell = *grid.Cells(2, 2);
  cell.SetCols(2);
  // Columns are 64 wide and rows 20 high, so 64 is the left edge of column 1, next to the changed
  // column 2.
  EXPECT_EQ(grid.CountLog("InvalidateRect 64,0,640,400"), 1) << "from the column on the left";
  EXPECT_EQ(grid.CountLog("UpdateCell 2,3"), 0) << "covered cells are not repainted one by one";
  EXPECT_EQ(grid.CountLog("UpdateCrossFlag"), 1);
  EXPECT_EQ(grid.UpdateCount(), 0);
  grid.ClearLog();
  cell.SetRows(2);
  EXPECT_EQ(grid.CountLog("InvalidateRect 0,20,640,400"), 1) << "from the row above";
}

TEST(CellMerge, OpenEditorFollowsTheBlock) {
  FakeGrid grid(5, 5);
  TCellInfo& owner = *grid.Cells(1, 1);
  owner.SetCols(2);
  grid.OpenEditor(gekMemo, 1, 1, "");
  // Lines logged while opening are dropped, so the count below belongs to SetRows alone. The
  // owner's corner is 64,20 and the editor sits one pixel inside it.
  grid.ClearLog();
  grid.Cells(1, 2)->SetRows(1);  // a covered cell moves the editor of its owner
  EXPECT_EQ(grid.CountLog(QStringLiteral("UpdateEditorPos %1 65,21").arg(gekMemo)), 1);
}

TEST(CellMerge, RectanglesFollowMerges) {
  FakeGrid grid(6, 6);
  TCellInfo& owner = *grid.Cells(1, 1);
  owner.SetRows(2);
  owner.SetCols(3);
  TRect rect;
  owner.GetRect(rect);
  // Left 64, top 20, right 64 + 3 * 64 = 256, bottom 20 + 2 * 20 = 60. The print rectangle below
  // doubles each of these.
  EXPECT_EQ(rect, Rect(64, 20, 256, 60));
  TRect covered;
  grid.Peek(2, 3)->GetRect(covered);
  EXPECT_EQ(covered, rect);
  TRect own;
  grid.Peek(2, 3)->GetFR(own);
  EXPECT_EQ(own, grid.GetCellRect(2, 3));
  EXPECT_EQ(owner.GetPrintRect(), Rect(128, 40, 512, 120));
  EXPECT_EQ(grid.Peek(2, 2)->GetPrintRect(), owner.GetPrintRect());
}

TEST(CellMerge, BlocksAreCutAtTheFrozenBand) {
  FakeGrid grid(10, 4);
  grid.Cells(1, 0)->SetRows(3);  // rows 1..3
  grid.Cells(3, 1)->SetRows(4);  // rows 3..6
  grid.FixRowCountValue = 2;
  // Rows 0..1 are frozen and scrolling starts at row 5, so rows 2..4 are out of sight. The block
  // at rows 1..3 keeps just row 1, the block at rows 3..6 just rows 5..6.
  grid.TopRowValue = 5;
  TRect frozen;
  grid.Peek(1, 0)->GetRect(frozen);
  EXPECT_EQ(frozen, grid.GetCellRect(1, 0)) << "drawn as rows 1..1";
  TRect scrolled;
  grid.Peek(3, 1)->GetRect(scrolled);
  EXPECT_EQ(scrolled.Top, grid.GetCellRect(5, 1).Top);
  EXPECT_EQ(scrolled.Bottom, grid.GetCellRect(6, 1).Bottom);
}

TEST(CellMerge, SelectionTestIgnoresTheSpan) {
  FakeGrid grid(5, 5);
  TCellInfo& owner = *grid.Cells(1, 1);
  owner.SetCols(3);
  EXPECT_FALSE(owner.Selected()) << "no selection";
  // The selection holds rows 1..2, columns 2..3. It overlaps the block 1,1..1,3, yet the owner
  // answers for its own position in column 1 and the covered cell 1,2 for its own.
  grid.SelectionRect = {1, 2, 2, 3};
  EXPECT_FALSE(owner.Selected());
  EXPECT_TRUE(grid.Peek(1, 2)->Selected());
}

// Any sequence of span changes, on owners, covered cells and plain cells alike, keeps the
// invariants.
TEST(CellMerge, RandomSpanChangesKeepTheInvariants) {
  FakeGrid grid(8, 8);
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short cycle.
    return static_cast<int>((seed >> 16) % range);
  };
  for (int step = 0; step < 300; ++step) {
    TCellInfo& cell = *grid.Cells(next(8), next(8));
    const int span = next(4) + 1;
    if (next(2)) {
      cell.SetCols(span);
    } else {
      cell.SetRows(span);
    }
    SCOPED_TRACE(step);
    ExpectMergeInvariants(grid);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace qel::testing
