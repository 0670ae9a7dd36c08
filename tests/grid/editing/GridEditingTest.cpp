// Opening the grid's editor as a user does it: F2, a typed character or the mouse on the focus
// cell. Which cells refuse, what the editor shows and where it lies.
#include <gtest/gtest.h>

#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// The grid's editing side, answering for the data binding and grouping that are not attached.
struct Editing : TGridEditing {
  using TGridEditing::TGridEditing;
  // Both flags answer for the whole grid, since the overrides below ignore row and column. A test
  // sets them before it sends the key or click they should influence.
  bool FieldReadOnly = false;
  bool GroupRow = false;
  bool DataCellReadOnly(int, int) override { return FieldReadOnly; }
  bool CellIsReadOnly(int, int) override { return GroupRow; }
};

// A shown grid of 5 x 5 positions, 60 x 20 pixels each, with the focus on (1, 1).
struct EditFixture : SizedGridFixture {
  // The base class has already built the grid when this member is initialised, so it can be
  // dereferenced here.
  Editing editing{*grid};
  QStringList events;

  // The pump at the end lets work queued by focusing the grid and moving to (1, 1) finish before
  // the test body starts, so it doesn't mix with the test's own input.
  EditFixture() : SizedGridFixture(5, 5, 60, 20) {
    grid->SetNeighbours(&editing);
    grid->OnShowEditor = [this](TObject*, int r, int c) {
      events << QStringLiteral("show %1,%2").arg(r).arg(c);
    };
    grid->OnChangeEvent = [this](TObject*, int r, int c) {
      events << QStringLiteral("change %1,%2").arg(r).arg(c);
    };
    driver.focus(grid);
    grid->SetFocusCell(1, 1);
    driver.pump();
  }
  // The grid lives in the base class and outlives the editing member, so its pointer has to be
  // cleared here, before that member is destroyed.
  ~EditFixture() { grid->SetNeighbours(nullptr); }
  // This is the single-line editor whatever kind is in use. Tests that open a memo or rich text
  // cell must ask editorShows instead, which follows the current kind.
  TInplaceEditor* editor() { return editing.LineEditor(); }
  // Whether the editor of the current kind (line, memo or rich text) shows.
  bool editorShows() {
    // A null control and one without a window handle both count as not showing. The checks run in
    // this order so that the handle is read only once it exists.
    TWinControl* shown = editing.EditorControl();
    return shown && shown->HandleAllocated() && IsWindowVisible(shown->Handle());
  }
  // The key by itself leaves the editor closed, because the grid opens it from queued work.
  // Without the pump, every check after this call would see the state before opening.
  void f2() {
    driver.key(VK_F2);
    driver.pump();
  }
};

