#pragma once
// The window system's calls in their Win32 shape: messages, timers, painting, scroll bars,
// system metrics, input state, focus, capture and cursors.
#include <cstdint>
#include <functional>

#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"
#include "platform/windows/ScrollBars.h"

namespace qel {

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Queues the message; it is delivered when the message loop next runs. False for no window.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
bool IsWindow(HWND Wnd);
// A window without a control, whose messages go to Proc (timers of non-visual components).
HWND AllocateHWnd(std::function<void(TMessage&)> Proc);
void DeallocateHWnd(HWND Wnd);

using TIMERPROC = void (*)(HWND Wnd, UINT Msg, std::uintptr_t IdEvent, DWORD Time);
std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IdEvent, UINT Elapse, TIMERPROC TimerFunc);
bool KillTimer(HWND Wnd, std::uintptr_t IdEvent);

// Rect nullptr means the whole client area; rectangles are clipped to the client area.
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
// The bounding box of the update region; answers whether it is not empty.
bool GetUpdateRect(HWND Wnd, TRect* Rect, bool Erase);
// Paints the window's update region now (when it has one and redraw is on).
bool UpdateWindow(HWND Wnd);

bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
// Answers the previous position.
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
bool GetScrollRange(HWND Wnd, int Bar, int* MinPos, int* MaxPos);
bool SetScrollRange(HWND Wnd, int Bar, int MinPos, int MaxPos, bool Redraw);

int GetSystemMetrics(int Index);
UINT GetDoubleClickTime();

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
std::int32_t GetWindowLong(HWND Wnd, int Index);
bool GetClientRect(HWND Wnd, TRect* Rect);
bool GetWindowRect(HWND Wnd, TRect* Rect);
bool ClientToScreen(HWND Wnd, TPoint* Point);
bool ScreenToClient(HWND Wnd, TPoint* Point);
HWND GetParent(HWND Wnd);
bool IsWindowVisible(HWND Wnd);
bool IsWindowEnabled(HWND Wnd);
// Lets the window take input or not; answers whether it was disabled before.
bool EnableWindow(HWND Wnd, bool Enable);
bool ShowWindow(HWND Wnd, int CmdShow);
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags);
// Only the region's pixels (window coordinates) of the window show and take the mouse;
// nullptr gives the whole window back. The window keeps its own copy.
class TRegion;
bool SetWindowRgn(HWND Wnd, const TRegion* Region, bool Redraw);
// SPI_GETWORKAREA writes the work area into Param, a TRect*.
bool SystemParametersInfo(UINT Action, UINT UiParam, void* Param, UINT WinIni);
// The deepest visible window at a screen point, or nullptr.
HWND WindowFromPoint(TPoint Point);

// Answers from the input the platform delivered, real or synthesised.
bool GetCursorPos(TPoint* Point);
bool SetCursorPos(int X, int Y);
// High bit set while the key is down; low bit toggles with each press.
std::int16_t GetKeyState(int VirtKey);
std::int16_t GetAsyncKeyState(int VirtKey);

HWND GetFocus();
// The top-level window that holds the keyboard focus; nullptr when the focus is nowhere or in
// a window hosted by a window of the application's own, whose activation is not ours.
HWND GetActiveWindow();
// Makes a top-level window that shows and takes input the active one again: a form gives the
// focus to its active control. Answers the window that was active.
HWND SetActiveWindow(HWND Wnd);
// Moves the keyboard focus: WM_KILLFOCUS to the old window naming the new one, then
// WM_SETFOCUS to the new one naming the old. Answers the window that had the focus.
HWND SetFocus(HWND Wnd);
HWND GetCapture();
// Mouse messages go to Wnd until ReleaseCapture; the window that loses the capture receives
// WM_CAPTURECHANGED.
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();

HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();

}  // namespace qel
