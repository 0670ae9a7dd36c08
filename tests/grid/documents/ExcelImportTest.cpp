// Importing worksheets that openpyxl writes into the grid: the rectangle taken, sizes, texts,
// the look of the cells, events, and files that are refused with the grid left as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "XlsxTestSupport.h"
#include "grid/documents/ExcelImport.h"
#include "grid/documents/XlsxParts.h"
#include "grid/documents/XlsxReader.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

struct ImportGrid {
  TQelGrid grid{nullptr};
  QTemporaryDir dir;
  // Imports the used range of the first sheet of the workbook that the script writes.
  bool Import(const QString& Script) {
    const QString path = WriteWorkbook(dir, Script);
    return !path.isEmpty() && grid.ImportFromExcel(path, nullptr);
  }
  QString Text(int row, int col) { return grid.Cells(row, col)->Text(); }
  TCellInfo* Cell(int row, int col) { return grid.Cells(row, col); }
};

TEST(ExcelImport, TakesTheRectangleFromTheSheetsCornerWithinTheUsedRange) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  // Used range B2:D5, with one empty cell formatted at D5.
  const QString path = WriteWorkbook(dir,
      "ws['B2'] = 'b2'; ws['C4'] = 'c4'; ws['D5'].font = Font(bold=True)\n");
  struct Case {
    int firstRow, firstCol, lastRow, lastCol;
    int rows, cols;
    const char* topLeft;
  };
  const Case cases[] = {
      {0, 0, -1, -1, 5, 4, ""},
      {-5, -1, -1, -1, 5, 4, ""},
      {1, 1, -1, -1, 4, 3, "b2"},
      {10, 0, -1, -1, 1, 4, ""},   // the first row is brought back to the last used one
      {3, 2, 3, 2, 1, 1, "c4"},
      {1, 1, 99, 99, 4, 3, "b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.firstRow << "," << c.firstCol << " to " << c.lastRow << "," << c.lastCol);
    ImportGrid g;
    ASSERT_TRUE(g.grid.ImportFromExcel(path, c.firstRow, c.firstCol, c.lastRow, c.lastCol, 0, nullptr));
    EXPECT_EQ(g.grid.Rows(), c.rows);
    EXPECT_EQ(g.grid.Cols(), c.cols);
    EXPECT_EQ(g.Text(0, 0), QString::fromUtf8(c.topLeft));
  }
  ImportGrid whole;
  ASSERT_TRUE(whole.grid.ImportFromExcel(path, nullptr));
  EXPECT_EQ(whole.Text(1, 1), "b2");
  EXPECT_EQ(whole.Text(3, 2), "c4");
}

TEST(ExcelImport, ConvertsSizesFromPointsToPixels) {
  QEL_REQUIRE_OPENPYXL();
  ImportGrid g;
  ASSERT_TRUE(g.Import(
      "ws['E4'] = 1\n"
      "ws.column_dimensions['A'].width = 12.14\n"  // 85 pixels: 63.75 points
      "ws.column_dimensions['C'].hidden = True\n"
      "ws.row_dimensions[1].height = 30\n"
      "ws.row_dimensions[3].hidden = True\n"));
  // Columns: 63.75 pt -> 85 + 3; the default 64 px (48 pt) -> 64 + 3; hidden 0 pt -> 3.
  EXPECT_EQ(g.grid.GetColWidth(0), 88);
  EXPECT_EQ(g.grid.GetColWidth(1), 67);
  EXPECT_EQ(g.grid.GetColWidth(2), 3);
  // Rows: 30 pt -> 40; the default 15 pt -> 20; hidden -> 0.
  EXPECT_EQ(g.grid.GetRowHeight(0), 40);
  EXPECT_EQ(g.grid.GetRowHeight(1), 20);
  EXPECT_EQ(g.grid.GetRowHeight(2), 0);
}

