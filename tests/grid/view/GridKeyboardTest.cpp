// The grid worked with the keyboard: key presses move the focus cell through the table.
#include <gtest/gtest.h>

#include "TableChecks.h"
#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "platform/services/MessageBoxes.h"

namespace qel::testing {

namespace {

// Presses keys on a small grid through the test driver and checks the outcome: the focus cell, the
// selection, the scroll position, the events fired and the calls recorded in the side object's
// Log. The fixtures build on one another: a bare 4 x 4 grid that holds the keyboard focus, then
// one with the default rights that sums up a key's effects as text, then one whose rows are bound
// to a data set described by flags. Loops over cases build a new fixture for each, so options,
// focus and log do not carry over. A test that reads the log sets the grid up first, clears the
// log and then sends the key, or the setup's own calls would be counted as well.
constexpr TQelGridOptions Wrap = GridOptionBit(qgoAutoNextRowCol);
// Both rights together, because Down on the last row appends only while the grid may also be
// edited: DownOnTheLastRowAppendsWhenTheGridMay takes qgoEditing away again and the row count
// stays at 5.
constexpr TQelGridOptions Append = GridOptionBit(qgoCanAppend) | GridOptionBit(qgoEditing);

// Starts with wrapping, appending and the editing right switched off, so that a move past an edge
// simply stays put. A test that needs one of them adds the bits back to Options() itself.
struct KeyFixture : BasicGridFixture<TOpsGrid> {
  KeyFixture() {
    grid->SetRows(4);
    grid->SetCols(4);
    grid->SetOptions(grid->Options() & ~(Wrap | Append));
    driver.focus(grid);
  }
  // Puts the focus on the cell directly, sends one key and returns where the focus ended as
  // "row,col". The result depends on the options and handlers set before the call, and the focus
  // stays where the key left it for the next step of the test.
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
  // Wrapping goes on to the next line and searches it for a cell that can take the focus. Down
  // from 3,1 leaves the last row for column 2, passes 0,2 (fixed) and 1,2 (hidden) and stops on
  // 2,2. Right from 0,3 passes over the whole of hidden row 1 and stops on 2,0.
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
    // The obstacles shared by the cases: row 1 has no height and so is hidden, 3,1 owns a merged
    // area that covers 3,2, and 0,2 is fixed. The expected cells in the table hold for this layout
    // alone.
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
  // The first Down added row 4 and moved the focus onto it. With the editing right gone but
  // qgoCanAppend still set, Down on this new last row must leave both the focus and the count of 5
  // alone.
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoEditing));
  EXPECT_EQ(f.At(4, 2, VK_DOWN), QStringLiteral("4,2"));
  EXPECT_EQ(f.grid->Rows(), 5);
}

