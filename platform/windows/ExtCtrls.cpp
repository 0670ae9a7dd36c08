#include "platform/windows/ExtCtrls.h"

#include "platform/drawing/Picture.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {
constexpr std::uintptr_t TimerId = 1;
}  // namespace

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

TImage::~TImage() = default;

void TImage::SetPicture(const TPicture* Value) { picture_->Assign(Value); }

void TImage::Paint() {
  if (TGraphic* graphic = picture_->Graphic()) Canvas()->Draw(0, 0, graphic);
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd([this](TMessage& m) {
    if (m.Msg == WM_TIMER && OnTimer) OnTimer(this);
  });
  UpdateTimer();
}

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

void TTimer::UpdateTimer() {
  KillTimer(window_, TimerId);
  if (enabled_ && interval_ > 0) SetTimer(window_, TimerId, interval_, nullptr);
}

}  // namespace qel

