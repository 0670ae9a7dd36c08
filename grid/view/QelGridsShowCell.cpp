// TCustomQelGrid: bringing a cell into view next to the frozen rows and columns, and finding
// the row or column at a coordinate.
#include <algorithm>

#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {

int TCustomQelGrid::FirstCellAt(int Pos, bool IsCol, int First, int Last, bool InClient) {
  const int count = IsCol ? cols_ : rows_;
  int lo = First < 0 ? 0 : First;
  const int last = Last < 0 ? count - 1 : std::min(Last, count - 1);
  int hi = last;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int row = IsCol ? 0 : mid, col = IsCol ? mid : 0;
    const TRect r = InClient ? GetCellRect(row, col) : InternalCellRect(row, col);
    const int start = IsCol ? r.Left : r.Top, end = IsCol ? r.Right : r.Bottom;
    if (Pos >= start && Pos < end) return mid;
    if (Pos == end) return std::min(mid + 1, last);
    if (Pos > end)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int TCustomQelGrid::InternalFirstCell(int Pos, bool IsCol, int First, int Last) {
  return FirstCellAt(Pos, IsCol, First, Last, false);
}

int TCustomQelGrid::GetFirstCell(int Pos, bool IsCol, int First, int Last) {
  return FirstCellAt(Pos, IsCol, First, Last, true);
}

// The bar moves first (the spreadsheet looks grow its range past the table's end); the grid's
// own scroll handler then re-applies the position (snapped to a row or column boundary),
// repaints and the title strip follows.
void TCustomQelGrid::ScrollToPosition(int Bar, int Pos) {
  GrowScrollRange(Pos, Bar);
  SetScrollPos(Handle(), Bar, std::clamp(Pos, 0, RealRange(Bar)), true);
  Perform(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, ReapplyScrollPosition, 0);
}

bool TCustomQelGrid::ShowCell(int Row, int Col) {
  const bool rowGood = !ErrorRow(Row), colGood = !ErrorCol(Col);
  if ((!rowGood && !colGood) || !TWinControl::HandleAllocated()) return false;
  TFlagScope showing(showingCell_);
  const TRect r = GetCellRect(rowGood ? Row : 0, colGood ? Col : 0);
  const bool vertical = rowGood && ShowCellAlong(true, Row, r);
  const bool horizontal = colGood && ShowCellAlong(false, Col, r);
  return vertical || horizontal;
}

// Vertical: the cell's top must lie below the frozen rows, its bottom inside the client. A
// cell below is scrolled up so that a row boundary lands on the frozen rows' edge.
bool TCustomQelGrid::ShowCellAlong(bool Vertical, int Index, const TRect& R) {
  const int bar = Vertical ? SB_VERT : SB_HORZ;
  const int fixCount = Vertical ? fixRowCount_ : fixColCount_;
  const int fixSpace = Vertical ? GetTopFixSpace() : GetLeftFixSpace();
  const int nearEdge = Vertical ? R.Top : R.Left, farEdge = Vertical ? R.Bottom : R.Right;
  const int client = Vertical ? ClientHeight() : ClientWidth();
  const int pos = Position(bar);
  if ((fixCount == 0 || fixCount <= Index) && nearEdge <= fixSpace) {
    if (nearEdge == fixSpace) return false;
    ScrollToPosition(bar, pos + nearEdge - fixSpace);
    return true;
  }
  if (farEdge < client) return false;
  int delta = pos + farEdge - client;
  int& origin = Vertical ? pageOriginY_ : pageOriginX_;
  const int saved = origin;
  origin = (Vertical ? topSpace_ : leftSpace_) - delta;
  const int space = Vertical ? GetTSpace() : GetLSpace();
  const int count = Vertical ? rows_ : cols_;
  const auto size = [&](int i) { return Vertical ? rowRecords_.Height(i) : Columns(i)->Width(); };
  const auto rect = [&](int i) { return Vertical ? InternalCellRect(i, 0) : InternalCellRect(0, i); };
  int first = std::max(InternalFirstCell(space, !Vertical, -1, -1), 0);
  if (delta == RealRange(bar)) {
    long long rest = 0;
    for (int i = first; i < count; ++i) rest += size(i);
    if (client - space < rest) ++first;
  }
  const TRect trial = Vertical ? GetCellRect(Index, 0) : GetCellRect(0, Index);
  if ((Vertical ? trial.Bottom : trial.Right) <= client) ++first;
  first = std::min(first, count - 1);
  delta += (Vertical ? rect(first).Top : rect(first).Left) - space;
  origin = saved;
  ScrollToPosition(bar, delta);
  return true;
}

}  // namespace qel