TEST(GridKeys, ARefusedCellIsPassedOverAndTheMoveFiresInOrder) {
  KeyFixture f;
  QStringList events;
  // The order of the events is what is compared here, so deferral is switched off before any
  // handler is attached.
  f.grid->SetDeferEvents(false);
  f.grid->OnLeaveCell = [&](TObject*, int r, int c) { events << QStringLiteral("leave %1,%2").arg(r).arg(c); };
  f.grid->OnBeforeEnterCell = [&](TObject*, int r, int c, bool& can) {
    events << QStringLiteral("before %1,%2").arg(r).arg(c);
    // Row 2 alone is refused, so Down from row 1 has to look past it and land on row 3.
    can = r != 2;
  };
  f.grid->OnAfterEnterCell = [&](TObject*, int r, int c) { events << QStringLiteral("after %1,%2").arg(r).arg(c); };
  EXPECT_EQ(f.At(0, 0, VK_DOWN), QStringLiteral("1,0"));
  // The first Down has logged its own move onto 1,0; dropping that leaves just the events of the
  // move from 1,0 to 3,0.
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
  // Tab is held down while the grid is asked twice what keys it wants, and released at the end of
  // the test.
  f.driver.keyDown(VK_TAB);
  // A dialog uses Tab to go to the next control unless the focused one answers DLGC_WANTTAB. On
  // the last shown cell the grid leaves that flag out, so Tab can leave; from 2,2, where there are
  // still cells to visit, it claims the key.
  EXPECT_EQ(f.grid->Perform(WM_GETDLGCODE, VK_TAB, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  f.grid->PlaceFocus(2, 2);
  EXPECT_EQ(f.grid->Perform(WM_GETDLGCODE, VK_TAB, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
  f.driver.keyUp(VK_TAB);
}


constexpr TQelGridOptions Bit(TQelGridOption option) { return GridOptionBit(option); }

// Calls every move or table change makes on its way, beside what a key hands on.
bool Bookkeeping(const QString& call) {
  // Whole entries are compared, so "HideEditor" is dropped while "Edit" or "ShowEditorChar a" is
  // kept. A call added here disappears from the expected texts of both KeyTable and
  // DataSetBranches.
  return call == "SelectRow" || call == "HideEditor" || call == "ShowBlob" ||
         call == "HideCustomCopyPanel";
}

// A 4 x 4 grid with the focus on 1,1 and every keyboard right but the delete question.
struct CommandFixture : KeyFixture {
  CommandFixture() {
    // Replaces the options the base fixture chose, which brings editing and appending back.
    // Without qgoConfirmDelete, Ctrl+Delete removes the row at once instead of stopping at a
    // message box.
    grid->SetOptions(TCustomQelGrid::DefaultOptions & ~(Wrap | Bit(qgoConfirmDelete)));
    grid->PlaceFocus(1, 1);
    side.Log.clear();
  }
  // What a key did: the calls handed on, then the table's rows, the focus and the selection
  // where they changed.
  QString Press(WORD key, TShiftState shift = {}) {
    driver.key(key, shift);
    QStringList done;
    for (const QString& call : side.Log)
      if (!Bookkeeping(call)) done << call;
    // The text names departures from the fixture's start: 4 rows, focus on 1,1, nothing selected.
    // An empty text therefore means the key had no effect worth reporting. The numbers are fixed,
    // so call this once per fixture and not on a grid given another row count or focus.
    if (grid->Rows() != 4) done << QStringLiteral("rows %1").arg(grid->Rows());
    if (grid->FocusRow() != 1 || grid->FocusCol() != 1)
      done << QStringLiteral("focus %1,%2").arg(grid->FocusRow()).arg(grid->FocusCol());
    const TGridRect sel = grid->Selection();
    // A Top of -1 means there is no selection, so nothing is added for it.
    if (sel.Top != -1)
      done << QStringLiteral("sel %1,%2,%3,%4").arg(sel.Top).arg(sel.Left).arg(sel.Bottom).arg(sel.Right);
    return done.join(u'|');
  }
};

TEST(GridKeys, KeyTable) {
  struct Case {
    // For letters the virtual-key code equals the code of the capital, so 'C' serves as the key
    // itself.
    WORD key;
    TShiftState shift;
    // Option bits taken away from the fixture's set for this case; 0 leaves all its rights in
    // place.
    TQelGridOptions off;
    bool editing;
    const char* expected;
  };
  // Rows that differ in one right show what falls back to what. Insert gives "rows 5|focus 2,1";
  // without qgoCanInsert it appends instead, "rows 5|focus 4,1"; without qgoCanAppend as well it
  // does nothing. Likewise Shift+Right selects 1,1 to 1,2, but without qgoMultiSelect it moves the
  // focus like a plain arrow. Escape gives up the cell's edit while the editor is open, and the
  // data source's edit when it is not.
  const Case cases[] = {
      {'C', {ssCtrl}, 0, false, "CopyToClipBoard"},
      {'C', {ssCtrl, ssShift}, 0, false, ""},
      {'C', {ssCtrl}, Bit(qgoCanCopy), false, ""},
      {'X', {ssCtrl}, 0, false, "CutToClipBoard"},
      {'X', {ssCtrl}, Bit(qgoEditing), false, ""},
      {'V', {ssCtrl}, 0, false, "PasteFromClipBoard 0"},
      {'V', {ssCtrl}, Bit(qgoEditing), false, ""},
      {'V', {ssCtrl, ssAlt}, 0, false, ""},
      {'F', {ssCtrl}, 0, false, "ShowFindDialog"},
      {'A', {ssCtrl}, 0, false, "sel 0,0,3,3"},
      {'A', {ssCtrl}, Bit(qgoCanSelectAll), false, ""},
      {'A', {}, 0, false, "ShowEditorChar a"},
      {VK_F2, {}, 0, false, "Edit"},
      {VK_F2, {ssShift}, 0, false, "Edit"},
      {VK_F2, {}, 0, true, ""},
      {VK_DELETE, {}, 0, false, "DeleteSelection"},
      {VK_DELETE, {ssShift}, 0, false, ""},
      {VK_DELETE, {ssCtrl}, 0, false, "rows 3"},
      {VK_DELETE, {ssCtrl}, Bit(qgoCanDelete), false, ""},
      {VK_DELETE, {ssCtrl}, Bit(qgoEditing), false, ""},
      {VK_INSERT, {}, 0, false, "rows 5|focus 2,1"},
      {VK_INSERT, {ssAlt}, 0, false, "rows 5|focus 2,1"},
      {VK_INSERT, {ssShift}, 0, false, "rows 5|focus 2,1"},
      {VK_INSERT, {}, Bit(qgoCanInsert), false, "rows 5|focus 4,1"},
      {VK_INSERT, {}, Bit(qgoCanInsert) | Bit(qgoCanAppend), false, ""},
      {VK_INSERT, {}, Bit(qgoEditing), false, ""},
      {VK_ESCAPE, {}, 0, false, "CancelCellDataSet|CancelDataSourceEdit"},
      {VK_ESCAPE, {}, 0, true, "RestoreEditStart|CancelCellDataSet"},
      {VK_RIGHT, {ssShift}, 0, false, "sel 1,1,1,2"},
      {VK_RIGHT, {ssShift}, Bit(qgoMultiSelect), false, "focus 1,2"},
      {VK_RIGHT, {ssCtrl}, 0, false, "focus 1,2"},
      {VK_DOWN, {ssShift}, 0, false, "sel 1,1,2,1"},
      {VK_TAB, {ssShift}, 0, false, "focus 1,0"},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    f.grid->SetOptions(f.grid->Options() & ~c.off);
    f.grid->SetEditing(c.editing);
    EXPECT_EQ(f.Press(c.key, c.shift).toStdString(), c.expected)
        << c.key << " shift " << c.shift.Contains(ssShift) << c.shift.Contains(ssCtrl) << c.shift.Contains(ssAlt) << " off " << c.off << " editing " << c.editing;
  }
}

TEST(GridKeys, CtrlDeleteAsksBeforeItRemovesTheRow) {
  for (const int answer : {IDCANCEL, IDOK}) {
    CommandFixture f;
    f.grid->SetOptions(f.grid->Options() | Bit(qgoConfirmDelete));
    // The box service is reached through a function and keeps its log and scripted answers between
    // calls. It is emptied before and after each answer so that exactly one box is counted per
    // round and nothing is left for later tests.
    MessageBoxService().Reset();
    MessageBoxService().ScriptAnswers({answer});
    f.driver.key(VK_DELETE, {ssCtrl});
    // Has to stop the test on failure, since the next line reads entry 0 and an empty log has
    // none.
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    const TMessageBoxRecord& box = MessageBoxService().Log()[0];
    EXPECT_EQ(box.Text, QStringLiteral("确定要删除这行数据？"));
    EXPECT_EQ(box.Caption, QStringLiteral("提示"));
    EXPECT_EQ(box.Flags, 0x41u);
    EXPECT_EQ(f.grid->Rows(), answer == IDOK ? 3 : 4) << answer;
    MessageBoxService().Reset();
  }
}

TEST(GridKeys, ShiftArrowStretchesTheSelectionPastWholeMergedAreas) {
  struct Case {
    const char* what;
    int row, col;
    std::vector<WORD> keys;
    const char* expected;  // the selection, then the focus
  };
  // The selection runs from the focus cell, which stays put, and grows until no merged area is
  // cut. From 1,1 one Down reaches row 2, meets the area over 2,1 to 3,2 and becomes 1,1,3,2. The
  // next Down must go on from the area's far edge to row 4; a step counted from row 2 would end on
  // row 3, still inside the area, and change nothing.
  const Case cases[] = {
      {"down over the area in one press", 1, 1, {VK_DOWN}, "1,1,3,2 @1,1"},
      {"down again leaves the area", 1, 1, {VK_DOWN, VK_DOWN}, "1,1,4,2 @1,1"},
      {"down from the area's owner", 2, 1, {VK_DOWN}, "2,1,4,2 @2,1"},
      {"up into the area, then past it", 4, 1, {VK_UP, VK_UP}, "1,1,4,2 @4,1"},
      {"right into the area, then past it", 2, 0, {VK_RIGHT, VK_RIGHT}, "2,0,3,3 @2,0"},
      {"down then up shrinks it back", 1, 1, {VK_DOWN, VK_UP}, "1,1,1,1 @1,1"},
      {"left at the edge selects nothing", 0, 0, {VK_LEFT}, "-1,-1,-1,-1 @0,0"},
  };
  for (const Case& c : cases) {
    KeyFixture f;
    // Six rows leave free rows both above and below the area in rows 2 and 3, so the selection can
    // pass it in either direction.
    f.grid->SetRows(6);
    f.grid->MergeCells(2, 1, 3, 2);
    f.grid->PlaceFocus(c.row, c.col);
    for (const WORD key : c.keys) f.driver.key(key, {ssShift});
    const TGridRect s = f.grid->Selection();
    EXPECT_EQ(QStringLiteral("%1,%2,%3,%4 @%5,%6")
                  .arg(s.Top).arg(s.Left).arg(s.Bottom).arg(s.Right)
                  .arg(f.grid->FocusRow()).arg(f.grid->FocusCol())
                  .toStdString(),
              c.expected)
        << c.what;
  }
}

TEST(GridKeys, ARefusedMoveLeavesFocusAndSelectionAsTheyWere) {
  KeyFixture f;
  f.grid->SetDeferEvents(false);
  f.grid->PlaceFocus(1, 0);
  // Selects 1,0 to 1,1 before the handlers are attached, so that there is a selection the refused
  // Down could wrongly clear and its making is not logged.
  f.driver.key(VK_RIGHT, {ssShift});
  QStringList events;
  int asked = 0;
  f.grid->OnLeaveCell = [&](TObject*, int r, int c) { events << QStringLiteral("leave %1,%2").arg(r).arg(c); };
  f.grid->OnBeforeEnterCell = [&](TObject*, int r, int c, bool& can) {
    events << QStringLiteral("before %1,%2").arg(r).arg(c);
    can = ++asked == 1;  // the search may look at the cell; the move itself is refused
  };
  f.grid->OnAfterEnterCell = [&](TObject*, int r, int c) { events << QStringLiteral("after %1,%2").arg(r).arg(c); };
  f.driver.key(VK_DOWN);
  // The leave event comes before the final question, so a handler may see a cell left although the
  // focus stays there. What marks a completed move is the after event, which is missing here.
  EXPECT_EQ(events.join(u'|'), QStringLiteral("before 2,0|leave 1,0|before 2,0"));
  EXPECT_EQ(f.grid->FocusRow(), 1);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 0, 1, 1}));
}

TEST(GridKeys, EnterFollowsMoveDirEnter) {
  struct Case {
    TMoveDirectory dir;
    bool editing;
    TCellType type;
    const char* expected;  // Edit called, the editor still open, the focus, a check box checked
  };
  // An open memo or rich edit keeps Enter for itself, so the editor stays open and the focus stays
  // put, whereas a plain edit cell closes its editor and follows the direction. With mdNone there
  // is nowhere to go: Enter calls Edit on a closed cell, which also ticks a check box, and closes
  // an open plain editor.
  const Case cases[] = {
      {mdBottom, false, ctEdit, "@2,1"},
      {mdRight, false, ctEdit, "@1,2"},
      {mdTop, false, ctEdit, "@0,1"},
      {mdLeft, false, ctEdit, "@1,0"},
      {mdBottom, true, ctEdit, "@2,1"},
      {mdBottom, true, ctMemo, "editing|@1,1"},
      {mdNone, false, ctEdit, "Edit|@1,1"},
      {mdNone, true, ctEdit, "@1,1"},
      {mdNone, true, ctRichEdit, "editing|@1,1"},
      {mdNone, false, ctCheckBox, "Edit|@1,1|checked"},
  };
  for (const Case& c : cases) {
    KeyFixture f;
    f.grid->PlaceFocus(1, 1);
    f.grid->Cells(1, 1)->SetCellType(c.type);
    f.grid->SetMoveDirEnter(c.dir);
    f.grid->SetEditing(c.editing);
    f.side.Log.clear();
    f.driver.key(VK_RETURN);
    QStringList done;
    // On a string list contains() matches whole entries, so a logged "HideEditor" does not pass
    // for "Edit".
    if (f.side.Log.contains("Edit")) done << "Edit";
    if (f.grid->Editing()) done << "editing";
    done << QStringLiteral("@%1,%2").arg(f.grid->FocusRow()).arg(f.grid->FocusCol());
    if (f.grid->Cells(1, 1)->Checked()) done << "checked";
    EXPECT_EQ(done.join(u'|').toStdString(), c.expected) << c.dir << " " << c.editing << " " << c.type;
  }
  // Enter does not tick a check box that may not be edited.
  KeyFixture f;
  f.grid->PlaceFocus(1, 1);
  f.grid->Cells(1, 1)->SetCellType(ctCheckBox);
  f.grid->SetMoveDirEnter(mdNone);
  f.side.ReadOnlyCells = true;
  f.driver.key(VK_RETURN);
  EXPECT_FALSE(f.grid->Cells(1, 1)->Checked());
}

TEST(GridKeys, EnterOnTheLastRowNeverAppends) {
  KeyFixture f;
  // A value outside the accepted directions leaves the property as it was, here at mdBottom.
  f.grid->SetMoveDirEnter(static_cast<TMoveDirectory>(9));  // ignored: Enter still moves down
  EXPECT_EQ(f.grid->MoveDirEnter(), mdBottom);
  // Appending is allowed here, and Down on the last row would add a row; Enter moving down from
  // the same row must not.
  f.grid->SetOptions(f.grid->Options() | Append);
  f.grid->PlaceFocus(3, 0);
  f.driver.key(VK_RETURN);
  EXPECT_EQ(f.grid->Rows(), 4);
  EXPECT_EQ(f.grid->FocusRow(), 3);
}

TEST(GridKeys, PageAndEndKeysScrollWhateverModifiersAreHeld) {
  for (const TShiftState shift : {TShiftState{}, TShiftState{ssShift}, TShiftState{ssCtrl}}) {
    KeyFixture f;
    // Enough rows that the table is far taller than the window and there is something to scroll.
    f.grid->SetRows(100);
    f.grid->PlaceFocus(1, 1);
    f.driver.key(VK_NEXT, shift);
    // Kept so that End can be shown to go further than a single page, not merely away from the
    // top.
    const int page = f.grid->Position(SB_VERT);
    EXPECT_GT(page, 0);
    f.driver.key(VK_END, shift);
    EXPECT_GT(f.grid->Position(SB_VERT), page);
    f.driver.key(VK_HOME, shift);
    EXPECT_EQ(f.grid->Position(SB_VERT), 0);
    // These keys move the view and nothing else: even with Shift held they select nothing, and the
    // focus stays on row 1 while it scrolls out of sight.
    EXPECT_EQ(f.grid->Selection(), TGridRect{});
    EXPECT_EQ(f.grid->FocusRow(), 1);
  }
}

TEST(GridKeys, EscBringsTheFocusCellBackIntoView) {
  KeyFixture f;
  f.grid->SetRows(100);
  f.grid->PlaceFocus(1, 1);
  for (int i = 0; i < 5; ++i) f.driver.scroll(f.grid, SB_VERT, SB_PAGEDOWN);
  // Makes sure the view has really moved; otherwise the cell would be visible from the start and
  // the checks after Escape would prove nothing.
  ASSERT_GT(f.grid->Position(SB_VERT), 0);
  f.driver.key(VK_ESCAPE);
  EXPECT_GE(f.grid->GetCellRect(1, 1).Top, 0);
  EXPECT_LE(f.grid->GetCellRect(1, 1).Bottom, f.grid->ClientHeight());
}

TEST(GridKeys, UpAndDownStepARadioCellsItems) {
  KeyFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetCellType(ctRadioButton);
  cell->Items()->Add("a");
  cell->Items()->Add("b");
  f.grid->PlaceFocus(1, 1);
  QStringList steps;
  for (const WORD key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP}) {
    f.driver.key(key);
    steps << QString::number(cell->ItemIndex());
  }
  // Three Downs, then three Ups over two items: the first Down picks item 0, the next item 1, and
  // the third stays there, as there is no item after it. Up returns to 0 and stays. The arrows are
  // used up by the cell even at either end, so the focus remains on row 1.
  EXPECT_EQ(steps.join(u' '), QStringLiteral("0 1 1 0 0 0"));
  EXPECT_EQ(f.grid->FocusRow(), 1);
  // With no item chosen, Up picks the first one just as Down does, rather than going below 0.
  cell->SetItemIndex(-1);
  f.driver.key(VK_UP);
  EXPECT_EQ(cell->ItemIndex(), 0);
  f.driver.key(VK_RETURN);  // Enter's Down moves on
  EXPECT_EQ(f.grid->FocusRow(), 2);
  // A cell that may not be edited keeps its item; the key moves on instead.
  f.side.ReadOnlyCells = true;
  f.grid->PlaceFocus(1, 1);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(cell->ItemIndex(), 0);
  EXPECT_EQ(f.grid->FocusRow(), 2);
}

