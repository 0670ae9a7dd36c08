// TCustomQelGrid: the inverted marks over the cells: the selection frame with its fill handle,
// the frame of a fill drag and the guide line of a dragged row or column line. Each is drawn
// in an inverting pen, so drawing it again takes it off; the grid remembers where each frame
// is and whether it is on screen, so that it is drawn once and removed exactly. Then the
// repaint of a selection that a drag changes, position by position, and the focus mark.
#include <algorithm>

#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

using TFrameDrawer = void (*)(TCanvas*, const TRect&);

// Puts an inverted frame on at R unless it is on screen already.
void ShowFrame(TCustomQelGrid* Grid, TFrameDrawer Draw, const TRect& R, TRect& Where,
               bool& Hidden) {
  // Without a window there is nothing to draw on, and the frame stays hidden.
  if (!Hidden || IsRectEmpty(R) || !Grid->TWinControl::HandleAllocated()) return;
  Where = R;
  Draw(Grid->Canvas(), R);
  Hidden = false;
}

// Takes an inverted frame off by drawing it once more where it was drawn.
void HideFrame(TCustomQelGrid* Grid, TFrameDrawer Draw, const TRect& Where, bool& Hidden) {
  if (Hidden || IsRectEmpty(Where)) return;
  Draw(Grid->Canvas(), Where);
  Hidden = true;
}

bool Contains(const TGridRect& R, int Row, int Col) {
  return R.Top != -1 && Row >= R.Top && Row <= R.Bottom && Col >= R.Left && Col <= R.Right;
}

TGridRect Overlap(const TGridRect& A, const TGridRect& B) {
  return {std::max(A.Top, B.Top), std::max(A.Left, B.Left), std::min(A.Bottom, B.Bottom),
          std::min(A.Right, B.Right)};
}

}  // namespace

// A range starting in rows (columns) scrolled away under the frozen ones is shown from the
// first scrolled row (column) on screen.
void TCustomQelGrid::ScrolledCorner(int& Top, int& Left) const {
  const bool rowsFrozen = gridType_ != gtInvoice && fixRowCount_ > 0;
  const bool colsFrozen = gridType_ != gtInvoice && fixColCount_ > 0;
  if (rowsFrozen && Top >= fixRowCount_ && Top < firstVisibleRow_) Top = firstVisibleRow_;
  if (colsFrozen && Left >= fixColCount_ && Left < firstVisibleCol_) Left = firstVisibleCol_;
}

TRect TCustomQelGrid::GetSelRect() {
  TGridRect r = selection_;
  if (r.Top == -1) r = {focusRow_, focusCol_, focusRow_, focusCol_};
  ScrolledCorner(r.Top, r.Left);
  return RegionRect(r.Top, r.Left, r.Bottom, r.Right);
}

// No frame over an editor that is always open, while editing, nor around a fixed current cell.
bool TCustomQelGrid::FramePrevented() {
  const TCellInfo* current =
      PeekCell(focusRow_, focusCol_) ? cellStore_.Get(currentIndex_) : nullptr;
  if ((options_ & GridOptionBit(qgoAlwaysShowEditor)) && current &&
      current->CellType() != ctCheckBox && current->CellType() != ctRadioButton)
    return true;
  if (editing_) return true;
  return selection_.Top == -1 && current && current->FixCell();
}

void TCustomQelGrid::DrawSelectionFocusRect() {
  if (FramePrevented() || !selectionFrameHidden_) return;
  ShowFrame(this, DrawFocusRectLine, GetSelRect(), selectionFrameRect_, selectionFrameHidden_);
}

void TCustomQelGrid::RestoreSelectionFocusRect() {
  HideFrame(this, DrawFocusRectLine, selectionFrameRect_, selectionFrameHidden_);
}

