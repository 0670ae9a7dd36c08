// Pagination of tall grids: GetPageCount of a 12-column grid of 100,000 and of 1,000,000 rows,
// without a printer (the fixed A4 sheet). The goals: 1,000,000 rows within 1 s, and the larger
// grid taking at most 11 times as long as the smaller one (pagination grows with the rows).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace {

using namespace qel;

TQelGrid& Grid(int Rows) {
  static std::map<int, std::unique_ptr<TQelGrid>> grids;
  std::unique_ptr<TQelGrid>& grid = grids[Rows];
  if (!grid) {
    grid = std::make_unique<TQelGrid>(nullptr);
    grid->SetCols(12);
    grid->SetRows(Rows);
  }
  return *grid;
}

void BM_PageCount(benchmark::State& State) {
  Printer()->SetPrinterList({});
  TQelGrid& grid = Grid(static_cast<int>(State.range(0)));
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.TitleRows = 1;
  int pages = 0;
  for (auto _ : State) {
    print.Init();
    pages = print.GetPageCount();
    benchmark::DoNotOptimize(pages);
  }
  State.counters["pages"] = pages;
  print.SetQelGrid(nullptr);
}
BENCHMARK(BM_PageCount)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
