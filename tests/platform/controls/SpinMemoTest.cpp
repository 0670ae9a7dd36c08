// The spin buttons' stepping and repeat on the clock, and the memo's lines, keys and styles.
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"
#include "platform/controls/SpinButtons.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

// A control 60 x 20 with spin buttons 17 pixels wide at its right edge that counts the steps.
class SpinHost : public TCustomControl {
 public:
  // The spin buttons get the delay before the first repeat and then the time between repeats, 400
  // and 100 ms, which the tests below step through. Their clock drives OnStep, so value changes
  // without further mouse messages.
  explicit SpinHost(TComponent* AOwner) : TCustomControl(AOwner), spin(this, 400, 100) {
    spin.OnStep = [this](bool up) { value += up ? 1 : -1; };
  }
  TSpinButtons spin;
  int value = 5;
  bool clicked = false;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    spin.MouseDown(Button, X, Y);
  }
  void MouseMove(TShiftState, int X, int Y) override { spin.MouseMove(X, Y); }
  // Keeps what the spin buttons answer on release, which is true when a press that began on them
  // also ends on them.
  void MouseUp(TMouseButton, TShiftState, int X, int Y) override { clicked = spin.MouseUp(X, Y); }
  void Paint() override { spin.Paint(Canvas()); }
};

struct SpinFixture : EditOnForm<SpinHost> {
  SpinFixture() {
    edit->SetBounds(10, 10, 60, 20);
    // The rectangle is in the host's own coordinates: x from 43 to 60, with the upper half
    // stepping up and the lower half down. The tests use y 4 and y 15 for the two halves.
    edit->spin.SetBoundsRect(Rect(43, 0, 60, 20));
    driver.pump();
  }
  // Another name for the pointer inherited from EditOnForm. It refers to that member and holds no
  // copy, so it follows any change to edit.
  SpinHost*& host = edit;
};

TEST(SpinButtons, StepOnThePressThenAfterTheFirstDelayThenAtEachRepeatWhileHeldOverThem) {
  SpinFixture f;
  f.driver.press(f.host, 50, 4);
  EXPECT_EQ(f.host->value, 6);
  EXPECT_TRUE(f.host->spin.Pressed());
  EXPECT_TRUE(f.host->spin.UpPressed());
  struct Step {
    int Ms;
    int Value;
  };
  // Time adds up from the press: 399 ms brings nothing, 400 the first repeat, 499 nothing more,
  // 500 the next, and 700 two further steps, from 8 to 10.
  for (const Step s : {Step{399, 6}, Step{1, 7}, Step{99, 7}, Step{1, 8}, Step{200, 10}}) {
    f.driver.advance(s.Ms);
    EXPECT_EQ(f.host->value, s.Value) << s.Ms;
  }
  f.driver.move(f.host, 20, 4);  // off the buttons: the face comes up and the repeat pauses
  EXPECT_FALSE(f.host->spin.Pressed());
  f.driver.advance(500);
  EXPECT_EQ(f.host->value, 10);
  f.driver.move(f.host, 50, 15);  // back on the lower half: down from there
  EXPECT_TRUE(f.host->spin.Pressed());
  EXPECT_FALSE(f.host->spin.UpPressed());
  // Coming back resumes the short interval, so one step follows within 100 ms without a new 400 ms
  // wait. It goes down, because the direction is taken from where the mouse is now.
  f.driver.advance(100);
  EXPECT_EQ(f.host->value, 9);
  f.driver.release(f.host, 50, 15);
  EXPECT_TRUE(f.host->clicked);
  EXPECT_FALSE(f.host->spin.Tracking());
  f.driver.advance(1000);
  EXPECT_EQ(f.host->value, 9);
}

