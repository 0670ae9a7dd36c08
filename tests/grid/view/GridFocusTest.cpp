// The focus cell moved by code: the events of a move and their refusal, the Row and Col
// setters, and bringing a cell into view.
#include <gtest/gtest.h>

#include "TableChecks.h"

namespace qel::testing {
namespace {

// A grid that logs the focus events; OnBeforeEnterCell refuses the cell named in Refuse.
struct FocusFixture : BasicGridFixture<TOpsGrid> {
  QStringList Events;
  int RefuseRow = -2, RefuseCol = -2;
  bool NavigatingSeen = false;

  explicit FocusFixture(int width = 400, int height = 300) : BasicGridFixture(true, width, height) {
    grid->SetRows(10);
    grid->SetCols(5);
    grid->SetDeferEvents(false);
    grid->OnLeaveCell = [this](TObject*, int r, int c) { Events << QStringLiteral("leave %1,%2").arg(r).arg(c); };
    grid->OnBeforeEnterCell = [this](TObject*, int r, int c, bool& can) {
      Events << QStringLiteral("before %1,%2").arg(r).arg(c);
      NavigatingSeen = grid->Navigating();
      can = !(r == RefuseRow && c == RefuseCol);
    };
    grid->OnAfterEnterCell = [this](TObject*, int r, int c) { Events << QStringLiteral("after %1,%2").arg(r).arg(c); };
  }
  QString Focus() const { return QStringLiteral("%1,%2").arg(grid->FocusRow()).arg(grid->FocusCol()); }
};

TEST(GridFocus, MoveFiresLeaveBeforeAndAfterAndARefusalChangesNothing) {
  FocusFixture f;
  f.grid->SetFocusCell(1, 1);
  f.grid->SetFocusCell(2, 3);
  EXPECT_EQ(f.Events.join(u'|'), QStringLiteral("before 1,1|after 1,1|leave 1,1|before 2,3|after 2,3"));
  EXPECT_EQ(f.grid->Row(), 2);
  EXPECT_EQ(f.grid->Col(), 3);

  f.grid->PlaceSelection(TGridRect{2, 2, 4, 3});
  f.Events.clear();
  f.RefuseRow = 5;
  f.RefuseCol = 0;
  f.grid->SetFocusCell(5, 0);
  EXPECT_EQ(f.Events.join(u'|'), QStringLiteral("leave 2,3|before 5,0"));
  EXPECT_EQ(f.Focus(), QStringLiteral("2,3"));
  EXPECT_EQ(f.grid->Selection(), (TGridRect{2, 2, 4, 3}));

  f.Events.clear();
  for (const auto& [row, col] : {std::pair{-1, 0}, {10, 0}, {0, 5}}) f.grid->SetFocusCell(row, col);
  EXPECT_TRUE(f.Events.isEmpty());
  EXPECT_EQ(f.Focus(), QStringLiteral("2,3"));
}

TEST(GridFocus, RowAndColSetters) {
  FocusFixture f;
  f.grid->SetFocusCell(2, 3);
  f.grid->SetRow(6);
  EXPECT_EQ(f.Focus(), QStringLiteral("6,3"));
  EXPECT_EQ(f.grid->CurrentIndex(), 6 * 5 + 3);
  EXPECT_TRUE(f.NavigatingSeen);
  f.grid->SetCol(1);
  EXPECT_EQ(f.Focus(), QStringLiteral("6,1"));

  // Values outside the table are ignored: no event, no negative index.
  f.Events.clear();
  for (int v : {-2, -100, 10}) f.grid->SetRow(v);
  for (int v : {-2, 5}) f.grid->SetCol(v);
  EXPECT_TRUE(f.Events.isEmpty());
  EXPECT_EQ(f.Focus(), QStringLiteral("6,1"));

  // A refused column leaves the focus and ends the navigation.
  f.RefuseRow = 6;
  f.RefuseCol = 4;
  f.grid->SetCol(4);
  EXPECT_EQ(f.Focus(), QStringLiteral("6,1"));
  EXPECT_FALSE(f.grid->Navigating());

  // -1 removes the focus cell entirely.
  f.grid->SetRow(-1);
  EXPECT_EQ(f.Focus(), QStringLiteral("-1,-1"));
  EXPECT_EQ(f.grid->CurrentIndex(), -1);
}

TEST(GridFocus, SelCellAndRealRowColAnswerTheMergedAreasOwner) {
  FocusFixture f;
  f.grid->MergeCells(1, 1, 3, 2);
  f.grid->PlaceFocus(2, 2);
  ASSERT_NE(f.grid->GetSelCell(), nullptr);
  EXPECT_EQ(f.grid->GetSelCell()->Row(), 1);
  EXPECT_EQ(f.grid->GetSelCell()->Col(), 1);
  int row = 3, col = 1;
  f.grid->GetRealRowCol(row, col);
  EXPECT_EQ(QStringLiteral("%1,%2").arg(row).arg(col), QStringLiteral("1,1"));
  row = 4;
  f.grid->GetRealRowCol(row, col);
  EXPECT_EQ(QStringLiteral("%1,%2").arg(row).arg(col), QStringLiteral("4,1"));
  f.grid->PlaceFocus(-1, -1);
  EXPECT_EQ(f.grid->GetSelCell(), nullptr);
}

TEST(GridFirstCell, BinarySearchEdges) {
  FocusFixture f;
  const TRect last = f.grid->GetCellRect(0, 4);
  const TRect second = f.grid->GetCellRect(0, 1);
  struct Case { int pos; int first, lastIndex; int expected; };
  for (const Case c : {Case{second.Left, -1, -1, 1}, Case{second.Right - 1, -1, -1, 1},
                       Case{second.Right, -1, -1, 2},  // the far edge belongs to the next
                       Case{last.Right, -1, -1, 4},    // ... but never past the last
                       Case{second.Right, 0, 1, 1}, Case{last.Right + 1, -1, -1, -1},
                       Case{0, -1, -1, -1}, Case{second.Left, 3, 2, -1}})
    EXPECT_EQ(f.grid->GetFirstCell(c.pos, true, c.first, c.lastIndex), c.expected) << c.pos;
  const TRect row3 = f.grid->GetCellRect(3, 0);
  EXPECT_EQ(f.grid->GetFirstCell(row3.Top + 2, false, -1, -1), 3);
}

TEST(GridShowCell, ScrollsTheCellBesideTheFrozenRowsOnARowBoundary) {
  FocusFixture f(300, 200);
  f.grid->SetGridType(gtExcel);
  f.grid->SetRows(200);
  f.grid->SetCols(20);
  f.grid->SetFixRowCount(2);
  const int client = f.grid->ClientHeight();

  EXPECT_TRUE(f.grid->ShowCell(60, 0));
  const TRect shown = f.grid->GetCellRect(60, 0);
  EXPECT_LE(shown.Bottom, client);
  EXPECT_GE(shown.Top, f.grid->GetTopFixSpace());
  const int top = f.grid->FirstVisibleRow();
  EXPECT_EQ(f.grid->GetCellRect(top, 0).Top, f.grid->GetTopFixSpace());  // on a boundary

  // Upwards the cell lands just below the frozen rows; a frozen row never scrolls up.
  EXPECT_TRUE(f.grid->ShowCell(20, 0));
  EXPECT_EQ(f.grid->GetCellRect(20, 0).Top, f.grid->GetTopFixSpace());
  const int pos = f.grid->Position(SB_VERT);
  EXPECT_FALSE(f.grid->ShowCell(1, 0));
  EXPECT_EQ(f.grid->Position(SB_VERT), pos);
  EXPECT_FALSE(f.grid->ShowCell(22, 0));  // already in view

  // Sideways only for a bad row; both bad: nothing.
  EXPECT_TRUE(f.grid->ShowCell(-1, 15));
  EXPECT_EQ(f.grid->Position(SB_VERT), pos);
  EXPECT_LE(f.grid->GetCellRect(0, 15).Right, f.grid->ClientWidth());
  EXPECT_FALSE(f.grid->ShowCell(-1, -1));

  // The last row: the table's end is in view, the row whole.
  f.grid->ShowCell(199, 0);
  EXPECT_LE(f.grid->GetCellRect(199, 0).Bottom, client);
  EXPECT_GE(f.grid->GetCellRect(199, 0).Top, f.grid->GetTopFixSpace());
}

}  // namespace
}  // namespace qel::testing
