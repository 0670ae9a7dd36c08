/*
 * Tracks a mouse press on a pair of buttons drawn inside another control's window. The owner
 * forwards its mouse calls; MouseDown captures the mouse, starts the timer and steps, Track keeps
 * the pressed look in line with the mouse, and Tick repeats the step. Each way of ending a press
 * goes through StopTracking.
 */
#include "platform/controls/SpinButtons.h"

#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel {

TSpinButtons::TSpinButtons(TWinControl* Control, unsigned FirstDelay, unsigned RepeatDelay)
    : control_(Control), timer_(std::make_unique<TTimer>(nullptr)), firstDelay_(FirstDelay), repeatDelay_(RepeatDelay) {
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject*) { Tick(); };
}

TSpinButtons::~TSpinButtons() = default;

void TSpinButtons::SetBoundsRect(const TRect& Value) {
  // Invalidated before and after the change, so that both the old place and the new one are
  // repainted.
  InvalidateButtons();
  bounds_ = Value;
  InvalidateButtons();
}

void TSpinButtons::InvalidateButtons() {
  if (control_->HandleAllocated()) InvalidateRect(control_->Handle(), &bounds_, false);
}

void TSpinButtons::Track(int X, int Y) {
  const bool pressed = tracking_ && Over({X, Y});
  if (pressed == pressed_) return;
  pressed_ = pressed;
  // The half is chosen only when the buttons become pressed, which is why sliding between halves
  // does not turn the direction.
  if (pressed) upPressed_ = OverUpper({X, Y});
  InvalidateButtons();
}

bool TSpinButtons::MouseDown(TMouseButton Button, int X, int Y) {
  if (Button != mbLeft || !Over({X, Y})) return false;
  control_->SetMouseCapture(true);
  tracking_ = true;
  Track(X, Y);
  timer_->SetInterval(firstDelay_);
  timer_->SetEnabled(true);
  Step();
  return true;
}

void TSpinButtons::MouseMove(int X, int Y) {
  if (tracking_) Track(X, Y);
}

bool TSpinButtons::MouseUp(int X, int Y) {
  if (!tracking_) return false;
  Track(X, Y);
  // Read before StopTracking, which clears pressed_.
  const bool click = pressed_;
  StopTracking();
  return click;
}

void TSpinButtons::StopTracking() {
  timer_->SetEnabled(false);
  const bool wasTracking = tracking_;
  tracking_ = false;
  // With tracking_ already false, Track releases the face whatever the point is.
  Track(-1, -1);
  if (wasTracking) control_->SetMouseCapture(false);
}

// A step that fails ends the tracking, so that it is not repeated.
void TSpinButtons::Step() {
  if (!OnStep) return;
  try {
    OnStep(upPressed_);
  } catch (...) {
    StopTracking();
    throw;
  }
}

// A step while the mouse is held over the buttons; a mouse button found up (its release went
// elsewhere) ends the tracking.
void TSpinButtons::Tick() {
  timer_->SetInterval(repeatDelay_);
  // Tested even when the mouse is off the buttons, so a lost release still frees the capture.
  if (GetKeyState(VK_LBUTTON) >= 0) StopTracking();
  else if (pressed_) Step();
}

void TSpinButtons::Paint(TCanvas* Canvas) const {
  DrawSpinButtons(Canvas, bounds_, pressed_ && upPressed_, pressed_ && !upPressed_);
}

}  // namespace qel
