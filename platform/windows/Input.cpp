/*
 * Turns mouse, wheel, key and committed-text input into window messages, around one shared record
 * of held keys, focus, capture, cursors and top-level order. A mouse move or button goes to a
 * running scroll-bar track if there is one, else to the capture window or the deepest window hit.
 * A key goes to a drag's window if there is one, else to the focused window, after shortcuts and
 * dialog keys have had their turn. Handlers run inside Send and can change this record, so state
 * is mostly stored before a send and checked again after it. WindowDestroyed and ControlDestroyed
 * must be told what goes away, because raw handles and pointers are kept.
 */
#include "platform/windows/Input.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "platform/windows/Clock.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {

// Bit 29 of a key message's LPARAM says that Alt is held.
constexpr LPARAM AltMask = 0x20000000;
// Bits 30 and 31 are both set in a key-up message: the key was down before, and it is being
// released.
constexpr LPARAM KeyUpFlags = LPARAM(0xC0000000u);
// Non-client mouse messages are their client twins moved down by this much.
constexpr UINT NonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

// Relies on the codes for Left, Up, Right and Down being consecutive.
bool IsArrow(WORD vk) { return vk >= VK_LEFT && vk <= VK_DOWN; }

// The characters a key gives on a US keyboard layout.
QString TranslateKey(WORD vk, bool shift, bool ctrl, bool capsLock) {
  // Letter keys have the code of their capital letter, so vk serves as the character too.
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives a control character whatever Shift is: Ctrl+A gives 1 and Ctrl+Z
    // gives 26.
    if (ctrl) return QString(QChar(char16_t(vk - 'A' + 1)));
    // Shift and Caps Lock cancel each other, so both together give a small letter.
    const bool upper = shift != capsLock;
    return QString(QChar(char16_t(upper ? vk : vk + ('a' - 'A'))));
  }
  // With Ctrl held, a key that is no letter gives no text, so Key sends no character message for
  // it.
  if (ctrl) return {};
  if (vk >= '0' && vk <= '9') {
    // Indexed by the digit, so it starts with the character above 0: Shift+1 takes index 1, the
    // exclamation mark.
    static const char16_t shifted[] = u")!@#$%^&*(";
    return QString(QChar(shift ? shifted[vk - '0'] : char16_t(vk)));
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar(char16_t('0' + vk - VK_NUMPAD0)));
  struct Pair {
    WORD vk;
    char16_t plain;
    char16_t shifted;
  };
  static const Pair pairs[] = {
      {VK_SPACE, u' ', u' '},       {VK_RETURN, u'\r', u'\r'},   {VK_TAB, u'\t', u'\t'},
      {VK_BACK, u'\b', u'\b'},      {VK_ESCAPE, 0x1B, 0x1B},     {VK_MULTIPLY, u'*', u'*'},
      {VK_ADD, u'+', u'+'},         {VK_SUBTRACT, u'-', u'-'},   {VK_DECIMAL, u'.', u'.'},
      {VK_DIVIDE, u'/', u'/'},      {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'},
      {VK_OEM_COMMA, u',', u'<'},   {VK_OEM_MINUS, u'-', u'_'},  {VK_OEM_PERIOD, u'.', u'>'},
      {VK_OEM_2, u'/', u'?'},       {VK_OEM_3, u'`', u'~'},      {VK_OEM_4, u'[', u'{'},
      {VK_OEM_5, u'\\', u'|'},      {VK_OEM_6, u']', u'}'},      {VK_OEM_7, u'\'', u'"'},
  };
  for (const Pair& p : pairs) {
    if (p.vk == vk) return QString(QChar(shift ? p.shifted : p.plain));
  }
  // Keys without a row, such as arrows and function keys, produce no text.
  return {};
}

TRect ScreenWindowRect(TWinControl* w) {
  TRect r;
  GetWindowRect(w->Handle(), &r);
  return r;
}

