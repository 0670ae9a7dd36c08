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
#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace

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
