// Sorting the rows of the grid by the texts of one column.
#include "foundation/QelConsts.h"
#include "grid/data/SortEngine.h"
#include "grid/model/CellInfo.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"

namespace qel {

bool TCustomQelGrid::Sort(int Col, bool Asc) {
  HideCustomCopyPanel();
  if (Grouped()) {
    const WideString keys = GroupKeyList(Col, Asc);
    if (!keys.isEmpty()) return Group(keys, Col, Asc);
  }
  if (ErrorCol(Col) || sorting_) return false;
  TFlagScope sortingScope(sorting_);
  TScreenCursor cursor(crAppStart);
  if (FindErrorMerge()) {
    MessageBox(LoadResString(SNeedIdentMergeCell), LoadResString(SErrorCaption),
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  HideEditor();
  int first = 0, last = 0;
  SortRange(first, last);
  if (Side().BoundToRecords()) NumberRowMap();
  TColumnSort keys(this, OnSortCompareFunc, Col, static_cast<size_t>(std::max(0, last - first + 1)));
  TakeColumnKeys(keys, first, last, Col);
  const std::vector<int> sorted = keys.SortedRows(Asc);
  // Merged blocks move whole: each record stands for as many rows as the first block holds.
  const int step = PeekCell(first, Col) ? Cells(first, Col)->Rows() : 1;
  // The rows a merged block covers below its first row stay where they are.
  std::vector<std::pair<int, int>> moves;
  moves.reserve(sorted.size());
  for (size_t k = 0; k < sorted.size(); ++k)
    moves.emplace_back(first + static_cast<int>(k) * step, sorted[k]);
  BeginUpdate();
  PlaceRows(moves);
  AfterRowsReordered();
  EndUpdate();
  ShowSortMark(Col, Asc);
  if (OnSorted) OnSorted(this, Col);
  return true;
}

WideString TCustomQelGrid::SortText(int Row, int Col) {
  if (PeekCell(Row, Col)) return Cells(Row, Col)->Text();
  if (Side().BoundToRecords()) return Side().BoundCellText(Row, Col);
  WideString text;
  if (OnGetTextEvent) OnGetTextEvent(this, Row, Col, text);
  return text;
}

// Every row whose cell in Col is drawn takes part (rows covered by a merged area stay out).
void TCustomQelGrid::TakeColumnKeys(TColumnSort& Keys, int First, int Last, int Col) {
  for (int row = First; row <= Last; ++row) {
    const TCellInfo* cell = cellStore_.Get(row * cols_ + Col);
    if (cell && !cell->NeedDraw()) continue;
    Keys.Add(row, rowRecords_[static_cast<size_t>(row)].Kind, SortText(row, Col));
  }
}

// Moves each source row to its target: its row record (heights, visibility, record number,
// group row) and its cells, cycle by cycle of the permutation, in place. The cells that moved
// take their new row and then carry their frames over to their new neighbours.
void TCustomQelGrid::PlaceRows(const std::vector<std::pair<int, int>>& Moves) {
  std::vector<int> moveTo(static_cast<size_t>(rows_), -1);  // the move whose target a row is
  for (size_t k = 0; k < Moves.size(); ++k) moveTo[static_cast<size_t>(Moves[k].first)] = static_cast<int>(k);
  std::vector<bool> placed(Moves.size());
  std::vector<TCellInfo*> framed;
  std::vector<TCellInfo*> heldCells(static_cast<size_t>(cols_));
  const auto cell = [this](int Row, int Col) { return cellStore_.Get(Row * cols_ + Col); };
  const auto put = [&](int Row, int Col, TCellInfo* Cell) {
    cellStore_.Put(Row * cols_ + Col, Cell);
    if (!Cell) return;
    Cell->SetRow(Row);
    // A cell without attributes of its own has every line and no frame: nothing to carry.
    if (Cell->Rec()) framed.push_back(Cell);
  };
  for (size_t start = 0; start < Moves.size(); ++start) {
    if (placed[start]) continue;
    const int first = Moves[start].first;
    const TRowRecord heldRecord = rowRecords_[static_cast<size_t>(first)];
    for (int col = 0; col < cols_; ++col) heldCells[static_cast<size_t>(col)] = cell(first, col);
    size_t k = start;
    int target = first;
    for (;;) {
      placed[k] = true;
      const int source = Moves[k].second;
      if (source == first) break;
      rowRecords_[static_cast<size_t>(target)] = rowRecords_[static_cast<size_t>(source)];
      for (int col = 0; col < cols_; ++col) put(target, col, cell(source, col));
      k = static_cast<size_t>(moveTo[static_cast<size_t>(source)]);
      target = source;
    }
    if (target == first) continue;  // the row stays
    rowRecords_[static_cast<size_t>(target)] = heldRecord;
    for (int col = 0; col < cols_; ++col) put(target, col, heldCells[static_cast<size_t>(col)]);
  }
  for (TCellInfo* moved : framed) ResetCellFrame(moved);
}

// The layout, merged areas and formula registrations follow rows that changed places; a
// formula's text still names the positions it named.
void TCustomQelGrid::AfterRowsReordered() {
  CalTotalWH(1, 0);
  CalMergeCell();
  CalViewRegion();
  if (Side().BoundToRecords() && focusRow_ >= 0) Side().MakeRowRecordCurrent(focusRow_);
  GetPages();
  rowMapped_ = true;
  Formulas().RegisterFormulas();
}

// A key's text; while every text so far was a number, whether this one is too.
void TCustomQelGrid::TakeSortKey(TSortValue& Key, int Row, int Col, bool Asc, bool& Numeric) {
  Key.Text = SortText(Row, Col);
  Key.Asc = Asc;
  Key.Col = Col;
  if (Numeric) Numeric = SortNumber(Key.Text, Key.Value);
}

void TCustomQelGrid::ShowSortMark(int Col, bool Asc) {
  sortColumn_ = Col;
  sortDirection_ = Asc ? 1 : -1;
  UpdatePanel(2);
}

}  // namespace qel
