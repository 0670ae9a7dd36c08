// The auto-filter: hiding the rows of the filter range whose texts fail a column's filter.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "grid/data/SortEngine.h"
#include "grid/model/CellInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

namespace qel {

void TCustomQelGrid::SetFilterBeginRow(int Value) {
  if (Value != filterBeginRow_) filterBeginRow_ = std::max(0, std::min(Value, rows_ - 1));
}

void TCustomQelGrid::SetFilterEndRow(int Value) {
  if (Value != filterEndRow_) filterEndRow_ = Value < 0 ? -1 : std::min(Value, rows_ - 1);
}

// The stored ends may lie beyond a table that shrank since they were set.
void TCustomQelGrid::FilterRange(int& First, int& Last) const {
  First = filterBeginRow_;
  Last = filterEndRow_ == -1 ? rows_ - 1 : std::min(filterEndRow_, rows_ - 1);
  KeepToRecords(First, Last);
}

WideString TCustomQelGrid::FilterText(int Row, int Col) {
  const TCellInfo* cell = PeekCell(Row, Col) ? Cells(Row, Col) : nullptr;
  if (cell && !cell->NeedDraw()) return {};
  return SortText(Row, Col);
}

bool TCustomQelGrid::GetSortData(int Col, bool Asc, std::vector<TSortData>& List) {
  int first = 0, last = 0;
  FilterRange(first, last);
  bool numeric = true;
  for (int row = first; row <= last; ++row) {
    TSortData data;
    data.Text = FilterText(row, Col);
    data.Asc = Asc;
    data.Col = Col;
    data.Row = row;
    if (numeric) numeric = SortNumber(data.Text, data.Value);
    List.push_back(std::move(data));
  }
  if (!numeric)
    for (TSortData& data : List) TakeCollationKey(data);
  const bool flags[] = {numeric};
  TSortEngine(this, OnSortCompareFunc).QuickSort(List, 0, static_cast<int>(List.size()) - 1, flags);
  return numeric;
}

bool TCustomQelGrid::ResetFilter() {
  HideCustomCopyPanel();
  bool hadFilter = false;
  for (int col = 0; col < cols_; ++col) {
    TQelColumn* column = Columns(col);
    hadFilter = hadFilter || column->FilterType() != ftAll;
    column->SetFilterType(ftAll);
  }
  return hadFilter;
}

namespace {

// The rows a top-10 filter keeps: a number of entries, or a percentage of the filter range
// rounded half to even; never more than there are entries.
int Top10Entries(const TQelColumn& Column, int RangeRows, int Entries) {
  const int wanted = Column.Top10ByItems()
                         ? Column.Top10Count()
                         : static_cast<int>(std::nearbyint(
                               static_cast<double>(RangeRows) * Column.Top10Count() / 100.0));
  return std::min(wanted, Entries);
}

// Runs Action when the scope ends, however it ends.
template <typename Action>
class TOnExit {
 public:
  explicit TOnExit(Action Do) : do_(std::move(Do)) {}
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;
  ~TOnExit() { do_(); }

