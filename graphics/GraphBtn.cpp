/*
 * Draws a button from bitmaps and keeps its state in step with the mouse. Messages enter through
 * Dispatch, which updates the pressed and inside flags, derives the state from them and broadcasts
 * the change to the parent's controls; a changed state invalidates the button, and Paint then
 * picks the matching image. The free functions below the class do keyed drawing, graying and
 * button edges, and Paint uses the keyed drawing for its transparent mode.
 */
#include "graphics/GraphBtn.h"

#include <algorithm>

namespace qel {

TGraphButton::TGraphButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      upImage_(std::make_unique<TBitmap>()),
      downImage_(std::make_unique<TBitmap>()),
      mouseOverImage_(std::make_unique<TBitmap>()),
      disabledImage_(std::make_unique<TBitmap>()) {
  // The style has to match transparent_, which starts false, because SetTransparent returns early
  // when the value does not change.
  TControlStyle style = ControlStyle();
  style.Include(csOpaque);
  SetControlStyle(style);
  SetBounds(Left(), Top(), 50, 50);
}

TGraphButton::~TGraphButton() = default;

void TGraphButton::AssignImage(TBitmap& Target, TBitmap* Value) {
  Target.Assign(Value);
  Invalidate();
}

void TGraphButton::SetUpImage(TBitmap* Value) {
  upImage_->Assign(Value);
  // Only images that are still empty take the copy, so those filled from an earlier up image keep
  // it when a new one is set.
  Check();
  Invalidate();
}

void TGraphButton::SetDownImage(TBitmap* Value) { AssignImage(*downImage_, Value); }
void TGraphButton::SetMouseOverImage(TBitmap* Value) { AssignImage(*mouseOverImage_, Value); }
void TGraphButton::SetDisabledImage(TBitmap* Value) { AssignImage(*disabledImage_, Value); }

void TGraphButton::Check() {
  if (upImage_->Width() < 1) return;
  for (TBitmap* image : {downImage_.get(), mouseOverImage_.get(), disabledImage_.get()}) {
    if (image->Width() < 1) image->Assign(upImage_.get());
  }
}

void TGraphButton::SetState(TTavrelButtonState Value) {
  if (state_ == Value) return;
  state_ = Value;
  // Going up drops the pending press; otherwise the next MouseEntered would show the button as
  // down again.
  if (Value == tvUp) mouseDown_ = false;
  Invalidate();
}

void TGraphButton::SetStretch(bool Value) {
  if (stretch_ == Value) return;
  stretch_ = Value;
  Invalidate();
}

void TGraphButton::SetTransparentColor(TColor Value) {
  if (transparentColor_ == Value) return;
  transparentColor_ = Value;
  Invalidate();
}

void TGraphButton::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  // csOpaque says that the control covers its whole area, which no longer holds once key-coloured
  // pixels let the background through.
  TControlStyle style = ControlStyle();
  if (Value) style.Exclude(csOpaque);
  else style.Include(csOpaque);
  SetControlStyle(style);
  Invalidate();
}

void TGraphButton::SetCaption(const QString& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Invalidate();
}

void TGraphButton::SetDropDownMenu(TPopupMenu* Value) {
  if (dropDownMenu_ == Value) return;
  // The old menu's notification is withdrawn before the new one is requested, so only the current
  // menu reports its destruction here. Notification then clears the pointer, and MouseUp never
  // opens a menu that is gone.
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TGraphButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
}

TBitmap* TGraphButton::CurrentImage() const {
  // Being disabled outranks the mouse state, which is kept and shows again once the button is
  // enabled.
  if (!Enabled()) return disabledImage_.get();
  switch (state_) {
    case tvDown: return downImage_.get();
    case tvMouseOver: return mouseOverImage_.get();
    default: return upImage_.get();
  }
}

