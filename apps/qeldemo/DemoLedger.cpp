// Demo section: ledger.pdf, a gtGrid account book printed with its column titles: dates in
// Chinese numerals, a money column written one capital digit per ruled column, the amount in
// Chinese money words, a share in percent, a check box, radio buttons and a picture column.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qeldemo {
namespace {

using namespace qel;

// Builds a grid on a form that is never shown, sets the look and value type of its columns, fills
// one row per entry and prints it to a PDF. The enum ties the steps together: its values index the
// grid's columns and the table of titles and widths, and its last value is the column count. The
// columns and rows must exist before they are set up and filled, and the printer and page settings
// come before the print is initialised.
enum LedgerColumn { lcDate, lcNote, lcAmount, lcWords, lcShare, lcPaid, lcWay, lcStamp, lcCount };

// Amount and Share are kept as text and go into the cells unchanged, leaving the formatting to the
// column's value type. Way is an index into the list of payment ways built in SetUpColumns: 0 for
// the first, 1 for the second.
struct Entry {
  const char* Date;
  const char* Note;
  const char* Amount;
  const char* Share;
  bool Paid;
  int Way;
};

const Entry Entries[] = {
    {"2026-01-05", "办公用品", "1234.5", "0.125", true, 0},   {"2026-02-18", "差旅费", "8600", "0.3", true, 1},
    {"2026-03-15", "设备维修", "15020.75", "0.05", false, 1}, {"2026-04-01", "租金", "30000", "0.4", true, 1},
    {"2026-05-20", "水电费", "987.6", "0.0125", false, 0},    {"2026-06-30", "退款", "-450", "0", true, 0},
};

// A small seal: a red ring on white.
std::unique_ptr<TPicture> Stamp() {
  TBitmap bitmap;
  bitmap.SetSize(24, 24);
  bitmap.Canvas()->Brush().SetColor(clWhite);
  bitmap.Canvas()->FillRect(Rect(0, 0, 24, 24));
  bitmap.Canvas()->Pen().SetColor(clRed);
  bitmap.Canvas()->Pen().SetWidth(3);
  // With a clear brush the ellipse draws only its outline, so the white filled before stays inside
  // the ring.
  bitmap.Canvas()->Brush().SetStyle(bsClear);
  bitmap.Canvas()->Ellipse(2, 2, 22, 22);
  auto picture = std::make_unique<TPicture>();
  picture->SetGraphic(&bitmap);
  return picture;
}

void SetUpColumns(TQelGrid& grid, const TPicture& stamp) {
  struct Setting {
    const char* Title;
    int Width;
  };
  // The rows must follow the enum's order. A column added to the enum but not here would get a
  // null title and a width of 0, without a compile error.
  const Setting settings[lcCount] = {{"日期", 150}, {"摘要", 90},  {"金额", 160}, {"大写金额", 230},
                                     {"比例", 70},  {"已付", 44},  {"方式", 120}, {"凭证", 50}};
  for (int c = 0; c < lcCount; ++c) {
    TQelColumn* column = grid.Columns(c);
    column->Title()->SetCaption(QString::fromUtf8(settings[c].Title));
    column->Title()->SetAlignment(taCenter);
    column->Title()->SetColor(0xF0E0C0);
    grid.SetColWidth(c, settings[c].Width);
  }
  grid.Columns(lcDate)->SetValueType(vtChineseDate);
  grid.Columns(lcAmount)->SetValueType(vtChineseCurrency);
  grid.Columns(lcAmount)->SetPrintCurrencyLine(true);
  // This column receives the same text as the amount column; only the value type makes it print as
  // words.
  grid.Columns(lcWords)->SetValueType(vtChineseShortCurr);
  grid.Columns(lcShare)->SetValueType(vtPercent);
  grid.Columns(lcShare)->SetDigits(4);
  // Shares differ in precision, such as 0.125 and 0.0125, so up to four digits are allowed and the
  // trailing zeros dropped.
  grid.Columns(lcShare)->SetTrimZero(true);
  grid.Columns(lcShare)->SetAlignment(taRightJustify);
  grid.Columns(lcPaid)->SetCellType(ctCheckBox);
  grid.Columns(lcPaid)->SetGraphicHorAlignment(taCenter);
  grid.Columns(lcWay)->SetCellType(ctRadioButton);
  // The order here gives Entry's Way its meaning, so a new way belongs at the end.
  TStringList ways;
  ways.Add(QStringLiteral("现金"));
  ways.Add(QStringLiteral("转账"));
  grid.Columns(lcWay)->SetItems(&ways);
  // Set on the column rather than on cells, so FillEntries has nothing to write for it.
  grid.Columns(lcStamp)->SetGraphic(&stamp);
  grid.Columns(lcStamp)->SetGraphicHorAlignment(taCenter);
}

// Expects a grid that already has a row for each entry, as PrintLedger sets from the same table.
void FillEntries(TQelGrid& grid) {
  int row = 0;
  for (const Entry& e : Entries) {
    grid.SetRowHeight(row, 28);
    grid.Cells(row, lcDate)->SetText(QString::fromLatin1(e.Date));
    grid.Cells(row, lcNote)->SetText(QString::fromUtf8(e.Note));
    grid.Cells(row, lcAmount)->SetText(QString::fromLatin1(e.Amount));
    grid.Cells(row, lcWords)->SetText(QString::fromLatin1(e.Amount));
    grid.Cells(row, lcShare)->SetText(QString::fromLatin1(e.Share));
    // The check box and the radio buttons take their state from the cell's checked flag and item
    // index, not from its text.
    grid.Cells(row, lcPaid)->SetChecked(e.Paid);
    grid.Cells(row, lcWay)->SetItemIndex(e.Way);
    ++row;
  }
}

void PrintLedger(DemoContext& context) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 900, 300);
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetGridType(gtGrid);
  grid->SetTitleHeight(26);
  grid->SetCols(lcCount);
  grid->SetRows(static_cast<int>(std::size(Entries)));
  const std::unique_ptr<TPicture> stamp = Stamp();
  SetUpColumns(*grid, *stamp);
  FillEntries(*grid);

  // Declared after the form, so it is destroyed before the form and the grid on it, even when an
  // exception leaves early.
  TQelPrint print(nullptr);
  SelectPdfPrinter(context.path(QStringLiteral("ledger.pdf")));
  print.SetQelGrid(grid);
  print.SetPageSize(DMPAPER_A4);
  print.SetOrientation(poPrintLandscape);
  print.ShowProgress = false;
  print.DocumentName = QStringLiteral("QelLib ledger");
  print.ReportTitle().Text = QStringLiteral("现金日记账 Cash ledger");
  // The bracketed marks are filled in for each page, giving for example 1/2 on the first of two.
  print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  print.Init();
  print.PrintReport();
  // A failed print is reported through LastError, so it is turned into an exception here, before
  // the file is announced as written.
  if (!print.LastError().isEmpty()) throw std::runtime_error(print.LastError().toStdString());
  context.wrote(QStringLiteral("ledger.pdf"),
                QStringLiteral("a gtGrid ledger with its column titles: Chinese dates and money, capital "
                               "digits in ruled columns, percentages, check boxes, radio buttons, a picture column"));
  // Lets go of the grid while it still exists.
  print.SetQelGrid(nullptr);
}

const DemoSection section(61, "Printing a ledger", PrintLedger);

}  // namespace
}  // namespace qeldemo
