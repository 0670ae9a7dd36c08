// Formula recalculation.
//   fill_chain     a grid filled with a chain of 100,000 formulas under one update: every cell
//                  joins the formula list and registers what it reads, then one full
//                  recalculation (no goal of its own: it must stay linear in the formulas);
//   full_chain     a full recalculation of a chain of 100,000 formulas (A1 a number, A2 =A1+1,
//                  A3 =A2+1, ...);
//   edit_chain     A1 changed, so that the whole chain recalculates;
//   edit_sheet     one edit on a sheet of 1,000 or 10,000 rows of 100 columns that touches
//                  1,000 dependants (B1..B1000 read A1); every row also holds a formula of its
//                  own that the edit does not reach;
//   formula_keys   100,000 formula cells of a chain put into and looked up in a hash by cell, as
//                  the plans of formula cells without a record yet are found, beside the same
//                  count of int keys (int_keys): cells lie at a fixed stride in memory, which a
//                  hash of the address must spread, or the table's probing runs through long
//                  clusters;
//   range_sheet    a full recalculation of a sheet of 10,000 rows, each with ten numbers and a
//                  formula summing them over a range (=Sum(A1:J1), ...): a formula over a range
//                  is parsed once, like one of single references, so its cost is reading its
//                  cells;
//   filter_order   an auto-filter over an order of 40,000 rows (quantity, price, an amount
//                  =A1*B1 in each row and their total below) that hides three rows in four, then
//                  shows them again: a filter recalculates the formulas reading the rows it hid
//                  or showed ("vs_full_recalc": a full recalculation of the order over one such
//                  filter, measured in the same run);
//   filter_totals  the same with a title row and a total under each column (quantities, prices,
//                  amounts), filtered and unfiltered again; the same filter over the same
//                  numbers without formulas runs beside it, so that what the formulas add to a
//                  run is known ("recompute_ms"), and "vs_full_recalc" is a full recalculation
//                  over that: the recompute of the rows a filter hid or showed costs no more
//                  than a full recalculation;
//   hide_column    a column of 2,000 or 8,000 numbers hidden and shown again, each number read
//                  by its own row's share (=B1*100/(E1+1)) and by the total E1 of the column
//                  that every share reads ("vs_full_recalc": a full recalculation of the same
//                  sheet over one hide or show, measured in the same run; it stays alike for
//                  both sizes, since the walk visits each formula once).
// Goals: formula_keys at most 3x int_keys; full_chain and edit_chain 1.5x a desktop spreadsheet
// program ("vs_spreadsheet": its time for the same chain, recalculated whole with calculateAll,
// and for A1 set through its API and the chain's last cell read back, measured in the same run
// by peers/spreadsheet_recalc.py where the program and its Python bridge are installed, as
// scripts/bench.sh does; both are work done again on a chain computed before, as ours are);
// edit_sheet at most 5 ms on 1,000 rows and at most 1.2x that on 10,000 rows, since the walk
// follows the dependants, not the sheet.
#include <benchmark/benchmark.h>

#include <QHash>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "grid/data/GridFormulas.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"

namespace {

using qel::TQelGrid;

constexpr int kChain = 100000;
constexpr int kDependants = 1000;
constexpr int kSheetCols = 100;
constexpr int kRangeRows = 10000;
constexpr int kRangeCols = 10;

// Grids are never shown, so recalculating them paints nothing.
std::unique_ptr<TQelGrid> MakeChain() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(1);
  grid->SetRows(kChain);
  grid->BeginUpdate();
  grid->Cells(0, 0)->SetText(QStringLiteral("1"));
  for (int row = 1; row < kChain; ++row)
    grid->Cells(row, 0)->SetText(QStringLiteral("=A%1+1").arg(row));
  grid->EndUpdate();
  return grid;
}

