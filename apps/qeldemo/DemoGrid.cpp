// Demo section: an invoice-look grid with title rows, framed cells, number and currency
// formats, a ledger column, a barcode and a rotated stamp, its item and note rows as high as
// their wrapped texts need, its amounts and total computed by formulas, saved as the window
// shows it; formulas.txt lists the formulas as a row insert and a row delete rewrite them. With
// --show (and a display) it then opens in a Qt main window, hosted there as an application
// would host it, and scrolls with the bars and the wheel and zooms with Ctrl+wheel until the
// window is closed; the keyboard moves the focus cell there (arrows, Tab, Enter, the page keys)
// and Shift with an arrow, or Ctrl+A, selects.
#include <QApplication>
#include <QMainWindow>
#include <memory>
#include <stdexcept>
#include <vector>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"
#include "platform/windows/Forms.h"
#include "platform/windows/QelHostWidget.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int kCols = 6;
constexpr int kLedgerCol = 4;  // the amount again, one digit per ruled column
constexpr int kStampCol = 5;
constexpr int kFirstLine = 3;

struct Line {
  const char* item;
  int quantity;
  double price;
};

// Frames on every side of the block of rows and columns, the outline twice as wide.
void FrameBlock(TQelGrid& grid, int top, int bottom, int left, int right) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      TCellInfo* cell = grid.Cells(r, c);
      for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell->SetFrame(side, true);
      if (c == left) cell->SetFrameWidth(csLeft, 2);
      if (c == right) cell->SetFrameWidth(csRight, 2);
      if (r == top) cell->SetFrameWidth(csTop, 2);
      if (r == bottom) cell->SetFrameWidth(csBottom, 2);
    }
  }
}

void FillTitle(TQelGrid& grid) {
  grid.SetRowHeight(0, 34);
  grid.SetRowHeight(1, 40);
  grid.SetTitleRows(2);
  TCellInfo* title = grid.Cells(0, 0);
  title->SetText(QStringLiteral("销售发票 Sales invoice"));
  title->Font()->SetSize(14);
  title->Font()->SetStyle(FontStyleBit(fsBold));
  grid.MergeCells(0, 0, 0, kCols - 1);
  title->SetAlignment(taCenter);
  TCellInfo* number = grid.Cells(1, 0);
  number->SetText(QStringLiteral("No. 2026-0412   客户: 华东文具"));
  grid.MergeCells(1, 0, 1, kLedgerCol - 1);
  TCellInfo* code = grid.Cells(1, kLedgerCol);
  code->SetText(QStringLiteral("20260412"));
  code->SetValueType(vtBarCode);
  code->SetBarCode_Typ(bcCode128C);
  code->SetBarCode_Modul(2);
  grid.MergeCells(1, kLedgerCol, 1, kLedgerCol + 1);
}

void FillHeads(TQelGrid& grid) {
  const QStringList heads = {QStringLiteral("品名 Item"), QStringLiteral("数量 Qty"),
                             QStringLiteral("单价 Price"), QStringLiteral("金额 Amount"),
                             QStringLiteral("千百十元角分"), QString()};
  for (int c = 0; c < kCols; ++c) {
    TCellInfo* head = grid.Cells(2, c);
    head->SetText(heads[c]);
    head->SetBackColor(RGB(220, 230, 245));
    head->SetAlignment(taCenter);
    head->SetValueType(vtString);  // a heading, not an amount
  }
}

// Each amount is the line's quantity times its price, written again in the ledger column, and
// the total sums the amounts: all of them formulas the grid computes.
void FillLine(TQelGrid& grid, int row, const Line& line) {
  TCellInfo* item = grid.Cells(row, 0);
  item->SetText(QString::fromUtf8(line.item));
  item->SetAutoHeight(true);
  grid.Cells(row, 1)->SetText(QString::number(line.quantity));
  grid.Cells(row, 2)->SetText(QString::number(line.price, 'f', 2));
  grid.Cells(row, 3)->SetText(QStringLiteral("=B%1*C%1").arg(row + 1));
  grid.Cells(row, kLedgerCol)->SetText(QStringLiteral("=D%1").arg(row + 1));
}

void FillLines(TQelGrid& grid, const std::vector<Line>& lines) {
  int row = kFirstLine;
  for (const Line& line : lines) FillLine(grid, row++, line);
  grid.Cells(row, 0)->SetText(QStringLiteral("合计 Total"));
  for (int c : {3, kLedgerCol}) {
    TCellInfo* sum = grid.Cells(row, c);
    sum->SetText(QStringLiteral("=Sum(%1:%2)").arg(GetCellLabel(kFirstLine, c), GetCellLabel(row - 1, c)));
    sum->SetBackColor(RGB(255, 245, 200));
  }
  TCellInfo* stamp = grid.Cells(kFirstLine, kStampCol);
  stamp->SetText(QStringLiteral("已付 PAID"));
  stamp->Font()->SetColor(clRed);
  stamp->Font()->SetStyle(FontStyleBit(fsBold));
  stamp->SetFontAngle(60);
  stamp->SetAlignment(taCenter);
  stamp->SetVerAlignment(vtaCenter);
  grid.MergeCells(kFirstLine, kStampCol, kFirstLine + static_cast<int>(lines.size()) - 1,
                  kStampCol);
}