TEST(ExcelImport, TakesFormulasAndTheTextsTheSheetShows) {
  QEL_REQUIRE_OPENPYXL();
  ImportGrid g;
  ASSERT_TRUE(g.Import(
      "ws['A1'] = 1234.5; ws['A1'].number_format = '#,##0.00'\n"
      "ws['B1'] = '=A1*2'\n"
      "ws['C1'] = 'text'; ws['D1'] = True; ws['E1'] = 0.125; ws['E1'].number_format = '0.0%'\n"
      "import datetime\n"
      "ws['F1'] = datetime.date(2023, 3, 15); ws['F1'].number_format = 'mm-dd-yy'\n"
      "ws['A2'] = 0.1 + 0.2\n"
      "ws['B2'].comment = Comment('a hint', 'me')\n"));
  // Numbers keep their values; they show what the sheet shows.
  const char* stored[2][6] = {{"1234.50", "=A1*2", "text", "TRUE", "0.125", "03-15-23"},
                              {"0.3", "", "", "", "", ""}};
  const char* shown[2][6] = {{"1,234.50", "2469", "text", "TRUE", "12.5%", "03-15-23"},
                             {"0.3", "", "", "", "", ""}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 6; ++col) {
      EXPECT_EQ(g.Cell(row, col)->StoredText(), QString::fromUtf8(stored[row][col])) << row << "," << col;
      EXPECT_EQ(g.grid.CellDisplayText(row, col), QString::fromUtf8(shown[row][col])) << row << "," << col;
    }
  }
  EXPECT_EQ(g.Cell(1, 1)->Hint(), "a hint");
  EXPECT_EQ(g.Cell(0, 0)->CellType(), ctEdit);
}

// A number takes the value type, decimals, separators and currency symbol its format shows it
// with, and keeps its value in full: formulas, sorting and filters see the number.
TEST(ExcelImport, NumbersKeepTheirValuesAndTheLookTheirFormatsGiveThem) {
  QEL_REQUIRE_OPENPYXL();
  struct Case {
    double Value;
    const char* Format;
    TValueType Type;
    int Digits;
    bool Thousands;
    const char* Stored;
    const char* Shown;  // as measured; a currency's symbol is painted before it
  };
  const Case cases[] = {
      {1234.5, "#,##0.00_ ", vtFloat, 2, true, "1234.50", "1,234.50"},
      {3.5, "[$\u00a5]0.00;[$\u00a5]-0.00", vtCurrency, 2, false, "3.50", "3.50"},
      {1289, "\"\u00a5\"#,##0.00", vtCurrency, 2, true, "1289.00", "1,289.00"},
      {12, "0_ ", vtInteger, 0, false, "12", "12"},
      {12.75, "0", vtFloat, 0, false, "12.75", "13"},
      {3.14159, "0.00", vtFloat, 2, false, "3.14159", "3.14"},
      {0.125, "0.0%", vtPercent, 3, false, "0.125", "12.5%"},
  };
  QString script;
  for (int i = 0; i < int(std::size(cases)); ++i)
    script += QStringLiteral("ws.cell(%1, 1, %2).number_format = '%3'\n")
                  .arg(i + 1)
                  .arg(cases[i].Value, 0, 'g', 17)
                  .arg(QString::fromUtf8(cases[i].Format).replace(u'\'', QStringLiteral("\\'")));
  script += QStringLiteral("ws['B1'] = '=SUM(A1:A7)'\n");
  ImportGrid g;
  ASSERT_TRUE(g.Import(script));
  double sum = 0;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Format);
    TCellInfo* cell = g.Cell(i, 0);
    EXPECT_EQ(cell->ValueType(), c.Type);
    EXPECT_EQ(cell->Digits(), c.Digits);
    EXPECT_EQ(cell->ThousandSeparators(), c.Thousands);
    EXPECT_EQ(cell->StoredText(), QString::fromUtf8(c.Stored));
    EXPECT_EQ(g.grid.CellDisplayText(i, 0), QString::fromUtf8(c.Shown));
    sum += c.Value;
  }
  EXPECT_EQ(g.grid.CurrencySymbol(), QString::fromUtf8("\u00a5"));
  EXPECT_FALSE(g.Cell(1, 0)->ShowCurrencyLine());
  EXPECT_DOUBLE_EQ(g.Cell(0, 1)->FormulaValue().ToDouble(), sum);
}

