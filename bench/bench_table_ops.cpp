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
// - BM_TenMillionCellsWithHeadings: a table of 1,000,000 rows of 10 columns given a heading over
//   its first eight columns every eighth row (125,000 merged areas), beside giving the same
//   eight cells of each heading a colour (Arg 0): a cell object and a record for every cell of
//   a heading, as merging makes them. The counter "x_colouring" is our time over the peer's;
//   "select_ns" is one selection of two cells cutting a heading afterwards (in the peer's table,
//   of the same two cells).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace {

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
// of its last row after it, the first since the insert, which reads every area as it now stands;
// Arg 0: the insert alone.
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

void BM_TenMillionCellsWithHeadings(benchmark::State& state) {
  constexpr int kRows = 1000000, kCols = 10, kEvery = 8, kWidth = 8;
  static double colouring = 0;
  const bool merge = state.range(0) == 1;
  double seconds = 0;
  std::unique_ptr<TQelGrid> grid;
  for (auto _ : state) {
    grid.reset();
    grid = std::make_unique<TQelGrid>(nullptr);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    const double start = ThreadSeconds();
    for (int row = 0; row < kRows; row += kEvery) {
      if (merge) {
        grid->MergeCells(row, 0, row, kWidth - 1);
        continue;
      }
      for (int col = 0; col < kWidth; ++col) grid->Cells(row, col)->SetBackColor(0xE0F0FF);
    }
    const double took = ThreadSeconds() - start;
    seconds += took;
    state.SetIterationTime(took);
  }
  seconds /= double(state.iterations());
  if (merge && colouring > 0) state.counters["x_colouring"] = seconds / colouring;
  if (!merge) colouring = seconds;
  state.counters["merges"] = grid->MergeCellCount();
  // One selection cutting the middle heading, timed over many.
  constexpr int kSelections = 100000;
  const int row = kRows / 2;
  const double start = ThreadSeconds();
  for (int i = 0; i < kSelections; ++i) grid->SelectCells(row + (i & 1) * kEvery, 1, row + (i & 1) * kEvery, 2);
  state.counters["select_ns"] = (ThreadSeconds() - start) / kSelections * 1e9;
}

}  // namespace

BENCHMARK(BM_ColourAreaCells)->Arg(12500)->Arg(kAreasMost)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAreas)->Arg(12500)->Arg(kAreasMost)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectBesideAreas)->Arg(0)->Arg(kAreasMost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectAcrossAnArea)->Arg(0)->Arg(2)->Arg(kAreasMost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertThenSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
