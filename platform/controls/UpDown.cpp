// The up-down control.
#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/SpinButtons.h"

namespace qel {

namespace {
// A held button repeats after this pause, then at this pace (milliseconds).
constexpr unsigned RepeatPause = 400;
constexpr unsigned RepeatInterval = 100;
}  // namespace

TUpDown::TUpDown(TComponent* AOwner)
    : TCustomControl(AOwner), buttons_(std::make_unique<TSpinButtons>(this, RepeatPause, RepeatInterval)) {
  // Starts from Position(), not position_, so a number typed into the associate counts: with 7
  // typed and an increment_ of 5, up asks for 12 and SetPosition then applies the limits.
  buttons_->OnStep = [this](bool Up) { SetPosition(Position() + (Up ? increment_ : -increment_)); };
  SetBounds(Left(), Top(), 16, 24);
  Resize();
}

TUpDown::~TUpDown() = default;

// The old link is cut before the new one is made, so one associate at a time is watched. The new
// control's text is overwritten with position_; null just leaves the up-down on its own.
void TUpDown::SetAssociate(TWinControl* Value) {
  if (associate_) associate_->RemoveFreeNotification(this);
  associate_ = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  PlaceBesideAssociate();
  SetPosition(position_);
}

void TUpDown::PlaceBesideAssociate() {
  SetBounds(associate_->Left() + associate_->Width(), associate_->Top(), Width(), associate_->Height());
}

void TUpDown::SetMin(int Value) {
  min_ = Value;
  SetPosition(position_);
}

void TUpDown::SetMax(int Value) {
  max_ = Value;
  SetPosition(position_);
}

// Reads the associate's text first and stores it when it is a whole number within the limits.
// Other text, an empty one included, is ignored and the last accepted position is answered.
int TUpDown::Position() {
  if (associate_) {
    bool ok = false;
    const int typed = associate_->Text().trimmed().toInt(&ok);
    if (ok && typed >= std::min(min_, max_) && typed <= std::max(min_, max_)) position_ = typed;
  }
  return position_;
}

// The limits may be given in either order, but std::clamp needs the lower one first: with min_ 10
// and max_ 0, a Value of 12 becomes 10.
void TUpDown::SetPosition(int Value) {
  position_ = std::clamp(Value, std::min(min_, max_), std::max(min_, max_));
  if (associate_) associate_->SetText(QString::number(position_));
}

void TUpDown::Paint() { buttons_->Paint(Canvas()); }

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  buttons_->MouseDown(Button, X, Y);
}

void TUpDown::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  buttons_->MouseMove(X, Y);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) buttons_->MouseUp(X, Y);
}

void TUpDown::Resize() {
  TCustomControl::Resize();
  buttons_->SetBoundsRect(ClientRect());
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Without this, Position and SetPosition would go on using a destroyed control.
  if (Operation == opRemove && AComponent == associate_) associate_ = nullptr;
}

}  // namespace qel