TEST(GridKeys, TypingOpensTheEditorWhereTheCellTakesIt) {
  struct Case {
    const char* what;
    char16_t ch;
    TCellType type;
    bool fixed, designer, readOnly;
    bool opens;  // else the character goes to OnKeyPress
  };
  // The cases part at small differences: backspace opens the editor although character 1 does not,
  // and a fixed cell refuses typing except in the designer's copy.
  const Case cases[] = {
      {"a letter", u'x', ctEdit, false, false, false, true},
      {"backspace", u'\b', ctEdit, false, false, false, true},
      {"a control character", 1, ctEdit, false, false, false, false},
      {"a read-only cell", u'x', ctEdit, false, false, true, false},
      {"a check box", u'x', ctCheckBox, false, false, false, false},
      {"a fixed cell", u'x', ctEdit, true, false, false, false},
      {"a fixed cell of the designer's copy", u'x', ctEdit, true, true, false, true},
  };
  for (const Case& c : cases) {
    KeyFixture f;
    f.grid->MergeCells(1, 1, 2, 2);
    // Type and fixed state are set on 1,1, the owner, while the focus is put on covered 2,2. The
    // cases therefore hold only if the grid looks at the owner's settings when it decides.
    f.grid->Cells(1, 1)->SetCellType(c.type);
    f.grid->Cells(1, 1)->SetFixCell(c.fixed);
    f.grid->SetDesignerCopy(c.designer);
    f.side.ReadOnlyCells = c.readOnly;
    f.grid->PlaceFocus(2, 2);  // covered: typing goes to the area's owner
    QString pressed;
    f.grid->OnKeyPress = [&](TObject*, char16_t& key) { pressed += QChar(key); };
    f.side.Log.clear();
    f.driver.type(QString(QChar(c.ch)));
    const QStringList shown = f.side.Log.filter("ShowEditorChar");
    EXPECT_EQ(shown, c.opens ? QStringList{QStringLiteral("ShowEditorChar ") + QChar(c.ch)} : QStringList{})
        << c.what;
    // The character goes one way or the other: what opens the editor does not reach OnKeyPress,
    // and what does not open it arrives there unchanged.
    EXPECT_EQ(pressed, c.opens ? QString() : QString(QChar(c.ch))) << c.what;
  }
}

