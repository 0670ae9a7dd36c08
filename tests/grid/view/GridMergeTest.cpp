// Merged areas: merging, the registry, splitting before lines go or arrive, the uniformity test
// of sorting, and the rules every area keeps through any sequence of table operations.
#include <gtest/gtest.h>

#include <random>

#include "TableChecks.h"

namespace qel::testing {
namespace {

struct MergeFixture : BasicGridFixture<TOpsGrid> {
  MergeFixture() {
    grid->SetCols(6);
    grid->SetRows(8);
  }
  QString Merges() {
    const QStringList parts = TablePicture(*grid).split(QStringLiteral(" | "));
    return parts.value(1);
  }
};

TEST(GridMerge, MergeCellsIgnoresRectanglesThatAreNoArea) {
  struct Rect {
    int r1, c1, r2, c2;
  };
  for (const Rect& r : {Rect{2, 2, 2, 2}, Rect{3, 1, 2, 1}, Rect{1, 3, 1, 2}, Rect{-1, 0, 1, 1},
                        Rect{6, 4, 8, 5}, Rect{0, 5, 1, 6}}) {
    MergeFixture f;
    f.grid->MergeCells(r.r1, r.c1, r.r2, r.c2);
    EXPECT_EQ(f.grid->MergeCellCount(), 0);
    for (int i = 0; i < f.grid->CellList()->Count(); ++i) EXPECT_EQ(f.grid->CellList()->Get(i), nullptr);
  }
}

TEST(GridMerge, OverlappingMergesBecomeOneRegisteredArea) {
  MergeFixture f;
  f.grid->MergeCells(1, 1, 2, 2);
  f.grid->MergeCells(2, 2, 3, 4);
  EXPECT_EQ(f.Merges(), QStringLiteral("1,1:3x4"));
  ExpectMergesConsistent(*f.grid);
}

TEST(GridMerge, MergingGrowsTheSelectionToTheAreaAndKeepsTheFocusInside) {
  MergeFixture f;
  f.grid->MergeCells(3, 3, 4, 4);
  f.grid->PlaceFocus(0, 0);
  f.grid->PlaceSelection(TGridRect{1, 1, 3, 2});
  f.grid->MergeSelection();
  EXPECT_EQ(f.Merges(), QStringLiteral("1,1:3x2 3,3:2x2"));
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 3, 2}));
  EXPECT_EQ(f.grid->FocusRow(), 1);
  EXPECT_EQ(f.grid->FocusCol(), 1);
  EXPECT_EQ(f.grid->DragState(), gsSelection);
  // A merge that reaches another area takes the selection over both.
  f.grid->PlaceSelection(TGridRect{1, 1, 3, 3});
  f.grid->MergeCells(1, 1, 3, 3);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 4, 4}));
  ExpectMergesConsistent(*f.grid);
}

TEST(GridMerge, MergeSelectionWithoutASelectionDoesNothing) {
  MergeFixture f;
  f.grid->MergeSelection();
  EXPECT_EQ(f.grid->MergeCellCount(), 0);
}

TEST(GridMerge, CalMergeCellDropsAreasSplitDownToOneCell) {
  MergeFixture f;
  f.grid->MergeCells(1, 0, 2, 0);
  f.grid->MergeCells(4, 1, 4, 3);
  f.grid->DelRowOfMergeCell(2, 1);  // the owner keeps one row, the cell below becomes plain
  EXPECT_EQ(f.grid->MergeCellCount(), 2);
  f.grid->CalMergeCell();
  EXPECT_EQ(f.Merges(), QStringLiteral("4,1:1x3"));
  EXPECT_TRUE(f.grid->Cells(2, 0)->NeedDraw());
  EXPECT_EQ(f.grid->Cells(2, 0)->MergeRow(), -1);
}

