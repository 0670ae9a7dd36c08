/*
 * Implements controls that have a window of their own on top of Qt. Such a control keeps a handle
 * registered with the window system and an image of its client area, and ComposeOn builds the
 * visible picture from these images, frames and scroll bars. Messages pass WndProc, which may hand
 * mouse input to a child without a window, and then reach Dispatch and DefaultHandler. A new size
 * runs from SetBounds through UpdateClientArea to a new surface, WM_SIZE and Realign. Drawing is
 * noted by SurfaceDrawn and SurfaceScrolled until TakeChangedArea collects it, and HandleNeeded
 * creates a parent's handle before the child's.
 */
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {

// Bit 29 of a key message's LPARAM, which Win32 sets while Alt is held down.
constexpr LPARAM AltMask = 0x20000000;

}  // namespace

// Shift and Ctrl come from the key state, where a negative value means the key is down; Alt comes
// from the message's own data, so KeyData has to be the LPARAM of a key message.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  if (KeyData & AltMask) shift.Include(ssAlt);
  return shift;
}

namespace {

// Width of the frame a window's styles give it, on each side.
int FrameWidth(DWORD Style, DWORD ExStyle) {
  // The two styles add up. DrawFrame paints one line for WS_BORDER and two for WS_EX_CLIENTEDGE,
  // so both places have to agree on the width for the frame to meet the client area.
  int frame = 0;
  if (Style & WS_BORDER) frame += GetSystemMetrics(SM_CXBORDER);
  if (ExStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
  return frame;
}

int BarStyle(int Bar) { return Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

}  // namespace

// The state of one window. Handle, surface, bars and shape go with the window in DestroyWnd, while
// the styles and client rectangle keep their last values, so code that reads those must check the
// handle first where it matters.
struct TWinControl::WindowData {
  HWND handle = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT classStyle = 0;
  // The client area's pixels, counted in device pixels with the ratio set on the image; null while
  // the client area is empty or there is no window.
  QImage surface;
  // Indexed by SB_HORZ and SB_VERT, as are barShown and barLook.
  TScrollBarValues bars[2];
  bool barShown[2] = {false, false};
  TRect client;  // the client area inside the window rectangle
  // Not empty only while PaintHandler runs, so SurfaceDrawn also uses it as the sign that painting
  // is going on.
  QRegion paintRegion;
  QRegion shape;  // the window region in window coordinates; empty: the whole rectangle
  // Set during Realign, because the SetBounds calls made there ask the parent to realign again.
  bool aligning = false;
  // What PaintTo shows, for a host that copies only what changed: the client pixels drawn
  // since the host last asked, and what besides them decides the look (frame, bars, size,
  // child windows) as the host last saw it.
  QRegion drawn;
  std::optional<TScrolledArea> scrolled;  // a move the host has not repeated yet
  std::vector<qint64> look;
  QRegion lookShape;
  BarLook barLook[2] = {};
};

// ---------------------------------------------------------------------------------------------
// TWinControl: creation and destruction

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), window_(std::make_unique<WindowData>()) {
  // The brush erases the background, so it starts with the control's colour; CM_COLORCHANGED keeps
  // the two in step later.
  brush_.SetColor(Color());
}

// The loop ends because a deleted child takes itself out of controls_ through RemoveControl.
// Children go before the window, while this object can still answer their calls.
TWinControl::~TWinControl() {
  // A parent frees its child controls, the last inserted first.
  while (!controls_.empty()) delete controls_.back();
  DestroyHandle();
  // Leave the parent while this is still a window control, so it forgets it in its tab order.
  if (Parent()) Parent()->RemoveControl(this);
}

// Asking for the handle creates the window, and those of its parents, if there is none yet. Use
// HandleAllocated to look without that effect.
HWND TWinControl::Handle() {
  HandleNeeded();
  return window_->handle;
}

bool TWinControl::HandleAllocated() const { return window_->handle != nullptr; }

// Climbs to the topmost parent first, so windows come into being from the outside in and a child
// finds its parent's window ready.
void TWinControl::HandleNeeded() {
  if (window_->handle) return;
  if (Parent()) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateHandle() {
  if (!window_->handle) CreateWnd();
}

// ClientRect also calls this while there is no window, so the code here must work without a handle
// and leave the control unchanged.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = Text();
  Params.Style = IsTopLevel() ? WS_POPUP : WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle().Contains(csAcceptsControls)) Params.Style |= WS_CLIPCHILDREN;
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  // A foreign parent window counts only for a control without a Parent; CreateWnd accepts either
  // of the two for a child window.
  if (!Parent()) Params.WndParent = parentWindow_;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  if (!ControlStyle().Contains(csDoubleClicks)) Params.WindowClass.style &= ~CS_DBLCLKS;
}

// Builds the window in a fixed order: the styles are stored before the handle exists, since
// UpdateClientArea derives the frame and bars from them, and the surface follows once the handle
// is there.
void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && !Parent() && !params.WndParent)
    throw EInvalidOperation(QStringLiteral("Control '%1' has no parent window").arg(Name()));
  WindowData& w = *window_;
  w.style = params.Style;
  w.exStyle = params.ExStyle;
  w.classStyle = params.WindowClass.style;
  // The callback looks up WindowProc() for each message, so a procedure replaced later takes
  // effect at once. It holds a bare pointer to this control, so the handle must be unregistered
  // before the control is gone.
  w.handle = WindowSystem().Register([this](TMessage& m) { WindowProc()(m); }, this);
  Perform(WM_CREATE, 0, 0);
  // The surface is null after DestroyWnd, which UpdateClientArea treats as a size change. WM_SIZE
  // therefore arrives, and the children are aligned, even if the size is the same as before.
  UpdateClientArea(true);
  InvalidateRect(w.handle, nullptr, true);
}

// Child windows go before their parent's. The flag is up meanwhile, so that a RemoveControl in
// that time neither sends CM_CONTROLCHANGE nor realigns. showing_ stays as it was, which lets
// RecreateWnd know what to bring back.
void TWinControl::DestroyHandle() {
  if (!window_->handle) return;
  destroyingHandle_ = true;
  for (TControl* child : controls_) {
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->DestroyHandle();
  }
  DestroyWnd();
  destroyingHandle_ = false;
}

void TWinControl::DestroyWnd() {
  WindowData& w = *window_;
  const HWND handle = w.handle;
  // A window without a Parent is the one the host and the input know as showing, so both are told
  // while the handle is still valid.
  if (!Parent()) {
    HostHide(this);
    Input().TopLevelShowing(this, false);
  }
  // Cleared before Unregister, so code that runs from there on already sees a control without a
  // window.
  w.handle = nullptr;
  WindowSystem().Unregister(handle);
  Input().WindowDestroyed(handle);
  // The canvas points at the surface, so it lets go before the image is dropped.
  if (windowCanvas_) windowCanvas_->SetSurface(nullptr);
  w.surface = QImage();
  // Scroll ranges and the shape below belong to the window, not the control: a recreated window
  // starts without them, and they have to be set again.
  w.bars[0] = w.bars[1] = TScrollBarValues();
  w.shape = QRegion();
  w.barShown[0] = w.barShown[1] = false;
}

