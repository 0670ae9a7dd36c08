/*
 * Draws panels, images and bevels on a canvas and turns window timer messages into an event.
 * Property setters of the panel and the bevel store the value and invalidate, so the change shows
 * at the next Paint. Frames go through Frame3D, which hands back the rectangle left inside them
 * for the next step. TTimer paints nothing and runs on a window of its own.
 */
#include "platform/windows/ExtCtrls.h"

#include "platform/drawing/Picture.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {
constexpr std::uintptr_t TimerId = 1;
}  // namespace

// Right and Bottom lie one past the last pixel, so they step back for drawing and forward again at
// the end. With Rect (0, 0, 10, 10) and Width 1 the lines run along 0 and 9, and Rect comes back
// as (1, 1, 9, 9).
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas.Pen().SetWidth(1);
  --Rect.Bottom;
  --Rect.Right;
  for (; Width > 0; --Width) {
    Canvas.Pen().SetColor(TopColor);
    Canvas.MoveTo(Rect.Left, Rect.Bottom);
    Canvas.LineTo(Rect.Left, Rect.Top);
    Canvas.LineTo(Rect.Right, Rect.Top);
    Canvas.Pen().SetColor(BottomColor);
    Canvas.LineTo(Rect.Right, Rect.Bottom);
    // LineTo leaves out its end point, so the line goes on to Left - 1 to paint the pixel at Left.
    Canvas.LineTo(Rect.Left - 1, Rect.Bottom);
    InflateRect(Rect, -1, -1);
  }
  ++Rect.Bottom;
  ++Rect.Right;
}

// ---------------------------------------------------------------------------------------------
// TPanel

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable});
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  bevelOuter_ = Value;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut Value) {
  bevelInner_ = Value;
  Invalidate();
}

void TPanel::SetBevelWidth(int Value) {
  bevelWidth_ = Value;
  Invalidate();
}

void TPanel::SetBorderWidth(int Value) {
  borderWidth_ = Value;
  Invalidate();
}

void TPanel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

// Works from the outside in: the bevels and the border shrink rect in turn, and fill and caption
// get what remains. With both bevels 1 wide and a border of 2, that is 4 pixels less on each side.
void TPanel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect rect = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(canvas, rect, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  Frame3D(canvas, rect, Color(), Color(), borderWidth_);
  bevel(bevelInner_);
  canvas.Brush().SetColor(Color());
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(rect);
  if (Caption().isEmpty()) return;
  // Indexed by alignment_, so the order must follow the values of TAlignment.
  static const unsigned alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  canvas.Brush().SetStyle(bsClear);
  canvas.SetFont(Font());
  DrawText(&canvas, Caption(), rect, DT_SINGLELINE | DT_VCENTER | alignments[alignment_]);
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
  SetBounds(0, 0, 105, 105);
  picture_->OnChange = [this](TObject*) { Invalidate(); };
}

// Defined here because the header only forward-declares TPicture, and unique_ptr needs the full
// type to delete it.
TImage::~TImage() = default;

// Assigns into the owned picture instead of replacing it, which keeps its OnChange handler and the
// pointers Picture() gave out.
void TImage::SetPicture(const TPicture* Value) { picture_->Assign(Value); }

void TImage::Paint() {
  if (TGraphic* graphic = picture_->Graphic()) Canvas()->Draw(0, 0, graphic);
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(Left(), Top(), 50, 50); }

void TBevel::SetShape(TBevelShape Value) {
  shape_ = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  style_ = Value;
  Invalidate();
}

void TBevel::Line(TColor Color, int X1, int Y1, int X2, int Y2) {
  Canvas()->Pen().SetColor(Color);
  Canvas()->MoveTo(X1, Y1);
  Canvas()->LineTo(X2, Y2);
}

void TBevel::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  TRect r = ClientRect();
  switch (shape_) {
    case bsBox: Frame3D(canvas, r, first, second, 1); break;
    // Two one-colour frames, the second a pixel further right and down, make the groove. At a
    // width of 50 their sides are in columns 0 and 48, then 1 and 49.
    case bsFrame: {
      TRect outer(0, 0, w - 1, h - 1);
      TRect inner(1, 1, w, h);
      Frame3D(canvas, outer, first, first, 1);
      Frame3D(canvas, inner, second, second, 1);
      break;
    }
    case bsTopLine: Line(first, 0, 0, w, 0), Line(second, 0, 1, w, 1); break;
    case bsBottomLine: Line(first, 0, h - 2, w, h - 2), Line(second, 0, h - 1, w, h - 1); break;
    case bsLeftLine: Line(first, 0, 0, 0, h), Line(second, 1, 0, 1, h); break;
    case bsRightLine: Line(first, w - 2, 0, w - 2, h), Line(second, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd([this](TMessage& m) {
    if (m.Msg == WM_TIMER && OnTimer) OnTimer(this);
  });
  UpdateTimer();
}

// The window's callback holds this object, so the window must not outlive it.
TTimer::~TTimer() {
  KillTimer(window_, TimerId);
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (interval_ == Value) return;
  interval_ = Value;
  UpdateTimer();
}

// Stops the old timer first, so that being disabled or an interval of 0 leaves none running.
void TTimer::UpdateTimer() {
  KillTimer(window_, TimerId);
  if (enabled_ && interval_ > 0) SetTimer(window_, TimerId, interval_, nullptr);
}

}  // namespace qel

