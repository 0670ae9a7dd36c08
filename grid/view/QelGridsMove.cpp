// TCustomQelGrid: moving a block of rows or columns to another place in the table. The cells,
// row records or column objects, merged areas and the references of every formula go with the
// block; rows and columns share one body (TGridAxis). The block and the lines it passes are
// rotated in place, so a move costs one pass over the lines between its ends.
#include <algorithm>
#include <vector>

#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
#include "grid/view/FormulaReferences.h"
#include "grid/view/GridAxis.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

// Rotates Items[Lo, Hi] so that the block From .. From + Count - 1 lands where a move to To
// puts it.
void RotateBlock(void** Items, int From, int Count, int To) {
  if (To > From)
    std::rotate(Items + From, Items + From + Count, Items + To + 1);
  else
    std::rotate(Items + To, Items + From, Items + From + Count);
}

}  // namespace

bool TCustomQelGrid::MoveRow(int From, int Count, int To) {
  if (From == To) return true;
  if (!CanMoveLines(RowAxis, From, Count, To)) return false;
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  if (Side().BoundToRecords()) {
    // The rows now come in another order: the title and footer bands the move crosses end.
    NumberRowMap();
    if (titleRows_ > From || titleRows_ > To) SetTitleRows(0);
    if (rows_ - footerRows_ <= From || rows_ - footerRows_ <= To) SetFooterRows(0);
  }
  MoveLines(RowAxis, From, Count, To);
  if (OnRowMoved) OnRowMoved(this, From);
  return true;
}

bool TCustomQelGrid::MoveCol(int From, int Count, int To) {
  if (From == To) return true;
  if (!CanMoveLines(ColAxis, From, Count, To)) return false;
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  MoveLines(ColAxis, From, Count, To);
  if (OnColMoved) OnColMoved(this, From);
  return true;
}

void TCustomQelGrid::GetToNewRow(int From, int Count, int To, int& Index) const {
  Index = MovedIndex(From, Count, To, Index);
}

void TCustomQelGrid::GetToNewCol(int From, int Count, int To, int& Index) const {
  Index = MovedIndex(From, Count, To, Index);
}

bool TCustomQelGrid::CanMoveLines(const TGridAxis& Axis, int From, int Count, int To) const {
  const auto bad = [&](int Line) { return Axis.Columns ? ErrorCol(Line) : ErrorRow(Line); };
  // The count is weighed against the lines left after From first, so that no sum overflows.
  if (Count < 1 || bad(From) || bad(To) || Count > LineCount(Axis) - From) return false;
  return To < From || To > From + Count - 1;
}

// The body of MoveRow and MoveCol once the move is accepted, inside one update.
void TCustomQelGrid::MoveLines(const TGridAxis& Axis, int From, int Count, int To) {
  TUpdateLock lock(*this);
  const int first = std::min(From, To), last = std::max(From + Count - 1, To);
  // Cells made when first read are made before their lines move.
  cellStore_.MakeDeferredCells(Axis.Columns ? 0 : first * cols_);
  // The areas reaching into the moved range, as they stand before the move. They get their
  // cells back directly after it, so no other area needs marking again.
  struct TArea {
    TCellInfo* Owner;
    int Line, Span;
  };
  std::vector<TArea> areas;
  for (int i = 0; i < mergeList_.Count(); ++i) {
    TCellInfo* owner = MergeCellAt(i);
    const int line = Axis.Line(owner), span = Axis.Span(owner);
    if (line <= last && line + span - 1 >= first) areas.push_back({owner, line, span});
  }
  RotateLines(Axis, From, Count, To);
  RenumberMovedCells(Axis, first, last);
  for (const TArea& area : areas)
    RemergeMovedArea(Axis, area.Owner, area.Line, area.Span, From, Count, To);
  ReapplyMovedFrames(Axis, first, last, To > From ? To - Count + 1 : To + Count - 1);
  CalTotalWH(Axis.Columns ? 2 : 1, first);
  // The view goes back to the start of the moved direction.
  const int bar = Axis.Columns ? SB_HORZ : SB_VERT;
  SetPosition(0, bar);
  if (Axis.Columns)
    pageOriginX_ = leftSpace_;
  else
    pageOriginY_ = topSpace_;
  CalViewRegion();
  if (showPagesLine_) GetPages();
  RewriteFormulaTexts([&](const WideString& Text) {
    return MoveFormulaReferences(Text, From, Count, To, !Axis.Columns);
  });
  Formulas().RegisterFormulas();
  TableChanged();
  UpdateFormula(false);
  if (HasColumnTitlePanel()) InvalidateColumnTitlePanel();
  lock.End();
}

