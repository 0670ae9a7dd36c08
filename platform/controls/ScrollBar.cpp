/*
 * Turns mouse presses on a self-drawn scroll bar into position changes, and holds a small paint
 * area that just calls its handler. Painting, hit testing and dragging share one geometry,
 * ArrowLength and ThumbSpan, so what is drawn is what the mouse hits. A press records the part
 * under the mouse and captures it; arrows and track then step from a timer, while the thumb
 * follows mouse moves. Each position change goes through SetParams, which raises OnChange, and
 * StopTracking ends a press.
 */
#include "platform/controls/ScrollBar.h"

#include <algorithm>

#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {
constexpr unsigned FirstDelay = 400, RepeatDelay = 100;
}  // namespace

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner), timer_(std::make_unique<TTimer>(nullptr)) {
  SetBounds(Left(), Top(), 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
  values_.SetRange(0, 100);
  // The timer runs only between a press on an arrow or the track and StopTracking.
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject*) { Tick(); };
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == kind_) return;
  kind_ = Value;
  // Height and width trade places, so a bar 121 wide and 17 high becomes 17 wide and 121 high.
  SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  const int before = Position();
  // Reversed ends collapse to the single value AMin: 10 and 5 give the range 10 to 10.
  if (AMin != Min() || AMax != Max()) values_.SetRange(AMin, std::max(AMin, AMax));
  values_.SetPos(APosition);
  Invalidate();
  // Compares the position as stored, after values_ has limited it, so a step against the end of
  // the range raises nothing.
  if (Position() != before && OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int Value) {
  SCROLLINFO info;
  info.fMask = SIF_PAGE;
  info.nPage = static_cast<UINT>(std::max(0, Value));
  values_.Set(info);
  Invalidate();
}

// A bar too short for two square arrows splits its length between them: 20 long and 16 thick gives
// 10 each, leaving no track.
int TScrollBar::ArrowLength() const { return std::min(Thickness(), Length() / 2); }

void TScrollBar::ThumbSpan(int& Offset, int& Len) const {
  const int arrow = ArrowLength();
  // values_ measures along the track alone, without the arrows; adding the arrow's length makes
  // Offset a client coordinate.
  values_.Thumb(Length() - 2 * arrow, GetSystemMetrics(SM_CYVTHUMB), PageSize(), Offset, Len);
  Offset += arrow;
}

TScrollBar::TPart TScrollBar::PartAt(int X, int Y) const {
  const int at = Along(X, Y);
  const int arrow = ArrowLength();
  if (at < arrow) return spLineUp;
  if (at >= Length() - arrow) return spLineDown;
  int offset = 0, len = 0;
  ThumbSpan(offset, len);
  // Without a thumb there is nothing to page towards, so the track takes no press.
  if (len == 0) return spNone;
  if (at < offset) return spPageUp;
  if (at >= offset + len) return spPageDown;
  return spThumb;
}

TRect TScrollBar::PartRect(int From, int To) const {
  return kind_ == sbVertical ? TRect(0, From, Width(), To) : TRect(From, 0, To, Height());
}

void TScrollBar::Paint() {
  TCanvas* canvas = Canvas();
  const int arrow = ArrowLength();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clScrollBar);
  canvas->FillRect(ClientRect());
  const bool vertical = kind_ == sbVertical;
  const auto button = [&](TRect r, bool pressed, bool first) {
    DrawEdge(canvas, r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // A small triangle pointing away from the track.
    const int cx = (r.Left + r.Right) / 2 + (pressed ? 1 : 0), cy = (r.Top + r.Bottom) / 2 + (pressed ? 1 : 0);
    const int d = first ? -1 : 1;
    canvas->Brush().SetColor(Enabled() ? clBtnText : clGrayText);
    canvas->Pen().SetColor(Enabled() ? clBtnText : clGrayText);
    std::vector<TPoint> tip;
    if (vertical)
      tip = {TPoint(cx - 3, cy - d), TPoint(cx + 3, cy - d), TPoint(cx, cy + 2 * d)};
    else
      tip = {TPoint(cx - d, cy - 3), TPoint(cx - d, cy + 3), TPoint(cx + 2 * d, cy)};
    canvas->Polygon(tip);
  };
  button(PartRect(0, arrow), part_ == spLineUp, true);
  button(PartRect(Length() - arrow, Length()), part_ == spLineDown, false);
  int offset = 0, len = 0;
  ThumbSpan(offset, len);
  if (len > 0 && Enabled()) {
    TRect thumb = PartRect(offset, offset + len);
    DrawEdge(canvas, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  }
}

void TScrollBar::Step() {
  int offset = 0, len = 0;
  ThumbSpan(offset, len);
  const int at = Along(mouse_.X, mouse_.Y);
  switch (part_) {
    case spLineUp: SetPosition(Position() - smallChange_); break;
    case spLineDown: SetPosition(Position() + smallChange_); break;
    // The track pages until the thumb reaches the mouse.
    case spPageUp: if (at < offset) SetPosition(Position() - largeChange_); break;
    case spPageDown: if (at >= offset + len) SetPosition(Position() + largeChange_); break;
    default: break;
  }
}

void TScrollBar::Tick() {
  // The first tick comes after FirstDelay; from here on the shorter interval holds until the next
  // press sets it back.
  timer_->SetInterval(RepeatDelay);
  // GetKeyState is negative while the key is down, so this catches a release that never arrived as
  // MouseUp.
  if (GetKeyState(VK_LBUTTON) >= 0) {
    StopTracking();
    return;
  }
  // Steps only while the mouse is still on the pressed part. Once the thumb has moved under the
  // mouse, PartAt answers spThumb and the paging rests.
  if (PartAt(mouse_.X, mouse_.Y) == part_) Step();
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  mouse_ = TPoint(X, Y);
  part_ = PartAt(X, Y);
  if (part_ == spNone) return;
  SetMouseCapture(true);
  if (part_ == spThumb) {
    int offset = 0, len = 0;
    ThumbSpan(offset, len);
    // Keeps the grabbed point of the thumb under the mouse; without it the thumb's start would
    // jump to the mouse at the first move.
    dragOffset_ = Along(X, Y) - offset;
    Invalidate();
    return;
  }
  timer_->SetInterval(FirstDelay);
  timer_->SetEnabled(true);
  Step();
  Invalidate();
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  mouse_ = TPoint(X, Y);
  if (part_ != spThumb) return;
  int offset = 0, len = 0;
  ThumbSpan(offset, len);
  const int arrow = ArrowLength();
  // Takes off the grab offset and the arrow to get back to track coordinates, undoing what
  // ThumbSpan added.
  SetPosition(values_.PosFromThumb(Along(X, Y) - dragOffset_ - arrow, Length() - 2 * arrow, len));
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) StopTracking();
}

void TScrollBar::StopTracking() {
  timer_->SetEnabled(false);
  if (part_ == spNone) return;
  part_ = spNone;
  SetMouseCapture(false);
  Invalidate();
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(Left(), Top(), 105, 105); }

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

}  // namespace qel