std::unique_ptr<TQelGrid> MakeSheet(int Rows) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kSheetCols);
  grid->SetRows(Rows);
  grid->BeginUpdate();
  grid->Cells(0, 0)->SetText(QStringLiteral("1"));
  for (int row = 0; row < Rows; ++row) {
    for (int col = 3; col < kSheetCols; ++col)
      grid->Cells(row, col)->SetText(QString::number(row + col));
    grid->Cells(row, 2)->SetText(QStringLiteral("=D%1*2").arg(row + 1));
    if (row < kDependants) grid->Cells(row, 1)->SetText(QStringLiteral("=A1*%1").arg(row + 1));
  }
  grid->EndUpdate();
  return grid;
}

std::unique_ptr<TQelGrid> MakeRangeSheet() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kRangeCols + 1);
  grid->SetRows(kRangeRows);
  grid->BeginUpdate();
  for (int row = 0; row < kRangeRows; ++row) {
    for (int col = 0; col < kRangeCols; ++col)
      grid->Cells(row, col)->SetText(QString::number(row + col));
    grid->Cells(row, kRangeCols)->SetText(QStringLiteral("=Sum(A%1:J%1)").arg(row + 1));
  }
  grid->EndUpdate();
  return grid;
}

constexpr int kOrderRows = 40000;

std::unique_ptr<TQelGrid> MakeOrder() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(3);
  grid->SetRows(kOrderRows + 1);
  grid->BeginUpdate();
  for (int row = 0; row < kOrderRows; ++row) {
    grid->Cells(row, 0)->SetText(QString::number(row % 50 + 1));
    grid->Cells(row, 1)->SetText(QString::number(row % 7 + 0.5));
    grid->Cells(row, 2)->SetText(QStringLiteral("=A%1*B%1").arg(row + 1));
  }
  grid->Cells(kOrderRows, 2)->SetText(QStringLiteral("=Sum(C1:C%1)").arg(kOrderRows));
  grid->EndUpdate();
  grid->SetFilterEndRow(kOrderRows - 1);
  grid->Columns(0)->SetCustomFilter(qel::fcIsGreaterThan, QStringLiteral("38"), true);
  return grid;
}

// An order below a title row, with the totals of its quantities, prices and amounts below it;
// without Formulas, the numbers alone.
std::unique_ptr<TQelGrid> MakeOrderWithTotals(bool Formulas) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(3);
  grid->SetRows(kOrderRows + 2);
  grid->BeginUpdate();
  grid->Cells(0, 0)->SetText(QStringLiteral("qty"));
  grid->Cells(0, 1)->SetText(QStringLiteral("price"));
  grid->Cells(0, 2)->SetText(QStringLiteral("amount"));
  for (int row = 1; row <= kOrderRows; ++row) {
    grid->Cells(row, 0)->SetText(QString::number(row % 50 + 1));
    grid->Cells(row, 1)->SetText(QString::number(row % 7 + 0.5));
    if (Formulas) grid->Cells(row, 2)->SetText(QStringLiteral("=A%1*B%1").arg(row + 1));
  }
  for (const char column : {'A', 'B', 'C'}) {
    if (Formulas)
      grid->Cells(kOrderRows + 1, column - 'A')
          ->SetText(QStringLiteral("=SUM(%1%2:%1%3)").arg(QChar(column)).arg(2).arg(kOrderRows + 1));
  }
  grid->EndUpdate();
  grid->SetFilterBeginRow(1);
  grid->SetFilterEndRow(kOrderRows);
  grid->Columns(0)->SetCustomFilter(qel::fcIsGreaterThan, QStringLiteral("38"), true);
  return grid;
}

// A column of numbers, each read by its row's share of the column's total in E1.
std::unique_ptr<TQelGrid> MakeShares(int Rows) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(5);
  grid->SetRows(Rows);
  grid->BeginUpdate();
  for (int row = 0; row < Rows; ++row) {
    grid->Cells(row, 1)->SetText(QString::number(row % 97 + 1));
    grid->Cells(row, 2)->SetText(QStringLiteral("=B%1*100/(E1+1)").arg(row + 1));
  }
  grid->Cells(0, 4)->SetText(QStringLiteral("=SUM(B1:B%1)").arg(Rows));
  grid->EndUpdate();
  return grid;
}

