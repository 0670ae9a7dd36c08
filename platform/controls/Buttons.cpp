// Push buttons, check boxes and radio buttons.
#include "platform/controls/StdCtrls.h"
#include "platform/windows/Forms.h"

namespace qel {

namespace {

// A button takes Enter, Esc and Space as a button does, and repaints its focus look.
bool ButtonMessage(TWinControl& Button, TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_BUTTON;
    return true;
  }
  // The answer stays false for focus changes, so the caller still passes them to its base class.
  if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) Button.Invalidate();
  return false;
}

// The dotted frame around what has the focus.
void DrawFocusFrame(TCanvas* Canvas, const TRect& Rect) {
  Canvas->Pen().SetStyle(psDot);
  Canvas->Pen().SetColor(clWindowText);
  // The clear brush makes Rectangle draw only the outline and leaves the caption visible. The pen
  // goes back to solid afterwards, but its colour and the brush stay changed, so the frame is best
  // drawn last.
  Canvas->Brush().SetStyle(bsClear);
  Canvas->Rectangle(Rect);
  Canvas->Pen().SetStyle(psSolid);
}

// Space clicks the button that has the focus.
bool SpacePressed(char16_t& Key) {
  if (Key != u' ') return false;
  // A zero key tells the code after this that the key has been used.
  Key = 0;
  return true;
}

// The caller's Format gives the horizontal alignment. Grey is set after the font, which would
// otherwise bring back its own colour.
void WriteCaption(TCanvas* Canvas, TControl& Control, TRect Rect, unsigned Format) {
  Canvas->SetFont(Control.Font());
  if (!Control.Enabled()) Canvas->Font().SetColor(clGrayText);
  Canvas->Brush().SetStyle(bsClear);
  DrawText(Canvas, Control.Caption(), Rect, Format | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption});
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool Value) {
  default_ = Value;
  Invalidate();
}

// The form gets its modal result before the base class handles the click, so code run from there
// already finds it set.
void TButton::Click() {
  if (modalResult_ != mrNone) {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  }
  TCustomControl::Click();
}

// Escape goes by cancel_ alone, whatever has the focus. Enter goes to the focused button, and to
// the default button only while no other TButton is active: from an edit or a check box it clicks
// the default button, from a focused Cancel button it clicks Cancel.
bool TButton::AnswersDialogKey(WORD Key) {
  if (!IsShowing() || !Enabled()) return false;
  if (Key == VK_ESCAPE) return cancel_;
  return Key == VK_RETURN && (Focused() || (default_ && !dynamic_cast<TButton*>(Screen()->ActiveControl())));
}

void TButton::SetPressed(bool Value) {
  // MouseMove calls this for every move during a drag; the early return saves a repaint when
  // nothing changed.
  if (pressed_ == Value) return;
  pressed_ = Value;
  Invalidate();
}

void TButton::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clBtnFace);
  canvas->FillRect(r);
  if (default_ || Focused()) {
    canvas->Brush().SetColor(clWindowFrame);
    canvas->FrameRect(r);
    // The push button is drawn one pixel further in, or it would cover the frame.
    InflateRect(r, -1, -1);
  }
  DrawFrameControl(canvas, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ ? DFCS_PUSHED : 0));
  TRect text = r;
  // Only the copy is shifted, so the caption moves with the press while the focus frame stays in
  // place.
  if (pressed_) OffsetRect(text, 1, 1);
  WriteCaption(canvas, *this, text, DT_CENTER);
  if (Focused()) {
    InflateRect(r, -3, -3);
    DrawFocusFrame(canvas, r);
  }
}

void TButton::Dispatch(TMessage& Message) {
  if (ButtonMessage(*this, Message)) return;
  if (Message.Msg == CM_DIALOGKEY && AnswersDialogKey(WORD(Message.WParam))) {
    Click();
    // A result of 1 reports the dialog key as handled; a key this button does not answer goes on
    // to the base class.
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) SetPressed(true);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseMove(TShiftState Shift, int X, int Y) {
  // While the mouse is captured the button follows the pointer: it comes up when the pointer
  // leaves and goes down again when it returns.
  if (MouseCapture()) SetPressed(PtInRect(ClientRect(), {X, Y}));
  TCustomControl::MouseMove(Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) SetPressed(false);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyPress(char16_t& Key) {
  // The base class sees the key first; if it changes the key through the reference, Space no
  // longer clicks.
  TCustomControl::KeyPress(Key);
  if (SpacePressed(Key)) Click();
}

// ---------------------------------------------------------------------------------------------
// Check boxes and radio buttons

namespace {
constexpr int BoxSide = 13;
constexpr int CaptionLeft = BoxSide + 4;
}  // namespace

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption});
  SetBounds(Left(), Top(), 97, 17);
  SetTabStop(true);
}

void TButtonControl::SetChecked(bool Value) {
  if (checked_ == Value) return;
  checked_ = Value;
  Invalidate();
}

void TButtonControl::Click() {
  // The state changes before the base class handles the click, so code run from there reads the
  // new one.
  Toggle();
  TCustomControl::Click();
}

void TButtonControl::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(Color());
  canvas->FillRect(ClientRect());
  // In a client height of 17 the box starts at (17 - 13) / 2 = 2.
  const TRect box = Bounds(0, (ClientHeight() - BoxSide) / 2, BoxSide, BoxSide);
  DrawFrameControl(canvas, box, DFC_BUTTON, Kind() | (checked_ ? DFCS_CHECKED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  const TRect text(CaptionLeft, 0, ClientWidth(), ClientHeight());
  WriteCaption(canvas, *this, text, DT_LEFT);
  if (!Focused()) return;
  TRect frame = text;
  // DT_CALCRECT draws nothing but shrinks the rectangle to the text's size, so the focus frame
  // hugs the caption; its right edge is held within the control.
  DrawText(canvas, Caption(), frame, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
  const int top = (ClientHeight() - frame.Height()) / 2;
  DrawFocusFrame(canvas, TRect(frame.Left - 1, top, std::min(frame.Right + 1, ClientWidth()), top + frame.Height()));
}

void TButtonControl::Dispatch(TMessage& Message) {
  if (!ButtonMessage(*this, Message)) TCustomControl::Dispatch(Message);
}

void TButtonControl::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (SpacePressed(Key)) Click();
}

unsigned TCheckBox::Kind() const { return DFCS_BUTTONCHECK; }

unsigned TRadioButton::Kind() const { return DFCS_BUTTONRADIO; }

// Checking one button clears the other radio buttons directly under the same parent, so each
// parent forms its own group. The calls with false return before the loop, which ends the
// recursion. Without a parent only the button's own state changes.
void TRadioButton::SetChecked(bool Value) {
  TButtonControl::SetChecked(Value);
  if (!Value || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
    if (other && other != this) other->SetChecked(false);
  }
}

}  // namespace qel
