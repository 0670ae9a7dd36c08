// TCustomQelGrid: the focus cell. Which cells can take the focus, how the next one in each
// direction is found around hidden, fixed and merged cells, and the fixed order of events and
// repaints that goes with every move: leave the old cell, ask before entering the new one,
// move, repaint, then announce the entry.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Cells and their areas

// The owner of the merged area that covers the cell, nullptr when the cell is not covered.
TCellInfo* TCustomQelGrid::AreaOwner(int Row, int Col) const {
  if (ErrorRowCol(Row, Col)) return nullptr;
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (!cell || cell->NeedDraw() || cell->MergeRow() < 0) return nullptr;
  return cellStore_.Get(cell->MergeRow() * cols_ + cell->MergeCol());
}

TRect TCustomQelGrid::AreaRect(int Index) {
  const int row = GetRowByIndex(Index), col = GetColByIndex(Index);
  TCellInfo* cell = AreaOwner(row, col);
  if (!cell) cell = cellStore_.Get(Index);
  if (!cell) return GetCellRect(row, col);
  TRect r;
  cell->GetRect(r);
  return r;
}

bool TCustomQelGrid::EqualCellRect(int Index1, int Index2) {
  return AreaRect(Index1) == AreaRect(Index2);
}

bool TCustomQelGrid::BeforeEnterCell(int Row, int Col) {
  bool canSelect = true;
  if (OnBeforeEnterCell) OnBeforeEnterCell(this, Row, Col, canSelect);
  return canSelect;
}

bool TCustomQelGrid::CellCanSetFocus(int Index, bool FireEvent) {
  const int row = GetRowByIndex(Index), col = GetColByIndex(Index);
  if (ErrorRowCol(row, col)) return false;
  TRect r;
  if (TCellInfo* cell = cellStore_.Get(Index))
    cell->GetRect(r);
  else
    r = GetCellRect(row, col);
  if (r.Width() <= 1 || r.Height() <= 1) return false;
  return !FireEvent || BeforeEnterCell(row, col);
}

bool TCustomQelGrid::CellFixed(TCellInfo* Cell) {
  if (!Cell) return false;
  if (const TCellInfo* owner = AreaOwner(Cell->Row(), Cell->Col())) return owner->FixCell();
  return Cell->FixCell();
}

void TCustomQelGrid::GetRealRowCol(int& Row, int& Col) {
  if (const TCellInfo* owner = AreaOwner(Row, Col)) {
    Row = owner->Row();
    Col = owner->Col();
  }
}

TCellInfo* TCustomQelGrid::GetSelCell() {
  if (ErrorRowCol(focusRow_, focusCol_)) return nullptr;
  if (TCellInfo* owner = AreaOwner(focusRow_, focusCol_)) return owner;
  return Cells(focusRow_, focusCol_);
}

// ---------------------------------------------------------------------------------------------
// Finding the next cell to enter

bool TCustomQelGrid::CanEnter(int StartIndex, int Row, int Col) {
  const int index = Row * cols_ + Col;
  if (CellFixed(cellStore_.Get(index)) || EqualCellRect(StartIndex, index)) return false;
  return CellCanSetFocus(index, true);
}

// AlongRow: left and right, else up and down. First along the start line, then, with
// qgoAutoNextRowCol, through the following lines.
bool TCustomQelGrid::FindEnterCell(int& StartRow, int& StartCol, bool AlongRow, bool Forward) {
  if (ErrorRowCol(StartRow, StartCol)) return false;
  const int startIndex = StartRow * cols_ + StartCol;
  const int step = Forward ? 1 : -1;
  int row = StartRow, col = StartCol;
  int& pos = AlongRow ? col : row;
  const int end = AlongRow ? cols_ : rows_;
  for (pos += step; pos >= 0 && pos < end; pos += step) {
    if (CanEnter(startIndex, row, col)) {
      StartRow = row;
      StartCol = col;
      return true;
    }
  }
  if (!(options_ & GridOptionBit(qgoAutoNextRowCol))) return false;
  return WrapFindEnterCell(StartRow, StartCol, AlongRow, Forward);
}

