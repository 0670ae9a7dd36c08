// The grid's own drop-downs, opened by the in-cell buttons while no editor is open: the pick
// list of a combo cell and the calendar of a date cell, and one step of a spin cell.
#include <gtest/gtest.h>

#include "grid/editing/PopupCalendar.h"
#include "grid/editing/PopupListBox.h"
#include "platform/core/SysUtils.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

struct PopupFixture : EditorFixture {
  QStringList keys;
  PopupFixture() {
    grid->SetOptions(grid->Options() | GridOptionBit(qgoAlwaysShowButton));
    grid->OnKeyPress = [this](TObject*, char16_t& key) { keys << QString::number(int(key)); };
  }
  // The cell at (2, 1) made a cell of Type holding Text, with Items of its own.
  TCellInfo* below(TCellType type, const QString& text, const QStringList& items = {}) {
    TCellInfo* c = grid->Cells(2, 1);
    c->SetCellType(type);
    for (const QString& item : items) c->Items()->Add(item);
    c->SetText(text);
    driver.pump();
    events.clear();
    return c;
  }
  // A click on the in-cell button of (2, 1), up or down half for a spin cell.
  void clickButton(bool upper = true) {
    const TRect r = grid->GetCellRect(2, 1);
    const int x = r.Right - grid->VertScrollBarWidth() / 2;
    driver.click(grid, x, upper ? r.Top + 3 : r.Bottom - 3);
    driver.pump();
  }
};

TEST(GridPopups, TheButtonDropsTheCellsListAndEnterPicksWithoutReachingTheGrid) {
  PopupFixture f;
  TCellInfo* cell = f.below(ctCombo, QStringLiteral("banana"),
                            {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")});
  f.clickButton();
  TPopupEditListbox* list = f.editing.GetPickList(2, 1);
  ASSERT_TRUE(f.shows(list));
  EXPECT_TRUE(f.grid->PopupListOpen());
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->Height(), 3 * list->ItemHeight() + 4);
  const TPoint below = f.grid->ClientToScreen({f.grid->GetCellRect(2, 1).Left, f.grid->GetCellRect(2, 1).Bottom});
  EXPECT_EQ(TPoint(list->Left(), list->Top()), below);
  f.events.clear();
  f.key(VK_DOWN);
  EXPECT_EQ(cell->Text(), QStringLiteral("cherry"));
  f.key(VK_DOWN);  // the last item: nothing changes
  EXPECT_EQ(cell->Text(), QStringLiteral("cherry"));
  f.key(VK_UP);
  f.key(VK_RETURN);
  EXPECT_EQ(cell->Text(), QStringLiteral("banana"));
  EXPECT_FALSE(f.shows(list));
  EXPECT_FALSE(f.grid->PopupListOpen());
  EXPECT_TRUE(f.keys.isEmpty());
  EXPECT_FALSE(f.grid->Editing());
  f.key(VK_RETURN);  // the next Enter is the grid's again
  EXPECT_EQ(f.keys, QStringList{"13"});
}

TEST(GridPopups, AClickOnAnItemPicksItAndEscPicksNothing) {
  PopupFixture f;
  TCellInfo* cell = f.below(ctCombo, QStringLiteral("apple"),
                            {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")});
  f.clickButton();
  TPopupEditListbox* list = f.editing.GetPickList(2, 1);
  f.driver.click(list, 5, 2 * list->ItemHeight() + 3);
  f.driver.pump();
  EXPECT_EQ(cell->Text(), QStringLiteral("cherry"));
  EXPECT_FALSE(f.shows(list));
  f.clickButton();
  f.driver.move(list, 5, 3);
  f.key(VK_ESCAPE);
  EXPECT_EQ(cell->Text(), QStringLiteral("cherry"));
  EXPECT_FALSE(f.shows(list));
}

TEST(GridPopups, AComboCellWithoutItemsDropsNothing) {
  PopupFixture f;
  f.below(ctCombo, QStringLiteral("x"));
  f.clickButton();
  EXPECT_FALSE(f.grid->PopupListOpen());
  EXPECT_FALSE(f.shows(f.editing.GetPickList(2, 1)));
  EXPECT_EQ(f.events, QStringList{"button 2,1"});
}

TEST(GridPopups, TheDateCellsCalendarWritesThePickedDate) {
  PopupFixture f;
  TCellInfo* cell = f.below(ctDate, QStringLiteral("2024-02-28"));
  f.clickButton();
  TPopupMonthCalendar* calendar = f.editing.CreatePopupCalendar();
  ASSERT_TRUE(f.shows(calendar));
  EXPECT_EQ(calendar->Date(), StrToDate(QStringLiteral("2024-02-28")));
  // A click on a day in the middle of the page picks it.
  f.driver.click(calendar, calendar->ClientWidth() / 2, calendar->ClientHeight() / 2);
  f.driver.pump();
  EXPECT_FALSE(f.shows(calendar));
  EXPECT_NE(cell->StoredText(), QStringLiteral("2024-02-28"));
  EXPECT_EQ(cell->StoredText(), DateToStr(calendar->Date()));
  EXPECT_EQ(f.events, QStringList({"change 2,1", "update 2,1"}));
}

// A cancel mode (another control taking over) closes the grid's drop-downs, but not the
// calendar right after it asked for its day states (it showed or turned its page), and not the
// pick list when the list itself takes over; a list closed so picks nothing.
TEST(GridPopups, ACancelModeClosesTheDropDownsButForACalendarThatJustTurnedItsPage) {
  PopupFixture f;
  f.below(ctDate, QStringLiteral("2024-02-28"));
  f.clickButton();
  TPopupMonthCalendar* calendar = f.editing.CreatePopupCalendar();
  const auto cancelMode = [&f](TControl* taker) {
    f.grid->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(taker));
    f.driver.pump();
  };
  ASSERT_TRUE(f.shows(calendar));
  calendar->Perform(WM_KEYDOWN, VK_NEXT, 0);  // the next month's page
  cancelMode(nullptr);
  EXPECT_TRUE(f.shows(calendar));
  cancelMode(nullptr);
  EXPECT_FALSE(f.shows(calendar));

  TCellInfo* combo = f.below(ctCombo, QStringLiteral("apple"), {QStringLiteral("apple"), QStringLiteral("banana")});
  f.clickButton();
  TPopupEditListbox* list = f.editing.GetPickList(2, 1);
  ASSERT_TRUE(f.grid->PopupListOpen());
  list->SetItemIndex(1);
  cancelMode(list);
  EXPECT_TRUE(f.shows(list));
  cancelMode(f.grid);
  EXPECT_FALSE(f.shows(list));
  EXPECT_FALSE(f.grid->PopupListOpen());
  EXPECT_EQ(combo->Text(), QStringLiteral("apple"));
}

TEST(GridPopups, ASpinCellsButtonsStepItsValue) {
  struct Case {
    TValueType Type;
    double Increment;
    bool Up;
    const char* After;
  };
  for (const Case& c : {Case{vtFloat, 0.5, true, "1.5"}, Case{vtInteger, 0.5, true, "2"},
                        Case{vtInteger, 1, false, "0"}}) {
    SCOPED_TRACE(c.After);
    PopupFixture f;
    TCellInfo* cell = f.below(ctSpinEdit, QStringLiteral("1"));
    cell->SetValueType(c.Type);
    cell->SetIncrement(c.Increment);
    f.clickButton(c.Up);
    EXPECT_EQ(cell->Text(), QString::fromLatin1(c.After));
  }
}

}  // namespace
}  // namespace qel::testing
