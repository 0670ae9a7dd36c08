// Borders shared between neighbouring cells: both sides agree after every setter, neighbours
// are created only for non-default values, and removed wide frames repaint their surroundings.
#include <gtest/gtest.h>

#include "FakeGrid.h"

namespace qel::testing {
namespace {

// Works only while the sides are numbered 0 to 3 with facing sides two apart, so 3 gives (3 + 2) %
// 4 = 1 and 1 gives 3.
TCellSide Opposite(TCellSide side) { return static_cast<TCellSide>((side + 2) % 4); }

struct Neighbour {
  int Row;
  int Col;
};

// Steps one cell over the given side, so (2,2) with csRight gives (2,3). There is no bounds check:
// the caller picks a cell away from the grid's edge. The default branch serves csBottom.
Neighbour Across(int row, int col, TCellSide side) {
  switch (side) {
    case csLeft:
      return {row, col - 1};
    case csTop:
      return {row - 1, col};
    case csRight:
      return {row, col + 1};
    default:
      return {row + 1, col};
  }
}

// Every side and attribute: the value lands on the cell and mirrored on the neighbour.
TEST(CellBorders, EverySideIsMirroredOnTheNeighbour) {
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    SCOPED_TRACE(side);
    FakeGrid grid(5, 5);
    TCellInfo& cell = *grid.Cells(2, 2);
    const Neighbour n = Across(2, 2, side);
    // Each of the five values differs from its default (line on, frame off, width 1, black,
    // solid), because an equal value would write nothing to the neighbour.
    cell.SetLine(side, false);
    cell.SetFrame(side, true);
    cell.SetFrameWidth(side, 2);
    cell.SetFrameColor(side, clRed);
    cell.SetFrameStyle(side, psDash);
    // Peek answers null for a cell that does not exist, so this shows the setters made the
    // neighbour. It has to stop the test, as the pointer is dereferenced next.
    ASSERT_NE(grid.Peek(n.Row, n.Col), nullptr);
    const TCellInfo& other = *grid.Peek(n.Row, n.Col);
    const TCellSide mirror = Opposite(side);
    EXPECT_FALSE(cell.Line(side));
    EXPECT_FALSE(other.Line(mirror));
    EXPECT_TRUE(other.Frame(mirror));
    EXPECT_EQ(other.FrameWidth(mirror), 2);
    EXPECT_EQ(other.FrameColor(mirror), clRed);
    EXPECT_EQ(other.FrameStyle(mirror), psDash);
    EXPECT_EQ(cell.FrameStyle(side), psDash);
    EXPECT_EQ(grid.CellCount(), 2) << "nothing else is created";
  }
}

TEST(CellBorders, NeighbourCreatedOnlyForNonDefaultValues) {
  FakeGrid grid(5, 5);
  TCellInfo& cell = *grid.Cells(2, 1);
  // These five values are the defaults, so the cell below must still be missing afterwards.
  cell.SetBottomFrame(false);
  cell.SetBottomFrameColor(clBlack);
  cell.SetBottomFrameWidth(1);
  cell.SetBottomFrameStyle(psSolid);
  cell.SetBottomLine(true);
  EXPECT_EQ(grid.Peek(3, 1), nullptr);

  cell.SetBottomFrame(true);
  ASSERT_NE(grid.Peek(3, 1), nullptr);
  EXPECT_TRUE(grid.Peek(3, 1)->TopFrame());
  // Going back to the default is written across this time, because (3,1) now exists and would
  // otherwise keep a frame its neighbour has dropped.
  cell.SetBottomFrame(false);
  EXPECT_FALSE(grid.Peek(3, 1)->TopFrame()) << "an existing neighbour is reset";

  TCellInfo& edge = *grid.Cells(0, 0);
  edge.SetLeftLine(false);
  edge.SetTopFrame(true);
  // The three cells are (2,1), its neighbour (3,1) and the corner (0,0), which has nothing to its
  // left or above.
  EXPECT_EQ(grid.CellCount(), 3) << "no neighbour outside the grid";
}

TEST(CellBorders, MergedAreaWritesTheWholeEdge) {
  FakeGrid grid(5, 5);
  TCellInfo& owner = *grid.Cells(1, 1);
  // The merge covers rows 1 to 2 and columns 1 to 3, so its bottom edge runs along three cells of
  // row 2 and is shared with three cells of row 3.
  owner.SetRows(2);
  owner.SetCols(3);
  owner.SetBottomFrame(true);
  for (int col = 1; col <= 3; ++col) {
    SCOPED_TRACE(col);
    EXPECT_TRUE(grid.Peek(2, col)->BottomFrame());
    ASSERT_NE(grid.Peek(3, col), nullptr);
    EXPECT_TRUE(grid.Peek(3, col)->TopFrame());
  }
  owner.SetRightFrameColor(clBlue);
  // The right edge lies in column 3 with column 4 beyond it. One check takes the inner side in row
  // 1, the other the outer side in row 2, so both rows of the merge are touched.
  EXPECT_EQ(grid.Peek(1, 3)->RightFrameColor(), clBlue);
  EXPECT_EQ(grid.Peek(2, 4)->LeftFrameColor(), clBlue);
}

TEST(CellBorders, WidthIsLimitedAndTouchesOnlyTheWidth) {
  FakeGrid grid(5, 5);
  TCellInfo& cell = *grid.Cells(2, 2);
  cell.SetTopFrameWidth(9);
  EXPECT_EQ(cell.TopFrameWidth(), 3);
  const TCellInfo& above = *grid.Peek(1, 2);
  EXPECT_EQ(above.BottomFrameWidth(), 3);
  // The width setter had to create this neighbour. Its other numbers must still be the defaults,
  // which shows that nothing but the width was written into the new cell.
  EXPECT_EQ(above.Digits(), 2);
  EXPECT_EQ(above.BiasWidth(), 1);
  cell.SetLeftFrameWidth(-4);
  EXPECT_EQ(cell.LeftFrameWidth(), 1);
}

// Repaint marks: set from the old look before storing, kept while the grid updates.
TEST(CellBorders, ThinnerFramesMarkTheirSide) {
  struct Case {
    TCellSide Side;
    int From;
    int To;
    bool Marked;
  };
  // In these rows the bottom and right sides are marked when a width of 3 is given up, the top and
  // left sides when the width falls to 1.
  const Case cases[] = {
      {csBottom, 3, 2, true}, {csBottom, 2, 1, false}, {csRight, 3, 1, true},
      {csTop, 2, 1, true},    {csTop, 3, 2, false},    {csLeft, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Side) + ": " + std::to_string(c.From) + "->" +
                 std::to_string(c.To));
    FakeGrid grid(5, 5);
    TCellInfo& cell = *grid.Cells(2, 2);
    cell.SetFrameWidth(c.Side, c.From);
    // The first width is set while the grid still repaints. From here on the repaint is held back,
    // since it would clear the mark before it can be read.
    grid.UpdateCountValue = 1;
    cell.SetFrameWidth(c.Side, c.To);
    EXPECT_EQ(cell.LineR(c.Side), c.Marked);
  }
}

