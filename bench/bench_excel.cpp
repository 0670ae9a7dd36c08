// A sheet of 100,000 cells (10,000 rows by 10 columns: numbers with decimals, texts, currency
// and thousands formats, every 50th row merged across two columns, every tenth cell framed)
// exported as an .xlsx workbook, and that workbook imported into a new grid. Goals: the export
// and the import within 1 s each.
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

std::unique_ptr<TQelGrid> SourceGrid() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(kRows);
  for (int row = 0; row < kRows; ++row) FillRow(*grid, row);
  for (int row = 0; row < kRows; row += 50) grid->MergeCells(row, 1, row, 2);
  return grid;
}

void BM_ExportToExcel(benchmark::State& State) {
  const std::unique_ptr<TQelGrid> grid = SourceGrid();
  QTemporaryDir dir;
  // A new workbook each time: writing into an existing one reads it first.
  int run = 0;
  QString path;
  for (auto _ : State) {
    path = dir.filePath(QStringLiteral("bench%1.xlsx").arg(++run));
    if (!grid->ExportToExcel(path, nullptr)) State.SkipWithError("the export failed");
  }
  State.counters["cells"] = kRows * kCols;
  State.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_ExportToExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFromExcel(benchmark::State& State) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("import.xlsx"));
  if (!SourceGrid()->ExportToExcel(path, nullptr)) {
    State.SkipWithError("the export failed");
    return;
  }
  for (auto _ : State) {
    TQelGrid grid(nullptr);
    if (!grid.ImportFromExcel(path, nullptr)) State.SkipWithError("the import failed");
  }
  State.counters["cells"] = kRows * kCols;
}
BENCHMARK(BM_ImportFromExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
