// Inserting, deleting and moving rows one at a time in a large filled table: 20 columns, texts
// in two of them on every row, a merged area of two cells and a formula every 10 rows. Each run
// does 1,000 operations on tables of 10,000, 50,000 and 100,000 rows, so that the cost per
// operation can be compared across sizes (the goal: at most 10 ms each, growing with the table
// no faster than linearly). Inserts and deletes work at the middle row; a move carries a row a
// quarter of the table up. Every operation rewrites the references of the table's formulas.
//
// Every operation moves the cell store below the change and renumbers its cells, so the work
// per operation is linear in the rows below it: counted in instructions (valgrind's callgrind),
// an insert at 100,000 rows costs 9.5x one at 10,000. The time grows faster (20-30x here) once
// the store outgrows the processor's cache, since every operation then streams it from memory.
//
// Merged areas, each timed in processor time of the thread beside its peer in the same run:
// - BM_MergeAreas: merging 12,500 and 125,000 disjoint areas of 1 x 4 cells, four a row in a
//   16-column table made before the timing. Its peer is itself at a tenth of the areas: the goal
//   is at most 15 times the time for ten times the areas (n log n); the counter
//   "per_10x_areas" is that factor against the run before it, and "per_10x_areas_user" the
//   same of the time spent in the process's own code (without the kernel's work for memory).
//   Making ten times the cells grows faster than ten times on its own, as the memory they take
//   outgrows the caches: BM_ColourAreaCells, run first, gives the same cells a colour each (a
//   cell object and a record for every cell, as merging makes them), with the same counters;
//   "x_colouring" is the merging's time over the colouring's.
// - BM_SelectBesideAreas: a selection of two cells in the middle of a table of 20 columns whose
//   first 16 hold 125,000 such areas, beside them (meeting none), against the same selection in
//   the same table without areas (Arg 0). Goal: at most twice its time ("x_without_areas").
// - BM_SelectAcrossAnArea: the same with two cells cutting an area in half, so that the
//   selection grows over it, against the same table holding only the areas it cuts (Arg 2,
//   "x_two_areas": what the other areas cost it) and without areas ("x_without_areas": the
//   larger selection costs more to place, whatever the table holds).
// - BM_TenMillionCellsWithHeadings: a table of 1,000,000 rows of 10 columns in a 1920 x 1080
//   window, given a heading over its first eight columns every eighth row (125,000 merged
//   areas), beside giving the same eight cells of each heading a colour (Arg 0): a cell object
//   and a record for every cell of a heading, as merging makes them. The time is the build;
//   "x_colouring" is ours over the peer's. Then, in the same table: one selection of two cells
//   cutting a heading ("first_select_us" the first after the build, "select_us" the mean of
//   many), the first paint of the table scrolled to its middle ("first_paint_ms") and the mean
//   of repaints of that view ("repaint_ms"), each against the peer's of the same cells
//   ("x_select", "x_first_paint", "x_repaint").
// - BM_BuildMergedRows: a table of 4 columns built row by row, each row appended (AppendRow)
//   and merged over its first two cells (MergeCells) before the next, for 5,000 and 20,000
//   rows; its peer (second Arg 1) appends all the rows at once first and merges them after.
//   The goal is linear growth: "per_4x_rows" is the time against the run of a quarter of the
//   rows (about 4), and "x_rows_first" the row-by-row build's time over its peer's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace {

using qel::Application;
using qel::TForm;
using qel::TQelGrid;

constexpr int kCols = 20;
constexpr int kOperations = 1000;

// A grid of the benchmark's shape; it is never shown, so changing it paints nothing.
std::unique_ptr<TQelGrid> MakeGrid(int Rows) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(Rows);
  grid->BeginUpdate();
  for (int row = 0; row < Rows; ++row) {
    grid->Cells(row, 0)->SetText(QString::number(row));
    grid->Cells(row, 5)->SetText(QStringLiteral("项目 %1").arg(row));
    if (row % 10 == 0) grid->MergeCells(row, 10, row, 11);
    if (row % 10 == 1)
      grid->Cells(row, 2)->SetText(QStringLiteral("=A%1*2+A%2").arg(row).arg(row + 2));
  }
  grid->EndUpdate();
  return grid;
}

