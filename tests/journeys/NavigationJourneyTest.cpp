// Moving about a grid with the mouse, the arrow keys and the wheel.
#include "JourneyWindow.h"

namespace qel::journeys {
namespace {

TEST(NavigationJourney, ClickArrowsAndWheelMoveWhereAPersonExpects) {
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  // The rows must overflow the 320 pixel high host, or the wheel turns below could not raise
  // TopRow.
  grid.SetRows(60);
  grid.SetCols(6);
  JourneyWindow::settle();

  w.clickCell(2, 1);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_TRUE(grid.Focused());

  w.key(Qt::Key_Down);
  w.key(Qt::Key_Right);
  w.key(Qt::Key_Right);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 3);

  const int top = grid.TopRow();
  // A negative delta turns toward the user and scrolls down; the point is worked out again for
  // each notch, as scrolling moves the cell.
  for (int notch = 0; notch < 5; ++notch) w.wheel(w.cellPoint(3, 3), -120);
  EXPECT_GT(grid.TopRow(), top);
}

TEST(NavigationJourney, ClickIntoTheSecondGridMovesTheKeyboardThere) {
  JourneyWindow w(2, 320, 240);
  for (TQelGrid* grid : w.grids) {
    grid->SetRows(10);
    grid->SetCols(4);
  }
  JourneyWindow::settle();

  w.clickCell(1, 1, 0);
  w.clickCell(2, 2, 1);
  EXPECT_TRUE(w.grid(1).Focused());
  EXPECT_FALSE(w.grid(0).Focused());
  // The key goes to whichever widget has Qt's focus: the second grid goes from row 2 to 3, the
  // first keeps row 1 from its own click.
  w.key(Qt::Key_Down);
  EXPECT_EQ(w.grid(1).Row(), 3);
  EXPECT_EQ(w.grid(0).Row(), 1);
}

}  // namespace
}  // namespace qel::journeys
