/*
 * Answers calls in the Win32 shape by finding what stands behind a window handle. Window state is
 * read from and written to the control that FindControl returns, while messages, timers and update
 * regions go to WindowSystem(), and keys, cursor, focus and capture to Input(). The scroll calls
 * share Bar to reach the values, and their setters then call ScrollBarsChanged on the control.
 * Points are converted by MapClientPoint, which also handles windows that have no control.
 */
#include "platform/windows/WinApi.h"

#include <QRegion>

#include "platform/drawing/Regions.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {

// Answers nullptr for a handle without a control and for a bar other than SB_HORZ or SB_VERT. The
// pointer leads to the control's values in place, so a change needs no writing back; Control is
// handed out for the ScrollBarsChanged call that must follow it.
TScrollBarValues* Bar(HWND Wnd, int Bar, TWinControl*& Control) {
  Control = FindControl(Wnd);
  if (!Control || (Bar != SB_HORZ && Bar != SB_VERT)) return nullptr;
  return &Control->ScrollBarValues(Bar);
}

// A rectangle that misses the client area gives an empty region, not the whole area. In a client
// area of 100 by 50, the rectangle from (80, 40) to (200, 90) is cut to 20 by 10 pixels.
QRegion ClientRegion(TWinControl* Control, const TRect* Rect) {
  const TRect client = Control->ClientRect();
  TRect area = client;
  if (Rect && !IntersectRect(area, *Rect, client)) return QRegion();
  return QRegion(area.Left, area.Top, area.Width(), area.Height());
}

}  // namespace

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return WindowSystem().Send(Wnd, Msg, WParam, LParam);
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return WindowSystem().Post(Wnd, Msg, WParam, LParam);
}

// Asks the window system rather than FindControl, because a window from AllocateHWnd has no
// control.
bool IsWindow(HWND Wnd) { return Wnd && WindowSystem().Exists(Wnd); }

HWND AllocateHWnd(std::function<void(TMessage&)> Proc) {
  return WindowSystem().Register(std::move(Proc), nullptr);
}

void DeallocateHWnd(HWND Wnd) {
  if (FindControl(Wnd)) return;  // a control's window goes with the control
  WindowSystem().Unregister(Wnd);
  // Input() holds the focus and the capture as handles, so it has to hear that this one is gone.
  Input().WindowDestroyed(Wnd);
}

std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IdEvent, UINT Elapse, TIMERPROC TimerFunc) {
  return WindowSystem().SetTimer(Wnd, IdEvent, Elapse, TimerFunc);
}

bool KillTimer(HWND Wnd, std::uintptr_t IdEvent) { return WindowSystem().KillTimer(Wnd, IdEvent); }

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  // The answer is true even when Rect lies outside the client area and the region passed on is
  // empty.
  WindowSystem().Invalidate(Wnd, ClientRegion(control, Rect), Erase);
  return true;
}

bool ValidateRect(HWND Wnd, const TRect* Rect) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  if (Rect) {
    const QRegion region(Rect->Left, Rect->Top, Rect->Width(), Rect->Height());
    WindowSystem().Validate(Wnd, &region);
  } else {
    WindowSystem().Validate(Wnd, nullptr);
  }
  return true;
}

bool GetUpdateRect(HWND Wnd, TRect* Rect, bool) {
  // One box covers separate areas: 10 by 10 pixels at (0, 0) and at (90, 40) answer as 100 by 50.
  // With nothing to paint, Rect is still written, as an empty rectangle.
  const QRect box = WindowSystem().UpdateRegion(Wnd).boundingRect();
  if (Rect) *Rect = box.isEmpty() ? TRect{} : Bounds(box.x(), box.y(), box.width(), box.height());
  return !box.isEmpty();
}

bool UpdateWindow(HWND Wnd) {
  if (!IsWindow(Wnd)) return false;
  WindowSystem().PaintNow(Wnd);
  return true;
}

bool GetScrollInfo(HWND Wnd, int BarKind, SCROLLINFO* Info) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  if (!values || !Info) return false;
  // Info->fMask must be set by the caller; members it does not name keep what they held.
  values->Get(*Info);
  return true;
}

// Answers the position after clamping, where SetScrollPos answers the one before. A 0 can be a
// real position or mean that there is no such bar. The redraw argument is ignored: the control is
// told in either case.
int SetScrollInfo(HWND Wnd, int BarKind, const SCROLLINFO* Info, bool) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  if (!values || !Info) return 0;
  const int pos = values->Set(*Info);
  control->ScrollBarsChanged();
  return pos;
}