// The rest of a merged area that began in the start line is passed over: entering it would
// only land on the area that was just left.
bool TCustomQelGrid::WrapFindEnterCell(int& StartRow, int& StartCol, bool AlongRow,
                                       bool Forward) {
  const int startIndex = StartRow * cols_ + StartCol;
  const TCellInfo* startOwner = AreaOwner(StartRow, StartCol);
  const int startLine = startOwner ? (AlongRow ? startOwner->Row() : startOwner->Col())
                                   : (AlongRow ? StartRow : StartCol);
  const int step = Forward ? 1 : -1;
  const int lines = AlongRow ? rows_ : cols_, across = AlongRow ? cols_ : rows_;
  int row = StartRow, col = StartCol;
  int& line = AlongRow ? row : col;
  int& pos = AlongRow ? col : row;
  for (line += step; line >= 0 && line < lines; line += step) {
    for (pos = Forward ? 0 : across - 1; pos >= 0 && pos < across; pos += step) {
      const TCellInfo* owner = AreaOwner(row, col);
      if (owner && (AlongRow ? owner->Row() : owner->Col()) == startLine) continue;
      if (CanEnter(startIndex, row, col)) {
        StartRow = row;
        StartCol = col;
        return true;
      }
    }
  }
  return false;
}

bool TCustomQelGrid::FindLeftEnterCell(int& StartRow, int& StartCol) {
  return FindEnterCell(StartRow, StartCol, true, false);
}

bool TCustomQelGrid::FindRightEnterCell(int& StartRow, int& StartCol) {
  return FindEnterCell(StartRow, StartCol, true, true);
}

bool TCustomQelGrid::FindTopEnterCell(int& StartRow, int& StartCol) {
  return FindEnterCell(StartRow, StartCol, false, false);
}

bool TCustomQelGrid::FindBottomEnterCell(int& StartRow, int& StartCol) {
  return FindEnterCell(StartRow, StartCol, false, true);
}

// ---------------------------------------------------------------------------------------------
// Moving the focus

void TCustomQelGrid::RemoveSelectionMarks() {
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
}

// The steps every move shares: leave the old cell, ask the new one, then take the focus over
// with the selection cleared, the bound record following the row and the editor closed. False
// when OnBeforeEnterCell refused, or when the bound record being left could not be posted;
// the focus stays then. ArrowKey: the arrow that moves.
bool TCustomQelGrid::EnterCell(int& NewRow, int NewCol, WORD ArrowKey) {
  const int oldRow = Row(), oldCol = Col();
  if (oldRow >= 0 && oldCol >= 0 && OnLeaveCell) OnLeaveCell(this, oldRow, oldCol);
  if (!BeforeEnterCell(NewRow, NewCol)) return false;
  if (NewRow != oldRow && RecordRowCell(NewRow, NewCol)) CancelUnmodifiedInsert(ArrowKey);
  if (NewRow != oldRow && !RecordFollowsFocus(NewRow, NewCol)) return false;
  ClearSelection();
  if (currentIndex_ >= 0) RestoreFocus();
  if (NewRow * cols_ + NewCol != currentIndex_) HideEditor();
  RemoveSelectionMarks();
  PlaceFocus(NewRow, NewCol);
  Side().SelectRow();
  return true;
}

// Whether an editor or button shows on the focus cell instead of the focus rectangle: one of
// Options is on and the cell can be edited, unless it is a check box or radio cell, which
// never carry an editor.
bool TCustomQelGrid::EditorShowsFocus(TQelGridOptions Options) {
  if (!(options_ & Options) || Side().GetCellReadOnly(focusRow_, focusCol_)) return false;
  const TCellInfo* cell = ErrorRowCol(focusRow_, focusCol_)
                              ? nullptr
                              : cellStore_.Get(focusRow_ * cols_ + focusCol_);
  return !cell || (cell->CellType() != ctCheckBox && cell->CellType() != ctRadioButton);
}

