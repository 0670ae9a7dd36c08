/*
 * Implements what windowed and windowless controls share: a place on a parent, properties
 * inherited from it, message handling, anchors and size limits. Property setters store the value
 * and Perform a CM_ message, so subclasses can react in Dispatch. A mouse message travels through
 * windowProc_, WndProc, Dispatch and HandleMouseMessage to the virtual handlers, which fire the
 * events. Size changes end in SetBounds, which constrains them, invalidates the old and new areas,
 * realigns the parent's children where needed and then calls Resize. Anchor rules are measured
 * from the current bounds, and only while the parent is not aligning.
 */
#include "platform/windows/Controls.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/Dragging.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/Input.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {


// The range takes in WM_MOUSEWHEEL as well, so Dispatch has to exclude the wheel by name.
bool IsMouseMessage(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      constraints_(std::make_unique<TSizeConstraints>(this)),
      windowProc_([this](TMessage& Message) { WndProc(Message); }) {
  font_.OnChange = [this](void*) { FontChanged(); };
}

// Derived parts are already destroyed here, so virtual calls made back into this control reach
// TControl's own versions.
TControl::~TControl() {
  DragControlDestroyed(this);
  Input().ControlDestroyed(this);
  if (parent_) parent_->RemoveControl(this);
}

// Moves the control between parents; nullptr detaches it. A detached control keeps the font, color
// and hint setting it last inherited, and takes new ones when it gets a parent again.
void TControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  if (AParent == this) throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
  // Read before the move: an inherited mode comes from the parent chain, and the comparison at the
  // end needs the old one.
  const TBiDiMode biDiMode = BiDiMode();
  if (parent_) parent_->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    // These steps read parent_ and do nothing without it, so they come after InsertControl.
    if (parentFont_) ParentFontChanged();
    if (parentColor_) ParentColorChanged();
    if (parentShowHint_) ParentShowHintChanged();
    UpdateAnchorRules();
  }
  BiDiModeChangedFrom(biDiMode);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Constraining comes before the comparison, so a request cut back to the present size counts as
  // no change. With a maximum width of 100 and a width of 100, asking for 150 returns on the next
  // line without messages or OnResize.
  constraints_->Constrain(AWidth, AHeight);
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  const TRect old = BoundsRect();
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // A move made by code sets new distances for the anchors to keep; while the parent is aligning,
  // this call leaves the rules alone.
  UpdateAnchorRules();
  // Both areas need repainting: the old one shows what was behind the control, the new one shows
  // the control.
  InvalidateControl(old);
  InvalidateControl(BoundsRect());
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  // An aligned control takes room from its siblings, so its new size can shift all of them.
  if (parent_ && align_ != alNone) parent_->Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::ClientRect() const { return Rect(0, 0, width_, height_); }

// Keeps whatever the frame takes: a control 200 wide with a client width of 196, asked for 300,
// becomes 304 wide.
void TControl::SetClientWidth(int Value) { SetWidth(width_ - ClientWidth() + Value); }
void TControl::SetClientHeight(int Value) { SetHeight(height_ - ClientHeight() + Value); }

