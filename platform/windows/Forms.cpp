/*
 * Runs the top level of the user interface: forms with their focus, menu, dock and modal loop, the
 * screen with its cursors and monitors, and the application with its error reports, message boxes
 * and hints. A top-level form that comes on screen reports to the application, which takes the
 * first one as its main form, and then claims the focus. Pointers to components that may die
 * elsewhere are cleared in Notification, which relies on FreeNotification having been asked for.
 * Screen() and Application() create their objects on first use, and in test mode fixed sizes and a
 * handler stand in for the display and the user.
 */
#include "platform/windows/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Docking.h"
#include "platform/windows/HintWindow.h"
#include "platform/windows/Input.h"
#include "platform/windows/Menus.h"
#include "platform/windows/TestScreen.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

// The dock goes first, with dock_ already null so that nothing called meanwhile reaches it. The
// loop ends because a deleted child leaves the list, and the children go while the form's handle
// still exists.
TCustomForm::~TCustomForm() {
  Destroying();
  if (dock_) FreeFormDock(std::exchange(dock_, nullptr));
  while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  DestroyHandle();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A bar that is itself being destroyed is forgotten here, so that SetMenu does not delete it a
  // second time.
  if (AComponent == menuBar_) menuBar_ = nullptr;
  if (AComponent == menu_) SetMenu(nullptr);
}

// The old bar is taken out of menuBar_ before it is deleted, so the removal notice finds nothing
// to clear. FreeNotification makes the form hear of the death of a menu it does not own.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (menu_ == Value) return;
  delete std::exchange(menuBar_, nullptr);
  menu_ = Value;
  if (!menu_) return;
  menu_->FreeNotification(this);
  menuBar_ = new TMenuBar(this, menu_);
  menuBar_->SetTop(0);
  menuBar_->SetParent(this);
}

bool TCustomForm::IsShortCut(WORD Key, TShiftState Shift) {
  if (!menu_) return false;
  if (menu_->IsShortCut(Key, Shift)) return true;
  // Virtual key codes of letters and digits equal their characters, so Alt+F arrives as 'F' and
  // can be passed on as an accelerator. Alt must be the sole modifier: Ctrl+Alt+F does not open a
  // menu.
  const bool letter = (Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9');
  return letter && Shift == TShiftState{ssAlt} && menuBar_ && menuBar_->DropByAccelerator(char16_t(Key));
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WindowClass.style |= CS_DBLCLKS;
  if (dock_) return;  // the dock gives it its title bar and frame
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (borderStyle_ == bsDialog) Params.ExStyle |= WS_EX_DLGMODALFRAME;
  if (borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) return;
  Params.Style |= WS_CAPTION | (borderStyle_ == bsSizeToolWin ? WS_THICKFRAME : 0);
  Params.ExStyle |= WS_EX_TOOLWINDOW;
}

// A dockable form without a parent gets its dock when it is first shown, not when it is built.
// CreateParams runs while dock_ is still null, and supplies the parent window for the dock.
void TCustomForm::SetVisible(bool Value) {
  if (Value && !Visible() && DragKind() == dkDock && !dock_ && !Parent()) {
    TCreateParams params;
    CreateParams(params);
    dock_ = NewFormDock(this, params.WndParent);
  }
  if (dock_) ShowFormDock(dock_, Value);
  TCustomControl::SetVisible(Value);
}

bool TCustomForm::Floating() const { return !dock_ || FormDockFloating(dock_); }

// The dock is already going, so dock_ is cleared before Hide can lead back to it. RunGuarded keeps
// an exception from leaving this noexcept method, which would end the program.
void TCustomForm::DockFreed() noexcept {
  dock_ = nullptr;
  RunGuarded([this] {
    Hide();
    SetParentWindow(nullptr);
  });
}

// Refuses the form itself, a control of another form and, except while loading, one that cannot
// take the focus. On a form that is not showing the choice is just remembered, and SetFocus
// applies it once the form appears.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && (GetParentForm(Control) != this || Control == this ||
                  (!ComponentState().Contains(csLoading) && !Control->CanFocus())))
    RaiseCannotFocus();
  activeControl_ = Control;
  if (Control && IsShowing()) qel::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control) { SetActiveControl(Control); }