void TCustomQelGrid::DrawSelectionHotRect(int Top, int Left, int Bottom, int Right) {
  if (FramePrevented()) return;
  autoFillArea_ = {Top, Left, Bottom, Right};
  if (!autoFillFrameHidden_) return;
  ScrolledCorner(Top, Left);
  ShowFrame(this, DrawFocusRectHotLine, RegionRect(Top, Left, Bottom, Right),
            autoFillFrameRect_, autoFillFrameHidden_);
}

void TCustomQelGrid::RestoreSelectionHotRect() {
  HideFrame(this, DrawFocusRectHotLine, autoFillFrameRect_, autoFillFrameHidden_);
}

void TCustomQelGrid::DrawMovingLine(const TPoint& P1, const TPoint& P2) {
  TCanvas* canvas = Canvas();
  TPen& pen = canvas->Pen();
  TPen kept;
  kept.Assign(&pen);
  canvas->Brush().SetStyle(bsSolid);  // the brush fills the gaps of the dots
  pen.SetStyle(psDot);
  pen.SetMode(pmXor);
  pen.SetWidth(1);
  pen.SetColor(clBlack);
  canvas->MoveTo(P1.X, P1.Y);
  canvas->LineTo(P2.X, P2.Y);
  pen.Assign(&kept);
}

// ---------------------------------------------------------------------------------------------
// The selection as a drag changes it

void TCustomQelGrid::StartSelection(int Row, int Col) {
  selectionAnchor_ = selectionEnd_ = Point(Col, Row);
  paintedSelection_ = {Row, Col, Row, Col};
}

// From the anchor, taken with its merged area, to the far corner of the cell reached.
TGridRect TCustomQelGrid::DragSelection(TCellInfo* Cell, int RowNo, int ColNo) const {
  const int endRow = Cell ? Cell->Row() + std::max(1, Cell->Rows()) - 1 : RowNo;
  const int endCol = Cell ? Cell->Col() + std::max(1, Cell->Cols()) - 1 : ColNo;
  const int anchorRow = selectionAnchor_.Y, anchorCol = selectionAnchor_.X;
  TGridRect r{std::min(anchorRow, endRow), std::min(anchorCol, endCol),
              std::max(anchorRow, endRow), std::max(anchorCol, endCol)};
  if (const TCellInfo* anchor = cellStore_.Get(anchorRow * cols_ + anchorCol)) {
    r.Bottom = std::max(r.Bottom, anchorRow + std::max(1, anchor->Rows()) - 1);
    r.Right = std::max(r.Right, anchorCol + std::max(1, anchor->Cols()) - 1);
  }
  return r;
}

void TCustomQelGrid::DrawSelection(TCellInfo* Cell, int RowNo, int ColNo) {
  if (ErrorRowCol(RowNo, ColNo) || ErrorRowCol(selectionAnchor_.Y, selectionAnchor_.X)) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const bool ctrlDown = GetKeyState(VK_CONTROL) < 0;
  selectionEnd_ = Point(ColNo, RowNo);
  const TGridRect r = DragSelection(Cell, RowNo, ColNo);
  const TGridRect now = InternalGetSelection(r.Top, r.Left, r.Bottom, r.Right);
  if (!(now == selection_)) UpdateWholeLineTitles(selection_, now);
  selection_ = now;
  const TGridRect before = paintedSelection_;
  // What is on screen is the new range however the repaint ends.
  struct Painted {
    TGridRect& Range;
    TGridRect Now;
    ~Painted() { Range = Now; }
  } painted{paintedSelection_, now};
  const bool stopped = !(now == before) && RepaintSelectionRange(before, false, [&](int Row, int Col, bool) {
    return !Contains(now, Row, Col);
  });
  if (stopped) return;
  RepaintSelectionRange(now, true, [&](int Row, int Col, bool Scrolled) {
    return !Contains(before, Row, Col) || (Row == focusRow_ && Col == focusCol_) ||
           (Scrolled && ctrlDown);
  });
}

