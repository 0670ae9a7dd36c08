// Workbooks imported into grids of a window, as an application imports them (by a call: the
// grid has no command of its own for it), then looked at and worked as a person works them.
#include "JourneyWindow.h"
#include "grid/documents/ExcelImport.h"
#include "grid/documents/XlsxReader.h"

namespace qel::journeys {
namespace {

// The demo's invoice and a workbook that another spreadsheet program computed and saved.
const char* const kWorkbooks[] = {"invoice.xlsx", "prices-other-program.xlsx"};

QString WorkbookPath(const char* Name) {
  return QStringLiteral(QEL_TEST_DATA "/xlsx/") + QString::fromLatin1(Name);
}

// Every formula cell shows the value the workbook cached for it, as the sheet shows it.
void ExpectCachedValuesShown(TQelGrid& Grid, const QString& Path) {
  const TXlsxWorkbook book = XlsxReader::ReadFile(Path);
  int formulas = 0;
  for (const TXlsxCell& cell : book.Sheets[0].Cells) {
    if (cell.Formula.isEmpty()) continue;
    ++formulas;
    // The room a format keeps after a number ("_ ") is no text.
    EXPECT_EQ(Grid.PrepareCellText(Grid.Cells(cell.Row, cell.Col), TCustomQelGrid::ctuPaint).toStdString(),
              ExcelText(book, cell).trimmed().toStdString())
        << cell.Formula.toStdString();
  }
  EXPECT_GE(formulas, 5);
}

TEST(ExcelJourney, ImportedWorkbooksShowWhatTheyCachedAndComputeOnEdit) {
  JourneyWindow w(2, 560, 300);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(w.grid(i).ImportFromExcel(WorkbookPath(kWorkbooks[i]), nullptr)) << kWorkbooks[i];
  }
  JourneyWindow::settle();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kWorkbooks[i]);
    ExpectCachedValuesShown(w.grid(i), WorkbookPath(kWorkbooks[i]));
  }

  // The invoice's first line: 12 pens at 3.50. A person makes it 24; its amount and the total
  // follow, as numbers.
  TQelGrid& invoice = w.grid(0);
  TCellInfo* amount = invoice.Cells(2, 3);
  const double total = invoice.Cells(6, 3)->FormulaValue().ToDouble();
  w.clickCell(2, 1);
  w.type(QStringLiteral("24"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(invoice.Cells(2, 1)->Text(), "24");
  EXPECT_EQ(invoice.PrepareCellText(amount, TCustomQelGrid::ctuPaint), "84.00");
  EXPECT_DOUBLE_EQ(invoice.Cells(6, 3)->FormulaValue().ToDouble(), total + 12 * 3.5);

  // The other program's prices: a price typed into the second grid moves its amount there.
  TQelGrid& prices = w.grid(1);
  w.clickCell(1, 2, 1);
  w.type(QStringLiteral("4"));
  w.key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(prices.Cells(1, 3)->FormulaValue().ToDouble(), 12 * 4.0);
}

// Amounts in euro, dollar, pound, yen and franc that another spreadsheet program wrote, each
// column in its own locale's currency format. Every cell shows its own currency where the
// workbook shows it, and so does an amount a person types into one: the symbol, its place and
// a negative amount's sign stay the cell's, and the column's sum follows.
TEST(ExcelJourney, ImportedCurrenciesShowEachCellsOwnAlsoWhenEdited) {
  JourneyWindow w(1, 640, 200);
  const QString path = WorkbookPath("currencies-libreoffice.xlsx");
  TQelGrid& grid = w.grid();
  ASSERT_TRUE(grid.ImportFromExcel(path, nullptr));
  JourneyWindow::settle();
  const TXlsxWorkbook book = XlsxReader::ReadFile(path);
  for (const TXlsxCell& cell : book.Sheets[0].Cells) {
    if (cell.Type != TXlsxValueType::Number) continue;
    EXPECT_EQ(grid.PrepareCellText(grid.Cells(cell.Row, cell.Col), TCustomQelGrid::ctuPaint).toStdString(),
              ExcelText(book, cell).trimmed().toStdString());
  }
  struct Typed {
    int Col;
    const char* Text;
    const char* Shown;
  };
  const Typed typed[] = {{2, "-7.5", "-$7.50"}, {5, "20", "20.00 CHF"}, {1, "-3", "-3.00 \u20ac"}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.Text);
    const double sum = grid.Cells(4, t.Col)->FormulaValue().ToDouble();
    const double was = grid.Cells(1, t.Col)->Text().toDouble();
    w.clickCell(1, t.Col);
    w.type(QString::fromLatin1(t.Text));
    w.key(Qt::Key_Return);
    EXPECT_EQ(grid.PrepareCellText(grid.Cells(1, t.Col), TCustomQelGrid::ctuPaint), QString::fromUtf8(t.Shown));
    EXPECT_NEAR(grid.Cells(4, t.Col)->FormulaValue().ToDouble(), sum - was + QString::fromLatin1(t.Text).toDouble(),
                1e-9);
  }
}

}  // namespace
}  // namespace qel::journeys
