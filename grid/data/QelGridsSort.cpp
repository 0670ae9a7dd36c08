// Sorting the rows of the grid by the texts of one column.
#include <numeric>

#include "foundation/QelConsts.h"
#include "grid/data/SortEngine.h"
#include "grid/model/CellInfo.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

// The moves (target, source) that put the sorted rows at First, First + Step, ... in turn, each
// exchanged with the row standing there. The rows a merged block covers below its first row
// stay where they are; a row that takes no part (its cell covered by a merged area that spans
// columns) gives way to the rows that do.
std::vector<std::pair<int, int>> ExchangeMoves(const std::vector<int>& Sorted, int First, int Step,
                                               int Rows) {
  std::vector<int> origin(static_cast<size_t>(Rows));  // the row standing at each place
  std::iota(origin.begin(), origin.end(), 0);
  std::vector<int> place = origin;  // where each row stands
  const auto at = [](std::vector<int>& List, int Index) -> int& {
    return List[static_cast<size_t>(Index)];
  };
  for (size_t k = 0; k < Sorted.size(); ++k) {
    const int target = First + static_cast<int>(k) * Step;
    if (target >= Rows) break;
    const int source = at(place, Sorted[k]);
    std::swap(at(place, at(origin, target)), at(place, at(origin, source)));
    std::swap(at(origin, target), at(origin, source));
  }
  std::vector<std::pair<int, int>> moves;
  for (int row = First; row < Rows; ++row)
    if (at(origin, row) != row) moves.emplace_back(row, at(origin, row));
  return moves;
}

}  // namespace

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
  TColumnSort keys(this, OnSortCompareFunc, Col, static_cast<size_t>(std::max(0, last - first + 1)),
                   [this, Col](int Row) { return SortText(Row, Col); });
  TakeColumnKeys(keys, first, last, Col);
  const std::vector<int> sorted = keys.SortedRows(Asc);
  // Merged blocks move whole: each record stands for as many rows as the first block holds.
  const int step = PeekCell(first, Col) ? Cells(first, Col)->Rows() : 1;
  BeginUpdate();
  PlaceRows(ExchangeMoves(sorted, first, step, rows_));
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

namespace {

// Rows this far ahead are asked for before they are needed: sorting reaches rows and cells
// spread over memory, and reaching several at once costs little more than reaching one.
constexpr size_t ReadAhead = 16;

void Prefetch(const void* Address) { __builtin_prefetch(Address); }

// The moves (target, source) in the order the cycles of their permutation visit them: each
// cycle starts with the move into its first target and ends with the move out of it. The step
// from one move to the next is looked up beforehand, in order, so that following a cycle reads
// one small table.
std::vector<int> CycleOrder(const std::vector<std::pair<int, int>>& Moves, int Rows) {
  std::vector<int> moveTo(static_cast<size_t>(Rows), -1);  // the move whose target a row is
  for (size_t k = 0; k < Moves.size(); ++k)
    moveTo[static_cast<size_t>(Moves[k].first)] = static_cast<int>(k);
  std::vector<int> next(Moves.size());  // the move that takes away the source of move k
  for (size_t k = 0; k < Moves.size(); ++k) next[k] = moveTo[static_cast<size_t>(Moves[k].second)];
  std::vector<char> visited(Moves.size());  // bytes: a bit vector costs more to reach
  std::vector<int> order;
  order.reserve(Moves.size());
  for (size_t start = 0; start < Moves.size(); ++start) {
    for (auto k = static_cast<int>(start); !visited[static_cast<size_t>(k)]; k = next[static_cast<size_t>(k)]) {
      visited[static_cast<size_t>(k)] = true;
      order.push_back(k);
    }
  }
  return order;
}

}  // namespace

// Every row whose cell in Col is drawn takes part (rows covered by a merged area stay out).
void TCustomQelGrid::TakeColumnKeys(TColumnSort& Keys, int First, int Last, int Col) {
  const auto cell = [this, Col](int Row) { return cellStore_.Get(Row * cols_ + Col); };
  const int ahead = static_cast<int>(ReadAhead);
  for (int row = First; row <= Last; ++row) {
    if (row + 2 * ahead <= Last) Prefetch(cell(row + 2 * ahead));
    if (const TCellInfo* next = row + ahead <= Last ? cell(row + ahead) : nullptr)
      Prefetch(next->StoredText().constData());
    const TCellInfo* here = cell(row);
    if (here && !here->NeedDraw()) continue;
    Keys.Add(row, rowRecords_[static_cast<size_t>(row)].Kind, here ? here->Text() : SortText(row, Col));
  }
}

// Moves each source row to its target: its row record (heights, visibility, record number,
// group row) and its cells, cycle by cycle of the permutation, in place. The cells that moved
// take their new row and then carry their frames over to their new neighbours.
void TCustomQelGrid::PlaceRows(const std::vector<std::pair<int, int>>& Moves) {
  const auto cols = static_cast<size_t>(cols_);
  const auto rowCells = [this, cols](int Row) { return cellStore_.List() + static_cast<size_t>(Row) * cols; };
  const std::vector<int> order = CycleOrder(Moves, rows_);
  TRowRecord heldRecord;
  std::vector<void*> heldCells(cols);
  std::vector<TCellInfo*> framed;
  int first = -1;  // the first target of the cycle under way, whose row is held
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + 2 * ReadAhead < order.size()) {
      const int source = Moves[static_cast<size_t>(order[i + 2 * ReadAhead])].second;
      Prefetch(&rowRecords_[static_cast<size_t>(source)]);
      Prefetch(rowCells(source));
    }
    if (i + ReadAhead < order.size()) {
      void* const* ahead = rowCells(Moves[static_cast<size_t>(order[i + ReadAhead])].second);
      for (size_t col = 0; col < cols; ++col)
        if (ahead[col]) Prefetch(ahead[col]);
    }
    const auto [target, source] = Moves[static_cast<size_t>(order[i])];
    if (first < 0) {
      first = target;
      heldRecord = rowRecords_[static_cast<size_t>(target)];
      std::copy_n(rowCells(target), cols, heldCells.begin());
    }
    const bool closing = source == first;
    rowRecords_[static_cast<size_t>(target)] = closing ? heldRecord : rowRecords_[static_cast<size_t>(source)];
    void* const* from = closing ? heldCells.data() : rowCells(source);
    void** to = rowCells(target);
    for (size_t col = 0; col < cols; ++col) {
      to[col] = from[col];
      auto* cell = static_cast<TCellInfo*>(to[col]);
      if (!cell) continue;
      cell->SetRow(target);
      // A cell without attributes of its own has every line and no frame: nothing to carry.
      if (cell->Rec()) framed.push_back(cell);
    }
    if (closing) first = -1;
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

void TCustomQelGrid::ShowSortMark(int Col, bool Asc) { colTitlePanel_->SortCol(Col, Asc); }

}  // namespace qel
