// Pagination of tall grids: GetPageCount of a 12-column grid of 100,000 and of 1,000,000 rows,
// without a printer (the fixed A4 sheet). The goals: 1,000,000 rows within 1 s, and the larger
// grid taking at most 11 times as long as the smaller one (pagination grows with the rows).
// And the preview of one A4 page of a formatted grid at 100 %: the page drawn through DrawPage
// into the panel's metafile and played onto its bitmap. The goal: at most 50 ms per page.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "print/QelPreview.h"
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

// A page of a formatted grid: texts in every cell, fonts, colours and alignments that vary.
void FormatGrid(TQelGrid& Grid) {
  Grid.SetCols(8);
  Grid.SetRows(60);
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 8; ++c) {
      TCellInfo* cell = Grid.Cells(r, c);
      cell->SetText(QStringLiteral("R%1 C%2 %3").arg(r).arg(c).arg(r * 31.5 + c, 0, 'f', 2));
      if ((r + c) % 3 == 0) cell->SetBackColor(0xE0F0FF);
      if (r % 5 == 0) cell->Font()->SetStyle(FontStyleBit(fsBold));
    }
}

void BM_PreviewPage(benchmark::State& State) {
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Bench PDF"), 600)});
  TQelGrid grid(nullptr);
  FormatGrid(grid);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  TfrmQelPreview preview(nullptr);
  preview.SetBounds(0, 0, 900, 1200);
  preview.SetReport(&print);
  preview.FormShow();
  preview.SetBounds(0, 0, 900, 1200);
  preview.Show();
  for (auto _ : State) {
    preview.PagePaint->Repaint();
  }
  State.counters["pages"] = preview.PageCount();
  preview.SetReport(nullptr);
  print.SetQelGrid(nullptr);
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

}  // namespace
