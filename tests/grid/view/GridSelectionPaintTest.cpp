// Painting the selection as a drag changes it: only the positions whose state changed are
// repainted, and the window then shows what a full repaint shows; the focused and selected
// cell painter; the selection tint with nested grids; the focus mark.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Notes every position the two selection painters repaint: "row,col+" selected, "-" not.
class TCountingGrid : public TQelGrid {
 public:
  using TQelGrid::TQelGrid;
  using TCustomQelGrid::PlaceFocus;
  QStringList Painted;

  bool DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y, bool IsSelected,
                     bool BlackWhite) override {
    Note(Row, Col, IsSelected);
    return TQelGrid::DrawEmptyCell(Canvas, Row, Col, X, Y, IsSelected, BlackWhite);
  }
  bool DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool IsSelected, int X,
                           int Y) override {
    Note(Cell->Row(), Cell->Col(), IsSelected);
    return TQelGrid::DrawFocusSelectCell(Canvas, Cell, IsSelected, X, Y);
  }

 private:
  void Note(int Row, int Col, bool IsSelected) {
    Painted << QStringLiteral("%1,%2%3").arg(Row).arg(Col).arg(IsSelected ? '+' : '-');
  }
};

// A 20 x 6 sheet of 60 x 24 positions: texts in column 1, coloured cells in column 2, a merged
// area (4,3)-(5,4); the focus at (1,1), where a drag starts.
struct DragFixture : BasicGridFixture<TCountingGrid> {
  explicit DragFixture(int fixRows = 0, int fixCols = 0)
      : BasicGridFixture<TCountingGrid>(true, 400, 260) {
    grid->SetGridType(gtExcel);
    grid->SetRows(20);
    grid->SetCols(6);
    for (int c = 0; c < 6; ++c) grid->SetColWidth(c, 60);
    for (int r = 0; r < 20; ++r) {
      grid->SetRowHeight(r, 24);
      grid->Cells(r, 1)->SetText(QStringLiteral("W%1").arg(r));
      grid->Cells(r, 2)->SetBackColor(r % 2 ? clYellow : clAqua);
    }
    grid->MergeCells(4, 3, 5, 4);
    grid->SetFixRowCount(fixRows);
    grid->SetFixColCount(fixCols);
    grid->PlaceFocus(fixRows + 1, fixCols + 1);
    driver.pump();
    grid->StartSelection(fixRows + 1, fixCols + 1);
  }
  QString Drag(int row, int col) {
    grid->Painted.clear();
    grid->DrawSelection(nullptr, row, col);
    return grid->Painted.join(' ');
  }
  // Scrolls the rows by Pixels.
  void ScrollRows(int Pixels) {
    grid->SetPosition(Pixels, SB_VERT);
    grid->CalViewRegion();
    grid->Invalidate();
    driver.pump();
  }
  QImage Shot() { return driver.surface(grid).copy(); }
  // The window painted afresh, with the selection frame taken off as the drag leaves it.
  QImage Repainted() {
    grid->Invalidate();
    driver.pump();
    grid->RestoreSelectionFocusRect();
    return Shot();
  }
};

