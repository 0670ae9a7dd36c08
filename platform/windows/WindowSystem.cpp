/*
 * Keeps a table of window handles and imitates Win32 message delivery on top of Qt. Post,
 * SetTimer, Invalidate and SetRedraw record work and call WorkArrived, which outside test mode
 * arranges a later Pump through a single-shot Qt timer. Pump delivers posted messages, then due
 * timers, then paints, reaching the windows through Send or a timer's own callback. Handlers can
 * re-enter the system and change its tables, so the delivery loops work on copies and look entries
 * up again.
 */
#include "platform/windows/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

#include "platform/windows/Clock.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"

namespace qel {
namespace {

// Win32's lowest timer interval; it also keeps a zero interval from firing without end.
constexpr UINT MinimumTimerInterval = 10;

void GuardedPump() {
  RunGuarded([] { WindowSystem().Pump(); });
  // Messages may remain if an exception cut Pump short; WorkArrived does nothing when a pass is
  // already scheduled.
  if (!WindowSystem().Posted().empty()) WindowSystem().WorkArrived();
}

// Drives the pump from Qt's event loop in an application. Work that arrives before there is
// one is pumped as soon as the application exists.
class IdleScheduler {
 public:
  // Keeps the earliest wake-up asked for: with 200 ms left on the timer, a request for 500 is
  // dropped and a request for 0 restarts it. Waking early costs one empty pass, after which Pump
  // schedules again from NextDue.
  void Schedule(std::int64_t delayMs) {
    if (!QCoreApplication::instance()) {
      WhenApplicationExists();
      return;
    }
    if (!timer_) {
      timer_ = new QTimer(QCoreApplication::instance());
      timer_->setSingleShot(true);
      QObject::connect(timer_, &QTimer::timeout, GuardedPump);
    }
    // An overdue timer gives a negative delay, which becomes 0; the upper bound keeps the cast
    // within int.
    const int delay = static_cast<int>(std::clamp<std::int64_t>(delayMs, 0, 1 << 30));
    if (timer_->isActive() && timer_->remainingTime() <= delay) return;
    timer_->start(delay);
  }

 private:
  // Qt calls the routine from the constructor of every application, where the event loop
  // does not run yet: it queues a pump for when it does.
  static void WhenApplicationExists() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    qAddPreRoutine([] {
      QMetaObject::invokeMethod(QCoreApplication::instance(), GuardedPump, Qt::QueuedConnection);
    });
  }

  QTimer* timer_ = nullptr;
};

IdleScheduler& Scheduler() {
  static IdleScheduler scheduler;
  return scheduler;
}

}  // namespace

TWindowSystem& WindowSystem() {
  static TWindowSystem system;
  return system;
}

TWindowSystem::Entry* TWindowSystem::Find(HWND Wnd) {
  // The binary search needs windows_ sorted by handle, which Register ensures by appending ever
  // larger handles. The pointer returned lasts until a window is registered or unregistered.
  auto it = std::lower_bound(windows_.begin(), windows_.end(), Wnd,
                             [](const auto& e, HWND w) { return e.first < w; });
  return it != windows_.end() && it->first == Wnd ? &it->second : nullptr;
}

const TWindowSystem::Entry* TWindowSystem::Find(HWND Wnd) const {
  return const_cast<TWindowSystem*>(this)->Find(Wnd);
}

// Handles run 0x100, 0x104, 0x108 and so on and are not reused, so a stale handle finds nothing
// instead of another window.
HWND TWindowSystem::Register(WindowProc Proc, TWinControl* Control) {
  HWND wnd = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 4;
  Entry entry;
  entry.Proc = std::move(Proc);
  entry.Control = Control;
  windows_.emplace_back(wnd, std::move(entry));
  return wnd;
}

HWND TWindowSystem::RegisterForeign(std::function<TPoint()> ClientOrigin) {
  const HWND wnd = Register([](TMessage&) {}, nullptr);
  Find(wnd)->ForeignOrigin = std::move(ClientOrigin);
  return wnd;
}

bool TWindowSystem::ForeignClientOrigin(HWND Wnd, TPoint& Origin) const {
  const Entry* e = Find(Wnd);
  if (!e || !e->ForeignOrigin) return false;
  Origin = e->ForeignOrigin();
  return true;
}

void TWindowSystem::Unregister(HWND Wnd) {
  std::erase_if(windows_, [Wnd](const auto& e) { return e.first == Wnd; });
  std::erase_if(posted_, [Wnd](const TPostedMessage& m) { return m.Wnd == Wnd; });
  // Timers set without a window carry a null Wnd; the extra test keeps Unregister(nullptr) from
  // removing them all.
  std::erase_if(timers_, [Wnd](const Timer& t) { return t.Info.Wnd == Wnd && Wnd != nullptr; });
}

