// The print component's speed, each beside its peer in the same run (ratio: the peer's time
// divided by ours; above 1 we are faster):
// - Pagination of grids of 10^4 to 10^7 cells (BM_PageCount): the peer is the same pagination
//   of a tenth of the cells; the goal is at most 15 times the time for ten times the cells.
// - Printing 100 formatted A4 pages to PDF at 600 dpi (BM_PrintPages) beside QTextDocument::print
//   of the same cells as a table (BM_PeerPrintPages), processor time a page; the goal is 17.
// - The preview of one A4 page at 100 % (BM_PreviewPage): the page drawn afresh through DrawPage
//   and shown, at most 50 ms.
// Ratios are of processor time, measured around the loops.
// - Turning a page in the preview, the next page shown and painted, beside
//   QPrintPreviewWidget::setCurrentPage and its repaint over the same cells as a QTextDocument
//   table printed by QTextDocument::print into the preview's printer: to a page already shown,
//   which both play from what they kept of it (BM_PreviewTurnPage beside
//   BM_PeerPreviewTurnPage), and to a page not shown before, which both draw first
//   (BM_PreviewFirstVisit beside BM_PeerPreviewFirstVisit); the goal is 1.5 for each.
#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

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

// The processor time of the process so far, in seconds: the print jobs compare theirs a page.
double ProcessSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The processor seconds a page of BM_PrintPages, for its peer to compare with.
double& OurSecondsPerPage() {
  static double seconds = 0;
  return seconds;
}

// The processor seconds of a page turn in BM_PreviewTurnPage, for its peer to compare with.
double& OurSecondsPerTurn() {
  static double seconds = 0;
  return seconds;
}

// The processor seconds of a turn to a page not shown before, in BM_PreviewFirstVisit.
double& OurSecondsPerFirstVisit() {
  static double seconds = 0;
  return seconds;
}

// The pages of a PDF file: its page objects.
int PdfPages(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  return static_cast<int>(QString::fromLatin1(file.readAll()).count(page));
}

// A grid of Cells cells in ten columns whose rows each have a height of their own (18 to 24
// pixels), as a formatted or auto-sized table has: pagination walks every row's edge.
TQelGrid& TallGrid(int Cells) {
  static std::map<int, std::unique_ptr<TQelGrid>> grids;
  std::unique_ptr<TQelGrid>& grid = grids[Cells];
  if (!grid) {
    constexpr int Cols = 10;
    grid = std::make_unique<TQelGrid>(nullptr);
    grid->SetCols(Cols);
    grid->SetRows(Cells / Cols);
    std::vector<int> heights(static_cast<size_t>(Cells / Cols));
    for (size_t r = 0; r < heights.size(); ++r) heights[r] = 18 + static_cast<int>(r % 7);
    grid->SetRowHeights(0, heights);
  }
  return *grid;
}

// Pagination of tall grids of 10^4 to 10^7 cells: Init and GetPageCount without a printer (the
// fixed A4 sheet), with a repeated title row. Its peer is itself at a tenth of the cells: the
// goal is at most 15 times the time for ten times the cells (n log n at worst); the counter
// "per_10x_cells" is that factor against the run of a tenth of the cells before it.
void BM_PageCount(benchmark::State& State) {
  static std::map<int64_t, double> secondsByCells;
  Printer()->SetPrinterList({});
  const int cells = static_cast<int>(State.range(0));
  TQelGrid& grid = TallGrid(cells);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.TitleRows = 1;
  int pages = 0;
  const double start = ProcessSeconds();
  for (auto _ : State) {
    print.Init();
    pages = print.GetPageCount();
    benchmark::DoNotOptimize(pages);
  }
  const double seconds = (ProcessSeconds() - start) / double(State.iterations());
  secondsByCells[cells] = seconds;
  State.counters["pages"] = pages;
  if (const auto smaller = secondsByCells.find(cells / 10); smaller != secondsByCells.end())
    State.counters["per_10x_cells"] = seconds / smaller->second;
  print.SetQelGrid(nullptr);
}
BENCHMARK(BM_PageCount)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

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
  double seconds = 0;
  for (auto _ : State) {
    Printer()->SetOutputFileName(dir.filePath(QStringLiteral("pages-%1.pdf").arg(++run)));
    const double start = ProcessSeconds();
    print.Init();
    print.PrintReport();
    seconds += ProcessSeconds() - start;
    pages = print.GetPageCount();
  }
  OurSecondsPerPage() = seconds / (double(pages) * double(State.iterations()));
  State.counters["pages"] = pages;
  State.counters["seconds_per_page"] = OurSecondsPerPage();
  print.SetQelGrid(nullptr);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}
