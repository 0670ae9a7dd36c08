// TCustomQelGrid: merged areas. The grid keeps a registry of the owners (the top-left cells);
// the cells' span setters mark the covered cells. After the table changed shape the registry
// re-applies every area where its owner now stands, and before rows or columns go away the
// areas crossing them are split so that no area loses its owner. Beside the registry's list an
// index files each owner's area by position (TMergeAreaIndex) for the selection's growth: the
// span setters and the splitting here file an owner anew, inserts and deletes move the filed
// areas with their lines, and moves and sorts have every area filed again before the next
// search.
#include <algorithm>
#include <functional>

#include "grid/model/CellInfo.h"
#include "grid/view/GridAxis.h"
#include "grid/view/QelGrids.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Merging

void TCustomQelGrid::MergeCells(int Row1, int Col1, int Row2, int Col2) {
  if (Row1 > Row2 || Col1 > Col2 || ErrorRowCol(Row1, Col1) || ErrorRowCol(Row2, Col2)) return;
  if (Row1 == Row2 && Col1 == Col2) return;
  HideCustomCopyPanel();
  // The rectangle joins every area it meets, and every area the union then meets, as a
  // selection grows; the union's top-left cell owns it. Resizing the rectangle's own cell
  // instead would shrink an area it owns, or one it took in, to the rectangle's other side.
  const TGridRect joined = InternalGetSelection2(Row1, Col1, Row2, Col2, true);
  TCellInfo* owner = Cells(joined.Top, joined.Left);
  owner->SetRows(joined.Bottom - joined.Top + 1);
  owner->SetCols(joined.Right - joined.Left + 1);
  if (selection_.Top == -1) return;
  // The selection never cuts an area: it grows to hold the new one whole.
  const TGridRect area = InternalGetSelection2(selection_.Top, selection_.Left, selection_.Bottom,
                                               selection_.Right, true);
  if (focusRow_ < area.Top || focusRow_ > area.Bottom || focusCol_ < area.Left ||
      focusCol_ > area.Right)
    PlaceFocus(area.Top, area.Left);
  PlaceSelection(area);
  if (updateCount_ == 0 && Visible()) {
    SetRedraw(true);
    Invalidate();
  }
}

void TCustomQelGrid::MergeSelection() {
  const TGridRect s = selection_;
  if (s.Top == -1 || s.Left == -1 || s.Bottom == -1 || s.Right == -1) return;
  MergeCells(s.Top, s.Left, s.Bottom, s.Right);
}

void TCustomQelGrid::PlaceFocus(int Row, int Col) {
  focusRow_ = Row;
  focusCol_ = Col;
  currentIndex_ = Row < 0 || Col < 0 ? -1 : Row * cols_ + Col;
}

void TCustomQelGrid::PlaceSelection(const TGridRect& Rect) {
  selection_ = Rect;
  if (Rect.Top != -1) dragState_ = gsSelection;
}

// ---------------------------------------------------------------------------------------------
// The registry

TCellInfo* TCustomQelGrid::MergeCellAt(int Index) const {
  if (Index < 0 || Index >= mergeList_.Count()) return nullptr;
  return static_cast<TCellInfo*>(mergeList_.Get(Index));
}

// A cell already registered keeps its place in the list; its area is filed anew.
void TCustomQelGrid::AddMergeCell(TCellInfo* Cell) {
  if (Cell && mergeIndex_.File(Cell)) mergeList_.Add(Cell);
}

void TCustomQelGrid::DeleteMergeCell(TCellInfo* Cell) {
  if (!mergeIndex_.Remove(Cell)) return;
  for (int i = mergeList_.Count() - 1; i >= 0; --i) {
    if (mergeList_.Get(i) != Cell) continue;
    mergeList_.Delete(i);
    return;
  }
}

void TCustomQelGrid::ClearMergeCells() {
  mergeList_.Clear();
  mergeIndex_.Clear();
}

void TCustomQelGrid::MergeAreaChanged(TCellInfo* Cell) { mergeIndex_.Refile(Cell); }

void TCustomQelGrid::CalMergeCell() {
  ReapplyMerges([](const TCellInfo*) { return true; });
}

