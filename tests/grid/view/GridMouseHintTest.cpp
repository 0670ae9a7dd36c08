// The cursor over the grid by position (line-sizing arrows, the hand over hyperlinks, a cell's
// own cursor, OnSetCursor and OnGetCellData), and cell hints in symbol and quick mode.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/services/Resources.h"
#include "platform/windows/HintWindow.h"

namespace qel::testing {
namespace {

// Moves a simulated mouse over a live grid and compares what the driver then reports: the cursor's
// standard id, the pixels of a cursor loaded from resources, or the cell hint's visibility.
// Table-driven tests pair a client point, often taken from a cell's rectangle, with the expected
// result. Grid type, options and cell settings must be in place before those rectangles are read,
// since the points depend on the layout.
TEST(GridMouseHint, CursorByPosition) {
  MouseFixture f;
  f.grid->Cells(2, 1)->SetCellType(ctHyperLink);
  f.grid->Cells(2, 2)->SetCellType(ctHyperLink);
  f.grid->Cells(3, 1)->SetCursor(crIBeam);
  f.grid->MergeCells(5, 1, 6, 2);
  f.grid->Cells(5, 1)->SetCursor(crUpArrow);
  f.grid->OnSetCursor = [](TObject*, int r, int c, const TRect&, int, int, TCursor& cursor) {
    if (r == 2 && c == 2) cursor = crSizeAll;
  };
  f.grid->OnGetCellDataEvent = [](TObject*, int r, int c, TCellData* data) {
    if (r == 4 && c == 4) data->SetCursor(crNo);
  };
  // Cell (0, 2) supplies two lines: its right edge, hit 1 pixel beyond, sizes a column, and its
  // bottom edge, hit 1 pixel inside, sizes a row.
  const TRect line = f.grid->GetCellRect(0, 2);
  const struct {
    const char* name;
    TPoint at;
    TCursor cursor;
  } cases[] = {
      {"column line", {line.Right + 1, f.Center(0, 2).Y}, crHSplit},
      {"row line", {f.Center(0, 0).X, line.Bottom - 1}, crVSplit},
      {"hyperlink", f.Center(2, 1), crHandPoint},
      {"hyperlink changed by OnSetCursor", f.Center(2, 2), crSizeAll},
      {"own cursor", f.Center(3, 1), crIBeam},
      {"covered by a merged area", f.Center(6, 2), crUpArrow},
      {"OnGetCellData", f.Center(4, 4), crNo},
      {"plain cell", f.Center(7, 3), StandardCursorId(Screen()->Cursors(crDefault))},
  };
  // One fixture serves all the cases, so each move must also replace the cursor left by the case
  // before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.driver.move(f.grid, c.at.X, c.at.Y);
    EXPECT_EQ(StandardCursorId(f.driver.cursor()), c.cursor);
  }
  f.driver.move(f.grid, cases[0].at.X, cases[0].at.Y);
  f.driver.press(f.grid, cases[0].at.X, cases[0].at.Y);
  // 40 pixels right and 60 down is well off the line, so position alone no longer explains the
  // sizing arrow; the held button does.
  f.driver.move(f.grid, cases[0].at.X + 40, cases[0].at.Y + 60);
  EXPECT_EQ(StandardCursorId(f.driver.cursor()), crHSplit);  // all through the drag
  f.driver.release(f.grid, cases[0].at.X + 40, cases[0].at.Y + 60);
}

// The picture a cursor shows; empty for a standard cursor.
QImage CursorPicture(HCURSOR Cursor) {
  QImage image;
  TPoint hotSpot;
  // For a standard cursor the image stays null, and two null images compare equal. The hot spot is
  // dropped, so callers compare pixels only.
  CursorImage(Cursor, image, hotSpot);
  return image;
}

// Pictures are compared because each load may give a different handle. The handle loaded here is
// destroyed once its picture has been copied out.
QImage ResourcePicture(const char* Name) {
  const HCURSOR cursor = LoadCursorResource(QString::fromLatin1(Name));
  QImage image = CursorPicture(cursor);
  DestroyCursor(cursor);
  return image;
}

TEST(GridMouseHint, TheGridsOwnCrosses) {
  {
    // The inner block destroys the fixture before the last expectation looks up crCross.
    MouseFixture f;
    f.driver.focus(f.grid);
    f.grid->SetFocusCell(3, 2);
    f.driver.pump();
    const TRect frame = f.grid->SelectionFrameRect();
    // The black cross belongs to the frame's bottom-right corner: 1 pixel outside the right edge
    // shows it, 8 pixels inside both edges does not.
    f.driver.move(f.grid, frame.Right + 1, frame.Bottom - 1);
    EXPECT_EQ(CursorPicture(f.driver.cursor()), ResourcePicture("CUR_BLACKCROSS"));
    f.driver.move(f.grid, frame.Right - 8, frame.Bottom - 8);
    EXPECT_NE(CursorPicture(f.driver.cursor()), ResourcePicture("CUR_BLACKCROSS"));
  }
  // Every control that shows crCross shows the grid's white cross, also once the grid is gone.
  EXPECT_EQ(CursorPicture(Screen()->Cursors(crCross)), ResourcePicture("CROSS"));
}

TEST(GridMouseHint, TitleLinesShowTheSizingArrows) {
  MouseFixture f;
  f.grid->SetGridType(gtExcel);
  f.driver.pump();
  const TRect line = f.grid->GetCellRect(2, 2);
  const int titleMiddleY = f.grid->TitleHeight() / 2, titleMiddleX = f.grid->TitleWidth() / 2;
  const struct {
    const char* name;
    TPoint at;
    TCursor cursor;
  } cases[] = {
      {"column title line", {line.Right + 1, titleMiddleY}, crHSplit},
      {"row title line", {titleMiddleX, line.Bottom - 1}, crVSplit},
      {"column title", {line.Right - 20, titleMiddleY}, StandardCursorId(Screen()->Cursors(crDefault))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.driver.move(f.grid, c.at.X, c.at.Y);
    EXPECT_EQ(StandardCursorId(f.driver.cursor()), c.cursor);
    // The hit-test point is kept in screen coordinates, hence the conversion of the client point.
    EXPECT_EQ(f.grid->HitTestPoint(), f.grid->ClientToScreen(c.at));
  }
}

TEST(GridMouseHint, HintsInSymbolAndQuickMode) {
  const struct {
    const char* name;
    bool quick, showHint;
    bool onMark, inCell;
  } cases[] = {
      {"symbol mode", false, true, true, false},
      {"quick mode", true, true, true, true},
      {"hints off", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MouseFixture f;
    f.grid->Cells(2, 2)->SetHint(QStringLiteral("note"));
    f.grid->SetShowHint(c.showHint);
    if (c.quick) f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoQuickShowHint));
    const TRect r = f.grid->GetCellRect(2, 2);
    const auto shown = [&] {
      return f.grid->HintCell() == TPoint{2, 2} && f.grid->CellHint()->Visible();
    };
    // First 3 pixels inside the top-right corner, where the mark is, then near the bottom-left
    // corner, which only quick mode answers.
    f.driver.move(f.grid, r.Right - 3, r.Top + 3);
    EXPECT_EQ(shown(), c.onMark);
    f.driver.move(f.grid, r.Left + 5, r.Bottom - 5);
    EXPECT_EQ(shown(), c.inCell);
    f.driver.move(f.grid, f.Center(7, 4).X, f.Center(7, 4).Y);
    EXPECT_FALSE(shown());
    // shown() is also false when merely the hint cell changed, so the window's visibility is
    // checked by itself.
    EXPECT_FALSE(f.grid->CellHint()->Visible());
  }
}

}  // namespace
}  // namespace qel::testing