void TGraphButton::Paint() {
  // An empty bitmap may have been assigned to either image since the last Check, so the gap is
  // filled before drawing.
  if (downImage_->Width() < 1 || mouseOverImage_->Width() < 1) Check();
  const TRect client = ClientRect();

  // Everything but the caption is composed off screen and reaches the button's canvas in one step.
  // In transparent mode the ground is the key colour, so whatever the image leaves uncovered drops
  // out in the final keyed draw.
  TBitmap work;
  work.SetSize(Width(), Height());
  TCanvas* canvas = work.Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(transparent_ || !Parent() ? transparentColor_ : Parent()->Brush().Color());
  canvas->FillRect(client);

  TBitmap* image = CurrentImage();
  if (transparent_) {
    // The empty rectangle selects the whole image as the source.
    if (stretch_) StretchBitmapRectTransparent(canvas, 0, 0, Width(), Height(), TRect{}, image, transparentColor_);
    else DrawBitmapTransparent(canvas, 0, 0, image, transparentColor_);
  } else if (stretch_) {
    canvas->StretchDraw(client, image);
  } else if (!image->Empty()) {
    // Source and destination are the same rectangle, so the image is drawn unscaled from its
    // top-left corner.
    canvas->CopyRect(client, *image->Canvas(), client);
  }

  if (transparent_) DrawBitmapTransparent(Canvas(), 0, 0, &work, transparentColor_);
  else Canvas()->Draw(0, 0, &work);

  if (caption_.isEmpty()) return;
  TCanvas* target = Canvas();
  // The caption goes straight onto the target after the keyed draw, so the key colour cannot
  // remove any of it. The clear brush keeps the text from painting a box over the image.
  target->Brush().SetStyle(bsClear);
  target->SetFont(Font());
  target->Font().SetColor(Enabled() ? clBlack : clGrayText);
  const TSize extent = target->TextExtent(caption_);
  // A 20-pixel text on a 50-pixel button starts at 15; a 60-pixel text starts at -5 and overhangs
  // both sides equally.
  target->TextOut((Width() - extent.cx) / 2, (Height() - extent.cy) / 2, caption_);
}

void TGraphButton::NotifySiblings(UINT Msg, LPARAM LParam) {
  if (!Parent()) return;
  TMessage message{Msg, reinterpret_cast<WPARAM>(this), LParam, 0};
  Parent()->Broadcast(message);
}

void TGraphButton::MouseEntered() {
  mouseInside_ = true;
  // A press that is still held keeps the down image while the mouse leaves and comes back. The
  // state is set before the siblings and the handler are told, so both find the new one.
  SetState(mouseDown_ ? tvDown : tvMouseOver);
  NotifySiblings(GBM_MOUSEENTER, 0);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TGraphButton::MouseLeft() {
  mouseInside_ = false;
  SetState(mouseDown_ ? tvDown : tvUp);
  NotifySiblings(GBM_MOUSELEAVE, 0);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TGraphButton::LeftButtonDown() {
  mouseDown_ = true;
  SetState(tvDown);
  NotifySiblings(GBM_LBUTTONDOWN, 0);
}

void TGraphButton::LeftButtonUp() {
  // Cleared by hand, since SetState drops the press only for tvUp and the mouse is usually still
  // inside here.
  mouseDown_ = false;
  SetState(mouseInside_ ? tvMouseOver : tvUp);
  NotifySiblings(GBM_LBUTTONUP, 0);
}

void TGraphButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
      // The base class handles enabled and enter or leave changes first, whereas the button
      // messages below update the state before they are passed on. A disabled button ignores
      // presses but still tracks whether the mouse is inside.
      TGraphicControl::Dispatch(Message);
      NotifySiblings(GBM_ENABLEDCHANGED, Enabled() ? 1 : 0);
      return;
    case CM_MOUSEENTER:
      TGraphicControl::Dispatch(Message);
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TGraphicControl::Dispatch(Message);
      MouseLeft();
      return;
    case WM_LBUTTONDOWN:
      if (Enabled()) LeftButtonDown();
      break;
    case WM_LBUTTONUP:
      if (Enabled()) LeftButtonUp();
      break;
    default:
      break;
  }
  TGraphicControl::Dispatch(Message);
}

void TGraphButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || !dropDownMenu_) return;
  // Repaint draws at once instead of waiting for a later paint, so the button already looks
  // released when the menu opens. With mouseInside_ cleared, a later release without a new enter
  // ends in tvUp.
  state_ = tvMouseOver;
  Repaint();
  mouseInside_ = false;
  // The menu opens at the button's top-right corner.
  const TPoint corner = ClientToScreen(TPoint{Width(), 0});
  dropDownMenu_->Popup(corner.X, corner.Y);
}

// ---------------------------------------------------------------------------------------------
// Transparent drawing

