// Control properties, forms, menus, hints and the notifications between them.
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/Images.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/HintWindow.h"
#include "platform/windows/Menus.h"
#include "platform/drawing/Regions.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Records the framework notifications that reach it.
class Listener : public Probe {
 public:
  using Probe::Probe;
  // Notifications in order of arrival; tests compare the whole list, so an extra or repeated one
  // fails too.
  QStringList notes;
  std::function<void(THintInfo&)> onHint;
  int wheelDowns = 0;
  TPoint wheelPos;

 protected:
  // Notes a message before handing it to Probe. Nothing is swallowed: recorded or not, each
  // message still gets its normal handling.
  void Dispatch(TMessage& m) override {
    switch (m.Msg) {
      case CM_MOUSEENTER: notes << "enter"; break;
      case CM_MOUSELEAVE: notes << "leave"; break;
      case CM_FONTCHANGED: notes << "font"; break;
      case CM_COLORCHANGED: notes << "color"; break;
      case CM_CANCELMODE: notes << "cancel"; break;
      case CM_CTL3DCHANGED: notes << "ctl3d"; break;
      case CM_BIDIMODECHANGED: notes << "bidi"; break;
      case CM_CONTROLCHANGE: notes << QStringLiteral("control %1").arg(m.LParam); break;
      case CM_HINTSHOW:
        notes << "hint";
        // LParam carries the address of the hint data, so the callback edits it in place before
        // Probe::Dispatch sees the message.
        if (onHint) onHint(*reinterpret_cast<THintInfo*>(m.LParam));
        break;
      default: break;
    }
    Probe::Dispatch(m);
  }
  // Returning true reports the wheel step as handled.
  bool DoMouseWheelDown(TShiftState, TPoint pos) override {
    ++wheelDowns;
    wheelPos = pos;
    return true;
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  // Creates a listener owned by the form and placed in it. The notes are cleared last, so a test
  // starts without those caused by the setup.
  Listener* add(int left, int top, int width, int height) {
    auto* c = new Listener(shown.form.get());
    c->SetParent(shown.form.get());
    c->SetBounds(left, top, width, height);
    c->notes.clear();
    return c;
  }
  // Declared before the form, so the driver exists first and is destroyed last.
  Driver driver;
  ShownForm shown;
};

// The client area is 300 by 200. The top control takes 30 rows across the full width, the left one
// takes 40 columns of what remains, and the client one gets the rest, from (40, 30). After the
// resize to 200 by 100 only the far edges move.
TEST_F(ControlsTest, AlignedChildrenShareTheClientAreaInOrder) {
  auto* top = add(0, 0, 10, 30);
  auto* left = add(0, 0, 40, 10);
  auto* rest = add(0, 0, 10, 10);
  top->SetAlign(alTop);
  left->SetAlign(alLeft);
  rest->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 40, 200));
  EXPECT_EQ(rest->BoundsRect(), Rect(40, 30, 300, 200));
  driver.resize(shown.form.get(), 200, 100);
  EXPECT_EQ(rest->BoundsRect(), Rect(40, 30, 200, 100));
}

TEST_F(ControlsTest, FontAndColorFollowTheParentUntilSetOnTheChild) {
  auto* child = add(0, 0, 10, 10);
  shown.form->Font().SetName(QStringLiteral("Arial"));
  EXPECT_EQ(child->Font().Name(), QStringLiteral("Arial"));
  EXPECT_TRUE(child->ParentFont());
  // Changing the child's own font ends its following of the parent, but the Arial it had taken
  // over stays.
  child->Font().SetSize(20);
  EXPECT_FALSE(child->ParentFont());
  shown.form->Font().SetName(QStringLiteral("Tahoma"));
  EXPECT_EQ(child->Font().Name(), QStringLiteral("Arial"));

  child->SetParentColor(true);
  shown.form->SetColor(clYellow);
  EXPECT_EQ(child->Color(), clYellow);
  // The font notes stand for the form's Arial and the child's own size; Tahoma adds none because
  // the child no longer follows. The color notes stand for following the parent again and for the
  // form turning yellow.
  EXPECT_EQ(child->notes, QStringList({"font", "font", "color", "color"}));
}