// Both fields change before CM_EXIT is sent, so a handler sees the new state. When the form itself
// takes the focus, activeControl_ keeps the last control, so that SetFocus can return to it.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == focusedControl_) return true;
  TWinControl* previous = focusedControl_;
  focusedControl_ = Control;
  if (Control != this) activeControl_ = Control;
  if (previous && previous != this) previous->Perform(CM_EXIT, 0, 0);
  // A CM_EXIT handler may have moved the focus again; the control that lost it in this way must
  // not be told it was entered.
  if (Control != this && focusedControl_ == Control) Control->Perform(CM_ENTER, 0, 0);
  return true;
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) RaiseCannotFocus();
  // Without an active control that can take the focus, the form's own window gets it.
  qel::SetFocus(activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle() : Handle());
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (Visible() && Enabled() && activeControl_ && activeControl_ != Sender) activeControl_->Perform(CM_CANCELMODE, 0, 0);
}

// The control removed may hold the active or focused one deep inside it, so comparing the pointers
// alone would leave them dangling.
void TCustomForm::ControlRemoved(TWinControl* Control) {
  if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  windowState_ = Value;
  if (Value == wsMaximized) SetBoundsRect(Screen()->WorkAreaRect());
}

// Every position but poDesigned centres the form. At 320 by 240 on a screen of 1920 by 1080 it
// lands at (800, 420).
void TCustomForm::PlaceOnScreen() {
  if (position_ == poDesigned) return;
  SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(), Height());
}

// The form must be hidden and not already modal. The result is cleared first, since one left from
// an earlier run would end the loop at once. An exception from the loop still hides the form and
// resets modal_, so that it can be shown again.
int TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
  modalResult_ = mrNone;
  modal_ = true;
  PlaceOnScreen();
  try {
    Show();
    modalResult_ = RunModalLoop();
  } catch (...) {
    modal_ = false;
    Hide();
    throw;
  }
  modal_ = false;
  Hide();
  return modalResult_;
}

// With a real QApplication outside test mode the user answers, and events are processed until a
// result is set or the form is hidden. Otherwise the handler, if there is one, is called once and
// no loop runs. No result counts as mrCancel, and the outcome is logged either way.
int TCustomForm::RunModalLoop() {
  TModalFormService& service = ModalFormService();
  const bool answered = !IsTestMode() && qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!answered && service.Handler) service.Handler(this);
  while (answered && modalResult_ == mrNone && Visible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const int result = modalResult_ == mrNone ? mrCancel : modalResult_;
  service.log_.push_back({ClassName(), Caption(), result});
  return result;
}

void TModalFormService::Reset() {
  Handler = nullptr;
  log_.clear();
}

TModalFormService& ModalFormService() {
  static TModalFormService service;
  return service;
}

// The inherited handling comes first, so the form has dealt with the change before it is reported
// and takes the focus. A form inside a parent does neither.
void TCustomForm::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  if (Message.Msg == CM_SHOWINGCHANGED && IsShowing() && !Parent()) {
    Application()->FormShown(this);
    SetFocus();
  }
}

// ---------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

// Test mode, or having no screen, gives a fixed size, so that layouts do not depend on the
// machine.
int TScreen::Width() const {
  if (IsTestMode() || !QGuiApplication::primaryScreen()) return TestScreenWidth;
  return QGuiApplication::primaryScreen()->geometry().width();
}

int TScreen::Height() const {
  if (IsTestMode() || !QGuiApplication::primaryScreen()) return TestScreenHeight;
  return QGuiApplication::primaryScreen()->geometry().height();
}