// The text the grid paints for a cell, as painting asks it: with an override record that no
// OnGetCellData handler filled.
std::string PaintedText(TQelGrid& Grid, int Row, int Col) {
  TCellData none;
  return Grid.PrepareCellText(Grid.Cells(Row, Col), TCustomQelGrid::ctuPaint, &none).toStdString();
}

// Every formula the workbook cached a value for computes that value in the grid it is imported
// into, and shows it as the sheet shows it: the demo's invoice, and workbooks that another
// spreadsheet program computed and saved (its formats written in its own way, currencies of
// several kinds among them).
TEST(ExcelImport, EveryFormulaComputesWhatTheWorkbookCached) {
  for (const char* name : {"invoice.xlsx", "prices-other-program.xlsx", "prices-libreoffice.xlsx"}) {
    SCOPED_TRACE(name);
    const QString path = QStringLiteral(QEL_TEST_DATA "/xlsx/") + QString::fromLatin1(name);
    ImportGrid g;
    ASSERT_TRUE(g.grid.ImportFromExcel(path, nullptr));
    const TXlsxWorkbook book = XlsxReader::ReadFile(path);
    int formulas = 0;
    for (const TXlsxCell& cell : book.Sheets[0].Cells) {
      if (cell.Formula.isEmpty()) continue;
      SCOPED_TRACE(cell.Formula.toStdString());
      ++formulas;
      TCellInfo* imported = g.Cell(cell.Row, cell.Col);
      const Variant value = imported->FormulaValue();
      if (cell.Type == TXlsxValueType::Number)
        EXPECT_NEAR(value.ToDouble(), cell.Number, 1e-9 * std::max(1.0, std::fabs(cell.Number)));
      else
        EXPECT_EQ(value.ToString().toStdString(), cell.Text.toStdString());
      // A format's room kept for a closing bracket ("_ ") is no text of the cell.
      EXPECT_EQ(PaintedText(g.grid, cell.Row, cell.Col), ExcelText(book, cell).trimmed().toStdString());
    }
    EXPECT_GE(formulas, 5);
  }
}

// Whether every number of the first sheet of Book shows in Grid as the sheet shows it.
void ExpectNumbersShownAsInTheWorkbook(TQelGrid& Grid, const TXlsxWorkbook& Book) {
  for (const TXlsxCell& cell : Book.Sheets[0].Cells) {
    if (cell.Type != TXlsxValueType::Number) continue;
    EXPECT_EQ(PaintedText(Grid, cell.Row, cell.Col), ExcelText(Book, cell).trimmed().toStdString())
        << GetCellLabel(cell.Row, cell.Col).toStdString();
  }
}

// A workbook that another spreadsheet program wrote with amounts in euro, dollar, pound, yen and
// franc, each column in its own locale's currency format: every cell shows its own currency,
// with the symbol before or after the number and a negative amount's sign where the workbook
// shows them, and keeps its value, so that the sums compute what the workbook cached. The grid
// shows the same once saved as a document and loaded again, and once exported as a workbook
// and read back. The workbook is tests/data/excel/currencies_libreoffice.fods converted by
//   soffice --headless --convert-to xlsx --outdir out currencies_libreoffice.fods
TEST(ExcelImport, EachCellShowsItsOwnCurrencyAsTheWorkbookShowsIt) {
  const QString path = QStringLiteral(QEL_TEST_DATA "/xlsx/currencies-libreoffice.xlsx");
  ImportGrid g;
  ASSERT_TRUE(g.grid.ImportFromExcel(path, nullptr));
  const TXlsxWorkbook book = XlsxReader::ReadFile(path);
  ExpectNumbersShownAsInTheWorkbook(g.grid, book);
  struct Case {
    const char* Ref;
    const char* Shown;
  };
  const Case cases[] = {
      {"B2", "0.89 \u20ac"},  {"B3", "-0.89 \u20ac"},     {"C3", "-$1,234.50"}, {"D3", "-\u00a315.75"},
      {"E4", "\u00a5150,000"}, {"F2", "12.35 CHF"},       {"G3", "($1,234.50)"}, {"H3", "CHF -12.35"},
  };
  for (const Case& c : cases) {
    int row = 0, col = 0;
    ASSERT_TRUE(xlsx::ParseCellRef(QString::fromLatin1(c.Ref), row, col));
    EXPECT_EQ(PaintedText(g.grid, row, col), c.Shown) << c.Ref;
  }
  for (int col = 1; col <= 7; ++col) {
    const TXlsxCell* sum = book.Sheets[0].Cell(4, col);
    ASSERT_NE(sum, nullptr);
    EXPECT_NEAR(g.Cell(4, col)->FormulaValue().ToDouble(), sum->Number, 1e-9) << col;
  }

  const QString document = g.dir.filePath(QStringLiteral("currencies.qld"));
  g.grid.SaveToFile(document, true);
  TQelGrid loaded(nullptr);
  loaded.LoadFromFile(document);
  SCOPED_TRACE("saved and loaded");
  ExpectNumbersShownAsInTheWorkbook(loaded, book);

  const QString exported = g.dir.filePath(QStringLiteral("again.xlsx"));
  ASSERT_TRUE(g.grid.ExportToExcel(exported, nullptr));
  const TXlsxWorkbook again = XlsxReader::ReadFile(exported);
  SCOPED_TRACE("exported");
  ExpectNumbersShownAsInTheWorkbook(g.grid, again);
}

