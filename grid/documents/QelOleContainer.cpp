/*
 * Ties an OLE container to a cell of a grid. Bounds set outside placing and zooming are stored in
 * Anchor and window moves are reported to it, while Anchor.Updating marks the changes that must
 * not come back that way. An attached adapter is told when it gains and loses the container.
 */
#include "grid/documents/QelOleContainer.h"

#include "grid/model/Adapters.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"

namespace qel {

TQelOleContainer::TQelOleContainer(TCustomQelGrid& AGrid)
    : TCustomOleContainer(&AGrid), Anchor(AGrid, this) {
  SetAllowInPlace(false);
  SetAllowActiveDoc(false);
}

TQelOleContainer::~TQelOleContainer() {
  // Set before anything is torn down, so that bounds changes on the way are neither stored nor
  // reported as moves by the user.
  Anchor.Updating = true;
  if (adapter_) DetachWhileGoing(*adapter_);
}

void TQelOleContainer::SetOleAdapter(std::shared_ptr<IOleAdapter> Adapter) {
  if (adapter_) adapter_->Detach();
  adapter_ = std::move(Adapter);
  if (adapter_) adapter_->Attach(this);
}

void TQelOleContainer::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomOleContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
  // While the grid zooms, the new size is a scaled one; storing it would overwrite the size kept
  // for 100 %.
  if (Anchor.Updating || Anchor.Grid->zooming_) return;
  Anchor.Width = Width();
  Anchor.Height = Height();
}

void TQelOleContainer::DblClick() {
  if (HasObject()) {
    TCustomOleContainer::DblClick();
    return;
  }
  try {
    InsertObjectDialog();
  } catch (const EQelError&) {
    ApplicationHandleException(this);
  }
}

void TQelOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomOleContainer::MouseDown(Button, Shift, X, Y);
  TCustomQelGrid& grid = *Anchor.Grid;
  grid.RestoreFocus();
  grid.SetRow(-1);
  grid.ControlChange();
}

void TQelOleContainer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_NCHITTEST && Anchor.SizingHitTest(Message)) return;
  TCustomOleContainer::WndProc(Message);
  if (Message.Msg == WM_WINDOWPOSCHANGED && !Anchor.Updating &&
      !ComponentState().Contains(csDestroying)) {
    Anchor.MovedByUser();
  } else if (Message.Msg == WM_KILLFOCUS) {
    Refresh();
  }
}

}  // namespace qel