// Gives a merged area that stood on lines Line .. Line + Span - 1 before a move its cells
// back: the part inside the block and the rest each stay one area as long as their lines stay
// together, so a line moved out of an area shrinks it and a block moved into one splits it;
// no area takes in cells it did not hold.
void TCustomQelGrid::RemergeMovedArea(const TGridAxis& Axis, TCellInfo* Owner, int Line, int Span,
                                      int From, int Count, int To) {
  std::vector<int> block, rest;
  for (int line = Line; line < Line + Span; ++line)
    (line >= From && line < From + Count ? block : rest).push_back(MovedIndex(From, Count, To, line));
  for (const std::vector<int>* part : {&block, &rest}) {
    for (size_t i = 0; i < part->size();) {
      size_t j = i + 1;
      while (j < part->size() && (*part)[j] == (*part)[j - 1] + 1) ++j;
      HandOverMergeArea(Axis, Owner, (*part)[i], static_cast<int>(j - i));
      i = j;
    }
  }
  if (Owner->Rows() == 1 && Owner->Cols() == 1) DeleteMergeCell(Owner);
}

// Moves the cell-store slots and the row records or column objects of the block to their new
// place; the lines between shift the other way.
void TCustomQelGrid::RotateLines(const TGridAxis& Axis, int From, int Count, int To) {
  void** items = cellStore_.List(Axis.Columns ? 0 : std::min(From, To) * cols_);
  if (Axis.Columns) {
    for (int r = 0; r < rows_; ++r) RotateBlock(items + r * cols_, From, Count, To);
    RotateBlock(columnList_.List(), From, Count, To);
    return;
  }
  const int first = std::min(From, To), last = std::max(From + Count - 1, To);
  const int middle = To > From ? From + Count : From;
  std::rotate(items + first * cols_, items + middle * cols_, items + (last + 1) * cols_);
  const auto records = rowRecords_.HoldAll().begin();
  std::rotate(records + first, records + middle, records + last + 1);
}

// The cells on lines First .. Last learn where they now stand.
void TCustomQelGrid::RenumberMovedCells(const TGridAxis& Axis, int First, int Last) {
  void** items = cellStore_.List(Axis.Columns ? 0 : First * cols_);
  const int top = Axis.Columns ? 0 : First, bottom = Axis.Columns ? rows_ - 1 : Last;
  const int left = Axis.Columns ? First : 0, right = Axis.Columns ? Last : cols_ - 1;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      auto* cell = static_cast<TCellInfo*>(items[r * cols_ + c]);
      if (!cell) continue;
      cell->SetRow(r);
      cell->SetCol(c);
    }
  }
  mergeIndex_.Invalidate();
}

// Writes the frames again where new neighbours meet: the lines on both sides of the moved
// range, its first and last line, the line of the block next to the lines that shifted, and
// the two outer cells of every line of the range. The lines beside the range carry their
// frames onto the lines that moved in next to them.
void TCustomQelGrid::ReapplyMovedFrames(const TGridAxis& Axis, int First, int Last, int Boundary) {
  const int across = Axis.Columns ? rows_ : cols_;
  for (int line : {First - 1, First, Last, Last + 1, Boundary})
    for (int a = 0; a < across; ++a) ResetCellFrame(PeekOn(Axis, line, a));
  for (int line = First; line <= Last; ++line) {
    ResetCellFrame(PeekOn(Axis, line, 0));
    ResetCellFrame(PeekOn(Axis, line, across - 1));
  }
}

}  // namespace qel