bool TWindowSystem::Exists(HWND Wnd) const { return Find(Wnd) != nullptr; }

TWinControl* TWindowSystem::Control(HWND Wnd) const {
  const Entry* e = Find(Wnd);
  return e ? e->Control : nullptr;
}

std::vector<HWND> TWindowSystem::Windows() const {
  std::vector<HWND> result;
  for (const auto& e : windows_) result.push_back(e.first);
  return result;
}

// Runs the handler synchronously and answers the Result it left, or 0 for an unknown handle.
// Exceptions pass to the caller, which is why the delivery loops wrap their calls in RunGuarded.
LRESULT TWindowSystem::Send(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  Entry* e = Find(Wnd);
  if (!e) return 0;
  TMessage message{Msg, WParam, LParam, 0};
  if (observer_) observer_(Wnd, message);
  if (!watchers_.empty()) {
    const auto watchers = watchers_;  // a watcher may remove itself
    for (const auto& w : watchers) w.second(Wnd, message);
  }
  WindowProc proc = e->Proc;  // the window may be destroyed while handling the message
  proc(message);
  return message.Result;
}

int TWindowSystem::AddWatcher(Observer Watcher) {
  watchers_.emplace_back(nextWatcher_, std::move(Watcher));
  return nextWatcher_++;
}

void TWindowSystem::RemoveWatcher(int Id) {
  std::erase_if(watchers_, [Id](const auto& w) { return w.first == Id; });
}

bool TWindowSystem::Post(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!Find(Wnd)) return false;
  posted_.push_back({Wnd, Msg, WParam, LParam});
  WorkArrived();
  return true;
}

// Answers 0 for an unknown window, and for no window without a Proc, since such a timer has
// nowhere to deliver. Asking for 3 ms at time 1000 gives an interval of 10 and a first due time of
// 1010.
std::uintptr_t TWindowSystem::SetTimer(HWND Wnd, std::uintptr_t Id, UINT Elapse, TIMERPROC Proc) {
  if (Wnd && !Find(Wnd)) return 0;
  if (!Wnd) {
    if (!Proc) return 0;
    Id = nextTimerId_++;
  }
  const UINT interval = std::max(Elapse, MinimumTimerInterval);
  // Keeps the pair of window and id unique in timers_, which the lookup in DeliverDueTimers relies
  // on.
  KillTimer(Wnd, Id);
  Timer timer;
  timer.Info = {Wnd, Id, interval, VirtualClock::Now() + interval};
  timer.Proc = Proc;
  timer.Sequence = timerSequence_++;
  timers_.push_back(timer);
  WorkArrived();
  // Since 0 means failure, a window's timer with id 0 answers 1, yet it is stored, delivered and
  // killed under 0.
  return Wnd ? (Id ? Id : 1) : Id;
}

bool TWindowSystem::KillTimer(HWND Wnd, std::uintptr_t Id) {
  return std::erase_if(timers_, [&](const Timer& t) { return t.Info.Wnd == Wnd && t.Info.Id == Id; }) > 0;
}

std::vector<TTimerInfo> TWindowSystem::Timers() const {
  std::vector<Timer> sorted = timers_;
  // Timers due at the same moment go in the order they were set; re-arming keeps a timer's
  // Sequence.
  std::sort(sorted.begin(), sorted.end(), [](const Timer& a, const Timer& b) {
    return a.Info.Due != b.Info.Due ? a.Info.Due < b.Info.Due : a.Sequence < b.Sequence;
  });
  std::vector<TTimerInfo> result;
  for (const Timer& t : sorted) result.push_back(t.Info);
  return result;
}

std::optional<std::int64_t> TWindowSystem::NextDue() const {
  std::optional<std::int64_t> due;
  for (const Timer& t : timers_) {
    if (!due || t.Info.Due < *due) due = t.Info.Due;
  }
  return due;
}

void TWindowSystem::Invalidate(HWND Wnd, const QRegion& Region, bool Erase) {
  Entry* e = Find(Wnd);
  if (!e || Region.isEmpty()) return;
  e->Update += Region;
  e->Erase = e->Erase || Erase;
  WorkArrived();
}

void TWindowSystem::Validate(HWND Wnd, const QRegion* Region) {
  Entry* e = Find(Wnd);
  if (!e) return;
  if (Region) e->Update -= *Region;
  else e->Update = QRegion();
  if (e->Update.isEmpty()) e->Erase = false;
}

QRegion TWindowSystem::UpdateRegion(HWND Wnd) const {
  const Entry* e = Find(Wnd);
  return e ? e->Update : QRegion();
}