// Each row sets one combination of reasons to refuse, presses F2 and checks that the editing
// state, the visible window, CellCanEdit and the show event agree. An event that says writable
// overrides a read-only cell, column or field, and switched-off editing where a cell object
// exists. At an empty position with editing off it does not.
TEST(GridEditing, TheReadOnlyRuleDecidesWhetherF2OpensTheEditor) {
  enum Answer { None, ReadOnly, Writable };
  struct Row {
    const char* What;
    bool CellObject;      // the focus cell has a cell object
    TCellType Type;       // of the cell, or of the column without one
    bool OwnReadOnly;     // the cell's ReadOnly, or the column's without a cell object
    bool Editing;         // qgoEditing
    Answer Event;         // what OnGetReadOnly answers
    bool FieldReadOnly, GroupRow;
    // CellMade is whether (1, 1) has a cell object after F2. An empty position gets one even when
    // its column's ReadOnly then refuses the edit, but stays empty when the refusal comes from the
    // field, from switched-off editing or from a check box, radio or hyperlink column.
    bool Opens, CellMade;
  };
  const Row rows[] = {
      {"plain cell", true, ctEdit, false, true, None, false, false, true, true},
      {"empty position", false, ctEdit, false, true, None, false, false, true, true},
      {"read-only cell", true, ctEdit, true, true, None, false, false, false, true},
      {"read-only cell, event says writable", true, ctEdit, true, true, Writable, false, false, true, true},
      {"read-only column", false, ctEdit, true, true, None, false, false, false, true},
      {"read-only column, event says writable", false, ctEdit, true, true, Writable, false, false, true, true},
      {"event says read-only", true, ctEdit, false, true, ReadOnly, false, false, false, true},
      {"editing off, cell", true, ctEdit, false, false, None, false, false, false, true},
      {"editing off, cell, event says writable", true, ctEdit, false, false, Writable, false, false, true, true},
      {"editing off, empty position, event says writable", false, ctEdit, false, false, Writable, false, false, false, false},
      {"read-only field", true, ctEdit, false, true, None, true, false, false, true},
      {"read-only field, empty position", false, ctEdit, false, true, None, true, false, false, false},
      {"read-only field, event says writable", true, ctEdit, false, true, Writable, true, false, true, true},
      {"group row", true, ctEdit, false, true, None, false, true, false, true},
      {"check box cell", true, ctCheckBox, false, true, None, false, false, false, true},
      {"radio cell", true, ctRadioButton, false, true, None, false, false, false, true},
      {"check box column", false, ctCheckBox, false, true, None, false, false, false, false},
      {"radio column", false, ctRadioButton, false, true, None, false, false, false, false},
      {"hyperlink column", false, ctHyperLink, false, true, None, false, false, false, false},
      {"hyperlink cell", true, ctHyperLink, false, true, None, false, false, true, true},
  };
  for (const Row& r : rows) {
    // A new fixture for each row keeps cell objects, options and handlers of one row from leaking
    // into the next.
    EditFixture f;
    f.editing.FieldReadOnly = r.FieldReadOnly;
    f.editing.GroupRow = r.GroupRow;
    TQelColumn* column = f.grid->Columns(1);
    if (r.CellObject) {
      f.grid->Cells(1, 1)->SetCellType(r.Type);
      f.grid->Cells(1, 1)->SetReadOnly(r.OwnReadOnly);
    } else {
      // Without a cell object the settings go on the column. Touching Cells(1, 1) here would give
      // the position an object and defeat the rows that expect none.
      column->SetCellType(r.Type);
      column->SetReadOnly(r.OwnReadOnly);
    }
    const TQelGridOptions editing = GridOptionBit(qgoEditing);
    // The bit is set or cleared on its own, so the grid's other options keep their values.
    f.grid->SetOptions(r.Editing ? f.grid->Options() | editing : f.grid->Options() & ~editing);
    // None leaves the handler unassigned, so the grid's own rule stands. An assigned handler
    // overwrites ro whatever it held: Writable gives false, ReadOnly gives true.
    if (r.Event != None)
      f.grid->OnGetReadOnly = [&r](TObject*, int, int, bool& ro) { ro = r.Event == ReadOnly; };
    f.f2();
    EXPECT_EQ(f.grid->Editing(), r.Opens) << r.What;
    EXPECT_EQ(f.editorShows(), r.Opens) << r.What;
    // This is checked before CellCanEdit is asked, so nothing that call might do can affect the
    // result.
    EXPECT_EQ(f.grid->PeekCell(1, 1), r.CellMade) << r.What;
    EXPECT_EQ(f.grid->CellCanEdit(1, 1), r.Opens) << r.What;
    EXPECT_EQ(f.events.contains(QStringLiteral("show 1,1")), r.Opens) << r.What;
  }
}

TEST(GridEditing, ACoveredCellEditsTheOwnerOfItsMergedArea) {
  EditFixture f;
  // The area has (1, 1) as its owner and (2, 2) as its far corner, so the focus set below falls on
  // a covered position.
  f.grid->MergeCells(1, 1, 2, 2);
  f.grid->Cells(1, 1)->SetText(QStringLiteral("owner"));
  f.grid->SetFocusCell(2, 2);
  f.f2();
  ASSERT_TRUE(f.editorShows());
  // Comparing the whole filtered list proves that the editor opened exactly once and was announced
  // for the owner, not for the focus position (2, 2).
  EXPECT_EQ(f.events.filter(QStringLiteral("show")), QStringList{QStringLiteral("show 1,1")});
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("owner"));
  TRect area;
  f.grid->Cells(1, 1)->GetRect(area);
  // The editor takes the rectangle of the whole merged area, one pixel in from the left and top
  // and flush with the right and bottom.
  EXPECT_TRUE(f.editor()->PosEqual(Rect(area.Left + 1, area.Top + 1, area.Right, area.Bottom)));
  // A read-only owner keeps its covered cells from being edited too.
  f.grid->HideEditor();
  f.grid->Cells(1, 1)->SetReadOnly(true);
  EXPECT_FALSE(f.grid->CellCanEdit(2, 2));
}