// Does nothing without a window, as the next creation picks up the new parameters anyway. Focus is
// read first because destroying the handle makes the input forget it.
void TWinControl::RecreateWnd() {
  if (!HandleAllocated()) return;
  const bool hadFocus = Focused();
  DestroyHandle();
  CreateHandle();
  RecreateShowingChildren();
  // showing_ did not change during the exchange, so UpdateShowing would see nothing to do; input
  // and host are told about the new window here instead.
  if (showing_ && !Parent()) {
    Input().TopLevelShowing(this, true);
    HostShow(this);
  }
  if (hadFocus) qel::SetFocus(window_->handle);
}

// Brings back the windows that DestroyHandle took down with the parent's. Hidden children are
// skipped with their whole subtree and get a window from UpdateShowing when they are shown.
void TWinControl::RecreateShowingChildren() {
  for (TControl* child : controls_) {
    auto* win = dynamic_cast<TWinControl*>(child);
    if (!win || !win->showing_) continue;
    win->CreateHandle();
    win->RecreateShowingChildren();
  }
}

void TWinControl::SetParentWindow(HWND Value) {
  if (Parent() || parentWindow_ == Value) return;
  // The window belongs to its parent window for its life, so it goes and comes back under the
  // new one.
  DestroyHandle();
  // Reset by hand so that UpdateShowing below sees a change from hidden to showing and goes
  // through the full steps for the new window.
  if (showing_) {
    showing_ = false;
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
  parentWindow_ = Value;
  UpdateShowing();
}

// Null and an empty region both mean the whole rectangle; an empty region cannot be used to make
// the window vanish.
void TWinControl::SetWindowShape(const QRegion* Shape) {
  window_->shape = Shape ? *Shape : QRegion();
  HostUpdate(this);
}

// The shape is cut to the window's bounds, so a region larger than the control never reports area
// outside it.
QRegion TWinControl::WindowArea() const {
  return window_->shape.isEmpty() ? QRegion(0, 0, Width(), Height()) : window_->shape & QRect(0, 0, Width(), Height());
}

DWORD TWinControl::WindowStyle() const { return window_->style; }
DWORD TWinControl::WindowExStyle() const { return window_->exStyle; }
UINT TWinControl::WindowClassStyle() const { return window_->classStyle; }

// ---------------------------------------------------------------------------------------------
// Children, showing and geometry

TControl* TWinControl::Controls(int Index) const {
  // Checked as a signed number, since -1 cast to size_t would turn into a huge index.
  if (Index < 0 || Index >= ControlCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return controls_[static_cast<size_t>(Index)];
}

// The new control goes to the end of both lists, which makes it topmost for ControlAtPos and last
// in the tab order.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->parent_ = this;
  controls_.push_back(AControl);
  if (auto* win = dynamic_cast<TWinControl*>(AControl); win && win->parentCtl3D_) win->ctl3D_ = ctl3D_;
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    tabList_.push_back(win);
    // A window control brings its own window when this one is showing; a control without a window
    // is just pixels of this surface, so its area is invalidated instead.
    if (showing_) win->UpdateShowing();
  } else {
    AControl->Invalidate();
  }
  if (AControl->Align() != alNone) Realign();
  // The last argument tells the direction: 1 for an insertion here, 0 for a removal in
  // RemoveControl.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// The control is still a full child, with parent and list entry, while the notification, the
// invalidation and the form are served; the links are cut last, and the others realign into the
// freed space after that.
void TWinControl::RemoveControl(TControl* AControl) {
  if (!destroyingHandle_) Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  // The area it covered shows this control again, also where a window control's own window is
  // already gone.
  if (AControl->Visible()) AControl->InvalidateControl(AControl->BoundsRect());
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    // The form hears of it before the window goes, while the control can still be found under this
    // parent.
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(win);
    win->DestroyHandle();
    win->showing_ = false;
    std::erase(tabList_, win);
  }
  std::erase(controls_, AControl);
  AControl->parent_ = nullptr;
  if (AControl->Align() != alNone && !destroyingHandle_) Realign();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (Parent() == AParent) return;
  TControl::SetParent(AParent);
  if (!AParent) {
    if (showing_) {
      showing_ = false;
      Perform(CM_SHOWINGCHANGED, 0, 0);
    }
  }
}

// Offers the message to the children until one sets a Result other than 0. It walks a copy of the
// list, because a handler may insert or remove controls and that would upset the iteration.
void TWinControl::Broadcast(TMessage& Message) {
  for (TControl* child : std::vector<TControl*>(controls_)) {
    child->WindowProc()(Message);
    if (Message.Result != 0) return;
  }
}

// Setting a value of its own cuts the tie to the parent, even if the value is the one already in
// force.
void TWinControl::SetCtl3D(bool Value) {
  parentCtl3D_ = false;
  if (ctl3D_ == Value) return;
  ctl3D_ = Value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (parentCtl3D_ == Value) return;
  parentCtl3D_ = Value;
  // Joining the parent again takes over its value at once; the message goes out only if that
  // changes something.
  if (Value && Parent() && Parent()->ctl3D_ != ctl3D_) {
    ctl3D_ = Parent()->ctl3D_;
    Perform(CM_CTL3DCHANGED, 0, 0);
  }
}

// Searches from the last control to the first, because later ones lie on top. Pos is in client
// coordinates, and the right and bottom edges do not count: a control at Left 10 with Width 20 is
// hit from 10 to 29.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->Visible() || (!AllowDisabled && !c->Enabled())) continue;
    if (PtInRect(c->BoundsRect(), Pos)) return c;
  }
  return nullptr;
}

// A control contains itself; null gives false.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (; Control; Control = Control->Parent()) {
    if (Control == this) return true;
  }
  return false;
}

bool TWinControl::IsShowing() const { return showing_; }

