/*
 * Ties a window control to a grid cell in both directions: placing turns the cell and pixel
 * offsets into bounds, and a move by the user turns the new bounds back into a cell and offsets.
 * Updating tells the two apart, so bounds set here go through MoveControl. TInnerControl adds the
 * messages: Hook replaces the control's window procedure, Msg watches for moves, and the
 * destructor puts the old procedure back, so the control must outlive its holder.
 */
#include "grid/documents/InnerControl.h"

#include "graphics/QelUtilsCanvas.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

// The border, in pixels, at which the user moves and sizes a held control.
constexpr int kSizingBorder = 5;

void RefreshChildren(TWinControl& Control) {
  for (int i = 0; i < Control.ControlCount(); ++i) {
    TControl* child = Control.Controls(i);
    child->Refresh();
    if (auto* win = dynamic_cast<TWinControl*>(child)) RefreshChildren(*win);
  }
}

}  // namespace

// Over no cell the offsets are taken from the rectangle of the anchor -1, -1, which keeps the
// control where it stands until it is moved again. The grid shows and prints the control at its
// new place: a change of the grid.
void TCellAnchor::AnchorAt(TPoint Point) {
  Grid->NoteChange();
  Grid->InternalCellFromPoint(Point, Row, Col);
  // A point beside the cells in one direction only may still have one valid index, so both are
  // cleared together.
  if (Row < 0 || Col < 0) Row = Col = -1;
  const TRect cell = Grid->PositionRect(Row, Col);
  // A corner at 130 in a cell starting at 100 gives 30, which Place adds to the cell's left edge
  // again wherever the cell has gone.
  OffsetX = Point.X - cell.Left;
  OffsetY = Point.Y - cell.Top;
}

TPoint TCellAnchor::Corner() const { return TPoint{Control->Left(), Control->Top()}; }

void TCellAnchor::Place(bool Sized) {
  if (Grid->ErrorRowCol(Row, Col)) AnchorAt(Corner());
  const TRect cell = Grid->PositionRect(Row, Col);
  // Moving a window repaints where it was and where it goes.
  MoveControl(cell.Left + OffsetX, cell.Top + OffsetY, Sized ? Grid->Scaled(Width) : Control->Width(),
              Sized ? Grid->Scaled(Height) : Control->Height());
  Control->SendToBack();
}

void TCellAnchor::MoveControl(int ALeft, int ATop, int AWidth, int AHeight) {
  // Restoring the earlier value rather than false keeps the flag set for a caller that set it
  // itself, as Hook does.
  const bool wasUpdating = Updating;
  Updating = true;
  Control->SetBounds(ALeft, ATop, AWidth, AHeight);
  Updating = wasUpdating;
}

void TCellAnchor::MovedByUser() {
  AnchorAt(Corner());
  // While zooming, the bounds are a scaled size; storing them would lose the size at 100 %.
  if (!Grid->zooming_) {
    Width = Control->Width();
    Height = Control->Height();
  }
  Grid->ControlChange();
}

void TCellAnchor::SetStoredSize(int AWidth, int AHeight) {
  MoveControl(Control->Left(), Control->Top(), Grid->Scaled(AWidth), Grid->Scaled(AHeight));
  Width = AWidth;
  Height = AHeight;
}

bool TCellAnchor::SizingHitTest(TMessage& Message) const {
  if (Fixed) return false;
  Message.Result = HitTestControl(Control, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam),
                                  kSizingBorder);
  return true;
}

TInnerControl::TInnerControl(TCustomQelGrid& AGrid, TWinControl* AControl, int ARow, int ACol)
    : TCellAnchor(AGrid, AControl) {
  Row = ARow;
  Col = ACol;
  Hook();
}

TInnerControl::TInnerControl(TCustomQelGrid& AGrid, TWinControl* AControl, TPoint Point)
    : TCellAnchor(AGrid, AControl) {
  AnchorAt(Point);
  Hook();
}

TInnerControl::~TInnerControl() { Control->SetWindowProc(OldWindowProc); }

void TInnerControl::Hook() {
  Width = Control->Width();
  Height = Control->Height();
  Updating = true;
  Grid->HostControl(Control, Grid);
  SetPosition();
  Updating = false;
  if (Control->CanFocus()) Control->SetFocus();
  OldWindowProc = Control->WindowProc();
  // Hooked last, so the messages of hosting, placing and focusing reach only the control's own
  // procedure. The lambda keeps this, so the holder must stay at its address.
  Control->SetWindowProc([this](TMessage& Message) { Msg(Message); });
}

void TInnerControl::UpdatePos() {
  AnchorAt(Corner());
  SetPosition();
}

void TInnerControl::TakeAnchor(const TAnchor& From) {
  static_cast<TAnchor&>(*this) = From;
  SetPosition();
}

void TInnerControl::SetPosition() { PlaceHeld(false); }
void TInnerControl::SetPositionAndSize() { PlaceHeld(true); }

void TInnerControl::PlaceHeld(bool Sized) {
  if (Grid->CellList()->Count() == 0) return;
  Place(Sized);
  RefreshChildren(*Control);
}

void TInnerControl::Msg(TMessage& Message) {
  // The control answers first, so that SizingHitTest can replace its hit test result; for a fixed
  // control that answer stands.
  OldWindowProc(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (Control->CanFocus()) Grid->ControlChange();
      break;
    case WM_KILLFOCUS:
      Control->Refresh();
      break;
    case WM_NCHITTEST:
      SizingHitTest(Message);
      break;
    case WM_WINDOWPOSCHANGED:
      if (!Updating && !Control->ComponentState().Contains(csDestroying)) MovedByUser();
      break;
    default:
      break;
  }
}

}  // namespace qel
