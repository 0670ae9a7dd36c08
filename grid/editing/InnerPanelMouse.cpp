// TInnerPanel: the mouse over the title strips. A press on a title line sizes the line through
// the grid's own sizing (guide line and size read-out follow the pointer); a press on a title
// selects its whole row or column (Shift extends from the current one) or, where titles may be
// moved, starts a drag whose arrow shows where the line will go; a click on a column title
// sorts by it; a column's filter button opens the filter menu on release.
#include <cstdlib>

#include "grid/editing/DragControl.h"
#include "grid/editing/InnerPanel.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// A title moved no further than this is clicked, not dragged.
constexpr int kTitleDragThreshold = 2;

}  // namespace

// The row and column under a point of the strip, in grid coordinates. Along the strip the line
// is the one whose title lies under the point, whatever the cells beside the titles hold: a
// heading merged across row 0 (or down column 0) does not draw a click to its first line.
void TInnerPanel::TitleFromPoint(const TPoint& GridPoint, int& Row, int& Col) {
  grid_->RealCellFromPoint(GridPoint, Row, Col);
  int& line = IsRowPanel() ? Row : Col;
  if (line >= 0) line = grid_->LineAt(IsRowPanel() ? GridPoint.Y : GridPoint.X, !IsRowPanel());
  if (line < 0) Row = Col = -1;
}

// Whole lines are selected by their titles unless the titles move them.
bool TInnerPanel::SelectsWholeLines() const {
  const TQelGridOptions o = grid_->Options();
  if (!HasGridOption(o, qgoMultiSelect)) return false;
  return IsRowPanel() ? HasGridOption(o, qgoAutoSelectRow) && !HasGridOption(o, qgoRowMoving)
                      : HasGridOption(o, qgoAutoSelectCol) && !HasGridOption(o, qgoColMoving);
}

void TInnerPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (grid_->ComponentState().Contains(csDesigning)) return;
  if (Shift.Contains(ssDouble) && skipDoublePress_) {
    skipDoublePress_ = false;
    return;
  }
  const TPoint p{X, Y};
  downPoint_ = p;
  pressedRow_ = pressedCol_ = filterCol_ = -1;
  const TPoint gp = ToGrid(p);
  if (Button == mbLeft && grid_->StartSizing(gp)) return;
  if (!IsRowPanel() && gp.X <= TitleWidth()) {
    const TQelGridOptions o = grid_->Options();
    if (HasGridOption(o, qgoAutoSelectCol) && HasGridOption(o, qgoAutoSelectRow) && HasGridOption(o, qgoMultiSelect))
      SelectLines(0, 0, true);
    TakeGridFocus();
    return;
  }
  int row = -1, col = -1;
  TitleFromPoint(gp, row, col);
  if (row < 0 || !grid_->CheckMouseDown(row, col, gp)) {
    grid_->MouseDown(Button, Shift, gp.X, gp.Y);
    return;
  }
  if (!IsRowPanel() && Button == mbLeft && PressFilterButton(p, col)) return;
  pressedCol_ = col;
  pressedRow_ = row;
  PressTitle(Shift);
  TakeGridFocus();
}

bool TInnerPanel::PressFilterButton(const TPoint& P, int Col) {
  if (!HasGridOption(grid_->Options(), qgoShowFilter) || !PtInRect(FilterButtonRect(Col), P)) return false;
  filterPressed_ = true;
  filterCol_ = Col;
  grid_->UpdatePanelRect(2, grid_->GetCellRect(0, Col));
  return true;
}