// Brings showing_ in line with the Visible flags up the chain. With a Parent, the parent's
// showing_ decides, so a parent has to be updated before its children, which the recursion at the
// end does. Hiding keeps the handle; showing creates it if needed.
void TWinControl::UpdateShowing() {
  const bool show = Visible() && (Parent() ? Parent()->showing_ : IsTopLevel() || parentWindow_);
  if (show && !window_->handle) CreateHandle();
  if (show != showing_) {
    showing_ = show;
    // A hidden window must not go on receiving keys, so it gives up the focus before anyone hears
    // of the change.
    if (!show && HandleAllocated() && Input().Focus() == window_->handle) qel::SetFocus(nullptr);
    if (HandleAllocated()) {
      if (show) InvalidateRect(window_->handle, nullptr, true);
      if (!Parent()) {
        Input().TopLevelShowing(this, show);
        if (show) HostShow(this);
        else HostHide(this);
      }
    }
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
  // tabList_ holds the child window controls whether or not they are tab stops, so it serves here
  // as the list of child windows.
  for (TWinControl* child : tabList_) child->UpdateShowing();
  HostUpdate(this);
}

void TWinControl::SetVisible(bool Value) {
  if (Visible() == Value) return;
  TControl::SetVisible(Value);
  // Showing a child of a parent that is not showing changes nothing yet; the parent's own
  // UpdateShowing reaches it later. Hiding always goes through.
  if (Parent() ? Parent()->showing_ || !Value : IsTopLevel() || parentWindow_) UpdateShowing();
}

void TWinControl::SetEnabled(bool Value) {
  if (Enabled() == Value) return;
  // The focus goes while the control is still enabled, so the loss is handled by a control in its
  // normal state.
  if (!Value && Focused()) qel::SetFocus(nullptr);
  TControl::SetEnabled(Value);
}

// Without a window the size comes from the styles CreateParams would give, and scroll bars are not
// counted. With Width 100 and a frame of 3 the client is 94 wide; a control narrower than its
// frame gets 0, not a negative size.
TRect TWinControl::ClientRect() const {
  if (window_->handle) return Rect(0, 0, window_->client.Width(), window_->client.Height());
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParams(params);
  const int frame = FrameWidth(params.Style, params.ExStyle);
  return Rect(0, 0, std::max(0, Width() - 2 * frame), std::max(0, Height() - 2 * frame));
}

// Screen position of the client's top-left corner, summed up through the parents. A child at Left
// 10 with a frame of 2, in a parent whose client starts at 200, gives 212.
TPoint TWinControl::ClientOrigin() const {
  int frame = 0;
  if (window_->handle) frame = window_->client.Left;
  else frame = (Width() - ClientRect().Width()) / 2;
  TPoint origin{Left() + frame, Top() + frame};
  if (Parent()) {
    const TPoint p = Parent()->ClientOrigin();
    origin.X += p.X;
    origin.Y += p.Y;
  } else if (HostedInParentWindow()) {
    qel::ClientToScreen(parentWindow_, &origin);
  }
  return origin;
}

// The constraints apply before the comparison, so a request they bend back to the present size
// ends here without messages or a realign.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Constraints().Constrain(AWidth, AHeight);
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  left_ = ALeft;
  top_ = ATop;
  width_ = std::max(0, AWidth);
  height_ = std::max(0, AHeight);
  UpdateAnchorRules();
  if (window_->handle) {
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    // Sends WM_SIZE, and with it Realign, only if the client size changed; a mere move leaves
    // surface and children alone. The branch without a window gets no messages and calls Realign
    // itself.
    UpdateClientArea(true);
    if (!Parent()) HostMove(this);
    HostUpdate(this);
  } else {
    Realign();
  }
  // When the parent is the one aligning this control, its aligning flag turns this call into
  // nothing.
  if (Parent() && Align() != alNone) Parent()->Realign();
}

// Lays out frame, client and bars. The bars take their room from the client: Width 200 with a
// frame of 2 and a shown vertical bar of 16 leaves 200 - 4 - 16 = 180.
void TWinControl::UpdateClientArea(bool SendSize) {
  WindowData& w = *window_;
  const int frame = FrameWidth(w.style, w.exStyle);
  for (int bar : {SB_HORZ, SB_VERT})
    w.barShown[bar] = (w.style & BarStyle(bar)) && w.bars[bar].Scrollable();
  const int cw = std::max(0, Width() - 2 * frame - (w.barShown[SB_VERT] ? GetSystemMetrics(SM_CXVSCROLL) : 0));
  const int ch = std::max(0, Height() - 2 * frame - (w.barShown[SB_HORZ] ? GetSystemMetrics(SM_CYHSCROLL) : 0));
  const TRect client = Bounds(frame, frame, cw, ch);
  // A missing surface counts as a new size, so a fresh window gets its image and WM_SIZE even if
  // the client rectangle is unchanged.
  const bool resized = client.Width() != w.client.Width() || client.Height() != w.client.Height() || w.surface.isNull();
  // Stored before the next steps, because ResizeSurface and the WM_SIZE handlers read the client
  // from here.
  w.client = client;
  if (!resized) return;
  ResizeSurface();
  if (SendSize) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
}

// Replaces the surface by one of the client's present size and carries the old pixels over at the
// top-left, so the window keeps its picture until it is repainted. An empty client has no surface,
// and the canvas is told so.
void TWinControl::ResizeSurface() {
  WindowData& w = *window_;
  const QImage old = w.surface;
  const int cw = w.client.Width();
  const int ch = w.client.Height();
  if (cw <= 0 || ch <= 0) {
    w.surface = QImage();
    if (windowCanvas_) windowCanvas_->SetSurface(nullptr);
    return;
  }
  // Device pixels, so that the window shows crisp on a screen with a ratio above 1; the canvas
  // and the painting keep logical coordinates.
  const double ratio = WindowSystem().DevicePixelRatio();
  // Rounded up so that the image covers the last logical pixel: 101 at a ratio of 1.25 is 126.25
  // and becomes 127.
  w.surface = QImage(qCeil(cw * ratio), qCeil(ch * ratio), QImage::Format_RGB32);
  w.surface.setDevicePixelRatio(ratio);
  w.surface.fill(ToQColor(Color()));
  if (!old.isNull()) {
    QPainter p(&w.surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, old);
  }
  if (windowCanvas_) windowCanvas_->SetSurface(&w.surface);
  SurfaceDrawn(QRegion(0, 0, cw, ch));
  // Windows whose class redraws on size changes repaint whole; others only what is new.
  if (w.classStyle & (CS_HREDRAW | CS_VREDRAW) || old.isNull()) {
    InvalidateRect(w.handle, nullptr, true);
  } else {
    QRegion fresh = QRegion(0, 0, cw, ch) - QRegion(LogicalRect(old));
    WindowSystem().Invalidate(w.handle, fresh, true);
  }
}

bool TWinControl::Aligning() const { return window_->aligning; }

// Places the aligned children first, then lets the children follow the new client size. The size
// is read again in between, because aligning may have altered it, for instance by making a scroll
// bar appear.
void TWinControl::Realign() {
  WindowData& w = *window_;
  if (w.aligning) return;
  w.aligning = true;
  TRect area = ClientRect();
  AlignControls(nullptr, area);
  const TRect client = ClientRect();
  for (TControl* c : std::vector<TControl*>(controls_)) c->FollowParentSize(client.Width(), client.Height());
  w.aligning = false;
}