// A control without a parent (the form) follows the application; each change of the mode in
// use reaches the controls that follow it once.
TEST_F(ControlsTest, BiDiModeFollowsTheParentOrTheApplicationUntilSetOnTheControl) {
  // The application outlives this test, so its mode is put back in a destructor, which also runs
  // when the test leaves early.
  struct ApplicationModeBack {
    ~ApplicationModeBack() { Application()->SetBiDiMode(bdLeftToRight); }
  } back;
  auto* child = add(0, 0, 10, 10);
  // A grandchild, to show that a mode passes through a control that merely follows its parent.
  auto* inner = new Listener(shown.form.get());
  inner->SetParent(child);
  child->notes.clear();
  inner->notes.clear();
  Application()->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(shown.form->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(inner->UseRightToLeftAlignment());
  shown.form->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_FALSE(shown.form->ParentBiDiMode());
  EXPECT_TRUE(inner->UseRightToLeftReading());
  // The reading-only mode turns the reading order but leaves the alignment as it was.
  EXPECT_FALSE(inner->UseRightToLeftAlignment());
  child->SetBiDiMode(bdLeftToRight);
  shown.form->SetBiDiMode(bdRightToLeft);  // the child keeps its own, and so does the inner one
  EXPECT_EQ(inner->BiDiMode(), bdLeftToRight);
  child->SetParentBiDiMode(true);
  EXPECT_EQ(inner->BiDiMode(), bdRightToLeft);
  // Four changes in effect: the application's mode, the form's own, the child's own, and the
  // return to the parent. The form's change while the child had its own mode adds nothing.
  EXPECT_EQ(child->notes, QStringList({"bidi", "bidi", "bidi", "bidi"}));
  EXPECT_EQ(inner->notes, child->notes);

  // The form owns this control but is not its parent, and only the parent counts for following.
  auto* loose = new Listener(shown.form.get());
  shown.form->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(loose->BiDiMode(), bdRightToLeft);  // no parent: the application's
  loose->SetParent(shown.form.get());
  EXPECT_EQ(loose->BiDiMode(), bdRightToLeftNoAlign);
  // Filtered because gaining a parent may bring other notes. The single "bidi" comes from
  // SetParent, which changes the mode in effect from the application's to the form's.
  EXPECT_EQ(loose->notes.filter(QStringLiteral("bidi")), QStringList({"bidi"}));
}

TEST_F(ControlsTest, FocusingAHiddenOrDisabledControlIsRefused) {
  auto* child = add(0, 0, 10, 10);
  child->SetVisible(false);
  EXPECT_FALSE(child->CanFocus());
  EXPECT_THROW(child->SetFocus(), EInvalidOperation);
  // Shown again first, so that being disabled is the only reason left for the second refusal.
  child->SetVisible(true);
  child->SetEnabled(false);
  EXPECT_THROW(shown.form->SetActiveControl(child), EInvalidOperation);
  EXPECT_EQ(shown.form->ActiveControl(), nullptr);
}

TEST_F(ControlsTest, TheMouseEnteringAndLeavingAControlIsNotified) {
  auto* a = add(150, 10, 40, 40);
  auto* b = add(200, 10, 40, 40);
  driver.move(a, 5, 5);
  driver.move(a, 6, 6);
  driver.move(b, 5, 5);
  // The second move inside the control adds no further "enter".
  EXPECT_EQ(a->notes, QStringList({"enter", "leave"}));
  EXPECT_EQ(b->notes, QStringList({"enter"}));
}

TEST_F(ControlsTest, TheWheelGoesToTheFocusedControlWithTheScreenPosition) {
  auto* wheelTarget = add(150, 10, 40, 40);
  wheelTarget->SetFocus();
  // The wheel turns over the probe while another control has the focus. A negative delta means
  // down, and (3, 4) in the probe must arrive converted to screen coordinates.
  driver.wheel(shown.probe, 3, 4, -WHEEL_DELTA);
  EXPECT_EQ(wheelTarget->wheelDowns, 1);
  EXPECT_EQ(wheelTarget->wheelPos, shown.probe->ClientToScreen({3, 4}));
  driver.wheel(shown.probe, 3, 4, -WHEEL_DELTA / 2);
  EXPECT_EQ(wheelTarget->wheelDowns, 1);  // half a notch waits for the other half
  driver.wheel(shown.probe, 3, 4, -WHEEL_DELTA / 2);
  EXPECT_EQ(wheelTarget->wheelDowns, 2);
}

TEST_F(ControlsTest, PressingAnotherControlCancelsWhatTheActiveOneWasDoing) {
  auto* active = add(150, 10, 40, 40);
  active->SetFocus();
  driver.click(shown.probe, 5, 5);
  EXPECT_EQ(active->notes, QStringList({"cancel"}));
}

TEST_F(ControlsTest, AHintShowsAfterThePauseAndGoesAfterTheHidePause) {
  auto* tipped = add(150, 10, 40, 40);
  tipped->SetHint(QStringLiteral("Short|Long help"));
  tipped->SetShowHint(true);
  QString shownText;
  tipped->onHint = [&](THintInfo& info) { shownText = info.HintStr; };
  driver.move(tipped, 5, 5);
  // Stops one step short of the pause, so the next single step proves the exact moment the hint
  // appears.
  driver.advance(Application()->HintPause() - 1);
  EXPECT_FALSE(tipped->notes.contains("hint"));
  driver.advance(1);
  // Only the part of the hint before the bar is displayed.
  EXPECT_EQ(shownText, QStringLiteral("Short"));
  THintWindow* window = Application()->HintWindow();
  EXPECT_TRUE(window->Showing());
  EXPECT_EQ(window->Caption(), QStringLiteral("Short"));
  // The window opens 20 below the mouse, at 5 + 20 = 25 in the control's coordinates. The later
  // move to y = 26 therefore lands on the hint window.
  EXPECT_EQ(window->Top(), tipped->ClientToScreen({5, 5}).Y + 20);
  EXPECT_FALSE(window->Focused());
  // The mouse passes through the hint window to the control beneath it.
  driver.move(tipped, 5, 26);
  EXPECT_TRUE(window->Showing());
  driver.advance(Application()->HintHidePause());
  EXPECT_FALSE(window->Showing());
}

TEST_F(ControlsTest, AControlCanRewordItsHintAndAPressHidesIt) {
  auto* tipped = add(150, 10, 40, 40);
  tipped->SetHint(QStringLiteral("text"));
  tipped->SetShowHint(true);
  // The new text takes effect because onHint runs before the message goes on to the base class.
  tipped->onHint = [](THintInfo& info) { info.HintStr = QStringLiteral("changed"); };
  driver.move(tipped, 1, 1);
  driver.advance(Application()->HintPause());
  EXPECT_EQ(Application()->HintWindow()->Caption(), QStringLiteral("changed"));
  driver.click(tipped, 1, 1);
  EXPECT_FALSE(Application()->HintWindow()->Showing());
}

TEST_F(ControlsTest, ContainersHearOfChildrenComingAndGoingAndPassTheir3DLookOn) {
  auto* container = add(150, 10, 100, 100);
  auto* child = new Listener(shown.form.get());
  child->SetParent(container);
  child->notes.clear();
  container->SetCtl3D(false);
  EXPECT_FALSE(child->Ctl3D());
  EXPECT_EQ(child->notes, QStringList({"ctl3d"}));
  child->SetParent(nullptr);
  // The container notes its own look change between the child's arrival (1) and departure (0).
  EXPECT_EQ(container->notes, QStringList({"control 1", "ctl3d", "control 0"}));
  delete child;
}

TEST_F(ControlsTest, AReplacedWindowProcedureSeesEveryMessageFirstAndPassesItOn) {
  // A sibling, needed so that SendToBack at the end has an order to change.
  add(20, 20, 30, 30);
  auto* control = add(10, 10, 80, 40);
  QStringList seen;
  // Kept before the replacement so that the lambda can pass messages on and the test can put it
  // back.
  const TControl::TWndMethod old = control->WindowProc();
  control->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == CM_FONTCHANGED) seen << QString::number(m.Msg);
    old(m);
  });
  // Sent directly, and delivered by the window system from the mouse.
  control->Perform(CM_FONTCHANGED, 0, 0);
  driver.press(control, 70, 30);
  driver.release(control, 70, 30);
  EXPECT_EQ(seen, QStringList({QString::number(CM_FONTCHANGED), QString::number(WM_LBUTTONDOWN)}));
  EXPECT_TRUE(control->notes.contains("font"));  // the old procedure had it too
  // The lambda refers to local variables, so it must be removed before the test ends; the control
  // lives on until the fixture is destroyed.
  control->SetWindowProc(old);
  control->Perform(CM_FONTCHANGED, 0, 0);
  EXPECT_EQ(seen.size(), 2);
  // Added last, then sent to the back: first among its siblings.
  ASSERT_NE(shown.form->Controls(0), control);
  control->SendToBack();
  // Index 0 is the back of the stacking order.
  EXPECT_EQ(shown.form->Controls(0), control);
}