void TInnerPanel::PressTitle(TShiftState Shift) {
  const int line = PressedLine();
  if (!SelectsWholeLines()) DrawSunken(TitleRect(line), line == CurrentLine());
  pressed_ = true;
  dragging_ = false;
  const TRect title = TitleRect(line);
  dragStart_ = dragLine_ = {title.Left, title.Top};
  if (!SelectsWholeLines()) return;
  const bool extend = Shift.Contains(ssShift) && CurrentLine() >= 0;
  SelectLines(extend ? CurrentLine() : line, line, false);
  // The selection takes the focus off a bound record, which is posted first. When the database
  // refused the post (the person has been told) the focus stays on the record, to be mended
  // there, and the press ends: its release neither sorts nor reports a title click.
  const bool taken = IsRowPanel() ? WholeRowSelected(line) : WholeColSelected(line);
  if (!taken) {
    pressed_ = false;
    pressedRow_ = pressedCol_ = -1;
  }
}

int TInnerPanel::PressedLine() const { return IsRowPanel() ? pressedRow_ : pressedCol_; }
int TInnerPanel::CurrentLine() const { return IsRowPanel() ? grid_->Row() : grid_->Col(); }

// Rows (columns) From .. To across the table, or the whole table; the titles are repainted.
void TInnerPanel::SelectLines(int From, int To, bool Everything) {
  const int lastRow = grid_->Rows() - 1, lastCol = grid_->Cols() - 1;
  if (Everything)
    grid_->SelectCells(0, 0, lastRow, lastCol);
  else if (IsRowPanel())
    grid_->SelectCells(From, 0, To, lastCol);
  else
    grid_->SelectCells(0, From, lastRow, To);
  grid_->UpdatePanel(1);
  grid_->UpdatePanel(2);
}

void TInnerPanel::TakeGridFocus() {
  if (grid_->CanFocus()) grid_->SetFocus();
}

void TInnerPanel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const TState state = grid_->DragState();
  if (state == gsColSizing || state == gsRowSizing) {
    grid_->FollowSizingDrag(ToGrid({X, Y}));
    return;
  }
  if (!pressed_ || !Shift.Contains(ssLeft)) return;
  const int offset = IsRowPanel() ? Y - downPoint_.Y : X - downPoint_.X;
  if (SelectsWholeLines()) {
    if (offset != 0) ExtendByDrag({X, Y});
    return;
  }
  if (!HasGridOption(grid_->Options(), IsRowPanel() ? qgoRowMoving : qgoColMoving)) return;
  if (!dragging_ && std::abs(offset) > kTitleDragThreshold) dragging_ = true;
  if (!dragging_) return;
  dragLine_ = IsRowPanel() ? TPoint{dragStart_.X, dragStart_.Y + offset}
                           : TPoint{dragStart_.X + offset, dragStart_.Y};
  DrawMoveLine();
}

void TInnerPanel::ExtendByDrag(const TPoint& P) {
  int row = -1, col = -1;
  TitleFromPoint(ToGrid(P), row, col);
  const int line = IsRowPanel() ? row : col;
  if (line < 0) return;
  SelectLines(PressedLine(), line, false);
  if (IsRowPanel())
    grid_->ShowCell(row, -1);
  else
    grid_->ShowCell(-1, col);
}

void TInnerPanel::CheckDragControl() {
  if (!dragControl_) dragControl_ = new TDragControl(this);
}

