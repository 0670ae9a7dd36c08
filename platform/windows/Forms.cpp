#include "platform/windows/Forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <algorithm>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/HintWindow.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {
// Screen size in test mode, so that placement near the screen's edges is reproducible.
constexpr int TestScreenWidth = 1280;
constexpr int TestScreenHeight = 1024;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  Destroying();
  while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  DestroyHandle();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WindowClass.style |= CS_DBLCLKS;
  if (borderStyle_ == bsDialog) Params.ExStyle |= WS_EX_DLGMODALFRAME;
  if (borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) return;
  Params.Style |= WS_CAPTION | (borderStyle_ == bsSizeToolWin ? WS_THICKFRAME : 0);
  Params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && (GetParentForm(Control) != this || Control == this ||
                  (!ComponentState().Contains(csLoading) && !Control->CanFocus())))
    RaiseCannotFocus();
  activeControl_ = Control;
  if (Control && IsShowing()) qel::SetFocus(Control->Handle());
}

void TCustomForm::FocusControl(TWinControl* Control) { SetActiveControl(Control); }

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == focusedControl_) return true;
  TWinControl* previous = focusedControl_;
  focusedControl_ = Control;
  if (Control != this) activeControl_ = Control;
  if (previous && previous != this) previous->Perform(CM_EXIT, 0, 0);
  if (Control != this && focusedControl_ == Control) Control->Perform(CM_ENTER, 0, 0);
  return true;
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) RaiseCannotFocus();
  qel::SetFocus(activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle() : Handle());
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  if (Visible() && Enabled() && activeControl_ && activeControl_ != Sender) activeControl_->Perform(CM_CANCELMODE, 0, 0);
}

void TCustomForm::ControlRemoved(TWinControl* Control) {
  if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
}

void TCustomForm::PlaceOnScreen() {
  if (position_ == poDesigned) return;
  SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(), Height());
}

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

// ---------------------------------------------------------------------------------------------
// TApplication

namespace {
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

TApplication::~TApplication() {
  SetApplicationHandleException(nullptr);
  DeallocateHWnd(hintTimers_);
}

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

void TApplication::ShowException(const std::exception& E) {
  const auto* error = dynamic_cast<const EQelError*>(&E);
  const QString text = error ? error->Message() : QString::fromUtf8(E.what());
  MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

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

void TApplication::CancelHint() {
  KillTimer(hintTimers_, ShowHintTimer);
  KillTimer(hintTimers_, HideHintTimer);
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::HintMouseMessage(TControl* Control, TPoint) {
  // The hint belongs to the nearest control up the parent chain that has one to show.
  while (Control && (Control->Hint().isEmpty() || !Control->ShowHint())) Control = Control->Parent();
  if (Control == hintControl_) return;
  CancelHint();
  if (hintControl_) hintControl_->RemoveFreeNotification(this);
  hintControl_ = Control;
  if (!Control) return;
  Control->FreeNotification(this);
  if (showHint_) SetTimer(hintTimers_, ShowHintTimer, static_cast<UINT>(std::max(hintPause_, 0)), nullptr);
}

void TApplication::HintTimer(std::uintptr_t Id) {
  KillTimer(hintTimers_, Id);
  if (Id == ShowHintTimer) ActivateHint();
  else if (hintWindow_) hintWindow_->ReleaseHandle();
}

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
  if (hintControl_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.isEmpty()) return;
  THintWindow* window = HintWindow();
  window->SetColor(info.HintColor);
  TRect r = window->CalcHintRect(info.HintMaxWidth, info.HintStr);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  window->ActivateHint(r, info.HintStr);
  if (info.HideTimeout > 0) SetTimer(hintTimers_, HideHintTimer, static_cast<UINT>(info.HideTimeout), nullptr);
}

void TApplication::SetMainForm(TCustomForm* Form) {
  if (mainForm_) mainForm_->RemoveFreeNotification(this);
  mainForm_ = Form;
  if (Form) Form->FreeNotification(this);
}

void TApplication::FormShown(TCustomForm* Form) {
  if (!mainForm_) SetMainForm(Form);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == mainForm_) mainForm_ = nullptr;
  if (AComponent == hintWindow_) hintWindow_ = nullptr;
  if (AComponent == hintControl_) {
    hintControl_ = nullptr;
    CancelHint();
  }
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  WindowSystem().Pump();
}

void RunGuarded(const std::function<void()>& Action) noexcept {
  try {
    Action();
  } catch (...) {
    ApplicationHandleException(Application());
  }
}

TScreen* Screen() {
  static TScreen* screen = new TScreen(nullptr);
  return screen;
}

TApplication* Application() {
  static TApplication* application = new TApplication(nullptr);
  return application;
}

}  // namespace qel
