// Fitting every row of a grid to its wrapped text: CalAutoHeight over 100,000 rows whose
// auto-height cell holds a sentence that wraps to several lines in its column.
// Report: the time per iteration is one pass over the whole grid (ms). Goal: at most 1 s.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace {

using namespace qel;

void BM_CalAutoHeight(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 1000, 800);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 960, 760);
  grid->SetCols(3);
  grid->SetRows(rows);
  grid->SetColWidth(1, 120);
  for (int r = 0; r < rows; ++r) {
    TCellInfo* cell = grid->Cells(r, 1);
    cell->SetText(QStringLiteral("Row %1 holds a sentence long enough to wrap over several lines").arg(r));
    cell->SetAutoHeight(true);
  }
  form->Show();
  for (auto _ : state) {
    grid->CalAutoHeight();
  }
  state.counters["row_height"] = grid->RowRecord(rows / 2).Height;
}
BENCHMARK(BM_CalAutoHeight)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