// With the editor open and nothing selected, the clipboard keys work on the editor's text.
TEST(GridEditing, TheClipboardKeysWorkInTheOpenEditor) {
  EditFixture f;
  f.grid->Cells(1, 1)->SetText(QStringLiteral("abcdef"));
  f.f2();
  ASSERT_TRUE(f.editorShows());
  // Start 2 and length 2 in "abcdef" select "cd", which is what the copy must put on the clipboard
  // rather than the whole cell.
  f.editor()->SetSelStart(2);
  f.editor()->SetSelLength(2);
  f.driver.key('C', {ssCtrl});
  f.driver.pump();
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("cd"));
  Clipboard()->SetAsText(QStringLiteral("XY"));
  f.editor()->SetSelStart(0);
  f.editor()->SetSelLength(1);
  // The paste is called on the grid but lands in the editor: "XY" replaces the selected "a" and
  // gives "XYbcdef". The edit must still be open afterwards, so pasting does not commit it.
  f.grid->PasteFromClipBoard(false);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("XYbcdef"));
  EXPECT_TRUE(f.grid->Editing());
}

TEST(GridEditing, F2OpensTheEditorOnlyOnceTheKeyHasBeenHandled) {
  EditFixture f;
  // The key-up handler writes to the same list as the show event, so one comparison proves their
  // order. The key call delivers the release before it returns, and the opening follows in the
  // pump.
  f.grid->OnKeyUp = [&f](TObject*, WORD&, TShiftState) { f.events << "key up"; };
  f.driver.key(VK_F2);
  EXPECT_FALSE(f.grid->Editing());
  f.driver.pump();
  EXPECT_EQ(f.events, (QStringList{"key up", "show 1,1"}));
}

TEST(GridEditing, TheEditorHasTheKeyboardWhileItShowsAndGivesItBackWhenItCloses) {
  EditFixture f;
  f.f2();
  // The grid stays its form's active control while its editor has the keyboard.
  EXPECT_EQ(GetFocus(), f.editor()->Handle());
  EXPECT_EQ(f.form.ActiveControl(), f.grid);
  f.grid->HideEditor();
  EXPECT_FALSE(f.editorShows());
  // No pump separates this from HideEditor, so the focus has to return to the grid within that
  // call.
  EXPECT_EQ(GetFocus(), f.grid->Handle());
}

TEST(GridEditing, UpdatePosMovesAndShowsTheEditorOnlyWhereItIsNotYet) {
  EditFixture f;
  f.f2();
  const TRect at = f.grid->CellEditRect(1, 1), elsewhere = f.grid->CellEditRect(2, 2);
  // The window is hidden directly, behind the editor's back. UpdatePos with the unchanged
  // rectangle then does nothing and leaves it hidden, while a different rectangle both moves and
  // shows it.
  ShowWindow(f.editor()->Handle(), SW_HIDE);
  f.editor()->UpdatePos(at);
  EXPECT_FALSE(f.editorShows());
  f.editor()->UpdatePos(elsewhere);
  EXPECT_TRUE(f.editor()->PosEqual(elsewhere));
  EXPECT_TRUE(f.editorShows());
}

TEST(GridEditing, ATypedCharacterReplacesTheTextExceptInAComboWithoutDirectInput) {
  struct Row {
    TCellType Type;
    bool DirectInput;
    bool Opens;
    const char* Text;  // what the cell then shows
    bool Change;       // OnChange fired
  };
  // The combo without direct input still opens its editor, but the character is dropped: the text
  // stays "old" and no change is reported.
  const Row rows[] = {
      {ctEdit, true, true, "7", true},       {ctButton, true, true, "7", true},
      {ctCombo, true, true, "7", true},      {ctCombo, false, true, "old", false},
      {ctDate, true, true, "7", true},       {ctSpinEdit, true, true, "7", true},
      // Rich text and memo take the character after their text (InplaceMemo.TypingOpens...).
      {ctRichEdit, true, true, "old7", true},
  };
  for (const Row& r : rows) {
    EditFixture f;
    f.grid->SetDeferEvents(false);
    TCellInfo* cell = f.grid->Cells(1, 1);
    cell->SetText(QStringLiteral("old"));
    cell->SetCellType(r.Type);
    cell->SetDirectInput(r.DirectInput);
    // Setting up the cell may itself report a change for (1, 1), which the contains check below
    // would mistake for one caused by typing.
    f.events.clear();
    f.driver.type(QStringLiteral("7"));
    f.driver.pump();
    EXPECT_EQ(f.editorShows(), r.Opens) << r.Type;
    EXPECT_EQ(f.grid->Editing(), r.Opens) << r.Type;
    // The cell's text is read while the editor is still open, so typing has to reach the cell
    // without waiting for a commit.
    EXPECT_EQ(cell->Text(), QLatin1String(r.Text)) << r.Type;
    EXPECT_EQ(f.events.contains(QStringLiteral("change 1,1")), r.Change) << r.Type;
  }
}

