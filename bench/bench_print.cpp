// Pagination of tall grids: GetPageCount of a 12-column grid of 100,000 and of 1,000,000 rows,
// without a printer (the fixed A4 sheet). The goals: 1,000,000 rows within 1 s, and the larger
// grid taking at most 11 times as long as the smaller one (pagination grows with the rows).
// Printing: 100 pages of a formatted grid (frames, merged areas, fills, several fonts, numbers
// and Chinese text) to a PDF printer at 600 dpi; the goal is 5 s for the 100 pages.
// And the preview of one A4 page of that grid at 100 %: the page drawn through DrawPage into the
// panel's metafile and played onto its bitmap. The goal: at most 50 ms per page.
// Turning a page in the preview (the next page shown and painted), beside Qt's print preview
// widget turning a page of the same kind of table: the goal is to be at least as fast.
#include <QApplication>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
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

// The three columns of special kinds: a ledger of capital digits, a check box and a picture.
void AddSpecialColumns(TQelGrid& grid, const TPicture& Picture) {
  grid.SetColWidth(8, 110);
  grid.Columns(8)->SetValueType(vtChineseCurrency);
  grid.Columns(8)->SetPrintCurrencyLine(true);
  grid.SetColWidth(9, 24);
  grid.Columns(9)->SetCellType(ctCheckBox);
  grid.SetColWidth(10, 30);
  grid.Columns(10)->SetGraphic(&Picture);
}

// Eight columns; every tenth row a merged heading in bold on a fill, the rest item lines with a
// Chinese name, a number and an amount, the whole block framed; then a ledger, a check-box and
// a picture column.
void FillFormatted(TQelGrid& grid, int Rows, const TPicture& Picture) {
  grid.SetCols(11);
  grid.SetRows(Rows);
  AddSpecialColumns(grid, Picture);
  for (int r = 0; r < Rows; ++r) {
    if (r % 10 == 0) {
      TCellInfo* head = grid.Cells(r, 0);
      head->SetText(QStringLiteral("第 %1 组 Group %1").arg(r / 10 + 1));
      head->SetBackColor(0xE0F0FF);
      TFont font;
      font.Assign(*head->Font());
      font.SetStyle(FontStyleBit(fsBold));
      font.SetSize(11);
      head->SetFont(&font);
      grid.MergeCells(r, 0, r, 7);
      continue;
    }
    grid.Cells(r, 8)->SetText(QString::number(r * 12.5, 'f', 2));
    for (int c = 0; c < 8; ++c) {
      TCellInfo* cell = grid.Cells(r, c);
      for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell->SetFrame(side, true);
      if (c == 0) cell->SetText(QStringLiteral("商品名称 %1").arg(r));
      else cell->SetText(QString::number(r * 8 + c * 1.25, 'f', 2));
      if (c >= 6) cell->SetAlignment(taRightJustify);
      if (c % 3 == 1) cell->SetBackColor(0xF0F0F0);
    }
  }
}

// The picture of the picture column: a filled 16 x 12 bitmap.
const TPicture& ColumnPicture() {
  static TBitmap bitmap;
  static TPicture picture;
  if (!picture.Graphic()) {
    bitmap.SetSize(16, 12);
    bitmap.Canvas()->Brush().SetColor(0x3050C0);
    bitmap.Canvas()->FillRect(Rect(0, 0, 16, 12));
    picture.SetGraphic(&bitmap);
  }
  return picture;
}

