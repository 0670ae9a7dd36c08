#pragma once
// Popups: a control shown as a window of its own above everything else (a drop-down list, a
// drop-down calendar), placed against the rectangle it drops from.
#include "platform/windows/Controls.h"

namespace qel {

// Where a popup PopupHeight pixels high goes for Anchor (screen coordinates): at Anchor's left
// edge just below it, or just above it when the screen's bottom would cut it off there.
TPoint PopupPosition(const TRect& Anchor, int PopupHeight);

// The height of a drop-down list of ItemCount items of ItemHeight pixels that shows at most
// Rows of them (fewer than 1 means 7), its border included.
int DropDownListHeight(int ItemHeight, int ItemCount, int Rows);

// Base shown as a popup: a bordered top-level tool window that stays above the others and
// never takes the activation from the window it drops from. It is detached from its parent:
// SetParent only records the parent (PopupParent), and the window stays top-level, so the
// popup can show outside the parent's bounds.
template <typename Base>
class TPopupWindow : public Base {
 public:
  explicit TPopupWindow(TComponent* AOwner) : Base(AOwner) {
    this->SetVisible(false);
    this->SetTabStop(false);  // a click leaves the focus where it is
  }

  TWinControl* PopupParent() const { return popupParent_; }
  void SetParent(TWinControl* AParent) override {
    if (popupParent_) popupParent_->RemoveFreeNotification(this);
    popupParent_ = AParent;
    if (AParent) AParent->FreeNotification(this);
  }

  // Shows the popup at its present size below Anchor (screen coordinates), or above it near the
  // screen's bottom, without activating it.
  void Popup(const TRect& Anchor) {
    const TPoint at = PopupPosition(Anchor, this->Height());
    this->SetBounds(at.X, at.Y, this->Width(), this->Height());
    this->Show();
    this->Invalidate();
  }

 protected:
  bool IsTopLevel() const override { return true; }
  void CreateParams(TCreateParams& Params) override {
    Base::CreateParams(Params);
    Params.Style = (Params.Style & ~(WS_CHILD | WS_CLIPSIBLINGS)) | WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WindowClass.style |= CS_SAVEBITS;
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Base::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupParent_) popupParent_ = nullptr;
  }

 private:
  TWinControl* popupParent_ = nullptr;
};

}  // namespace qel