void BM_InsertRowInTheMiddle(benchmark::State& state) {
  auto grid = MakeGrid(int(state.range(0)));
  for (auto _ : state) grid->InsertRow(grid->Rows() / 2, 1, false);
  state.counters["merges"] = grid->MergeCellCount();
}

void BM_DeleteRowInTheMiddle(benchmark::State& state) {
  auto grid = MakeGrid(int(state.range(0)));
  for (auto _ : state) grid->DeleteRow(grid->Rows() / 2);
  state.counters["merges"] = grid->MergeCellCount();
}

void BM_MoveRow(benchmark::State& state) {
  auto grid = MakeGrid(int(state.range(0)));
  for (auto _ : state) grid->MoveRow(grid->Rows() / 2, 1, grid->Rows() / 4);
  state.counters["merges"] = grid->MergeCellCount();
}

// ---------------------------------------------------------------------------------------------
// Merged areas

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The thread's processor time in its own code, without the kernel's: its first touch of fresh
// memory, which this machine's kernel makes cost anything from a tenth to twice the merging of
// the large table, and more for it than ten times the small one's.
double ThreadUserSeconds() {
  rusage use{};
  getrusage(RUSAGE_THREAD, &use);
  return double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) * 1e-6;
}

constexpr int kAreaCols = 16, kAreaWidth = 4, kAreasMost = 125000;

std::unique_ptr<TQelGrid> AreaGrid(int Areas) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kAreaCols);
  grid->SetRows(Areas * kAreaWidth / kAreaCols);
  return grid;
}

void MergeAreas(TQelGrid& Grid, int Areas) {
  for (int i = 0; i < Areas; ++i) {
    const int row = i * kAreaWidth / kAreaCols, col = i * kAreaWidth % kAreaCols;
    Grid.MergeCells(row, col, row, col + kAreaWidth - 1);
  }
}

// Gives each cell of the areas MergeAreas makes a colour of its own: a cell object and a record
// for each, as merging makes them.
void ColourAreas(TQelGrid& Grid, int Areas) {
  for (int i = 0; i < Areas; ++i) {
    const int row = i * kAreaWidth / kAreaCols, col = i * kAreaWidth % kAreaCols;
    for (int c = col; c < col + kAreaWidth; ++c) Grid.Cells(row, c)->SetBackColor(0xE0F0FF);
  }
}

// Arg: the areas; the counters compare with the run of a tenth of them before, by name.
void MakeAreas(benchmark::State& state, const char* Name, void (*Make)(TQelGrid&, int)) {
  // By name and areas: the processor seconds of one run, and those in our own code.
  static std::map<std::pair<std::string, int64_t>, std::pair<double, double>> secondsByAreas;
  const int areas = int(state.range(0));
  // Once untimed: the first touch of memory the process never had costs this virtual machine
  // more than the work itself, and the smaller table would have it only once in many runs.
  Make(*AreaGrid(areas), areas);
  double seconds = 0, user = 0;
  for (auto _ : state) {
    auto grid = AreaGrid(areas);
    const double start = ThreadSeconds(), userStart = ThreadUserSeconds();
    Make(*grid, areas);
    const double took = ThreadSeconds() - start;
    user += ThreadUserSeconds() - userStart;
    seconds += took;
    state.SetIterationTime(took);
    state.counters["merges"] = grid->MergeCellCount();
  }
  const double runs = double(state.iterations());
  secondsByAreas[{Name, areas}] = {seconds / runs, user / runs};
  const auto peer = secondsByAreas.find({"colour", areas});
  if (std::string(Name) != "colour" && peer != secondsByAreas.end())
    state.counters["x_colouring"] = seconds / runs / peer->second.first;
  if (const auto fewer = secondsByAreas.find({Name, areas / 10}); fewer != secondsByAreas.end()) {
    state.counters["per_10x_areas"] = seconds / runs / fewer->second.first;
    state.counters["per_10x_areas_user"] = user / runs / fewer->second.second;
  }
}

void BM_MergeAreas(benchmark::State& state) { MakeAreas(state, "merge", MergeAreas); }
void BM_ColourAreaCells(benchmark::State& state) { MakeAreas(state, "colour", ColourAreas); }