BENCHMARK(BM_PrintPages)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer's document: the cells of FillFormatted as a QTextDocument table of Rows rows and
// its eleven columns in the grid's proportions, framed: every tenth row a heading merged over
// the first eight columns in bold 11 pt on a fill, the other rows a Chinese name and numbers in
// 9 pt (the last two columns right-aligned, every third column filled) and the amount; then a
// check box and the column's picture in every row.
std::unique_ptr<QTextDocument> PeerTable(int Rows) {
  auto document = std::make_unique<QTextDocument>();
  QFont plain(QStringLiteral("DejaVu Sans"), 9), bold(plain);
  bold.setBold(true);
  bold.setPointSize(11);
  document->setDefaultFont(plain);
  const QImage picture = [] {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0x50, 0x30));
    return image;
  }();
  document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), picture);
  QTextCursor cursor(document.get());
  QTextTableFormat format;
  format.setCellSpacing(0);
  format.setCellPadding(1);
  format.setBorder(1);
  format.setBorderCollapse(true);
  QList<QTextLength> widths;
  const int columnWidths[] = {60, 60, 60, 60, 60, 60, 60, 60, 110, 24, 30};
  for (int w : columnWidths) widths.append(QTextLength(QTextLength::PercentageLength, w * 100.0 / 620));
  format.setColumnWidthConstraints(widths);
  QTextTable* table = cursor.insertTable(Rows, 11, format);
  QTextCharFormat plainText, boldText;
  plainText.setFont(plain);
  boldText.setFont(bold);
  QTextBlockFormat left, right;
  right.setAlignment(Qt::AlignRight);
  const auto fill = [&](int Row, int Col, const QString& Text, const QTextCharFormat& Look, bool Right,
                        const QColor& Back) {
    QTextTableCell cell = table->cellAt(Row, Col);
    if (Back.isValid()) {
      QTextCharFormat cellFormat = cell.format();
      cellFormat.setBackground(Back);
      cell.setFormat(cellFormat);
    }
    QTextCursor at = cell.firstCursorPosition();
    at.setBlockFormat(Right ? right : left);
    at.insertText(Text, Look);
  };
  for (int r = 0; r < Rows; ++r) {
    if (r % 10 == 0) {
      table->mergeCells(r, 0, 1, 8);
      fill(r, 0, QStringLiteral("第 %1 组 Group %1").arg(r / 10 + 1), boldText, false, QColor(0xFF, 0xF0, 0xE0));
    } else {
      for (int c = 0; c < 8; ++c)
        fill(r, c, c == 0 ? QStringLiteral("商品名称 %1").arg(r) : QString::number(r * 8 + c * 1.25, 'f', 2),
             plainText, c >= 6, c % 3 == 1 ? QColor(0xF0, 0xF0, 0xF0) : QColor());
      fill(r, 8, QString::number(r * 12.5, 'f', 2), plainText, true, QColor());
    }
    fill(r, 9, QStringLiteral("☐"), plainText, false, QColor());
    table->cellAt(r, 10).firstCursorPosition().insertImage(QStringLiteral("picture"));
  }
  return document;
}

// The peer of the print job: the same cells as a QTextDocument table, printed by
// QTextDocument::print to a PDF QPrinter at 600 dpi on A4 (the document is built once, outside
// the timing; each print lays it out for the printer and writes the file). Its counter
// "per_page_vs_ours" is the peer's processor time a page divided by ours in BM_PrintPages.
void BM_PeerPrintPages(benchmark::State& State) {
  QTemporaryDir dir;
  const std::unique_ptr<QTextDocument> document = PeerTable(5450);
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(600);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  int pages = 0, run = 0;
  double seconds = 0;
  for (auto _ : State) {
    const QString file = dir.filePath(QStringLiteral("peer-%1.pdf").arg(++run));
    printer.setOutputFileName(file);
    const double start = ProcessSeconds();
    document->print(&printer);
    seconds += ProcessSeconds() - start;
    State.PauseTiming();
    pages = PdfPages(file);
    State.ResumeTiming();
  }
  const double perPage = seconds / (double(pages) * double(State.iterations()));
  State.counters["pages"] = pages;
  State.counters["seconds_per_page"] = perPage;
  if (OurSecondsPerPage() > 0) State.counters["per_page_vs_ours"] = perPage / OurSecondsPerPage();
}
BENCHMARK(BM_PeerPrintPages)->Unit(benchmark::kMillisecond)->Iterations(1);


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
    shown.preview.PagePaint->ForgetPages();
    shown.preview.PagePaint->Repaint();
  }
  State.counters["pages"] = shown.preview.PageCount();
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

