// TCustomQelGrid: the keyboard. Arrow keys and Tab move the focus cell through the finders,
// the page and end keys scroll, and Down past the last row appends one where the grid allows.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {

void TCustomQelGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  TFlagScope handling(keyHandling_);
  TFlagScope navigating(navigating_);
  DoKeyDown(Key, Shift, false);
}

void TCustomQelGrid::DoKeyDown(WORD& Key, TShiftState Shift, bool ByEnter) {
  const bool valid = !ErrorRowCol(focusRow_, focusCol_);
  const bool shiftOnly = Shift == TShiftState{ssShift};
  switch (Key) {
    case VK_TAB:
      if (shiftOnly) {
        if (valid) ArrowMove(VK_LEFT, ByEnter);
      } else if (!valid || !JumpByTab()) {
        SelectNext();
      }
      return;
    case VK_PRIOR: Perform(WM_VSCROLL, SB_PAGEUP, 0); return;
    case VK_NEXT: Perform(WM_VSCROLL, SB_PAGEDOWN, 0); return;
    case VK_HOME: Perform(WM_VSCROLL, SB_TOP, 0); return;
    case VK_END: Perform(WM_VSCROLL, SB_BOTTOM, 0); return;
    case VK_RIGHT:
      if (valid) SelectNext();
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_DOWN:
      if (valid) ArrowMove(Key, ByEnter);
      return;
    default: return;
  }
}

// Tab follows the focus cell's own TabNextRow and TabNextCol when they name a cell that can
// take the focus; true when it did.
bool TCustomQelGrid::JumpByTab() {
  const TCellInfo* cell = cellStore_.Get(focusRow_ * cols_ + focusCol_);
  if (!cell || cell->TabNextRow() == -1 || cell->TabNextCol() == -1) return false;
  const int row = cell->TabNextRow(), col = cell->TabNextCol();
  if (ErrorRowCol(row, col)) return false;
  const TCellInfo* target = cellStore_.Get(row * cols_ + col);
  const int index = row * cols_ + col;
  if ((target && target->FixCell()) || EqualCellRect(focusRow_ * cols_ + focusCol_, index) ||
      !CellCanSetFocus(index, true))
    return false;
  SetFocusCell(row, col);
  return true;
}

void TCustomQelGrid::ArrowMove(WORD Key, bool ByEnter) {
  const bool mayAppend = (options_ & GridOptionBit(qgoCanAppend)) && (options_ & GridOptionBit(qgoEditing));
  if (Key == VK_DOWN && !ByEnter && focusRow_ == rows_ - 1 && mayAppend) {
    AppendRow();
    SetRow(rows_ - 1);
    return;
  }
  const int oldRow = focusRow_, oldCol = focusCol_;
  int row = focusRow_, col = focusCol_;
  const bool found = Key == VK_LEFT ? FindLeftEnterCell(row, col)
                     : Key == VK_UP ? FindTopEnterCell(row, col)
                                    : FindBottomEnterCell(row, col);
  if (found && !EnterCell(row, col)) return;
  GetNearSelectCell(false);
  if (focusRow_ == oldRow && focusCol_ == oldCol) return;
  ShowCell(focusRow_, focusCol_);
  InternalSetRow(true);
  UpdateNow();
  LineScrollAfterMove(Key);
  if (found) EnteredCell();
}

// A cell that ShowCell left under an edge gets one more line step.
void TCustomQelGrid::LineScrollAfterMove(WORD Key) {
  const TRect r = GetCellRect(focusRow_, focusCol_);
  if (Key == VK_DOWN && r.Bottom >= ClientHeight())
    Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  else if (Key == VK_UP && r.Bottom <= GetTopFixSpace())
    Perform(WM_VSCROLL, SB_LINEUP, 0);
  else if (Key == VK_LEFT && !(fixColCount_ > 0 && focusCol_ < fixColCount_) &&
           r.Right <= GetLeftFixSpace())
    Perform(WM_HSCROLL, SB_LINELEFT, 0);
}

bool TCustomQelGrid::IsLastTabCell(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return false;
  const TCellInfo* owner = AreaOwner(Row, Col);
  if (!owner) owner = cellStore_.Get(Row * cols_ + Col);
  if (owner && owner->TabNextRow() != -1 && owner->TabNextCol() != -1) return false;
  const int ownerCol = owner ? owner->Col() : Col;
  const int span = owner ? std::max(1, owner->Cols()) : 1;
  if (Row == rows_ - 1 && ownerCol + span == cols_) return true;
  for (int r = Row + 1; r < rows_; ++r)
    if (rowRecords_[size_t(r)].Height != 0) return false;
  for (int c = ownerCol + span; c < cols_; ++c)
    if (Columns(c)->Width() != 0) return false;
  return true;
}

}  // namespace qel