// After lines were inserted or deleted at Line, the areas on either side of it only moved, and
// moving the cells moved their marks with them; only the areas that reach the line (widened or
// split) are applied again.
void TCustomQelGrid::CalMergeCellAround(const TGridAxis& Axis, int Line) {
  ReapplyMerges([&](const TCellInfo* Owner) {
    const int start = Axis.Line(Owner);
    return start <= Line && start + Axis.Span(Owner) >= Line;
  });
}

void TCustomQelGrid::ReapplyMerges(const std::function<bool(const TCellInfo*)>& Affected) {
  for (int i = mergeList_.Count() - 1; i >= 0; --i) {
    if (i >= mergeList_.Count()) continue;  // a setter below dropped more than its own entry
    TCellInfo* owner = MergeCellAt(i);
    if (!Affected(owner)) continue;
    if (owner->Rows() == 1 && owner->Cols() == 1) {
      DeleteMergeCell(owner);
      continue;
    }
    owner->SetCols(owner->Cols());
    owner->SetRows(owner->Rows());
  }
}

// ---------------------------------------------------------------------------------------------
// Splitting

TCellInfo* TCustomQelGrid::CellOn(const TGridAxis& Axis, int Line, int Across) {
  return Cells(Axis.Row(Line, Across), Axis.Col(Line, Across));
}

TCellInfo* TCustomQelGrid::PeekOn(const TGridAxis& Axis, int Line, int Across) const {
  const int row = Axis.Row(Line, Across), col = Axis.Col(Line, Across);
  return ErrorRowCol(row, col) ? nullptr : cellStore_.Get(row * cols_ + col);
}

void TCustomQelGrid::DelRowOfMergeCell(int Row, int Count) { SplitMergesForRemoval(RowAxis, Row, Count); }
void TCustomQelGrid::DelColOfMergeCell(int Col, int Count) { SplitMergesForRemoval(ColAxis, Col, Count); }

void TCustomQelGrid::SplitMergesForRemoval(const TGridAxis& Axis, int First, int Count) {
  const int end = First + Count;  // the first line after the block
  for (int i = mergeList_.Count() - 1; i >= 0; --i) {
    TCellInfo* owner = MergeCellAt(i);
    const int start = Axis.Line(owner), span = Axis.Span(owner);
    if (span < 2) continue;
    const int last = start + span - 1;
    std::int32_t& ownerSpan = Axis.SpanField(*owner->Rec());
    if (start < First && First <= last) {
      // The owner keeps the lines outside the block; the part inside gets an owner of its own.
      const int kept = last >= end - 1 ? span - Count : First - start;
      ownerSpan = kept;
      MergeAreaChanged(owner);
      HandOverMergeArea(Axis, owner, First, span - kept);
    } else if (First <= start && start < end && last >= end) {
      // The part after the block goes to the cell just after it; the owner keeps the block.
      HandOverMergeArea(Axis, owner, end, last - end + 1);
      ownerSpan = end - start;
      MergeAreaChanged(owner);
    }
  }
}

// The Span lines of Owner's area from line At on become an area of their own, owned by the cell
// at At in the owner's first cross line.
void TCustomQelGrid::HandOverMergeArea(const TGridAxis& Axis, TCellInfo* Owner, int At, int Span) {
  const int across = Axis.Across(Owner), width = Axis.CrossSpan(Owner);
  TCellInfo* heir = CellOn(Axis, At, across);
  heir->CheckNil();
  TCellRec& rec = *heir->Rec();
  Axis.CrossSpanField(rec) = width;
  Axis.SpanField(rec) = Span;
  rec.SetFlag(cfNeedDraw, true);
  rec.MergeRow = rec.MergeCol = -1;
  if (width >= 2 || Span > 1) AddMergeCell(heir);
  for (int line = At; line < At + Span; ++line) {
    for (int a = across; a < across + width; ++a) {
      if ((line == At && a == across) || ErrorRowCol(Axis.Row(line, a), Axis.Col(line, a)))
        continue;
      TCellInfo* covered = CellOn(Axis, line, a);
      covered->CheckNil();
      covered->Rec()->SetFlag(cfNeedDraw, false);
      Axis.MergeField(*covered->Rec()) = At;
    }
  }
}

void TCustomQelGrid::ResetRowOfMergeCell(int Row, int Count) { SplitMergesAtBoundary(RowAxis, Row, Count); }
void TCustomQelGrid::ResetColOfMergeCell(int Col, int Count) { SplitMergesAtBoundary(ColAxis, Col, Count); }

