// TCustomQelGrid: the selection, one rectangle of cells that never cuts through a merged area;
// which window counts as holding the grid's focus; ending a drag when the system cancels it.
#include <algorithm>

#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// The selection's frame reaches past the cells it outlines.
constexpr int kFrameReach = 3;

// A selection from the body or above down to the footer or the table's last row means every
// row to the end: a bound body whose data set has found only its first records takes in every
// record first, and the corner at the end moves down with the rows added.
void SelectionReachesEveryRecord(TCustomQelGrid& Grid, int& Row1, int& Row2) {
  const int rows = Grid.Rows(), firstFooterRow = rows - Grid.FooterRows();
  const auto toTheEnd = [&](int Row) { return Row >= firstFooterRow || Row == rows - 1; };
  if (!toTheEnd(std::max(Row1, Row2)) || std::min(Row1, Row2) >= firstFooterRow) return;
  Grid.ShowAllRecords();
  const int grown = Grid.Rows() - rows;
  for (int* row : {&Row1, &Row2})
    if (toTheEnd(*row)) *row += grown;
}

}  // namespace

TGridRect TCustomQelGrid::InternalGetSelection(int Row1, int Col1, int Row2, int Col2) {
  return InternalGetSelection2(Row1, Col1, Row2, Col2, false);
}

TGridRect TCustomQelGrid::InternalGetSelection2(int Row1, int Col1, int Row2, int Col2,
                                                bool IgnoreRowSelect) {
  // Grown until no merged area sticks out: each growth may reach further merges.
  TGridRect r = mergeIndex_.Grown({std::min(Row1, Row2), std::min(Col1, Col2), std::max(Row1, Row2),
                                   std::max(Col1, Col2)});
  if (!IgnoreRowSelect && (options_ & GridOptionBit(qgoRowSelect))) {
    r.Left = 0;
    r.Right = cols_ - 1;
  }
  return r;
}

void TCustomQelGrid::SelectCells(int Row1, int Col1, int Row2, int Col2) {
  if (ErrorRowCol(Row1, Col1) || ErrorRowCol(Row2, Col2)) return;
  SelectionReachesEveryRecord(*this, Row1, Row2);
  const TGridRect r = InternalGetSelection(Row1, Col1, Row2, Col2);
  if (r == selection_) return;
  const bool focusLeaves = focusRow_ < r.Top || focusRow_ > r.Bottom || focusCol_ < r.Left || focusCol_ > r.Right;
  // A selection that takes the focus to another record moves the bound record as a focus move
  // does. An insert nobody filled in, dropped as the focus leaves it, takes its row along: the
  // selection then follows the rows.
  const int rowsBefore = rows_;
  int top = r.Top;
  if (focusLeaves && top != focusRow_ && !RecordFollowsFocus(top, r.Left)) return;
  if (rows_ != rowsBefore)
    return SelectCells(FollowRowCount(Row1, rowsBefore), Col1, FollowRowCount(Row2, rowsBefore), Col2);
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  HideEditor();
  selectionAnchor_ = Point(Col1, Row1);
  selectionEnd_ = Point(Col2, Row2);
  RestoreFocus();
  ClearSelection();
  if (focusLeaves) {
    PlaceFocus(r.Top, r.Left);
    if (const int record = Side().GetDBNo(r.Top, r.Left);
        record >= 0 && !Side().MasterDBField(r.Top, r.Left))
      Side().SetActiveRecord(record);
  }
  PlaceSelection(r);
  paintedSelection_ = r;
  UpdateWholeLineTitles(TGridRect{}, r);
  TRect area = GetSelRect();
  InflateRect(area, kFrameReach, kFrameReach);
  InternalUpdate(&area);
}

void TCustomQelGrid::ClearSelection() {
  if (selection_ == TGridRect{}) return;
  const TRect area = GetSelRect();
  const TGridRect before = selection_;
  selection_ = paintedSelection_ = TGridRect{};
  dragState_ = gsNormal;
  InvalidateRect(area, false);
  UpdateWholeLineTitles(before, selection_);
}

// A title looks pressed while its whole row or column is selected, so the strip of lines that
// were or are wholly selected repaints when the selection changes.
void TCustomQelGrid::UpdateWholeLineTitles(const TGridRect& Before, const TGridRect& Now) {
  const auto allRows = [this](const TGridRect& r) { return r.Top == 0 && r.Bottom == rows_ - 1; };
  const auto allCols = [this](const TGridRect& r) { return r.Left == 0 && r.Right == cols_ - 1; };
  if (allRows(Before) || allRows(Now)) UpdatePanel(2);
  if (allCols(Before) || allCols(Now)) UpdatePanel(1);
}

TRect TCustomQelGrid::GetSelectionArea() const {
  return TRect(selection_.Top, selection_.Left, selection_.Bottom, selection_.Right);
}

// Only the tint of the selected cells changes (with the focus): the frames stay on screen, and
// the paint puts back what of them it covers, so that a press that brought the focus still
// finds the fill handle where it showed.
void TCustomQelGrid::UpdateSelection() {
  if (TWinControl::HandleAllocated()) InvalidateFramed(GetSelRect());
}

// ---------------------------------------------------------------------------------------------
// Which window has the focus

bool TCustomQelGrid::IsSelectionActive() {
  const HWND focus = GetFocus();
  if (!focus) return false;
  if (TWinControl::HandleAllocated() && focus == Handle()) return true;
  return Side().OwnsWindow(focus);
}

bool TCustomQelGrid::IsOtherGridActive() const {
  if (drawingOtherGridActive_) return *drawingOtherGridActive_;
  const HWND focus = GetFocus();
  // Painting asks for every cell; while this grid has the focus no other grid can.
  if (!focus || FindControl(focus) == this) return false;
  if (auto* parent = dynamic_cast<TCustomQelGrid*>(Parent())) {
    if (parent->TWinControl::HandleAllocated() && parent->Handle() == focus) return true;
    if (FocusedInside(parent, focus)) return true;
  }
  return FocusedInside(this, focus);
}

// Searches Control's children, and theirs, for another grid whose window has the focus.
bool TCustomQelGrid::FocusedInside(const TWinControl* Control, HWND Focus) const {
  for (int i = 0; i < Control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Control->Controls(i));
    if (!child || child == this) continue;
    auto* grid = dynamic_cast<TCustomQelGrid*>(child);
    if (grid && grid->TWinControl::HandleAllocated() && grid->Handle() == Focus) return true;
    if (FocusedInside(child, Focus)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Cancel mode

void TCustomQelGrid::CancelMode() {
  const bool sizing = dragState_ == gsRowSizing || dragState_ == gsColSizing;
  if (sizing && mouse_.MovingLinePoint.X != -1) DrawGuideLine(mouse_.MovingLinePoint);
  dragState_ = gsNormal;
  mouse_.MovingLinePoint = mouse_.SizeStartPoint = {-1, -1};
  mouse_.SizingCol = mouse_.SizingRow = -1;
  HideSizeReadOut();
  if (sizing) qel::SetCursor(Screen()->Cursors(crCross));
}

}  // namespace qel
