// Copying 100,000 cells (10,000 rows of 10 columns: numbers, Chinese and Latin texts, a
// coloured and a bold column) to the clipboard, and pasting the private block back into a
// second grid of the same shape. Goals on one core: a copy within 100 ms with all three forms
// (the private block, CSV and text), a paste within 500 ms. "x text" is a copy's time against
// building the text form alone (the cells' texts joined by TAB and CR LF) in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"

namespace {

using qel::TQelGrid;

constexpr int kRows = 10000, kCols = 10;

std::unique_ptr<TQelGrid> MakeGrid(bool Filled) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(kRows);
  if (!Filled) return grid;
  grid->BeginUpdate();
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      qel::TCellInfo* cell = grid->Cells(row, col);
      switch (col % 3) {
        case 0: cell->SetText(QString::number(row * 10 + col)); break;
        case 1: cell->SetText(QStringLiteral("项目 %1").arg(row)); break;
        default: cell->SetText(QStringLiteral("item %1-%2").arg(row).arg(col)); break;
      }
    }
    grid->Cells(row, 4)->SetBackColor(qel::clYellow);
    grid->Cells(row, 7)->Font()->SetStyle(qel::FontStyleBit(qel::fsBold));
  }
  grid->EndUpdate();
  grid->SelectCells(0, 0, kRows - 1, kCols - 1);
  return grid;
}

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TextSeconds(TQelGrid& Grid) {
  return Seconds([&] {
    QString text;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col) {
        text += Grid.Cells(row, col)->Text();
        text += col + 1 < kCols ? QStringLiteral("\t") : QStringLiteral("\r\n");
      }
    benchmark::DoNotOptimize(text.data());
  });
}

void BM_CopyCells(benchmark::State& state) {
  auto grid = MakeGrid(true);
  double seconds = 0;
  for (auto _ : state) seconds += Seconds([&] { grid->CopyToClipBoard(); });
  state.counters["x text"] = seconds / double(state.iterations()) / TextSeconds(*grid);
  state.counters["cells"] = kRows * kCols;
  state.counters["block_bytes"] =
      double(qel::Clipboard()->GetBuffer(qel::RegisterClipboardFormat(QStringLiteral("QelGridFormat"))).size());
}

void BM_PasteCells(benchmark::State& state) {
  auto source = MakeGrid(true);
  source->CopyToClipBoard();
  for (auto _ : state) {
    state.PauseTiming();
    auto target = MakeGrid(false);
    target->SetFocusCell(0, 0);
    state.ResumeTiming();
    target->PasteFromClipBoard(false);
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = kRows * kCols;
}

BENCHMARK(BM_CopyCells)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