TEST(SpinButtons, APressBesideThemOrAReleaseOffThemIsNoClickAndAFailingStepEndsTheRepeat) {
  SpinFixture f;
  f.driver.click(f.host, 20, 4);
  EXPECT_EQ(f.host->value, 5);
  EXPECT_FALSE(f.host->clicked);
  // The step is made on the press, so value stays at 4 even though the release off the buttons
  // makes this no click.
  f.driver.press(f.host, 50, 15);
  EXPECT_EQ(f.host->value, 4);
  f.driver.release(f.host, 20, 15);
  EXPECT_FALSE(f.host->clicked);
  int steps = 0;
  // The press makes the first step and the repeat at 400 ms the second, which throws.
  f.host->spin.OnStep = [&](bool) {
    if (++steps == 2) throw EConvertError(QStringLiteral("not a number"));
  };
  f.driver.press(f.host, 50, 4);
  // The exception may or may not come out of advance, and the test accepts both. What it requires
  // is that tracking has ended, since 1000 ms more would otherwise bring further steps.
  try {
    f.driver.advance(400);
  } catch (const EConvertError&) {
  }
  EXPECT_FALSE(f.host->spin.Tracking());
  f.driver.advance(1000);
  EXPECT_EQ(steps, 2);
}

// A memo 150 x 60 on a form with the focus.
struct MemoFixture : EditOnForm<TCustomMemo> {
  MemoFixture() {
    edit->SetBounds(10, 10, 150, 60);
    edit->OnChange = [this](TObject*) { ++changes; };
    driver.focus(edit);
  }
  // Another name for the inherited edit pointer, as host is in SpinFixture.
  TCustomMemo*& memo = edit;
  int changes = 0;
};

TEST(Memo, LinesAreTheTextsLinesAndChangingThemChangesTheText) {
  MemoFixture f;
  TStrings* lines = f.memo->Lines();
  // The line break at the end closes the second line and does not start a third, so Count is 2.
  f.memo->SetText(QStringLiteral("one\r\ntwo\r\n"));
  EXPECT_EQ(lines->Count(), 2);
  EXPECT_EQ(lines->Strings(1), QStringLiteral("two"));
  // The text already ends in a break, so the new line follows it directly, and none is added after
  // it.
  lines->Add(QStringLiteral("three"));
  EXPECT_EQ(f.memo->Text(), QStringLiteral("one\r\ntwo\r\nthree"));
  // Step by step: "two", "three" after the delete, then "two", "3", then "zero", "two", "3". The
  // indexes refer to the list as the previous call left it.
  lines->Delete(0);
  lines->SetStrings(1, QStringLiteral("3"));
  lines->Insert(0, QStringLiteral("zero"));
  EXPECT_EQ(f.memo->Text(), QStringLiteral("zero\r\ntwo\r\n3"));
  // Three lines make 3 the first index past the end. The text is compared again below to show that
  // the refused calls changed nothing.
  EXPECT_THROW(lines->Delete(3), EListError);
  EXPECT_THROW(lines->Strings(-1), EListError);
  EXPECT_EQ(f.memo->Text(), QStringLiteral("zero\r\ntwo\r\n3"));
  // A bare line feed also separates lines, and Text gives it back as it was, not turned into a
  // carriage return and line feed.
  lines->SetText(QStringLiteral("a\nb"));
  EXPECT_EQ(f.memo->Text(), QStringLiteral("a\nb"));
  EXPECT_EQ(lines->Count(), 2);
  lines->Clear();
  EXPECT_EQ(lines->Count(), 0);
  // Seven calls change the text: SetText, Add, Delete, SetStrings, Insert, the lines' SetText and
  // Clear. The check is a lower bound, so a call that raises more than one event passes.
  EXPECT_GE(f.changes, 7);
}