TEST(GridEditing, TheEditStyleFollowsTheCellTypeAndAnEditableLookupField) {
  struct Row {
    TCellType Type;
    bool Lookup;
    TEditStyle Style;
  };
  const Row rows[] = {{ctEdit, false, esSimple},    {ctButton, false, esEllipsis},
                      {ctCombo, false, esPickList}, {ctDate, false, esPickList},
                      {ctMemo, false, esSimple},    {ctEdit, true, esPickList}};
  for (const Row& r : rows) {
    EditFixture f;
    struct Lookup : Editing {
      using Editing::Editing;
      // Every position counts as an editable lookup field, which turns the plain ctEdit column
      // into a pick list.
      bool EditsLookupField(int, int) override { return true; }
    } lookup{*f.grid};
    if (r.Lookup) f.grid->SetNeighbours(&lookup);
    f.grid->Columns(1)->SetCellType(r.Type);
    EXPECT_EQ(f.grid->GetEditStyle(1, 1), r.Style) << r.Type;
    // Row 9 is outside the five rows, and the answer is esSimple even when the column's type would
    // give a pick list or a button.
    EXPECT_EQ(f.grid->GetEditStyle(9, 1), esSimple);
    // lookup is destroyed before f at the end of the iteration, so the grid must be pointed back
    // at the fixture's own object first.
    f.grid->SetNeighbours(&f.editing);
  }
}

TEST(GridEditing, TextFromAnInputMethodArrivesWholeAndTheEditKeepsItsStart) {
  EditFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetText(QStringLiteral("old"));
  // The emoji takes two UTF-16 units, so the text is three characters in four units. None may be
  // lost or split while the first of them opens the editor.
  f.driver.type(QStringLiteral("😀汉字"));
  f.driver.pump();
  EXPECT_EQ(cell->Text(), QStringLiteral("😀汉字"));
  // The start text is what the cell held before the edit, although the typed text has already
  // replaced it in the cell.
  EXPECT_EQ(f.editing.EditStartText(), QStringLiteral("old"));
  EXPECT_EQ(f.events.filter(QStringLiteral("show")).size(), 1);
}

TEST(GridEditing, TheEditorShowsTheCellsTextColourFontMaskAndPassword) {
  EditFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetValueType(vtInteger);
  cell->SetText(QStringLiteral("1,234,567"));
  cell->SetThousandSeparators(true);
  cell->SetBackColor(clYellow);
  cell->SetMaxLength(12);
  cell->SetAlignment(taRightJustify);
  cell->Font()->SetSize(14);
  // The handler runs on the text prepared for editing. The separators are gone by then, so
  // "1,234,567" becomes "1234567" and the added digit makes "12345670".
  f.grid->OnEditText = [](TObject*, int, int, WideString& text) { text += u'0'; };
  f.f2();
  ASSERT_TRUE(f.editorShows());
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("12345670"));
  EXPECT_EQ(f.editor()->Color(), clYellow);
  EXPECT_EQ(f.editor()->MaxLength(), 12);
  EXPECT_EQ(f.editor()->Alignment(), taRightJustify);
  EXPECT_EQ(f.editor()->Font().Size(), 14);
  // OnGetCellData's colour wins over the cell's.
  f.grid->HideEditor();
  f.grid->OnGetCellDataEvent = [](TObject*, int, int, TCellData* data) { data->SetBackColor(clAqua); };
  cell->SetMask(QStringLiteral("000;1;_"));
  cell->SetPasswordChar('*');
  cell->SetText(QStringLiteral("12"));
  // The editor was closed above, so this second opening picks up the mask, password character and
  // colour set since.
  f.f2();
  EXPECT_EQ(f.editor()->Color(), clAqua);
  EXPECT_EQ(f.editor()->EditMask(), QStringLiteral("000;1;_"));
  EXPECT_EQ(f.editor()->PasswordChar(), QChar(u'*'));
  EXPECT_EQ(f.editor()->SelStart(), 0);  // a mask starts at its first position
}