int GetScrollPos(HWND Wnd, int BarKind) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  return values ? values->Pos() : 0;
}

int SetScrollPos(HWND Wnd, int BarKind, int Pos, bool) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  if (!values) return 0;
  const int previous = values->SetPos(Pos);
  control->ScrollBarsChanged();
  return previous;
}

// MaxPos receives the end of the range, not the last position the page allows: 99 for 0..99 with a
// page of 10, although the position stops at 90.
bool GetScrollRange(HWND Wnd, int BarKind, int* MinPos, int* MaxPos) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  if (!values) return false;
  if (MinPos) *MinPos = values->Min();
  if (MaxPos) *MaxPos = values->Max();
  return true;
}

bool SetScrollRange(HWND Wnd, int BarKind, int MinPos, int MaxPos, bool) {
  TWinControl* control = nullptr;
  TScrollBarValues* values = Bar(Wnd, BarKind, control);
  if (!values) return false;
  // The page stays, and the position is clamped to the new range, so GetScrollPos may answer
  // differently afterwards.
  values->SetRange(MinPos, MaxPos);
  control->ScrollBarsChanged();
  return true;
}

int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN:
      return Screen()->Width();
    case SM_CYSCREEN:
      return Screen()->Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      // The thumb entries are the least thumb length used in drawing a bar, so a track shorter
      // than 17 pixels shows no thumb.
      return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    default:
      // An index not listed gives 0, which a caller cannot tell from a metric of that size.
      return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

std::int32_t GetWindowLong(HWND Wnd, int Index) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return 0;
  if (Index == GWL_STYLE) {
    DWORD style = control->WindowStyle();
    // Visibility is taken from Showing() at the time of the call. A style with its top bit set,
    // such as WS_POPUP, comes back negative, so cast to DWORD before comparing.
    if (control->Showing()) style |= WS_VISIBLE;
    return static_cast<std::int32_t>(style);
  }
  if (Index == GWL_EXSTYLE) return static_cast<std::int32_t>(control->WindowExStyle());
  return 0;
}

bool GetClientRect(HWND Wnd, TRect* Rect) {
  TWinControl* control = FindControl(Wnd);
  if (!control || !Rect) return false;
  *Rect = control->ClientRect();
  return true;
}

bool GetWindowRect(HWND Wnd, TRect* Rect) {
  TWinControl* control = FindControl(Wnd);
  if (!control || !Rect) return false;
  // Left and Top count from the parent's client area, or from the hosting window's. A control at
  // (10, 20) in a parent whose client area starts at (300, 200) on the screen gives (310, 220).
  // With neither, they are taken as screen coordinates already.
  TPoint origin{control->Left(), control->Top()};
  if (control->Parent()) origin = control->Parent()->ClientToScreen(origin);
  else if (control->HostedInParentWindow()) ClientToScreen(control->ParentWindow(), &origin);
  *Rect = Bounds(origin.X, origin.Y, control->Width(), control->Height());
  return true;
}

namespace {

// Moves a point from a window's client area to the screen (ToScreen) or back: through the
// control for our own windows, by the client origin the window system reports for others.
bool MapClientPoint(HWND Wnd, TPoint* Point, bool ToScreen) {
  if (!Point) return false;
  if (TWinControl* control = FindControl(Wnd)) {
    *Point = ToScreen ? control->ClientToScreen(*Point) : control->ScreenToClient(*Point);
    return true;
  }
  TPoint origin;
  // On failure the caller's point stays as it was. An origin of (300, 200) takes (5, 5) to (305,
  // 205) on the way to the screen, and the sign reverses this on the way back.
  if (!WindowSystem().ForeignClientOrigin(Wnd, origin)) return false;
  const int sign = ToScreen ? 1 : -1;
  *Point = {Point->X + sign * origin.X, Point->Y + sign * origin.Y};
  return true;
}

}  // namespace

bool ClientToScreen(HWND Wnd, TPoint* Point) { return MapClientPoint(Wnd, Point, true); }

bool ScreenToClient(HWND Wnd, TPoint* Point) { return MapClientPoint(Wnd, Point, false); }

// A control hosted in a foreign window has no parent control, so this answers nullptr for it
// rather than the hosting window's handle.
HWND GetParent(HWND Wnd) {
  TWinControl* control = FindControl(Wnd);
  return control && control->Parent() ? control->Parent()->Handle() : nullptr;
}

bool IsWindowVisible(HWND Wnd) {
  TWinControl* control = FindControl(Wnd);
  return control && control->Showing();
}