TEST(Memo, EnterBreaksTheLineAndUpAndDownMoveBetweenLines) {
  MemoFixture f;
  f.memo->SetText(QStringLiteral("ab\r\ncd"));
  f.memo->Perform(EM_SETSEL, 1, 1);
  f.driver.key(VK_DOWN);
  // A line break takes two positions: a and b are at 0 and 1, the break at 2 and 3, c at 4. Column
  // 1 of the second line is therefore 5.
  EXPECT_EQ(f.memo->SelStart(), 5);
  f.driver.key(VK_UP);
  EXPECT_EQ(f.memo->SelStart(), 1);
  f.driver.key(VK_RETURN);
  EXPECT_EQ(f.memo->Text(), QStringLiteral("a\r\nb\r\ncd"));
  // Enter puts both characters of the break at position 1, so the caret ends at 1 + 2 = 3, the
  // start of the new line.
  EXPECT_EQ(f.memo->SelStart(), 3);
  EXPECT_TRUE(f.memo->Focused());
  EXPECT_EQ(f.memo->Lines()->Count(), 3);
}

TEST(Memo, WordWrapScrollBarsAndAlignmentShapeTheWindowAndKeepTheText) {
  MemoFixture f;
  f.memo->SetText(QStringLiteral("kept"));
  EXPECT_TRUE(f.memo->WindowStyle() & ES_MULTILINE);
  EXPECT_FALSE(f.memo->WindowStyle() & ES_AUTOHSCROLL);  // wrapping by default
  struct Case {
    std::function<void(TCustomMemo*)> Change;
    DWORD Set, Clear;
  };
  const Case cases[] = {
      {[](TCustomMemo* m) { m->SetWordWrap(false); }, ES_AUTOHSCROLL, 0},
      {[](TCustomMemo* m) { m->SetScrollBars(ssVertical); }, WS_VSCROLL, WS_HSCROLL},
      {[](TCustomMemo* m) { m->SetScrollBars(ssBoth); }, WS_VSCROLL | WS_HSCROLL, 0},
      {[](TCustomMemo* m) { m->SetAlignment(taCenter); }, ES_CENTER, ES_RIGHT},
      {[](TCustomMemo* m) { m->SetAlignment(taRightJustify); }, ES_RIGHT, ES_CENTER},
  };
  // The changes build up on one memo, so the right-aligned case also shows that ES_CENTER from the
  // case before is gone.
  for (const Case& c : cases) {
    c.Change(f.memo);
    // Masking with both sets and comparing with Set checks at once that the wanted bits are on and
    // the unwanted ones off.
    EXPECT_EQ(f.memo->WindowStyle() & (c.Set | c.Clear), c.Set);
    EXPECT_EQ(f.memo->Text(), QStringLiteral("kept"));
    EXPECT_TRUE(f.memo->Focused());
  }
}

TEST(Memo, AVerticalScrollBarShowsWhileTheLinesReachPastTheWindowAndScrollsThem) {
  MemoFixture f;
  f.memo->SetScrollBars(ssVertical);
  f.driver.pump();
  // Choosing ssVertical only allows the bar; with no lines reaching past the window it stays
  // hidden.
  EXPECT_FALSE(f.memo->ScrollBarShown(SB_VERT));
  for (int i = 0; i < 20; ++i) f.memo->Lines()->Add(QStringLiteral("line %1").arg(i));
  EXPECT_TRUE(f.memo->ScrollBarShown(SB_VERT));
  f.driver.scroll(f.memo, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(f.memo->ScrollBarValues(SB_VERT).Pos(), 1);
  // EM_POSFROMCHAR packs both coordinates into one result. The macros read each half as a signed
  // number, which is what lets a line above the window show up as a negative Y.
  const TPoint first = {GET_X_LPARAM(f.memo->Perform(EM_POSFROMCHAR, 0, 0)),
                        GET_Y_LPARAM(f.memo->Perform(EM_POSFROMCHAR, 0, 0))};
  EXPECT_LT(first.Y, 0);  // the first line went up out of view
  f.memo->Lines()->Clear();
  EXPECT_FALSE(f.memo->ScrollBarShown(SB_VERT));
}

}  // namespace
}  // namespace qel::testing
