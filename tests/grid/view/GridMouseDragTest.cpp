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

}  // namespace
}  // namespace qel::testing