// Each aligned control takes its strip off Rect and the next gets what is left, so top and bottom
// span the full width. In a client of 200 x 100 with a 20 high top and a 30 wide left control, the
// left one gets 30 x 80 at (0, 20) and the client one 170 x 80 at (30, 20).
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : controls_) {
      if (c->Align() != align || !c->Visible()) continue;
      const int w = std::max(0, Rect.Width());
      const int h = std::max(0, Rect.Height());
      switch (align) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
          // The height is read again after SetBounds, as the control's constraints may have
          // changed it.
          Rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), w, c->Height());
          Rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
          Rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), h);
          Rect.Right -= c->Width();
          break;
        // alClient takes the rest without using it up, so several such controls lie on top of one
        // another.
        default:
          c->SetBounds(Rect.Left, Rect.Top, w, h);
          break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

TScrollBarValues& TWinControl::ScrollBarValues(int Bar) {
  // The caller changes the values in place and then has to call ScrollBarsChanged, or neither the
  // client area nor the host will follow. Whatever is not SB_VERT means the horizontal bar.
  return window_->bars[Bar == SB_VERT ? SB_VERT : SB_HORZ];
}

bool TWinControl::ScrollBarShown(int Bar) const {
  return window_->barShown[Bar == SB_VERT ? SB_VERT : SB_HORZ];
}

void TWinControl::ScrollBarsChanged() {
  if (!window_->handle) return;
  // A new range may show or hide the bar and so resize the client. The host is updated in either
  // case, since the thumb may have moved without that.
  UpdateClientArea(true);
  HostUpdate(this);
}

// ---------------------------------------------------------------------------------------------
// Focus and tab order

void TWinControl::SetTabStop(bool Value) {
  if (tabStop_ == Value) return;
  tabStop_ = Value;
  // Patches the style of the living window, so the change needs no RecreateWnd; a later window
  // gets it from CreateParams.
  if (window_->handle) window_->style = Value ? window_->style | WS_TABSTOP : window_->style & ~WS_TABSTOP;
}

// The position is looked up in the parent's list, not stored, so it shifts when siblings come, go
// or move. Without a parent it is -1.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  // Taken out first, so the index counts the other controls: among four, three remain, and a Value
  // of 99 is cut to 3, the last place.
  std::erase(list, this);
  const int index = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// A control hosted in a window of the application's own has no form: its top control, shown in
// that window, stands in for one, so that the focus can go back to it (an in-place editor
// closing gives the keyboard back to its grid).
bool TWinControl::CanFocus() const {
  const TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  const auto* form = dynamic_cast<const TCustomForm*>(top);
  if (!form && !top->HostedInParentWindow()) return false;
  // The controls below the top must be visible and enabled, all the way up. The top is judged on
  // its own in the return: a form by its Visible and Enabled, a hosted control by whether it is
  // really showing.
  for (const TControl* c = this; c != top; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return form ? form->Visible() && form->Enabled() : top->Showing() && top->Enabled();
}

void TWinControl::SetFocus() {
  // With a form the request goes through it, so that it can keep track of its focused control;
  // otherwise the window takes the focus directly, created first if need be.
  if (TCustomForm* form = GetParentForm(this)) form->FocusControl(this);
  else qel::SetFocus(Handle());
}

void TWinControl::SetImeMode(TImeMode Value) {
  if (imeMode_ == Value) return;
  imeMode_ = Value;
  if (Focused()) HostInputMethodChanged();
}

bool TWinControl::Focused() const { return window_->handle && Input().Focus() == window_->handle; }

namespace {
void CollectTabOrder(const std::vector<TWinControl*>& list, std::vector<TWinControl*>& out,
                     const std::function<const std::vector<TWinControl*>&(TWinControl*)>& children) {
  // Depth first: a control comes right before its own children, so tabbing walks through a
  // container before going on to its next sibling.
  for (TWinControl* c : list) {
    out.push_back(c);
    CollectTabOrder(children(c), out, children);
  }
}
}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop) const {
  // Flattens the tree into one list and walks it as a ring, so C in A, B, C is followed by A. It
  // gives null if no other control qualifies.
  std::vector<TWinControl*> order;
  CollectTabOrder(tabList_, order, [](TWinControl* c) -> const std::vector<TWinControl*>& { return c->tabList_; });
  if (order.empty()) return nullptr;
  const int count = static_cast<int>(order.size());
  int start = static_cast<int>(std::find(order.begin(), order.end(), CurControl) - order.begin());
  // CurControl is not in the list (or null). The start is put one step before the wanted end:
  // forward, the first step lands on index 0, backward on the last one.
  if (start == count) start = GoForward ? count - 1 : 0;
  int i = start;
  for (int step = 0; step < count; ++step) {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* candidate = order[static_cast<size_t>(i)];
    if (candidate == CurControl) break;
    if ((!CheckTabStop || candidate->TabStop()) && candidate->CanFocus()) return candidate;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop)) next->SetFocus();
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TWinControl::WndProc(TMessage& Message) {
  // Focus moves before the press is delivered, and before it may be forwarded, so a click on a
  // child without a window still focuses the window it lies in.
  FocusOnClick(Message.Msg);
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
      ForwardToGraphicControl(Message))
    return;
  // The form learns of the new focused control before this control's own handling runs.
  if (Message.Msg == WM_SETFOCUS) {
    if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
  }
  TControl::WndProc(Message);
}

void TWinControl::FocusOnClick(UINT Msg) {
  const bool press = Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN ||
                     Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONDBLCLK;
  // Needs a tab stop: a control without one leaves the focus where it is when clicked.
  if (!press || !tabStop_ || Focused()) return;
  // A control hosted in a window of the application's own has no form to ask; it takes the
  // focus whenever it shows and is enabled.
  const bool hosted = !GetParentForm(this) && showing_ && Enabled();
  if (CanFocus() || hosted) SetFocus();
}

