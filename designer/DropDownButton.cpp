// The drop-down button and the colour button with its palette.
#include "designer/DropDownButton.h"

#include "designer/ColorForm.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

// Where a bitmap goes centred in R.
TPoint Centred(const TRect& R, const TBitmap& Bitmap) {
  // Half the spare room goes on each side, rounded towards zero: a bitmap 16 wide in a part 23
  // wide starts 3 pixels in. One larger than R gets a negative offset and overhangs on both sides.
  return {R.Left + (R.Width() - Bitmap.Width()) / 2, R.Top + (R.Height() - Bitmap.Height()) / 2};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDropDownButton

TDropDownButton::TDropDownButton(TComponent* AOwner)
    : TCustomControl(AOwner), graphic_(std::make_unique<TBitmap>()), arrow_(std::make_unique<TBitmap>()) {
  LoadBitmapResource(QStringLiteral("Down"), *arrow_);
  // At this size the main part spans x 0 to 23 and the drop-down part 24 to 34, with a gap of one
  // pixel between them.
  SetBounds(0, 0, 34, 23);
  SetColor(clBtnFace);
}

// Defined here because the header only declares TBitmap, and the unique_ptr members need the
// complete type to delete it.
TDropDownButton::~TDropDownButton() = default;

// The picture is copied into the button's own bitmap, so the caller may pass a local one, as
// TColorButton's constructor does.
void TDropDownButton::SetGraphic(const TBitmap* Value) {
  graphic_->Assign(Value);
  Invalidate();
}

void TDropDownButton::SetState(TBtnState Value) {
  if (state_ == Value) return;
  state_ = Value;
  Invalidate();
}

void TDropDownButton::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  Invalidate();
}

void TDropDownButton::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // While the button is held, entering and leaving change neither state nor frame; MouseUp settles
  // the state from where the pointer is then.
  if (pressed_) return;
  if (Message.Msg == CM_MOUSEENTER) {
    SetState(bsFocus);
    if (OnMouseEnter) OnMouseEnter(this);
  } else if (Message.Msg == CM_MOUSELEAVE) {
    SetState(bsNormal);
    if (OnMouseLeave) OnMouseLeave(this);
  }
}

void TDropDownButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  pressed_ = true;
  // Kept because Click gets no coordinates and has to know which part was pressed.
  pressAt_ = {X, Y};
  if (InDropPart(X)) {
    SetState(bsDropDown);
    // OnInitData comes before OnDropMouseDown, so the owner can refresh its data before anything
    // drops down.
    if (OnInitData) OnInitData(this);
    if (OnDropMouseDown) OnDropMouseDown(this, Button, Shift, X, Y);
  } else {
    SetState(bsDown);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TDropDownButton::Click() {
  // The place of the press decides, not that of the release: a press on the drop-down part never
  // counts as a click on the button.
  if (!InDropPart(pressAt_.X)) TCustomControl::Click();
}

void TDropDownButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  pressed_ = false;
  SetState(PtInRect(ClientRect(), {X, Y}) ? bsFocus : bsNormal);
  if (InDropPart(X) && OnDropMouseUp) OnDropMouseUp(this, Button, Shift, X, Y);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// A raised frame: highlight on the left and top, shadow on the bottom and right; sunken the other
// way about. The drop-down part's right edge stands a pixel further in.
void TDropDownButton::Frame(TRect R, bool Raised, bool DropPart) {
  TCanvas* c = Canvas();
  // At the default width of 34 the drop-down part's right edge is thus drawn at x 32, and the main
  // part's at x 22.
  if (DropPart) R.Right -= 1;
  const int right = R.Right - 1;
  c->Pen().SetColor(Raised ? clBtnHighlight : clBtnShadow);
  c->MoveTo(R.Left, R.Bottom - 2);
  c->LineTo(R.Left, R.Top);
  c->LineTo(right, R.Top);
  c->Pen().SetColor(Raised ? clBtnShadow : clBtnHighlight);
  c->MoveTo(R.Left, R.Bottom - 1);
  c->LineTo(right, R.Bottom - 1);
  c->LineTo(right, R.Top);
}

void TDropDownButton::Paint() {
  TCanvas* c = Canvas();
  // Only the resting state is see-through; with the pointer over it or pressed, the button fills
  // its face with its own colour.
  if (state_ == bsNormal && transparent_ && Parent()) {
    // The parent's pixels under the button, its windowless controls painted there included.
    c->DrawImage(ClientRect(), Parent()->Surface(), BoundsRect(), cmSrcCopy);
  } else {
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
  }
  if (!graphic_->Empty()) {
    const TPoint at = Centred(GraphicRect(), *graphic_);
    // The picture's top left pixel gives its transparent colour, while the arrow below uses its
    // bottom left one; new bitmaps must have background there.
    DrawBitmapTransparent(c, at.X, at.Y, graphic_.get(), graphic_->Canvas()->Pixel(0, 0));
  }
  const TPoint arrowAt = Centred(DropRect(), *arrow_);
  DrawBitmapTransparent(c, arrowAt.X, arrowAt.Y, arrow_.get(), arrow_->Canvas()->Pixel(0, arrow_->Height() - 1));
  // The pressed part is drawn sunken and the other raised; at rest there is no frame at all.
  switch (state_) {
    case bsNormal: break;
    case bsFocus:
      Frame(MainRect(), true, false);
      Frame(DropRect(), true, true);
      break;
    case bsDown:
      Frame(MainRect(), false, false);
      Frame(DropRect(), true, true);
      break;
    case bsDropDown:
      Frame(MainRect(), true, false);
      Frame(DropRect(), false, true);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// TColorButton

TColorButton::TColorButton(TComponent* AOwner) : TDropDownButton(AOwner) {
  TBitmap brush;
  LoadBitmapResource(QStringLiteral("Brush"), brush);
  SetGraphic(&brush);
  SetTabStop(true);
  popup_ = new TfrmColor(this);
}

void TColorButton::SetSelected(TColor Value) {
  if (selected_ == Value) return;
  selected_ = Value;
  Invalidate();
  // Raised only on a real change and after the new colour is stored, so a handler can read it from
  // Selected.
  if (OnSetColor) OnSetColor(this);
}

void TColorButton::SetDefaultColor(TColor Value) {
  if (defaultColor_ == Value) return;
  defaultColor_ = Value;
  Invalidate();
}

TRect TColorButton::GraphicRect() const {
  TRect r = MainRect();
  // Centring in a part 3 pixels shorter lifts the picture to make room for the colour bar: one 16
  // high in a button 23 high starts at y 2 instead of 3.
  r.Bottom -= 3;
  return r;
}

void TColorButton::Paint() {
  TDropDownButton::Paint();
  const TRect main = MainRect();
  Canvas()->Brush().SetColor(selected_);
  // At the default size the bar covers x 3 to 20 and y 17 to 20.
  Canvas()->FillRect(TRect(main.Left + 3, main.Bottom - 6, main.Right - 3, main.Bottom - 3));
}

void TColorButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TDropDownButton::MouseDown(Button, Shift, X, Y);
  if (popup_->Visible()) {
    // The palette is already open, so this press is meant to close it; the tag leaves that to
    // MouseUp.
    popup_->SetTag(1);
    return;
  }
  if (!InDropPart(X)) return;
  // Lines up the palette's right edge with the button's, 2 pixels below it.
  const TPoint at = ClientToScreen({Width() - popup_->Width(), Height() + 2});
  popup_->SetBounds(at.X, at.Y, popup_->Width(), popup_->Height());
  popup_->SetDefaultBarColor(defaultColor_);
  popup_->Show();
  dropped_ = true;
}

void TColorButton::ClosePopup() {
  popup_->Hide();
  // Cleared before the pending messages run, so that a palette message among them finds nothing
  // dropped and does not close it again.
  dropped_ = false;
  Application()->ProcessMessages();
}

void TColorButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (popup_->Visible() && popup_->Tag() == 1) {
    popup_->SetTag(0);
    ClosePopup();
  }
  // While the palette stays open the base is not told of the release, so pressed_ stays set and
  // the drop-down part stays sunken until the palette closes.
  if (!dropped_) TDropDownButton::MouseUp(Button, Shift, X, Y);
}

void TColorButton::Click() {
  if (InDropPart(pressAt_.X)) return;
  TDropDownButton::Click();
  // A click on the face applies the colour already chosen once more, without opening the palette;
  // OnInitData goes first so that the handler works on current data.
  if (OnInitData) OnInitData(this);
  if (OnSetColor) OnSetColor(this);
}

bool TColorButton::CursorInside() const {
  TPoint p;
  GetCursorPos(&p);
  return PtInRect(ClientRect(), ScreenToClient(p));
}

void TColorButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COLOR_CHOSEN:
      SetSelected(TColor(Message.LParam));
      if (!dropped_) return;
      ClosePopup();
      pressed_ = false;
      SetState(bsNormal);
      // SetSelected is silent when the colour is unchanged; this call makes picking the same
      // colour again take effect too.
      if (OnSetColor) OnSetColor(this);
      return;
    case WM_COLOR_CANCEL:
      if (!dropped_) return;
      ClosePopup();
      pressed_ = false;
      SetState(bsFocus);
      return;
    case WM_COLOR_DEACTIVE:
      if (!dropped_) return;
      // With the cursor on the button the palette is left open: a press there must still find it
      // visible, or MouseDown would open it anew instead of marking it for closing.
      if (Message.WParam == reinterpret_cast<WPARAM>(popup_) && !CursorInside()) {
        ClosePopup();
        pressed_ = false;
      }
      SetState(bsNormal);
      return;
    default:
      TDropDownButton::Dispatch(Message);
  }
}

}  // namespace qel