// A workbook's currency symbol longer than a cell or the grid keeps is cut between two
// characters, the number keeping its value and its place beside the symbol.
TEST(ExcelImport, ACurrencySymbolLongerThanACellKeepsIsCut) {
  QEL_REQUIRE_OPENPYXL();
  ImportGrid g;
  ASSERT_TRUE(g.Import("ws['A1'] = -1234.5; ws['A1'].number_format = '[$' + '\\u20ac' * 12 + ']#,##0.00'\n"));
  TCellInfo& cell = *g.Cell(0, 0);
  const QString kept(kMostCurrencySymbol, QChar(0x20AC));
  EXPECT_EQ(cell.ValueType(), vtCurrency);
  EXPECT_EQ(cell.StoredText(), "-1234.50");
  EXPECT_EQ(cell.CurrencyFormat(), (TCurrencyFormat{kept, 0, 1}));
  EXPECT_EQ(g.grid.CurrencySymbol(), kept);
}

// Prices formatted in currencies the way LibreOffice writes them (a symbol in brackets with its
// locale, quoted or escaped, before or after the number), percents and thousands come in as the
// grid's currency, percent and separated numbers, so formulas over them compute. The workbook is
// tests/data/excel/prices_libreoffice.fods converted by
//   soffice --headless --convert-to xlsx --outdir out prices_libreoffice.fods
TEST(ExcelImport, CurrencyPercentAndThousandsFormatsOfAnotherProgramTypeTheirNumbers) {
  ImportGrid g;
  ASSERT_TRUE(g.grid.ImportFromExcel(QStringLiteral(QEL_TEST_DATA "/xlsx/prices-libreoffice.xlsx"),
                                     nullptr));
  struct Case {
    const char* Format;  // as the workbook holds it, for the trace
    int Row;
    int Digits;
  };
  const Case prices[] = {
      {"#,##0.00\\ [$\u20ac-407]", 1, 2}, {"[$$-409]#,##0.00", 2, 2}, {"[$\u00a5-411]#,##0", 3, 0},
      {"#,##0.00[$$-409]", 4, 2},         {"#,##0.00\" \u20ac\"", 5, 2}, {"#,##0.0\\\u00a5", 6, 1},
      {"\\\u00a5#,##0.00", 7, 2},
  };
  for (const Case& c : prices) {
    SCOPED_TRACE(c.Format);
    for (int col : {2, 4}) {
      TCellInfo* cell = g.Cell(c.Row, col);
      EXPECT_EQ(cell->ValueType(), vtCurrency) << col;
      EXPECT_EQ(cell->Digits(), c.Digits) << col;
      EXPECT_TRUE(cell->ThousandSeparators()) << col;
    }
    EXPECT_EQ(g.Cell(c.Row, 3)->ValueType(), vtPercent);
    EXPECT_EQ(g.Cell(c.Row, 3)->Digits(), 3);
  }
  EXPECT_EQ(g.grid.CurrencySymbol(), QString::fromUtf8("\u20ac"));
  EXPECT_DOUBLE_EQ(g.Cell(1, 4)->FormulaValue().ToDouble(), 101.46);
  EXPECT_EQ(g.Cell(8, 3)->ValueType(), vtPercent);
  for (int col : {2, 4}) {
    EXPECT_EQ(g.Cell(8, col)->ValueType(), vtFloat);
    EXPECT_TRUE(g.Cell(8, col)->ThousandSeparators());
  }
  EXPECT_EQ(g.grid.CellDisplayText(8, 4), QStringLiteral("2,866.69"));
}

