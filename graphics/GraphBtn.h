#pragma once
// TGraphButton: a windowless push button drawn from bitmaps, one per state (up, down, under
// the mouse) and one for the disabled button, with a centred caption on top. It tells its
// sibling controls about its mouse and enabled changes and can drop down a popup menu.
#include <QString>
#include <cstdint>
#include <memory>

#include "graphics/QelUtilsCanvas.h"
#include "platform/drawing/Bitmap.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Menus.h"

namespace qel {

enum TTavrelButtonState : std::uint8_t { tvUp, tvDown, tvMouseOver };

// What a button broadcasts to every control of its parent (WParam: the button). The numbers
// lie far above the grid's private messages so a grid among the siblings never mistakes them.
constexpr UINT GBM_BASE = WM_USER + 0x2B00;
constexpr UINT GBM_ENABLEDCHANGED = GBM_BASE + 1;  // LParam: the new enabled state, 0 or 1
constexpr UINT GBM_MOUSEENTER = GBM_BASE + 2;
constexpr UINT GBM_MOUSELEAVE = GBM_BASE + 3;
constexpr UINT GBM_LBUTTONDOWN = GBM_BASE + 4;
constexpr UINT GBM_LBUTTONUP = GBM_BASE + 5;

class TGraphButton : public TGraphicControl {
 public:
  explicit TGraphButton(TComponent* AOwner);
  ~TGraphButton() override;

  TBitmap* UpImage() const { return upImage_.get(); }
  TBitmap* DownImage() const { return downImage_.get(); }
  TBitmap* MouseOverImage() const { return mouseOverImage_.get(); }
  TBitmap* DisabledImage() const { return disabledImage_.get(); }
  // The setters copy the bitmap. An up image also fills the other images that are still empty.
  void SetUpImage(TBitmap* Value);
  void SetDownImage(TBitmap* Value);
  void SetMouseOverImage(TBitmap* Value);
  void SetDisabledImage(TBitmap* Value);

  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor Value);
  TTavrelButtonState State() const { return state_; }
  // tvUp also forgets a press that has not come up yet.
  void SetState(TTavrelButtonState Value);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& Value);
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Empty images take a copy of the up image.
  void Check();
  void AssignImage(TBitmap& Target, TBitmap* Value);
  TBitmap* CurrentImage() const;
  void NotifySiblings(UINT Msg, LPARAM LParam);
  void MouseEntered();
  void MouseLeft();
  void LeftButtonDown();
  void LeftButtonUp();

  bool mouseDown_ = false;
  bool mouseInside_ = false;
  std::unique_ptr<TBitmap> upImage_;
  std::unique_ptr<TBitmap> downImage_;
  std::unique_ptr<TBitmap> mouseOverImage_;
  std::unique_ptr<TBitmap> disabledImage_;
  bool stretch_ = false;
  bool transparent_ = false;
  TColor transparentColor_ = clWhite;
  TTavrelButtonState state_ = tvUp;
  QString caption_;
  TPopupMenu* dropDownMenu_ = nullptr;
};

// Transparent drawing by a key colour: clNone draws the bitmap plainly, clDefault keys on the
// bitmap's bottom-left pixel, and a monochrome bitmap always keys on white. A source rectangle
// with a width or height below 1 stands for the whole bitmap, a destination size below 1 for
// the source's size. DrawBitmapTransparent (the whole bitmap) comes with the canvas routines.
void DrawBitmapRectTransparent(TCanvas* Canvas, int X, int Y, const TRect& Rect, TBitmap* Bitmap,
                               TColor TransparentColor);
void StretchBitmapRectTransparent(TCanvas* Canvas, int X, int Y, int W, int H, const TRect& Rect,
                                  TBitmap* Bitmap, TColor TransparentColor);

// Turns a small bitmap (at most 10,000 pixels) into a grayed image: every pixel that differs
// from the top-left one becomes white, Color1, Color2 or black by its brightness. Larger
// bitmaps are left alone.
void mygrayedbmp(TBitmap* Bitmap, TColor Color1, TColor Color2);

// A three-dimensional button face drawn with system edges into Rect.
void myDrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool Pressed);

}  // namespace qel
