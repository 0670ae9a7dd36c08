// The list editor as a user drives it: its pick list opened by the button and by Alt+Down,
// picks by the mouse, Enter, the arrows, a double click and typing, the completion of typed
// text, the calendar of a date cell and the ellipsis button; the buttons of a grid laid out right
// to left.
#include <gtest/gtest.h>

#include <cmath>

#include "grid/editing/InplaceSpinEditor.h"
#include "grid/editing/PopupCalendar.h"
#include "grid/editing/PopupListBox.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

// The order is part of the tests: "berry" is index 2 and the item after "banana", and the two ends
// are "apple" and "cherry". Three items share their first letter, so a second typed letter has
// something to decide.
const QStringList kFruit = {QStringLiteral("apple"), QStringLiteral("banana"),
                            QStringLiteral("berry"), QStringLiteral("blue"),
                            QStringLiteral("cherry")};

TEST(InplaceEditorList, TheListIsAsHighAsItsItemsUpToItsRows) {
  struct Case {
    int Items, DropDownCount, Rows;
  };
  // The rows shown are the smaller of the item count and the drop-down count: 3 of 7 gives 3, 20
  // of 7 gives 7. A count of 0 falls back to seven rows, as the third case pins down.
  for (const Case& c : {Case{3, 7, 3}, Case{20, 7, 7}, Case{20, 0, 7}, Case{5, 2, 2}}) {
    SCOPED_TRACE(c.Items * 100 + c.DropDownCount);
    EditorFixture f;
    QStringList items;
    for (int i = 0; i < c.Items; ++i) items << QStringLiteral("item %1").arg(i);
    // The cell's text is the first item, which is why the opened list must have index 0 chosen.
    f.cell(ctCombo, items[0], items)->SetDropDownCount(c.DropDownCount);
    f.open();
    f.key(VK_DOWN, {ssAlt});
    TPopupEditListbox* list = f.editor()->PickList();
    ASSERT_TRUE(f.shows(list));
    // The height is whole rows plus 4 pixels, so no item is cut off at the bottom.
    EXPECT_EQ(list->Height(), list->ItemHeight() * c.Rows + 4);
    EXPECT_EQ(list->ItemIndex(), 0);
    // The editor's lower left corner in screen coordinates, the system in which the list's own
    // Left and Top are given.
    const TPoint below = f.editor()->ClientToScreen({0, f.editor()->Height()});
    EXPECT_EQ(TPoint(list->Left(), list->Top()), below);
  }
}

TEST(InplaceEditorList, NearTheScreensBottomTheListOpensAboveTheCell) {
  EditorFixture f;
  // With the form's top 80 pixels above the screen's bottom, the five rows have no room below the
  // cell. The pump lets the move settle before the list works out its place.
  f.form.SetTop(Screen()->Height() - 80);
  f.driver.pump();
  f.cell(ctCombo, QStringLiteral("apple"), kFruit);
  f.open();
  f.key(VK_DOWN, {ssAlt});
  TPopupEditListbox* list = f.editor()->PickList();
  ASSERT_TRUE(f.shows(list));
  const TPoint top = f.editor()->ClientToScreen({0, 0});
  // The list's lower edge meets the editor's upper one, so the cell stays visible.
  EXPECT_EQ(list->Top(), top.Y - list->Height());
}

