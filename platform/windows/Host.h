#pragma once
// The real path: a top-level window that shows gets a Qt window that copies the window's
// surface on paint and turns Qt's input into the window system's input; a window hosted in a
// widget of the application's own (its ParentWindow) shows in that widget. Internal to
// platform/windows.
#include "platform/windows/Messages.h"

class QWidget;

namespace qel {

class TWinControl;

// The widgets that stand for parent windows, so that what is hosted in them repaints there.
void HostAddParentWindow(HWND Wnd, QWidget* Widget);
void HostRemoveParentWindow(HWND Wnd);

void HostShow(TWinControl* Window);
void HostHide(TWinControl* Window);
void HostMove(TWinControl* Window);
// The window's pixels changed: the Qt window of its top-level window repaints.
void HostUpdate(TWinControl* Window);
// Every Qt window repaints (drawing outside painting may have changed any surface).
void HostUpdateAll();

}  // namespace qel