TRect TScreen::WorkAreaRect() const {
  if (IsTestMode() || !QGuiApplication::primaryScreen()) return Rect(0, 0, Width(), Height());
  const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

// A cursor registered with SetCursors hides the standard one of the same number, and an unknown
// number falls back to crDefault.
HCURSOR TScreen::Cursors(TCursor Id) const {
  auto it = cursors_.find(Id);
  if (it != cursors_.end()) return it->second;
  const HCURSOR standard = LoadStandardCursor(Id);
  return standard ? standard : LoadStandardCursor(crDefault);
}

void TScreen::SetCursors(TCursor Id, HCURSOR Handle) {
  if (Handle) cursors_[Id] = Handle;
  else cursors_.erase(Id);
}

void TScreen::SetCursor(TCursor Value) {
  cursor_ = Value;
  qel::SetCursor(Cursors(Value));
}

TWinControl* TScreen::ActiveControl() const { return FindControl(GetFocus()); }

TCustomForm* TScreen::ActiveForm() const { return GetParentForm(ActiveControl()); }

namespace {

// What identifies a monitor when MonitorList checks whether the layout has changed.
struct TMonitorPlace {
  TRect Bounds;
  TRect Workarea;
  bool operator==(const TMonitorPlace&) const = default;
};

TRect RectOf(const QRect& R) { return Bounds(R.x(), R.y(), R.width(), R.height()); }

// The primary screen comes first, so it has index 0 whatever order Qt lists the screens in.
std::vector<TMonitorPlace> SystemMonitors() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (IsTestMode() || !primary) {
    const TRect whole = Rect(0, 0, TestScreenWidth, TestScreenHeight);
    return {{whole, whole}};
  }
  std::vector<TMonitorPlace> places{{RectOf(primary->geometry()), RectOf(primary->availableGeometry())}};
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) places.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
  }
  return places;
}

// Both sides are checked before multiplying, since for rectangles apart in both directions two
// negative lengths would give a positive area. 64 bits keep the product from overflowing.
std::int64_t OverlapArea(const TRect& A, const TRect& B) {
  const std::int64_t width = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
  const std::int64_t height = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The square of the distance from a point to the nearest pixel of a rectangle.
std::int64_t DistanceSquared(const TRect& R, TPoint P) {
  // Right is one past the last pixel: with R from 0 to 1920, X = 1919 gives 0 and X = 1930 gives
  // 11.
  const std::int64_t dx = std::max({R.Left - P.X, 0, P.X - (R.Right - 1)});
  const std::int64_t dy = std::max({R.Top - P.Y, 0, P.Y - (R.Bottom - 1)});
  return dx * dx + dy * dy;
}

}  // namespace

// Rebuilds the list only when the system's layout differs from it, so TMonitor pointers stay valid
// until the screens change, and no longer. Monitors set by SetTestMonitors are returned without
// asking the system.
const TScreen::TMonitorList& TScreen::MonitorList() const {
  if (testMonitors_) return monitors_;
  const std::vector<TMonitorPlace> places = SystemMonitors();
  bool same = places.size() == monitors_.size();
  for (size_t i = 0; same && i < places.size(); ++i)
    same = places[i] == TMonitorPlace{monitors_[i]->BoundsRect(), monitors_[i]->WorkareaRect()};
  if (same) return monitors_;
  monitors_.clear();
  for (const TMonitorPlace& place : places)
    monitors_.push_back(std::make_unique<TMonitor>(static_cast<int>(monitors_.size()), place.Bounds, place.Workarea));
  return monitors_;
}

int TScreen::MonitorCount() const { return static_cast<int>(MonitorList().size()); }