// Each pick: what the user did, then the events in order. OnUpdateData is posted and arrives
// once the messages are pumped.
TEST(InplaceEditorList, APickGoesIntoTheCellWithItsEvents) {
  struct Case {
    const char* What;
    std::function<void(EditorFixture&)> Pick;
    QString Text;  // the cell's stored text afterwards
    QStringList Events;
  };
  // Moves the mouse without pressing. Item n starts at n times the item height in an unscrolled
  // list, so the extra 3 pixels land inside it; the move alone must choose the item for the key
  // that follows.
  const auto hover = [](EditorFixture& f, int index) {
    TPopupEditListbox* list = f.editor()->PickList();
    f.driver.move(list, 5, index * list->ItemHeight() + 3);
  };
  // Shared by every case that ends in a pick, whichever way it was made: the text is set first,
  // then the change is reported, and the posted update comes last.
  const QStringList picked = {QStringLiteral("settext 1,1 berry"), QStringLiteral("change 1,1"),
                              QStringLiteral("update 1,1")};
  const Case cases[] = {
      {"button, then a click on the item",
       [](EditorFixture& f) {
         const TPoint b = f.button();
         f.driver.click(f.editor(), b.X, b.Y);
         TPopupEditListbox* list = f.editor()->PickList();
         f.driver.click(list, 5, 2 * list->ItemHeight() + 3);
       },
       "berry", picked},
      {"Alt+Down, the mouse over the item, Enter",
       [&](EditorFixture& f) {
         f.key(VK_DOWN, {ssAlt});
         hover(f, 2);
         f.key(VK_RETURN);
       },
       "berry", picked},
      {"Alt+Down, the mouse over the item, Alt+Up",
       [&](EditorFixture& f) {
         f.key(VK_DOWN, {ssAlt});
         hover(f, 2);
         f.key(VK_UP, {ssAlt});
       },
       "berry", picked},
      {"Esc closes without a pick",
       [&](EditorFixture& f) {
         f.key(VK_DOWN, {ssAlt});
         // The mouse has already chosen "berry" here, so Esc must drop that choice: the text stays
         // "banana" and no event is logged.
         hover(f, 2);
         f.key(VK_ESCAPE);
       },
       "banana", {}},
      {"Down steps to the next item", [](EditorFixture& f) { f.key(VK_DOWN); }, "berry", picked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EditorFixture f;
    TCellInfo* cell = f.cell(ctCombo, QStringLiteral("banana"), kFruit);
    f.open();
    // Opening the editor may log events of its own; clearing here leaves those of the pick alone
    // to be compared.
    f.events.clear();
    c.Pick(f);
    // Checked before the pump on purpose: the cell and the editor hold the new text at once, and
    // just the update event has to wait for the message loop.
    EXPECT_EQ(cell->StoredText(), c.Text);
    EXPECT_EQ(f.editor()->Text(), c.Text);
    f.driver.pump();
    EXPECT_EQ(f.events, c.Events);
    // The editor stays open on its cell, its list closed.
    EXPECT_TRUE(f.shows(f.editor()));
    EXPECT_FALSE(f.shows(f.editor()->PickList()));
    EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 1));
  }
}

TEST(InplaceEditorList, EnterInAListWithNothingChosenKeepsTheText) {
  EditorFixture f;
  // "kiwi" is not among the items, so the list opens with index -1, and Enter has no item to write
  // over the text.
  TCellInfo* cell = f.cell(ctCombo, QStringLiteral("kiwi"), kFruit);
  f.open();
  f.key(VK_DOWN, {ssAlt});
  ASSERT_EQ(f.editor()->PickList()->ItemIndex(), -1);
  f.key(VK_RETURN);
  EXPECT_EQ(cell->StoredText(), QStringLiteral("kiwi"));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("kiwi"));
}

TEST(InplaceEditorList, TheArrowsStopAtTheEndsOfTheListAndTheFocusStays) {
  struct Case {
    const char* Text;
    WORD Key;
    const char* After;
  };
  // Up on the first item and Down on the last change nothing, unlike the double click, which wraps
  // round. The other two cases show that the same keys do step when there is a neighbour.
  for (const Case& c : {Case{"apple", VK_UP, "apple"}, Case{"cherry", VK_DOWN, "cherry"},
                        Case{"cherry", VK_UP, "blue"}, Case{"apple", VK_DOWN, "banana"}}) {
    SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.Key));
    EditorFixture f;
    // With this option the plain line editor gives Up and Down back to the grid. The list editor
    // has to use them for its items instead, so the focus is expected to stay at (1, 1).
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
    TCellInfo* cell = f.cell(ctCombo, QString::fromLatin1(c.Text), kFruit);
    f.open();
    f.events.clear();
    f.key(c.Key);
    EXPECT_EQ(cell->StoredText(), QString::fromLatin1(c.After));
    EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 1));
    EXPECT_TRUE(f.shows(f.editor()));
  }
}

TEST(InplaceEditorList, TypingIntoAClosedListWithoutDirectInputPicksTheItemFound) {
  EditorFixture f;
  TCellInfo* cell = f.cell(ctCombo, QStringLiteral("apple"), kFruit);
  cell->SetDirectInput(false);
  f.open();
  struct Step {
    int PauseMs;
    char16_t Typed;
    const char* Cell;
  };
  // The steps run on one editor and build on each other. "b" finds "banana"; "e" 1500 ms later
  // extends the search to "be" and finds "berry". After 2001 ms the search starts afresh, so "c"
  // finds "cherry"; "bec" would have found nothing. "x" after 100 ms matches no item and leaves
  // the cell as it was.
  for (const Step& s : {Step{0, u'b', "banana"}, Step{1500, u'e', "berry"},
                        Step{2001, u'c', "cherry"}, Step{100, u'x', "cherry"}}) {
    f.driver.advance(s.PauseMs);
    f.driver.type(QString(QChar(s.Typed)));
    f.driver.pump();
    EXPECT_EQ(cell->StoredText(), QString::fromLatin1(s.Cell)) << char(s.Typed);
    EXPECT_EQ(f.editor()->Text(), QString::fromLatin1(s.Cell)) << char(s.Typed);
  }
  EXPECT_FALSE(f.shows(f.editor()->PickList()));
}

