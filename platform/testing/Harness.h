#pragma once
// The test driver: does to controls what a person does (mouse, keys, wheel, scroll bars,
// focus, resizing), moves the clock, runs the message loop on request, and reads back what the
// window system holds (surfaces, cursor, posted messages, timers) and the messages it delivered,
// in order.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/windows/Controls.h"
#include "platform/windows/WindowSystem.h"

namespace qel::testing {

struct TLoggedMessage {
  HWND Wnd = nullptr;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

class Driver {
 public:
  // Starts from no keys, buttons, focus or capture, and an empty message log.
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Mouse, at client coordinates of a control that shows. Shift adds held keys for the action.
  void move(TControl* control, int x, int y, TShiftState shift = {});
  void press(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
  void release(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
  void click(TControl* control, int x, int y, TMouseButton button = mbLeft, TShiftState shift = {});
  // Two clicks within the double-click time and distance.
  void doubleClick(TControl* control, int x, int y, TShiftState shift = {});
  // Press at the first point, move through the others, release at the last.
  void drag(TControl* control, const std::vector<TPoint>& path, TMouseButton button = mbLeft, TShiftState shift = {});
  // One notch is 120; positive turns away from the user.
  void wheel(TControl* control, int x, int y, int delta, TShiftState shift = {});
  // The mouse at a screen point (anywhere, a window's frame and scroll bars included).
  void moveScreen(TPoint screen, TShiftState shift = {});
  void pressScreen(TPoint screen, TMouseButton button = mbLeft, TShiftState shift = {});
  void releaseScreen(TPoint screen, TMouseButton button = mbLeft, TShiftState shift = {});
  void clickScreen(TPoint screen, TMouseButton button = mbLeft, TShiftState shift = {});

  // Keys: modifiers in shift go down first and up last; the key gives its characters.
  void key(WORD vk, TShiftState shift = {});
  void keyDown(WORD vk);
  void keyUp(WORD vk);
  // Text committed as an input method does: WM_CHAR per UTF-16 unit to the focused window.
  void type(const QString& text);

  // Scroll-bar actions as the window system reports them: one code and an SB_ENDSCROLL.
  void scroll(TWinControl* control, int bar, int code);
  // Dragging the thumb through positions: SB_THUMBTRACK for each, SB_THUMBPOSITION at the
  // last, then SB_ENDSCROLL; the bar's track position follows.
  void dragThumb(TWinControl* control, int bar, const std::vector<int>& positions);

  void focus(TWinControl* control);
  void resize(TControl* control, int width, int height);

  // Moves the clock, running the message loop at each timer's due time and at the end.
  void advance(int ms);
  // Delivers posted messages, due timers and pending paints until none is left.
  void pump();

  // What the window system holds.
  const QImage& surface(TWinControl* control);
  // The window as it shows: frame, scroll bars, surface, child windows.
  QImage screenshot(TWinControl* control);
  HCURSOR cursor() const;
  HCURSOR cursorOf(TWinControl* control) const;
  std::vector<TPostedMessage> posted() const;
  std::vector<TTimerInfo> timers() const;

  // Every message a window received since the driver started (or clearLog), in order.
  const std::vector<TLoggedMessage>& log() const { return log_; }
  // The names of the messages a control's window received, optionally only those named.
  QStringList messages(TWinControl* control, const QStringList& only = {}) const;
  void clearLog() { log_.clear(); }

 private:
  void holdShift(TShiftState shift, bool down);
  TPoint toScreen(TControl* control, int x, int y) const;
  std::vector<TLoggedMessage> log_;
};

// The program's own event loop, not the test clock, for what the system tells as it comes (a
// watched file's change): run for Ms milliseconds, or until Done, for ten seconds at most
// (false when Done never came).
void RunFor(int Ms);
bool RunUntil(const std::function<bool()>& Done);

}  // namespace qel::testing
