// TCustomQelGrid: the selecting drag. While the left button is held after a press in a cell, a
// window timer follows the pointer every 60 ms: the selection reaches to the cell under it and
// the view scrolls one row or column further when it lies beyond an edge. The first step waits
// until the pointer has moved 3 pixels from the press.
#include <cstdlib>

#include "grid/model/CellInfo.h"
#include "grid/view/GridAxis.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// How far the pointer must move from the press before the drag first acts.
constexpr int kDragThreshold = 3;

}  // namespace

void TCustomQelGrid::Timer(TObject*) {
  if (mouse_.AutoScrollBusy || painting_ || !Focused() ||
      (dragState_ != gsSelecting && dragState_ != gsSelection))
    return;
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const TPoint start = mouse_.TimerStartPoint;
  if (start.X != -1 && std::abs(start.X - p.X) < kDragThreshold &&
      std::abs(start.Y - p.Y) < kDragThreshold)
    return;
  mouse_.TimerStartPoint = {-1, -1};
  if (GetKeyState(VK_LBUTTON) >= 0) return;
  int moved = 0;
  {
    TFlagScope busy(mouse_.AutoScrollBusy);
    moved = DragStep(p);
  }
  if (moved & 1) Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
  if (moved & 2) Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
}

// One step of the drag at P; answers the bars it moved (1 the vertical, 2 the horizontal).
int TCustomQelGrid::DragStep(const TPoint& P) {
  int row = -1, col = -1;
  TCellInfo* cell = DragTargetCell(P, row, col);
  if (row == -1 || LeaveFrozenLines(P, mouse_.DragPoint)) return 0;
  if (cell && cell->FixCell() && !designerCopy_) return 0;
  const TPoint reached{col, row};
  if (!(reached == mouse_.DragCell)) {
    mouse_.DragCell = reached;
    DrawSelection(cell, row, col);
    DrawSelectionFocusRect();
    UpdatePanel(1);
    UpdatePanel(2);
  }
  const int moved = ScrollTowardCell(cell, row, col);
  mouse_.DragPoint = P;
  return moved;
}

// One row and one column further toward the cell at (Row, Col) where it lies beyond an edge;
// answers the bars moved (1 the vertical, 2 the horizontal).
int TCustomQelGrid::ScrollTowardCell(TCellInfo* Cell, int Row, int Col) {
  TRect target;
  if (Cell)
    Cell->GetFR(target);
  else
    target = GetCellRect(Row, Col);
  return (ScrollLineToward(RowAxis, target) ? 1 : 0) | (ScrollLineToward(ColAxis, target) ? 2 : 0);
}

// The cell a drag to P reaches: P is kept on the table, fixed cells of the frozen rows and
// columns are passed, and a merged area answers its owner.
TCellInfo* TCustomQelGrid::DragTargetCell(const TPoint& P, int& Row, int& Col) {
  if (!FindCell(P, Row, Col, false)) return nullptr;
  const auto fixedAt = [this](int r, int c) {
    const TCellInfo* cell = cellStore_.Get(r * cols_ + c);
    return cell && cell->FixCell();
  };
  if (CheckFixRowCount())
    while (Row < fixRowCount_ && Row < rows_ - 1 && fixedAt(Row, Col)) ++Row;
  if (CheckFixColCount())
    while (Col < fixColCount_ && Col < cols_ - 1 && fixedAt(Row, Col)) ++Col;
  GetRealRowCol(Row, Col);
  return cellStore_.Get(Row * cols_ + Col);
}

// A drag leaving the frozen rows (columns) downward (rightward) first brings the first
// scrolled row (column) back into view; true when it did.
bool TCustomQelGrid::LeaveFrozenLines(const TPoint& P, const TPoint& Last) {
  if (CheckFixRowCount() && Last.Y < P.Y &&
      Last.Y <= GetCellRect(fixRowCount_ - 1, 0).Bottom && firstVisibleRow_ > fixRowCount_) {
    ShowCell(fixRowCount_, 0);
    return true;
  }
  if (CheckFixColCount() && Last.X < P.X &&
      Last.X <= GetCellRect(0, fixColCount_ - 1).Right && firstVisibleCol_ > fixColCount_) {
    ShowCell(0, fixColCount_);
    return true;
  }
  return false;
}

// Scrolls one line further toward Target when it lies before the scrolled area or past the
// window's edge; true when the position changed.
bool TCustomQelGrid::ScrollLineToward(const TGridAxis& Axis, const TRect& Target) {
  const int bar = Axis.Columns ? SB_HORZ : SB_VERT;
  const int before = Position(bar);
  const int fixSpace = Axis.Columns ? GetLeftFixSpace() : GetTopFixSpace();
  const int client = Axis.Columns ? ClientWidth() : ClientHeight();
  const int space = Axis.Columns ? leftSpace_ : topSpace_;
  const int first = Axis.Columns ? firstVisibleCol_ : firstVisibleRow_;
  const int last = Axis.Columns ? lastVisibleCol_ : lastVisibleRow_;
  if (fixSpace > Axis.Lead(Target) && Position(bar) > 0)
    SetPosition(Position(bar) - (fixSpace - Axis.Lead(Target) + LineSize(Axis, first - 1)), bar);
  if (client < Axis.Trail(Target) && space < Axis.Lead(Target))
    SetPosition(Position(bar) + (Axis.Trail(Target) - client + LineSize(Axis, last + 1)), bar);
  return Position(bar) != before;
}

}  // namespace qel
