// Merged areas: the owner (the top-left cell) paints the whole block; every other position of
// the block holds a covered cell that names its owner and does not paint itself. Blocks never
// overlap: widening into another block absorbs it into one area owned by the union's top-left.
// Also the cell's rectangles on screen and in print, and its selection state.
#include "grid/model/CellInfo.h"
#include "grid/model/CellList.h"

namespace qel {

void TCellInfo::SetCols(int Value) { SetSpan(true, Value); }
void TCellInfo::SetRows(int Value) { SetSpan(false, Value); }

// Columns selects SetCols; otherwise SetRows, the same steps with rows and columns exchanged.
void TCellInfo::SetSpan(bool Columns, int Value) {
  if (Value <= 0) return;
  HideCopyPanel();
  MarkRow();
  CheckNil();
  RestoreNeedDraw();
  const std::int32_t rows = rec_->Rows, cols = rec_->Cols;

  const int gridRows = grid_->Rows();
  const int gridCols = grid_->Cols();
  // The block stays inside the grid.
  if (Columns) {
    Value = std::min(Value, gridCols - col_);
    rec_->Rows = std::min(rec_->Rows, gridRows - row_);
  } else {
    Value = std::min(Value, gridRows - row_);
    rec_->Cols = std::min(rec_->Cols, gridCols - col_);
  }
  TellSpanChanged(rows, cols);

  std::int32_t& span = Columns ? rec_->Cols : rec_->Rows;
  std::int32_t& otherSpan = Columns ? rec_->Rows : rec_->Cols;
  if (Value > span) {
    // Growing: take in every merged area the new block overlaps.
    const int lastRow = row_ + (Columns ? rec_->Rows : Value) - 1;
    const int lastCol = col_ + (Columns ? Value : rec_->Cols) - 1;
    const TGridRect area = grid_->InternalGetSelection2(row_, col_, lastRow, lastCol, true);
    const int height = area.Bottom - area.Top + 1;
    const int width = area.Right - area.Left + 1;
    if (area.Top != row_ || area.Left != col_) {
      // The union's top-left cell owns the joined area; this cell ends covered by it.
      TCellInfo* owner = grid_->Cells(area.Top, area.Left);
      owner->SetRows(height);
      owner->SetCols(width);
      return;
    }
    Value = Columns ? width : height;
    otherSpan = std::max(otherSpan, Columns ? height : width);
  }
  span = Value;
  // Registered (or its area filed anew) only once this cell owns the block: a cell whose block
  // joins a larger area is covered by that area's owner instead.
  if (Value > 1)
    grid_->AddMergeCell(this);
  else
    TellSpanChanged(rows, cols);

  grid_->IncUpdateCount();
  CalNeedDraw();
  grid_->RestoreFocus();
  grid_->UpdateTitlePanelSize();
  grid_->LowerUpdateCount();
  if (grid_->UpdateCount() == 0) {
    const TRect client = grid_->ClientRect();
    TRect band = client;
    if (Columns) {
      band.Left = grid_->GetMinColsW(col_ - 1) + grid_->LeftMargin() + grid_->PageOrigin().X;
      band.Top = 0;
    } else {
      band.Top = grid_->GetMinRowsH(row_ - 1) + grid_->TopMargin() + grid_->PageOrigin().Y;
      band.Left = 0;
    }
    grid_->InvalidateRect(band, false);
  }
  if (rec_->Rows == 1 && rec_->Cols == 1) grid_->DeleteMergeCell(this);
  if (grid_->UpdateCount() == 0) grid_->UpdateCrossFlag();
  MoveEditorToMerge();
}

// The grid files the areas of its merge owners by position: it hears of a span that is no
// longer Rows x Cols.
void TCellInfo::TellSpanChanged(int Rows, int Cols) {
  if (rec_->Rows != Rows || rec_->Cols != Cols) grid_->MergeAreaChanged(this);
}

// An editor open on this cell, or on the cell covering it, follows the new block.
void TCellInfo::MoveEditorToMerge() {
  if (!grid_->Editing()) return;
  const int ownerRow = MergeRow();
  const int ownerCol = MergeCol();
  for (TGridEditorKind kind : {gekMask, gekMemo, gekRich}) {
    int row = row_;
    int col = col_;
    if (!grid_->EditorOn(kind, row, col)) {
      if (ownerRow < 0 || !grid_->EditorOn(kind, ownerRow, ownerCol)) continue;
      row = ownerRow;
      col = ownerCol;
    }
    grid_->UpdateEditorPos(kind, grid_->CellEditRect(row, col));
    return;
  }
}

void TCellInfo::CalNeedDraw() {
  if (!rec_ || (rec_->Rows <= 1 && rec_->Cols <= 1)) return;
  for (int i = 0; i < rec_->Rows; ++i) {
    for (int j = 0; j < rec_->Cols; ++j) {
      if ((i == 0 && j == 0) || grid_->ErrorRowCol(row_ + i, col_ + j)) continue;
      TCellInfo* cell = grid_->Cells(row_ + i, col_ + j);
      cell->CheckNil();
      TCellRec& r = *cell->rec_;
      // An owner taken into this block is an owner no more.
      if (r.Rows > 1 || r.Cols > 1) grid_->DeleteMergeCell(cell);
      r.SetFlag(cfNeedDraw, false);
      r.MergeRow = row_;
      r.MergeCol = col_;
      r.Rows = 1;
      r.Cols = 1;
    }
  }
}

void TCellInfo::RestoreNeedDraw() {
  if (!rec_ || (rec_->Rows <= 1 && rec_->Cols <= 1)) return;
  TCellList* store = grid_->CellList();
  const int stride = grid_->Cols();
  for (int i = 0; i < rec_->Rows; ++i) {
    for (int j = 0; j < rec_->Cols; ++j) {
      if (grid_->ErrorRowCol(row_ + i, col_ + j)) continue;
      TCellInfo* cell = store->Get((row_ + i) * stride + col_ + j);
      if (!cell) continue;
      cell->CheckNil();
      TCellRec& r = *cell->rec_;
      r.SetFlag(cfNeedDraw, true);
      r.MergeRow = -1;
      r.MergeCol = -1;
    }
  }
}

// The cell object at the position a covered cell names as its owner; null when none.
TCellInfo* TCellInfo::MergeOwner() const {
  const int row = MergeRow();
  const int col = MergeCol();
  if (grid_->ErrorRowCol(row, col)) return nullptr;
  return grid_->CellList()->Get(row * grid_->Cols() + col);
}

void TCellInfo::GetFR(TRect& R) { R = grid_->GetCellRect(row_, col_); }

void TCellInfo::GetRect(TRect& R) {
  if (!NeedDraw()) {
    TCellInfo* owner = MergeOwner();
    if (owner && owner != this) {
      owner->GetRect(R);
    } else {
      R = owner ? grid_->GetCellRect(MergeRow(), MergeCol()) : grid_->GetCellRect(row_, col_);
    }
    return;
  }
  R = grid_->GetCellRect(row_, col_);
  const int rows = Rows();
  const int cols = Cols();
  if (rows <= 1 && cols <= 1) return;
  // A block crossing the frozen band is cut where the scrolled part starts.
  int lastRow = row_ + rows - 1;
  int lastCol = col_ + cols - 1;
  int firstRow = row_;
  int firstCol = col_;
  if (grid_->CheckFixRowCount()) {
    const int fixed = grid_->FixRowCount();
    const int top = grid_->TopRow();
    if (row_ <= fixed - 1 && lastRow > fixed - 1 && lastRow < top) lastRow = fixed - 1;
    if (row_ > fixed - 1 && row_ < top && row_ + rows - 1 >= top) firstRow = top;
  }
  if (grid_->CheckFixColCount()) {
    const int fixed = grid_->FixColCount();
    const int left = grid_->LeftCol();
    if (col_ <= fixed - 1 && lastCol > fixed - 1 && lastCol < left) lastCol = fixed - 1;
    if (col_ > fixed - 1 && col_ < left && col_ + cols - 1 >= left) firstCol = left;
  }
  const TRect last = grid_->GetCellRect(lastRow, lastCol);
  R.Right = last.Right;
  R.Bottom = last.Bottom;
  if (firstRow != row_ || firstCol != col_) {
    const TRect first = grid_->GetCellRect(firstRow, firstCol);
    R.Left = first.Left;
    R.Top = first.Top;
  }
}

TRect TCellInfo::GetPrintRect() {
  if (!NeedDraw()) {
    TCellInfo* owner = MergeOwner();
    if (owner && owner != this) return owner->GetPrintRect();
    return owner ? grid_->GetCellPrintRect(MergeRow(), MergeCol())
                 : grid_->GetCellPrintRect(row_, col_);
  }
  TRect rect = grid_->GetCellPrintRect(row_, col_);
  if (Cols() > 1 || Rows() > 1) {
    const TRect last = grid_->GetCellPrintRect(row_ + Rows() - 1, col_ + Cols() - 1);
    rect.Right = last.Right;
    rect.Bottom = last.Bottom;
  }
  return rect;
}

bool TCellInfo::Selected() const {
  const TGridRect sel = grid_->Selection();
  if (sel.Top == -1) return false;
  return sel.Top <= row_ && row_ <= sel.Bottom && sel.Left <= col_ && col_ <= sel.Right;
}

}  // namespace qel
