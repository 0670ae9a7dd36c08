#pragma once
// A person's mouse and keyboard at points of the screen. The window that takes a click is the
// top-level window that shows on top at that point as the window system stacked the windows
// (on the offscreen platform: the one shown last there); the press, moves and release reach it
// the way the window system's own input does, so a modal window keeps it from the windows it
// blocks, an open popup takes it (and closes when it falls outside), and the window keeps the
// mouse from press to release. A click on a window that can take the focus activates it first,
// as a click-to-focus window manager does. Keys go to the window with the keyboard focus (an
// open popup first), and from there to its focus widget.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/windows/Controls.h"

namespace qel::journeys::screen {

// A point of a control's client area on the screen, and the middle of a control.
inline QPoint PointOf(const TControl* Control, TPoint Client) {
  const TPoint p = Control->ClientToScreen(Client);
  return {p.X, p.Y};
}
inline QPoint MiddleOf(const TControl* Control) { return PointOf(Control, {Control->Width() / 2, Control->Height() / 2}); }

// The top-level window on top at a point of the screen, or nullptr where none of ours shows.
// The offscreen platform's screen is smaller than the one the platform's test mode reports, and
// it stacks the windows in the order they were made: there they are searched in that order.
inline QWindow* WindowAt(QPoint At) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return QGuiApplication::topLevelAt(At);
  const QWindowList windows = QGuiApplication::topLevelWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it)
    if ((*it)->isVisible() && (*it)->geometry().contains(At)) return *it;
  return nullptr;
}

// Runs what the input caused; on a real window system the server's answers too.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) QTest::qWait(20);
}

namespace detail {

// The window that took the press keeps the mouse until the release.
inline QPointer<QWindow>& MouseGrabber() {
  static QPointer<QWindow> window;
  return window;
}

inline bool TakesFocus(const QWindow* Window) {
  const Qt::WindowType type = Window->type();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
         !(Window->flags() & Qt::WindowDoesNotAcceptFocus);
}

// What the window manager does with a click on a window that is not the active one. While a
// popup shows it holds the mouse, and the click goes to it.
inline void ActivateForClick(QWindow* Window) {
  if (QApplication::activePopupWidget() || !TakesFocus(Window) || QGuiApplication::focusWindow() == Window) return;
  Window->requestActivate();
  // A window that the modal one blocks stays inactive, as it does under the window manager.
  (void)QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == Window; }, 1000);
}

inline void Send(QWindow* Window, QPoint At, QEvent::Type Type, Qt::MouseButton Button, Qt::KeyboardModifiers Keys) {
  QTest::lastMouseTimestamp += 1;
  QTestPrivate::qtestMouseButtons.setFlag(Button, Type == QEvent::MouseButtonPress);
  qt_handleMouseEvent(Window, Window->mapFromGlobal(At), At, QTestPrivate::qtestMouseButtons,
                      Type == QEvent::MouseMove ? Qt::NoButton : Button, Type, Keys, QTest::lastMouseTimestamp);
  Settle();
}

// The window that takes the mouse at a point: the one holding it, or the one on top there.
inline QWindow* Receiver(QPoint At) {
  if (QWindow* held = MouseGrabber()) return held;
  return WindowAt(At);
}

}  // namespace detail

inline void Press(QPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {}) {
  QWindow* window = detail::Receiver(At);
  ASSERT_NE(window, nullptr) << "no window shows at (" << At.x() << ", " << At.y() << ")";
  detail::ActivateForClick(window);
  detail::MouseGrabber() = window;
  detail::Send(window, At, QEvent::MouseButtonPress, Button, Keys);
}
inline void Release(QPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {}) {
  QWindow* window = detail::Receiver(At);
  detail::MouseGrabber() = nullptr;
  ASSERT_NE(window, nullptr) << "no window shows at (" << At.x() << ", " << At.y() << ")";
  detail::Send(window, At, QEvent::MouseButtonRelease, Button, Keys);
}
inline void MoveTo(QPoint At, Qt::KeyboardModifiers Keys = {}) {
  if (QWindow* window = detail::Receiver(At)) detail::Send(window, At, QEvent::MouseMove, Qt::NoButton, Keys);
}

// One notch of the wheel is 120; a negative Delta turns it towards the user (down a list).
inline void Wheel(QPoint At, int Delta) {
  QWindow* window = WindowAt(At);
  ASSERT_NE(window, nullptr) << "no window shows at (" << At.x() << ", " << At.y() << ")";
  QWheelEvent event(window->mapFromGlobal(QPointF(At)), QPointF(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &event);
  Settle();
}

// Clicks a moment apart never make a double click.
inline void Click(QPoint At, Qt::KeyboardModifiers Keys = {}, Qt::MouseButton Button = Qt::LeftButton) {
  MoveTo(At, Keys);
  Press(At, Button, Keys);
  Release(At, Button, Keys);
  QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}
inline void DoubleClick(QPoint At) {
  MoveTo(At);
  Press(At);
  Release(At);
  Press(At);
  Release(At);
  QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}
// Press at From, move there in steps, release at To.
inline void Drag(QPoint From, QPoint To, int Steps = 4) {
  MoveTo(From);
  Press(From);
  for (int i = 1; i <= Steps; ++i) MoveTo(From + (To - From) * i / Steps);
  Release(To);
  QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

// The window a person's keys reach, or nullptr.
inline QWindow* KeyWindow() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
  return QGuiApplication::focusWindow();
}
inline void Key(Qt::Key Key, Qt::KeyboardModifiers Keys = {}) {
  QWindow* window = KeyWindow();
  ASSERT_NE(window, nullptr) << "no window has the keyboard focus";
  QTest::keyClick(window, Key, Keys);
  Settle();
}
inline void Type(const QString& Text) {
  for (const QChar c : Text) {
    QWindow* window = KeyWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard focus";
    const char latin = c.toLatin1();
    if (latin >= ' ' && latin < 0x7f) QTest::keyClick(window, latin);
    else QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  Settle();
}
// A click at a point, then the text typed where the click put the keyboard focus.
inline void TypeAt(QPoint At, const QString& Text) {
  Click(At);
  Type(Text);
}

}  // namespace qel::journeys::screen
