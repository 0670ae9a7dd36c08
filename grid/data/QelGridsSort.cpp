// Sorting the rows of the grid by the texts of one column.
#include <numeric>

#include "foundation/QelConsts.h"
#include "foundation/QelUtils.h"
#include "grid/data/SortEngine.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/FormulaReferences.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

// The row that ends at each place when the sorted rows go to First, First + Step, ... in turn,
// each exchanged with the row standing there. The rows a merged block covers below its first row
// stay where they are; a row that takes no part (its cell covered by a merged area that spans
// columns) gives way to the rows that do.
std::vector<int> Arrangement(const std::vector<int>& Sorted, int First, int Last, int Step, int Rows) {
  std::vector<int> origin(static_cast<size_t>(Rows));  // the row standing at each place
  std::iota(origin.begin(), origin.end(), 0);
  // When every row of the range takes part, one at a time, each exchange leaves the rows before
  // it in their final places: the range simply holds the sorted rows.
  if (Step == 1 && Sorted.size() == static_cast<size_t>(Last - First + 1)) {
    std::copy(Sorted.begin(), Sorted.end(), origin.begin() + First);
    return origin;
  }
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
  return origin;
}

}  // namespace

bool TCustomQelGrid::Sort(int Col, bool Asc) {
  HideCustomCopyPanel();
  if (!SettleAllRecords()) return false;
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
  cellStore_.MakeDeferredCells();
  int first = 0, last = 0;
  SortRange(first, last);
  if (Side().BoundToRecords()) NumberRowMap();
  TColumnSort keys(this, OnSortCompareFunc, Col, static_cast<size_t>(std::max(0, last - first + 1)),
                   [this, Col](int Row) { return SortText(Row, Col); });
  TakeColumnKeys(keys, first, last, Col);
  const std::vector<int> sorted = keys.SortedRows(Asc);
  // Merged blocks move whole: each record stands for as many rows as the first block holds.
  const int step = PeekCell(first, Col) ? Cells(first, Col)->Rows() : 1;
  TUpdateLock lock(*this);
  // Rows that keep their place keep their frames as they are.
  const std::vector<int> origin = Arrangement(sorted, first, last, step, rows_);
  PlaceRows(origin, 0, -1);
  FollowOwnRows(*this, origin);
  AfterRowsReordered();
  lock.End();
  // Formulas outside the moved rows that read them now read other values.
  UpdateFormula(false);
  ShowSortMark(Col, Asc);
  if (OnSorted) OnSorted(this, Col);
  return true;
}

bool HoldsFormula(const TCellInfo& Cell) {
  return IsFormulaText(Cell.StoredText()) && Cell.CellType() != ctRichEdit;
}

namespace {

// A formula sorts by its value, as it shows, never by its text.
WideString CellSortText(const TCellInfo& Cell) {
  return HoldsFormula(Cell) ? VarToStr(Cell.FormulaValue()) : Cell.Text();
}

}  // namespace

void FollowOwnRows(TCustomQelGrid& Grid, const std::vector<int>& Origin,
                   const std::function<int(int)>& Spread) {
  for (TCellInfo* cell : Grid.FormulaCells().Cells()) {
    const int row = cell->Row(), old = Origin[static_cast<size_t>(row)];
    if ((old == row && !Spread) || !HoldsFormula(*cell)) continue;
    WideString text = Spread ? RelayFormulaRows(cell->StoredText(), Spread) : cell->StoredText();
    // The own row's references, spread with the others, name where the sorted position of the
    // row the formula came from went.
    const int own = Spread ? Spread(old) : old;
    if (own != row) text = FollowOwnRow(text, own, row);
    if (text != cell->StoredText()) cell->SetStoredText(text);
  }
}

WideString TCustomQelGrid::SortText(int Row, int Col) {
  if (PeekCell(Row, Col)) return CellSortText(*Cells(Row, Col));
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

// The places whose row changes, in the order the cycles of the arrangement visit them: each
// cycle from its first place on, each next place the one whose row the place before takes, the
// last taking the row of the first. A place from KeptFirst to KeptLast whose row stays is a
// cycle of its own. Following the cycles beforehand, through one small table, lets the moves
// read their rows ahead.
std::vector<int> CycleOrder(const std::vector<int>& Origin, int KeptFirst, int KeptLast) {
  std::vector<char> visited(Origin.size());  // bytes: a bit vector costs more to reach
  std::vector<int> order;
  for (int start = 0; start < static_cast<int>(Origin.size()); ++start) {
    const bool stays = Origin[static_cast<size_t>(start)] == start;
    if (stays && (start < KeptFirst || start > KeptLast)) continue;
    for (int place = start; !visited[static_cast<size_t>(place)]; place = Origin[static_cast<size_t>(place)]) {
      visited[static_cast<size_t>(place)] = true;
      order.push_back(place);
    }
  }
  return order;
}

}  // namespace

