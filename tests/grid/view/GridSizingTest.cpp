// Grabbing row and column lines: the reach either side of a line, the band a line can be
// grabbed in, zero-width and hidden columns, and the handler that refuses a size change.
// Dragging them: the guide line, the size read-out and the size applied at every view scale;
// panning the view with a left drag.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "grid/view/HintPanel.h"
#include "platform/core/Colors.h"
#include "platform/testing/Images.h"
#include "platform/windows/ScrollBars.h"

namespace qel::testing {
namespace {

struct LineFixture : SizedGridFixture {
  LineFixture() : SizedGridFixture(8, 10, 30, 20) {}
  // The line grabbed, -1 for none; a refused grab answers -100 less the line.
  static int Grab(bool grabbed, int line) { return grabbed ? line : line == -1 ? -1 : -100 - line; }
  int ColGrab(int x, int y) {
    // The start value -2 is neither a line nor -1, so a refusal that leaves col unset gives -100 +
    // 2 = -98, which no test here expects. A miss has to set col to -1 itself.
    int col = -2;
    const bool grabbed = grid->ToMoveCol({x, y}, col);
    return Grab(grabbed, col);
  }
  int RowGrab(int x, int y) {
    int row = -2;
    const bool grabbed = grid->ToMoveRow({x, y}, row);
    return Grab(grabbed, row);
  }
  int ColEdge(int col) { return grid->GetCellRect(0, col).Right; }
  int RowEdge(int row) { return grid->GetCellRect(row, 0).Bottom; }
  int MidY(int row) { const TRect r = grid->GetCellRect(row, 0); return (r.Top + r.Bottom) / 2; }
  int MidX(int col) { const TRect r = grid->GetCellRect(0, col); return (r.Left + r.Right) / 2; }
};

TEST(GridSizing, LinesAreGrabbedTwoPixelsEitherSide) {
  LineFixture f;
  const struct {
    int offset, grabbed;
  } cases[] = {{-3, -1}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(f.ColGrab(f.ColEdge(1) + c.offset, f.MidY(0)), c.grabbed);
    EXPECT_EQ(f.RowGrab(f.MidX(0), f.RowEdge(1) + c.offset), c.grabbed);
  }
}

// The row given to SetResizeColOnRow is the band itself, not a lower limit: with 2 set, the line
// of column 3 answers in row 2 but neither in row 0 nor in row 5. Rows work the same way by
// column, and a negative column is stored as 0.
TEST(GridSizing, ColumnLinesAreGrabbedOnlyInTheBandOfTheGrabRow) {
  LineFixture f;
  EXPECT_EQ(f.ColGrab(f.ColEdge(3), f.MidY(2)), -1);
  f.grid->SetResizeColOnRow(2);
  f.grid->SetResizeRowOnCol(-4);
  EXPECT_EQ(f.grid->ResizeRowOnCol(), 0);
  EXPECT_EQ(f.ColGrab(f.ColEdge(3), f.MidY(2)), 3);
  EXPECT_EQ(f.ColGrab(f.ColEdge(3), f.MidY(5)), -1);
  EXPECT_EQ(f.ColGrab(f.ColEdge(3), f.MidY(0)), -1);
  f.grid->SetResizeRowOnCol(4);
  EXPECT_EQ(f.RowGrab(f.MidX(4), f.RowEdge(2)), 2);
  EXPECT_EQ(f.RowGrab(f.MidX(1), f.RowEdge(2)), -1);
}

TEST(GridSizing, ZeroWidthAndHiddenColumns) {
  LineFixture f;
  for (int c = 5; c <= 7; ++c) f.grid->SetColWidth(c, 0);
  // With columns 5 to 7 at width 0, the right edges of columns 4 to 7 share one x, so only the
  // side of the pointer can tell which line is meant.
  const int edge = f.ColEdge(4), y = f.MidY(0);
  EXPECT_EQ(f.ColGrab(edge + 1, y), 7);  // pulls the last collapsed column open again
  EXPECT_EQ(f.ColGrab(edge - 1, y), 4);

  f.grid->SetColVisible(2, false);
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoHiddenSizing));
  // The edges of column 1 and hidden column 2 coincide here. Without qgoHiddenSizing both sides
  // mean column 1; with it the right side reaches the hidden column.
  const int hiddenEdge = f.ColEdge(1);
  EXPECT_EQ(f.ColGrab(hiddenEdge + 1, y), 1);
  EXPECT_EQ(f.ColGrab(hiddenEdge - 1, y), 1);
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoHiddenSizing));
  EXPECT_EQ(f.ColGrab(hiddenEdge + 1, y), 2);
  EXPECT_EQ(f.ColGrab(hiddenEdge - 1, y), 1);
}