TEST(GridEditing, TheEditorLiesInsideTheCellAndItsTextInsideTheMargins) {
  EditFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetTextLMargin(8);
  cell->SetTextRMargin(10);
  f.f2();
  const TRect r = f.grid->GetCellRect(1, 1);
  EXPECT_TRUE(f.editor()->PosEqual(Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom)));
  TRect text;
  f.editor()->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  // The rectangle is in the editor's own coordinates, and the editor starts one pixel inside the
  // cell. Text at 7 therefore begins 8 pixels into the cell, matching the left margin. On the
  // right it stops 8 pixels short of the editor's edge, whose width is r.Width() - 1.
  EXPECT_EQ(text, Rect(2 + 5, 2, r.Width() - 1 - 2 - 6, r.Height() - 1));
  // EM_GETMARGINS returns the left margin in the low word and the right one in the high word, here
  // the cell's own 8 and 10.
  EXPECT_EQ(f.editor()->Perform(EM_GETMARGINS, 0, 0), MAKELPARAM(8, 10));
}

TEST(GridEditing, CellEditRectStaysInTheWindowAndIsEmptyOutsideTheTable) {
  EditFixture f;
  f.grid->SetLeftSpace(0);
  f.grid->SetTopSpace(0);
  f.grid->SetLeftMargin(0);
  f.grid->SetTopMargin(0);
  // The oversized first column and row leave enough to scroll, and stay partly in view once
  // scrolled, so cell (0, 0) begins outside the window but ends inside it. The two assertions
  // below confirm its start.
  f.grid->SetColWidth(0, 600);
  f.grid->SetRowHeight(0, 400);
  f.grid->SetPosition(20, SB_HORZ);
  f.grid->SetPosition(10, SB_VERT);
  const TRect first = f.grid->CellRect(0, 0);
  ASSERT_LT(first.Left, 0);
  ASSERT_LT(first.Top, 0);
  // Left and top are held at 1 instead of following the cell to a negative position, while right
  // and bottom remain the cell's own.
  EXPECT_EQ(f.grid->CellEditRect(0, 0), Rect(1, 1, first.Right, first.Bottom));
  const TRect next = f.grid->CellRect(1, 1);
  EXPECT_EQ(f.grid->CellEditRect(1, 1), Rect(next.Left + 1, next.Top + 1, next.Right, next.Bottom));
  // X is the column and Y the row. With valid indexes 0 to 4, the values -1 and 5 are the first
  // ones outside on each side.
  for (TPoint outside : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{5, 0}, TPoint{0, 5}}) {
    EXPECT_TRUE(IsRectEmpty(f.grid->CellRect(outside.Y, outside.X)));
    EXPECT_TRUE(IsRectEmpty(f.grid->CellEditRect(outside.Y, outside.X)));
  }
}

TEST(GridEditing, AClickOnTheFocusCellPutsTheCaretAtTheClickedCharacter) {
  EditFixture f;
  f.grid->Cells(1, 1)->SetText(QStringLiteral("abcdef"));
  const TRect r = f.grid->GetCellRect(1, 1);
  // Three pixels from the right edge the click resolves to the end of the text, so the caret goes
  // to 6, after the last of the six characters.
  f.driver.click(f.grid, r.Right - 3, r.Top + 10);
  f.driver.pump();
  ASSERT_TRUE(f.editorShows());
  EXPECT_EQ(f.editor()->SelStart(), 6);
  EXPECT_EQ(f.editor()->SelLength(), 0);
  // With qgoSelAllOnEdit the whole text is selected instead.
  f.grid->HideEditor();
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoSelAllOnEdit));
  f.driver.click(f.grid, r.Right - 3, r.Top + 10);
  f.driver.pump();
  EXPECT_EQ(f.editor()->SelLength(), 6);
}