bool TWinControl::ForwardToGraphicControl(TMessage& Message) {
  // Controls without a window get their mouse input from the window they lie in. The signed macros
  // matter, because a captured mouse can be left of or above the client.
  const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  TControl* target = nullptr;
  TControl* capture = Input().CaptureControl();
  // While this window has the capture, position no longer counts: the message goes to the
  // capturing child, or to this window itself if it is the one that captured.
  if (window_->handle && Input().Capture() == window_->handle)
    target = capture && capture != this && capture->Parent() == this ? capture : nullptr;
  else
    target = ControlAtPos(pos, false);
  if (!target) return false;
  // The child gets a copy in its own coordinates: (50, 30) over a child at (40, 10) becomes (10,
  // 20). The original keeps the window's coordinates, and just the Result is taken back.
  TMessage forwarded = Message;
  forwarded.LParam = MAKELPARAM(pos.X - target->Left(), pos.Y - target->Top());
  target->WindowProc()(forwarded);
  Message.Result = forwarded.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      PaintHandler(Message);
      return;
    case WM_SIZE:
      // Children are placed first, so a resize handler sees the finished layout. While the
      // component is still loading, the event is left out.
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
      return;
    case WM_SETCURSOR:
      DefaultSetCursor(Message);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      // A handler that set the key to 0 has used it up, and the default handling is skipped.
      if (!HandleKeyMessage(Message)) DefaultHandler(Message);
      return;
    case WM_MOUSEWHEEL: {
      const TShiftState shift = KeysToShiftState(LOWORD(Message.WParam));
      const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(Message.WParam), pos)) Message.Result = 1;
      else if (Parent()) Message.Result = Parent()->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
      return;
    }
    case CM_COLORCHANGED:
      brush_.SetColor(Color());
      NotifyChildren(CM_PARENTCOLORCHANGED);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      NotifyChildren(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    case CM_SHOWHINTCHANGED:
      NotifyChildren(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_BIDIMODECHANGED:
      NotifyChildren(CM_PARENTBIDIMODECHANGED);
      Invalidate();
      return;
    case CM_CTL3DCHANGED:
      NotifyChildren(CM_PARENTCTL3DCHANGED);
      return;
    case CM_PARENTCTL3DCHANGED:
      // Passes the change on only where the value differs; the CM_CTL3DCHANGED sent here in turn
      // notifies this control's own children, so the value travels down the tree.
      if (parentCtl3D_ && Parent() && Parent()->ctl3D_ != ctl3D_) {
        ctl3D_ = Parent()->ctl3D_;
        Perform(CM_CTL3DCHANGED, 0, 0);
      }
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_DIALOGKEY:
      // Goes down the tree until a control answers with a Result, for example one that recognises
      // the key as its own.
      Broadcast(Message);
      return;
    case WM_COMMAND:
      // A child's notification goes back to the child, which handles its own events.
      if (TWinControl* child = FindControl(reinterpret_cast<HWND>(Message.LParam)); child && child != this)
        Message.Result = child->Perform(CN_COMMAND, Message.WParam, Message.LParam);
      else
        DefaultHandler(Message);
      return;
    case CM_EXIT:
      DoExit();
      return;
    default:
      TControl::Dispatch(Message);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETREDRAW:
      if (window_->handle) WindowSystem().SetRedraw(window_->handle, Message.WParam != 0);
      return;
    case WM_NCHITTEST:
      Message.Result = DefaultHitTest({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      return;
    case WM_SETCURSOR:
      qel::SetCursor(Screen()->Cursors(crDefault));
      return;
    case WM_ERASEBKGND: {
      if (window_->surface.isNull()) return;
      QPainter p(&window_->surface);
      p.setClipRegion(window_->paintRegion);
      // The image's rect is in device pixels and thus larger than needed at a ratio above 1; the
      // clip cuts the fill down to the region being painted.
      p.fillRect(window_->surface.rect(), ToQColor(brush_.Color()));
      Message.Result = 1;
      return;
    }
    case WM_CANCELMODE:
      if (window_->handle && GetCapture() == window_->handle) ReleaseCapture();
      return;
    // The keyboard's menu key and Shift+F10 ask for the context menu.
    case WM_KEYUP:
      // The position (-1, -1) is the Win32 sign that the menu was asked for by keyboard, not at a
      // mouse position.
      if (Message.WParam == VK_APPS) Perform(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
      return;
    case WM_SYSKEYDOWN:
      if (Message.WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) Perform(WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
      return;
    case WM_NCLBUTTONDOWN:
      if (Message.WParam == WPARAM(HTVSCROLL) || Message.WParam == WPARAM(HTHSCROLL))
        Input().StartScrollBarAction(window_->handle, Message.WParam == WPARAM(HTVSCROLL) ? SB_VERT : SB_HORZ,
                                     {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      return;
    case WM_PAINT:
      // A paint message nobody painted for: the region counts as painted.
      if (window_->handle) WindowSystem().Validate(window_->handle, nullptr);
      return;
    default:
      TControl::DefaultHandler(Message);
  }
}

LRESULT TWinControl::DefaultHitTest(const TPoint& ScreenPos) const {
  // Works in window coordinates: the distance from the client's origin plus the client's offset in
  // the window. With the client at screen x 212 and an offset of 2, screen x 215 becomes 5.
  const TWinControl* self = this;
  const TPoint origin = self->ClientOrigin();
  const TPoint p{ScreenPos.X - origin.X + window_->client.Left, ScreenPos.Y - origin.Y + window_->client.Top};
  if (!PtInRect(Rect(0, 0, Width(), Height()), p)) return HTNOWHERE;
  // Outside its window region a window is not there: the mouse reaches what lies beneath.
  if (!window_->shape.isEmpty() && !window_->shape.contains(QPoint(p.X, p.Y))) return HTTRANSPARENT;
  if (PtInRect(window_->client, p)) return HTCLIENT;
  const TRect& c = window_->client;
  // There is no upper limit on X, so the frame beside the bar belongs to it too. The corner
  // between two bars fits neither test and counts as border.
  if (window_->barShown[SB_VERT] && p.X >= c.Right && p.Y < c.Bottom && p.Y >= c.Top) return HTVSCROLL;
  if (window_->barShown[SB_HORZ] && p.Y >= c.Bottom && p.X < c.Right && p.X >= c.Left) return HTHSCROLL;
  return HTBORDER;
}

void TWinControl::DefaultSetCursor(TMessage& Message) {
  // Acts only for the client area of this very window. A cursor set on the screen goes before the
  // control's own, and a child without a window under the mouse goes before this control;
  // crDefault falls through to the arrow of DefaultHandler.
  if (LOWORD(static_cast<std::uintptr_t>(Message.LParam)) == HTCLIENT &&
      reinterpret_cast<HWND>(Message.WParam) == window_->handle) {
    TCursor cursor = Screen()->Cursor();
    if (cursor == crDefault) {
      TPoint pos;
      GetCursorPos(&pos);
      const TControl* control = ControlAtPos(ScreenToClient(pos), false);
      cursor = (control ? control : this)->Cursor();
    }
    if (cursor != crDefault) {
      qel::SetCursor(Screen()->Cursors(cursor));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

bool TWinControl::HandleKeyMessage(TMessage& Message) {
  // The key is handed to the handlers by reference and written back, so a changed key reaches the
  // default handling; 0 reports the message as used up.
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(Message.WParam);
      const TShiftState shift = KeyDataToShiftState(Message.LParam);
      if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) KeyDown(key, shift);
      else KeyUp(key, shift);
      Message.WParam = key;
      return key == 0;
    }
    // WM_CHAR and WM_SYSCHAR carry one UTF-16 unit, so a character beyond 16 bits arrives as two
    // calls.
    default: {
      char16_t ch = static_cast<char16_t>(Message.WParam);
      KeyPress(ch);
      Message.WParam = ch;
      return ch == 0;
    }
  }
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::NotifyChildren(UINT Msg) {
  // Reaches direct children only; deeper levels hear of it if a child sends its own change
  // message. A copy of the list is walked, as a handler may change it.
  for (TControl* child : std::vector<TControl*>(controls_)) child->Perform(Msg, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TWinControl::Invalidate() {
  // An opaque control paints its whole area itself, so erasing it first would be wasted and could
  // flicker.
  if (window_->handle) InvalidateRect(window_->handle, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (window_->handle) UpdateWindow(window_->handle);
}

void TWinControl::Repaint() {
  // Marks the window and then paints it at once instead of waiting for the next paint message.
  Invalidate();
  Update();
}

void TWinControl::SetWindowCanvas(TCanvas* Canvas) {
  // The canvas is not owned here. The old one is unhooked, because its callbacks point at this
  // control; a canvas's owner passes null before freeing it.
  if (windowCanvas_) {
    windowCanvas_->OnDrawn = nullptr;
    windowCanvas_->OnScrolled = nullptr;
  }
  windowCanvas_ = Canvas;
  if (!Canvas) return;
  // The canvas draws on the window's image directly, so ResizeSurface and DestroyWnd have to call
  // SetSurface again whenever that image changes.
  Canvas->SetSurface(window_->surface.isNull() ? nullptr : &window_->surface);
  Canvas->OnDrawn = [this](const QRect& Area) { SurfaceDrawn(Area); };
  Canvas->OnScrolled = [this](const QRect& Area, int Dx, int Dy) { SurfaceScrolled(Area, QPoint(Dx, Dy)); };
}

void TWinControl::SurfaceDrawn(const QRegion& Area) {
  // Painting reports its whole update region once it is done.
  WindowData& w = *window_;
  if (!w.paintRegion.isEmpty()) return;
  w.drawn += Area;
  // Drawing that no host collects (a window shown nowhere) keeps the region small.
  constexpr int kMostRects = 32;
  // The bounding rectangle may name pixels that did not change; that costs some copying but misses
  // nothing.
  if (w.drawn.rectCount() > kMostRects) w.drawn = w.drawn.boundingRect();
}

// The host will move what it shows of Area as the surface moved, so what it shows stale there
// moves along; a move over another area than the one waiting is no move for the host at all.
void TWinControl::SurfaceScrolled(const QRect& Area, QPoint By) {
  WindowData& w = *window_;
  if (w.scrolled && w.scrolled->Rect != Area) {
    w.drawn += w.scrolled->Rect;
    w.scrolled.reset();
  }
  // The part of Area still filled by moved pixels. For 100 rows moved up by 10 these are rows 0 to
  // 89; rows 90 to 99 are uncovered and count as drawn in the last line.
  const QRect kept = Area.translated(By) & Area;
  // Stale spots outside Area stay where they are, those inside move along: rows 30 to 39 become 20
  // to 29, and what is pushed out of Area is dropped.
  w.drawn = w.drawn.subtracted(Area) + w.drawn.intersected(kept.translated(-By)).translated(By);
  if (w.scrolled)
    w.scrolled->By += By;
  else
    w.scrolled = TScrolledArea{Area, By};
  SurfaceDrawn(QRegion(Area).subtracted(kept));
}

std::vector<qint64> TWinControl::Look() const {
  // Flattens what decides the look into plain numbers, so two states can be compared in one step.
  // Children are added in their stacking order, so a new order also counts as a change.
  const WindowData& w = *window_;
  const TRect& c = w.client;
  std::vector<qint64> look = {qint64(w.handle != nullptr), Width(), Height(), w.style, w.exStyle,
                              c.Left, c.Top, c.Right, c.Bottom, w.barShown[SB_HORZ], w.barShown[SB_VERT]};
  for (const TWinControl* win : ComposedChildren()) AppendPlacement(look, win);
  return look;
}

TWinControl::BarLook TWinControl::ScrollBarLook(int Bar) const {
  const WindowData& w = *window_;
  const TScrollBarValues& v = w.bars[Bar];
  const int shown = Bar == SB_VERT ? w.client.Height() : w.client.Width();
  // Range and thumb are kept apart so that TakeChangedArea can tell a scroll from a changed bar.
  return {{v.Min(), v.Max(), qint64(v.Page())}, ScrollBarThumb(ScrollBarArea(Bar), v, Bar == SB_VERT, shown)};
}

void TWinControl::DrawBar(QPainter& P, int Bar) const {
  const WindowData& w = *window_;
  const int shown = Bar == SB_VERT ? w.client.Height() : w.client.Width();
  if (w.barShown[Bar]) DrawScrollBar(P, ScrollBarArea(Bar), w.bars[Bar], Bar == SB_VERT, shown);
}

QRect TWinControl::ScrollBarArea(int Bar) const {
  const TRect& c = window_->client;
  // The bars lie just outside the client and are as long as it is, so the corner between them
  // belongs to neither.
  if (Bar == SB_VERT) return QRect(c.Right, c.Top, GetSystemMetrics(SM_CXVSCROLL), c.Height());
  return QRect(c.Left, c.Bottom, c.Width(), GetSystemMetrics(SM_CYHSCROLL));
}

std::vector<TWinControl*> TWinControl::ComposedChildren() const {
  // Child windows with a handle that are showing, from the lowest to the topmost.
  std::vector<TWinControl*> windows;
  for (TControl* child : controls_) {
    auto* win = dynamic_cast<TWinControl*>(child);
    if (win && win->showing_ && win->HandleAllocated()) windows.push_back(win);
  }
  return windows;
}

// Answers what changed since the last call, in window coordinates, and forgets it: the caller has
// to use the result, since asking again gives nothing. It runs through the child windows as well.
QRegion TWinControl::TakeChangedArea(std::optional<TScrolledArea>* Scrolled) {
  WindowData& w = *window_;
  const QRect client = ToQRect(w.client);
  // Drawing is recorded in client coordinates; the offset of frame and client is added here.
  QRegion area = w.drawn.translated(client.topLeft());
  w.drawn = QRegion();
  std::optional<TScrolledArea> scrolled = std::exchange(w.scrolled, std::nullopt);
  if (scrolled) scrolled->Rect.translate(client.topLeft());
  // Runs even if the whole window is answered below, because it also clears the changes the
  // children have gathered.
  scrolled = TakeScroll(area, scrolled);
  // A caller that cannot repeat a move gets the moved area as changed pixels.
  if (scrolled && !Scrolled) {
    area += scrolled->Rect;
    scrolled.reset();
  }
  // Cuts off what children reach beyond the client. The bars lie outside it and so are added
  // afterwards.
  area &= client;
  // A scroll moves the thumb only; a new range or page changes the whole bar.
  for (int bar : {SB_HORZ, SB_VERT}) {
    const BarLook look = ScrollBarLook(bar);
    // Remembered for a hidden bar too, so the comparison is up to date when it appears. For a
    // shown one the thumb's old and new place are both needed, to clear the one and draw the
    // other.
    const BarLook was = std::exchange(w.barLook[bar], look);
    if (!w.barShown[bar] || look == was) continue;
    area += look.range == was.range ? QRegion(look.thumb) + was.thumb : QRegion(ScrollBarArea(bar));
  }
  std::vector<qint64> look = Look();
  if (look == w.look && w.shape == w.lookShape) {
    if (Scrolled) *Scrolled = scrolled;
    return area;
  }
  w.look = std::move(look);
  w.lookShape = w.shape;
  // A changed look makes partial answers useless, so the whole window is named and no move is
  // reported.
  return QRegion(0, 0, Width(), Height());
}

// Takes the child windows' changes into Area and answers the one move of pixels a host may
// repeat: Own (this window's) or else the first child's. Another move, or one that a window
// composed above it overlaps, counts as changed pixels instead.
std::optional<TWinControl::TScrolledArea> TWinControl::TakeScroll(QRegion& Area,
                                                                  std::optional<TScrolledArea> Own) {
  const WindowData& w = *window_;
  const QRect client = ToQRect(w.client);
  const std::vector<TWinControl*> children = ComposedChildren();
  // Starts at 0, since all children lie over a move of this window's own pixels. If child 1 of
  // three is the one that moved, it becomes 2, and just the last child can cover the move.
  size_t over = 0;  // the children from here on are composed over the move
  for (size_t i = 0; i < children.size(); ++i) {
    TWinControl* win = children[i];
    const QPoint at = client.topLeft() + QPoint(win->Left(), win->Top());
    std::optional<TScrolledArea> moved;
    Area += win->TakeChangedArea(&moved).translated(at);
    if (!moved) continue;
    moved->Rect.translate(at);
    if (Own) {
      Area += moved->Rect;
      continue;
    }
    Own = moved;
    over = i + 1;
  }
  if (!Own) return Own;
  Own->Rect &= client;
  // A shaped window never passes on a move, since the moved pixels could come from outside its
  // shape.
  bool hidden = !w.shape.isEmpty() || Own->Rect.isEmpty();
  for (size_t i = over; i < children.size() && !hidden; ++i) {
    const TWinControl* win = children[i];
    hidden = Own->Rect.intersects(
        QRect(client.topLeft() + QPoint(win->Left(), win->Top()), QSize(win->Width(), win->Height())));
  }
  if (!hidden) return Own;
  Area += Own->Rect;
  return std::nullopt;
}

const QImage& TWinControl::Surface() {
  // Creates the window if needed; the image can still be null if the client area is empty.
  HandleNeeded();
  return window_->surface;
}

void TWinControl::PaintHandler(TMessage&) {
  bool erase = false;
  // The region to paint, in client coordinates, and whether the background is to be erased.
  // Nothing to paint ends the call before any state is set.
  const QRegion region = WindowSystem().BeginPaint(window_->handle, erase);
  if (region.isEmpty()) return;
  WindowData& w = *window_;
  w.paintRegion = region;
  // Runs at the end even if painting throws. The exchange empties paintRegion before SurfaceDrawn
  // looks at it; otherwise that call would take painting to be still going on and ignore the
  // region.
  struct Cleanup {
    TWinControl* self;
    ~Cleanup() {
      if (self->windowCanvas_) self->windowCanvas_->SetDeviceClip(nullptr);
      self->SurfaceDrawn(std::exchange(self->window_->paintRegion, QRegion()));
      HostUpdate(self);
    }
  } cleanup{this};
  // The order builds the picture from the bottom up: background, the window's own painting, then
  // the children without a window.
  if (erase) Perform(WM_ERASEBKGND, 0, 0);
  if (windowCanvas_) windowCanvas_->SetDeviceClip(&region);
  PaintWindow();
  PaintControls(region);
}

// Nothing to paint by default; TCustomControl leads this to Paint.
void TWinControl::PaintWindow() {}

void TWinControl::PaintControls(const QRegion& Region) {
  if (window_->surface.isNull()) return;
  // In list order, so later controls paint over earlier ones, matching the search order of
  // ControlAtPos. Window children are skipped, as they paint on their own surfaces.
  for (TControl* child : std::vector<TControl*>(controls_)) {
    auto* graphic = dynamic_cast<TGraphicControl*>(child);
    if (!graphic || !graphic->Visible()) continue;
    const QRect bounds(graphic->Left(), graphic->Top(), graphic->Width(), graphic->Height());
    const QRegion clip = Region.intersected(bounds);
    if (!clip.isEmpty()) graphic->PaintOn(window_->surface, clip);
  }
}

namespace {

void DrawFrame(QPainter& p, const TRect& window, DWORD Style, DWORD ExStyle) {
  QRect r(0, 0, window.Width(), window.Height());
  if (Style & WS_BORDER) {
    p.setPen(ToQColor(0x000000));
    // A one pixel pen covers the far edge as well, so the rectangle is made one smaller to stay
    // inside the window.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  if (ExStyle & WS_EX_CLIENTEDGE) {
    // A sunken edge: shadow and dark shadow above and left, light and highlight below and right.
    const QColor outerTop = ToQColor(clBtnShadow);
    const QColor innerTop = ToQColor(cl3DDkShadow);
    const QColor outerBottom = ToQColor(clBtnHighlight);
    const QColor innerBottom = ToQColor(cl3DLight);
    // Two rings, the second one pixel further in. The lower colours are drawn second and so own
    // the top-right and bottom-left corners.
    for (const auto& [top, bottom] : {std::pair{outerTop, outerBottom}, std::pair{innerTop, innerBottom}}) {
      p.setPen(top);
      p.drawLine(r.left(), r.bottom(), r.left(), r.top());
      p.drawLine(r.left(), r.top(), r.right(), r.top());
      p.setPen(bottom);
      p.drawLine(r.right(), r.top(), r.right(), r.bottom());
      p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
      r.adjust(1, 1, -1, -1);
    }
  }
}

}  // namespace

void TWinControl::PaintTo(QImage& Image, int X, int Y) {
  QPainter p(&Image);
  PaintTo(p, X, Y);
}

void TWinControl::PaintTo(QPainter& P, int X, int Y) {
  if (HandleAllocated()) ComposeOn(P, X, Y);
}

void TWinControl::PaintTo(TCanvas& Canvas, int X, int Y) {
  if (!HandleAllocated() || Width() <= 0 || Height() <= 0) return;
  QImage image(Width(), Height(), QImage::Format_RGB32);
  // White shows wherever the window does not paint, such as outside its shape.
  image.fill(Qt::white);
  PaintTo(image, 0, 0);
  TBitmap bitmap;
  bitmap.SetImage(image);
  Canvas.Draw(X, Y, &bitmap);
}

// Draws the window from its stored images, without sending paint messages, so pixels not yet
// repainted appear as they last were. Frame, client, bars and children follow in that order.
void TWinControl::ComposeOn(QPainter& P, int X, int Y) {
  const WindowData& w = *window_;
  P.save();
  P.translate(X, Y);
  // Intersecting keeps the clip of the parent, so a child never shows beyond the client it lies
  // in.
  P.setClipRect(QRect(0, 0, Width(), Height()), Qt::IntersectClip);
  if (!w.shape.isEmpty()) P.setClipRegion(w.shape, Qt::IntersectClip);
  DrawFrame(P, BoundsRect(), w.style, w.exStyle);
  const TRect& c = w.client;
  const std::vector<TWinControl*> children = ComposedChildren();
  if (!w.surface.isNull()) {
    // What child windows cover of the client is composed over at once: their client areas hold
    // opaque surfaces, so the pixels under them are not drawn first.
    QRegion shown(QRect(c.Left, c.Top, c.Width(), c.Height()));
    for (const TWinControl* win : children) shown -= win->OpaqueClient().translated(c.Left + win->Left(), c.Top + win->Top());
    P.save();
    P.setClipRegion(shown, Qt::IntersectClip);
    P.drawImage(c.Left, c.Top, w.surface);
    P.restore();
  }
  DrawBar(P, SB_VERT);
  DrawBar(P, SB_HORZ);
  // Fills the square between the two bars, which neither of them covers.
  if (w.barShown[SB_VERT] && w.barShown[SB_HORZ])
    P.fillRect(QRect(c.Right, c.Bottom, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)),
               ToQColor(clBtnFace));
  // Set after the bars are drawn, as they lie outside the client; from here on it holds the
  // children inside.
  P.setClipRect(QRect(c.Left, c.Top, c.Width(), c.Height()), Qt::IntersectClip);
  for (TWinControl* win : children) win->ComposeOn(P, c.Left + win->Left(), c.Top + win->Top());
  P.restore();
}

QRect TWinControl::OpaqueClient() const {
  // Gives an empty rectangle if the surface cannot hide what is beneath: with a shape, without an
  // image, or with one smaller than the client. The parent then draws its own pixels there. A
  // surface rounded up to 127 at a ratio of 1.25 measures 101.6 and covers a client of 101.
  const WindowData& w = *window_;
  if (!w.shape.isEmpty() || w.surface.isNull()) return {};
  const QRect client = ToQRect(w.client);
  const QSizeF drawn = w.surface.deviceIndependentSize();
  return drawn.width() >= client.width() && drawn.height() >= client.height() ? client : QRect();
}

// ---------------------------------------------------------------------------------------------
// TCustomControl and TGraphicControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
  SetWindowCanvas(canvas_.get());
}

// canvas_ is a member of this class and is gone before ~TWinControl runs, so the same cleanup
// there would come too late.
TCustomControl::~TCustomControl() {
  // The window goes first so that nothing paints on a canvas that is gone.
  while (ControlCount() > 0) delete Controls(ControlCount() - 1);
  DestroyHandle();
  SetWindowCanvas(nullptr);
}

TCanvas* TCustomControl::Canvas() {
  // The surface is made with the window, so without this the canvas would have nothing to draw on.
  HandleNeeded();
  return canvas_.get();
}

void TCustomControl::PaintWindow() { Paint(); }

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TCanvas>()), view_(std::make_unique<QImage>()) {
  // Outside painting the canvas draws on the parent's surface (see Canvas).
  canvas_->OnDrawn = [this](const QRect& Area) {
    // Reported in the parent's coordinates. During painting this is left out, because the parent's
    // PaintHandler reports the whole region at its end.
    if (!painting_ && Parent()) Parent()->SurfaceDrawn(Area.translated(Left(), Top()));
  };
}

// The canvas may still point at view_, so it lets go before the members are destroyed.
TGraphicControl::~TGraphicControl() { canvas_->SetSurface(nullptr); }

TCanvas* TGraphicControl::Canvas() {
  // While painting, PaintOn has already given the canvas its image, which must not be swapped for
  // the parent's.
  if (painting_ || !Parent()) return canvas_.get();
  // Outside painting the canvas draws straight into the parent's surface: a view of the
  // parent's pixels that starts at the control's top-left corner.
  QImage& surface = const_cast<QImage&>(Parent()->Surface());
  const QRect area = QRect(Left(), Top(), Width(), Height()).intersected(LogicalRect(surface));
  // A view has to start at the control's own top-left corner. If that lies outside the parent's
  // surface there is no pixel to start from, and the canvas gets no surface.
  if (Left() < 0 || Top() < 0 || area.isEmpty()) {
    canvas_->SetSurface(nullptr);
    return canvas_.get();
  }
  const QRect device = DeviceRect(surface, area) & surface.rect();
  // Address of the first pixel: with 4 bytes a pixel and 400 bytes a line, top 5 and left 10 give
  // 5 * 400 + 10 * 4 = 2040. The view shares this memory and keeps the parent's line length, so it
  // is rebuilt on each call and must not be used after the parent's surface is replaced.
  uchar* first = surface.bits() + device.top() * surface.bytesPerLine() + device.left() * (surface.depth() / 8);
  *view_ = QImage(first, device.width(), device.height(), surface.bytesPerLine(), surface.format());
  view_->setDevicePixelRatio(surface.devicePixelRatio());
  canvas_->SetSurface(view_.get());
  canvas_->SetDeviceClip(nullptr);
  return canvas_.get();
}

void TGraphicControl::PaintOn(QImage& ParentSurface, const QRegion& Clip) {
  // The control paints in its own coordinates on a copy of the parent's pixels under it, which
  // then goes back inside the clip; what it leaves alone shows the parent through.
  const QRect bounds(Left(), Top(), Width(), Height());
  QImage area = CopyLogical(ParentSurface, bounds);
  // The clip arrives in the parent's coordinates, while the canvas counts from the control's
  // corner.
  const QRegion local = Clip.translated(-Left(), -Top());
  canvas_->SetSurface(&area);
  canvas_->SetDeviceClip(&local);
  painting_ = true;
  // The canvas points at the local image, and this object is destroyed before that image, also if
  // Paint throws.
  struct Reset {
    TGraphicControl* self;
    ~Reset() {
      self->canvas_->SetDeviceClip(nullptr);
      self->canvas_->SetSurface(nullptr);
      self->painting_ = false;
    }
  } reset{this};
  Paint();
  QPainter p(&ParentSurface);
  // Replaces the pixels instead of blending them; the copy already contains the parent's
  // background.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setClipRegion(Clip);
  p.drawImage(bounds.topLeft(), area);
}

}  // namespace qel
