// Grouping rows by the values of key columns: a header row before each run of equal keys, a
// footer row with totals after it, a grand total after all groups.
#include <algorithm>
#include <map>
#include <numeric>
#include <optional>

#include "foundation/QelConsts.h"
#include "grid/data/SortEngine.h"
#include "grid/model/CellInfo.h"
#include "grid/view/FormulaReferences.h"
#include "grid/view/GridAxis.h"
#include "platform/core/SysUtils.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

// Items joined by ";", each "column[:direction[:footer]]": "2", "2:DESC", "2:desc:false".
// Nothing for a column that is no number, lies outside the table or is named twice.
std::optional<std::vector<TGroupKey>> ParseGroupKeys(const WideString& Keys, int Cols) {
  std::vector<TGroupKey> keys;
  for (const WideString& item : Keys.split(u';')) {
    const QStringList parts = item.split(u':');
    TGroupKey key;
    if (!TryStrToInt(parts[0], key.Col) || key.Col < 0 || key.Col >= Cols) return std::nullopt;
    for (const TGroupKey& other : keys)
      if (other.Col == key.Col) return std::nullopt;
    key.Asc = parts.size() < 2 || parts[1].compare(u"ASC", Qt::CaseInsensitive) == 0;
    key.Footer = parts.size() < 3 || parts[2].compare(u"True", Qt::CaseInsensitive) == 0;
    keys.push_back(key);
  }
  return keys;
}

// Moves the key columns, in order, to the front (the first key becomes column 0) and marks
// them grouped. Answers where SortCol went: -1 when it is no column or one of the keys.
int MoveKeysToFront(TCustomQelGrid& Grid, std::vector<TGroupKey>& Keys, int SortCol) {
  for (const TGroupKey& key : Keys)
    if (key.Col == SortCol) SortCol = -1;
  if (SortCol >= Grid.Cols()) SortCol = -1;
  for (size_t k = 0; k < Keys.size(); ++k) {
    const int from = Keys[k].Col, to = static_cast<int>(k);
    if (from != to) {
      Grid.MoveCol(from, 1, to);
      for (size_t j = k + 1; j < Keys.size(); ++j) Grid.GetToNewCol(from, 1, to, Keys[j].Col);
      if (SortCol >= 0) Grid.GetToNewCol(from, 1, to, SortCol);
    }
    Keys[k].Col = to;
    Grid.Columns(to)->SetGroupIndex(to);
  }
  return SortCol;
}

// One row of the grouped range as it is laid out: a data row (Source: where it stands now) or
// a group row to make (Kind 1 a header with its key text, 2 a footer, 3 the grand total).
struct TGroupSlot {
  int Source = -1;
  int Kind = 0;
  int Level = 0;
  WideString Text;
};

// The grouped range in order: where the text of key k changes, the groups of level k and
// deeper close (with their footers) and new headers open for levels k to the last.
std::vector<TGroupSlot> GroupSlots(const std::vector<TSortData>& Items,
                                   const std::vector<TGroupKey>& Keys, int Step, bool GrandTotal) {
  const int levels = static_cast<int>(Keys.size());
  std::vector<TGroupSlot> layout;
  int open = 0;
  const auto closeFrom = [&](int Level) {
    for (int level = open - 1; level >= Level; --level)
      if (Keys[static_cast<size_t>(level)].Footer) layout.push_back({-1, 2, level + 1, {}});
    open = std::min(open, Level);
  };
  for (size_t i = 0; i < Items.size(); ++i) {
    int changed = 0;
    if (i > 0) {
      while (changed < levels &&
             Items[i].Values[static_cast<size_t>(changed)].Text ==
                 Items[i - 1].Values[static_cast<size_t>(changed)].Text)
        ++changed;
    }
    if (changed < levels) {
      closeFrom(changed);
      for (int level = changed; level < levels; ++level)
        layout.push_back({-1, 1, level + 1, Items[i].Values[static_cast<size_t>(level)].Text});
      open = levels;
    }
    for (int row = 0; row < Step; ++row) layout.push_back({Items[i].Row + row, 0, 0, {}});
  }
  closeFrom(0);
  if (GrandTotal) layout.push_back({-1, 3, 0, {}});
  return layout;
}