bool IsWindowEnabled(HWND Wnd) {
  TWinControl* control = FindControl(Wnd);
  return control && control->Enabled();
}

bool EnableWindow(HWND Wnd, bool Enable) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  // Read before SetEnabled, which would overwrite the state to be answered.
  const bool wasDisabled = !control->Enabled();
  control->SetEnabled(Enable);
  return wasDisabled;
}

bool ShowWindow(HWND Wnd, int CmdShow) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  const bool wasVisible = control->Visible();
  // Any command but SW_HIDE just shows the window, those that minimise or maximise included.
  control->SetVisible(CmdShow != SW_HIDE);
  return wasVisible;
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  // Kept values are filled in from the control so that moving and sizing take a single SetBounds
  // call.
  const int left = Flags & SWP_NOMOVE ? control->Left() : X;
  const int top = Flags & SWP_NOMOVE ? control->Top() : Y;
  const int width = Flags & SWP_NOSIZE ? control->Width() : CX;
  const int height = Flags & SWP_NOSIZE ? control->Height() : CY;
  control->SetBounds(left, top, width, height);
  // Other values of InsertAfter leave the stacking order unchanged.
  if (!(Flags & SWP_NOZORDER) && (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST)) control->BringToFront();
  // Runs after SetBounds, so the window appears in its new place. With both flags given, hiding
  // comes last and wins.
  if (Flags & SWP_SHOWWINDOW) control->SetVisible(true);
  if (Flags & SWP_HIDEWINDOW) control->SetVisible(false);
  return true;
}

bool SetWindowRgn(HWND Wnd, const TRegion* Region, bool) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return false;
  control->SetWindowShape(Region ? &Region->ToQRegion() : nullptr);
  return true;
}

bool SystemParametersInfo(UINT Action, UINT, void* Param, UINT) {
  // Other actions answer false and leave Param untouched.
  if (Action != SPI_GETWORKAREA || !Param) return false;
  *static_cast<TRect*>(Param) = Screen()->WorkAreaRect();
  return true;
}

HWND WindowFromPoint(TPoint Point) { return Input().WindowFromPoint(Point); }

bool GetCursorPos(TPoint* Point) {
  if (!Point) return false;
  *Point = Input().CursorPos();
  return true;
}

bool SetCursorPos(int X, int Y) {
  Input().SetCursorPos({X, Y});
  return true;
}

std::int16_t GetKeyState(int VirtKey) {
  // Built unsigned and then cast, so a key that is down gives a negative result: down and toggled
  // is 0x8001, or -32767. Testing for less than zero is enough to see whether it is down.
  std::uint16_t state = 0;
  if (Input().KeyDown(VirtKey)) state |= 0x8000;
  if (Input().KeyToggled(VirtKey)) state |= 0x0001;
  return static_cast<std::int16_t>(state);
}

std::int16_t GetAsyncKeyState(int VirtKey) {
  return static_cast<std::int16_t>(Input().KeyDown(VirtKey) ? 0x8000 : 0);
}

HWND GetFocus() { return Input().Focus(); }

HWND GetActiveWindow() {
  // The active window is not stored but derived from the focus, by climbing from the focused
  // control to its outermost parent. Moving the focus to another top-level window therefore
  // changes the answer.
  TWinControl* root = FindControl(GetFocus());
  if (!root) return nullptr;
  while (root->Parent()) root = root->Parent();
  return root->HostedInParentWindow() ? nullptr : root->Handle();
}

HWND SetActiveWindow(HWND Wnd) {
  // Must be read before the focus moves, since it depends on the focus.
  const HWND previous = GetActiveWindow();
  TWinControl* window = FindControl(Wnd);
  // A window that cannot become active leaves the focus alone, and the answer looks the same as on
  // success; call GetActiveWindow to learn whether the switch happened.
  if (!window || window->Parent() || window->HostedInParentWindow() || !window->Showing() || !window->Enabled())
    return previous;
  if (auto* form = dynamic_cast<TCustomForm*>(window)) form->SetFocus();
  else SetFocus(Wnd);
  return previous;
}
HWND SetFocus(HWND Wnd) { return Input().SetFocus(Wnd); }
HWND GetCapture() { return Input().Capture(); }
HWND SetCapture(HWND Wnd) { return Input().SetCapture(Wnd); }

bool ReleaseCapture() {
  Input().ReleaseCapture();
  return true;
}

HCURSOR SetCursor(HCURSOR Cursor) { return Input().SetCursor(Cursor); }
HCURSOR GetCursor() { return Input().Cursor(); }

}  // namespace qel
