// Mouse, keyboard, focus and cursors, synthesised and through Qt.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Mouse and keyboard input is synthesised through a Driver, or sent as Qt events to the form's
// window, and the tests then check what the controls received. Results are read from the driver's
// message log, from the text entries in the probe's events list, or from window state such as the
// capture and the focus. The driver is declared before the form, so it is built first and
// destroyed last. A probe point becomes a screen point by adding the form's origin (100, 50) and
// the probe's (10, 10). SetFocus adds entries of its own, so tests that compare the whole list
// after it clear the list first.
class InputTest : public ::testing::Test {
 protected:
  Driver driver;
  ShownForm shown;
};

TEST_F(InputTest, AMoveAsksHitTestThenCursorThenDeliversTheMove) {
  driver.move(shown.probe, 20, 30);
  EXPECT_EQ(driver.messages(shown.probe, {"WM_NCHITTEST", "WM_SETCURSOR", "WM_MOUSEMOVE"}),
            QStringList({"WM_NCHITTEST", "WM_SETCURSOR", "WM_MOUSEMOVE"}));
  const TLoggedMessage& move = driver.log().back();
  EXPECT_EQ(move.Msg, WM_MOUSEMOVE);
  // LParam carries the position in the probe's client coordinates, not the screen's, so the
  // numbers given to move() come back unchanged.
  EXPECT_EQ(GET_X_LPARAM(move.LParam), 20);
  EXPECT_EQ(GET_Y_LPARAM(move.LParam), 30);
  TPoint pos;
  GetCursorPos(&pos);
  // The system cursor moved too, and it is in screen coordinates: (130, 90) here.
  EXPECT_EQ(pos, Point(100 + 10 + 20, 50 + 10 + 30));
}

TEST_F(InputTest, PressesCarryButtonsAndHeldKeysInTheShiftState) {
  driver.click(shown.probe, 5, 6, mbLeft, {ssShift, ssCtrl});
  driver.click(shown.probe, 7, 8, mbRight);
  // A press counts its own button in the shift state and a release no longer does, hence Left in
  // the first entry but not in the second. The digit is the button, 0 for mbLeft and 1 for
  // mbRight, and "-" is an empty shift state.
  EXPECT_EQ(shown.probe->events, QStringList({"MouseDown 0 Shift+Ctrl+Left 5,6", "MouseUp 0 Shift+Ctrl 5,6",
                                              "MouseDown 1 Right 7,8", "MouseUp 1 - 7,8"}));
  // GetKeyState is negative while a key is down, so this proves that click() let go of the Shift
  // it held.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(InputTest, DoubleClicksNeedTheSameSpotWithinTheDoubleClickTime) {
  struct Case {
    int waitMs;
    int dx;
    bool expectDouble;
  };
  // Both limits are tested from either side: 500 ms still pairs the clicks and 501 ms does not, 2
  // pixels of movement are accepted and 3 are not. Each failing case breaks just one limit, so a
  // failure shows which check is wrong.
  const Case cases[] = {{0, 0, true}, {500, 2, true}, {501, 0, false}, {100, 3, false}};
  for (const Case& c : cases) {
    shown.probe->events.clear();
    driver.advance(1000);  // forget earlier clicks
    driver.click(shown.probe, 20, 20);
    driver.advance(c.waitMs);
    driver.click(shown.probe, 20 + c.dx, 20);
    const bool sawDouble = shown.probe->events.contains("DblClick");
    EXPECT_EQ(sawDouble, c.expectDouble) << "wait " << c.waitMs << " ms, moved " << c.dx;
    if (c.expectDouble) {
      // The first click leaves entries 0 and 1. DblClick comes next as entry 2, and the second
      // press, with Double in its shift state, is entry 3.
      EXPECT_TRUE(shown.probe->events[3].contains("Double")) << shown.probe->events.join("; ").toStdString();
    }
  }
}

TEST_F(InputTest, ADragMovesWithTheButtonHeldAndEndsWhereItStops) {
  QStringList moves;
  // Probe does not record moves in events, so they are collected here through the control's
  // OnMouseMove handler.
  shown.probe->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
    moves << QStringLiteral("%1 %2,%3").arg(Probe::ShiftText(shift)).arg(x).arg(y);
  };
  driver.drag(shown.probe, {{10, 10}, {30, 20}, {150, 90}}, mbLeft, {ssCtrl});
  // The pointer first travels to the starting point with no button down, which is why the first
  // move lacks Left. The press happens there, and each later point is a move with the button held.
  // Ctrl stays down throughout.
  EXPECT_EQ(moves, QStringList({"Ctrl 10,10", "Ctrl+Left 30,20", "Ctrl+Left 150,90"}));
  EXPECT_EQ(shown.probe->events, QStringList({"MouseDown 0 Ctrl+Left 10,10", "MouseUp 0 Ctrl 150,90"}));
}