QRegion TWindowSystem::BeginPaint(HWND Wnd, bool& Erase) {
  Entry* e = Find(Wnd);
  Erase = false;
  if (!e) return QRegion();
  QRegion region = e->Update;
  Erase = e->Erase;
  // Cleared before the caller draws, so an Invalidate made while painting collects in a new
  // region.
  e->Update = QRegion();
  e->Erase = false;
  return region;
}

bool TWindowSystem::Redraw(HWND Wnd) const {
  const Entry* e = Find(Wnd);
  return e && e->Redraw;
}

void TWindowSystem::SetRedraw(HWND Wnd, bool Value) {
  if (Entry* e = Find(Wnd)) {
    e->Redraw = Value;
    // The pump for invalidations made while redraw was off may have run already, with PaintNow
    // declining them, so a new one is needed.
    if (Value && !e->Update.isEmpty()) WorkArrived();
  }
}

// True means that WM_PAINT was sent, not that the region is gone: it stays until BeginPaint or
// Validate takes it.
bool TWindowSystem::PaintNow(HWND Wnd) {
  const Entry* e = Find(Wnd);
  if (!e || !e->Redraw || e->Update.isEmpty()) return false;
  // A hidden window keeps its region and paints once it shows.
  if (e->Control && !e->Control->Showing()) return false;
  Send(Wnd, WM_PAINT, 0, 0);
  return true;
}

bool TWindowSystem::DeliverPosted() {
  bool delivered = false;
  while (!posted_.empty()) {
    // Copied and removed before sending, so a handler that posts, unregisters its window or pumps
    // again does not meet this message a second time.
    const TPostedMessage m = posted_.front();
    posted_.pop_front();
    RunGuarded([&] { Send(m.Wnd, m.Msg, m.WParam, m.LParam); });
    delivered = true;
  }
  return delivered;
}

bool TWindowSystem::DeliverDueTimers() {
  const std::int64_t now = VirtualClock::Now();
  bool delivered = false;
  // Walks a snapshot against one reading of the clock, so a timer fires at most once per pass
  // however long the handlers take.
  for (const TTimerInfo& due : Timers()) {
    if (due.Due > now) break;
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
      return t.Info.Wnd == due.Wnd && t.Info.Id == due.Id;
    });
    if (it == timers_.end()) continue;  // killed by an earlier timer's handler
    // Re-armed before the handler runs, so that the handler can kill or replace the timer, and
    // counted from now, so that missed ticks merge: interval 10, due 100 and now 135 give one call
    // and the next due time 145.
    it->Info.Due = now + it->Info.Interval;
    const TIMERPROC proc = it->Proc;
    RunGuarded([&] {
      if (proc) proc(due.Wnd, WM_TIMER, due.Id, GetTickCount());
      else Send(due.Wnd, WM_TIMER, due.Id, 0);
    });
    delivered = true;
  }
  return delivered;
}

bool TWindowSystem::DeliverPaints(std::vector<HWND>* Declined) {
  bool painted = false;
  for (HWND wnd : Windows()) {
    if (Declined && std::find(Declined->begin(), Declined->end(), wnd) != Declined->end()) continue;
    // A paint that raised counts as asked, so that a region it left is not asked for again.
    bool asked = true;
    RunGuarded([&] { asked = PaintNow(wnd); });
    if (!asked) continue;
    painted = true;
    // The region was left by the handler or invalidated anew while it painted; noting the window
    // stops later rounds of the same Pump from asking again.
    if (Declined && !UpdateRegion(wnd).isEmpty()) Declined->push_back(wnd);
  }
  return painted;
}

void TWindowSystem::Pump() {
  // Cleared first, so that work arriving during this pass schedules another; with the flag still
  // set WorkArrived would ignore it.
  pumpScheduled_ = false;
  std::vector<HWND> declined;
  // One round of due timers at a time, then paint: a timer whose handler outlasts its interval
  // is due again at once and must not keep the windows from painting.
  for (;;) {
    DeliverPosted();
    if (DeliverDueTimers()) DeliverPosted();
    DeliverPaints(&declined);
    if (posted_.empty()) break;
  }
  HostUpdateAll();
  if (!IsTestMode()) {
    // Without this a timer would wait for unrelated work: due at 1500 with the clock at 1450, it
    // gets a pass in 50 ms.
    if (auto due = NextDue()) Scheduler().Schedule(*due - VirtualClock::Now());
  }
}

double TWindowSystem::DevicePixelRatio() const {
  if (devicePixelRatio_ > 0) return devicePixelRatio_;
  if (IsTestMode() || !qGuiApp) return 1;
  return qGuiApp->devicePixelRatio();
}

// Repeated calls collapse into one scheduled pump until Pump clears the flag, and delivery waits
// for the event loop instead of running inside the caller.
void TWindowSystem::WorkArrived() {
  if (IsTestMode() || pumpScheduled_) return;
  pumpScheduled_ = true;
  Scheduler().Schedule(0);
}

}  // namespace qel
