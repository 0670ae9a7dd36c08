// The spin editor as a user drives it: the buttons held on the clock, the arrow keys, the
// value types and a read-only cell.
#include <gtest/gtest.h>

#include "grid/editing/InplaceSpinEditor.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

// The tests here drive an open spin editor with simulated mouse, keys and clock, then read its
// text and the logged events. SpinFixture sets the cell's text, value type and increment before
// open(), and clears the log afterwards so that only events caused by the test itself are
// compared. Time passes through driver.advance(), and each test pumps messages after it before
// reading the result.
struct SpinFixture : EditorFixture {
  TCellInfo* spin;
  explicit SpinFixture(const QString& text, TValueType type = vtInteger, double increment = 1) {
    spin = cell(ctSpinEdit, text);
    spin->SetValueType(type);
    spin->SetIncrement(increment);
    open();
    events.clear();
  }
  // Hides the base accessor and yields null when the open editor is of another class, so a test
  // can assert the kind first.
  TInplaceSpinEditor* editor() { return dynamic_cast<TInplaceSpinEditor*>(EditorFixture::editor()); }
  // A point on the upper (lower) button.
  TPoint half(bool up) {
    // Two pixels in from the top or bottom edge keeps the point well away from the line between
    // the two buttons.
    const TRect b = editor()->Buttons().BoundsRect();
    return {(b.Left + b.Right) / 2, up ? b.Top + 2 : b.Bottom - 2};
  }
};

TEST(InplaceSpinEditor, AHeldButtonStepsAtOnceAfter400MsAndThenEvery100Ms) {
  SpinFixture f(QStringLiteral("5"));
  ASSERT_NE(f.editor(), nullptr);
  const TPoint up = f.half(true);
  f.driver.press(f.editor(), up.X, up.Y);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("6"));
  struct Tick {
    int Ms;
    const char* Text;
  };
  // The waits add up: the press itself gave 6, then nothing at 399 ms, 7 at 400, still 7 at 499, 8
  // at 500 and 9 at 600.
  for (const Tick& t : {Tick{399, "6"}, Tick{1, "7"}, Tick{99, "7"}, Tick{1, "8"}, Tick{100, "9"}}) {
    f.driver.advance(t.Ms);
    f.driver.pump();
    EXPECT_EQ(f.editor()->Text(), QString::fromLatin1(t.Text)) << t.Ms;
  }
  // Off the buttons the repeat pauses, and resumes on coming back.
  f.driver.move(f.editor(), 2, up.Y, {ssLeft});
  // Three repeat periods long, so a repeat that kept running would have reached 12.
  f.driver.advance(300);
  f.driver.pump();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("9"));
  f.driver.move(f.editor(), up.X, up.Y, {ssLeft});
  // One period is enough after coming back; the 400 ms delay does not start over.
  f.driver.advance(100);
  f.driver.pump();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("10"));
  f.driver.release(f.editor(), up.X, up.Y);
  f.driver.advance(500);
  f.driver.pump();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("10"));
  // One event for each step: 6, 7, 8, 9 and 10.
  EXPECT_EQ(f.events.count(QStringLiteral("change 1,1")), 5);
}

TEST(InplaceSpinEditor, TheLowerButtonStepsDown) {
  SpinFixture f(QStringLiteral("5"));
  const TPoint down = f.half(false);
  f.driver.click(f.editor(), down.X, down.Y);
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("4"));
}

TEST(InplaceSpinEditor, TheArrowKeysStepByTheIncrementInTheCellsValueType) {
  struct Case {
    const char* Text;
    TValueType Type;
    double Increment;
    WORD Key;
    const char* After;
    bool Changes;
  };
  // Text that is no number counts as 0, so "abc" goes up to 1 and "x" down by 2 to -2. With an
  // integer type 1 + 0.5 = 1.5 rounds to 2.
  const Case cases[] = {
      {"abc", vtInteger, 1, VK_UP, "1", true},     {"2.5", vtFloat, 1, VK_UP, "3.5", true},
      {"1", vtFloat, 0.5, VK_UP, "1.5", true},     {"1", vtInteger, 0.5, VK_UP, "2", true},
      {"2", vtInteger, 0.5, VK_UP, "2", false},   // 2.5 rounds to the even 2: no change, no event
      {"0", vtWord, 1, VK_DOWN, "-1", true},       {"x", vtString, 2, VK_DOWN, "-2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    SpinFixture f(QString::fromLatin1(c.Text), c.Type, c.Increment);
    f.key(c.Key);
    EXPECT_EQ(f.editor()->Text(), QString::fromLatin1(c.After));
    EXPECT_EQ(f.events, c.Changes ? QStringList{"change 1,1"} : QStringList{});
    // The editor used the arrow itself: the focus has not moved.
    EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 1));
  }
}

TEST(InplaceSpinEditor, OnAReadOnlyCellTheArrowsMoveTheFocus) {
  EditorFixture f;
  TCellInfo* spin = f.cell(ctSpinEdit, QStringLiteral("5"));
  f.driver.type(QStringLiteral("7"));  // typing opens the editor
  f.driver.pump();
  ASSERT_TRUE(f.shows(f.editor()));
  // Set while the editor is already open, so the key still goes through it.
  spin->SetReadOnly(true);
  f.key(VK_UP);
  // The point is (column, row): same column, one row up.
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 0));
}

TEST(InplaceSpinEditor, TheEditorIsReplacedWhenASpinCellFollowsAnotherKindAndTheOldCellKeepsItsText) {
  EditorFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
  // Cells takes (row, column), so this is the right-hand neighbour of (1, 1).
  f.grid->Cells(1, 2)->SetCellType(ctSpinEdit);
  f.grid->Cells(1, 2)->SetIncrement(2.5);
  f.grid->Cells(1, 2)->SetValueType(vtFloat);
  f.open();
  EXPECT_EQ(dynamic_cast<TInplaceSpinEditor*>(f.editor()), nullptr);
  f.driver.type(QStringLiteral("abc"));
  f.key(VK_RIGHT, {ssCtrl});
  EXPECT_EQ(f.grid->Cells(1, 1)->StoredText(), QStringLiteral("abc"));  // stored as it left
  // Fetched again after the move, because the earlier editor was of another class.
  auto* spin = dynamic_cast<TInplaceSpinEditor*>(f.editor());
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Increment(), 2.5);
  EXPECT_TRUE(f.shows(spin));
  f.key(VK_RIGHT, {ssCtrl});
  EXPECT_EQ(dynamic_cast<TInplaceSpinEditor*>(f.editor()), nullptr);
  EXPECT_TRUE(f.shows(f.editor()));
}

}  // namespace
}  // namespace qel::testing