// A refusal returns false but still fills in the line, so column 2 comes out as -100 - 2 = -102.
// The final list holds one entry per grab, so the handler is asked once each time.
TEST(GridSizing, TheBeforeChangeHandlerCanRefuseButStillHearsTheIndex) {
  LineFixture f;
  QStringList asked;
  bool allow = false;
  // Both handlers capture allow by reference, so setting it to true later changes their answer
  // without installing them again.
  f.grid->OnBeforeColumnWidthChange = [&](TObject*, int index, bool& can) {
    asked << QStringLiteral("col %1").arg(index);
    can = allow;
  };
  f.grid->OnBeforeRowHeightChange = [&](TObject*, int index, bool& can) {
    asked << QStringLiteral("row %1").arg(index);
    can = allow;
  };
  EXPECT_EQ(f.ColGrab(f.ColEdge(2), f.MidY(0)), -102);
  EXPECT_EQ(f.RowGrab(f.MidX(0), f.RowEdge(3)), -103);
  allow = true;
  EXPECT_EQ(f.ColGrab(f.ColEdge(2), f.MidY(0)), 2);
  EXPECT_EQ(asked.join(u'|'), QStringLiteral("col 2|row 3|col 2"));
}

// The drag is in screen pixels, the applied size in unscaled ones. Base 50 at scale 200 shows as
// 100; dragging 50 makes 150, which is stored as 75. Base 20 at 200 dragged by -10 goes from 40 to
// 30 and is stored as 15. Pulling 60 back by 200 stops at 0.
TEST(GridSizing, DraggingALineReadsOutAndAppliesTheSizeAtEveryViewScale) {
  const struct {
    bool columns;
    int scale, baseSize, drag, applied;
  } cases[] = {
      {true, 100, 60, 20, 80}, {true, 200, 50, 50, 75}, {false, 100, 20, 13, 33},
      {false, 200, 20, -10, 15}, {true, 100, 60, -200, 0},
  };
  for (const auto& c : cases) {
    // The sign carries the axis, so the trace number is unique to the case: columns at 200 dragged
    // 50 give 250, rows at 200 dragged -10 give -210.
    SCOPED_TRACE(c.scale * (c.columns ? 1 : -1) + c.drag);
    MouseFixture f(12, 6, c.columns ? c.baseSize : 60, c.columns ? 20 : c.baseSize);
    f.grid->SetViewScale(c.scale);
    f.driver.pump();
    QStringList changed;
    f.grid->OnColWidthChangedEvent = [&](TObject*, int i) { changed << QStringLiteral("col %1").arg(i); };
    f.grid->OnRowHeightChanged = [&](TObject*, int i) { changed << QStringLiteral("row %1").arg(i); };
    const TRect cell = f.grid->GetCellRect(1, 1);
    // The press lies on the line of column or row 1 but inside row 0 or column 0, the band in
    // which the line can be grabbed by default.
    const TPoint start = c.columns ? TPoint{cell.Right, f.Center(0, 1).Y} : TPoint{f.Center(1, 0).X, cell.Bottom};
    const TPoint end = c.columns ? TPoint{start.X + c.drag, start.Y} : TPoint{start.X, start.Y + c.drag};
    // Empties the event log, so that the check after the release sees the drag alone.
    f.Take();
    f.driver.press(f.grid, start.X, start.Y);
    EXPECT_EQ(f.grid->DragState(), c.columns ? gsColSizing : gsRowSizing);
    f.driver.move(f.grid, end.X, end.Y);
    THintPanel* panel = f.grid->SizeHintPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Caption(), c.columns ? f.grid->WidthInfo(c.applied) : f.grid->HeightInfo(c.applied));
    EXPECT_EQ(panel->Parent(), &f.form);
    // The panel is a child of the form, so the press point goes through screen coordinates into
    // the form's. The panel stays at the press point, its bottom 10 pixels above it, although the
    // pointer has moved on.
    const TPoint pressed = f.form.ScreenToClient(f.grid->ClientToScreen(start));
    EXPECT_EQ(panel->Left(), pressed.X);
    EXPECT_EQ(panel->Top() + panel->Height(), pressed.Y - 10);
    f.driver.pump();
    const QImage& readOut = f.driver.surface(panel);  // the info colour in a raised frame
    EXPECT_EQ(PixelColor(readOut, 0, panel->Height() / 2), TColor(0xC8D0D4));
    EXPECT_EQ(PixelColor(readOut, panel->Width() - 1, panel->Height() / 2), clBlack);
    EXPECT_EQ(PixelColor(readOut, panel->Width() / 2, 1), ColorToRGB(clInfoBk));
    f.driver.release(f.grid, end.X, end.Y);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(c.columns ? f.grid->GetColWidth(1) : f.grid->GetRowHeight(1), c.applied);
    // Both handlers write to one list, so a second notification or one for the other axis would
    // fail here too.
    EXPECT_EQ(changed.join(u'|'), QStringLiteral("%1 1").arg(c.columns ? "col" : "row"));
    EXPECT_EQ(f.Take(), "up");  // no OnMouseDown and no OnClick
    EXPECT_EQ(f.grid->DragState(), gsNormal);
  }
}

