// Grabbing row and column lines: the reach either side of a line, the band a line can be
// grabbed in, zero-width and hidden columns, and the handler that refuses a size change.
#include <gtest/gtest.h>

#include "GridFixture.h"

namespace qel::testing {
namespace {

struct LineFixture : SizedGridFixture {
  LineFixture() : SizedGridFixture(8, 10, 30, 20) {}
  // The line grabbed, -1 for none; a refused grab answers -100 less the line.
  static int Grab(bool grabbed, int line) { return grabbed ? line : line == -1 ? -1 : -100 - line; }
  int ColGrab(int x, int y) {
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
  const int edge = f.ColEdge(4), y = f.MidY(0);
  EXPECT_EQ(f.ColGrab(edge + 1, y), 7);  // pulls the last collapsed column open again
  EXPECT_EQ(f.ColGrab(edge - 1, y), 4);

  f.grid->SetColVisible(2, false);
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoHiddenSizing));
  const int hiddenEdge = f.ColEdge(1);
  EXPECT_EQ(f.ColGrab(hiddenEdge + 1, y), 1);
  EXPECT_EQ(f.ColGrab(hiddenEdge - 1, y), 1);
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoHiddenSizing));
  EXPECT_EQ(f.ColGrab(hiddenEdge + 1, y), 2);
  EXPECT_EQ(f.ColGrab(hiddenEdge - 1, y), 1);
}

TEST(GridSizing, TheBeforeChangeHandlerCanRefuseButStillHearsTheIndex) {
  LineFixture f;
  QStringList asked;
  bool allow = false;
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

}  // namespace
}  // namespace qel::testing