 private:
  Action do_;
};

}  // namespace

// A run ends in order whatever happened inside it: the top-10 thresholds go, the batch it
// counted ends and the grid is drawn again.
void TCustomQelGrid::EndFilterRun(const std::vector<TQelColumn*>& Active) {
  for (TQelColumn* column : Active) column->SetTop10Threshold(std::nullopt, false);
  LowerUpdateCount();
  if (updateCount_ == 0 && Visible()) {
    SetRedraw(true);
    Invalidate();
    // The row titles number the rows that show: they move with the hidden and shown rows.
    UpdatePanel(1);
  }
}

// The threshold entry of a top-10 column: the N-th entry of its texts in the order it keeps
// (largest first for the largest). A count that works out to none leaves no threshold, and the
// column then keeps every row.
void TCustomQelGrid::PrepareTop10(TQelColumn& Column, int RangeRows) {
  std::vector<TSortData> list;
  const bool numeric = GetSortData(Column.Index(), !Column.Top10Largest(), list);
  const int entries = Top10Entries(Column, RangeRows, static_cast<int>(list.size()));
  if (entries <= 0) return Column.SetTop10Threshold(std::nullopt, numeric);
  const TSortData& threshold = list[static_cast<size_t>(entries - 1)];
  Column.SetTop10Threshold(TQelColumn::TTop10Threshold{threshold.Text, threshold.Value}, numeric);
}

// One column of a filter run: whether its plain cells read as their stored texts
// (StoredTextsRead), and its filter as a test of numbers when the filter looks at nothing else.
struct TCustomQelGrid::TFilterPass {
  TQelColumn* Column;
  int Col;
  bool StoredTexts;
  std::optional<TQelColumn::TNumberTest> Numbers;
};

bool TCustomQelGrid::RowPassesFilters(int Row, const std::vector<TFilterPass>& Passes) {
  // A plain walk: the unrolled search of std::all_of costs more than the single column most
  // runs filter by.
  for (const TFilterPass& pass : Passes)
    if (!PassesFilter(Row, pass)) return false;
  return true;
}

// A drawn cell without attributes of its own in a column whose plain cells read as their stored
// texts is tested on its stored text in place, by number on the number kept with it: a run over
// a million rows would otherwise copy every text and ask the grid the same questions for each.
bool TCustomQelGrid::PassesFilter(int Row, const TFilterPass& Pass) {
  const auto passes = [&Pass](const WideString& Text) {
    if (Pass.Numbers) return Pass.Numbers->Passes(StrToFloatDef(Text, Pass.Numbers->NoNumber));
    return Pass.Column->Filter(Text, Pass.Column->Top10Numeric());
  };
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Pass.Col);
  if (!Pass.StoredTexts || !cell || cell->Rec() || !cell->NeedDraw()) return passes(FilterText(Row, Pass.Col));
  if (Pass.Numbers) {
    // A text that reads as a number is no formula.
    const std::optional<double> number = cell->StoredNumber();
    if (number || !HoldsFormula(*cell)) return Pass.Numbers->Passes(number.value_or(Pass.Numbers->NoNumber));
  } else if (!HoldsFormula(*cell)) {
    return passes(cell->StoredText());
  }
  return passes(FilterText(Row, Pass.Col));
}

void TCustomQelGrid::DoFilter() {
  if (Grouped()) return;
  HideCustomCopyPanel();
  if (!SettleAllRecords()) return;
  bool canFilter = true;
  if (OnBeforeFilter) OnBeforeFilter(this, canFilter);
  if (!canFilter) return;
  TScreenCursor cursor(crAppStart);
  IncUpdateCount();
  std::vector<TQelColumn*> active;
  const TOnExit endRun([&] { EndFilterRun(active); });
  int first = 0, last = 0;
  FilterRange(first, last);
  for (int col = 0; col < cols_; ++col)
    if (Columns(col)->FilterType() != ftAll) active.push_back(Columns(col));
  for (TQelColumn* column : active)
    if (column->FilterType() == ftTop10) PrepareTop10(*column, last - first + 1);
  std::vector<TFilterPass> passes;
  for (TQelColumn* column : active)
    passes.push_back({column, column->Index(), StoredTextsRead(column->Index()), column->NumberTest(column->Top10Numeric())});
  // The rows shown or hidden, for the formulas that read them: noted where there are formulas,
  // or may be once a bound row's designed formulas are made as its cells are read.
  const bool noteChanges = formulaCells_.Count() > 0 || Side().BoundToRecords();
  std::vector<int> changed;
  for (int row = first; row <= last; ++row) {
    const TRowRecord& record = rowRecords_.Peek(row);
    if (record.Kind > 0) continue;
    const bool pass = RowPassesFilters(row, passes);
    if (record.Visible == pass) continue;
    if (pass)
      ShowGroupRow(row);
    else
      HideGroupRow(row);
    if (noteChanges) changed.push_back(row);
  }
  CalHeight(0);
  // The formulas reading a row shown or hidden are computed again, as for a row hidden on its
  // own: a row shown again shows what its formulas compute, and the totals over the rows read
  // those that show. Within an outer batch they wait for its end, as a typed change's do. A run
  // that hid or showed more cells than there are formulas computes every formula once instead:
  // walking from each of those cells would cost more than that. Under manual calculation the
  // walk stays, so that formulas the filter does not touch keep the values they show.
  if (updateCount_ < 2) {
    const bool autoCalc = Options() & GridOptionBit(qgoAutoCalFormula);
    if (autoCalc && double(changed.size()) * cols_ > formulaCells_.Count())
      Formulas().ComputeAllFormulas();
    else
      Formulas().UpdateFormulaFromLines(changed, true);
  }
  if (OnFiltered) OnFiltered(this);
}

}  // namespace qel
