#pragma once
// The window system behind the handles: which windows exist, the queue of posted messages,
// the timers, each window's update region and redraw flag, and the loop that delivers posted
// messages, due timers and pending paints. Used inside platform/ and by the test harness.
#include <QRegion>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"

namespace qel {

class TWinControl;

struct TPostedMessage {
  HWND Wnd = nullptr;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

using TIMERPROC = void (*)(HWND Wnd, UINT Msg, std::uintptr_t IdEvent, DWORD Time);

struct TTimerInfo {
  HWND Wnd = nullptr;
  std::uintptr_t Id = 0;
  UINT Interval = 0;
  std::int64_t Due = 0;
};

class TWindowSystem {
 public:
  using WindowProc = std::function<void(TMessage&)>;

  // A new handle for a window whose messages go to Proc; Control is the control behind it,
  // if any.
  HWND Register(WindowProc Proc, TWinControl* Control);
  // A window of the application's own (a Qt widget) that hosts windows of ours: it has no
  // control and ignores messages; ClientOrigin answers where its client area is on the screen.
  HWND RegisterForeign(std::function<TPoint()> ClientOrigin);
  // The screen position of a foreign window's client area; false for any other window.
  bool ForeignClientOrigin(HWND Wnd, TPoint& Origin) const;
  // Forgets the window with its posted messages, timers and update region.
  void Unregister(HWND Wnd);
  bool Exists(HWND Wnd) const;
  TWinControl* Control(HWND Wnd) const;
  std::vector<HWND> Windows() const;

  LRESULT Send(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  bool Post(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  const std::deque<TPostedMessage>& Posted() const { return posted_; }

  // Win32 rules: a timer of the same window and id is replaced; the interval is at least
  // 10 ms; without a window the id is chosen here.
  std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t Id, UINT Elapse, TIMERPROC Proc);
  bool KillTimer(HWND Wnd, std::uintptr_t Id);
  // The active timers, the next due first.
  std::vector<TTimerInfo> Timers() const;
  std::optional<std::int64_t> NextDue() const;

  // Update regions, in client coordinates.
  void Invalidate(HWND Wnd, const QRegion& Region, bool Erase);
  void Validate(HWND Wnd, const QRegion* Region);
  QRegion UpdateRegion(HWND Wnd) const;
  // Takes the update region for painting, with whether the background is to be erased.
  QRegion BeginPaint(HWND Wnd, bool& Erase);
  bool Redraw(HWND Wnd) const;
  void SetRedraw(HWND Wnd, bool Value);
  // Sends WM_PAINT when the window shows, has something to paint and may paint; answers
  // whether it did.
  bool PaintNow(HWND Wnd);

  // One message loop pass at a time: each answers whether it delivered anything. As a message
  // loop does, each delivers every message, timer and paint on its own: whatever a handler
  // raises goes to the application (RunGuarded) and the others are still delivered.
  bool DeliverPosted();
  bool DeliverDueTimers();
  // Asks every window with an update region to paint. A window that declines keeps its region;
  // with Declined it is noted there and not asked again while the caller loops.
  bool DeliverPaints(std::vector<HWND>* Declined = nullptr);
  // Delivers posted messages, due timers and pending paints until none is left.
  void Pump();

  // Sees every message sent or delivered to a window, before the window does (tests log them).
  using Observer = std::function<void(HWND Wnd, const TMessage& Message)>;
  void SetObserver(Observer AObserver) { observer_ = std::move(AObserver); }
  // Further watchers of every message, beside the observer (a hint that hides at the user's
  // next action). AddWatcher answers the id that RemoveWatcher takes.
  int AddWatcher(Observer Watcher);
  void RemoveWatcher(int Id);

  // Device pixels per logical pixel of the windows' surfaces: the screens' highest in an
  // application, 1 in test mode, unless set (0 goes back to that). Surfaces made or resized
  // afterwards take it.
  double DevicePixelRatio() const;
  void SetDevicePixelRatio(double Ratio) { devicePixelRatio_ = Ratio; }

  // Called whenever the window system receives work; in an application this schedules a pump
  // from Qt's event loop, in test mode the test pumps.
  void WorkArrived();

 private:
  struct Entry {
    WindowProc Proc;
    TWinControl* Control = nullptr;
    std::function<TPoint()> ForeignOrigin;
    QRegion Update;
    bool Erase = false;
    bool Redraw = true;
  };
  struct Timer {
    TTimerInfo Info;
    TIMERPROC Proc = nullptr;
    std::uint64_t Sequence = 0;
  };
  Entry* Find(HWND Wnd);
  const Entry* Find(HWND Wnd) const;

  std::uintptr_t nextHandle_ = 0x100;
  std::vector<std::pair<HWND, Entry>> windows_;  // ordered by handle, so parents come first
  std::deque<TPostedMessage> posted_;
  std::vector<Timer> timers_;
  std::uint64_t timerSequence_ = 0;
  std::uintptr_t nextTimerId_ = 0x7F00;
  bool pumpScheduled_ = false;
  double devicePixelRatio_ = 0;
  Observer observer_;
  std::vector<std::pair<int, Observer>> watchers_;
  int nextWatcher_ = 1;
};

TWindowSystem& WindowSystem();

}  // namespace qel