// The deepest window under a screen point inside w whose hit test does not let the mouse pass
// through, with its hit-test answer; nullptr when w and its children all let it pass.
HWND HitWindow(TWinControl* w, TPoint screen, LRESULT& hit) {
  // Goes from the last child to the first, so where children overlap the later one wins.
  for (int i = w->ControlCount() - 1; i >= 0; --i) {
    auto* child = dynamic_cast<TWinControl*>(w->Controls(i));
    if (!child || !child->Showing() || !child->Enabled() || !child->HandleAllocated()) continue;
    if (!PtInRect(ScreenWindowRect(child), screen)) continue;
    // A child that lets the mouse pass gives nullptr, so the search goes on with the siblings
    // before it and ends with w itself.
    if (const HWND found = HitWindow(child, screen, hit)) return found;
  }
  // Each window asked overwrites hit, and the search stops at the first one that accepts, so hit
  // ends up as the answer of the window returned.
  hit = WindowSystem().Send(w->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
  return hit == HTTRANSPARENT ? nullptr : w->Handle();
}

}  // namespace

TInputState& Input() {
  static TInputState state;
  return state;
}

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState shift;
  if (Keys & MK_SHIFT) shift.Include(ssShift);
  if (Keys & MK_CONTROL) shift.Include(ssCtrl);
  if (Keys & MK_LBUTTON) shift.Include(ssLeft);
  if (Keys & MK_RBUTTON) shift.Include(ssRight);
  if (Keys & MK_MBUTTON) shift.Include(ssMiddle);
  // The MK_ flags have no bit for Alt, so it is read from the key state instead.
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  return shift;
}

// ---------------------------------------------------------------------------------------------
// Key and button state

bool TInputState::KeyDown(int VirtKey) const {
  auto it = down_.find(VirtKey);
  return it != down_.end() && it->second;
}

bool TInputState::KeyToggled(int VirtKey) const {
  auto it = toggled_.find(VirtKey);
  return it != toggled_.end() && it->second;
}

void TInputState::SetKeyState(int VirtKey, bool Down) {
  // Only a change from up to down flips the toggle, so the repeated downs of a held key count
  // once: down, down, up flips Caps Lock one time. This has to come before down_ is written, as
  // KeyDown reads the old state.
  if (Down && !KeyDown(VirtKey)) toggled_[VirtKey] = !KeyToggled(VirtKey);
  down_[VirtKey] = Down;
}

TShiftState TInputState::Shift() const {
  TShiftState shift = KeysToShiftState(MouseKeys());
  return shift;
}