TEST(GridSelectionPaint, ADragRepaintsOnlyThePositionsWhoseStateChanged) {
  DragFixture f;
  struct Step {
    int Row, Col;
    bool Ctrl;
    TGridRect Selection;
    const char* Painted;
  };
  const Step steps[] = {
      // Growing paints the new positions and the current cell.
      {3, 2, false, {1, 1, 3, 2}, "1,1+ 1,2+ 2,1+ 2,2+ 3,1+ 3,2+"},
      // Shrinking unpaints what was left and repaints the current cell alone.
      {2, 2, false, {1, 1, 2, 2}, "3,1- 3,2- 1,1+"},
      {2, 2, false, {1, 1, 2, 2}, "1,1+"},
      // With Ctrl held every selected position is painted again.
      {2, 2, true, {1, 1, 2, 2}, "1,1+ 1,2+ 2,1+ 2,2+"},
      // Touching a merged area takes it in whole; its owner paints it once.
      {4, 3, false, {1, 1, 5, 4}, "1,1+ 1,3+ 1,4+ 2,3+ 2,4+ 3,1+ 3,2+ 3,3+ 3,4+ 4,1+ 4,2+ 4,3+ 5,1+ 5,2+"},
      {1, 1, false, {1, 1, 1, 1}, "1,2- 1,3- 1,4- 2,1- 2,2- 2,3- 2,4- 3,1- 3,2- 3,3- 3,4- 4,1- 4,2- 4,3- 5,1- 5,2- 1,1+"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(step.Row).arg(step.Col).toStdString());
    if (step.Ctrl) f.driver.keyDown(VK_CONTROL);
    EXPECT_EQ(f.Drag(step.Row, step.Col), QString::fromLatin1(step.Painted));
    if (step.Ctrl) f.driver.keyUp(VK_CONTROL);
    EXPECT_EQ(f.grid->Selection(), step.Selection);
    EXPECT_EQ(f.grid->SelectionEnd(), Point(step.Col, step.Row));
  }
}

TEST(GridSelectionPaint, ADragWithoutAnAnchorOrBeyondTheTableChangesNothing) {
  DragFixture f;
  f.grid->StartSelection(-1, -1);
  EXPECT_EQ(f.Drag(3, 3), QString());
  f.grid->StartSelection(1, 1);
  EXPECT_EQ(f.Drag(20, 3), QString());
  EXPECT_EQ(f.Drag(3, -1), QString());
  EXPECT_EQ(f.grid->Selection(), TGridRect{});
}

// After every step the window shows what a full repaint shows, frozen rows and columns kept
// clear of the scrolled positions painted beside them.
TEST(GridSelectionPaint, TheWindowAfterADragEqualsAFullRepaint) {
  for (const int frozen : {0, 1}) {
    SCOPED_TRACE(frozen);
    DragFixture f(frozen, frozen);
    if (frozen) {
      f.ScrollRows(36);  // row 2 half under row 0
      ASSERT_EQ(f.grid->FirstVisibleRow(), 2);
      f.grid->StartSelection(3, 1);
      f.grid->PlaceFocus(3, 1);
      f.Repainted();
    }
    const TPoint ends[] = {{2, 6}, {2, 4}, {4, 4}, {3, 8}, {1, 2}};
    for (const TPoint& end : ends) {
      SCOPED_TRACE(QStringLiteral("%1,%2").arg(end.Y).arg(end.X).toStdString());
      f.grid->DrawSelection(nullptr, end.Y, end.X);
      const QImage dragged = f.Shot();
      EXPECT_TRUE(SameImage(dragged, f.Repainted()));
    }
  }
}