TEST_F(ControlsTest, AWindowRegionLimitsWhatShowsAndWhereTheMouseHits) {
  auto* shaped = add(150, 10, 40, 40);
  shaped->painter = [](TCanvas& canvas) {
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 40, 40));
  };
  // Keeps the left half of a control 40 wide. In the form's coordinates red may therefore reach
  // only from 150 to 170, although the painter fills the whole square.
  const TRegion left(Rect(0, 0, 20, 40));
  SetWindowRgn(shaped->Handle(), &left, true);
  driver.pump();
  const QImage shot = driver.screenshot(shown.form.get());
  EXPECT_EQ(BoundingBox(shot, clRed), Rect(150, 10, 170, 50));
  EXPECT_EQ(FindDragTarget(shaped->ClientToScreen({5, 5}), false), shaped);
  // x = 30 lies outside the region, so the hit falls through to the form behind.
  EXPECT_EQ(FindWindowControl(shaped->ClientToScreen({30, 5})), shown.form.get());
}

TEST(MenuTest, RadioItemsOfAGroupCheckOneAtATime) {
  TComponent owner(nullptr);
  TPopupMenu menu(&owner);
  std::vector<TMenuItem*> items;
  for (int group : {1, 1, 2}) {
    auto* item = new TMenuItem(&owner);
    item->SetRadioItem(true);
    item->SetGroupIndex(group);
    item->SetAutoCheck(true);
    menu.Items()->Add(item);
    items.push_back(item);
  }
  // Checked first and in another group, so clicking within group 1 must leave it alone.
  items[2]->SetChecked(true);
  items[0]->Click();
  items[1]->Click();
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked());
  // With three items the last index is 2. Adding an item the menu already holds is refused too.
  EXPECT_THROW(menu.Items()->Items(3), EMenuError);
  EXPECT_THROW(menu.Items()->Add(items[0]), EMenuError);
}