TEST(InplaceEditorList, TypedTextIsCompletedToTheFirstItemItBegins) {
  struct Case {
    QStringList Items;
    QString Typed;
    // Selected is the completed tail. It is left selected so that the next typed letter replaces
    // it: "A" gives "Apple" with "pple" selected, then "p" gives "Apple" with "ple" selected.
    QString Text, Selected;
  };
  const Case cases[] = {
      {{"Banana", "Apple"}, "Ap", "Apple", "ple"},
      {{"Apple pie", "Apple"}, "Apple", "Apple", ""},  // equal to an item: left as typed
      {{"Banana", "Apple"}, "an", "an", ""},           // an item containing it is no completion
      {{"Banana", "Apple"}, "ap", "ap", ""},           // letter case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    EditorFixture f;
    f.cell(ctCombo, QString(), c.Items);
    f.open();
    for (QChar ch : c.Typed) {
      const bool upper = ch.isUpper();
      // Goes through key presses, not ready characters. A letter's virtual key code is its
      // upper-case character, so Shift alone decides the case: "p" is sent as the key P without
      // Shift.
      f.key(WORD(ch.toUpper().unicode()), upper ? TShiftState{ssShift} : TShiftState{});
    }
    EXPECT_EQ(f.editor()->Text(), c.Text);
    EXPECT_EQ(f.editor()->SelText(), c.Selected);
  }
}

TEST(InplaceEditorList, ADoubleClickOnTheTextStepsToTheNextItemAndWraps) {
  EditorFixture f;
  TCellInfo* cell = f.cell(ctCombo, QStringLiteral("blue"), kFruit);
  f.open();
  // Starting from "blue", the second double click passes the end of the list and comes back to
  // "apple".
  for (const char* expected : {"cherry", "apple", "banana"}) {
    f.driver.doubleClick(f.editor(), 5, 5);
    f.driver.pump();
    EXPECT_EQ(cell->StoredText(), QString::fromLatin1(expected));
    // After each step the whole new text is selected.
    EXPECT_EQ(f.editor()->SelText(), QString::fromLatin1(expected));
  }
  const TPoint b = f.button();
  // The same gesture on the button must not step the item: the cell still holds "banana" at the
  // end, where a step would have made it "berry".
  f.driver.doubleClick(f.editor(), b.X, b.Y);
  f.driver.pump();
  f.key(VK_ESCAPE);  // the button's own clicks opened and closed the list
  EXPECT_EQ(cell->StoredText(), QStringLiteral("banana"));
}

TEST(InplaceEditorList, TheEllipsisButtonAndCtrlEnterClickTheButtonCell) {
  // A combo cell without items shows its arrow, but has nothing to drop.
  for (TCellType type : {ctButton, ctCombo}) {
    SCOPED_TRACE(type);
    EditorFixture f;
    f.cell(type, QStringLiteral("text"));
    f.open();
    // The two types differ in style, yet with no items to drop the combo's button has to act like
    // the ellipsis one.
    ASSERT_EQ(f.editor()->EditStyle(), type == ctButton ? esEllipsis : esPickList);
    f.events.clear();
    f.key(VK_RETURN, {ssCtrl});
    const TPoint b = f.button();
    f.driver.click(f.editor(), b.X, b.Y);
    f.driver.pump();
    // One event comes from Ctrl+Enter and one from the mouse click; neither may change the text or
    // leave the button pressed.
    EXPECT_EQ(f.events, QStringList({"button 1,1", "button 1,1"}));
    EXPECT_EQ(f.editor()->Text(), QStringLiteral("text"));
    EXPECT_TRUE(f.shows(f.editor()));
    EXPECT_FALSE(f.editor()->Pressed());
  }
}

TEST(InplaceEditorList, TheCalendarShowsTheCellsDateAndWritesThePickAsAShortDate) {
  EditorFixture f;
  TCellInfo* cell = f.cell(ctDate, QStringLiteral("2024-03-05"));
  f.open();
  ASSERT_EQ(f.editor()->EditStyle(), esPickList);
  const TPoint b = f.button();
  f.driver.click(f.editor(), b.X, b.Y);
  TPopupMonthCalendar* calendar = f.editor()->Calendar();
  ASSERT_TRUE(f.shows(calendar));
  EXPECT_EQ(calendar->Date(), StrToDate(QStringLiteral("2024-03-05")));
  // From 5 March, Right goes one day on to the 6th and Down one week on to the 13th, which Enter
  // writes. Had the grid received the arrows, the focus would have left (1, 1).
  f.key(VK_RIGHT);  // the open calendar takes the arrows
  f.key(VK_DOWN);
  f.key(VK_RETURN);
  EXPECT_FALSE(f.shows(calendar));
  EXPECT_EQ(cell->StoredText(), QStringLiteral("2024-03-13"));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("2024-03-13"));
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 1));
}