// Walks the frozen corner, the frozen rows, the frozen columns and the scrolled part, each
// within Range, repainting the positions Wanted (row, column, in the scrolled part) picks;
// true when a row height changed, which ends the walk.
bool TCustomQelGrid::RepaintSelectionRange(const TGridRect& Range, bool IsSelected,
                                           const std::function<bool(int, int, bool)>& Wanted) {
  if (Range.Top == -1) return false;
  const int lastFrozenRow = CheckFixRowCount() ? std::min(lastFrozenRow_, rows_ - 1) : -1;
  const int lastFrozenCol = CheckFixColCount() ? std::min(lastFrozenCol_, cols_ - 1) : -1;
  const TGridRect regions[] = {{0, 0, lastFrozenRow, lastFrozenCol},
                               {0, firstVisibleCol_, lastFrozenRow, lastVisibleCol_},
                               {firstVisibleRow_, 0, lastVisibleRow_, lastFrozenCol},
                               {firstVisibleRow_, firstVisibleCol_, lastVisibleRow_, lastVisibleCol_}};
  for (const TGridRect& region : regions) {
    const bool scrolled = &region == &regions[3];
    const TGridRect walk = Overlap(region, Range);
    for (int row = walk.Top; row <= walk.Bottom; ++row)
      for (int col = walk.Left; col <= walk.Right; ++col)
        if (Wanted(row, col, scrolled) && RepaintSelected(row, col, IsSelected)) return true;
  }
  return false;
}

// One position in its new state, kept off the frozen part when it lies in the scrolled one; a
// position under a merged area is painted with its owner.
bool TCustomQelGrid::RepaintSelected(int Row, int Col, bool IsSelected) {
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (cell && !cell->NeedDraw()) return false;
  TRegion saved;
  int clip = 0;
  const bool narrowed = SaveUpdateRegion(Row, Col, saved, clip);
  const bool changed = cell ? DrawFocusSelectCell(Canvas(), cell, IsSelected, 0, 0)
                            : DrawEmptyCell(Canvas(), Row, Col, 0, 0, IsSelected, false);
  if (narrowed) RestoreUpdateRegion(saved, clip);
  return changed;
}

// ---------------------------------------------------------------------------------------------
// The focus mark: the cell painters give the current cell its look; the grid only records
// where the mark is and puts the page-break lines back over it.

// Whether the current cell's area is missing or scrolled away under the frozen rows (or, with
// ColsToo, the frozen columns).
bool TCustomQelGrid::FocusAreaHidden(bool ColsToo) {
  if (focusRow_ < 0 || focusCol_ < 0) return true;
  int top = focusRow_, left = focusCol_, bottom = focusRow_, right = focusCol_;
  const TCellInfo* owner = AreaOwner(focusRow_, focusCol_);
  if (!owner) owner = cellStore_.Get(focusRow_ * cols_ + focusCol_);
  if (owner) {
    top = owner->Row();
    left = owner->Col();
    bottom = top + std::max(1, owner->Rows()) - 1;
    right = left + std::max(1, owner->Cols()) - 1;
  }
  if (CheckFixRowCount() && top >= fixRowCount_ && bottom < firstVisibleRow_) return true;
  return ColsToo && CheckFixColCount() && left >= fixColCount_ && right < firstVisibleCol_;
}

// The canvas is asked for only once there is a window, since asking creates one.
void TCustomQelGrid::DrawFocusRect() {
  if (TWinControl::HandleAllocated()) DrawFocusRect(Canvas());
}

void TCustomQelGrid::DrawFocusRect(TCanvas* Canvas) {
  if (!TWinControl::HandleAllocated()) return;
  focusMarkIndex_ = -1;
  if (focusRow_ < 0 || focusCol_ < 0 || (options_ & GridOptionBit(qgoRowSelect)) ||
      updateCount_ > 0 || editing_ || !CellCanSetFocus(currentIndex_, false))
    return;
  if (FocusAreaHidden(!noFocusRect_)) return;
  focusMarkIndex_ = focusRow_ * cols_ + focusCol_;
  DrawPagesLine(Canvas);
}

}  // namespace qel
