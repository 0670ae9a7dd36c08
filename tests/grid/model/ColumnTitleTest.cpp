// Column titles repaint the grid's title strip on a real change only.
#include <gtest/gtest.h>

#include "FakeGrid.h"
#include "grid/model/QelColumnTitle.h"

namespace qel::testing {
namespace {

TEST(ColumnTitle, StartsFromTheGrid) {
  FakeGrid grid(1, 1);
  grid.GridFont.SetSize(13);
  grid.TitleColorValue = clSilver;
  TQelColumnTitle title(grid.Columns(0), &grid);
  EXPECT_EQ(title.Font()->Size(), 13);
  EXPECT_EQ(title.Color(), clSilver);
  EXPECT_EQ(title.Alignment(), taCenter);
  EXPECT_EQ(title.Caption(), "");
}

// Setting the caption to a new value and the colour to red gives the two repaints; the repeated
// caption and taCenter, the starting alignment, add none. The third comes from changing the font
// in place, so the title has to hear of changes made to its font object.
TEST(ColumnTitle, RepaintsOnChangeOnly) {
  FakeGrid grid(1, 1);
  TQelColumnTitle title(grid.Columns(0), &grid);
  title.SetCaption("Name");
  title.SetCaption("Name");
  title.SetColor(clRed);
  title.SetAlignment(taCenter);
  EXPECT_EQ(grid.CountLog("InvalidateColumnTitlePanel"), 2);
  title.Font()->SetSize(20);
  EXPECT_EQ(grid.CountLog("InvalidateColumnTitlePanel"), 3);
}

// Each of the three conditions is set alone, with the one before it cleared, so each must block
// the repaint by itself. Only the repaint is held back: the caption set during the update is still
// stored.
TEST(ColumnTitle, QuietWhileTheGridLoadsOrUpdates) {
  FakeGrid grid(1, 1);
  TQelColumnTitle title(grid.Columns(0), &grid);
  grid.UpdateCountValue = 1;
  title.SetCaption("a");
  grid.UpdateCountValue = 0;
  grid.LoadingFlag = true;
  title.SetColor(clRed);
  grid.LoadingFlag = false;
  grid.HasTitlePanel = false;
  title.SetAlignment(taLeftJustify);
  EXPECT_EQ(grid.CountLog("InvalidateColumnTitlePanel"), 0);
  EXPECT_EQ(title.Caption(), "a");
}

TEST(ColumnTitle, AssignCopiesWithOneRepaint) {
  FakeGrid grid(1, 1);
  TQelColumnTitle source(grid.Columns(0), &grid);
  TQelColumnTitle target(grid.Columns(0), &grid);
  source.SetCaption("Total");
  source.SetColor(clBlue);
  source.SetAlignment(taRightJustify);
  source.Font()->SetSize(15);
  // Both titles log to the same grid, so the entries from preparing the source must go before the
  // repaints of Assign are counted.
  grid.ClearLog();
  target.Assign(&source);
  EXPECT_EQ(target.Caption(), "Total");
  EXPECT_EQ(target.Color(), clBlue);
  EXPECT_EQ(target.Alignment(), taRightJustify);
  EXPECT_EQ(target.Font()->Size(), 15);
  EXPECT_EQ(grid.CountLog("InvalidateColumnTitlePanel"), 1);
}

// The back colour gives one cell a record, while the other has none. The tag must read back from
// both, and setting it must not create a record for the plain cell.
TEST(ColumnTag, ReachesCellsWithAndWithoutRecord) {
  FakeGrid grid(3, 2);
  TCellInfo& styled = *grid.Cells(0, 1);
  styled.SetBackColor(clRed);
  TCellInfo& plain = *grid.Cells(1, 1);
  grid.Columns(1)->SetTag("new");
  EXPECT_EQ(styled.Tag(), "new");
  EXPECT_EQ(plain.Tag(), "new");
  EXPECT_FALSE(plain.HasRecord());
  EXPECT_EQ(grid.Cells(0, 0)->Tag(), "");
}

}  // namespace
}  // namespace qel::testing