// A grid exported, imported and exported again gives the sheet it gave the first time: the same
// values, formulas and number formats; the heights differ only by the 3 pixels that an import
// adds to every row.
TEST(ExcelImport, ExportImportExportKeepsValuesFormatsAndHeights) {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.xlsx"));
  const QString second = dir.filePath(QStringLiteral("second.xlsx"));
  TQelGrid source(nullptr);
  source.SetRows(4);
  source.SetCols(4);
  source.SetCurrencySymbol(QString::fromUtf8("\u00a5"));
  source.Columns(1)->SetValueType(vtInteger);
  source.Columns(2)->SetValueType(vtCurrency);
  source.Columns(2)->SetShowCurrencyLine(false);
  source.Columns(3)->SetValueType(vtFloat);
  source.Columns(3)->SetThousandSeparators(true);
  const char* rows[][3] = {{"Pen", "12", "3.50"}, {"Calculator", "1", "1289.00"}, {"Ink", "6", "7.90"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) source.Cells(r, c)->SetText(QString::fromUtf8(rows[r][c]));
    source.Cells(r, 3)->SetText(QStringLiteral("=B%1*C%1").arg(r + 1));
  }
  source.Cells(3, 3)->SetText(QStringLiteral("=SUM(D1:D3)"));
  source.SetRowHeight(3, 40);
  TFont titleFont;
  titleFont.SetSize(16);
  ASSERT_TRUE(source.ExportToExcel(first, QStringLiteral("Invoice"), &titleFont, false, nullptr, true, 0, {}));
  ImportGrid g;
  ASSERT_TRUE(g.grid.ImportFromExcel(first, nullptr));
  ASSERT_TRUE(g.grid.ExportToExcel(second, nullptr));
  const TXlsxWorkbook a = XlsxReader::ReadFile(first), b = XlsxReader::ReadFile(second);
  const TXlsxSheet &was = a.Sheets[0], &now = b.Sheets[0];
  for (const TXlsxCell& cell : was.Cells) {
    if (cell.Type == TXlsxValueType::Blank) continue;  // the covered positions of merges
    SCOPED_TRACE(GetCellLabel(cell.Row, cell.Col).toStdString());
    const TXlsxCell* again = now.Cell(cell.Row, cell.Col);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Type, cell.Type);
    EXPECT_EQ(again->Number, cell.Number);
    EXPECT_EQ(again->Text, cell.Text);
    EXPECT_EQ(again->Formula, cell.Formula);
    EXPECT_EQ(b.StyleOf(*again).NumberFormat, a.StyleOf(cell).NumberFormat);
  }
  for (int row = 0; row < 5; ++row)  // heights survive the round trip
    EXPECT_NEAR(ExcelRowHeight(now, row), ExcelRowHeight(was, row), 1) << row;
  EXPECT_GT(ExcelRowHeight(was, 0), 20);  // the title's larger font has room
}

TEST(ExcelImport, DatesOfThe1904SystemShowTheirOwnDays) {
  QEL_REQUIRE_OPENPYXL();
  ImportGrid g;
  ASSERT_TRUE(g.Import(
      "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
      "import datetime\n"
      "wb.epoch = CALENDAR_MAC_1904\n"
      "ws['A1'] = datetime.date(2023, 3, 15); ws['A1'].number_format = 'yyyy-mm-dd'\n"));
  EXPECT_EQ(g.Text(0, 0), "2023-03-15");
}