TEST(GridKeys, KeysGoToTheDroppedDownListAndSwallowedOnesAreSpentOnce) {
  KeyFixture f;
  f.grid->PlaceFocus(1, 1);
  f.grid->SetPopupListOpen(true);
  f.driver.key(VK_DOWN);
  // 40 is the code of VK_DOWN. The open list receives the key and the grid's own focus stays where
  // it was.
  EXPECT_EQ(f.side.Log.filter("PopupList"), QStringList{QStringLiteral("PopupListKeyDown 40")});
  EXPECT_EQ(f.grid->FocusRow(), 1);
  f.grid->SetPopupListOpen(false);
  // The mark swallows a single arrow: the first Down leaves the focus on row 1, the second moves
  // it to row 2.
  f.grid->SetSkipNextArrow(true);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.grid->FocusRow(), 1);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.grid->FocusRow(), 2);
  int pressed = 0;
  f.grid->OnKeyPress = [&](TObject*, char16_t&) { ++pressed; };
  // Swallows one Enter completely, both the OnKeyPress call and the step down. The second Enter
  // does both again, so the count becomes 1 and the focus reaches row 3.
  f.grid->SetSkipNextKeyPress(true);
  f.driver.key(VK_RETURN);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(f.grid->FocusRow(), 2);
  f.driver.key(VK_RETURN);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(f.grid->FocusRow(), 3);
}