void BM_FillChain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeChain()->Rows());
}

// The spreadsheet program's median times for a full recalculation of the same chain and for
// an edit at its head, in milliseconds; none where it is not installed. The program runs once,
// beside the first benchmark that asks.
struct TSpreadsheetTimes {
  double Full = 0;
  double Edit = 0;
};

double Median(const QByteArray& Line) {
  std::vector<double> times;
  for (const QByteArray& time : Line.simplified().split(' ')) times.push_back(time.toDouble());
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

std::optional<TSpreadsheetTimes> SpreadsheetMilliseconds() {
  static const std::optional<TSpreadsheetTimes> times = []() -> std::optional<TSpreadsheetTimes> {
    QProcess peer;
    peer.start(QStringLiteral(QEL_SPREADSHEET_PEER), {QString::number(kChain), QStringLiteral("7")});
    if (!peer.waitForFinished(300'000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
      std::fprintf(stderr, "no spreadsheet program to compare with (%s)\n",
                   peer.exitCode() == 77 ? "not installed" : qPrintable(peer.readAllStandardError()));
      return std::nullopt;
    }
    const QList<QByteArray> lines = peer.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2) return std::nullopt;
    return TSpreadsheetTimes{Median(lines[0]), Median(lines[1])};
  }();
  return times;
}

// Ours and the peer's time for the work, in the benchmark's counters.
void ComparePeer(benchmark::State& state, double OursMilliseconds, double TSpreadsheetTimes::*Work) {
  if (const std::optional<TSpreadsheetTimes> peer = SpreadsheetMilliseconds()) {
    state.counters["spreadsheet_ms"] = (*peer).*Work;
    state.counters["vs_spreadsheet"] = (*peer).*Work / OursMilliseconds;
  }
}

// Milliseconds a round of the timed loop took.
template <typename Round>
double TimeRounds(benchmark::State& state, Round round) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) round();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
         double(state.iterations());
}

void BM_FullChain(benchmark::State& state) {
  auto grid = MakeChain();
  ComparePeer(state, TimeRounds(state, [&] { grid->RefreshFormula(); }), &TSpreadsheetTimes::Full);
}

void BM_EditChain(benchmark::State& state) {
  auto grid = MakeChain();
  int value = 1;
  const double ours = TimeRounds(state, [&] { grid->Cells(0, 0)->SetText(QString::number(++value)); });
  ComparePeer(state, ours, &TSpreadsheetTimes::Edit);
}

template <typename Key>
void HashAndFind(benchmark::State& state, const std::vector<Key>& Keys) {
  for (auto _ : state) {
    QHash<Key, int> table;
    for (const Key& key : Keys) table.insert(key, 0);
    int found = 0;
    for (const Key& key : Keys) found += table.contains(key);
    benchmark::DoNotOptimize(found);
  }
}

void BM_FormulaKeys(benchmark::State& state) {
  auto grid = MakeChain();
  std::vector<const qel::TCellInfo*> keys;
  for (int row = 0; row < kChain; ++row) keys.push_back(grid->Cells(row, 0));
  HashAndFind(state, keys);
}

void BM_IntKeys(benchmark::State& state) {
  std::vector<int> keys;
  for (int i = 0; i < kChain; ++i) keys.push_back(i);
  HashAndFind(state, keys);
}

void BM_RangeSheet(benchmark::State& state) {
  auto grid = MakeRangeSheet();
  for (auto _ : state) grid->RefreshFormula();
}

