// Text, name and check state: the writes that reach editors, data fields, formulas, the name
// table and the grid's change events.
#include <gtest/gtest.h>

#include "FakeGrid.h"
#include "foundation/QelConsts.h"
#include "platform/core/SysUtils.h"

namespace qel::testing {
namespace {

// Records the grid's change events in order.
struct EventLog {
  // Both handlers append to this one list, so a comparison checks the order between the two kinds
  // of event as well as their number.
  QStringList Events;
  // The handlers capture this, so the log must stay alive and in place for as long as the grid can
  // still fire them.
  void Hook(FakeGrid& grid) {
    grid.OnChangeEvent = [this](TObject*, int row, int col) {
      Events << QStringLiteral("Change %1,%2").arg(row).arg(col);
    };
    grid.OnUpdateDataEvent = [this](TObject*, int row, int col) {
      Events << QStringLiteral("UpdateData %1,%2").arg(row).arg(col);
    };
  }
};

TEST(CellText, EventsFireOnceAfterARealChange) {
  FakeGrid grid(3, 3);
  EventLog events;
  events.Hook(grid);
  TCellInfo& cell = *grid.Cells(1, 2);
  cell.SetText("abc");
  // Writing the same text again must add nothing: the list still holds one pair of events and the
  // log one UpdateCell entry.
  cell.SetText("abc");
  EXPECT_EQ(events.Events, (QStringList{"Change 1,2", "UpdateData 1,2"}));
  EXPECT_EQ(grid.CountLog("UpdateCell 1,2"), 1);
  EXPECT_FALSE(cell.HasRecord()) << "a plain text needs no attribute record";
}

TEST(CellText, DeferredEventsArePostedWithRowAndColumn) {
  FakeGrid grid(3, 3);
  EventLog events;
  events.Hook(grid);
  // With this flag set the write calls no handler directly. It queues two messages instead, each
  // carrying row 2 and then column 1, and the vector comparison fixes their order too.
  grid.PostEventsFlag = true;
  grid.Cells(2, 1)->SetText("x");
  EXPECT_TRUE(events.Events.isEmpty());
  const std::vector<PostedMessage> expected = {{WM_USER + 115, 2, 1}, {WM_USER + 118, 2, 1}};
  EXPECT_EQ(grid.Posted, expected);
}

TEST(CellText, LoadingGridFiresNothing) {
  FakeGrid grid(3, 3);
  EventLog events;
  events.Hook(grid);
  // Loading silences the events but not the write itself, so the text must still be readable
  // afterwards.
  grid.LoadingFlag = true;
  grid.Cells(0, 0)->SetText("x");
  EXPECT_TRUE(events.Events.isEmpty());
  EXPECT_EQ(grid.Cells(0, 0)->Text(), "x");
}

TEST(CellText, FormulasRegisterEvaluateAndUnregister) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetText("=A1+1");
  EXPECT_EQ(grid.FormulaCells, std::vector<TCellInfo*>{&cell});
  EXPECT_EQ(grid.CountLog("AddFormulaCellList 0,0 =A1+1"), 1);
  EXPECT_EQ(cell.FormulaValue(), Variant(42));
  EXPECT_EQ(grid.CountLog("UpdateFormulaFromCell 0,0"), 1);

  // Plain text over a formula takes the cell off the formula list. The logged removal carries the
  // old text, =A1+1, not the new one.
  cell.SetText("plain");
  EXPECT_TRUE(grid.FormulaCells.empty());
  EXPECT_EQ(grid.CountLog("DeleteFormulaCellList 0,0 =A1+1"), 1);

  // A doubled equals sign does not make a formula, so the cell stays unregistered.
  cell.SetText("==A1");
  EXPECT_TRUE(grid.FormulaCells.empty());