// Rows 1..3 show records of a bound data set; row 4 is a footer.
struct BoundFixture : CommandFixture {
  BoundFixture() {
    grid->SetRows(5);
    grid->SetFooterRows(1);
    // The side object answers for the data set. The body rows given here must match the grid's
    // layout: row 0 lies above the records, 1 to 3 hold them, and footer row 4 is outside the
    // range.
    side.Bound = side.DataSetActive = true;
    side.FirstBodyRow = 1;
    side.LastBodyRow = 3;
    side.Log.clear();
  }
};

TEST(GridKeys, DataSetBranches) {
  struct Case {
    const char* what;
    int row;
    WORD key;
    TShiftState shift;
    bool canModify, pendingInsert, keepsInsert, atEOF, editing;
    const char* expected;  // the data calls, then the focus row
  };
  // Rows 1 to 3 act on records and row 4 does not. On the last record Down posts and then appends,
  // in that order, but a read-only set just lets the focus move on to the footer. An empty pending
  // insert is cancelled before the move to another record, going up only when the set is at its
  // end. On the footer Insert does nothing, while paste is still handed on even for a read-only
  // set, as no record is touched.
  const Case cases[] = {
      {"down on the last record appends one", 3, VK_DOWN, {}, true, false, false, false, false,
       "PostDataSet|AppendRecord|@3"},
      {"down on a read-only last record moves on", 3, VK_DOWN, {}, false, false, false, false, false,
       "@4"},
      {"down drops an empty insert", 3, VK_DOWN, {}, true, true, false, false, true,
       "RestoreEditStart|@3"},
      {"at the end of the data it keeps it", 3, VK_DOWN, {}, true, true, false, true, true, "@3"},
      {"down onto a record drops an empty insert", 1, VK_DOWN, {}, true, true, false, false, false,
       "CancelDataSet|MakeRowRecordCurrent 2|@2"},
      {"up drops it only at the end", 2, VK_UP, {}, true, true, false, false, false,
       "MakeRowRecordCurrent 1|@1"},
      {"up at the end drops it", 2, VK_UP, {}, true, true, false, true, false,
       "CancelDataSet|MakeRowRecordCurrent 1|@1"},
      {"insert on a record", 2, VK_INSERT, {}, true, false, false, false, false, "InsertRecord|@2"},
      {"insert on a read-only data set", 2, VK_INSERT, {}, false, false, false, false, false, "@2"},
      {"insert on the footer", 4, VK_INSERT, {}, true, false, false, false, false, "@4"},
      {"ctrl+delete a record", 2, VK_DELETE, {ssCtrl}, true, false, false, false, false, "DeleteRecord|@2"},
      {"paste into a read-only data set", 2, 'V', {ssCtrl}, false, false, false, false, false, "@2"},
      {"cut from a read-only data set", 2, 'X', {ssCtrl}, false, false, false, false, false, "@2"},
      {"paste on the footer", 4, 'V', {ssCtrl}, false, false, false, false, false, "PasteFromClipBoard 0|@4"},
  };
  for (const Case& c : cases) {
    BoundFixture f;
    // The focus is placed before the case's flags are set and the log is cleared after both, so
    // the calls compared come from the key alone and not from getting to the row.
    f.grid->PlaceFocus(c.row, 1);
    f.side.CanModify = c.canModify;
    f.side.PendingInsert = c.pendingInsert;
    f.side.KeepsInsert = c.keepsInsert;
    f.side.AtEOF = c.atEOF;
    f.grid->SetEditing(c.editing);
    f.side.Log.clear();
    f.driver.key(c.key, c.shift);
    QStringList done;
    for (const QString& call : f.side.Log)
      if (!Bookkeeping(call)) done << call;
    done << QStringLiteral("@%1").arg(f.grid->FocusRow());
    EXPECT_EQ(done.join(u'|').toStdString(), c.expected)
        << c.what;
  }
}