TMonitor* TScreen::Monitors(int Index) const {
  const TMonitorList& list = MonitorList();
  if (Index < 0 || Index >= static_cast<int>(list.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return list[static_cast<size_t>(Index)].get();
}

// The monitor sharing the largest area with the window wins; if none overlaps it, the one nearest
// its centre does. A window from 1900 to 2000 across two monitors that meet at 1920 has 20 columns
// on the first and 80 on the second, so it belongs to the second. A tie keeps the earlier one, and
// a window without a rectangle gets the first.
TMonitor* TScreen::MonitorFromWindow(HWND Handle) const {
  const TMonitorList& list = MonitorList();
  TRect window;
  if (!GetWindowRect(Handle, &window)) return list.front().get();
  const TPoint centre{window.Left + window.Width() / 2, window.Top + window.Height() / 2};
  TMonitor* best = nullptr;
  std::int64_t largest = 0;
  std::int64_t nearest = 0;
  for (const auto& monitor : list) {
    const std::int64_t area = OverlapArea(window, monitor->BoundsRect());
    const std::int64_t distance = DistanceSquared(monitor->BoundsRect(), centre);
    if (!best || area > largest || (largest == 0 && area == 0 && distance < nearest)) {
      best = monitor.get();
      largest = area;
      nearest = distance;
    }
  }
  return best;
}

// An empty list goes back to the system's monitors, which the next MonitorList call reads afresh.
// The work area of a test monitor is its whole surface.
void TScreen::SetTestMonitors(const std::vector<TRect>& Bounds) {
  monitors_.clear();
  testMonitors_ = !Bounds.empty();
  for (const TRect& bounds : Bounds)
    monitors_.push_back(std::make_unique<TMonitor>(static_cast<int>(monitors_.size()), bounds, bounds));
}

// ---------------------------------------------------------------------------------------------
// TApplication

namespace {
// Both timers run on the same window and are told apart by these numbers, so the two must differ.
constexpr std::uintptr_t ShowHintTimer = 1;
constexpr std::uintptr_t HideHintTimer = 2;
// The hint shows this far below the pointer, clear of the arrow.
constexpr int HintOffsetBelowCursor = 20;
}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  hintTimers_ = AllocateHWnd([this](TMessage& m) {
    if (m.Msg == WM_TIMER) HintTimer(m.WParam);
  });
  SetApplicationHandleException([this](TObject* Sender) { HandleException(Sender); });
}

// The handler and the window's callback both hold this object, so they are taken away before it
// goes.
TApplication::~TApplication() {
  SetApplicationHandleException(nullptr);
  DeallocateHWnd(hintTimers_);
}

// Must be called from within a catch block: the bare throw raises the current exception again to
// learn its type, and with none in flight it ends the program.
void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& e) {
    Report(Sender, e);
  } catch (...) {
    Report(Sender, EQelError(QStringLiteral("An exception of unknown type was raised")));
  }
}

void TApplication::Report(TObject* Sender, const std::exception& E) noexcept {
  try {
    if (OnException) OnException(Sender, E);
    else ShowException(E);
  } catch (const std::exception& failure) {
    // Nowhere is left to raise it: the log has both.
    qWarning("Exception \"%s\" raised while handling \"%s\"", failure.what(), E.what());
  } catch (...) {
    qWarning("Exception raised while handling \"%s\"", E.what());
  }
}

bool TApplication::HelpContext(int Context) {
  bool callHelp = true;
  return OnHelp && OnHelp(HELP_CONTEXT, Context, callHelp);
}

