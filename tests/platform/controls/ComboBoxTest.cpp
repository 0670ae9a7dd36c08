// The drop-down combo box with its edit part: text and selection, typing, read-only and
// length limits, the keys with the list closed and dropped, and the focus it keeps for its
// edit part.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// Drives an editable combo box on a form through code, keys and clicks, and checks its text, its
// item index and the events it raises. The fixture fills the list with red, green, blue and grey
// (indexes 0 to 3), and its two handlers append to one shared log, so a test can compare the order
// of clicks and changes as well as their text. Keys are sent after the combo is given the focus,
// which its inner edit part then holds. Tests read that part to see what the user would see.
struct ComboFixture : ::testing::Test, EditOnForm<TCustomComboBox> {
  ComboFixture() {
    for (const char* item : {"red", "green", "blue", "grey"}) edit->Items()->Add(QString::fromLatin1(item));
    combo = edit;
    combo->OnClick = [this](TObject*) { events << QStringLiteral("click ") + combo->Text(); };
    combo->OnChange = [this](TObject*) { events << QStringLiteral("change ") + combo->Text(); };
  }
  TCustomEdit* part() { return combo->EditPart(); }
  TCustomComboBox* combo;
  QStringList events;
};

TEST_F(ComboFixture, TextSetByCodeSelectsTheItemOfThatTextOrStaysFree) {
  struct Case {
    const char* text;
    int index;
  };
  // Case is ignored but the text stays as given: "BLUE" selects index 2 and still reads "BLUE". A
  // mere prefix selects nothing, so "gre" gives -1 although green and grey both start with it.
  for (const Case& c : {Case{"green", 1}, Case{"BLUE", 2}, Case{"gre", -1}, Case{"", -1}, Case{"Grey", 3}}) {
    combo->SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(combo->ItemIndex(), c.index) << c.text;
    EXPECT_EQ(part()->Text(), QString::fromUtf8(c.text)) << c.text;
  }
  combo->SetItemIndex(0);
  EXPECT_EQ(part()->Text(), QStringLiteral("red"));
  EXPECT_TRUE(events.isEmpty());  // no change by code raises an event

  // The edit part shows the text where the combo keeps it.
  driver.pump();
  EXPECT_EQ(part()->BoundsRect(), combo->EditRect());
  EXPECT_GT(CountColor(driver.surface(part()), part()->ClientRect(), clBlack), 0);
}

TEST_F(ComboFixture, TypedTextChangesTheTextAndSelectsAnItemItNames) {
  driver.focus(combo);
  EXPECT_TRUE(part()->Focused());
  driver.type(QStringLiteral("gre"));
  EXPECT_EQ(combo->Text(), QStringLiteral("gre"));
  EXPECT_EQ(combo->ItemIndex(), -1);
  driver.type(QStringLiteral("en"));
  EXPECT_EQ(combo->ItemIndex(), 1);
  driver.key(VK_BACK);
  // Backspace has left "gree", so Shift+Home selects 4 characters. The "b" typed next replaces
  // them in one step, which is why the log goes from "change gree" to "change b" with no change to
  // an empty text between.
  driver.key(VK_HOME, {ssShift});
  EXPECT_EQ(part()->SelLength(), 4);
  driver.type(QStringLiteral("blue"));
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(events, QStringList({"change g", "change gr", "change gre", "change gree", "change green", "change gree",
                                 "change b", "change bl", "change blu", "change blue"}));
}

TEST_F(ComboFixture, ReadOnlyAndMaxLengthBindTheTyping) {
  combo->SetText(QStringLiteral("red"));
  driver.focus(combo);
  combo->Perform(EM_SETREADONLY, 1, 0);
  EXPECT_TRUE(combo->EditReadOnly());
  driver.type(QStringLiteral("x"));
  EXPECT_EQ(combo->Text(), QStringLiteral("red"));
  combo->Perform(EM_SETREADONLY, 0, 0);
  combo->SetMaxLength(5);
  // End puts the caret after "red", so the typing appends. With 3 of 5 characters used, only "di"
  // of "dish" fits.
  driver.key(VK_END);
  driver.type(QStringLiteral("dish"));
  EXPECT_EQ(combo->Text(), QStringLiteral("reddi"));
}