// Selections in a table of 20 columns, areas over the first 16 (as many rows as 125,000 take),
// keyed by the selection and the areas of its table: the processor seconds of one.
std::map<std::pair<int, int64_t>, double>& SelectionSeconds() {
  static std::map<std::pair<int, int64_t>, double> seconds;
  return seconds;
}

// Arg 0: Col, Col + 1 on two rows in turn, so that every selection changes, in a table without
// areas; 2, with only the two areas those rows hold there; else with all 125,000.
void Select(benchmark::State& state, int Col) {
  const int areas = int(state.range(0));
  auto grid = AreaGrid(kAreasMost);
  grid->SetCols(kAreaCols + 4);
  const int row = grid->Rows() / 2;
  const int left = Col / kAreaWidth * kAreaWidth;
  if (areas == 2)
    for (int r : {row, row + 1}) grid->MergeCells(r, left, r, left + kAreaWidth - 1);
  else
    MergeAreas(*grid, areas);
  const double start = ThreadSeconds();
  int turn = 0;
  for (auto _ : state) {
    const int at = row + (turn++ & 1);
    grid->SelectCells(at, Col, at, Col + 1);
  }
  const double seconds = (ThreadSeconds() - start) / double(state.iterations());
  std::map<std::pair<int, int64_t>, double>& all = SelectionSeconds();
  all[{Col, areas}] = seconds;
  state.counters["selected_cols"] = grid->Selection().Right - grid->Selection().Left + 1;
  if (areas == 0) return;
  state.counters["x_without_areas"] = seconds / all[{Col, 0}];
  if (areas > 2 && all.contains({Col, 2})) state.counters["x_two_areas"] = seconds / all[{Col, 2}];
}

// Two cells beside the areas, which meet none of them.
void BM_SelectBesideAreas(benchmark::State& state) { Select(state, kAreaCols + 1); }
// Two cells cutting an area in half: the selection grows over it.
void BM_SelectAcrossAnArea(benchmark::State& state) { Select(state, 1); }

// Arg 1: a row inserted at the middle of the 125,000-area table and a selection cutting an area
// of its last row after it, the first since the insert; Arg 0: the insert alone, which moves the
// filed areas of the lower half with their rows.
void BM_InsertThenSelect(benchmark::State& state) {
  auto grid = AreaGrid(kAreasMost);
  MergeAreas(*grid, kAreasMost);
  const int row = grid->Rows() / 2;
  for (auto _ : state) {
    grid->InsertRow(row, 1, false);
    const int last = grid->Rows() - 1;
    if (state.range(0) == 1) grid->SelectCells(last, 1, last, 2);
  }
  state.counters["selected_cols"] = grid->Selection().Right - grid->Selection().Left + 1;
}

// Args: the rows, and 1 to append them all before merging them (the peer), 0 to merge each
// row as soon as it is appended.
void BM_BuildMergedRows(benchmark::State& state) {
  // By rows and way: the processor seconds of one build.
  static std::map<std::pair<int64_t, int64_t>, double> secondsBy;
  const int rows = int(state.range(0));
  const bool rowsFirst = state.range(1) == 1;
  double seconds = 0;
  for (auto _ : state) {
    auto grid = std::make_unique<TQelGrid>(nullptr);
    grid->SetCols(4);
    grid->SetRows(1);
    const double start = ThreadSeconds();
    if (rowsFirst) grid->AppendRow(rows - 1, false);
    for (int row = 0; row < rows; ++row) {
      if (!rowsFirst && row > 0) grid->AppendRow(1, false);
      grid->MergeCells(row, 0, row, 1);
    }
    const double took = ThreadSeconds() - start;
    seconds += took;
    state.SetIterationTime(took);
    state.counters["merges"] = grid->MergeCellCount();
  }
  seconds /= double(state.iterations());
  secondsBy[{rows, state.range(1)}] = seconds;
  if (const auto fewer = secondsBy.find({rows / 4, state.range(1)}); fewer != secondsBy.end())
    state.counters["per_4x_rows"] = seconds / fewer->second;
  if (const auto peer = secondsBy.find({rows, 1}); !rowsFirst && peer != secondsBy.end())
    state.counters["x_rows_first"] = seconds / peer->second;
}