TEST(GridKeys, LeavingTheGridClosesTheEditorUnlessTheEditorTakesTheFocus) {
  for (const bool toEditor : {false, true}) {
    KeyFixture f;
    auto* other = new TQelGrid(&f.form);
    other->SetParent(&f.form);
    other->SetBounds(0, 310, 50, 50);
    // Passing the second grid's handle as the editor's window makes the same focus change count as
    // a move into the grid's own editor, which must not close it.
    if (toEditor) f.side.EditorWindow = other->Handle();
    f.grid->SetEditing(true);
    f.grid->SetPopupListOpen(true);
    f.driver.focus(other);
    EXPECT_EQ(f.grid->Editing(), toEditor) << toEditor;
    // The dropped-down list is closed in both cases, even when the editor stays open.
    EXPECT_EQ(f.side.Log.filter("CloseUp"), QStringList{"CloseUp 0"});
    // In one of the two cases the editor has just been closed, so it is opened again to give both
    // the same start. Coming back from a foreign control then updates the editor; coming back from
    // the editor itself does not.
    f.grid->SetEditing(true);
    f.side.Log.clear();
    f.driver.focus(f.grid);
    EXPECT_EQ(f.side.Log.contains("UpdateEdit"), !toEditor) << toEditor;
  }
}

TEST(GridKeys, FocusRepaintsTheSelectionAndClosesTheEditorsOfNestedGrids) {
  KeyFixture f;
  auto* inner = new TQelGrid(f.grid);
  inner->SetParent(f.grid);
  inner->SetBounds(100, 100, 80, 60);
  // Held as an application's control, the nested grid took the focus on arrival.
  f.driver.focus(f.grid);
  f.grid->PlaceFocus(0, 0);
  // Selects 0,0 to 0,1, so that there is a selection whose look depends on the focus.
  f.driver.key(VK_RIGHT, {ssShift});
  f.grid->SetEditing(true);
  // Lets the paints still pending from the setup happen before the log is cleared; a WM_PAINT
  // found later is then due to the change of focus.
  f.driver.pump();
  f.driver.clearLog();
  f.driver.focus(inner);
  f.driver.pump();
  // A nested grid counts as elsewhere: giving it the focus closes the outer grid's editor although
  // it lies inside that grid.
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_FALSE(f.driver.messages(f.grid, {"WM_PAINT"}).isEmpty());
  inner->SetEditing(true);
  f.driver.clearLog();
  // The other direction: when the outer grid takes the focus back, it closes the editor still open
  // in the nested grid and paints itself again.
  f.driver.focus(f.grid);
  f.driver.pump();
  EXPECT_FALSE(inner->Editing());
  EXPECT_FALSE(f.driver.messages(f.grid, {"WM_PAINT"}).isEmpty());
}

}  // namespace
}  // namespace qel::testing