QString GroupItem(int Col, bool Asc, bool Footer) {
  return QStringLiteral("%1:%2:%3")
      .arg(Col)
      .arg(Asc ? QStringLiteral("ASC") : QStringLiteral("DESC"))
      .arg(Footer ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace

bool TCustomQelGrid::Group(const WideString& Keys, int SortCol, bool SortAsc) {
  if (!SettleAllRecords()) return false;
  if (rows_ <= 1) return false;
  int first = 0, last = 0;
  SortRange(first, last);
  if (last - first < 1 || Keys.isEmpty()) return false;
  if (FindErrorMerge()) {
    MessageBox(LoadResString(SNeedIdentMergeCell), LoadResString(SErrorCaption),
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  HideCustomCopyPanel();
  std::optional<std::vector<TGroupKey>> keys = ParseGroupKeys(Keys, cols_);
  if (!keys) return false;
  const bool regrouping = Grouped();
  SetGroupedFalse();
  SortCol = MoveKeysToFront(*this, *keys, SortCol);
  if (grouping_) return false;
  TFlagScope busy(grouping_);
  TScreenCursor cursor(crAppStart);
  TUpdateLock lock(*this);
  HideEditor();
  // Grouping shows every row of its range: the filters that hid some go, and so do the rows
  // they hid outside it.
  if (ResetFilter()) DoFilter();
  // An earlier grouping's rows go wherever they lie: they pushed the range's rows past its end.
  // The rows it grouped are grouped again.
  if (regrouping) last = std::max(last, std::min(groupEndRow_, rows_ - 1));
  RemoveGroupRows(regrouping ? std::min(first, groupBeginRow_) : first, last);
  const int lastGrouped = LayOutGroups(*keys, SortCol, SortAsc, first, last);
  groupBeginRow_ = first;
  groupEndRow_ = lastGrouped;
  CalHeight(first);
  ShowSortMark(SortCol, SortAsc);
  if (OnSorted) OnSorted(this, SortCol);
  groupedSetting_ = true;
  for (const TGroupKey& key : *keys) Columns(key.Col)->SetGroupFlags(key.Asc, key.Footer);
  options_ &= ~GridOptionBit(qgoShowFilter);
  lock.End();
  return true;
}

// Sorts the rows First .. Last by the keys (and SortCol last), lays them out with their group
// rows and fills the footers; answers the last row of the grouped range.
int TCustomQelGrid::LayOutGroups(const std::vector<TGroupKey>& Keys, int SortCol, bool SortAsc,
                                 int First, int Last) {
  std::vector<TGroupKey> sortKeys = Keys;
  if (SortCol >= 0) sortKeys.push_back({SortCol, SortAsc, false});
  std::vector<TSortData> items;
  const std::unique_ptr<bool[]> numeric = MakeGroupItems(items, sortKeys, First, Last);
  TSortEngine(this, OnSortCompareFunc)
      .QuickSort(items, 0, static_cast<int>(items.size()) - 1, {numeric.get(), sortKeys.size()});
  const int step = PeekCell(First, 0) ? Cells(First, 0)->Rows() : 1;
  const std::vector<TGroupSlot> layout = GroupSlots(items, Keys, step, showGroupFooter_);
  const int added = static_cast<int>(layout.size()) - (Last - First + 1);
  const int rowsBefore = rows_;
  if (Last == rows_ - 1)
    AppendRow(added, false);
  else
    InsertRow(Last + 1, added, false);
  if (rows_ != rowsBefore + added) return Last;
  const int lastGrouped = First + static_cast<int>(layout.size()) - 1;
  std::vector<int> origin(static_cast<size_t>(rows_));
  std::iota(origin.begin(), origin.end(), 0);
  int spare = Last + 1;
  for (size_t i = 0; i < layout.size(); ++i)
    origin[static_cast<size_t>(First) + i] = layout[i].Source >= 0 ? layout[i].Source : spare++;
  PlaceRows(origin, First, lastGrouped);
  // A reference into the range reads the rows as the sort leaves them, each put down past the
  // group rows laid out before it, as if those rows were inserted: a total over the range
  // takes in every row of it, and a row's own references follow the row.
  std::vector<int> spread(static_cast<size_t>(Last - First + 1));
  std::iota(spread.begin(), spread.end(), First);
  size_t sorted = 0;
  for (size_t i = 0; i < layout.size() && sorted < spread.size(); ++i)
    if (layout[i].Source >= 0) spread[sorted++] = First + static_cast<int>(i);
  FollowOwnRows(*this, origin, [&](int Row) {
    return Row < First || Row > Last ? Row : spread[static_cast<size_t>(Row - First)];
  });
  AfterRowsReordered();
  for (size_t i = 0; i < layout.size(); ++i) {
    const TGroupSlot& slot = layout[i];
    if (slot.Source < 0) MakeGroupRow(First + static_cast<int>(i), slot.Kind, slot.Level, slot.Text);
  }
  FillFooters(First, lastGrouped);
  return lastGrouped;
}

// One item per row of the range whose first-key cell is drawn, with a key per column of Keys.
// Answers per key whether all its texts are numbers (an empty text counts as 0).
std::unique_ptr<bool[]> TCustomQelGrid::MakeGroupItems(std::vector<TSortData>& Items,
                                                      const std::vector<TGroupKey>& Keys,
                                                      int First, int Last) {
  auto numeric = std::make_unique<bool[]>(Keys.size());
  std::fill_n(numeric.get(), Keys.size(), true);
  for (int row = First; row <= Last; ++row) {
    if (PeekCell(row, Keys[0].Col) && !Cells(row, Keys[0].Col)->NeedDraw()) continue;
    TSortData& item = Items.emplace_back();
    item.Row = row;
    item.Kind = rowRecords_.Get(row).Kind;
    for (size_t k = 0; k < Keys.size(); ++k)
      TakeSortKey(item.Values.emplace_back(), row, Keys[k].Col, Keys[k].Asc, numeric[k]);
  }
  for (size_t k = 0; k < Keys.size(); ++k)
    if (!numeric[k])
      for (TSortData& item : Items) TakeCollationKey(item.Values[k]);
  return numeric;
}

// Makes a new row of the grouped range a group row. A header shows its key text in the column
// of its level, after the group's picture, across to the last column.
void TCustomQelGrid::MakeGroupRow(int Row, int Kind, int Level, const WideString& Text) {
  TRowRecord& record = rowRecords_.Hold(Row);
  record.Kind = Kind;
  record.GroupLevel = Level;
  record.GroupFlags = 0;
  record.CloseLevel = 0;
  if (Kind != 1) return;
  TCellInfo* cell = Cells(Row, Level - 1);
  cell->SetStoredText(Text);
  cell->SetAlignment(taLeftJustify);
  cell->SetGraphicHorAlignment(taLeftJustify);
  cell->SetTextLMargin(18);
  SetGroupPicture(Row, false);
  if (Level < cols_) MergeCells(Row, Level - 1, Row, cols_ - 1);
}

// Removes the group rows of an earlier grouping from First .. Last (which shrinks with them)
// and shows the other rows again. The formulas' references close the gaps as after deleted
// rows: each keeps reading the row it read.
void TCustomQelGrid::RemoveGroupRows(int First, int& Last) {
  std::vector<int> removed;  // from the last up
  for (int row = std::min(Last, rows_ - 1); row >= First; --row) {
    TRowRecord& record = rowRecords_.Hold(row);
    if (record.Kind >= 1 && record.Kind <= 3) {
      RemoveGroupRow(row);
      removed.push_back(row);
      --Last;
      continue;
    }
    record.GroupLevel = record.GroupFlags = record.CloseLevel = 0;
    ShowGroupRow(row);
  }
  PlaceFocus(std::min(focusRow_, rows_ - 1), focusCol_);
  if (removed.empty()) return;
  std::reverse(removed.begin(), removed.end());
  RewriteFormulaTexts([&](const WideString& Text) {
    return RelayFormulaRows(Text, [&](int Row) {
      const auto after = std::upper_bound(removed.begin(), removed.end(), Row);
      if (after != removed.begin() && after[-1] == Row) return -1;
      return Row - static_cast<int>(after - removed.begin());
    });
  });
}

// Takes a row out of the table with its cells; the cells below move up.
void TCustomQelGrid::RemoveGroupRow(int Row) {
  SplitMergesForRemoval(RowAxis, Row, 1);
  ShiftCellLines(RowAxis, Row + 1, -1);
  FreeLineCells(RowAxis, Row);
  rowRecords_.Erase(Row);
  --rows_;
  if (focusRow_ > Row) --focusRow_;
}

// Walks the grouped rows from the last up: a footer opens a collection of its level, a data
// row adds its values to every open collection, a header closes the collection of its level
// into its footer. The grand total collects every data row.
void TCustomQelGrid::FillFooters(int First, int Last) {
  std::vector<int> columns;
  for (int col = 0; col < cols_; ++col)
    if (Columns(col)->FormulaType() != ftNone) columns.push_back(col);
  if (columns.empty()) return;
  struct TCollection {
    int Footer = -1;
    std::vector<TFooterFormulaData> Data;
  };
  const auto write = [&](const TCollection& Collection, int FirstRow) {
    for (size_t i = 0; i < columns.size(); ++i)
      SetFooterFormula(Collection.Footer, columns[i], FirstRow, Collection.Footer - 1,
                       Collection.Data[i]);
  };
  std::map<int, TCollection> open;
  TCollection grand;
  for (int row = Last; row >= First; --row) {
    const TRowRecord record = rowRecords_.Get(row);
    if (record.Kind == 3) {
      grand = {row, std::vector<TFooterFormulaData>(columns.size())};
    } else if (record.Kind == 2) {
      open[record.GroupLevel] = {row, std::vector<TFooterFormulaData>(columns.size())};
    } else if (record.Kind == 1) {
      if (const auto at = open.find(record.GroupLevel); at != open.end()) {
        write(at->second, row + 1);
        open.erase(at);
      }
    } else {
      for (size_t i = 0; i < columns.size(); ++i) {
        const double value = StrToFloatDef(GetCellText(row, columns[i]), 0);
        const auto add = [&](TCollection& Collection) {
          if (Collection.Footer < 0) return;
          ++Collection.Data[i].Count;
          Collection.Data[i].Sum += value;
        };
        for (auto& [level, collection] : open) add(collection);
        add(grand);
      }
    }
  }
  if (grand.Footer >= 0) write(grand, First);
}

void TCustomQelGrid::SetFooterFormula(int Row, int Col, int FirstRow, int LastRow,
                                      const TFooterFormulaData& Data) {
  if (ErrorRowCol(Row, Col)) return;
  const TRowRecord record = rowRecords_.Get(Row);
  if (record.Kind == 2 && Col <= record.GroupLevel - 1) return;
  const auto range = [&](const char* Function) {
    return QStringLiteral("=%1(%2:%3)")
        .arg(QLatin1StringView(Function), GetCellLabel(FirstRow, Col), GetCellLabel(LastRow, Col));
  };
  WideString text;
  switch (Columns(Col)->FormulaType()) {
    case ftSum: text = range("Sum"); break;
    case ftCount: text = QString::number(Data.Count); break;
    case ftMin: text = range("Min"); break;
    case ftMax: text = range("Max"); break;
    case ftAvg: text = FloatToStr(Data.Count ? Data.Sum / Data.Count : 0); break;
    default: return;
  }
  TCellInfo* cell = Cells(Row, Col);
  cell->SetStoredText(text);
  // Only into the list of formulas: the next full recalculation computes it.
  if (IsFormulaText(text)) AddFormulaCell(cell);
  cell->SetNumber(true);
}

void TCustomQelGrid::ReGroup() {
  if (Grouped()) Group(GroupKeyList(-1, true), sortColumn_, SortingColASC());
}

WideString TCustomQelGrid::GroupKeyList(int SortCol, bool SortAsc) {
  QStringList items;
  for (int col = 0; col < cols_ && Columns(col)->GroupIndex() >= 0; ++col) {
    const TQelColumn* column = Columns(col);
    items << GroupItem(col, col == SortCol ? SortAsc : column->GroupFlag1(), column->GroupFlag2());
  }
  return items.join(u';');
}

void TCustomQelGrid::CancelGroup() {
  if (!Grouped()) return;
  TUpdateLock lock(*this);
  int last = groupEndRow_;
  RemoveGroupRows(groupBeginRow_, last);
  SetGroupedFalse();
  CalTotalWH(1, 0);
  CalMergeCell();
  CalHeight(0);
  Formulas().RegisterFormulas();
  TableChanged();
  lock.End();
}

void TCustomQelGrid::SetShowGroupFooter(bool Value) {
  if (Value == showGroupFooter_) return;
  showGroupFooter_ = Value;
  ReGroup();
}

void TCustomQelGrid::SetGroupedFalse() {
  groupedSetting_ = false;
  for (int col = 0; col < cols_; ++col) Columns(col)->SetGroupIndex(-1);
}

}  // namespace qel