constexpr int kTurnedPages = 10;
// The turns to pages not shown before: each a page of its own, of a report of more pages.
constexpr int kFirstVisits = 30;

// Turning to the next page, shown and painted, Turns times in a preview of Rows rows; the
// processor seconds a turn are kept for the peer. Pages already shown (every page is shown once
// before the timing, and the preview plays the drawing it kept), or, with FirstVisits, pages not
// shown before (page 2, 3, ... of a longer report, each once; nothing is drawn ahead: whatever the
// preview keeps drawn is dropped before each turn, outside the timing).
void TurnPages(benchmark::State& State, bool FirstVisits, double& Seconds) {
  TShownPreview shown(55 * (FirstVisits ? kFirstVisits + 10 : kTurnedPages));
  TfrmQelPreview& preview = shown.preview;
  const auto turn = [&](int Page) {
    preview.SetPageNo(Page);
    Application()->ProcessMessages();
  };
  if (!FirstVisits)
    for (int page = 1; page <= preview.PageCount(); ++page) turn(page);
  int page = 1;
  double seconds = 0;
  for (auto _ : State) {
    if (FirstVisits) {
      State.PauseTiming();
      preview.PagePaint->ForgetPages();
      State.ResumeTiming();
    }
    const double start = ProcessSeconds();
    page = page % preview.PageCount() + 1;
    turn(page);
    seconds += ProcessSeconds() - start;
  }
  Seconds = seconds / double(State.iterations());
  State.counters["pages"] = preview.PageCount();
}

void BM_PreviewTurnPage(benchmark::State& State) { TurnPages(State, false, OurSecondsPerTurn()); }
BENCHMARK(BM_PreviewTurnPage)->Unit(benchmark::kMillisecond);

void BM_PreviewFirstVisit(benchmark::State& State) { TurnPages(State, true, OurSecondsPerFirstVisit()); }
BENCHMARK(BM_PreviewFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(kFirstVisits);

// The peer's turns: QPrintPreviewWidget::setCurrentPage to the next page and a repaint, its pages
// the same cells as a QTextDocument table printed by QTextDocument::print in paintRequested (once,
// before the timing). Its page items keep what they painted (as pixmaps): pages already shown
// (every page shown once before the timing), or, with FirstVisits, pages not shown before (page
// 2, 3, ... of a longer document, each once). The counter "per_turn_vs_ours" is the peer's
// processor time a turn divided by Ours.
void PeerTurnPages(benchmark::State& State, bool FirstVisits, double Ours) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setResolution(600);
  QPrintPreviewWidget preview(&printer);
  const std::unique_ptr<QTextDocument> document =
      PeerTable(55 * (FirstVisits ? kFirstVisits + 10 : kTurnedPages));
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                   [&document](QPrinter* Printer) { document->print(Printer); });
  preview.resize(900, 1200);
  preview.setViewMode(QPrintPreviewWidget::SinglePageView);
  preview.show();
  preview.setZoomMode(QPrintPreviewWidget::CustomZoom);
  preview.setZoomFactor(1.0);
  preview.updatePreview();
  QApplication::processEvents();
  auto* view = preview.findChild<QGraphicsView*>();
  const auto turn = [&](int Page) {
    preview.setCurrentPage(Page);
    view->viewport()->repaint();
    QApplication::processEvents();
  };
  if (!FirstVisits)
    for (int page = 1; page <= preview.pageCount(); ++page) turn(page);
  int page = 1;
  double seconds = 0;
  for (auto _ : State) {
    const double start = ProcessSeconds();
    page = page % preview.pageCount() + 1;
    turn(page);
    seconds += ProcessSeconds() - start;
  }
  const double perTurn = seconds / double(State.iterations());
  State.counters["pages"] = preview.pageCount();
  if (Ours > 0) State.counters["per_turn_vs_ours"] = perTurn / Ours;
}

void BM_PeerPreviewTurnPage(benchmark::State& State) { PeerTurnPages(State, false, OurSecondsPerTurn()); }
BENCHMARK(BM_PeerPreviewTurnPage)->Unit(benchmark::kMillisecond);

void BM_PeerPreviewFirstVisit(benchmark::State& State) { PeerTurnPages(State, true, OurSecondsPerFirstVisit()); }
BENCHMARK(BM_PeerPreviewFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(kFirstVisits);

}  // namespace
