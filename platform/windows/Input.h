#pragma once
// Input as the window system delivers it: the mouse position and buttons, the keys held, the
// focus, the capture, the cursor, and the routing of real or synthesised input to windows as
// messages. The Qt windows of the real path and the test harness both feed input through here.
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Messages.h"

namespace qel {

class TInputState {
 public:
  // Delivery of input at screen points.
  void MouseMove(TPoint ScreenPos);
  void MouseButton(TPoint ScreenPos, TMouseButton Button, bool Down);
  void MouseWheel(TPoint ScreenPos, int Delta);
  // A key goes down or up; a key down that produces text also delivers WM_CHAR for each
  // UTF-16 unit of Text (an empty Text gives the characters of the US keyboard layout).
  void Key(WORD VirtKey, bool Down, const QString& Text = QString(), bool UseText = false);
  // A left press on a scroll bar of Wnd: an arrow or the page area sends its scroll message,
  // and again while it is held, the thumb starts tracking; the release ends with SB_ENDSCROLL.
  void StartScrollBarAction(HWND Wnd, int Bar, TPoint ScreenPos);
  // Committed text that no key produced (an input method): WM_CHAR per UTF-16 unit.
  void Commit(const QString& Text);

  TPoint CursorPos() const { return cursorPos_; }
  void SetCursorPos(TPoint P) { cursorPos_ = P; }
  bool KeyDown(int VirtKey) const;
  // Sets a key's state without delivering anything (the real path mirrors Qt's modifiers).
  void SetKeyState(int VirtKey, bool Down);
  bool KeyToggled(int VirtKey) const;
  // The shift state of the keys and buttons held now.
  TShiftState Shift() const;
  WPARAM MouseKeys() const;

  HWND Focus() const { return focus_; }
  HWND SetFocus(HWND Wnd);
  HWND Capture() const { return capture_; }
  HWND SetCapture(HWND Wnd);
  void ReleaseCapture();
  TControl* CaptureControl() const { return captureControl_; }
  void SetCaptureControl(TControl* Control);
  // A drag's window takes the capture, and the keys with it, until the capture is released
  // (Esc reaches the drag, wherever the focus is).
  void SetDragCapture(HWND Wnd);

  HCURSOR Cursor() const { return cursor_; }
  HCURSOR SetCursor(HCURSOR Cursor);
  // The cursor last set while the mouse was over Wnd.
  HCURSOR WindowCursor(HWND Wnd) const;
  TControl* MouseControl() const { return mouseControl_; }

  // Top-level windows that show, the topmost last. A window that comes to the top brings the
  // windows it owns (those whose ParentWindow it is) along above it.
  const std::vector<TWinControl*>& TopLevels() const { return topLevels_; }
  void TopLevelShowing(TWinControl* Window, bool Showing);
  void BringToTop(TWinControl* Window);
  // The deepest enabled window at a screen point that does not let the mouse pass through
  // (asking WM_NCHITTEST on the way), with its hit-test answer.
  HWND WindowFromPoint(TPoint ScreenPos, LRESULT* HitTest = nullptr) const;

  // Forgets every reference to a window or control that goes away.
  void WindowDestroyed(HWND Wnd);
  void ControlDestroyed(TControl* Control);
  // Back to no keys, no buttons, no focus, no capture; for tests.
  void Reset();

 private:
  struct ScrollTrack {
    HWND Wnd = nullptr;
    int Bar = 0;
    int Code = 0;
    int Grab = 0;  // where on the thumb the press was
    int Button = 0;
    int TrackLength = 0;
    int ThumbLength = 0;
    std::uintptr_t RepeatTimer = 0;  // the timer that repeats a held arrow or page
    bool Repeating = false;          // past the first pause
  };
  HWND MouseTarget(TPoint ScreenPos, UINT Msg, LRESULT& HitTest);
  void UpdateMouseControl(HWND Target, TPoint ScreenPos);
  void SendMouse(HWND Target, UINT ClientMsg, LRESULT HitTest, TPoint ScreenPos);
  bool IsDoubleClick(HWND Target, TMouseButton Button, TPoint ScreenPos);
  bool ShortCutKey(HWND Target, WORD VirtKey);
  bool DialogNavigation(HWND Target, WORD VirtKey);
  // Enter and Esc go to the form's buttons (CM_DIALOGKEY) unless the focused control wants them.
  bool DialogKey(HWND Target, WORD VirtKey);
  void TrackScrollBar(TPoint ScreenPos, bool Released);
  void EndScrollTrack();
  static void ScrollRepeatTimer(HWND Wnd, UINT Msg, std::uintptr_t Id, DWORD Time);

  TPoint cursorPos_;
  std::map<int, bool> down_;
  std::map<int, bool> toggled_;
  HWND focus_ = nullptr;
  HWND capture_ = nullptr;
  HWND dragCapture_ = nullptr;
  TControl* captureControl_ = nullptr;
  HCURSOR cursor_ = nullptr;
  std::map<HWND, HCURSOR> windowCursors_;
  HWND cursorWindow_ = nullptr;
  TControl* mouseControl_ = nullptr;
  std::vector<TWinControl*> topLevels_;
  void RaiseOwned(TWinControl* Owner);
  struct LastClick {
    HWND Wnd = nullptr;
    TMouseButton Button = mbLeft;
    TPoint Pos;
    std::int64_t Time = 0;
    bool Valid = false;
  } lastClick_;
  ScrollTrack scrollTrack_;
};

TInputState& Input();

// The shift state that the key flags of a mouse message stand for, Alt as it is held now.
TShiftState KeysToShiftState(WPARAM Keys);

}  // namespace qel
