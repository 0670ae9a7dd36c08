#pragma once
// The real path: a top-level window that shows gets a Qt window that copies the window's
// surface on paint and turns Qt's input into the window system's input; a window hosted in a
// widget of the application's own (its ParentWindow) shows in that widget. Internal to
// platform/windows.
#include <QtGlobal>
#include <vector>

#include "platform/windows/Messages.h"

class QWidget;

namespace qel {

class TWinControl;
class TWindowWidget;

// The widgets that stand for parent windows, so that what is hosted in them repaints there.
void HostAddParentWindow(HWND Wnd, TWindowWidget* Widget);
void HostRemoveParentWindow(HWND Wnd);

void HostShow(TWinControl* Window);
void HostHide(TWinControl* Window);
void HostMove(TWinControl* Window);
// The window's pixels changed: the Qt window of its top-level window repaints what changed.
void HostUpdate(TWinControl* Window);
// Every Qt window repaints what changed (drawing outside painting may have changed any
// surface).
void HostUpdateAll();
// The Qt widget that shows the top-level window of Wnd (its own Qt window, or the application's
// widget it is hosted in); nullptr for no window or one that does not show.
QWidget* HostWidgetOf(HWND Wnd);
// The focus or the input-method settings of the focused window changed: Qt asks the widget
// with the keyboard focus for its input-method hints again.
void HostInputMethodChanged();
// Appends which window Window is and where (its bounds) to Key, a record that tells when the
// windows a host shows move.
void AppendPlacement(std::vector<qint64>& Key, const TWinControl* Window);

}  // namespace qel