TEST(InplaceEditorList, AnEmptyDateCellsCalendarOpensOnToday) {
  EditorFixture f;
  f.cell(ctDate, QString());
  f.open();
  f.key(VK_DOWN, {ssAlt});
  // Now() carries the time of day as a fraction of a day; the floor removes it, as the calendar's
  // date is a whole day.
  EXPECT_EQ(f.editor()->Calendar()->Date(), std::floor(Now()));
}

TEST(InplaceEditorList, ACellWithoutDirectInputStillHandsTheMovingKeysToTheGrid) {
  EditorFixture f;
  TCellInfo* cell = f.cell(ctCombo, QStringLiteral("apple"), kFruit);
  cell->SetDirectInput(false);
  f.open();
  // Delete would edit the text, so it is refused, while Tab changes no text and still moves the
  // focus one column on.
  f.key(VK_DELETE);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("apple"));
  f.key(VK_TAB);
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(2, 1));
}

// A grid laid out right to left puts the list and spin buttons at the editor's left edge, where
// the mouse finds them, and the text keeps clear of them; a right-to-left reading alone moves
// nothing. The cell's text margins (8 and 10) come on top, less 3 and 4.
TEST(InplaceEditorList, RightToLeftTheButtonsStandAtTheLeftEdgeAndTheTextClearOfThem) {
  struct Case {
    TCellType Type;
    TBiDiMode Mode;
    // Of the editor's width, height and button width.
    std::function<TRect(int, int, int)> Button, Text;
  };
  // Example with width 60, height 20 and button width 17. A combo left to right has its button
  // from x 44 to 60 and its text from 7 to 37; right to left the button is 0 to 17 and the text 22
  // to 54. The 5 and 6 are the margins 8 and 10 less 3 and 4.
  const Case cases[] = {
      {ctCombo, bdLeftToRight, [](int w, int h, int b) { return Rect(w - b + 1, 0, w, h); },
       [](int w, int h, int b) { return Rect(2 + 5, 2, w - b - 6, h + 10); }},
      {ctCombo, bdRightToLeft, [](int, int h, int b) { return Rect(0, 0, b, h); },
       [](int w, int h, int b) { return Rect(b + 5, 2, w - 6, h + 10); }},
      {ctCombo, bdRightToLeftReadingOnly, [](int w, int h, int b) { return Rect(w - b + 1, 0, w, h); },
       [](int w, int h, int b) { return Rect(2 + 5, 2, w - b - 6, h + 10); }},
      {ctSpinEdit, bdLeftToRight, [](int w, int h, int b) { return Rect(w - b, 0, w, h); },
       [](int w, int h, int b) { return Rect(2 + 5, 2, w - 2 - b - 6, h); }},
      {ctSpinEdit, bdRightToLeft, [](int, int h, int b) { return Rect(0, 0, b, h); },
       [](int w, int h, int b) { return Rect(b + 5, 2, w - 2 - 6, h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type * 10 + c.Mode);
    EditorFixture f;
    f.grid->SetBiDiMode(c.Mode);
    // The text is a number so that the spin button has a value to raise. The combo needs its
    // items, since without them a click on the button would open no list.
    TCellInfo* cell = f.cell(c.Type, QStringLiteral("1"), c.Type == ctCombo ? kFruit : QStringList());
    cell->SetTextLMargin(8);
    cell->SetTextRMargin(10);
    f.open();
    TInplaceEditorList* editor = f.editor();
    // Null for a combo, and that choice decides below which button rectangle is read and what the
    // click should do.
    auto* spin = dynamic_cast<TInplaceSpinEditor*>(editor);
    const int w = editor->Width(), h = editor->Height(), bw = editor->ButtonWidth();
    const TRect button = spin ? spin->Buttons().BoundsRect() : editor->ButtonRect();
    EXPECT_EQ(button, c.Button(w, h, bw));
    TRect text;
    // EM_GETRECT asks the edit control itself for its formatting rectangle, so this checks what
    // the control really uses for its text.
    editor->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text, c.Text(w, h, bw));
    // Two pixels inside the button's upper left corner. On a spin editor this hits the part that
    // counts up, from 1 to 2; on a combo it opens the list. It proves that the mouse finds the
    // button where it is drawn.
    f.driver.click(editor, button.Left + 2, button.Top + 2);
    if (spin) EXPECT_EQ(editor->Text(), QStringLiteral("2"));
    else EXPECT_TRUE(editor->ListVisible());
  }
}

}  // namespace
}  // namespace qel::testing
