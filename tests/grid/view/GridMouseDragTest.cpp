// Selecting by dragging: the timer's steps on the virtual clock, the 3-pixel start, the
// selection following the pointer, scrolling one row per tick past the window's edge, and the
// release that ends it.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "platform/windows/ScrollBars.h"

namespace qel::testing {
namespace {

TEST(GridMouseDrag, TheSelectionFollowsThePointerTickByTick) {
  MouseFixture f(40, 6);
  f.grid->SetFocusCell(0, 0);
  const TPoint anchor = f.Center(1, 1);
  f.driver.press(f.grid, anchor.X, anchor.Y);
  f.driver.move(f.grid, anchor.X + 2, anchor.Y + 2);  // a jitter under 3 pixels
  f.driver.advance(200);
  EXPECT_EQ(f.grid->Selection(), TGridRect{});

  f.driver.move(f.grid, f.Center(3, 3).X, f.Center(3, 3).Y);
  EXPECT_EQ(f.grid->Selection(), TGridRect{});  // only the timer extends it
  f.driver.advance(60);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 3, 3}));
  EXPECT_EQ(f.Focus(), "1,1");

  const int top = f.grid->Position(SB_VERT);
  f.driver.move(f.grid, f.Center(3, 3).X, f.grid->ClientHeight() + 30);
  std::vector<int> positions;
  for (int tick = 0; tick < 3; ++tick) {
    f.driver.advance(60);
    positions.push_back(f.grid->Position(SB_VERT));
  }
  EXPECT_GT(positions[0], top);
  EXPECT_GT(positions[1], positions[0]);
  EXPECT_GT(positions[2], positions[1]);
  EXPECT_EQ(f.grid->Selection().Top, 1);
  EXPECT_GT(f.grid->Selection().Bottom, 10);
  f.driver.release(f.grid, f.Center(3, 3).X, f.grid->ClientHeight() + 30);
  EXPECT_FALSE(f.SelectTimerRuns());
  EXPECT_EQ(f.grid->DragState(), gsSelection);
  const int stopped = f.grid->Position(SB_VERT);
  f.driver.advance(300);
  EXPECT_EQ(f.grid->Position(SB_VERT), stopped);
}

TEST(GridMouseDrag, ReleasingOnTheAnchorEndsWithoutASelection) {
  MouseFixture f;
  f.grid->SetFocusCell(0, 0);
  f.Press(2, 2);
  f.driver.move(f.grid, f.Center(4, 3).X, f.Center(4, 3).Y);
  f.driver.advance(60);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{2, 2, 4, 3}));
  f.driver.move(f.grid, f.Center(2, 2).X, f.Center(2, 2).Y);
  f.driver.advance(60);
  f.Release(2, 2);
  EXPECT_EQ(f.grid->DragState(), gsNormal);
  EXPECT_EQ(f.Focus(), "2,2");
}

// The drag first acts once the pointer is 3 pixels or more from the press in either direction.
// The press is 2 pixels inside the bottom-right corner of (1, 1), so that every move below
// reaches another cell and would extend the selection if the drag acted.
TEST(GridMouseDrag, TheFirstStepWaitsForThreePixels) {
  struct ThresholdCase {
    int Dx, Dy;
    TGridRect Selected;  // empty: the drag has not acted
  } cases[] = {
      {2, 0, {}},
      {0, 2, {}},
      {2, 2, {}},
      {3, 0, {1, 1, 1, 2}},
      {0, 3, {1, 1, 2, 1}},
      {3, 3, {1, 1, 2, 2}},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Dx) + "," + std::to_string(c.Dy));
    MouseFixture f;
    f.grid->SetFocusCell(0, 0);
    const TRect cell = f.grid->GetCellRect(1, 1);
    const TPoint press{cell.Right - 2, cell.Bottom - 2};
    f.driver.press(f.grid, press.X, press.Y);
    f.driver.move(f.grid, press.X + c.Dx, press.Y + c.Dy);
    f.driver.advance(120);
    EXPECT_EQ(f.grid->Selection(), c.Selected);
    f.driver.release(f.grid, press.X + c.Dx, press.Y + c.Dy);
  }
}

// A drag onto a fixed cell does not take it into the selection, except on the grid the cell
// designer edits; a fixed cell of the frozen rows passes the drag on to the first row below them
// that is not one.
TEST(GridMouseDrag, FixedCellsStopTheSelection) {
  struct FixedCase {
    const char* Name;
    bool Frozen;  // rows 0 and 1 frozen and fixed in column 2, else (2, 2) fixed
    bool DesignerCopy;
    TPoint To;  // column, row; the drag starts at (4, 4)
    TGridRect Selected;
  } cases[] = {
      {"a fixed cell", false, false, {2, 2}, {}},
      {"a fixed cell on the designer's grid", false, true, {2, 2}, {2, 2, 4, 4}},
      {"past a fixed cell", false, false, {1, 1}, {1, 1, 4, 4}},
      {"fixed cells of the frozen rows", true, false, {2, 0}, {2, 2, 4, 4}},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MouseFixture f;
    if (c.Frozen) {
      f.grid->SetGridType(gtExcel);
      f.grid->SetFixRowCount(2);
      for (int row : {0, 1}) f.grid->Cells(row, 2)->SetFixCell(true);
    } else {
      f.grid->Cells(2, 2)->SetFixCell(true);
    }
    f.grid->SetDesignerCopy(c.DesignerCopy);
    f.driver.pump();
    f.grid->SetFocusCell(0, 0);
    f.Press(4, 4);
    const TPoint to = f.Center(c.To.Y, c.To.X);
    f.driver.move(f.grid, to.X, to.Y);
    f.driver.advance(120);
    EXPECT_EQ(f.grid->Selection(), c.Selected);
    f.driver.release(f.grid, to.X, to.Y);
  }
}

// A drag from the frozen rows (columns) down (right) into a scrolled view first brings the first
// scrolled row (column) back beside them; the next tick extends the selection.
TEST(GridMouseDrag, LeavingTheFrozenLinesScrollsBackToTheFirstScrolledOne) {
  for (const bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    MouseFixture f(40, 30);
    f.grid->SetGridType(gtExcel);
    f.grid->SetFixRowCount(2);
    f.grid->SetFixColCount(2);
    f.driver.pump();
    for (int i = 0; i < 8; ++i) f.driver.scroll(f.grid, rows ? SB_VERT : SB_HORZ, SB_LINEDOWN);
    f.driver.pump();
    const auto first = [&] { return rows ? f.grid->FirstVisibleRow() : f.grid->FirstVisibleCol(); };
    ASSERT_GT(first(), 4);
    f.grid->SetFocusCell(0, 0);
    const TPoint from = rows ? f.Center(1, 2) : f.Center(2, 1);
    const TPoint to = rows ? TPoint{from.X, f.Center(first() + 2, 2).Y} : TPoint{f.Center(2, first() + 2).X, from.Y};
    f.driver.press(f.grid, from.X, from.Y);
    f.driver.move(f.grid, to.X, to.Y);
    f.driver.advance(60);
    EXPECT_EQ(first(), 2);
    EXPECT_EQ(f.grid->Selection(), TGridRect{}) << "the first tick only scrolls";
    f.driver.advance(60);
    EXPECT_EQ(f.grid->Selection(), rows ? (TGridRect{1, 2, 4, 2}) : (TGridRect{2, 1, 2, 4}));
    f.driver.release(f.grid, to.X, to.Y);
  }
}

}  // namespace
}  // namespace qel::testing
