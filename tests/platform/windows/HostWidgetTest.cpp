// A control hosted in a Qt widget of the application's own: size, showing, input, focus,
// painting and lifetime follow the widget.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/QelHostWidget.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Notes when the component it watches is freed.
class FreeWatch : public TComponent {
 public:
  // Asks the watched component to tell this one when it goes, so the watch has to outlive it.
  explicit FreeWatch(TComponent* watched) : TComponent(nullptr) { watched->FreeNotification(this); }
  bool freed = false;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Doesn't look at which component is going, so one watch serves one component.
    if (operation == opRemove) freed = true;
  }
};

// A window at (200, 100) holding a 20-pixel strip above the host widget, 240 x 160 in all,
// with a probe that takes the focus and records the wheel.
class HostWidgetTest : public ::testing::Test {
 protected:
  // The strip moves the host away from the window's origin, so mixing up window and widget
  // coordinates shows. The host gets 240 x 140 of the window.
  HostWidgetTest() {
    window.setGeometry(200, 100, 240, 160);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget;
    strip->setFixedHeight(20);
    layout->addWidget(strip);
    host = new TQelHostWidget;
    layout->addWidget(host);
    probe = new Probe(nullptr);
    // Without a tab stop a press would not focus the probe.
    probe->SetTabStop(true);
    // Deliberately not the host's size, so that filling the widget is the host's work.
    probe->SetBounds(0, 0, 50, 40);
    probe->OnMouseWheel = [this](TObject*, TShiftState shift, int delta, TPoint, bool& handled) {
      probe->events << QStringLiteral("Wheel %1 %2").arg(delta).arg(Probe::ShiftText(shift));
      handled = true;
    };
    host->SetControl(probe);
    window.show();
    driver.pump();
    // Drops what creating and showing the probe recorded, so each test sees only its own events.
    probe->events.clear();
  }

  void sendMouse(QEvent::Type type, QPointF local, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt reports the buttons held after the event, so a release of the only button has none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, host->mapToGlobal(local), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(host, &event);
  }
  void sendWheel(QPointF local, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The delta goes in as the angle, 120 for one notch of the wheel, with no pixel delta.
    QWheelEvent event(local, host->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(host, &event);
  }
  // Goes straight to the host, so the test doesn't depend on the desktop activating the window.
  void sendFocus(QEvent::Type type) {
    QFocusEvent event(type, Qt::MouseFocusReason);
    QApplication::sendEvent(host, &event);
  }

  // Declared first and so destroyed last, after the window has taken the host and its control with
  // it.
  Driver driver;
  QWidget window;
  TQelHostWidget* host = nullptr;
  Probe* probe = nullptr;
};

TEST_F(HostWidgetTest, TheControlFillsTheWidgetAndShowsWithIt) {
  // The host is the parent as a window only; the probe has no parent control.
  EXPECT_EQ(probe->ParentWindow(), host->WindowHandle());
  EXPECT_TRUE(probe->Showing());
  EXPECT_EQ(probe->BoundsRect(), Rect(0, 0, 240, 140));
  const QPoint origin = host->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(probe->ClientToScreen(Point(0, 0)), Point(origin.x(), origin.y()));
  TRect windowRect;
  GetWindowRect(probe->Handle(), &windowRect);
  EXPECT_EQ(windowRect, Bounds(origin.x(), origin.y(), 240, 140));

  window.resize(300, 220);
  // The strip keeps its 20 pixels, so 220 leaves 200.
  EXPECT_EQ(probe->BoundsRect(), Rect(0, 0, 300, 200));
  EXPECT_TRUE(probe->events.contains(QStringLiteral("WM_SIZE 300x200")));

  host->hide();
  EXPECT_FALSE(probe->Showing());
  // A hidden host must also drop out of hit testing, or the mouse would still find the probe.
  EXPECT_EQ(WindowFromPoint(Point(origin.x() + 5, origin.y() + 5)), nullptr);
  host->show();
  EXPECT_TRUE(probe->Showing());
  EXPECT_EQ(WindowFromPoint(Point(origin.x() + 5, origin.y() + 5)), probe->Handle());
}

TEST_F(HostWidgetTest, AClickGivesTheFocusSoTheWheelAndKeysFollow) {
  sendMouse(QEvent::MouseButtonPress, QPointF(30, 40));
  sendMouse(QEvent::MouseButtonRelease, QPointF(30, 40));
  EXPECT_TRUE(probe->Focused());
  sendWheel(QPointF(30, 40), -120);
  sendWheel(QPointF(30, 40), 120, Qt::ControlModifier);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(host, &key);
  // The focus comes before the button press, so the control's own mouse handler already finds it
  // focused. The wheel delta arrives unchanged, and Ctrl arrives as shift state.
  EXPECT_EQ(probe->events, QStringList({"WM_SETFOCUS", "MouseDown 0 Left 30,40", "MouseUp 0 - 30,40",
                                        "Wheel -120 -", "Wheel 120 Ctrl", "KeyDown 40 -"}));
}

TEST_F(HostWidgetTest, TheFocusLeavesAndComesBackWithTheWidget) {
  sendFocus(QEvent::FocusIn);
  EXPECT_TRUE(probe->Focused());
  sendFocus(QEvent::FocusOut);
  EXPECT_FALSE(probe->Focused());
  sendFocus(QEvent::FocusIn);
  EXPECT_TRUE(probe->Focused());
  // One message for each change of focus, with no repeats.
  EXPECT_EQ(probe->events, QStringList({"WM_SETFOCUS", "WM_KILLFOCUS", "WM_SETFOCUS"}));
}

TEST_F(HostWidgetTest, TheFocusedWindowsImeModeGivesTheWidgetsInputMethodHints) {
  // The hints are those of the focused window, so the probe needs the focus before its mode
  // counts.
  sendFocus(QEvent::FocusIn);
  struct Case {
    TImeMode mode;
    bool enabled;
    Qt::InputMethodHints hints;
  };
  const Case cases[] = {{imDontCare, true, Qt::ImhNone},
                        {imClose, true, Qt::ImhPreferLatin},
                        {imAlpha, true, Qt::ImhPreferLatin},
                        {imChinese, true, Qt::ImhNone},
                        {imDisable, false, Qt::ImhNone}};
  // The mode changes while the probe keeps the focus, and the widget must answer with the new one
  // at once. Disabling the input method is told through ImEnabled and not through a hint.
  for (const Case& c : cases) {
    probe->SetImeMode(c.mode);
    EXPECT_EQ(host->inputMethodQuery(Qt::ImEnabled).toBool(), c.enabled) << c.mode;
    EXPECT_EQ(Qt::InputMethodHints(host->inputMethodQuery(Qt::ImHints).toInt()), c.hints) << c.mode;
  }
}

// Without a form, the hosted control and the children it shows can take the focus back from
// code (an editor that closes hands it to its grid); hidden or disabled they cannot.
TEST_F(HostWidgetTest, TheHostedControlAndItsChildrenCanTakeTheFocus) {
  // It has neither owner nor form and hangs on the probe as its parent alone.
  auto* child = new Probe(nullptr);
  child->SetParent(probe);
  child->SetBounds(5, 5, 20, 20);
  EXPECT_TRUE(probe->CanFocus());
  EXPECT_TRUE(child->CanFocus());
  child->SetFocus();
  EXPECT_TRUE(child->Focused());
  child->SetVisible(false);
  EXPECT_FALSE(child->CanFocus());
  probe->SetEnabled(false);
  EXPECT_FALSE(probe->CanFocus());
  // Enabled again so that hiding the host is the only reason for the next refusal.
  probe->SetEnabled(true);
  host->hide();
  EXPECT_FALSE(probe->CanFocus());
  Probe loose(nullptr);  // neither on a form nor hosted
  EXPECT_FALSE(loose.CanFocus());
}

TEST_F(HostWidgetTest, TheWidgetShowsWhatTheControlPainted) {
  probe->painter = [](TCanvas& canvas) {
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(10, 10, 20, 20));
  };
  probe->Invalidate();
  // The invalidated probe has to paint before the widget is grabbed.
  driver.pump();
  const QImage shown = host->grab().toImage();
  EXPECT_EQ(shown.pixelColor(15, 15), QColor(Qt::red));
  // Both points lie outside the red square, which ends before 20, and so must show the same
  // background.
  EXPECT_EQ(shown.pixelColor(25, 25), shown.pixelColor(100, 100));
  EXPECT_NE(shown.pixelColor(25, 25), QColor(Qt::red));
}