// While a formula is typed, a click on a cell puts its reference in place of the operand
// before the caret, back to the last operator; the edit stays open on its own cell.
TEST(GridEditing, AClickWhileAFormulaIsTypedPutsInTheCellsReference) {
  EditFixture f;
  f.f2();
  f.driver.type(QStringLiteral("=A1+"));
  const auto click = [&f](int row, int col) {
    const TRect r = f.grid->GetCellRect(row, col);
    f.driver.click(f.grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    f.driver.pump();
  };
  // Rows and columns count from 0 but references from 1 and A, so (2, 1) is B3. The next click, on
  // (4, 2), replaces B3 with C5 and keeps "=A1+".
  click(2, 1);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("=A1+B3"));
  click(4, 2);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("=A1+C5"));
  EXPECT_TRUE(f.grid->Editing());
  EXPECT_EQ(f.grid->Row(), 1);
  EXPECT_EQ(f.grid->Col(), 1);
}

// With the editor always shown, a click on a position without a cell object asks the same
// read-only rule as F2: the column, a read-only field, a group row, then OnGetReadOnly.
TEST(GridEditing, AClickOpensTheEditorByTheSameReadOnlyRule) {
  enum Answer { None, ReadOnly, Writable };
  struct Row {
    const char* What;
    bool ColumnReadOnly, FieldReadOnly, GroupRow;
    Answer Event;
    bool Opens;
  };
  const Row rows[] = {
      {"plain", false, false, false, None, true},
      {"read-only column", true, false, false, None, false},
      {"read-only column, event says writable", true, false, false, Writable, true},
      {"read-only field", false, true, false, None, false},
      {"group row", false, false, true, None, false},
      {"event says read-only", false, false, false, ReadOnly, false},
  };
  for (const Row& r : rows) {
    EditFixture f;
    // With this option, moving the focus is enough to open the editor, so the single click below
    // needs no F2 after it.
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
    f.editing.FieldReadOnly = r.FieldReadOnly;
    f.editing.GroupRow = r.GroupRow;
    f.grid->Columns(1)->SetReadOnly(r.ColumnReadOnly);
    if (r.Event != None)
      f.grid->OnGetReadOnly = [&r](TObject*, int, int, bool& ro) { ro = r.Event == ReadOnly; };
    const TRect cell = f.grid->GetCellRect(3, 1);
    f.driver.click(f.grid, cell.Left + 20, cell.Top + 8);
    f.driver.pump();
    // The focus moves to the clicked row in refused cases too, so a closed editor there is due to
    // the rule and not to a missed click.
    EXPECT_EQ(f.grid->Row(), 3) << r.What;
    EXPECT_EQ(f.editorShows(), r.Opens) << r.What;
  }
}

// No editor will cover a read-only focus cell, so it carries the focus mark.
TEST(GridEditing, AReadOnlyFocusCellKeepsItsFocusMarkWhenTheEditorIsAlwaysShown) {
  for (const bool readOnly : {false, true}) {
    EditFixture f;
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
    f.grid->Cells(2, 1)->SetReadOnly(readOnly);
    f.grid->SetFocusCell(2, 1);
    f.driver.pump();
    EXPECT_EQ(f.editorShows(), !readOnly);
    // The mark's index is row times column count plus column, so (2, 1) in five columns is 11. For
    // the writable cell the index must be something else.
    EXPECT_EQ(f.grid->FocusMarkIndex() == 2 * 5 + 1, readOnly);
  }
}

// The first press of a double click opens the editor over the cell; the second lands on the
// editor and still counts as a double click when it comes soon enough.
TEST(GridEditing, ADoubleClickThatOpensTheEditorIsStillADoubleClick) {
  const struct {
    // The delays, in milliseconds on the driver's clock, lie on either side of the double-click
    // time.
    int Delay;
    int DoubleClicks;
  } cases[] = {{100, 1}, {600, 0}};
  for (const auto& c : cases) {
    EditFixture f;
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
    int doubleClicks = 0;
    f.grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
    const TRect cell = f.grid->GetCellRect(3, 1);
    f.driver.advance(1000);  // a clock reading of 0 stands for no press
    f.driver.click(f.grid, cell.Left + 20, cell.Top + 8);
    f.driver.pump();
    ASSERT_TRUE(f.editorShows());
    f.driver.advance(c.Delay);
    // The editor's origin is one pixel inside the cell, so (19, 7) on it is the same spot as (20,
    // 8) in the cell, where the first press landed. The grid's own handler must count it although
    // the editor receives the press.
    f.driver.click(f.editor(), 19, 7);
    EXPECT_EQ(doubleClicks, c.DoubleClicks) << c.Delay;
  }
}

}  // namespace
}  // namespace qel::testing