TEST_F(ComboFixture, ArrowsWithTheListClosedChooseAtOnceAndSelectTheText) {
  combo->SetText(QStringLiteral("green"));
  driver.focus(combo);
  driver.key(VK_DOWN);
  driver.key(VK_UP);
  driver.key(VK_UP);
  driver.key(VK_UP);  // the first item stays
  // From green (1) the keys go to blue (2), green (1) and red (0). The third Up has nowhere to go
  // and logs nothing, so four keys give three pairs, each with the click before the change.
  EXPECT_EQ(events, QStringList({"click blue", "change blue", "click green", "change green", "click red", "change red"}));
  EXPECT_EQ(part()->SelLength(), 3);  // typing replaces the chosen item
  driver.type(QStringLiteral("x"));
  EXPECT_EQ(combo->Text(), QStringLiteral("x"));
}

TEST_F(ComboFixture, ArrowsInTheDroppedListChooseOnlyWhenEnterClosesIt) {
  struct Case {
    WORD closeKey;
    const char* text;
    QStringList events;
  };
  for (const Case& c : {Case{VK_RETURN, "grey", {"click grey", "change grey"}}, Case{VK_ESCAPE, "green", {}}}) {
    combo->SetText(QStringLiteral("green"));
    // The Enter case leaves its two events in the log, which would fail the Escape case that
    // expects none.
    events.clear();
    driver.focus(combo);
    driver.key(VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    driver.key(VK_DOWN);
    driver.key(VK_DOWN);
    // Two steps down from green (1) reach grey (3). The text already follows the highlighted item,
    // but the events wait for Enter, and Escape brings green back.
    EXPECT_EQ(combo->Text(), QStringLiteral("grey"));
    EXPECT_TRUE(events.isEmpty());
    driver.key(c.closeKey);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QString::fromLatin1(c.text));
    EXPECT_EQ(events, c.events);
  }
  driver.key(VK_DOWN, {ssAlt});
  EXPECT_TRUE(combo->DroppedDown());
  driver.key(VK_UP, {ssAlt});
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboFixture, TheFormHoldsTheComboFocusedAndTabPassesItsEditPart) {
  auto* before = new TCustomEdit(form.get());
  before->SetParent(form.get());
  before->SetBounds(10, 50, 60, 21);
  auto* after = new TCustomEdit(form.get());
  after->SetParent(form.get());
  after->SetBounds(10, 90, 60, 21);
  // The combo was created before both edits, so it is moved between them for Tab to meet it
  // second.
  combo->SetTabOrder(1);
  int entered = 0;
  combo->OnEnter = [&](TObject*) { ++entered; };
  driver.focus(before);
  driver.key(VK_TAB);
  EXPECT_TRUE(part()->Focused());
  // Both the combo and its edit part report the focus, while the form names the combo as its
  // active control.
  EXPECT_TRUE(combo->Focused());
  EXPECT_EQ(form->ActiveControl(), combo);
  EXPECT_EQ(entered, 1);
  driver.key(VK_TAB);
  EXPECT_TRUE(after->Focused());
  driver.key(VK_TAB, {ssShift});
  EXPECT_TRUE(part()->Focused());
  // One Shift+Tab leaves the combo from its edit part. If the combo were a tab stop of its own,
  // the focus would stay there instead of reaching the first edit.
  driver.key(VK_TAB, {ssShift});
  EXPECT_TRUE(before->Focused());
}

TEST_F(ComboFixture, APressElsewhereOnTheFormClosesTheList) {
  driver.focus(combo);
  combo->SetDroppedDown(true);
  driver.click(form.get(), 200, 150);
  EXPECT_FALSE(combo->DroppedDown());
}

}  // namespace
}  // namespace qel::testing