TEST(ExcelImport, CarriesMergesAlignmentsFontsFillsAndBorders) {
  QEL_REQUIRE_OPENPYXL();
  ImportGrid g;
  g.grid.SetLineColor(0xC0C0C0);
  ASSERT_TRUE(g.Import(
      "ws['A1'] = 'merged'; ws.merge_cells('A1:C2')\n"
      "ws['A1'].alignment = Alignment(horizontal='right', vertical='top', wrap_text=True, shrink_to_fit=True)\n"
      "ws['D1'] = 'font'; ws['D1'].font = Font(name='Arial', size=14, bold=True, italic=True, strike=True,"
      "  underline='single', color=Color(theme=4, tint=0.4))\n"
      "ws['D2'] = 'indexed'; ws['D2'].font = Font(color=Color(indexed=10)); ws['D2'].alignment = Alignment(horizontal='center')\n"
      "ws['E1'] = 'fill'; ws['E1'].fill = PatternFill('solid', fgColor='FF336699')\n"
      "ws['E2'] = 'framed'; ws['E2'].border = Border(left=Side('thin', color='FFFF0000'),"
      "  top=Side('mediumDashed', color='FF00FF00'), right=Side('thick'), bottom=Side('thin', color='FFC0C0C0'))\n"
      "ws['F1'] = 'double'; ws['F1'].font = Font(underline='double')\n"));

  TCellInfo* merged = g.Cell(0, 0);
  EXPECT_EQ(std::pair(merged->Rows(), merged->Cols()), std::pair(2, 3));
  EXPECT_FALSE(g.Cell(1, 2)->NeedDraw());
  EXPECT_EQ(merged->Alignment(), taRightJustify);
  EXPECT_EQ(merged->VerAlignment(), vtaTop);
  EXPECT_TRUE(merged->WordWrap());
  EXPECT_TRUE(merged->ShrinkToFit());
  // Cells without an alignment of their own sit at the bottom and keep their horizontal one.
  EXPECT_EQ(g.Cell(0, 3)->VerAlignment(), vtaBottom);
  EXPECT_EQ(g.Cell(1, 3)->Alignment(), taCenter);

  TFont* font = g.Cell(0, 3)->Font();
  EXPECT_EQ(font->Name(), "Arial");
  EXPECT_EQ(font->Size(), 14);
  EXPECT_EQ(font->Color(), TColor(0xD7B395));  // accent 1 lightened, as $00BBGGRR
  EXPECT_EQ(font->Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic) | FontStyleBit(fsUnderline) |
                               FontStyleBit(fsStrikeOut));
  EXPECT_EQ(g.Cell(1, 3)->Font()->Color(), TColor(0x0000FF));
  EXPECT_EQ(g.Cell(0, 5)->Font()->Style(), 0);  // only a single underline is taken

  EXPECT_EQ(g.Cell(0, 4)->BackColor(), TColor(0x996633));
  EXPECT_EQ(g.Cell(1, 4)->BackColor(), clWhite);
  // A filled cell without borders shows no grid lines.
  EXPECT_FALSE(g.Cell(0, 4)->LeftLine());
  EXPECT_TRUE(g.Cell(1, 3)->LeftLine());

  TCellInfo* framed = g.Cell(1, 4);
  EXPECT_TRUE(framed->LeftFrame());
  EXPECT_EQ(framed->LeftFrameColor(), TColor(0x0000FF));
  EXPECT_EQ(framed->LeftFrameWidth(), 1);
  EXPECT_EQ(framed->LeftFrameStyle(), psSolid);
  EXPECT_TRUE(framed->TopFrame());
  EXPECT_EQ(framed->TopFrameWidth(), 2);
  EXPECT_EQ(framed->TopFrameStyle(), psDash);
  EXPECT_EQ(framed->TopFrameColor(), TColor(0x00FF00));
  EXPECT_EQ(framed->RightFrameWidth(), 3);
  EXPECT_EQ(framed->RightFrameColor(), clBlack);
  // A border drawn in the grid's own line colour stays a grid line.
  EXPECT_FALSE(framed->BottomFrame());
}

