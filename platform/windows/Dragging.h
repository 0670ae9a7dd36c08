#pragma once
// The drag of a control between controls of the application (TControl::BeginDrag). Internal to
// platform/windows.
namespace qel {

class TControl;

// A control is going: a drag it is the source of ends without telling anyone, and one over it
// forgets it as the target.
void DragControlDestroyed(TControl* Control) noexcept;

}  // namespace qel