// The arrow over the drag line: its tip at the top of the column strip, or at the left of the
// row strip, centred on the line.
void TInnerPanel::DrawMoveLine() {
  CheckDragControl();
  const int w = dragControl_->Width(), h = dragControl_->Height();
  const TPoint at = IsRowPanel() ? TPoint{0, dragLine_.Y - h / 2} : TPoint{dragLine_.X - w / 2, 0};
  const TPoint screen = ClientToScreen(at);
  SetWindowPos(dragControl_->Handle(), HWND_TOPMOST, screen.X, screen.Y, w, h,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TInnerPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TPoint p{X, Y};
  grid_->HideSizeReadOut();
  bool sort = HasGridOption(grid_->Options(), qgoSorting);
  if (pressed_) {
    pressed_ = false;
    if (dragging_) {
      dragControl_->SetVisible(false);
      dragging_ = false;
      DropLine();
      sort = false;
    }
  }
  if (Button == mbLeft && PressedLine() >= 0) {
    grid_->UpdatePanelRect(IsRowPanel() ? 1 : 2, IsRowPanel() ? grid_->GetCellRect(pressedRow_, 0)
                                                              : grid_->GetCellRect(0, pressedCol_));
    if (sort && !IsRowPanel()) SortByPressedColumn();
  }
  if (filterPressed_ && filterCol_ >= 0) {
    filterPressed_ = false;
    grid_->UpdatePanelRect(2, grid_->GetCellRect(0, filterCol_));
    if (Button == mbLeft) OpenFilterMenu();
  }
  filterPressed_ = false;
  downPoint_ = p;
  FinishSizing(ToGrid(p));
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// Ascending the first time, the other way round on the sorted column, else as last time.
void TInnerPanel::SortByPressedColumn() {
  const int sorted = grid_->SortColumn();
  bool asc = grid_->SortingColASC();
  if (sorted < 0)
    asc = true;
  else if (sorted == pressedCol_)
    asc = !asc;
  grid_->Sort(pressedCol_, asc);
}

// The dragged line goes before or after the line it was dropped on, by the half of that line
// the drag line stands in and the way it moved.
void TInnerPanel::DropLine() {
  int row = -1, col = -1;
  TitleFromPoint(ToGrid(dragLine_), row, col);
  const int from = PressedLine(), target = IsRowPanel() ? row : col;
  if (target < 0 || target == from) return;
  const TRect r = IsRowPanel() ? grid_->GetCellRect(target, 0) : grid_->GetCellRect(0, target);
  const int lead = IsRowPanel() ? r.Top : r.Left, trail = IsRowPanel() ? r.Bottom : r.Right;
  const int middle = trail - (trail - lead) / 2;
  const TPoint drop = ToGrid(dragLine_);
  const int at = IsRowPanel() ? drop.Y : drop.X;
  const bool backward = (IsRowPanel() ? dragLine_.Y - dragStart_.Y : dragLine_.X - dragStart_.X) < 0;
  int to = target;
  if (backward && at >= middle) to = target + 1;
  if (!backward && at < middle) to = target - 1;
  if (IsRowPanel())
    grid_->MoveRow(from, 1, to);
  else
    grid_->MoveCol(from, 1, to);
}

// A line sized from a title: the release gives its new size, and the grid's sizing ends.
void TInnerPanel::FinishSizing(const TPoint& P) {
  const TState state = grid_->DragState();
  if (state != gsColSizing && state != gsRowSizing) return;
  grid_->CommitSizing(P);
  grid_->dragState_ = gsNormal;
  grid_->mouse_.SizingCol = grid_->mouse_.SizingRow = -1;
  grid_->mouse_.SizeStartPoint = grid_->mouse_.MovingLinePoint = {-1, -1};
}

void TInnerPanel::Click() {
  if (grid_->ComponentState().Contains(csDesigning)) return;
  const int line = PressedLine();
  const std::function<void(TObject*, int)> handler =
      IsRowPanel() ? grid_->OnClickRowTitle : grid_->OnClickColumnTitle;
  if (line < 0 || !handler) return;
  if (grid_->PostEvents())
    PostMessage(grid_->Handle(), IsRowPanel() ? WM_QEL_CLICKROWTITLE : WM_QEL_CLICKCOLUMNTITLE,
                static_cast<WPARAM>(line), 0);
  else
    handler(grid_, line);
}

// A double click on a column's line fits the column to its texts; the press that follows it
// then does nothing more.
void TInnerPanel::DblClick() {
  TPoint cursor;
  GetCursorPos(&cursor);
  int col = -1;
  if (HasGridOption(grid_->Options(), qgoColSizing) &&
      grid_->ToMoveCol(ToGrid(ScreenToClient(cursor)), col)) {
    grid_->Columns(col)->AutoWidth();
    skipDoublePress_ = true;
    return;
  }
  TCustomControl::DblClick();
}

}  // namespace qel
