/*
 * Turns actions on controls into calls on the shared Input() and WindowSystem(), and reads their
 * state back. Mouse actions convert client points to screen points and mostly pass through the
 * screen-level methods, which add the modifiers and any move needed first. An observer set for the
 * driver's lifetime fills the log that messages() searches. Only pump and advance run the window
 * system's message loop here, and advance moves the virtual clock, while RunFor and RunUntil use
 * Qt's event loop and real time.
 */
#include "platform/testing/Harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include "platform/core/Exceptions.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageNames.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {

Driver::Driver() {
  // Resetting before the observer is set keeps any messages this causes out of the log.
  Input().Reset();
  WindowSystem().SetObserver([this](HWND wnd, const TMessage& m) { log_.push_back({wnd, m.Msg, m.WParam, m.LParam}); });
}

// The observer holds a pointer to this driver, so it must go before the log does.
Driver::~Driver() { WindowSystem().SetObserver(nullptr); }

TPoint Driver::toScreen(TControl* control, int x, int y) const {
  if (!control->IsShowing())
    throw EInvalidOperation(QStringLiteral("The control '%1' does not show, so it cannot take mouse input").arg(control->Name()));
  return control->ClientToScreen({x, y});
}

// Marks modifiers as held without sending key presses through Input().Key, unlike key(). Only
// Shift, Ctrl and Alt count; other items in the set are ignored. The closing call marks the named
// keys as up, whatever their state was before.
void Driver::holdShift(TShiftState shift, bool down) {
  static const std::pair<TShiftStateItem, int> keys[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
  for (auto [item, vk] : keys) {
    if (shift.Contains(item)) Input().SetKeyState(vk, down);
  }
}

void Driver::moveScreen(TPoint screen, TShiftState shift) {
  holdShift(shift, true);
  Input().MouseMove(screen);
  holdShift(shift, false);
}

void Driver::pressScreen(TPoint screen, TMouseButton button, TShiftState shift) {
  // Moves only when the cursor is elsewhere, so a press follows a move to its point, while a
  // second click on the same spot has no move in between. The move lets go of the modifiers, hence
  // holding them again below.
  if (!(Input().CursorPos() == screen)) moveScreen(screen, shift);
  holdShift(shift, true);
  Input().MouseButton(screen, button, true);
  holdShift(shift, false);
}

void Driver::releaseScreen(TPoint screen, TMouseButton button, TShiftState shift) {
  if (!(Input().CursorPos() == screen)) moveScreen(screen, shift);
  holdShift(shift, true);
  Input().MouseButton(screen, button, false);
  holdShift(shift, false);
}

void Driver::clickScreen(TPoint screen, TMouseButton button, TShiftState shift) {
  pressScreen(screen, button, shift);
  releaseScreen(screen, button, shift);
}

void Driver::move(TControl* control, int x, int y, TShiftState shift) { moveScreen(toScreen(control, x, y), shift); }

void Driver::press(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  pressScreen(toScreen(control, x, y), button, shift);
}

void Driver::release(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  releaseScreen(toScreen(control, x, y), button, shift);
}

// The client point is converted again for the release. If the press moves the control, the release
// follows it; if the press hides the control, the release raises EInvalidOperation.
void Driver::click(TControl* control, int x, int y, TMouseButton button, TShiftState shift) {
  press(control, x, y, button, shift);
  release(control, x, y, button, shift);
}

// The virtual clock is not advanced between the clicks, so they stay close in time.
void Driver::doubleClick(TControl* control, int x, int y, TShiftState shift) {
  click(control, x, y, mbLeft, shift);
  click(control, x, y, mbLeft, shift);
}

void Driver::drag(TControl* control, const std::vector<TPoint>& path, TMouseButton button, TShiftState shift) {
  if (path.empty()) return;
  press(control, path.front().X, path.front().Y, button, shift);
  // Indexed by the button, so the order must match TMouseButton: left, right, middle.
  const int keyOfButton[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  // Three points give a press, two moves and a release. The last move already reaches the release
  // point, so release adds no further move unless the control has shifted. A single point is a
  // plain click.
  for (size_t i = 1; i < path.size(); ++i) {
    holdShift(shift, true);
    Input().SetKeyState(keyOfButton[button], true);
    Input().MouseMove(toScreen(control, path[i].X, path[i].Y));
    holdShift(shift, false);
  }
  release(control, path.back().X, path.back().Y, button, shift);
}

void Driver::wheel(TControl* control, int x, int y, int delta, TShiftState shift) {
  const TPoint screen = toScreen(control, x, y);
  if (!(Input().CursorPos() == screen)) moveScreen(screen, shift);
  holdShift(shift, true);
  Input().MouseWheel(screen, delta);
  holdShift(shift, false);
}

void Driver::keyDown(WORD vk) { Input().Key(vk, true); }
void Driver::keyUp(WORD vk) { Input().Key(vk, false); }

void Driver::key(WORD vk, TShiftState shift) {
  static const std::pair<TShiftStateItem, WORD> modifiers[] = {{ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}, {ssShift, VK_SHIFT}};
  for (auto [item, mod] : modifiers) {
    if (shift.Contains(item)) keyDown(mod);
  }
  keyDown(vk);
  keyUp(vk);
  // Reverse order nests the keys: Ctrl+Shift goes down as Ctrl, Shift and comes up as Shift, Ctrl.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
    if (shift.Contains(it->first)) keyUp(it->second);
  }
}

void Driver::type(const QString& text) { Input().Commit(text); }

void Driver::scroll(TWinControl* control, int bar, int code) {
  // Any bar other than SB_VERT counts as horizontal.
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const HWND wnd = control->Handle();
  SendMessage(wnd, msg, WPARAM(code), 0);
  SendMessage(wnd, msg, WPARAM(SB_ENDSCROLL), 0);
}

void Driver::dragThumb(TWinControl* control, int bar, const std::vector<int>& positions) {
  if (positions.empty()) return;
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const HWND wnd = control->Handle();
  TScrollBarValues& values = control->ScrollBarValues(bar);
  for (int pos : positions) {
    // The tracked position is set before the message goes out, so a handler can read it from the
    // bar. The message carries only its low 16 bits: 70000 would arrive as 4464.
    values.Track(pos);
    control->ScrollBarsChanged();
    SendMessage(wnd, msg, MAKEWPARAM(SB_THUMBTRACK, values.TrackPos()), 0);
  }
  SendMessage(wnd, msg, MAKEWPARAM(SB_THUMBPOSITION, values.TrackPos()), 0);
  // Comes after SB_THUMBPOSITION, so that the handler of that message still finds the track
  // position.
  values.EndTrack();
  SendMessage(wnd, msg, WPARAM(SB_ENDSCROLL), 0);
}

void Driver::focus(TWinControl* control) { control->SetFocus(); }

void Driver::resize(TControl* control, int width, int height) {
  control->SetBounds(control->Left(), control->Top(), width, height);
}

// Stops at each due time up to and including the target. From 1000, advance(250) with timers due
// at 1100 and 1200 pumps at 1100, 1200 and 1250. The next due time is asked for afresh each round,
// so timers started by a handler count too.
void Driver::advance(int ms) {
  const std::int64_t target = VirtualClock::Now() + ms;
  while (auto due = WindowSystem().NextDue()) {
    if (*due > target) break;
    // A timer already overdue gives a negative step; zero keeps the clock from running backwards.
    VirtualClock::Advance(std::max<std::int64_t>(0, *due - VirtualClock::Now()));
    pump();
  }
  VirtualClock::Advance(target - VirtualClock::Now());
  pump();
}

void Driver::pump() { WindowSystem().Pump(); }

const QImage& Driver::surface(TWinControl* control) { return control->Surface(); }

QImage Driver::screenshot(TWinControl* control) {
  // A QImage without width or height is null and cannot be painted on, hence at least one pixel.
  QImage image(std::max(1, control->Width()), std::max(1, control->Height()), QImage::Format_RGB32);
  image.fill(Qt::black);
  control->HandleNeeded();
  control->PaintTo(image, 0, 0);
  return image;
}

HCURSOR Driver::cursor() const { return GetCursor(); }

HCURSOR Driver::cursorOf(TWinControl* control) const {
  // Asking for the handle only when there is one avoids creating a window just to read its cursor.
  return control->HandleAllocated() ? Input().WindowCursor(control->Handle()) : nullptr;
}

std::vector<TPostedMessage> Driver::posted() const {
  return {WindowSystem().Posted().begin(), WindowSystem().Posted().end()};
}

std::vector<TTimerInfo> Driver::timers() const { return WindowSystem().Timers(); }

QStringList Driver::messages(TWinControl* control, const QStringList& only) const {
  QStringList names;
  if (!control->HandleAllocated()) return names;
  // Matches the present handle only; messages logged for an earlier window of the same control are
  // left out.
  const HWND wnd = control->Handle();
  for (const TLoggedMessage& m : log_) {
    if (m.Wnd != wnd) continue;
    const QString name = MessageName(m.Msg);
    if (only.isEmpty() || only.contains(name)) names << name;
  }
  return names;
}

void RunFor(int Ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool RunUntil(const std::function<bool()>& Done) {
  QElapsedTimer clock;
  clock.start();
  // Done is tested before the time limit, so a condition that already holds succeeds without
  // running any events, and the last round of events still gets its test.
  while (!Done()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace qel::testing