TEST_F(HostWidgetTest, TheControlGoesWithTheWidgetAndAFreedControlIsLetGo) {
  FreeWatch watch(probe);
  // Deleting the host also takes it out of the window. The fixture's host and probe both dangle
  // from here on, so nothing below may use them.
  delete host;
  EXPECT_TRUE(watch.freed);

  auto* other = new TQelHostWidget;
  auto* freedFirst = new Probe(nullptr);
  other->SetControl(freedFirst);
  // The other order: the control goes first, and the host must forget it so that its own deletion
  // doesn't free it twice.
  delete freedFirst;
  EXPECT_EQ(other->Control(), nullptr);
  delete other;
}

TEST_F(HostWidgetTest, AControlWithAParentControlIsRefused) {
  ShownForm shown;
  EXPECT_THROW(host->SetControl(shown.probe), EInvalidOperation);
  // The refusal leaves the host with the control it had.
  EXPECT_EQ(host->Control(), probe);
}

// Outside a host: a press focuses a control that can take the focus, and only such a one.
TEST(ClickFocusTest, APressFocusesATabStopControl) {
  struct Case {
    bool tabStop;
    bool enabled;
    bool focused;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    // Each case has its own driver and form, so focus from one cannot carry over to the next.
    Driver driver;
    ShownForm shown;
    shown.probe->SetTabStop(c.tabStop);
    shown.probe->SetEnabled(c.enabled);
    driver.click(shown.probe, 5, 5);
    EXPECT_EQ(shown.probe->Focused(), c.focused) << "tab stop " << c.tabStop << ", enabled " << c.enabled;
  }
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

TEST_F(HostWidgetTest, AnExceptionFromTheControlGoesToTheApplicationNotIntoQt) {
  // Throws from inside the resize that Qt is delivering, where the exception would otherwise
  // travel through Qt's own frames.
  probe->onMessage = [](UINT msg) {
    if (msg == WM_SIZE) throw EInvalidOperation(QStringLiteral("Sized too small"));
  };
  QStringList handled;
  Application()->OnException = [&](TObject*, const std::exception& e) { handled << QString::fromUtf8(e.what()); };
  EXPECT_NO_THROW(window.resize(260, 200));
  // Both handlers are taken off before the checks, which may leave the test early. The second
  // refers to a local list and must not outlive it.
  probe->onMessage = nullptr;
  Application()->OnException = nullptr;
  ASSERT_FALSE(handled.isEmpty());
  // Only the first is checked, as one resize may bring more than one WM_SIZE.
  EXPECT_EQ(handled.front(), QStringLiteral("Sized too small"));
}

}  // namespace
}  // namespace qel::testing