// A focus cell reaching past the right edge of the window brings one more column in.
void TCustomQelGrid::ScrollFocusFromRightEdge() {
  if (ErrorRowCol(focusRow_, focusCol_)) return;
  if (GetCellRect(focusRow_, focusCol_).Right >= ClientWidth()) Perform(WM_HSCROLL, SB_LINERIGHT, 0);
}

void TCustomQelGrid::EnteredCell() {
  if (ErrorRowCol(focusRow_, focusCol_)) return;
  FireAfterEnterCell();
  ReopenEditor();
  Side().ShowBlob();
}

void TCustomQelGrid::SetFocusCell(int NewRow, int NewCol) {
  if (ErrorRowCol(NewRow, NewCol) || rows_ <= 0) return;
  RemoveSelectionMarks();
  const int oldIndex = currentIndex_;
  if (!EnterCell(NewRow, NewCol)) return;
  RestoreFocus();
  GetNearSelectCell(true);
  ShowCell(focusRow_, focusCol_);
  if (!EditorShowsFocus(GridOptionBit(qgoAlwaysShowEditor) | GridOptionBit(qgoAlwaysShowButton)))
    DrawFocusRect();
  ScrollFocusFromRightEdge();
  if (currentIndex_ != oldIndex) EnteredCell();
  DrawSelectionFocusRect();
}

void TCustomQelGrid::SelectNext() {
  if (ErrorRowCol(focusRow_, focusCol_) || rows_ <= 0) return;
  RemoveSelectionMarks();
  const int oldIndex = currentIndex_;
  if (currentIndex_ < rows_ * cols_ - 1) {
    int row = focusRow_, col = focusCol_;
    if (FindRightEnterCell(row, col) && !EnterCell(row, col)) return;
  }
  RestoreFocus();
  GetNearSelectCell(true);
  ShowCell(focusRow_, focusCol_);
  if (!EditorShowsFocus(GridOptionBit(qgoAlwaysShowEditor))) DrawFocusRect();
  DrawSelectionFocusRect();
  UpdateNow();
  ScrollFocusFromRightEdge();
  if (currentIndex_ != oldIndex) EnteredCell();
}

// The grid and its title strips repaint at once, so that a key held down shows every step.
void TCustomQelGrid::UpdateNow() {
  Update();
  if (rowTitlePanel_) rowTitlePanel_->Update();
  if (colTitlePanel_) colTitlePanel_->Update();
}

// A record's row, whatever the column: a cell without a field on it belongs to that record too
// (not a master field's cell).
bool TCustomQelGrid::RecordRowCell(int Row, int Col) {
  return Side().InDBBody(Row) && !Side().MasterDBField(Row, Col);
}

// A focus that moves onto another record's row takes the bound record along, in any column: a
// way through a column without a field must not leave the record behind, or what is typed next
// in a field's column goes into the record left. The record being left is posted first, and so
// is a record the focus leaves for a title or footer row. False when that post failed (the user
// was told); the focus, the record and what was typed into it stay then.
bool TCustomQelGrid::RecordFollowsFocus(int& NewRow, int NewCol) {
  if (RecordRowCell(NewRow, NewCol)) return Side().MakeRowRecordCurrent(NewRow);
  return !RecordRowCell(focusRow_, focusCol_) || LeaveRecords(NewRow);
}

// What was typed into a record must not wait, unposted, while the person works in the rows
// around the records (and then closes the window). The record is posted, or dropped when it is
// an insert nobody filled in; NewRow then follows the rows.
bool TCustomQelGrid::LeaveRecords(int& NewRow) {
  const int rowsBefore = rows_;
  if (!Side().EndRecordEdit()) return false;
  NewRow = FollowRowCount(NewRow, rowsBefore);
  return !ErrorRow(NewRow);
}

int TCustomQelGrid::FollowRowCount(int Row, int RowsBefore) const {
  if (Row >= RowsBefore - footerRows_) return Row + rows_ - RowsBefore;
  return std::min(Row, rows_ - 1);
}

