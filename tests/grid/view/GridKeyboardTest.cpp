// The grid worked with the keyboard: key presses move the focus cell through the table.
#include <gtest/gtest.h>

#include "TableChecks.h"
#include "grid/model/CellInfo.h"

namespace qel::testing {

namespace {

constexpr TQelGridOptions Wrap = GridOptionBit(qgoAutoNextRowCol);
constexpr TQelGridOptions Append = GridOptionBit(qgoCanAppend) | GridOptionBit(qgoEditing);

struct KeyFixture : BasicGridFixture<TOpsGrid> {
  KeyFixture() {
    grid->SetRows(4);
    grid->SetCols(4);
    grid->SetOptions(grid->Options() & ~(Wrap | Append));
    driver.focus(grid);
  }
  QString At(int row, int col, WORD key, TShiftState shift = {}) {
    grid->PlaceFocus(row, col);
    driver.key(key, shift);
    return QStringLiteral("%1,%2").arg(grid->FocusRow()).arg(grid->FocusCol());
  }
};

TEST(GridKeys, NavigationTable) {
  struct Case {
    const char* what;
    int row, col;
    WORD key;
    TShiftState shift;
    bool wrap;
    const char* expected;
  };
  const Case cases[] = {
      {"right", 2, 1, VK_RIGHT, {}, false, "2,2"},
      {"right at the edge stays", 2, 3, VK_RIGHT, {}, false, "2,3"},
      {"right wraps past the hidden row", 0, 3, VK_RIGHT, {}, true, "2,0"},
      {"tab wraps", 2, 3, VK_TAB, {}, true, "3,0"},
      {"shift+tab is left and wraps back", 2, 0, VK_TAB, {ssShift}, true, "0,3"},
      {"left at the edge stays", 2, 0, VK_LEFT, {}, false, "2,0"},
      {"down skips the hidden row", 0, 1, VK_DOWN, {}, false, "2,1"},
      {"up skips the hidden row", 2, 1, VK_UP, {}, false, "0,1"},
      {"down wraps past the fixed, hidden and covered cells", 3, 1, VK_DOWN, {}, true, "2,2"},
      {"right enters the merged area", 3, 0, VK_RIGHT, {}, false, "3,1"},
      {"right leaves the merged area", 3, 1, VK_RIGHT, {}, false, "3,3"},
      {"right skips the fixed cell", 0, 1, VK_RIGHT, {}, false, "0,3"},
      {"down on the last row without append stays", 3, 3, VK_DOWN, {}, false, "3,3"},
  };
  for (const Case& c : cases) {
    KeyFixture f;
    f.grid->SetRowHeight(1, 0);
    f.grid->MergeCells(3, 1, 3, 2);
    f.grid->Cells(0, 2)->SetFixCell(true);
    if (c.wrap) f.grid->SetOptions(f.grid->Options() | Wrap);
    EXPECT_EQ(f.At(c.row, c.col, c.key, c.shift), QString::fromLatin1(c.expected)) << c.what;
  }
}

TEST(GridKeys, DownOnTheLastRowAppendsWhenTheGridMay) {
  KeyFixture f;
  f.grid->SetOptions(f.grid->Options() | Append);
  EXPECT_EQ(f.At(3, 2, VK_DOWN), QStringLiteral("4,2"));
  EXPECT_EQ(f.grid->Rows(), 5);
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoEditing));
  EXPECT_EQ(f.At(4, 2, VK_DOWN), QStringLiteral("4,2"));
  EXPECT_EQ(f.grid->Rows(), 5);
}

TEST(GridKeys, ARefusedCellIsPassedOverAndTheMoveFiresInOrder) {
  KeyFixture f;
  QStringList events;
  f.grid->SetDeferEvents(false);
  f.grid->OnLeaveCell = [&](TObject*, int r, int c) { events << QStringLiteral("leave %1,%2").arg(r).arg(c); };
  f.grid->OnBeforeEnterCell = [&](TObject*, int r, int c, bool& can) {
    events << QStringLiteral("before %1,%2").arg(r).arg(c);
    can = r != 2;
  };
  f.grid->OnAfterEnterCell = [&](TObject*, int r, int c) { events << QStringLiteral("after %1,%2").arg(r).arg(c); };
  EXPECT_EQ(f.At(0, 0, VK_DOWN), QStringLiteral("1,0"));
  events.clear();
  f.driver.key(VK_DOWN);
  // The refused cell is passed over by the search; the cell found is asked once more.
  EXPECT_EQ(events.join(u'|'),
            QStringLiteral("before 2,0|before 3,0|leave 1,0|before 3,0|after 3,0"));
  EXPECT_EQ(f.grid->FocusRow(), 3);
}

TEST(GridKeys, TabLeavesTheGridOnlyFromTheLastCell) {
  KeyFixture f;
  f.grid->SetColWidth(3, 0);
  f.grid->PlaceFocus(3, 2);  // the last shown cell
  f.driver.keyDown(VK_TAB);
  EXPECT_EQ(f.grid->Perform(WM_GETDLGCODE, VK_TAB, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  f.grid->PlaceFocus(2, 2);
  EXPECT_EQ(f.grid->Perform(WM_GETDLGCODE, VK_TAB, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
  f.driver.keyUp(VK_TAB);
}

}  // namespace
}  // namespace qel::testing