WPARAM TInputState::MouseKeys() const {
  WPARAM keys = 0;
  if (KeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (KeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (KeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (KeyDown(VK_SHIFT)) keys |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

// ---------------------------------------------------------------------------------------------
// Focus, capture, cursor

HWND TInputState::SetFocus(HWND Wnd) {
  // A handle that no longer exists leaves the focus alone. The nullptr returned here looks the
  // same as the answer when no window had the focus.
  if (Wnd && !WindowSystem().Exists(Wnd)) return nullptr;
  const HWND previous = focus_;
  if (Wnd == previous) return previous;
  // Stored before the messages go out, so that a handler asking for the focus sees the new window.
  focus_ = Wnd;
  if (previous) WindowSystem().Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere. The nested call has then sent its
  // own messages, and Wnd must not be told that it has the focus.
  if (Wnd && focus_ == Wnd) WindowSystem().Send(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  HostInputMethodChanged();
  return previous;
}

HWND TInputState::SetCapture(HWND Wnd) {
  const HWND previous = capture_;
  capture_ = Wnd;
  // A plain capture ends a drag's hold on the keys.
  dragCapture_ = nullptr;
  // The window's own control is the default; SetCaptureControl puts a more exact one in its place
  // afterwards.
  captureControl_ = FindControl(Wnd);
  // Capturing the same window again sends nothing, as it loses nothing.
  if (previous && previous != Wnd)
    WindowSystem().Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
  return previous;
}

void TInputState::SetDragCapture(HWND Wnd) {
  SetCapture(Wnd);
  // Must follow SetCapture, which clears dragCapture_.
  dragCapture_ = Wnd;
}

void TInputState::ReleaseCapture() {
  // The fields are cleared before the message, so a handler that calls ReleaseCapture again finds
  // no capture and sends no second message.
  const HWND previous = capture_;
  capture_ = nullptr;
  dragCapture_ = nullptr;
  captureControl_ = nullptr;
  if (previous) WindowSystem().Send(previous, WM_CAPTURECHANGED, 0, 0);
}

void TInputState::SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  if (!Control) return;
  if (auto* win = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(win->Handle());
  } else if (Control->Parent()) {
    // A control that is no window has no handle of its own, so its parent's window takes the
    // capture for it. Without a parent the capture just stays released.
    SetCapture(Control->Parent()->Handle());
  } else {
    return;
  }
  // Comes last because both ReleaseCapture and SetCapture overwrite captureControl_.
  captureControl_ = Control;
}

HCURSOR TInputState::SetCursor(HCURSOR Cursor) {
  const HCURSOR previous = cursor_;
  cursor_ = Cursor;
  // cursorWindow_ is set only while MouseTarget sends WM_SETCURSOR. A cursor set at another time
  // becomes the current one but is not remembered for a window.
  if (cursorWindow_) windowCursors_[cursorWindow_] = Cursor;
  return previous;
}

HCURSOR TInputState::WindowCursor(HWND Wnd) const {
  auto it = windowCursors_.find(Wnd);
  return it == windowCursors_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Top-level windows

void TInputState::TopLevelShowing(TWinControl* Window, bool Showing) {
  // Erasing first keeps each window in the list once and makes a second showing move it to the
  // top.
  std::erase(topLevels_, Window);
  if (!Showing) return;
  topLevels_.push_back(Window);
  RaiseOwned(Window);
}

// An owned window stays above its owner: the windows Owner owns come up above it, in the order
// they had, each with the windows it owns in turn.
void TInputState::RaiseOwned(TWinControl* Owner) {
  // Owned windows are matched by their owner's handle, so an owner without one has nothing to
  // raise.
  if (!Owner->HandleAllocated()) return;
  // Collected before the list is reordered, since erasing and appending would upset a loop over
  // topLevels_. With the order A, B, C and B owned by A, showing A again first gives B, C, A and
  // then C, A, B.
  std::vector<TWinControl*> owned;
  for (TWinControl* window : topLevels_)
    if (window != Owner && window->ParentWindow() == Owner->Handle()) owned.push_back(window);
  for (TWinControl* window : owned) {
    std::erase(topLevels_, window);
    topLevels_.push_back(window);
    RaiseOwned(window);
  }
}

void TInputState::BringToTop(TWinControl* Window) {
  // Raising must not list a window that does not show.
  if (std::find(topLevels_.begin(), topLevels_.end(), Window) == topLevels_.end()) return;
  TopLevelShowing(Window, true);
}

// HitTest is written only when a window is found, so a caller has to give it a starting value.
HWND TInputState::WindowFromPoint(TPoint ScreenPos, LRESULT* HitTest) const {
  LRESULT hit = HTNOWHERE;
  for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
    TWinControl* top = *it;
    if (!top->Enabled() || !top->HandleAllocated() || !PtInRect(ScreenWindowRect(top), ScreenPos)) continue;
    // A top-level window that lets the mouse pass everywhere at this point leaves it to the next
    // one below.
    if (const HWND found = HitWindow(top, ScreenPos, hit)) {
      if (HitTest) *HitTest = hit;
      return found;
    }
  }
  return nullptr;
}

void TInputState::WindowDestroyed(HWND Wnd) {
  // References are dropped without WM_KILLFOCUS or WM_CAPTURECHANGED, as the window that would
  // receive them is going away.
  if (focus_ == Wnd) focus_ = nullptr;
  if (capture_ == Wnd) {
    capture_ = nullptr;
    dragCapture_ = nullptr;
    captureControl_ = nullptr;
  }
  if (cursorWindow_ == Wnd) cursorWindow_ = nullptr;
  if (lastClick_.Wnd == Wnd) lastClick_ = LastClick();
  // EndScrollTrack also kills the repeat timer, which would otherwise keep ticking for a window
  // that is gone.
  if (scrollTrack_.Wnd == Wnd) EndScrollTrack();
  windowCursors_.erase(Wnd);
}

void TInputState::ControlDestroyed(TControl* Control) {
  // Only the control is forgotten here; capture_ stays, because the capture belongs to a window,
  // which may be the control's parent.
  if (captureControl_ == Control) captureControl_ = nullptr;
  if (mouseControl_ == Control) mouseControl_ = nullptr;
  // Compared as base-class pointers, so a control that is no top-level window matches nothing.
  std::erase(topLevels_, Control);
}

void TInputState::Reset() {
  // Keys go first, so that handlers of the focus and capture messages below find none held.
  down_.clear();
  toggled_.clear();
  if (focus_) SetFocus(nullptr);
  if (capture_) ReleaseCapture();
  lastClick_ = LastClick();
  EndScrollTrack();
  cursorPos_ = {};
}

// ---------------------------------------------------------------------------------------------
// Mouse

HWND TInputState::MouseTarget(TPoint ScreenPos, UINT Msg, LRESULT& HitTest) {
  // The capture window gets the mouse wherever it is, as client input, and is not asked for a
  // cursor.
  if (capture_) {
    HitTest = HTCLIENT;
    return capture_;
  }
  const HWND wnd = WindowFromPoint(ScreenPos, &HitTest);
  if (!wnd) return nullptr;
  // Set just around the send, so that a SetCursor call made by the handler is filed under this
  // window.
  cursorWindow_ = wnd;
  WindowSystem().Send(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(int(HitTest), int(Msg)));
  cursorWindow_ = nullptr;
  return wnd;
}

void TInputState::UpdateMouseControl(HWND Target, TPoint ScreenPos) {
  TControl* control = nullptr;
  if (TWinControl* win = FindControl(Target)) {
    control = win->ControlAtPos(win->ScreenToClient(ScreenPos), false);
    // Where ControlAtPos finds nothing inside the window, the window itself is the control under
    // the mouse.
    if (!control) control = win;
  }
  if (control == mouseControl_) return;
  TControl* previous = mouseControl_;
  // Stored before the messages: if the leave handler destroys the new control, ControlDestroyed
  // clears this field, and the check before CM_MOUSEENTER then keeps the dead pointer from being
  // used.
  mouseControl_ = control;
  if (previous) previous->Perform(CM_MOUSELEAVE, 0, 0);
  if (control && mouseControl_ == control) control->Perform(CM_MOUSEENTER, 0, 0);
}

void TInputState::SendMouse(HWND Target, UINT ClientMsg, LRESULT HitTest, TPoint ScreenPos) {
  // Client messages carry client coordinates and the key flags; non-client ones carry screen
  // coordinates and the hit-test code.
  if (HitTest == HTCLIENT) {
    TPoint client = ScreenPos;
    ScreenToClient(Target, &client);
    WindowSystem().Send(Target, ClientMsg, MouseKeys(), MAKELPARAM(client.X, client.Y));
  } else {
    // With the Win32 values the offset is 0x200 - 0xA0 = 0x160, so WM_LBUTTONDOWN, 0x201, becomes
    // WM_NCLBUTTONDOWN, 0xA1.
    WindowSystem().Send(Target, ClientMsg - NonClientOffset, WPARAM(HitTest), MAKELPARAM(ScreenPos.X, ScreenPos.Y));
  }
}

void TInputState::MouseMove(TPoint ScreenPos) {
  cursorPos_ = ScreenPos;
  // While a scroll bar is tracked, no window gets a mouse move.
  if (scrollTrack_.Wnd) {
    TrackScrollBar(ScreenPos, false);
    return;
  }
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(ScreenPos, WM_MOUSEMOVE, hit);
  // During a capture the control under the mouse stays as it was, so there are no enter or leave
  // messages and no hints.
  if (!capture_) {
    UpdateMouseControl(target, ScreenPos);
    Application()->HintMouseMessage(mouseControl_, ScreenPos);
  }
  if (target) SendMouse(target, WM_MOUSEMOVE, hit, ScreenPos);
}

bool TInputState::IsDoubleClick(HWND Target, TMouseButton Button, TPoint ScreenPos) {
  // Each call changes lastClick_, so it has to be called exactly once for a press.
  const std::int64_t now = VirtualClock::Now();
  // The limits are half the system's width and height to each side: with a width of 4, the second
  // press may be up to 2 pixels left or right of the first. A press that fails a test becomes the
  // new first press.
  const bool within = lastClick_.Valid && lastClick_.Wnd == Target && lastClick_.Button == Button &&
                      now - lastClick_.Time <= GetDoubleClickTime() &&
                      std::abs(ScreenPos.X - lastClick_.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(ScreenPos.Y - lastClick_.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // A third press starts counting anew, so it is a single press again.
  if (within) lastClick_ = LastClick();
  else lastClick_ = {Target, Button, ScreenPos, now, true};
  return within;
}

void TInputState::MouseButton(TPoint ScreenPos, TMouseButton Button, bool Down) {
  // Both tables are indexed by Button, so their order has to match the values of TMouseButton.
  static const int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static const UINT downMsgs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  cursorPos_ = ScreenPos;
  // Done before anything is sent, so the flags of a press already include its button and those of
  // a release no longer do.
  SetKeyState(keys[Button], Down);
  // A track ends only with the left button's release. Other buttons change the key state but reach
  // no window.
  if (scrollTrack_.Wnd) {
    if (!Down && Button == mbLeft) TrackScrollBar(ScreenPos, true);
    return;
  }
  if (Down) Application()->CancelHint();
  // The down, up and double-click messages of a button have consecutive numbers: 0x201, 0x202 and
  // 0x203 for the left one.
  UINT msg = Down ? downMsgs[Button] : downMsgs[Button] + 1;
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(ScreenPos, msg, hit);
  if (!target) return;
  if (Down) {
    if (TWinControl* win = FindControl(target)) {
      // A press anywhere inside a top-level window raises that window.
      const TWinControl* top = win;
      while (top->Parent()) top = top->Parent();
      BringToTop(const_cast<TWinControl*>(top));
      // Asked for before the class style is looked at, so that a press is recorded even on a
      // window that takes no double clicks.
      const bool doubleClick = IsDoubleClick(target, Button, ScreenPos);
      // Without CS_DBLCLKS the second press arrives as an ordinary button-down.
      if (doubleClick && (win->WindowClassStyle() & CS_DBLCLKS)) msg = downMsgs[Button] + 2;
    }
  }
  SendMouse(target, msg, hit, ScreenPos);
}

void TInputState::MouseWheel(TPoint ScreenPos, int Delta) {
  cursorPos_ = ScreenPos;
  // The wheel follows the focus and not the pointer; the window under the pointer gets it only
  // when nothing has the focus.
  HWND target = focus_ ? focus_ : WindowFromPoint(ScreenPos);
  if (!target) return;
  WindowSystem().Send(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeys()), Delta), MAKELPARAM(ScreenPos.X, ScreenPos.Y));
}

// ---------------------------------------------------------------------------------------------
// Scroll bars under the mouse: the window system's own tracking of arrows, pages and thumb.

namespace {

// A held arrow or page area steps again after this pause, then at this interval.
constexpr UINT ScrollRepeatDelay = 200;
constexpr UINT ScrollRepeatInterval = 50;

// The part of a window's scroll bar at a screen point, with the bar's geometry.
struct ScrollBarPart {
  int Code = SB_ENDSCROLL;  // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN or SB_THUMBTRACK
  int Along = 0;            // the point's distance from the bar's start
  // Counted from the bar's start like Along, so it includes the first arrow button.
  int ThumbStart = 0;
  int Button = 0;
  // The room between the two arrow buttons.
  int TrackLength = 0;
  int ThumbLength = 0;
};

ScrollBarPart PartAt(TWinControl& win, int Bar, TPoint ScreenPos) {
  const bool vertical = Bar == SB_VERT;
  const TPoint origin = win.ClientOrigin();
  // The bar is measured by the client area's origin and length, so it is taken to run exactly
  // beside that area.
  const int length = vertical ? win.ClientHeight() : win.ClientWidth();
  ScrollBarPart part;
  part.Along = vertical ? ScreenPos.Y - origin.Y : ScreenPos.X - origin.X;
  part.Button = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  part.TrackLength = length - 2 * part.Button;
  int thumbOffset = 0;
  win.ScrollBarValues(Bar).Thumb(part.TrackLength, GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB), length,
                                 thumbOffset, part.ThumbLength);
  part.ThumbStart = part.Button + thumbOffset;
  // For a length of 200, buttons of 17 and a thumb 30 long at offset 40, the thumb covers 57 to
  // 86. So 10 is the first arrow, 60 the thumb, 90 the page after it, and 183 onwards the last
  // arrow. With a thumb length of 0 the track is all page area. The horizontal codes have the same
  // values as these vertical ones.
  if (part.Along < part.Button) part.Code = SB_LINEUP;
  else if (part.Along >= length - part.Button) part.Code = SB_LINEDOWN;
  else if (part.ThumbLength > 0 && part.Along >= part.ThumbStart && part.Along < part.ThumbStart + part.ThumbLength)
    part.Code = SB_THUMBTRACK;
  else part.Code = part.Along < part.ThumbStart ? SB_PAGEUP : SB_PAGEDOWN;
  return part;
}

}  // namespace

void TInputState::StartScrollBarAction(HWND Wnd, int Bar, TPoint ScreenPos) {
  TWinControl* win = FindControl(Wnd);
  if (!win) return;
  const ScrollBarPart part = PartAt(*win, Bar, ScreenPos);
  // Stored before the first message, so that a handler which destroys the window also ends this
  // track. Grab keeps the thumb from jumping: a press at 60 on a thumb that starts at 57 gives 3.
  scrollTrack_ = {Wnd, Bar, part.Code, part.Along - part.ThumbStart, part.Button, part.TrackLength, part.ThumbLength};
  // Pressing the thumb sends nothing yet; TrackScrollBar reports its position on moves and on the
  // release.
  if (part.Code == SB_THUMBTRACK) return;
  WindowSystem().Send(Wnd, Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, WPARAM(part.Code), 0);
  // The handler may have ended the track, and a timer started then would have no track to stop it.
  if (scrollTrack_.Wnd == Wnd)
    scrollTrack_.RepeatTimer = WindowSystem().SetTimer(nullptr, 0, ScrollRepeatDelay, ScrollRepeatTimer);
}

// Steps again while the pointer stays on the part pressed: a page area stops once the thumb
// has reached the pointer, and an arrow or page waits while the pointer is elsewhere.
void TInputState::ScrollRepeatTimer(HWND, UINT, std::uintptr_t Id, DWORD) {
  TInputState& input = Input();
  ScrollTrack& track = input.scrollTrack_;
  // Ignores a tick from a timer that has since been replaced or ended.
  if (Id != track.RepeatTimer) return;
  // The first tick swaps the long pause for the short interval: a held arrow steps at the press,
  // then after about 200, 250 and 300 ms.
  if (!track.Repeating) {
    WindowSystem().KillTimer(nullptr, Id);
    track.RepeatTimer = WindowSystem().SetTimer(nullptr, 0, ScrollRepeatInterval, ScrollRepeatTimer);
    track.Repeating = true;
  }
  TWinControl* win = FindControl(track.Wnd);
  if (!win) return;
  const TPoint pos = input.cursorPos_;
  // PartAt measures only along the bar, so the window is asked whether the pointer is on the bar
  // at all. When it is not, the timer runs on and stepping resumes once the pointer is back.
  const LRESULT onBar = WindowSystem().Send(track.Wnd, WM_NCHITTEST, 0, MAKELPARAM(pos.X, pos.Y));
  if (onBar != (track.Bar == SB_VERT ? HTVSCROLL : HTHSCROLL) || PartAt(*win, track.Bar, pos).Code != track.Code) return;
  WindowSystem().Send(track.Wnd, track.Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, WPARAM(track.Code), 0);
}

void TInputState::EndScrollTrack() {
  // The timer's id is kept in the record, so it has to be killed before the record is reset.
  // Calling this with no track running does no harm.
  if (scrollTrack_.RepeatTimer) WindowSystem().KillTimer(nullptr, scrollTrack_.RepeatTimer);
  scrollTrack_ = ScrollTrack();
}

void TInputState::TrackScrollBar(TPoint ScreenPos, bool Released) {
  // A copy, because a handler called below may reset scrollTrack_.
  const ScrollTrack track = scrollTrack_;
  TWinControl* win = FindControl(track.Wnd);
  const UINT msg = track.Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  if (!win) {
    EndScrollTrack();
    return;
  }
  TScrollBarValues& values = win->ScrollBarValues(track.Bar);
  if (track.Code == SB_THUMBTRACK) {
    const TPoint origin = win->ClientOrigin();
    const int along = track.Bar == SB_VERT ? ScreenPos.Y - origin.Y : ScreenPos.X - origin.X;
    // Takes the grab and the first button off to get the thumb's offset in the track: with a grab
    // of 3 and a button of 17, a pointer at 60 gives 40 and one at 70 gives 50.
    const int pos = values.PosFromThumb(along - track.Grab - track.Button, track.TrackLength, track.ThumbLength);
    if (!Released) {
      values.Track(pos);
      win->ScrollBarsChanged();
      // The message has room for only the low 16 bits of pos; Track is given the whole value.
      WindowSystem().Send(track.Wnd, msg, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
      return;
    }
    values.Track(pos);
    WindowSystem().Send(track.Wnd, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
    values.EndTrack();
  }
  // Moves do nothing for a held arrow or page, which ScrollRepeatTimer steps on its own.
  if (!Released) return;
  // Ended before SB_ENDSCROLL goes out, so its handler runs with no track and no timer.
  EndScrollTrack();
  WindowSystem().Send(track.Wnd, msg, WPARAM(SB_ENDSCROLL), 0);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TInputState::Key(WORD VirtKey, bool Down, const QString& Text, bool UseText) {
  SetKeyState(VirtKey, Down);
  // A drag sees plain key messages only: no shortcuts, no dialog keys and no characters.
  if (dragCapture_) {
    WindowSystem().Send(dragCapture_, Down ? WM_KEYDOWN : WM_KEYUP, VirtKey, Down ? 1 : 1 | KeyUpFlags);
    return;
  }
  const HWND target = focus_;
  if (!target) return;
  // Read after SetKeyState, so a press of Alt itself already counts as held and goes out as
  // WM_SYSKEYDOWN.
  const bool alt = KeyDown(VK_MENU);
  const bool ctrl = KeyDown(VK_CONTROL);
  // Ctrl and Alt together are what AltGr gives on many keyboards, so they count as ordinary typing
  // and not as a system key.
  const bool system = (alt && !ctrl) || VirtKey == VK_F10;
  // The 1 is the repeat count in the low word.
  const LPARAM data = 1 | (alt ? AltMask : 0);
  if (Down) Application()->CancelHint();
  if (!Down) {
    WindowSystem().Send(target, system ? WM_SYSKEYUP : WM_KEYUP, VirtKey, data | KeyUpFlags);
    return;
  }
  // The order decides who gets the key: shortcuts, then Tab and arrows, then Enter and Esc, then
  // the window. A key taken on the way sends neither a key-down nor characters, though its key-up
  // still goes to the focused window.
  if (ShortCutKey(target, VirtKey)) return;
  if ((VirtKey == VK_TAB || IsArrow(VirtKey)) && DialogNavigation(target, VirtKey)) return;
  if ((VirtKey == VK_RETURN || VirtKey == VK_ESCAPE) && !alt && !ctrl && DialogKey(target, VirtKey)) return;
  WindowSystem().Send(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, VirtKey, data);
  // UseText decides, and not whether Text is empty: with UseText set and an empty Text, no
  // character is sent.
  const QString text = UseText ? Text : TranslateKey(VirtKey, KeyDown(VK_SHIFT), ctrl, KeyToggled(VK_CAPITAL));
  for (QChar unit : text) {
    // The handler of the key-down or of an earlier character may have destroyed the window.
    if (!WindowSystem().Exists(target)) break;
    WindowSystem().Send(target, system ? WM_SYSCHAR : WM_CHAR, unit.unicode(), data);
  }
}

// A key that is a shortcut of the form goes to its menu before the focused control sees it.
bool TInputState::ShortCutKey(HWND Target, WORD VirtKey) {
  if (VirtKey == VK_SHIFT || VirtKey == VK_CONTROL || VirtKey == VK_MENU) return false;
  TCustomForm* form = GetParentForm(FindControl(Target));
  if (!form) return false;
  // Built from the keys alone, since Shift() would add held mouse buttons and spoil the
  // comparison.
  TShiftState shift;
  if (KeyDown(VK_SHIFT)) shift.Include(ssShift);
  if (KeyDown(VK_CONTROL)) shift.Include(ssCtrl);
  if (KeyDown(VK_MENU)) shift.Include(ssAlt);
  return form->IsShortCut(VirtKey, shift);
}

bool TInputState::DialogNavigation(HWND Target, WORD VirtKey) {
  TWinControl* control = FindControl(Target);
  TCustomForm* form = GetParentForm(control);
  // With the form itself focused there is no control to move on from, so the key is delivered
  // normally.
  if (!control || !form || control == form) return false;
  // A part of a control (a combo's edit part) moves on as the control the form holds focused.
  if (TWinControl* active = form->ActiveControl(); active && active != control && active->ContainsControl(control))
    control = active;
  // The focused window is asked, even when control now stands for the larger control around it.
  const LRESULT code = WindowSystem().Send(Target, WM_GETDLGCODE, VirtKey, 0);
  if (code & DLGC_WANTALLKEYS) return false;
  if (VirtKey == VK_TAB) {
    if (code & DLGC_WANTTAB) return false;
    form->SelectNext(control, !KeyDown(VK_SHIFT), true);
    return true;
  }
  if (code & DLGC_WANTARROWS) return false;
  // Right and Down go forward, Left and Up go back, among the controls of the same parent.
  if (control->Parent()) control->Parent()->SelectNext(control, VirtKey == VK_RIGHT || VirtKey == VK_DOWN, false);
  return true;
}

bool TInputState::DialogKey(HWND Target, WORD VirtKey) {
  TWinControl* control = FindControl(Target);
  TCustomForm* form = GetParentForm(control);
  if (!form || (WindowSystem().Send(Target, WM_GETDLGCODE, VirtKey, 0) & DLGC_WANTALLKEYS)) return false;
  // Zero means that nobody took the key, and Key then delivers it to the window.
  return form->Perform(CM_DIALOGKEY, VirtKey, 0) != 0;
}

void TInputState::Commit(const QString& Text) {
  // Fixed at the start, so all the text goes to one window even if a handler moves the focus
  // midway.
  const HWND target = focus_;
  for (QChar unit : Text) {
    if (!WindowSystem().Exists(target)) break;
    WindowSystem().Send(target, WM_CHAR, unit.unicode(), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Cursors

namespace {

// An image cursor keeps Standard at crNone, which is how DestroyCursor and CursorImage recognise
// it; Image and HotSpot are filled only for those.
struct CursorEntry {
  TCursor Standard = crNone;
  QImage Image;
  TPoint HotSpot;
};

// Handles are made-up numbers and not pointers to anything: 0x2000, then 0x2004, and so on. The
// counter only grows, so a destroyed cursor's handle is not given out again.
struct CursorTable {
  std::map<HCURSOR, CursorEntry> entries;
  // One handle for each standard id, so loading an id twice gives the same handle.
  std::map<TCursor, HCURSOR> standard;
  std::uintptr_t next = 0x2000;
  HCURSOR Add(CursorEntry entry) {
    const HCURSOR handle = reinterpret_cast<HCURSOR>(next);
    next += 4;
    entries.emplace(handle, std::move(entry));
    return handle;
  }
};

CursorTable& Cursors() {
  static CursorTable table;
  return table;
}

}  // namespace

HCURSOR LoadStandardCursor(TCursor Id) {
  // Ids run downwards from crDefault to crSizeAll, hence the comparisons that look reversed. -5
  // lies in that range but has no cursor here.
  if (Id > crDefault || Id < crSizeAll || Id == -5) return nullptr;
  CursorTable& table = Cursors();
  auto it = table.standard.find(Id);
  if (it != table.standard.end()) return it->second;
  CursorEntry entry;
  entry.Standard = Id;
  return table.standard[Id] = table.Add(entry);
}

// Each call makes a new handle, even for the same image, and its entry stays until DestroyCursor.
HCURSOR CreateImageCursor(const QImage& Image, TPoint HotSpot) {
  CursorEntry entry;
  entry.Image = Image;
  entry.HotSpot = HotSpot;
  return Cursors().Add(entry);
}

void DestroyCursor(HCURSOR Cursor) {
  CursorTable& table = Cursors();
  auto it = table.entries.find(Cursor);
  // Standard cursors stay, because the standard map would go on handing out their handles. An
  // unknown handle is ignored.
  if (it == table.entries.end() || it->second.Standard != crNone) return;
  table.entries.erase(it);
}

// crNone is the answer both for an unknown handle and for an image cursor; CursorImage tells the
// two apart.
TCursor StandardCursorId(HCURSOR Cursor) {
  auto it = Cursors().entries.find(Cursor);
  return it == Cursors().entries.end() ? crNone : it->second.Standard;
}

bool CursorImage(HCURSOR Cursor, QImage& Image, TPoint& HotSpot) {
  auto it = Cursors().entries.find(Cursor);
  // On false, Image and HotSpot are left as they were.
  if (it == Cursors().entries.end() || it->second.Standard != crNone) return false;
  Image = it->second.Image;
  HotSpot = it->second.HotSpot;
  return true;
}

}  // namespace qel