namespace {

// The key is read from the full bitmap, not from the part being drawn, so clDefault means the same
// pixel for every source rectangle. ColorToRGB turns a system colour into the real colour that
// pixels hold.
TColor KeyColour(TBitmap* Bitmap, TColor TransparentColor) {
  if (Bitmap->Monochrome()) return clWhite;
  if (TransparentColor == clDefault) return Bitmap->Canvas()->Pixel(0, Bitmap->Height() - 1);
  return ColorToRGB(TransparentColor);
}

}  // namespace

void StretchBitmapRectTransparent(TCanvas* Canvas, int X, int Y, int W, int H, const TRect& Rect,
                                  TBitmap* Bitmap, TColor TransparentColor) {
  if (!Bitmap || Bitmap->Empty()) return;
  // The source is settled first because the destination size falls back on it: a 32 by 16 bitmap
  // with an empty Rect and W and H of 0 is drawn 32 by 16. The qualified qel::Rect is needed since
  // the parameter hides the function.
  TRect source = Rect;
  if (source.Width() < 1 || source.Height() < 1) source = qel::Rect(0, 0, Bitmap->Width(), Bitmap->Height());
  if (W < 1) W = source.Width();
  if (H < 1) H = source.Height();

  // Work on a copy of the part, so the caller's bitmap keeps its own transparency settings.
  TBitmap part;
  part.SetSize(source.Width(), source.Height());
  part.Canvas()->CopyRect(qel::Rect(0, 0, source.Width(), source.Height()), *Bitmap->Canvas(), source);
  if (TransparentColor != clNone) {
    part.SetTransparentColor(KeyColour(Bitmap, TransparentColor));
    part.SetTransparent(true);
  }
  Canvas->StretchDraw(Bounds(X, Y, W, H), &part);
}

void DrawBitmapRectTransparent(TCanvas* Canvas, int X, int Y, const TRect& Rect, TBitmap* Bitmap,
                               TColor TransparentColor) {
  StretchBitmapRectTransparent(Canvas, X, Y, 0, 0, Rect, Bitmap, TransparentColor);
}

void mygrayedbmp(TBitmap* Bitmap, TColor Color1, TColor Color2) {
  if (!Bitmap || Bitmap->Empty() || Bitmap->Width() * Bitmap->Height() > 10000) return;
  TCanvas* pixels = Bitmap->Canvas();
  // Read once before the loop, so the comparison colour stays fixed while pixels are rewritten.
  const TColor background = pixels->Pixel(0, 0);
  for (int y = 0; y < Bitmap->Height(); ++y) {
    for (int x = 0; x < Bitmap->Width(); ++x) {
      const TColor c = pixels->Pixel(x, y);
      if (c == background) continue;
      // The sum runs from 0 to 765: up to 60 gives black, 61 to 250 Color2, 251 to 550 Color1, and
      // the rest white. A pixel of 200, 100, 50 sums to 350 and becomes Color1.
      const int s = GetRValue(c) + GetGValue(c) + GetBValue(c);
      TColor gray = clBlack;
      if (s >= 551) gray = clWhite;
      else if (s >= 251) gray = Color1;
      else if (s >= 61) gray = Color2;
      pixels->SetPixel(x, y, gray);
    }
  }
}

void myDrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool Pressed) {
  Canvas->Brush().SetStyle(bsClear);
  TRect r = Rect;
  // Only edges are drawn, so the inside of Rect keeps its content. For a 20 by 20 Rect at 0, 0 the
  // second pressed edge lies on 1, 1, 19, 19, one pixel inside the first.
  if (Pressed) {
    DrawEdge(Canvas, r, BDR_SUNKENINNER, BF_TOPLEFT);
    DrawEdge(Canvas, r, BDR_SUNKENOUTER, BF_BOTTOMRIGHT);
    r = qel::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    DrawEdge(Canvas, r, BDR_SUNKENOUTER, BF_TOPLEFT);
    return;
  }
  DrawEdge(Canvas, r, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
  // Shrinking between the calls keeps each edge off the one before: the outer bottom-right edge
  // uses 0, 0, 20, 20, the top-left one 0, 0, 19, 19 and the inner bottom-right one 1, 1, 19, 19.
  r.Right -= 1;
  r.Bottom -= 1;
  DrawEdge(Canvas, r, BDR_RAISEDINNER, BF_TOPLEFT);
  r.Left += 1;
  r.Top += 1;
  DrawEdge(Canvas, r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
}

}  // namespace qel
