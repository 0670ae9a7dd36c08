#include "platform/windows/Forms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "platform/windows/Clock.h"
#include "platform/windows/Cursors.h"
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

void TCustomForm::ControlRemoved(TWinControl* Control) {
  if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
  if (focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = nullptr;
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

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}
TApplication::~TApplication() = default;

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
  if (Operation == opRemove && AComponent == mainForm_) mainForm_ = nullptr;
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  WindowSystem().Pump();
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