// The last lines of an area crossing the boundary before Line, as many as will be moved in
// (each area counted on its own), become owners of their own line.
void TCustomQelGrid::SplitMergesAtBoundary(const TGridAxis& Axis, int Line, int Count) {
  for (int i = mergeList_.Count() - 1; i >= 0; --i) {
    TCellInfo* owner = MergeCellAt(i);
    const int start = Axis.Line(owner), span = Axis.Span(owner);
    if (span < 2 || !(start < Line && Line <= start + span - 1)) continue;
    const int k = start + span <= Line + Count ? start + span - Line : Count;
    const int across = Axis.Across(owner), width = Axis.CrossSpan(owner);
    for (int j = 0; j < k; ++j) {
      TCellInfo* cell = PeekOn(Axis, start + span - 1 - j, across);
      if (!cell) continue;
      cell->CheckNil();
      TCellRec& rec = *cell->Rec();
      Axis.CrossSpanField(rec) = width;
      if (Axis.Span(cell) > 1 || width >= 2) AddMergeCell(cell);
      rec.SetFlag(cfNeedDraw, true);
      rec.MergeRow = rec.MergeCol = -1;
    }
  }
  mergeIndex_.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Uniform areas for sorting and grouping

void TCustomQelGrid::SetSortBeginRow(int Value) {
  if (Value == sortBeginRow_) return;
  sortBeginRow_ = std::max(0, std::min(Value, rows_ - 1));
}

void TCustomQelGrid::SetSortEndRow(int Value) {
  if (Value == sortEndRow_) return;
  sortEndRow_ = Value < 0 ? -1 : std::min(Value, rows_ - 1);
}

bool TCustomQelGrid::IsGroupHeader(int Row) const {
  return Row >= 0 && Row < rows_ && rowRecords_.Get(Row).Kind == 1;
}

// A position whose cell is wider than one column on a group header row: grouping put it there
// and sorting leaves it alone.
bool TCustomQelGrid::GroupHeaderCell(int Row, int Col) const {
  const TCellInfo* cell = PeekOn(RowAxis, Row, Col);
  return cell && cell->Cols() > 1 && IsGroupHeader(Row);
}

// Whether the position breaks an area of Height x Width: no cell there, or an owner of another
// size.
bool TCustomQelGrid::BreaksArea(int Row, int Col, int Height, int Width) const {
  const TCellInfo* cell = PeekOn(RowAxis, Row, Col);
  const bool drawn = cell && cell->NeedDraw();
  if (Width > 1 && (!cell || (drawn && cell->Cols() != Width))) return true;
  return Height > 1 && (!cell || (drawn && cell->Rows() != Height));
}

// The stored range may reach past the rows (they shrank since, or a document said so): it is
// kept as it is and ends at the last row here.
void TCustomQelGrid::SortRange(int& First, int& Last) const {
  First = std::max(sortBeginRow_, 0);
  Last = sortEndRow_ == -1 ? rows_ - 1 : std::min(sortEndRow_, rows_ - 1);
  KeepToRecords(First, Last);
}

void TCustomQelGrid::KeepToRecords(int& First, int& Last) const {
  if (!Side().BoundToRecords()) return;
  First = std::max(First, titleRows_);
  Last = std::min(Last, rows_ - footerRows_ - 1);
}

bool TCustomQelGrid::FindErrorMerge() {
  int first = 0, last = 0;
  SortRange(first, last);
  for (int i = 0; i < mergeList_.Count(); ++i) {
    const TCellInfo* owner = MergeCellAt(i);
    const int top = owner->Row(), col = owner->Col();
    const int height = owner->Rows(), width = owner->Cols();
    if (width > 1 && IsGroupHeader(top)) continue;
    const int bottom = top + height - 1;
    if (height > 1 && ((top < first && first <= bottom) || (top >= first && bottom > last)))
      return true;
    if (top < first || top > last || (height <= 1 && width <= 1)) continue;
    for (int row = first; row <= last; ++row)
      if (!GroupHeaderCell(row, col) && BreaksArea(row, col, height, width)) return true;
    for (int c = 0; c < cols_; ++c)
      if (!GroupHeaderCell(top, c) && BreaksArea(top, c, height, 1)) return true;
  }
  return false;
}

}  // namespace qel