TEST(ExcelImport, AHandlerMaySupplyEveryValueAndTheStepsAreReported) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString path = WriteWorkbook(dir,
      "ws['A1'] = 5; ws['B1'] = '=A1+1'; ws['C3'] = 'x'; ws.merge_cells('A2:B3')\n"
      "ws['A2'].border = Border(left=Side('thin', color='FFFF0000'))\n");
  ImportGrid g;
  QStringList offered;
  g.grid.OnImportCell = [&](TObject*, int Row, int Col, WideString& Value, bool& Handled) {
    offered << QStringLiteral("%1,%2 %3").arg(Row).arg(Col).arg(Value);
    Value = QStringLiteral("fixed");
    Handled = true;
  };
  std::vector<std::pair<int, int>> steps;
  g.grid.OnImportExportProgress = [&](TObject*, int Count, int Pos) { steps.emplace_back(Count, Pos); };
  TForm form(nullptr);
  TProgressBar bar(&form);
  bar.SetParent(&form);
  bar.Hide();
  ASSERT_TRUE(g.grid.ImportFromExcel(path, 0, 0, -1, -1, 0, &bar));

  EXPECT_EQ(offered.first(), "0,0 5");
  EXPECT_TRUE(offered.contains("0,1 =A1+1"));
  EXPECT_EQ(offered.size(), 9 - 3);  // the three positions the merge covers are not offered
  EXPECT_EQ(g.Text(0, 0), "fixed");
  EXPECT_EQ(g.Text(1, 0), "fixed");
  EXPECT_EQ(g.Cell(1, 0)->Cols(), 2);
  EXPECT_TRUE(g.Cell(1, 0)->LeftFrame());

  const int total = 3 + 3 + 3 * 3;
  ASSERT_EQ(steps.size(), std::size_t(total + 1));
  for (int i = 0; i < total; ++i) EXPECT_EQ(steps[i], std::pair(total, i + 1));
  EXPECT_EQ(steps.back(), std::pair(total, total));
  EXPECT_EQ(bar.Max(), total);
  EXPECT_EQ(bar.Position(), total);
  EXPECT_FALSE(bar.Visible());
}

// What the export writes, the import reads back: texts as shown, merges, frames, fonts, fills,
// the row heights, and widths 3 pixels larger.
TEST(ExcelImport, WhatTheExportWritesComesBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("round.xlsx"));
  TQelGrid source(nullptr);
  source.SetRows(3);
  source.SetCols(3);
  source.SetColWidth(0, 100);
  source.SetColWidth(2, 57);
  // Heights of whole points and of fractions of points (18 pixels are 13.5 points).
  for (int row = 0; row < 3; ++row) source.SetRowHeight(row, 32 - 7 * row);
  TCellInfo* title = source.Cells(0, 0);
  title->SetText(QStringLiteral("标题 Title"));
  title->Font()->SetName(QStringLiteral("Arial"));
  title->Font()->SetSize(14);
  title->Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  title->Font()->SetColor(clRed);
  title->SetBackColor(clYellow);
  title->SetAlignment(taCenter);
  source.MergeCells(0, 0, 0, 1);
  source.Cells(1, 0)->SetText(QStringLiteral("42"));
  source.Cells(1, 1)->SetText(QStringLiteral("text"));
  TCellInfo* framed = source.Cells(2, 2);
  framed->SetText(QStringLiteral("framed"));
  framed->SetFrame(csBottom, true);
  framed->SetFrameWidth(csBottom, 2);
  framed->SetFrameColor(csBottom, clBlue);
  framed->SetFrame(csLeft, true);
  framed->SetFrameStyle(csLeft, psDash);
  ASSERT_TRUE(source.ExportToExcel(path, nullptr));

  ImportGrid g;
  ASSERT_TRUE(g.grid.ImportFromExcel(path, nullptr));
  ASSERT_EQ(std::pair(g.grid.Rows(), g.grid.Cols()), std::pair(3, 3));
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(g.grid.GetRowHeight(row), source.GetRowHeight(row)) << row;
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(g.Text(row, col).trimmed(), source.GetCellText(row, col)) << row << "," << col;
  }
  for (int col = 0; col < 3; ++col) EXPECT_EQ(g.grid.GetColWidth(col), source.GetColWidth(col) + 3) << col;
  TCellInfo* back = g.Cell(0, 0);
  EXPECT_EQ(back->Cols(), 2);
  EXPECT_EQ(back->Font()->Name(), "Arial");
  EXPECT_EQ(back->Font()->Size(), 14);
  EXPECT_EQ(back->Font()->Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(back->Font()->Color(), clRed);
  EXPECT_EQ(back->BackColor(), clYellow);
  EXPECT_EQ(back->Alignment(), taCenter);
  TCellInfo* frame = g.Cell(2, 2);
  EXPECT_TRUE(frame->BottomFrame());
  EXPECT_EQ(frame->BottomFrameWidth(), 2);
  EXPECT_EQ(frame->BottomFrameColor(), clBlue);
  EXPECT_TRUE(frame->LeftFrame());
  EXPECT_EQ(frame->LeftFrameStyle(), psDash);
  EXPECT_FALSE(frame->TopFrame());
}

