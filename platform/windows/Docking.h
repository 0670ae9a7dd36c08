#pragma once
// The docks of dockable forms: a QDockWidget of the QMainWindow that shows the window a form
// belongs to, holding the form. Internal to platform/windows (see TCustomForm's docking).
#include "platform/windows/Messages.h"

namespace qel {

class TCustomForm;
class TFormDock;

// A hidden dock for Form in the main window that shows the window Owner, floating where the
// form's bounds put it; nullptr when Owner is not shown in a QMainWindow.
TFormDock* NewFormDock(TCustomForm* Form, HWND Owner);
// Shows or hides the dock with its form.
void ShowFormDock(TFormDock* Dock, bool Show);
bool FormDockFloating(const TFormDock* Dock);
// Frees the dock of a form that is going; the form is not touched.
void FreeFormDock(TFormDock* Dock);

}  // namespace qel