TEST(CellBorders, SwitchingOffAWideFrameRepaintsAround) {
  FakeGrid grid(5, 5);
  TCellInfo& cell = *grid.Cells(2, 2);
  cell.SetBottomFrame(true);
  cell.SetBottomFrameWidth(3);
  // Setting up the frame repaints too, and those entries would satisfy the checks below.
  grid.ClearLog();
  cell.SetBottomFrame(false);
  EXPECT_FALSE(cell.LineR(csBottom)) << "the repaint clears the mark";
  // The four diagonal neighbours were not created and are drawn as empty cells. (3,2) exists,
  // because it shares the border, and so gets an ordinary UpdateCell.
  for (const char* entry : {"UpdateEmptyCell 1,1", "UpdateEmptyCell 1,3", "UpdateEmptyCell 3,1",
                            "UpdateEmptyCell 3,3", "UpdateCell 3,2"}) {
    EXPECT_TRUE(grid.Log.contains(entry)) << entry;
  }
  EXPECT_FALSE(grid.Log.join(' ').contains("LineTo")) << "not on the grid's outer edge";
}

TEST(CellBorders, WideFrameOnTheLastRowRedrawsTheOuterBorder) {
  FakeGrid grid(4, 3);
  // Only (3,0) is selected, so its entry below must carry the word and that of (3,2) must not.
  grid.SelectionRect = {3, 0, 3, 0};
  TCellInfo& cell = *grid.Cells(3, 1);
  cell.SetBottomFrame(true);
  cell.SetBottomFrameWidth(3);
  grid.ClearLog();
  cell.SetBottomFrame(false);
  // The border is horizontal, so %1 serves as the y of both ends: four row heights plus 1. It runs
  // from 0 across all three columns in the grid's own colour.
  const QString line = QStringLiteral("LineTo 0,%1 %2,%1 side 4 colour %3 width 3")
                           .arg(4 * FakeGrid::CellHeight + 1)
                           .arg(3 * FakeGrid::CellWidth)
                           .arg(grid.Color());
  EXPECT_TRUE(grid.Log.contains(line)) << grid.Log.join("\n").toStdString();
  EXPECT_TRUE(grid.Log.contains("UpdateEmptyCell 3,0 selected"));
  EXPECT_TRUE(grid.Log.contains("UpdateCell 3,1"));
  EXPECT_TRUE(grid.Log.contains("UpdateEmptyCell 3,2"));
}

TEST(CellBorders, ColourAndStyleSettersLeaveNoMark) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 1);
  // A mark would survive while the grid updates, so finding none below means that none was set.
  grid.UpdateCountValue = 1;
  cell.SetBottomFrameColor(clRed);
  cell.SetBottomFrameStyle(psDot);
  EXPECT_FALSE(cell.LineR(csBottom));
  EXPECT_EQ(grid.CountLog("RestoreFocus"), 2);
}

}  // namespace
}  // namespace qel::testing
