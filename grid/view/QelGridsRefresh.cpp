// TCustomQelGrid: repainting one position at once, kept off the frozen rows and columns when
// it lies in the scrolled part, and the flags that tell a scroll whether a merged area reaches
// across the frozen part.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"

namespace qel {
namespace {

// Whether anything of r, grown by the width of the frames drawn around cells, is on screen.
bool ShowsIn(const TRect& r, const TRect& client) {
  const TRect grown(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3);
  return std::max(grown.Left, client.Left) < std::min(grown.Right, client.Right) &&
         std::max(grown.Top, client.Top) < std::min(grown.Bottom, client.Bottom);
}

}  // namespace

bool TCustomQelGrid::SaveUpdateRegion(int Row, int Col, TRegion& Rgn, int& ClipResult) {
  const int fixRows = CheckFixRowCount() ? fixRowCount_ : 0;
  const int fixCols = CheckFixColCount() ? fixColCount_ : 0;
  if (fixRows == 0 && fixCols == 0) return false;
  if (TCellInfo* cell = cellStore_.Get(Row * cols_ + Col); cell && !cell->NeedDraw()) {
    Row = cell->MergeRow();
    Col = cell->MergeCol();
  }
  const bool frozenRow = Row < fixRows, frozenCol = Col < fixCols;
  if (fixRows == 0 ? frozenCol : fixCols == 0 ? frozenRow : frozenRow && frozenCol) return false;
  int left = 0, top = 0;
  if (fixRows == 0) {
    const TRect r = GetCellRect(0, fixCols - 1);
    left = r.Right + 1;
    top = r.Top;
  } else if (fixCols == 0 || frozenCol) {
    const TRect r = GetCellRect(fixRows - 1, 0);
    top = r.Bottom + 1;
    left = r.Left;
  } else if (!frozenRow) {
    top = GetCellRect(fixRows - 1, 0).Bottom + 1;
    left = GetCellRect(0, fixCols - 1).Right + 1;
  } else {
    const TRect r = GetCellRect(0, fixCols - 1);
    left = r.Right + 1;
    top = r.Top;
  }
  // The frozen part's closing grid line stays, as a full repaint leaves it.
  ClipResult = Canvas()->GetClipRgn(Rgn);
  Canvas()->IntersectClipRect(TRect(left, top, ClientWidth(), ClientHeight()));
  return true;
}

void TCustomQelGrid::RestoreUpdateRegion(const TRegion& Rgn, int ClipResult) {
  if (ClipResult == 0)
    Canvas()->SelectClipRgn(nullptr);
  else if (ClipResult > 0)
    Canvas()->SelectClipRgn(&Rgn);
}

void TCustomQelGrid::UpdateCell(TCanvas* Canvas, TCellInfo* Cell, int X, int Y, bool BlackWhite,
                                bool Further) {
  if (!Cell) return;
  TRect r;
  Cell->GetRect(r);
  if (!ShowsIn(r, TWinControl::ClientRect())) return;
  TRegion saved;
  int clip = 0;
  const bool narrowed = SaveUpdateRegion(Cell->Row(), Cell->Col(), saved, clip);
  DrawCell(Canvas, Cell, X, Y, BlackWhite, Further);
  if (narrowed) RestoreUpdateRegion(saved, clip);
}

void TCustomQelGrid::UpdateEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y,
                                     bool IsSelected, bool BlackWhite) {
  if (!ShowsIn(GetCellRect(Row, Col), TWinControl::ClientRect())) return;
  TRegion saved;
  int clip = 0;
  const bool narrowed = SaveUpdateRegion(Row, Col, saved, clip);
  DrawEmptyCell(Canvas, Row, Col, X, Y, IsSelected, BlackWhite);
  if (narrowed) RestoreUpdateRegion(saved, clip);
}

// A cell that changed is painted at once, unless updates are locked (the end of the update
// repaints everything) or there is nothing on screen to paint on.
void TCustomQelGrid::UpdateCell(TCellInfo* Cell) {
  if (!Cell || updateCount_ > 0 || !TWinControl::HandleAllocated() || !Showing()) return;
  UpdateCell(Canvas(), Cell, 0, 0, false, false);
}

void TCustomQelGrid::UpdateEmptyCell(int Row, int Col, bool IsSelected) {
  if (ErrorRowCol(Row, Col) || updateCount_ > 0 || !TWinControl::HandleAllocated() || !Showing())
    return;
  UpdateEmptyCell(Canvas(), Row, Col, 0, 0, IsSelected, false);
}

void TCustomQelGrid::RefreshCell(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  const bool current = Row == focusRow_ && Col == focusCol_;
  if (current) RestoreFocus();
  if (cell)
    UpdateCell(cell);
  else
    UpdateEmptyCell(Row, Col, Selected(Row, Col));
  if (current) DrawFocusRect();
  DrawSelectionFocusRect();
}

void TCustomQelGrid::RefreshCell(TCellInfo* Cell) {
  if (!Cell) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const bool current = Cell->Row() == GetRealRow() && Cell->Col() == GetRealCol();
  if (current) RestoreFocus();
  UpdateCell(Cell);
  if (current) DrawFocusRect();
  DrawSelectionFocusRect();
}

void TCustomQelGrid::UpdateCrossFlag() {
  mergeCrossesFrozenRows_ = mergeCrossesFrozenCols_ = false;
  if ((fixRowCount_ == 0 && fixColCount_ == 0) || gridType_ == gtInvoice) return;
  for (int i = 0; i < mergeList_.Count(); ++i) {
    const auto* owner = static_cast<TCellInfo*>(mergeList_.Get(i));
    if (!owner) continue;
    if (fixRowCount_ > 0 && owner->Row() + owner->Rows() - 1 >= fixRowCount_)
      mergeCrossesFrozenRows_ = true;
    if (fixColCount_ > 0 && owner->Col() + owner->Cols() - 1 >= fixColCount_)
      mergeCrossesFrozenCols_ = true;
    const bool rowsDone = mergeCrossesFrozenRows_ || fixRowCount_ == 0;
    const bool colsDone = mergeCrossesFrozenCols_ || fixColCount_ == 0;
    if (rowsDone && colsDone) break;
  }
}

}  // namespace qel