  // A count of 1 stands for an open update. The log is cleared next because the first formula has
  // already left an UpdateFormulaFromCell entry that would spoil the zero counts. The count is not
  // lowered again here, so only the deferral is tested.
  grid.UpdateCountValue = 1;
  grid.ClearLog();
  cell.SetText("=B2");
  EXPECT_EQ(grid.CountLog("EvaluateFormula 0,0 =B2"), 0) << "evaluated when the update ends";
  EXPECT_EQ(grid.CountLog("UpdateFormulaFromCell 0,0"), 0);
}

TEST(CellText, OpenEditorShowsAndKeepsTheText) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 1);
  cell.SetText("stored");
  // The editor text differs from the stored text on purpose, so the result of Text() shows which
  // of the two was read.
  grid.OpenEditor(gekMask, 1, 1, "typed so f");
  EXPECT_EQ(cell.Text(), "typed so f");
  grid.EditorLoadingFlag = true;
  EXPECT_EQ(cell.Text(), "stored") << "the editor is being filled from the cell";
  grid.EditorLoadingFlag = false;
  cell.SetText("new");
  EXPECT_EQ(grid.EditorText(gekMask), "new");
  EXPECT_EQ(grid.SavedEditText, "new");
}

TEST(CellText, SortedColumnForgetsItsSortMark) {
  FakeGrid grid(3, 3);
  // The mark is on column 2 and the write goes to row 0 of that column, which resets the mark to
  // -1 and invalidates the title panel once.
  grid.SortedColValue = 2;
  grid.Cells(0, 2)->SetText("z");
  EXPECT_EQ(grid.SortedColValue, -1);
  EXPECT_EQ(grid.CountLog("InvalidateColumnTitlePanel"), 1);
}

TEST(CellText, BoundFieldsAreWrittenWhenModifiable) {
  FakeGrid grid(3, 3);
  FakeField master;
  grid.MasterFields[{0, 0}] = &master;
  grid.Cells(0, 0)->SetText("m");
  EXPECT_EQ(master.Text, "m");
  EXPECT_EQ(grid.Cells(0, 0)->Text(), "m") << "read back from the field";

  FakeField body;
  grid.ColumnFields[1] = &body;
  // The cell at row 2, column 1 belongs to record 7 while record 3 is active. The write therefore
  // has to move to 7, set the text, post it and return to 3.
  grid.BodyRecords[{2, 1}] = 7;
  grid.ActiveRecordValue = 3;
  grid.Cells(2, 1)->SetText("b");
  EXPECT_TRUE(grid.Log.contains("SetFieldText record 7 b"));
  EXPECT_TRUE(grid.Log.contains("PostField")) << "the moved-to record is saved";
  EXPECT_EQ(grid.ActiveRecordValue, 3);

  FakeField locked;
  // A field that refuses changes keeps its old text, and the new text lands in the cell's own
  // storage. StoredText() is used to look at that storage.
  locked.CanModify = false;
  locked.Text = "old";
  grid.MasterFields[{1, 0}] = &locked;
  grid.Cells(1, 0)->SetText("new");
  EXPECT_EQ(locked.Text, "old");
  EXPECT_EQ(grid.Cells(1, 0)->StoredText(), "new");
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(CellName, DuplicateNameIsRefusedInAnyLetterCase) {
  FakeGrid grid(3, 3);
  grid.Cells(0, 0)->SetName("total");
  TCellInfo& other = *grid.Cells(1, 1);
  other.SetName("TOTAL");
  EXPECT_EQ(other.Name(), "");
  ASSERT_EQ(grid.MessageBoxes.size(), 1u);
  EXPECT_EQ(grid.MessageBoxes[0].first,
            qel::Format(LoadResString(SDuplicateCellName), {QStringLiteral("TOTAL")}));
  // The equality above builds its expected text with the same Format call, so it would also pass
  // if the name were dropped on both sides. This line checks the name itself.
  EXPECT_TRUE(grid.MessageBoxes[0].first.contains("TOTAL"));
  EXPECT_EQ(grid.MessageBoxes[0].second, LoadResString(SErrorCaption));
  EXPECT_EQ(grid.CountLog("MessageBox 64"), 1);

  grid.Cells(0, 0)->SetName("TOTAL");
  EXPECT_EQ(grid.Cells(0, 0)->Name(), "total") << "its own name in another case is refused too";
}

TEST(CellName, RenameMovesTheTableEntry) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetName("first");
  cell.SetName("second");
  void* found = nullptr;
  // The old entry has to disappear on a rename, or the name would stay taken. The lookups use
  // upper case although the names were set in lower case.
  EXPECT_FALSE(grid.CellNames()->Find("FIRST", found));
  ASSERT_TRUE(grid.CellNames()->Find("SECOND", found));
  EXPECT_EQ(static_cast<TCellNameBlock*>(found)->Cell, &cell);
  // An empty name removes the entry altogether, which leaves "first" free for another cell below.
  cell.SetName("");
  EXPECT_EQ(grid.CellNames()->Count(), 0);
  grid.Cells(1, 1)->SetName("first");
  EXPECT_EQ(grid.Cells(1, 1)->Name(), "first");
}