// Columns 0 and 1 hold a 6-row area (rows 0-5) and a 2-row area (rows 2-3), the short one
// registered last, so that it is split first. Four rows are about to arrive before row 3:
// each area gives up as many of its last rows as lie in that block, counted for itself.
TEST(GridMerge, SplittingForAMoveCountsEachAreaOnItsOwn) {
  MergeFixture f;
  f.grid->MergeCells(0, 0, 5, 0);
  f.grid->MergeCells(2, 1, 3, 1);
  f.grid->ResetRowOfMergeCell(3, 2);
  for (const int row : {4, 5}) {
    EXPECT_TRUE(f.grid->Cells(row, 0)->NeedDraw()) << row;
    EXPECT_EQ(f.grid->Cells(row, 0)->MergeRow(), -1) << row;
  }
  EXPECT_FALSE(f.grid->Cells(3, 0)->NeedDraw());
  EXPECT_TRUE(f.grid->Cells(3, 1)->NeedDraw());
  // The same across.
  MergeFixture g;
  g.grid->MergeCells(0, 0, 0, 5);
  g.grid->MergeCells(1, 2, 1, 3);
  g.grid->ResetColOfMergeCell(3, 2);
  for (const int col : {4, 5}) EXPECT_TRUE(g.grid->Cells(0, col)->NeedDraw()) << col;
  EXPECT_FALSE(g.grid->Cells(0, 3)->NeedDraw());
}

TEST(GridMerge, SortRangeWithUnevenAreasIsAnError) {
  MergeFixture f;
  for (int r = 0; r < 8; ++r) f.grid->MergeCells(r, 1, r, 2);
  EXPECT_FALSE(f.grid->FindErrorMerge());
  f.grid->Cells(5, 1)->SetCols(1);  // one row of the range without its area
  EXPECT_TRUE(f.grid->FindErrorMerge());
  f.grid->SetSortEndRow(4);  // the range stops before it
  EXPECT_FALSE(f.grid->FindErrorMerge());
  f.grid->MergeCells(3, 4, 5, 4);  // an area that runs out of the range
  EXPECT_TRUE(f.grid->FindErrorMerge());
}

// Any sequence of merges, inserts, appends, deletes and moves leaves every area whole, and the
// registry holding exactly the owners.
TEST(GridMerge, AreasStayConsistentThroughRandomTableOperations) {
  std::mt19937 random(20261212);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  MergeFixture f;
  for (int step = 0; step < 400; ++step) {
    TCustomQelGrid& g = *f.grid;
    const int rows = g.Rows(), cols = g.Cols();
    const int row = pick(-1, rows), col = pick(-1, cols);
    const int op = pick(0, 10);
    switch (op) {
      case 0:
      case 1: {
        const int r = pick(0, rows - 1), c = pick(0, cols - 1);
        g.MergeCells(r, c, std::min(rows - 1, r + pick(0, 2)), std::min(cols - 1, c + pick(0, 2)));
        break;
      }
      case 2: g.InsertRow(row, pick(1, 2), pick(0, 1) == 1); break;
      case 3: g.InsertCol(col, pick(1, 2)); break;
      case 4: g.AppendRow(1, pick(0, 1) == 1); break;
      case 5: g.AppendCol(1, pick(0, 1) == 1); break;
      case 6:
      case 7:
        if (rows > 3) g.DeleteRow(row);
        break;
      case 8:
        if (cols > 3) g.DeleteCol(col);
        break;
      case 9: g.MoveRow(pick(0, rows - 2), pick(1, 2), pick(0, rows - 1)); break;
      default: g.MoveCol(pick(0, cols - 2), pick(1, 2), pick(0, cols - 1)); break;
    }
    SCOPED_TRACE(QStringLiteral("step %1 op %2 at %3,%4").arg(step).arg(op).arg(row).arg(col).toStdString());
    ExpectMergesConsistent(g);
    if (::testing::Test::HasFailure()) return;
    if (g.Rows() > 14) g.DeleteRow(g.Rows() - 1);
    if (g.Cols() > 10) g.DeleteCol(g.Cols() - 1);
  }
}

}  // namespace
}  // namespace qel::testing