// The 10,000,000-cell table in a 1920 x 1080 window, as a person would have it: Arg 1 merges a
// heading every eighth row, Arg 0 colours the same cells instead. Each run builds it afresh;
// afterwards one selection cutting the middle heading (the first, then the mean of many), the
// first paint of the table scrolled to its middle and the mean of repaints of the same view.
struct THeadedTable {
  static constexpr int kRows = 1000000, kCols = 10, kEvery = 8, kWidth = 8;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQelGrid* Grid = new TQelGrid(Form.get());

  THeadedTable() {
    Form->SetBounds(0, 0, 1920 + 40, 1080 + 60);
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 1920, 1080);
    Grid->SetCols(kCols);
    Grid->SetRows(kRows);
  }
  void Head(bool Merge) {
    for (int row = 0; row < kRows; row += kEvery) {
      if (Merge) {
        Grid->MergeCells(row, 0, row, kWidth - 1);
        continue;
      }
      for (int col = 0; col < kWidth; ++col) Grid->Cells(row, col)->SetBackColor(0xE0F0FF);
    }
  }
  // The heading of the middle row, or the one below it, in turn.
  void Select(int Turn) {
    const int row = kRows / 2 + (Turn & 1) * kEvery;
    Grid->SelectCells(row, 1, row, 2);
  }
};

double SecondsOf(const std::function<void()>& Work) {
  const double start = ThreadSeconds();
  Work();
  return ThreadSeconds() - start;
}

void BM_TenMillionCellsWithHeadings(benchmark::State& state) {
  // By Arg: build, first selection, selection, first paint, repaint (seconds).
  static std::map<int64_t, std::array<double, 5>> byArg;
  const bool merge = state.range(0) == 1;
  std::array<double, 5> took{};
  std::unique_ptr<THeadedTable> table;
  for (auto _ : state) {
    table.reset();
    table = std::make_unique<THeadedTable>();
    const double build = SecondsOf([&] { table->Head(merge); });
    took[0] += build;
    state.SetIterationTime(build);
  }
  took[0] /= double(state.iterations());
  state.counters["merges"] = table->Grid->MergeCellCount();
  constexpr int kSelections = 100000, kRepaints = 20;
  took[1] = SecondsOf([&] { table->Select(1); });
  took[2] = SecondsOf([&] {
    for (int i = 0; i < kSelections; ++i) table->Select(i);
  }) / kSelections;
  table->Form->Show();
  Application()->ProcessMessages();
  table->Grid->SetPosition(table->Grid->GetRowsH(THeadedTable::kRows / 2 - 1), qel::SB_VERT);
  table->Grid->CalViewRegion();
  took[3] = SecondsOf([&] { table->Grid->Repaint(); });
  took[4] = SecondsOf([&] {
    for (int i = 0; i < kRepaints; ++i) table->Grid->Repaint();
  }) / kRepaints;
  state.counters["first_select_us"] = took[1] * 1e6;
  state.counters["select_us"] = took[2] * 1e6;
  state.counters["first_paint_ms"] = took[3] * 1e3;
  state.counters["repaint_ms"] = took[4] * 1e3;
  byArg[state.range(0)] = took;
  if (!merge || !byArg.contains(0)) return;
  const std::array<double, 5>& peer = byArg[0];
  state.counters["x_colouring"] = took[0] / peer[0];
  state.counters["x_select"] = took[2] / peer[2];
  state.counters["x_first_paint"] = took[3] / peer[3];
  state.counters["x_repaint"] = took[4] / peer[4];
}

}  // namespace

BENCHMARK(BM_ColourAreaCells)->Arg(12500)->Arg(kAreasMost)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAreas)->Arg(12500)->Arg(kAreasMost)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectBesideAreas)->Arg(0)->Arg(kAreasMost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectAcrossAnArea)->Arg(0)->Arg(2)->Arg(kAreasMost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertThenSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMergedRows)
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillionCellsWithHeadings)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRowInTheMiddle)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(kOperations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteRowInTheMiddle)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(kOperations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveRow)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(kOperations)
    ->Unit(benchmark::kMillisecond);
