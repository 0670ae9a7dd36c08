#pragma once
// TDropDownButton: a flat tool button with a picture and a narrow drop-down part on its right;
// TColorButton: one whose drop-down part opens the colour palette and whose face shows the
// chosen colour under its picture.
#include <memory>

#include "platform/windows/Controls.h"

namespace qel {

class TBitmap;
class TfrmColor;

enum TBtnState { bsNormal, bsFocus, bsDown, bsDropDown };

class TDropDownButton : public TCustomControl {
 public:
  explicit TDropDownButton(TComponent* AOwner);
  ~TDropDownButton() override;

  TBitmap* Graphic() const { return graphic_.get(); }
  void SetGraphic(const TBitmap* Value);
  TBtnState State() const { return state_; }
  void SetState(TBtnState Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // The main part and the drop-down part of the face.
  TRect MainRect() const { return TRect(0, 0, Width() - 11, Height()); }
  TRect DropRect() const { return TRect(Width() - 10, 0, Width(), Height()); }
  bool InDropPart(int X) const { return X >= Width() - 9; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnDropMouseDown;
  TMouseEvent OnDropMouseUp;
  TNotifyEvent OnInitData;

  void Click() override;

 protected:
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  // The picture's place: the main part, less what a descendant keeps below it.
  virtual TRect GraphicRect() const { return MainRect(); }
  bool pressed_ = false;
  TPoint pressAt_;

 private:
  void Frame(TRect R, bool Raised, bool DropPart);
  std::unique_ptr<TBitmap> graphic_;
  std::unique_ptr<TBitmap> arrow_;
  TBtnState state_ = bsNormal;
  bool transparent_ = false;
};

class TColorButton : public TDropDownButton {
 public:
  explicit TColorButton(TComponent* AOwner);

  TColor Selected() const { return selected_; }
  void SetSelected(TColor Value);
  TColor DefaultColor() const { return defaultColor_; }
  void SetDefaultColor(TColor Value);
  TfrmColor* Popup() const { return popup_; }
  bool Dropped() const { return dropped_; }

  TNotifyEvent OnSetColor;

  void Click() override;

 protected:
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  TRect GraphicRect() const override;

 private:
  void ClosePopup();
  bool CursorInside() const;
  TfrmColor* popup_;
  TColor selected_ = 0;
  TColor defaultColor_ = 0;
  bool dropped_ = false;
};

}  // namespace qel