void BM_FilterOrder(benchmark::State& state) {
  auto grid = MakeOrder();
  qel::TQelColumn& quantity = *grid->Columns(0);
  using Clock = std::chrono::steady_clock;
  Clock::duration filters{}, full{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    quantity.SetFilterType(qel::ftCustom);
    grid->DoFilter();
    quantity.SetFilterType(qel::ftAll);
    grid->DoFilter();
    const Clock::time_point filtered = Clock::now();
    grid->RefreshFormula();
    filters += filtered - start;
    full += Clock::now() - filtered;
  }
  const double filter = std::chrono::duration<double, std::milli>(filters).count() / 2;
  const double recalc = std::chrono::duration<double, std::milli>(full).count();
  state.counters["filter_ms"] = filter / double(state.iterations());
  state.counters["full_recalc_ms"] = recalc / double(state.iterations());
  state.counters["vs_full_recalc"] = recalc / filter;
}

// Times Change, done twice an iteration (once each way), against a full recalculation of the
// same grid after it, in the same run.
template <typename Change>
void AgainstFullRecalc(benchmark::State& state, TQelGrid& Grid, const char* Counter, Change change) {
  using Clock = std::chrono::steady_clock;
  Clock::duration changes{}, full{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    change(true);
    change(false);
    const Clock::time_point changed = Clock::now();
    Grid.RefreshFormula();
    changes += changed - start;
    full += Clock::now() - changed;
  }
  const double once = std::chrono::duration<double, std::milli>(changes).count() / 2;
  const double recalc = std::chrono::duration<double, std::milli>(full).count();
  state.counters[Counter] = once / double(state.iterations());
  state.counters["full_recalc_ms"] = recalc / double(state.iterations());
  state.counters["vs_full_recalc"] = recalc / once;
}

void BM_FilterTotals(benchmark::State& state) {
  auto grid = MakeOrderWithTotals(true);
  auto plain = MakeOrderWithTotals(false);
  // A filter run and its undoing, on either grid.
  const auto filterTwice = [](TQelGrid& Grid) {
    for (const auto type : {qel::ftCustom, qel::ftAll}) {
      Grid.Columns(0)->SetFilterType(type);
      Grid.DoFilter();
    }
  };
  using Clock = std::chrono::steady_clock;
  Clock::duration filters{}, plainFilters{}, full{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    filterTwice(*grid);
    const Clock::time_point filtered = Clock::now();
    filterTwice(*plain);
    const Clock::time_point plainFiltered = Clock::now();
    grid->RefreshFormula();
    filters += filtered - start;
    plainFilters += plainFiltered - filtered;
    full += Clock::now() - plainFiltered;
  }
  const auto perRun = [&](Clock::duration Time, int Runs) {
    return std::chrono::duration<double, std::milli>(Time).count() / Runs / double(state.iterations());
  };
  const double filter = perRun(filters, 2), plainFilter = perRun(plainFilters, 2);
  const double recalc = perRun(full, 1);
  state.counters["filter_ms"] = filter;
  state.counters["plain_filter_ms"] = plainFilter;
  state.counters["recompute_ms"] = filter - plainFilter;
  state.counters["full_recalc_ms"] = recalc;
  state.counters["vs_full_recalc"] = recalc / (filter - plainFilter);
}

void BM_HideColumn(benchmark::State& state) {
  auto grid = MakeShares(int(state.range(0)));
  AgainstFullRecalc(state, *grid, "hide_ms", [&](bool Hide) { grid->SetColVisible(1, !Hide); });
}

void BM_EditSheet(benchmark::State& state) {
  auto grid = MakeSheet(int(state.range(0)));
  int value = 1;
  for (auto _ : state) grid->Cells(0, 0)->SetText(QString::number(++value));
}

}  // namespace

BENCHMARK(BM_FillChain)->Name("fill_chain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullChain)->Name("full_chain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditChain)->Name("edit_chain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormulaKeys)->Name("formula_keys")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntKeys)->Name("int_keys")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeSheet)->Name("range_sheet")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOrder)->Name("filter_order")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTotals)->Name("filter_totals")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideColumn)->Name("hide_column")->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSheet)->Name("edit_sheet")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