// Whether any pixel of column X differs between the two pictures.
bool ColumnDiffers(const QImage& a, const QImage& b, int x) {
  // The height comes from a alone, so b must be at least as tall and x must lie inside both
  // pictures.
  for (int y = 0; y < a.height(); ++y)
    if (a.pixel(x, y) != b.pixel(x, y)) return true;
  return false;
}

TEST(GridSizing, TheGuideLineFollowsThePointerAndLeavesNothingBehind) {
  MouseFixture f;
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoShowSizeInfo));
  // A deep copy is needed because the window is painted further while this picture serves as the
  // reference.
  const QImage before = f.driver.surface(f.grid).copy();
  const int x = f.grid->GetCellRect(0, 2).Right, y = f.Center(0, 2).Y;
  f.driver.press(f.grid, x, y);
  EXPECT_TRUE(ColumnDiffers(f.driver.surface(f.grid), before, x));
  f.driver.move(f.grid, x + 15, y);
  EXPECT_FALSE(ColumnDiffers(f.driver.surface(f.grid), before, x));
  EXPECT_TRUE(ColumnDiffers(f.driver.surface(f.grid), before, x + 15));
  EXPECT_EQ(f.grid->SizeHintPanel(), nullptr);  // no read-out without the option
  // Cancelling has to take the guide line off and drop the pending size, so the release that
  // follows finds no drag and the width stays 60.
  f.grid->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(f.driver.surface(f.grid), before);
  EXPECT_EQ(f.grid->DragState(), gsNormal);
  f.driver.release(f.grid, x + 15, y);
  EXPECT_EQ(f.grid->GetColWidth(2), 60);
}

// From (200,150) to (170,110) the pointer goes 30 left and 40 up, so the view position grows by 30
// and 40. With qgoMultiSelect set, the same drag must leave both positions alone.
TEST(GridSizing, ALeftDragPansTheViewUnlessCellsAreSelectedByDragging) {
  for (const bool multiSelect : {false, true}) {
    SCOPED_TRACE(multiSelect);
    MouseFixture f(60, 20);
    if (!multiSelect) f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoMultiSelect));
    f.grid->SetPosition(100, SB_VERT);
    f.grid->SetPosition(100, SB_HORZ);
    f.driver.pump();
    // The positions are read back rather than taken as 100, so the comparison rests on what the
    // grid accepted.
    const int vert = f.grid->Position(SB_VERT), horz = f.grid->Position(SB_HORZ);
    f.driver.drag(f.grid, {{200, 150}, {190, 140}, {170, 110}});
    EXPECT_EQ(f.grid->Position(SB_VERT), multiSelect ? vert : vert + 40);
    EXPECT_EQ(f.grid->Position(SB_HORZ), multiSelect ? horz : horz + 30);
  }
}

}  // namespace
}  // namespace qel::testing