void BM_PrintPages(benchmark::State& State) {
  QTemporaryDir dir;
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Bench PDF"), 600)});
  TQelGrid grid(nullptr);
  FillFormatted(grid, 5450, ColumnPicture());  // 100 A4 pages
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.ShowProgress = false;
  print.TitleRows = 1;
  int pages = 0, run = 0;
  for (auto _ : State) {
    Printer()->SetOutputFileName(dir.filePath(QStringLiteral("pages-%1.pdf").arg(++run)));
    print.Init();
    print.PrintReport();
    pages = print.GetPageCount();
  }
  State.counters["pages"] = pages;
  State.counters["seconds_per_page"] = benchmark::Counter(
      double(pages) * double(State.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  print.SetQelGrid(nullptr);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}
BENCHMARK(BM_PrintPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// A formatted grid of Rows rows in the preview, on a 600 dpi printer; the printers are put
// back when it goes.
struct TShownPreview {
  explicit TShownPreview(int Rows) {
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Bench PDF"), 600)});
    FillFormatted(grid, Rows, ColumnPicture());
    print.SetQelGrid(&grid);
    print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
    preview.SetBounds(0, 0, 900, 1200);
    preview.SetReport(&print);
    preview.FormShow();
    preview.SetBounds(0, 0, 900, 1200);
    preview.Show();
    Application()->ProcessMessages();
  }
  ~TShownPreview() {
    preview.SetReport(nullptr);
    print.SetQelGrid(nullptr);
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
  }
  TQelGrid grid{nullptr};
  TQelPrint print{nullptr};
  TfrmQelPreview preview{nullptr};
};

void BM_PreviewPage(benchmark::State& State) {
  TShownPreview shown(60);
  for (auto _ : State) {
    shown.preview.PagePaint->Repaint();
  }
  State.counters["pages"] = shown.preview.PageCount();
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

constexpr int kTurnedPages = 10;

void BM_PreviewTurnPage(benchmark::State& State) {
  TShownPreview shown(55 * kTurnedPages);
  TfrmQelPreview& preview = shown.preview;
  int page = 1;
  for (auto _ : State) {
    page = page % preview.PageCount() + 1;
    preview.SetPageNo(page);
    Application()->ProcessMessages();
  }
  State.counters["pages"] = preview.PageCount();
}
BENCHMARK(BM_PreviewTurnPage)->Unit(benchmark::kMillisecond);

// The peer's pages: the same table of 55 rows an A4 page, a bold heading on a fill every tenth
// row, framed item lines with a Chinese name and numbers, every third column filled.
void PaintPeerPages(QPrinter* Printer) {
  QPainter painter(Printer);
  const QRectF page = Printer->pageRect(QPrinter::DevicePixel);
  const double rowHeight = page.height() / 56, colWidth = page.width() / 11;
  QFont plain(QStringLiteral("DejaVu Sans"), 9), bold(plain);
  bold.setBold(true);
  bold.setPointSize(11);
  for (int p = 0; p < kTurnedPages; ++p) {
    if (p > 0) Printer->newPage();
    for (int line = 0; line < 55; ++line) {
      const int r = p * 55 + line;
      const double y = line * rowHeight;
      if (r % 10 == 0) {
        const QRectF head(0, y, colWidth * 8, rowHeight);
        painter.fillRect(head, QColor(0xFF, 0xF0, 0xE0));
        painter.setFont(bold);
        painter.drawText(head, Qt::AlignVCenter, QStringLiteral("第 %1 组 Group %1").arg(r / 10 + 1));
        continue;
      }
      painter.setFont(plain);
      for (int c = 0; c < 9; ++c) {
        const QRectF cell(c * colWidth, y, colWidth, rowHeight);
        if (c % 3 == 1) painter.fillRect(cell, QColor(0xF0, 0xF0, 0xF0));
        if (c < 8) painter.drawRect(cell);
        const QString text = c == 0 ? QStringLiteral("商品名称 %1").arg(r)
                                    : QString::number(c == 8 ? r * 12.5 : r * 8 + c * 1.25, 'f', 2);
        painter.drawText(cell, (c >= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
      }
    }
  }
}

void BM_PeerPreviewTurnPage(benchmark::State& State) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewWidget preview(&printer);
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &PaintPeerPages);
  preview.resize(900, 1200);
  preview.setViewMode(QPrintPreviewWidget::SinglePageView);
  preview.show();
  preview.setZoomMode(QPrintPreviewWidget::CustomZoom);
  preview.setZoomFactor(1.0);
  preview.updatePreview();
  QApplication::processEvents();
  auto* view = preview.findChild<QGraphicsView*>();
  int page = 1;
  for (auto _ : State) {
    page = page % preview.pageCount() + 1;
    preview.setCurrentPage(page);
    view->viewport()->repaint();
    QApplication::processEvents();
  }
  State.counters["pages"] = preview.pageCount();
}
BENCHMARK(BM_PeerPreviewTurnPage)->Unit(benchmark::kMillisecond);

}  // namespace