// While a range is selected the current cell keeps its own colour whatever it is asked; the
// other cells take the tint exactly when asked.
TEST(GridSelectionPaint, TheFocusedAndSelectedCellPainterTintsByTheStateAsked) {
  DragFixture f;
  const TColor tinted = TCustomQelGrid::LightenColor(clYellow, f.grid->FocusColor(), true);
  f.grid->SelectCells(1, 1, 3, 2);
  f.driver.pump();
  f.grid->RestoreSelectionFocusRect();
  f.grid->Cells(1, 1)->SetBackColor(clYellow);  // the current cell
  struct Case {
    int Row, Col;
    bool Asked;
    TColor Expected;
  };
  const Case cases[] = {{1, 1, true, clYellow}, {1, 1, false, clYellow},
                        {3, 2, true, tinted},   {3, 2, false, clYellow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1,%2 %3").arg(c.Row).arg(c.Col).arg(c.Asked).toStdString());
    TCellInfo* cell = f.grid->Cells(c.Row, c.Col);
    EXPECT_FALSE(f.grid->DrawFocusSelectCell(f.grid->Canvas(), cell, c.Asked, 0, 0));
    const TRect r = f.grid->GetCellRect(c.Row, c.Col);
    EXPECT_EQ(PixelColor(f.Shot(), r.Right - 3, r.Bottom - 3), c.Expected);
  }
  // Without a selection there is nothing to tint.
  f.grid->ClearSelection();
  f.grid->DrawFocusSelectCell(f.grid->Canvas(), f.grid->Cells(1, 1), true, 0, 0);
  const TRect r = f.grid->GetCellRect(1, 1);
  EXPECT_EQ(PixelColor(f.Shot(), r.Right - 3, r.Bottom - 3), clYellow);
}

// A grid nested in another shows its selection untinted while the other one has the focus.
TEST(GridSelectionPaint, TheSelectionTintYieldsToAnotherActiveNestedGrid) {
  GridFixture f(true, 400, 300);
  f.grid->SetRows(4);
  f.grid->SetCols(4);
  auto* inner = new TQelGrid(f.grid);
  inner->SetParent(f.grid);
  inner->SetBounds(300, 200, 90, 90);
  f.grid->SelectCells(0, 0, 1, 1);
  const TColor tinted = TCustomQelGrid::LightenColor(clWhite, f.grid->FocusColor(), true);
  const TRect inside = f.grid->GetCellRect(1, 0);
  for (const bool innerActive : {false, true}) {
    SCOPED_TRACE(innerActive);
    f.driver.focus(innerActive ? static_cast<TWinControl*>(inner) : f.grid);
    f.grid->Invalidate();
    f.driver.pump();
    const TColor expected = innerActive ? clWhite : tinted;
    EXPECT_EQ(f.grid->BrushColor(clWhite, true), expected);
    EXPECT_EQ(PixelColor(f.driver.surface(f.grid), inside.Left + 10, inside.Top + 5), expected);
  }
}

// The mark is recorded at the current cell only where the current cell can show it.
TEST(GridFocusMark, IsRecordedAtAShownCurrentCell) {
  struct Case {
    const char* Name;
    int Row;
    TQelGridOptions Options;
    bool Locked;
    int Expected;
  };
  const TQelGridOptions rowSelect = GridOptionBit(qgoRowSelect);
  const Case cases[] = {{"shown", 6, 0, false, 6 * 6 + 1},
                        {"row select", 6, rowSelect, false, -1},
                        {"updates locked", 6, 0, true, -1},
                        {"under the frozen rows", 1, 0, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DragFixture f(1, 0);
    f.ScrollRows(60);  // rows 1 and 2 scrolled away
    ASSERT_EQ(f.grid->FirstVisibleRow(), 3);
    f.grid->SetOptions(f.grid->Options() | c.Options);
    f.grid->PlaceFocus(c.Row, 1);
    if (c.Locked) f.grid->BeginUpdate();
    f.grid->DrawFocusRect(f.grid->Canvas());
    EXPECT_EQ(f.grid->FocusMarkIndex(), c.Expected);
    if (c.Locked) f.grid->EndUpdate();
  }
}

// A grid that has no window yet (no parent, not shown) moves its focus and selection without
// drawing frames anywhere.
TEST(GridSelectionPaint, AGridWithoutAWindowMovesItsFocusAndSelectionQuietly) {
  TQelGrid grid(nullptr);
  grid.SetRows(5);
  grid.SetCols(5);
  EXPECT_NO_THROW(grid.SetFocusCell(2, 2));
  EXPECT_NO_THROW(grid.SelectCells(1, 1, 3, 3));
  EXPECT_NO_THROW(grid.ClearSelection());
  EXPECT_EQ(grid.FocusRow(), 2);
  EXPECT_FALSE(grid.TWinControl::HandleAllocated());
}

}  // namespace
}  // namespace qel::testing