// Adds up the offsets along the parent chain; without a parent, the control's own position is
// taken as the screen position.
TPoint TControl::ClientOrigin() const {
  if (!parent_) return {left_, top_};
  const TPoint origin = parent_->ClientOrigin();
  return {origin.X + left_, origin.Y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
  const TPoint origin = ClientOrigin();
  return {P.X + origin.X, P.Y + origin.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
  const TPoint origin = ClientOrigin();
  return {P.X - origin.X, P.Y - origin.Y};
}

void TControl::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  // Invalidate would do nothing once visible_ is false, so the area is invalidated directly;
  // otherwise a hidden control's pixels would stay on the parent.
  InvalidateControl(BoundsRect());
  Perform(CM_VISIBLECHANGED, Value, 0);
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetAlign(TAlign Value) {
  if (align_ == Value) return;
  align_ = Value;
  if (parent_) parent_->Realign();
}

bool TControl::IsShowing() const { return visible_ && parent_ && parent_->IsShowing(); }

void TControl::FontChanged() {
  // ParentFontChanged raises this flag while it copies the parent's font. Without it the copy
  // would look like a font set on the control itself and would switch parentFont_ off.
  if (fontChanging_) return;
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (parentFont_ == Value) return;
  parentFont_ = Value;
  if (Value && parent_) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  fontChanging_ = true;
  font_.Assign(parent_->Font());
  fontChanging_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  // Setting the color already shown still goes through while parentColor_ is on, because it has to
  // detach the control from its parent's color.
  if (color_ == Value && !parentColor_) return;
  color_ = Value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (parentColor_ == Value) return;
  parentColor_ = Value;
  if (Value && parent_) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_) return;
  color_ = parent_->Color();
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  showHint_ = Value;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (parentShowHint_ == Value) return;
  parentShowHint_ = Value;
  if (Value && parent_) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  if (!parentShowHint_ || !parent_) return;
  showHint_ = parent_->ShowHint();
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

TBiDiMode TControl::BiDiMode() const {
  if (!parentBiDiMode_) return biDiMode_;
  return parent_ ? parent_->BiDiMode() : ApplicationBiDiMode();
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  // The modes in effect are compared, not the stored ones: setting explicitly what the parent
  // already gives turns inheritance off but sends no message.
  const TBiDiMode before = BiDiMode();
  biDiMode_ = Value;
  parentBiDiMode_ = false;
  BiDiModeChangedFrom(before);
}

void TControl::SetParentBiDiMode(bool Value) {
  const TBiDiMode before = BiDiMode();
  parentBiDiMode_ = Value;
  BiDiModeChangedFrom(before);
}

void TControl::BiDiModeChangedFrom(TBiDiMode Before) {
  if (BiDiMode() != Before) Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetText(const QString& Value) {
  if (text_ == Value) return;
  text_ = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (cursor_ == Value) return;
  cursor_ = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  // The old menu's registration is withdrawn before the new menu is registered; the registration
  // is what lets Notification clear popupMenu_ when the menu is freed, so the pointer never
  // dangles.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::MouseCapture() const { return Input().CaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Turning capture off on a control that doesn't hold it ends here, which leaves another
  // control's capture untouched.
  if (MouseCapture() == Value) return;
  Input().SetCaptureControl(Value ? this : nullptr);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage message{Msg, WParam, LParam, 0};
  // Goes through windowProc_ rather than WndProc, so a procedure put in with SetWindowProc sees
  // performed messages too.
  windowProc_(message);
  return message.Result;
}

void TControl::WndProc(TMessage& Message) {
  // A window class without double clicks sees a second press as a plain press.
  if (Message.Msg == WM_LBUTTONDBLCLK && !controlStyle_.Contains(csDoubleClicks))
    Message.Msg = WM_LBUTTONDOWN;
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      controlState_.Include(csLButtonDown);
      // An automatic drag waits for the mouse to move: the press is the control's, so that
      // it selects what the drag then carries.
      autoDragArmed_ = dragMode_ == dmAutomatic && !ComponentState().Contains(csDesigning);
      if (autoDragArmed_) autoDragFrom_ = ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      break;
    case WM_MOUSEMOVE:
      // A move that belongs to the drag stops here, so neither Dispatch nor OnMouseMove sees it.
      if (autoDragArmed_ && FollowAutoDrag(Message)) return;
      break;
    case WM_LBUTTONUP:
      // Disarmed before the message is dispatched: a press released without starting a drag goes
      // on as an ordinary click.
      autoDragArmed_ = false;
      controlState_.Exclude(csLButtonDown);
      break;
    default:
      break;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  if (IsMouseMessage(Message.Msg) && Message.Msg != WM_MOUSEWHEEL) {
    HandleMouseMessage(Message);
    return;
  }
  switch (Message.Msg) {
    case CM_PARENTFONTCHANGED:
      ParentFontChanged();
      return;
    case CM_PARENTCOLORCHANGED:
      ParentColorChanged();
      return;
    case CM_PARENTSHOWHINTCHANGED:
      ParentShowHintChanged();
      return;
    case CM_PARENTBIDIMODECHANGED:
      // A control with a mode of its own isn't affected by the parent's change; for an inheriting
      // one, the mode in effect has changed with it.
      if (parentBiDiMode_) Perform(CM_BIDIMODECHANGED, 0, 0);
      return;
    case WM_CONTEXTMENU:
      ContextMenu(Message);
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_BIDIMODECHANGED:
      Invalidate();
      return;
    default:
      DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::HandleMouseMessage(TMessage& Message) {
  const int x = GET_X_LPARAM(Message.LParam);
  const int y = GET_Y_LPARAM(Message.LParam);
  TShiftState shift = KeysToShiftState(Message.WParam);
  const bool stdEvents = !controlStyle_.Contains(csNoStdEvents);
  // Default handling comes first, so the events below run after it.
  DefaultHandler(Message);
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      if (stdEvents) MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (TCustomForm* form = GetParentForm(this)) form->SendCancelMode(this);
      if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
      // The second press of a double click doesn't set csClicked, so its release makes no click:
      // press, release, press, release gives Click and then DblClick. Without csDoubleClicks,
      // WndProc has turned that second press into a plain one and the same sequence gives two
      // Clicks.
      if (Message.Msg == WM_LBUTTONDBLCLK) {
        if (controlStyle_.Contains(csClickEvents)) DblClick();
        shift.Include(ssDouble);
      } else if (controlStyle_.Contains(csClickEvents)) {
        controlState_.Include(csClicked);
      }
      if (stdEvents) MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONUP:
      // Capture ends before Click runs, so a click handler starts with the mouse free.
      if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (controlState_.Contains(csClicked)) {
        // Cleared before Click, so messages handled inside the click handler can't click a second
        // time for the same press.
        controlState_.Exclude(csClicked);
        // With capture the release arrives here even when the mouse has left the control; letting
        // go outside cancels the click.
        if (PtInRect(ClientRect(), {x, y})) Click();
      }
      if (stdEvents) MouseUp(mbLeft, shift, x, y);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (Message.Msg == WM_RBUTTONDBLCLK) shift.Include(ssDouble);
      if (stdEvents) MouseDown(mbRight, shift, x, y);
      break;
    case WM_RBUTTONUP: {
      if (stdEvents) MouseUp(mbRight, shift, x, y);
      const TPoint screen = ClientToScreen({x, y});
      // Each coordinate travels as a 16-bit half and is read back signed, so points left of or
      // above the primary screen keep their negative values.
      Perform(WM_CONTEXTMENU, 0, MAKELPARAM(screen.X, screen.Y));
      break;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      if (Message.Msg == WM_MBUTTONDBLCLK) shift.Include(ssDouble);
      if (stdEvents) MouseDown(mbMiddle, shift, x, y);
      break;
    case WM_MBUTTONUP:
      if (stdEvents) MouseUp(mbMiddle, shift, x, y);
      break;
    default:
      break;
  }
}

// LParam holds the screen point of the click, or (-1, -1) when the keyboard asked; the menu
// then opens at the control's top-left corner. Result 1: the menu was handled.
void TControl::ContextMenu(TMessage& Message) {
  // A non-zero Result on entry means that somebody has already answered the request.
  if (Message.Result != 0) return;
  TPoint screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  const bool byKeyboard = screen.X == -1 && screen.Y == -1;
  bool handled = false;
  DoContextPopup(byKeyboard ? screen : ScreenToClient(screen), handled);
  Message.Result = handled;
  if (handled) return;
  TPopupMenu* menu = GetPopupMenu();
  if (!menu || !menu->AutoPopup()) return;
  // Replaced only after the event, which has to see (-1, -1) to know that the keyboard asked.
  if (byKeyboard) screen = ClientToScreen({0, 0});
  menu->SetPopupComponent(this);
  menu->Popup(screen.X, screen.Y);
  Message.Result = 1;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (handled) return true;
  // Wheels with finer steps deliver fractions of a notch; a notch is acted on once whole.
  wheelAccumulator_ += WheelDelta;
  // WHEEL_DELTA is 120. Two turns of 60 make one step up, on the second call; a single turn of
  // -300 makes two steps down and leaves -60 for the next call. A turn that OnMouseWheel handles
  // is never added.
  while (std::abs(wheelAccumulator_) >= WHEEL_DELTA) {
    const bool down = wheelAccumulator_ < 0;
    wheelAccumulator_ += down ? WHEEL_DELTA : -WHEEL_DELTA;
    handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

// ---------------------------------------------------------------------------------------------
// Anchors and constraints

namespace {

// What the anchors of one axis keep: the size when both sides are anchored, the near side when
// only the far one is (it moves with that side), else the centre.
int AnchorRule(bool Near, bool Far, int Pos, int Size) {
  // Take a parent 400 wide and a control at 300 with width 80: both sides anchored give 80, the
  // far side alone gives 300, neither gives the centre, 340. With only the near side anchored the
  // centre is returned too, but FollowAxis ignores it.
  if (Far) return Near ? Size : Pos;
  return Pos + Size / 2;
}

// The position and size on one axis after the parent's extent went from Original to Extent.
void FollowAxis(bool Near, bool Far, int Rule, int Original, int Extent, int& Pos, int& Size) {
  // Continuing that example with the parent at 500: both sides give a width of 500 - (400 - 80) =
  // 180, the far side alone a position of 400, neither a centre of 425 and so a position of 385.
  // Working from the recorded rule instead of the current bounds keeps rounding, and the cut at 0,
  // from adding up over many resizes. The test of Original avoids dividing by zero.
  if (Far && Near) Size = std::max(0, Extent - (Original - Rule));
  else if (Far) Pos = Rule + (Extent - Original);
  else if (!Near && Original > 0) Pos = MulDiv(Rule, Extent, Original) - Size / 2;
}

}  // namespace

void TControl::SetAnchors(TAnchors Value) {
  if (anchors_ == Value) return;
  anchors_ = Value;
  UpdateAnchorRules();
}

// Rules taken while the parent lays its children out would forget the distances kept.
void TControl::UpdateAnchorRules() {
  if (!parent_ || parent_->Aligning()) return;
  anchorRules_ = {AnchorRule(anchors_.Contains(akLeft), anchors_.Contains(akRight), left_, width_),
                  AnchorRule(anchors_.Contains(akTop), anchors_.Contains(akBottom), top_, height_)};
  const TRect client = parent_->ClientRect();
  originalParentSize_ = {client.Width(), client.Height()};
}

void TControl::FollowParentSize(int Width, int Height) {
  // Aligned controls are placed by the parent's layout, and a control anchored left and top stays
  // where it is whatever the parent's size.
  if (align_ != alNone || anchors_ == TAnchors{akLeft, akTop}) return;
  int left = left_, top = top_, width = width_, height = height_;
  FollowAxis(anchors_.Contains(akLeft), anchors_.Contains(akRight), anchorRules_.X, originalParentSize_.X, Width,
             left, width);
  FollowAxis(anchors_.Contains(akTop), anchors_.Contains(akBottom), anchorRules_.Y, originalParentSize_.Y, Height,
             top, height);
  // Both axes are settled first, so the control changes once, and the result still passes through
  // the size constraints.
  SetBounds(left, top, width, height);
}

void TControl::ConstraintsChanged() {
  int width = width_, height = height_;
  constraints_->Constrain(width, height);
  SetBounds(left_, top_, width, height);
}

void TSizeConstraints::SetBound(int& Bound, int Value, int& Opposite, bool IsMaximum) {
  // Checked before anything is stored, so a refused value leaves both bounds as they were.
  if (Value < 0) throw EInvalidOperation(QStringLiteral("A size constraint cannot be negative"));
  if (Bound == Value) return;
  Bound = Value;
  // Zero means no bound and so never conflicts. With a minimum of 50, a maximum of 30 lowers the
  // minimum to 30, while a maximum of 0 leaves it at 50.
  if (IsMaximum ? Value > 0 && Value < Opposite : Opposite > 0 && Value > Opposite) Opposite = Value;
  Change();
}

void TSizeConstraints::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TSizeConstraints*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // The fields are copied directly because the source already keeps its bounds from crossing, and
  // the control is then adjusted once instead of four times.
  maxHeight_ = other->maxHeight_;
  maxWidth_ = other->maxWidth_;
  minHeight_ = other->minHeight_;
  minWidth_ = other->minWidth_;
  Change();
}

void TSizeConstraints::Constrain(int& Width, int& Height) const {
  if (maxWidth_ > 0) Width = std::min(Width, maxWidth_);
  if (maxHeight_ > 0) Height = std::min(Height, maxHeight_);
  if (minWidth_ > 0) Width = std::max(Width, minWidth_);
  if (minHeight_ > 0) Height = std::max(Height, minHeight_);
}

void TSizeConstraints::Change() {
  // The control is resized first, so an OnChange handler sees the size it has under the new
  // bounds.
  if (control_) control_->ConstraintsChanged();
  if (OnChange) OnChange(this);
}

void TControl::InvalidateControl(const TRect& Area) {
  if (!parent_ || !parent_->HandleAllocated() || IsRectEmpty(Area)) return;
  const bool opaque = controlStyle_.Contains(csOpaque);
  // The area is in the parent's client coordinates. The last argument asks for the background to
  // be erased, which an opaque control doesn't need since it covers its whole area itself.
  InvalidateRect(parent_->Handle(), &Area, !opaque);
}

void TControl::Invalidate() {
  if (visible_) InvalidateControl(BoundsRect());
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!parent_) {
    // Without a parent there are no siblings to reorder; only a control with a window can be
    // raised.
    if (auto* self = dynamic_cast<TWinControl*>(this)) Input().BringToTop(self);
    return;
  }
  auto& list = parent_->controls_;
  // Relies on a control with a parent being in that parent's list. The end of the list is the top
  // of the drawing order.
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Lookups

TWinControl* FindControl(HWND Handle) { return WindowSystem().Control(Handle); }

TWinControl* FindWindowControl(const TPoint& Pos) { return FindControl(WindowFromPoint(Pos)); }

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* window = FindWindowControl(Pos);
  if (!window) return nullptr;
  // ControlAtPos is asked without AllowWinControls, so it finds windowless children only; where
  // none is hit, the window itself is the target.
  TControl* control = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled);
  return control ? control : window;
}

TCustomForm* GetParentForm(const TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  // Only the top of the chain is tested, so for a form placed inside another form the outer one is
  // returned.
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

void RaiseCannotFocus() {
  throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
}

}  // namespace qel
