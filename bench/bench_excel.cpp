// A sheet of 100,000 cells (10,000 rows by 10 columns: numbers with decimals, texts, currency
// and thousands formats, every 50th row merged across two columns, every tenth cell framed)
// exported as an .xlsx workbook. Goal: the export within 1 s.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace {

using qel::TQelGrid;

constexpr int kRows = 10000;
constexpr int kCols = 10;

void FillRow(TQelGrid& Grid, int Row) {
  for (int col = 0; col < kCols; ++col) {
    qel::TCellInfo* cell = Grid.Cells(Row, col);
    switch (col % 4) {
      case 0: cell->SetText(QString::number(Row * 10 + col + 0.25)); break;
      case 1: cell->SetText(QStringLiteral("Item %1-%2").arg(Row).arg(col)); break;
      case 2:
        cell->SetValueType(qel::vtCurrency);
        cell->SetText(QString::number(Row + 0.5));
        break;
      default:
        cell->SetValueType(qel::vtInteger);
        cell->SetText(QString::number(Row * 1000 + col));
        break;
    }
    if ((Row + col) % 10 != 0) continue;
    cell->SetBackColor(qel::clYellow);
    cell->SetFrame(qel::csBottom, true);
    cell->SetFrameWidth(qel::csBottom, 2);
  }
}

TQelGrid& SourceGrid() {
  static const std::unique_ptr<TQelGrid> grid = [] {
    auto g = std::make_unique<TQelGrid>(nullptr);
    g->SetCols(kCols);
    g->SetRows(kRows);
    g->BeginUpdate();
    for (int row = 0; row < kRows; ++row) FillRow(*g, row);
    for (int row = 0; row < kRows; row += 50) g->MergeCells(row, 1, row, 2);
    g->EndUpdate();
    return g;
  }();
  return *grid;
}

void BM_ExportToExcel(benchmark::State& State) {
  TQelGrid& grid = SourceGrid();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
  for (auto _ : State) {
    if (!grid.ExportToExcel(path, nullptr)) State.SkipWithError("the export failed");
  }
  State.counters["cells"] = kRows * kCols;
  State.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_ExportToExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