// An EQelError carries its text as a QString; the what() of other exceptions is read as UTF-8. The
// call to MessageBox is qualified because the member of that name would be found first.
void TApplication::ShowException(const std::exception& E) {
  const auto* error = dynamic_cast<const EQelError*>(&E);
  const QString text = error ? error->Message() : QString::fromUtf8(E.what());
  qel::MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

namespace {

// An invisible window of no size, which gives the application a handle to own its boxes with.
class TApplicationWindow : public TWinControl {
 public:
  explicit TApplicationWindow(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
  }

 protected:
  bool IsTopLevel() const override { return true; }
};

// Puts the application window at the centre of another display for as long as a box shows,
// so that a box of the application opens where the user works, and puts it back afterwards.
class TWindowOnMonitor {
 public:
  // Stays put when there is no other monitor to go to or the window's place cannot be read. A
  // window of no size going to a monitor at (1920, 0) of 1920 by 1080 moves to (2880, 540). No
  // destructor undoes this, so the caller has to call PutBack on every way out.
  TWindowOnMonitor(HWND Window, const TMonitor* Monitor) : window_(Window) {
    if (!Monitor || Monitor == Screen()->MonitorFromWindow(Window) || !GetWindowRect(Window, &saved_)) return;
    moved_ = true;
    const TRect target = Monitor->BoundsRect();
    MoveTo({target.Left + (target.Width() - saved_.Width()) / 2, target.Top + (target.Height() - saved_.Height()) / 2});
  }
  void PutBack() {
    if (moved_) MoveTo({saved_.Left, saved_.Top});
    moved_ = false;
  }

 private:
  void MoveTo(TPoint Place) {
    SetWindowPos(window_, nullptr, Place.X, Place.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  HWND window_;
  TRect saved_;
  bool moved_ = false;
};

}  // namespace

// A window that is not on screen takes the mode in use when it next paints or is placed.
void TApplication::SetBiDiMode(TBiDiMode Value) {
  if (biDiMode_ == Value) return;
  biDiMode_ = Value;
  // Walks a copy, so that a handler that changes the list of windows does not upset the loop.
  for (TWinControl* window : std::vector<TWinControl*>(Input().TopLevels()))
    if (!window->Parent()) window->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

HWND TApplication::Handle() {
  if (!window_) window_ = new TApplicationWindow(this);
  return window_->Handle();
}

// The active window is noted before anything changes, as it decides the monitor and gets the
// activation back. On the way out the windows are enabled before that, so that it is not a
// disabled window that is activated. The same steps run when the box throws.
int TApplication::MessageBox(HWND Owner, const QString& Text, const QString& Caption, unsigned Flags) {
  const HWND active = GetActiveWindow();
  TWindowOnMonitor placed(Handle(), active ? Screen()->MonitorFromWindow(active) : nullptr);
  const TTaskWindowList disabled = DisableTaskWindows();
  const auto restore = [&] {
    placed.PutBack();
    EnableTaskWindows(disabled);
    if (active) SetActiveWindow(active);
  };
  if (UseRightToLeftReading()) Flags |= MB_RTLREADING;
  int answer;
  try {
    answer = qel::MessageBox(Owner, Text, Caption, Flags);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return answer;
}

// Drops the present window, so the next HintWindow call makes one with the new factory; an empty
// factory means a plain THintWindow.
void TApplication::SetHintWindowClass(THintWindowClass Factory) {
  CancelHint();
  delete hintWindow_;
  hintWindow_ = nullptr;
  hintWindowClass_ = std::move(Factory);
}

THintWindow* TApplication::HintWindow() {
  if (!hintWindow_) {
    hintWindow_ = hintWindowClass_ ? hintWindowClass_(this) : new THintWindow(this);
    hintWindow_->FreeNotification(this);
  }
  return hintWindow_;
}

// Ends a hint that is showing as well as one still waiting. Just the handle is released; the
// window object is kept for the next hint.
void TApplication::CancelHint() {
  KillTimer(hintTimers_, ShowHintTimer);
  KillTimer(hintTimers_, HideHintTimer);
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::HintMouseMessage(TControl* Control, TPoint) {
  // The hint belongs to the nearest control up the parent chain that has one to show.
  while (Control && (Control->Hint().isEmpty() || !Control->ShowHint())) Control = Control->Parent();
  // Moves within the same control end here, so they neither restart the pause nor bring back a
  // hint that has timed out.
  if (Control == hintControl_) return;
  CancelHint();
  if (hintControl_) hintControl_->RemoveFreeNotification(this);
  hintControl_ = Control;
  if (!Control) return;
  Control->FreeNotification(this);
  if (showHint_) SetTimer(hintTimers_, ShowHintTimer, static_cast<UINT>(std::max(hintPause_, 0)), nullptr);
}

// Window timers repeat, so the timer is stopped at its first message to make it fire once.
void TApplication::HintTimer(std::uintptr_t Id) {
  KillTimer(hintTimers_, Id);
  if (Id == ShowHintTimer) ActivateHint();
  else if (hintWindow_) hintWindow_->ReleaseHandle();
}

// The control may have been hidden during the pause, so that is checked again. With the pointer at
// (100, 200) the hint is proposed at (100, 220), and "Save|Save the file" shows as "Save".
void TApplication::ActivateHint() {
  if (!hintControl_ || !hintControl_->IsShowing()) return;
  TPoint cursor;
  GetCursorPos(&cursor);
  THintInfo info;
  info.HintControl = hintControl_;
  info.CursorPos = hintControl_->ScreenToClient(cursor);
  info.HintPos = {cursor.X, cursor.Y + HintOffsetBelowCursor};
  info.HintMaxWidth = Screen()->Width();
  info.HintColor = hintColor_;
  info.CursorRect = hintControl_->ClientRect();
  info.HideTimeout = hintHidePause_;
  // The text after a '|' is the long hint, for status lines; the window shows the short one.
  info.HintStr = hintControl_->Hint().section(QLatin1Char('|'), 0, 0);
  // The control may change info or refuse the hint with a result other than 0, so the values used
  // below are read from info after this call.
  if (hintControl_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.isEmpty()) return;
  THintWindow* window = HintWindow();
  window->SetColor(info.HintColor);
  TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  window->ActivateHint(r, info.HintStr);
  // A timeout of 0 or less sets no timer, and the hint stays until CancelHint.
  if (info.HideTimeout > 0) SetTimer(hintTimers_, HideHintTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}

void TApplication::SetMainForm(TCustomForm* Form) {
  if (mainForm_) mainForm_->RemoveFreeNotification(this);
  mainForm_ = Form;
  if (Form) Form->FreeNotification(this);
}

// Does nothing once there is a main form; after that one is destroyed, the next form shown takes
// its place.
void TApplication::FormShown(TCustomForm* Form) {
  if (!mainForm_) SetMainForm(Form);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == mainForm_) mainForm_ = nullptr;
  if (AComponent == hintWindow_) hintWindow_ = nullptr;
  // The control is forgotten before the hint is cancelled, so neither a waiting timer nor a
  // visible hint outlives it.
  if (AComponent == hintControl_) {
    hintControl_ = nullptr;
    CancelHint();
  }
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  WindowSystem().Pump();
}

// The handler is called inside the catch block because it raises the current exception again.
// Passing Application() also creates the application if need be, which registers that handler.
void RunGuarded(const std::function<void()>& Action) noexcept {
  try {
    Action();
  } catch (...) {
    ApplicationHandleException(Application());
  }
}

// Windows already disabled are left out, so that EnableTaskWindows does not enable them; boxes can
// therefore be nested. The list is complete before the first window is disabled, which keeps the
// loop clear of what EnableWindow sets off.
TTaskWindowList DisableTaskWindows() {
  TTaskWindowList disabled;
  for (TWinControl* window : Input().TopLevels()) {
    if (window->HostedInParentWindow() || !window->Enabled() || !window->HandleAllocated()) continue;
    disabled.push_back(window->Handle());
  }
  for (const HWND window : disabled) EnableWindow(window, false);
  return disabled;
}

void EnableTaskWindows(const TTaskWindowList& WindowList) {
  for (const HWND window : WindowList) EnableWindow(window, true);
}

namespace {

// Whether asking for the control's window finds or makes one: its parent chain holds a window
// already, or ends in a form or in a control hosted by a window of the application's own.
bool CanHaveWindow(TWinControl* Control) {
  TWinControl* root = Control;
  for (; root->Parent(); root = root->Parent()) {
    if (root->HandleAllocated()) return true;
  }
  return root->HandleAllocated() || root->ParentWindow() || dynamic_cast<TCustomForm*>(root);
}

}  // namespace

// The control's handle is asked for only if it has or can get a window; otherwise the box has no
// owner and CM_UIACTIVATE goes straight to the control. The focus returns to the control before
// that message.
int ControlMessageBox(TWinControl* Control, const QString& Text, const QString& Caption, unsigned Flags) {
  const bool windowed = CanHaveWindow(Control);
  const int answer = Application()->MessageBox(windowed ? Control->Handle() : nullptr, Text, Caption, Flags);
  if (Control->CanFocus()) Control->SetFocus();
  if (windowed) SendMessage(Control->Handle(), CM_UIACTIVATE, 0, 0);
  else Control->Perform(CM_UIACTIVATE, 0, 0);
  return answer;
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);
  return screen;
}

namespace {
// Lets ApplicationBiDiMode look for the application without creating it. It is set after the
// constructor has finished, so a call made during construction gets the default instead of
// entering Application() again.
TApplication* madeApplication = nullptr;
}  // namespace

TApplication* Application() {
  static TApplication* application = madeApplication = new TApplication(nullptr);
  return application;
}

TBiDiMode ApplicationBiDiMode() {
  return madeApplication ? madeApplication->BiDiMode() : bdLeftToRight;
}

}  // namespace qel