TEST(CellName, LoadingCellTakesTheNameOver) {
  FakeGrid grid(3, 3);
  TCellInfo& holder = *grid.Cells(0, 0);
  holder.SetName("Abc");
  TCellInfo& loaded = *grid.Cells(2, 2);
  // While a cell is loading, a clashing name is not refused: the earlier holder loses it without a
  // message box, and the table entry points to the loading cell.
  loaded.SetLoading(true);
  loaded.SetName("ABC");
  loaded.SetLoading(false);
  EXPECT_EQ(loaded.Name(), "ABC");
  EXPECT_EQ(holder.Name(), "");
  EXPECT_TRUE(grid.MessageBoxes.empty());
  void* found = nullptr;
  ASSERT_TRUE(grid.CellNames()->Find("ABC", found));
  EXPECT_EQ(static_cast<TCellNameBlock*>(found)->Cell, &loaded);
}

// ---------------------------------------------------------------------------------------------
// Check state

TEST(CellChecked, OnlyCheckBoxesRepaintAndFire) {
  FakeGrid grid(3, 3);
  EventLog events;
  events.Hook(grid);
  TCellInfo& radio = *grid.Cells(0, 0);
  radio.SetCellType(ctRadioButton);
  // Clearing here keeps anything logged by the type change out of the UpdateCell count.
  grid.ClearLog();
  radio.SetChecked(true);
  EXPECT_TRUE(radio.Checked());
  EXPECT_TRUE(events.Events.isEmpty());
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 0);

  TCellInfo& box = *grid.Cells(0, 1);
  box.SetCellType(ctCheckBox);
  box.SetChecked(true);
  box.SetChecked(true);
  EXPECT_EQ(events.Events, (QStringList{"Change 0,1", "UpdateData 0,1"}));
}

TEST(CellChecked, TextFieldWithCheckedTextsDecides) {
  FakeGrid grid(3, 3);
  FakeField field;
  field.Text = "Y";
  grid.MasterFields[{1, 1}] = &field;
  TCellInfo& cell = *grid.Cells(1, 1);
  cell.SetValueChecked("Y");
  cell.SetValueUnChecked("N");
  EXPECT_TRUE(cell.Checked());
  field.Text = "N";
  EXPECT_FALSE(cell.Checked());
  // Checking the cell writes its checked text, "Y", to the field, and also leaves the stored flag
  // set for the last step.
  cell.SetChecked(true);
  EXPECT_EQ(field.Text, "Y");

  cell.SetValueUnChecked("Y");  // equal texts: the stored flag answers
  field.Text = "anything";
  EXPECT_TRUE(cell.Checked());
}

TEST(CellChecked, BooleanBodyFieldIsReadOnItsRecord) {
  FakeGrid grid(3, 3);
  FakeField field;
  field.Kind = fkBoolean;
  field.Boolean = true;
  grid.ColumnFields[0] = &field;
  // Row 2 maps to record 4, yet the active record must read 0 after both the read and the write.
  grid.BodyRecords[{2, 0}] = 4;
  EXPECT_TRUE(grid.Cells(2, 0)->Checked());
  grid.Cells(2, 0)->SetChecked(false);
  EXPECT_FALSE(field.Boolean);
  EXPECT_EQ(grid.ActiveRecordValue, 0);
}

}  // namespace
}  // namespace qel::testing