TEST(MenuTest, AcceleratorsComeFromTheAmpersand) {
  TMenuItem item(nullptr);
  // A doubled ampersand is a literal one and marks no key, so the third caption gives C. Keys come
  // back in upper case, and 0 means none, also when nothing follows the ampersand.
  const std::pair<QString, char16_t> cases[] = {
      {"&File", u'F'}, {"Save &as", u'A'}, {"Fish && &chips", u'C'}, {"Plain", 0}, {"Trailing&", 0}};
  for (const auto& [caption, key] : cases) {
    item.SetCaption(caption);
    EXPECT_EQ(item.Accelerator(), key) << caption.toStdString();
  }
  item.SetCaption(QStringLiteral("Fish && &chips"));
  EXPECT_EQ(item.PlainCaption(), QStringLiteral("Fish & chips"));
}

TEST(PanelTest, ARaisedBevelIsLightAboveAndDarkBelow) {
  Driver driver;
  ShownForm shown;
  auto* panel = new TPanel(shown.form.get());
  panel->SetParent(shown.form.get());
  panel->SetBounds(0, 100, 50, 20);
  driver.pump();
  const QImage& surface = driver.surface(panel);
  // Coordinates are those of the panel's own surface, 50 by 20, so row 19 and column 49 are its
  // last. The samples avoid the corners, where light and dark edges meet.
  EXPECT_EQ(PixelColor(surface, 10, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColor(surface, 0, 10), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColor(surface, 10, 19), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(surface, 49, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(surface, 10, 10), ColorToRGB(clBtnFace));
}

}  // namespace
}  // namespace qel::testing