// Quantities as integers, prices in the currency, amounts with thousands and two decimals,
// and the ledger column ruled digit by digit.
void FormatColumns(TQelGrid& grid) {
  grid.Columns(1)->SetValueType(vtInteger);
  grid.Columns(2)->SetShowCurrencyLine(false);
  grid.Columns(2)->SetValueType(vtCurrency);
  grid.Columns(3)->SetValueType(vtFloat);
  grid.Columns(3)->SetThousandSeparators(true);
  grid.Columns(kLedgerCol)->SetValueType(vtCurrency);
  grid.Columns(kLedgerCol)->SetShowCurrencyLine(true);
  for (int c = 1; c <= kLedgerCol; ++c) grid.Columns(c)->SetAlignment(taRightJustify);
}

void FillInvoice(TQelGrid& grid) {
  const std::vector<Line> lines = {
      {"钢笔 Pen", 12, 3.5},
      {"笔记本 Notebook", 5, 12.8},
      {"文件夹 Folder, A4, twenty clear pockets", 20, 1.25},
      {"计算器 Calculator", 1, 1289.0},
      {"订书机 Stapler", 2, 23.4},
      {"墨水 Ink", 6, 7.9}};
  // The blank form holds the titles, the heads, one item line and the total; the other item
  // lines go in before the total with the look of the first, and a note is appended below.
  grid.SetCols(kCols);
  grid.SetRows(kFirstLine + 2);
  grid.SetColWidth(0, 150);
  grid.SetColWidth(1, 60);
  for (int c = 2; c < 4; ++c) grid.SetColWidth(c, 90);
  grid.SetColWidth(kLedgerCol, 150);
  grid.SetColWidth(kStampCol, 70);
  FormatColumns(grid);
  FillTitle(grid);
  FillHeads(grid);
  grid.InsertRow(kFirstLine + 1, static_cast<int>(lines.size()) - 1, true);
  FillLines(grid, lines);
  FrameBlock(grid, 2, grid.Rows() - 1, 0, kCols - 1);
  grid.AppendRow();
  const int note = grid.Rows() - 1;
  TCellInfo* remark = grid.Cells(note, 0);
  remark->SetText(QStringLiteral("备注 Note: 请于30日内付款，逾期每日加收万分之五 Payment due within "
                                 "30 days; each day late adds 0.05 % of the amount"));
  remark->SetAutoHeight(true);
  grid.MergeCells(note, 0, note, kCols - 1);
  // Rows of auto-height cells take the height their wrapped text needs.
  grid.CalAutoHeight();
}

void SetUpGrid(TQelGrid& grid) {
  grid.SetOptions(grid.Options() | GridOptionBit(qgoShadow));
  FillInvoice(grid);
}

// Quantities, prices and amounts of three item lines selected from the first quantity: the
// block tinted toward the focus colour, the current cell in its own colour and the selection
// frame with the fill handle at its bottom-right corner.
void SelectFigures(TQelGrid& grid) {
  grid.SetFocusCell(kFirstLine, 1);
  grid.SelectCells(kFirstLine, 1, kFirstLine + 2, 3);
}

// Whether a row's height follows its wrapped text: an item line or the note.
bool FitsItsText(TQelGrid& grid, int row) {
  return grid.PeekCell(row, 0) && grid.Cells(row, 0)->AutoHeight();
}

// The title spans the page's first row, so column lines are grabbed in the heads row, where
// they show. Rows fitted to their text would take that height back after a drag: their lines
// offer none.
void AllowSizing(TQelGrid& grid) {
  grid.SetResizeColOnRow(kFirstLine - 1);
  grid.OnBeforeRowHeightChange = [&grid](TObject*, int row, bool& canChange) { canChange = !FitsItsText(grid, row); };
}

// Runs Qt's event loop until the user closes the window: it sleeps while nothing happens.
void ShowGrid() {
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("QelLib grid (column lines size in the heads row)"));
  auto* host = new TQelHostWidget;
  auto* grid = new TQelGrid(nullptr);
  host->SetControl(grid);
  SetUpGrid(*grid);
  AllowSizing(*grid);
  window.setCentralWidget(host);
  window.resize(760, 380);
  window.show();
  host->setFocus();  // keys reach the grid without a click first
  SelectFigures(*grid);
  QApplication::exec();
}