// The Row and Col setters close the editor and leave the cell before asking the new one.
void TCustomQelGrid::LeaveForSetter() {
  RemoveSelectionMarks();
  HideEditor();
  if (Row() >= 0 && Col() >= 0 && OnLeaveCell) OnLeaveCell(this, Row(), Col());
}

void TCustomQelGrid::SetRow(int Value) {
  if (rows_ <= 0 || cols_ <= 0 || Value < -1 || Value > rows_ - 1 || Value == focusRow_) return;
  TFlagScope navigating(navigating_);
  LeaveForSetter();
  if (Value >= 0 && focusCol_ >= 0 && !BeforeEnterCell(Value, focusCol_)) return;
  if (Value >= 0 && focusCol_ >= 0 && !RecordFollowsFocus(Value, focusCol_)) return;
  ClearSelection();
  PlaceFocus(Value, focusCol_);
  GetNearSelectCell(false);
  if (focusRow_ == -1) PlaceFocus(-1, -1);
  Side().SelectRow();
  InternalSetRow(true);
  EnteredCell();
}

void TCustomQelGrid::SetCol(int Value) {
  if (rows_ <= 0 || cols_ <= 0 || Value < -1 || Value > cols_ - 1 || Value == focusCol_) return;
  TFlagScope navigating(navigating_);
  LeaveForSetter();
  if (focusRow_ >= 0 && Value >= 0 && !BeforeEnterCell(focusRow_, Value)) {
    DrawSelectionFocusRect();
    return;
  }
  PlaceFocus(focusRow_, Value);
  ClearSelection();
  if (currentIndex_ >= 0) RestoreFocus();
  if (focusCol_ == -1) PlaceFocus(-1, -1);
  if (focusRow_ != -1) {
    GetNearSelectCell(true);
    Side().SelectRow();
    focusMarkIndex_ = -1;
    DrawFocusRect();
    EnteredCell();
  }
  DrawSelectionFocusRect();
}

void TCustomQelGrid::InternalSetRow(bool Redraw) {
  if (focusCol_ == -1) return;
  RemoveSelectionMarks();
  RestoreFocus();
  PlaceFocus(focusRow_, focusCol_);
  if (ErrorRowCol(focusRow_, focusCol_)) PlaceFocus(-1, -1);
  if (editing_) HideEditor();
  if (Redraw && !EditorShowsFocus(GridOptionBit(qgoAlwaysShowEditor))) {
    focusMarkIndex_ = -1;
    DrawFocusRect();
  }
  DrawSelectionFocusRect();
}

// A focus left on a hidden row moves down to the next shown row, on a hidden column right to
// the next shown column; at the end of the table it stays.
void TCustomQelGrid::GetNearSelectCell(bool SetIndex) {
  if (focusRow_ < 0 || focusCol_ < 0) return;
  const TRect r = GetCellRect(focusRow_, focusCol_);
  int row = focusRow_, col = focusCol_;
  const auto height = [&](int i) { return rowRecords_.Height(i); };
  const auto width = [&](int i) { return Columns(i)->Width(); };
  if (r.Height() == 0)
    while (row < rows_ - 1 && height(++row) == 0) {
    }
  if (r.Width() == 0)
    while (col < cols_ - 1 && width(++col) == 0) {
    }
  const bool shown = height(row) != 0 && width(col) != 0;
  if ((row != focusRow_ || col != focusCol_) && shown) {
    GetRealRowCol(row, col);
    focusRow_ = row;
    focusCol_ = col;
  }
  if (SetIndex) PlaceFocus(focusRow_, focusCol_);
}

// The focus mark was drawn over the page-break lines; they are drawn again once it has moved.
void TCustomQelGrid::RestoreFocus() {
  if ((options_ & GridOptionBit(qgoRowSelect)) || restoringFocus_) return;
  TFlagScope restoring(restoringFocus_);
  if (focusMarkIndex_ < 0 || focusMarkIndex_ >= rows_ * cols_) return;
  if (focusMarkIndex_ == focusRow_ * cols_ + focusCol_ || !TWinControl::HandleAllocated()) return;
  DrawPagesLine(Canvas());
}

}  // namespace qel