// An application's progress handler that raises, half way or at the last report, fails the
// import: the grid keeps its cells, its updates are not left locked, and it computes again.
TEST(ExcelImport, ARaisingHandlerFailsTheImportAndLeavesTheGridAsItWas) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString path = WriteWorkbook(dir, "ws['A1'] = 5; ws['B2'] = 'x'\n");
  const int total = 2 + 2 + 2 * 2;
  // The last report (total, total) follows a raise half way too.
  for (auto [raiseAt, calls] : {std::pair{3, 4}, std::pair{total + 1, total + 1}}) {
    SCOPED_TRACE(raiseAt);
    ImportGrid g;
    g.grid.SetRows(3);
    g.grid.SetCols(3);
    g.grid.Cells(0, 0)->SetText(QStringLiteral("2"));
    g.grid.Cells(0, 1)->SetText(QStringLiteral("=A1*3"));
    int reports = 0;
    g.grid.OnImportExportProgress = [&, raiseAt = raiseAt](TObject*, int, int) {
      if (++reports == raiseAt) throw std::runtime_error("cancelled");
    };
    EXPECT_FALSE(g.grid.ImportFromExcel(path, nullptr));
    EXPECT_EQ(reports, calls);
    EXPECT_EQ(std::pair(g.grid.Rows(), g.grid.Cols()), std::pair(3, 3));
    EXPECT_EQ(g.Text(0, 0), "2");
    EXPECT_EQ(g.grid.UpdateCount(), 0);
    g.grid.Cells(0, 0)->SetText(QStringLiteral("4"));
    EXPECT_EQ(g.Cell(0, 1)->FormulaValue().ToDouble(), 12);
  }
}

TEST(ExcelImport, AFileThatCannotBeReadLeavesTheGridAsItWas) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString good = WriteWorkbook(dir, "ws['A1'] = 1\n");
  const QString damaged = WriteWorkbook(dir, "ws['A1'] = 1\n", QStringLiteral("damaged.xlsx"),
                                        "patch('xl/worksheets/sheet1.xml', '</sheetData>', '</sheetDat>')");
  const QString far = WriteWorkbook(dir, "ws['XFD1048576'].font = Font(bold=True)\n", QStringLiteral("far.xlsx"));
  const QString text = dir.filePath("text.xlsx");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("just some text");
  file.close();
  struct Case {
    const char* name;
    QString path;
    int sheet;
  };
  const Case cases[] = {{"missing", dir.filePath("missing.xlsx"), 0},
                        {"not a zip", text, 0},
                        {"malformed", damaged, 0},
                        {"sheet beyond the workbook", good, 1},
                        {"used range beyond what a grid holds", far, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportGrid g;
    g.grid.SetRows(3);
    g.grid.SetCols(2);
    g.grid.Cells(1, 1)->SetText("kept");
    g.grid.SetColor(clYellow);
    EXPECT_FALSE(g.grid.ImportFromExcel(c.path, 0, 0, -1, -1, c.sheet, nullptr));
    EXPECT_EQ(std::pair(g.grid.Rows(), g.grid.Cols()), std::pair(3, 2));
    EXPECT_EQ(g.Text(1, 1), "kept");
    EXPECT_EQ(g.grid.Color(), clYellow);
  }
}

}  // namespace
}  // namespace qel::testing
