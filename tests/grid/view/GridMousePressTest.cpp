// Pressing and releasing the mouse on cells: the events in order, refusals, double and right
// clicks, Shift+click, fixed cells, the drag state and its timer, and cell references typed
// into a formula by clicking.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "grid/model/CellInfo.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

TEST(GridMousePress, EventsOfCommonClicks) {
  const struct {
    const char* name;
    TQelGridOptions options;
    bool refuse, twice;
    int row, col;
    const char *pressed, *released;
  } cases[] = {
      {"another cell", 0, false, false, 2, 3, "leave 0,0|before 2,3|after 2,3|down", "click|up"},
      {"always an editor", GridOptionBit(qgoAlwaysShowEditor), false, false, 2, 3,
       "leave 0,0|before 2,3|ShowEditor|after 2,3|click|down", "click|up"},
      {"the current cell", 0, false, false, 0, 0, "down", "click|ShowEditor|up"},
      {"refused", 0, true, false, 2, 3, "leave 0,0|before 2,3|after 0,0", "click|up"},
      {"second press of a double click", 0, false, true, 2, 3, "dblclick|down", "ShowEditor|up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MouseFixture f;
    f.grid->SetOptions(f.grid->Options() | c.options);
    f.grid->SetFocusCell(0, 0);
    if (c.refuse) f.RefuseRow = c.row, f.RefuseCol = c.col;
    if (c.twice) f.Click(c.row, c.col);
    f.Take();
    f.Press(c.row, c.col);
    EXPECT_EQ(f.Take(), c.pressed);
    f.Release(c.row, c.col);
    EXPECT_EQ(f.Take(), c.released);
    EXPECT_EQ(f.Focus(), c.refuse ? "0,0" : std::to_string(c.row) + "," + std::to_string(c.col));
  }
}

TEST(GridMousePress, RightClicksShiftClicksAndFixedCells) {
  MouseFixture f;
  f.grid->SetFocusCell(1, 1);
  f.Take();
  f.Click(5, 4, mbRight);
  EXPECT_EQ(f.Take(), "leave 1,1|before 5,4|after 5,4|down|click|up");
  EXPECT_EQ(f.grid->DragState(), gsNormal);

  f.grid->SelectCells(1, 1, 3, 3);
  f.Take();
  f.Click(2, 2, mbRight);
  EXPECT_EQ(f.Take(), "click|up");
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 3, 3}));
  EXPECT_EQ(f.Focus(), "1,1");

  f.Click(7, 2, mbLeft, TShiftState{ssShift});
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 7, 2}));
  EXPECT_EQ(f.Focus(), "1,1");

  f.grid->Cells(9, 1)->SetFixCell(true);
  f.Take();
  f.Click(9, 1);
  EXPECT_EQ(f.Focus(), "1,1");
  EXPECT_EQ(f.Take(), "down|click|up");
  f.grid->SetDesignerCopy(true);
  f.Click(9, 1);
  EXPECT_EQ(f.Focus(), "9,1");
}

TEST(GridMousePress, ALeftPressStartsASelectingDragWithItsTimer) {
  MouseFixture f;
  f.grid->SetFocusCell(0, 0);
  f.Press(1, 1);
  EXPECT_EQ(f.grid->DragState(), gsSelecting);
  EXPECT_TRUE(f.SelectTimerRuns());
  f.Release(1, 1);
  EXPECT_EQ(f.grid->DragState(), gsNormal);
  EXPECT_FALSE(f.SelectTimerRuns());

  f.Press(1, 1);
  f.Release(3, 2);
  EXPECT_EQ(f.grid->DragState(), gsSelection);
  f.Take();
  f.Press(4, 4, mbRight);  // after a drag selection only the left button is heard
  EXPECT_EQ(f.Take(), "");
  EXPECT_EQ(f.Focus(), "1,1");
  f.Release(4, 4, mbRight);

  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoMultiSelect));
  f.Press(2, 2);
  EXPECT_FALSE(f.SelectTimerRuns());
  f.Release(2, 2);
}

TEST(GridMousePress, ClickingACellWhileAFormulaIsTypedHandsOnItsReference) {
  MouseFixture f;
  f.grid->SetFocusCell(0, 0);
  f.driver.focus(f.grid);
  f.grid->SetEditing(true);
  f.mouseSide.Editor = QStringLiteral("=A1+");
  f.Take();
  f.Click(2, 1);
  f.Click(4, 2);
  EXPECT_EQ(f.Take(), "reference B3|click|up|reference C5|click|up");
  EXPECT_EQ(f.Focus(), "0,0");

  f.mouseSide.Editor = QStringLiteral("12");  // no formula: the editor closes, the focus moves
  f.Click(2, 1);
  EXPECT_EQ(f.Take(), "leave 0,0|before 2,1|after 2,1|down|click|up");
  EXPECT_FALSE(f.grid->Editing());
}

// The editor stays open while a formula is typed: a disabled one lets presses through to the
// grid, which ignores them; an in-cell button pressed meanwhile marks the editor's own button.
TEST(GridMousePress, TheOpenEditorWhileAFormulaIsTyped) {
  MouseFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  f.grid->Cells(4, 2)->SetCellType(ctCombo);
  f.grid->SetFocusCell(0, 0);
  f.driver.focus(f.grid);
  f.grid->SetEditing(true);
  f.mouseSide.Editor = QStringLiteral("=A1+");
  TPanel editor(nullptr);
  editor.SetEnabled(false);
  editor.SetParent(f.grid);
  // It stands for the grid's own editor, which is no application's control.
  f.grid->RemoveUserControl(&editor);
  editor.SetBoundsRect(f.grid->GetCellRect(2, 1));
  f.mouseSide.Control = &editor;
  f.Take();
  f.Click(2, 1);
  EXPECT_EQ(f.Take(), "click|up");  // no reference, no OnMouseDown
  const TRect combo = f.grid->GetCellRect(4, 2);
  f.driver.click(f.grid, combo.Right - 3, combo.Top + 4);
  EXPECT_EQ(f.Take(), "reference C5|list button down|list button up|pick list 4,2");
  f.mouseSide.Control = nullptr;
}

}  // namespace
}  // namespace qel::testing