std::unique_ptr<TForm> GridForm(TQelGrid*& grid) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib grid"));
  form->SetBounds(40, 40, 760, 380);
  grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  return form;
}

// The invoice saved as a document and loaded into a second grid must look the same.
void WriteReloadedGrid(DemoContext& context, const QImage& original) {
  const QString document = QStringLiteral("invoice.qld");
  TQelGrid* grid = nullptr;
  auto form = GridForm(grid);
  grid->LoadFromFile(context.path(document));
  form->Show();
  Application()->ProcessMessages();
  const QImage reloaded =
      SaveFormPicture(*form, context, QStringLiteral("grid-reloaded.png"),
                      QStringLiteral("the invoice loaded back from invoice.qld"));
  if (reloaded != original)
    throw std::runtime_error("the grid loaded from invoice.qld does not look as the one saved");
}

// Every formula of the grid, row by row: where it stands, its text and its value.
void AddFormulaLines(TQelGrid& grid, TStringList& report, const QString& heading) {
  report.Add(QString());
  report.Add(heading);
  for (int r = 0; r < grid.Rows(); ++r) {
    for (int c = 0; c < grid.Cols(); ++c) {
      if (!grid.PeekCell(r, c)) continue;
      const TCellInfo* cell = grid.Cells(r, c);
      if (!TCustomQelGrid::IsFormulaText(cell->StoredText())) continue;
      report.Add(QStringLiteral("  %1  %2  ->  %3")
                     .arg(GetCellLabel(r, c), -4)
                     .arg(cell->StoredText(), -14)
                     .arg(cell->FormulaValue().ToString()));
    }
  }
}

// The invoice's formulas and values as built, after an item line is inserted among the others
// and after the calculator's line is deleted. The calculator's share of the total, in the
// total row, reads that line directly and is left with an invalid reference.
void WriteFormulas(DemoContext& context) {
  TQelGrid* grid = nullptr;
  auto form = GridForm(grid);
  SetUpGrid(*grid);
  const int calculator = kFirstLine + 3, ink = kFirstLine + 5, total = kFirstLine + 6;
  grid->Cells(total, kStampCol)
      ->SetText(QStringLiteral("=D%1*100/D%2").arg(calculator + 1).arg(total + 1));
  TStringList report;
  report.Add(QStringLiteral("The invoice's formulas (cell, text, value); %1 is the calculator's "
                            "share of the total in per cent")
                 .arg(GetCellLabel(total, kStampCol)));
  AddFormulaLines(*grid, report, QStringLiteral("As built"));
  grid->InsertRow(ink, 1, true);
  FillLine(*grid, ink, {"胶带 Tape", 3, 2.5});
  AddFormulaLines(*grid, report,
                  QStringLiteral("After the line 胶带 Tape was inserted as row %1").arg(ink + 1));
  grid->DeleteRow(calculator);
  AddFormulaLines(*grid, report,
                  QStringLiteral("After the calculator's line, row %1, was deleted").arg(calculator + 1));
  report.SaveToFile(context.path(QStringLiteral("formulas.txt")));
  context.wrote(QStringLiteral("formulas.txt"),
                QStringLiteral("the invoice's formulas and values as built, after a row is "
                               "inserted and after a referenced row is deleted"));
}

void WriteGrid(DemoContext& context) {
  TQelGrid* grid = nullptr;
  auto form = GridForm(grid);
  SetUpGrid(*grid);
  form->Show();
  Application()->ProcessMessages();

  const QImage picture =
      SaveFormPicture(*form, context, QStringLiteral("grid.png"),
                      QStringLiteral("an invoice-look grid: frames, number and currency formats, a "
                                     "ledger column, a barcode, a rotated stamp and rows fitted to "
                                     "their wrapped text"));
  grid->SaveToFile(context.path(QStringLiteral("invoice.qld")), true);
  context.wrote(QStringLiteral("invoice.qld"), QStringLiteral("the invoice grid as a document"));
  WriteReloadedGrid(context, picture);
  grid->SaveToImageFile(context.path(QStringLiteral("grid-export.emf")));
  context.wrote(QStringLiteral("grid-export.emf"),
                QStringLiteral("the invoice's cells exported as an enhanced metafile"));
  grid->SaveToImageFile(context.path(QStringLiteral("grid-export.gif")));
  context.wrote(QStringLiteral("grid-export.gif"),
                QStringLiteral("the invoice's cells exported as a GIF picture"));
  WriteFormulas(context);
  form->Show();
  SelectFigures(*grid);
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("selection.png"),
                  QStringLiteral("the invoice with a block of figures selected: the tint, the "
                                 "current cell and the frame with its fill handle"));
  if (context.show) ShowGrid();
}

const DemoSection section(60, "Grid", WriteGrid);

}  // namespace
}  // namespace qeldemo
