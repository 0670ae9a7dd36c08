#pragma once
// The real path: a top-level window that shows gets a Qt window that copies the window's
// surface on paint and turns Qt's input into the window system's input. Internal to
// platform/windows.
namespace qel {

class TWinControl;

void HostShow(TWinControl* Window);
void HostHide(TWinControl* Window);
void HostMove(TWinControl* Window);
// The window's pixels changed: the Qt window of its top-level window repaints.
void HostUpdate(TWinControl* Window);
// Every Qt window repaints (drawing outside painting may have changed any surface).
void HostUpdateAll();

}  // namespace qel
