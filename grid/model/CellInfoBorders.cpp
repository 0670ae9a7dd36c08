// Borders shared between neighbouring cells. The painter may read the border between two cells
// from either of them, so every side setter writes the side on the cell, on every cell along
// that edge of its merged area, and the opposite side of the cells across the edge.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/model/CellList.h"

namespace qel {

namespace {

constexpr TCellFlag kLine[] = {cfLeftLine, cfTopLine, cfRightLine, cfBottomLine};
constexpr TCellFlag kFrame[] = {cfLeftFrame, cfTopFrame, cfRightFrame, cfBottomFrame};

TCellSide Opposite(TCellSide side) {
  switch (side) {
    case csLeft:
      return csRight;
    case csTop:
      return csBottom;
    case csRight:
      return csLeft;
    default:
      return csTop;
  }
}

void StoreLine(TCellRec& rec, TCellSide side, int value) { rec.SetFlag(kLine[side], value != 0); }
void StoreFrame(TCellRec& rec, TCellSide side, int value) { rec.SetFlag(kFrame[side], value != 0); }

void StoreWidth(TCellRec& rec, TCellSide side, int value) {
  const auto width = static_cast<std::uint8_t>(value);
  switch (side) {
    case csLeft:
      rec.LeftFrameWidth = width;
      break;
    case csTop:
      rec.TopFrameWidth = width;
      break;
    case csRight:
      rec.RightFrameWidth = width;
      break;
    case csBottom:
      rec.BottomFrameWidth = width;
      break;
  }
}

void StoreColor(TCellRec& rec, TCellSide side, int value) {
  switch (side) {
    case csLeft:
      rec.LeftFrameColor = value;
      break;
    case csTop:
      rec.TopFrameColor = value;
      break;
    case csRight:
      rec.RightFrameColor = value;
      break;
    case csBottom:
      rec.BottomFrameColor = value;
      break;
  }
}

void StoreStyle(TCellRec& rec, TCellSide side, int value) {
  switch (side) {
    case csLeft:
      rec.SetKind(kbLeftFrameStyle, value);
      break;
    case csTop:
      rec.SetKind(kbTopFrameStyle, value);
      break;
    case csRight:
      rec.SetKind(kbRightFrameStyle, value);
      break;
    case csBottom:
      rec.SetStyle(sbBottomFrameStyle, value);
      break;
  }
}

}  // namespace

// A side whose old look was a 3-pixel frame on a shown line reached into the neighbours.
bool TCellInfo::WideFrameShown(TCellSide Side) const {
  return Line(Side) && Frame(Side) && FrameWidth(Side) == 3;
}

void TCellInfo::SetLine(TCellSide Side, bool Value) {
  CheckNil();
  if (Value != Line(Side)) {
    SetLineR(Side, WideFrameShown(Side));
    grid_->RestoreFocus();
    StoreLine(*rec_, Side, Value);
  }
  WriteSide(Side, StoreLine, Value, !Value);
}

void TCellInfo::SetFrame(TCellSide Side, bool Value) {
  CheckNil();
  if (Value != Frame(Side)) {
    SetLineR(Side, WideFrameShown(Side));
    grid_->RestoreFocus();
    StoreFrame(*rec_, Side, Value);
  }
  WriteSide(Side, StoreFrame, Value, Value);
}

void TCellInfo::SetFrameWidth(TCellSide Side, int Value) {
  const bool createNeighbour = Value != 1;
  Value = std::clamp(Value, 1, 3);
  CheckNil();
  const int old = FrameWidth(Side);
  if (Value != old) {
    // A thinner frame leaves pixels of the old one on the neighbours' side.
    const bool farSide = Side == csBottom || Side == csRight;
    SetLineR(Side, farSide ? old >= 3 && Value <= 2 : old >= 2 && Value == 1);
    grid_->RestoreFocus();
    StoreWidth(*rec_, Side, Value);
  }
  WriteSide(Side, StoreWidth, Value, createNeighbour);
}

void TCellInfo::SetFrameColor(TCellSide Side, TColor Value) {
  CheckNil();
  if (Value != FrameColor(Side)) {
    grid_->RestoreFocus();
    StoreColor(*rec_, Side, Value);
  }
  WriteSide(Side, StoreColor, Value, Value != 0);
}

void TCellInfo::SetFrameStyle(TCellSide Side, TPenStyle Value) {
  CheckNil();
  if (Value != FrameStyle(Side)) {
    grid_->RestoreFocus();
    StoreStyle(*rec_, Side, Value);
  }
  WriteSide(Side, StoreStyle, Value, Value != psSolid);
}

// Stores the side on every position along the edge of the merged area (creating the cells
// there) and its mirror on the neighbour across the edge. The neighbour is created, or given a
// record, only when the value differs from its default, so resetting a border never creates
// cells or records.
void TCellInfo::WriteSide(TCellSide Side, void (*Store)(TCellRec&, TCellSide, int), int Value,
                          bool CreateNeighbour) {
  // A grid document holds every cell's own sides: copying them across while it is read would
  // let one cell's record overwrite what its neighbour stored.
  if (Loading() && grid_->IsLoading()) return;
  const int rows = rec_->Rows;
  const int cols = rec_->Cols;
  const bool vertical = Side == csLeft || Side == csRight;
  const int count = vertical ? rows : cols;
  for (int i = 0; i < count; ++i) {
    int row = row_;
    int col = col_;
    if (vertical) {
      row += i;
      col += Side == csRight ? cols - 1 : 0;
    } else {
      col += i;
      row += Side == csBottom ? rows - 1 : 0;
    }
    TCellInfo* edge = grid_->Cells(row, col);
    if (!edge) continue;
    edge->CheckNil();
    Store(*edge->rec_, Side, Value);

    const int edgeIndex = row * grid_->Cols() + col;
    int across = -1;
    switch (Side) {
      case csLeft:
        across = LeftCellByIndex(edgeIndex);
        break;
      case csTop:
        across = TopCellByIndex(edgeIndex);
        break;
      case csRight:
        across = RightCellByIndex(edgeIndex);
        break;
      case csBottom:
        across = BottomCellByIndex(edgeIndex);
        break;
    }
    if (across < 0) continue;
    TCellInfo* neighbour = grid_->CellList()->Get(across);
    if (!neighbour && CreateNeighbour) {
      neighbour = grid_->Cells(grid_->GetRowByIndex(across), grid_->GetColByIndex(across));
    }
    // A neighbour without a record reads every side's default already: storing the default
    // there would only give it a record, and change how the document stores it.
    if (!neighbour || (!neighbour->rec_ && !CreateNeighbour)) continue;
    neighbour->CheckNil();
    Store(*neighbour->rec_, Opposite(Side), Value);
  }
  DrawSelf();
}

// ---------------------------------------------------------------------------------------------
// Repainting what a removed wide frame leaves behind

void TCellInfo::RepaintPosition(int Row, int Col) {
  if (grid_->ErrorRowCol(Row, Col)) return;
  if (TCellInfo* cell = grid_->CellList()->Get(Row * grid_->Cols() + Col)) {
    grid_->UpdateCell(cell);
  } else {
    grid_->UpdateEmptyCell(Row, Col, grid_->Selected(Row, Col));
  }
}

namespace {

TRect PositionRect(IGridServices& grid, int row, int col) {
  if (TCellInfo* cell = grid.CellList()->Get(row * grid.Cols() + col)) {
    TRect rect;
    cell->GetRect(rect);
    return rect;
  }
  return grid.GetCellRect(row, col);
}

// Visible rows (columns): the frozen ones and the scrolled ones on screen.
template <typename Visit>
void ForVisible(int frozen, int first, int last, Visit visit) {
  for (int i = 0; i < frozen && i <= last; ++i) visit(i);
  for (int i = std::max(first, frozen); i <= last; ++i) visit(i);
}

}  // namespace

// The grid's outer border line runs 2 pixels outside the cells of the edge, 3 pixels wide in
// the grid's colour; the cells along the edge are painted again over what the old frame left.
void TCellInfo::RedrawOuterEdge(TCellSide Side) {
  const int lastRow = grid_->Rows() - 1;
  const int lastCol = grid_->Cols() - 1;
  const bool vertical = Side == csLeft || Side == csRight;
  const int fixedCol = Side == csLeft ? 0 : lastCol;
  const int fixedRow = Side == csTop ? 0 : lastRow;
  const TRect first = vertical ? PositionRect(*grid_, 0, fixedCol) : PositionRect(*grid_, fixedRow, 0);
  const TRect last =
      vertical ? PositionRect(*grid_, lastRow, fixedCol) : PositionRect(*grid_, fixedRow, lastCol);
  TPoint from;
  TPoint to;
  switch (Side) {
    case csLeft:
      from = {first.Left - 2, first.Top};
      to = {first.Left - 2, last.Bottom};
      break;
    case csTop:
      from = {first.Left, first.Top - 2};
      to = {last.Right, first.Top - 2};
      break;
    case csRight:
      from = {first.Right + 1, first.Top};
      to = {first.Right + 1, last.Bottom};
      break;
    case csBottom:
      from = {first.Left, first.Bottom + 1};
      to = {last.Right, first.Bottom + 1};
      break;
  }
  grid_->LineTo(from, to, Side + 1, grid_->Color(), 3);
  if (vertical) {
    const int col = Side == csLeft ? 0 : col_;
    ForVisible(grid_->FixRowCount(), grid_->TopRow(), grid_->LastVisibleRow(),
               [&](int row) { RepaintPosition(row, col); });
  } else {
    const int row = Side == csTop ? 0 : row_;
    ForVisible(grid_->FixColCount(), grid_->LeftCol(), grid_->LastVisibleCol(),
               [&](int col) { RepaintPosition(row, col); });
  }
}

void TCellInfo::DrawOutCell() {
  if (!rec_) return;
  const bool onOuterEdge[] = {col_ == 0, row_ == 0, col_ == grid_->Cols() - 1,
                              row_ == grid_->Rows() - 1};
  bool anyMark = false;
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    if (!LineR(side)) continue;
    anyMark = true;
    if (onOuterEdge[side]) RedrawOuterEdge(side);
  }
  if (!anyMark) return;
  RepaintPosition(row_ - 1, col_ - 1);
  RepaintPosition(row_ - 1, col_ + 1);
  RepaintPosition(row_ + 1, col_ + 1);
  RepaintPosition(row_ + 1, col_ - 1);
  const int rows = Rows();
  const int cols = Cols();
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    if (!LineR(side)) continue;
    const bool vertical = side == csLeft || side == csRight;
    const int count = vertical ? rows : cols;
    for (int i = 0; i < count; ++i) {
      switch (side) {
        case csLeft:
          RepaintPosition(row_ + i, col_ - 1);
          break;
        case csTop:
          RepaintPosition(row_ - 1, col_ + i);
          break;
        case csRight:
          RepaintPosition(row_ + i, col_ + cols);
          break;
        case csBottom:
          RepaintPosition(row_ + rows, col_ + i);
          break;
      }
    }
    SetLineR(side, false);
  }
}

}  // namespace qel