// Whether the cells of column Col that have no attributes of their own read as their stored
// texts: no editor is open, no data set gives the body its texts and the column is not of
// rich-text type. Such a cell names no field either, so Text() would ask the grid all that for
// every row to the same answer.
bool TCustomQelGrid::StoredTextsRead(int Col) {
  const TQelColumn* column = Columns(Col);
  return !(Editing() && !EditorLoading()) && !Side().BoundToRecords() &&
         !(column && column->CellType() == ctRichEdit);
}

// Every row whose cell in Col is drawn takes part (rows covered by a merged area stay out).
void TCustomQelGrid::TakeColumnKeys(TColumnSort& Keys, int First, int Last, int Col) {
  const auto cell = [this, Col](int Row) { return cellStore_.Get(Row * cols_ + Col); };
  const bool storedTexts = StoredTextsRead(Col);
  const int ahead = static_cast<int>(ReadAhead);
  for (int row = First; row <= Last; ++row) {
    if (row + 2 * ahead <= Last) Prefetch(cell(row + 2 * ahead));
    if (const TCellInfo* next = row + ahead <= Last ? cell(row + ahead) : nullptr)
      Prefetch(next->StoredText().constData());
    const TCellInfo* here = cell(row);
    const int kind = rowRecords_.Get(row).Kind;
    if (!here)
      Keys.Add(row, kind, SortText(row, Col));
    else if (storedTexts && !here->Rec() && !HoldsFormula(*here))
      Keys.Add(row, kind, here->StoredText());
    else if (here->NeedDraw())
      Keys.Add(row, kind, CellSortText(*here));
  }
}

// Puts at each place the row Origin names for it (Origin is a permutation of the rows): its row
// record (heights, visibility, record number, group row) and its cells, cycle by cycle, in
// place. The cells that moved take their new row and then carry their frames over to their new
// neighbours, and so do the cells of the rows from KeptFirst to KeptLast that keep their place.
void TCustomQelGrid::PlaceRows(const std::vector<int>& Origin, int KeptFirst, int KeptLast) {
  const std::vector<int> order = CycleOrder(Origin, KeptFirst, KeptLast);
  const auto cols = static_cast<size_t>(cols_);
  TRowRecord* const records = rowRecords_.HoldAll().data();
  void** const cells = cellStore_.List(0);
  const auto rowCells = [cells, cols](int Row) { return cells + static_cast<size_t>(Row) * cols; };
  const auto sourceAt = [&](size_t Index) { return Origin[static_cast<size_t>(order[Index])]; };
  TRowRecord heldRecord;
  std::vector<void*> heldCells(cols);
  std::vector<TCellInfo*> framed;
  int first = -1;  // the first place of the cycle under way, whose row is held
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + 2 * ReadAhead < order.size()) {
      const int source = sourceAt(i + 2 * ReadAhead);
      Prefetch(records + source);
      Prefetch(rowCells(source));
    }
    if (i + ReadAhead < order.size()) {
      void* const* ahead = rowCells(sourceAt(i + ReadAhead));
      for (size_t col = 0; col < cols; ++col)
        if (ahead[col]) Prefetch(ahead[col]);
    }
    const int target = order[i], source = sourceAt(i);
    if (first < 0) {
      first = target;
      heldRecord = records[target];
      std::copy_n(rowCells(target), cols, heldCells.begin());
    }
    const bool closing = source == first;
    records[target] = closing ? heldRecord : records[source];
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
  mergeIndex_.Invalidate();
  for (TCellInfo* moved : framed) ResetCellFrame(moved);
}

// The layout, merged areas and formula registrations follow rows that changed places.
void TCustomQelGrid::AfterRowsReordered() {
  CalTotalWH(1, 0);
  CalMergeCell();
  CalViewRegion();
  // Marked before the data set moves: rows it lays afresh meanwhile are in its order again.
  rowMapped_ = true;
  if (Side().BoundToRecords() && focusRow_ >= 0) Side().MakeRowRecordCurrent(focusRow_);
  GetPages();
  Formulas().RegisterFormulas();
  TableChanged();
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