TEST_F(InputTest, CaptureKeepsTheMouseWithTheWindowThatPressed) {
  driver.press(shown.probe, 10, 10);
  // Pressing the button alone takes the capture; the test never asks for it.
  EXPECT_EQ(GetCapture(), shown.probe->Handle());
  driver.clearLog();
  driver.moveScreen({0, 0});  // far outside
  // (0, 0) lies outside the form, yet the move still goes to the probe. With the capture held
  // there is no hit test and no cursor message, only the move itself.
  EXPECT_EQ(driver.messages(shown.probe), QStringList({"WM_MOUSEMOVE"}));
  driver.release(shown.probe, 10, 10);
  // The capture must end with the release, or later mouse input would keep going to the probe.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, KeysGoToTheFocusedWindowWithTheirCharacters) {
  shown.probe->SetTabStop(true);
  shown.probe->SetFocus();
  shown.probe->events.clear();
  driver.key('A', {ssShift});
  driver.key('B');
  driver.type(QStringLiteral("中a"));
  // Holding Shift through key() produces a KeyDown of its own, code 16, before the letter's. The
  // character follows the shift state, so the same kind of key press gives A with Shift and b
  // without. type() delivers characters alone, with no KeyDown entries.
  EXPECT_EQ(shown.probe->events, QStringList({"KeyDown 16 Shift", "KeyDown 65 Shift", "WM_CHAR A", "KeyDown 66 -",
                                              "WM_CHAR b", "WM_CHAR 中", "WM_CHAR a"}));
}

TEST_F(InputTest, FocusChangesNameTheOtherWindow) {
  // The form owns the new probe and frees it, so the test does not delete it.
  auto* other = new Probe(shown.form.get());
  other->SetParent(shown.form.get());
  other->SetBounds(150, 10, 50, 50);
  shown.probe->SetFocus();
  driver.clearLog();
  other->SetFocus();
  const auto& log = driver.log();
  ASSERT_GE(log.size(), 2u);
  // The loser is told before the winner, and the WParam of each message holds the other window:
  // the one gaining the focus here, the one that lost it below.
  EXPECT_EQ(log[0].Msg, WM_KILLFOCUS);
  EXPECT_EQ(log[0].Wnd, shown.probe->Handle());
  EXPECT_EQ(reinterpret_cast<HWND>(log[0].WParam), other->Handle());
  EXPECT_EQ(log[1].Msg, WM_SETFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(log[1].WParam), shown.probe->Handle());
  EXPECT_EQ(shown.form->ActiveControl(), other);
}

TEST_F(InputTest, TabMovesTheFocusUnlessTheControlWantsTab) {
  auto* second = new Probe(shown.form.get());
  second->SetParent(shown.form.get());
  second->SetBounds(150, 10, 50, 50);
  shown.probe->SetTabStop(true);
  second->SetTabStop(true);
  shown.probe->SetFocus();
  driver.key(VK_TAB);
  EXPECT_TRUE(second->Focused());
  // A Tab used for moving the focus is consumed by the move and must not also turn up as a
  // character.
  EXPECT_FALSE(second->events.contains("WM_CHAR \t"));

  second->onMessage = [](UINT) {};
  class TabEater : public Probe {
   public:
    using Probe::Probe;
    void Dispatch(TMessage& m) override {
      // Tab handling asks the focused control through WM_GETDLGCODE. Returning without calling the
      // base keeps DLGC_WANTTAB from being overwritten by a default answer.
      if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTTAB;
        return;
      }
      Probe::Dispatch(m);
    }
  };
  auto* eater = new TabEater(shown.form.get());
  eater->SetParent(shown.form.get());
  eater->SetBounds(0, 120, 50, 50);
  eater->SetTabStop(true);
  eater->SetFocus();
  driver.key(VK_TAB);
  // The same key now leaves the focus where it is and arrives as a character instead.
  EXPECT_TRUE(eater->Focused());
  EXPECT_TRUE(eater->events.contains("WM_CHAR \t"));
}

TEST_F(InputTest, TheCursorIsTheControlsAndTheRegistryCanReplaceIt) {
  // The lookup works both ways: the handle registered for an id can be turned back into that id.
  EXPECT_EQ(StandardCursorId(Screen()->Cursors(crHSplit)), crHSplit);
  shown.probe->SetCursor(crCross);
  driver.move(shown.probe, 1, 1);
  EXPECT_EQ(driver.cursor(), Screen()->Cursors(crCross));
  EXPECT_EQ(driver.cursorOf(shown.probe), Screen()->Cursors(crCross));

  const HCURSOR custom = CreateImageCursor(QImage(16, 16, QImage::Format_ARGB32), {8, 8});
  Screen()->SetCursors(crCross, custom);
  // The probe's cursor is still crCross and is not set again. The next move picks up the replaced
  // handle because the id is looked up in the registry at that time.
  driver.move(shown.probe, 2, 2);
  EXPECT_EQ(driver.cursor(), custom);
  // The entry is cleared before the cursor is destroyed, so the registry is not left with a dead
  // handle.
  Screen()->SetCursors(crCross, nullptr);
  DestroyCursor(custom);
}

TEST_F(InputTest, RightClickPopsUpTheControlsMenuAtTheScreenPoint) {
  auto* menu = new TPopupMenu(shown.form.get());
  auto* item = new TMenuItem(shown.form.get());
  item->SetCaption(QStringLiteral("&Copy"));
  menu->Items()->Add(item);
  shown.probe->SetPopupMenu(menu);
  // This list lives outside the fixture, so popups from earlier tests are dropped before counting.
  OpenedPopups().clear();
  driver.click(shown.probe, 4, 5, mbRight);
  ASSERT_EQ(OpenedPopups().size(), 1u);
  // The popup point is in screen coordinates: (4, 5) in the probe is (114, 65).
  EXPECT_EQ(menu->PopupPoint(), Point(100 + 10 + 4, 50 + 10 + 5));
  // The letter after the ampersand becomes the accelerator, and the plain caption has the
  // ampersand removed.
  EXPECT_EQ(item->Accelerator(), u'C');
  EXPECT_EQ(item->PlainCaption(), QStringLiteral("Copy"));
  delete menu;
  // Deleting the menu clears the probe's reference to it, so no dangling pointer remains.
  EXPECT_EQ(shown.probe->PopupMenu(), nullptr);
}

// The Qt window that shows the form of ShownForm.
QWidget* QtWindowOfShownForm() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The window is recognised by being visible and having exactly the bounds that ShownForm sets;
    // change those bounds and this rectangle must follow. Callers must be ready for nullptr.
    if (w->isVisible() && w->geometry() == QRect(100, 50, 300, 200)) return w;
  }
  return nullptr;
}

// A window stays above the form that owns it (its ParentWindow): a click on the form leaves
// the owned window on top, so a press where both lie reaches the owned one. A window that
// belongs to nobody goes under the form that was clicked.
TEST_F(InputTest, AnOwnedWindowStaysAboveItsOwnerWhenTheOwnerIsClicked) {
  // The form is built anew in each pass, so the stacking order of the first case cannot influence
  // the second.
  for (const bool owned : {true, false}) {
    TForm floating(nullptr);
    if (owned) floating.SetParentWindow(shown.form->Handle());
    // On the screen this covers x 150 to 270 and y 80 to 200, which overlaps the lower right part
    // of the probe at x 110 to 210 and y 60 to 140.
    floating.SetBounds(150, 80, 120, 120);
    auto* inner = new Probe(&floating);
    inner->SetParent(&floating);
    inner->SetBounds(0, 0, 80, 80);
    floating.Show();
    // This click at screen (115, 65) hits the probe outside the floating form, which brings the
    // clicked form forward.
    driver.click(shown.probe, 5, 5);
    // The click that changed the order has left entries, and only the next one is to be judged.
    shown.probe->events.clear();
    inner->events.clear();
    const TPoint overlap = inner->ClientToScreen({10, 10});
    const TPoint corner = shown.probe->ClientToScreen({0, 0});
    // The point is (160, 90). If it were not inside the probe as well, the case without an owner
    // would prove nothing.
    ASSERT_TRUE(PtInRect(Rect(corner.X, corner.Y, corner.X + 100, corner.Y + 80), overlap));
    driver.clickScreen(overlap);
    EXPECT_EQ(inner->events.isEmpty(), !owned) << "owned " << owned;
    EXPECT_EQ(shown.probe->events.isEmpty(), owned) << "owned " << owned;
  }
}

TEST_F(InputTest, AQtMouseEventOnTheShownFormReachesMouseDown) {
  QWidget* window = QtWindowOfShownForm();
  ASSERT_NE(window, nullptr);
  // Qt positions are relative to the form's window, so the probe's origin (10, 10) is added to the
  // wanted point (7, 9).
  const QPointF local(10 + 7, 10 + 9);
  QMouseEvent press(QEvent::MouseButtonPress, local, window->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::ControlModifier);
  QApplication::sendEvent(window, &press);
  ASSERT_FALSE(shown.probe->events.isEmpty());
  // The event must be routed from the form's one Qt window to the probe, with its position
  // converted to the probe's coordinates and the Qt modifier shown as Ctrl.
  EXPECT_EQ(shown.probe->events.back(), QStringLiteral("MouseDown 0 Ctrl+Left 7,9"));
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

TEST_F(InputTest, QtKeyEventsBecomeKeyDownAndCharacterMessages) {
  QWidget* window = QtWindowOfShownForm();
  ASSERT_NE(window, nullptr);
  shown.probe->SetFocus();
  shown.probe->events.clear();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
  QApplication::sendEvent(window, &press);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(window, &enter);
  // Shift is only a modifier of the Qt event here, so there is no separate KeyDown 16 as there is
  // with driver.key(). Return gives both a key code, 13, and a carriage return character.
  EXPECT_EQ(shown.probe->events, QStringList({"KeyDown 65 Shift", "WM_CHAR A", "KeyDown 13 -", "WM_CHAR \r"}));
}

}  // namespace
}  // namespace qel::testing
