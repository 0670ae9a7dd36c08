// What a bound grid saves and exports: the values of formulas over records the filter hides,
// the cells a program wrote into the records' rows, and a record still being inserted.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>
#include <functional>

#include "foundation/QelConsts.h"
#include "grid/documents/XlsxReader.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/SysUtils.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

constexpr int kLines = 12;

// Twelve order lines (qty 1..12 at a price of 10) under a title row: A the quantity, B the
// price, C an amount designed as =A2*B2, D the line's id, E a column of the grid's own without
// a design; the footer's C sums the amounts.
class BoundLines : public BindingFixture {
 protected:
  BoundLines() {
    QStringList values;
    for (int line = 1; line <= kLines; ++line) values << QStringLiteral("(%1, %1, 10)").arg(line);
    database->Exec(connection, QStringLiteral("CREATE TABLE lines (id INTEGER PRIMARY KEY, qty INTEGER CHECK (qty > 0), "
                                              "price INTEGER)"));
    database->Exec(connection, QStringLiteral("INSERT INTO lines VALUES ") + values.join(u','));
    grid->SetOptions(grid->Options() | GridOptionBit(qgoAutoCalFormula) | GridOptionBit(qgoEditing) |
                     GridOptionBit(qgoCanAppend));
    grid->SetRows(3);
    grid->SetCols(5);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    const char* fields[] = {"qty", "price", "", "id", ""};
    for (int col = 0; col < 5; ++col) grid->Columns(col)->SetFieldName(QString::fromLatin1(fields[col]));
    grid->Cells(1, 2)->SetText(QStringLiteral("=A2*B2"));
    grid->Cells(2, 2)->SetText(QStringLiteral("=Sum(Above)"));
    dataSet = Bind(QStringLiteral("lines"));
    driver.pump();
  }
  int Footer() const { return grid->Rows() - 1; }
  // Sorted by the amount, largest first, and filtered to the amounts over 50: the lines of
  // quantity 1 to 5 are hidden.
  void SortAndFilter() {
    ASSERT_TRUE(grid->Sort(2, false));
    grid->Columns(2)->SetCustomFilter(fcIsGreaterThan, QStringLiteral("50"), true);
    grid->Columns(2)->SetFilterType(ftCustom);
    grid->DoFilter();
    int hidden = 0;
    for (int row = 1; row < Footer(); ++row) hidden += !grid->RowVisible(row);
    ASSERT_EQ(hidden, 5);
  }
  // The filtered grid shows the amounts of the hidden lines as 0 and totals the shown ones.
  void ExpectTheFilteredValues() {
    for (int row = 1; row < Footer(); ++row) {
      const double amount = grid->RowVisible(row) ? grid->GetCellText(row, 0).toDouble() * 10 : 0;
      EXPECT_EQ(grid->Cells(row, 2)->FormulaValue().ToDouble(), amount) << row;
    }
    EXPECT_EQ(grid->Cells(Footer(), 2)->FormulaValue().ToDouble(), 630.0);
  }

  TSqlDataSet* dataSet = nullptr;
};

// A filtered grid saves and exports for every formula the value a recalculation of the
// unfiltered grid gives: each hidden line's amount is its quantity times its price and the
// total sums every line, in the document and as the workbook's cached values; the grid itself
// goes on showing what the filter leaves. The document is read by a grid that does not compute
// its formulas again as it loads, so that it shows the values stored.
TEST_F(BoundLines, AFilteredGridSavesAndExportsTheValuesOfTheUnfilteredGrid) {
  ASSERT_NO_FATAL_FAILURE(SortAndFilter());
  grid->SetOptions(grid->Options() & ~GridOptionBit(qgoAutoCalFormula));
  const QString document = folder.filePath(QStringLiteral("lines.qld"));
  grid->SaveToFile(document, true);
  ExpectTheFilteredValues();
  TQelGrid loaded(nullptr);
  loaded.LoadFromFile(document);
  ASSERT_EQ(loaded.Rows(), kLines + 2);
  ASSERT_FALSE(loaded.Options() & GridOptionBit(qgoAutoCalFormula));
  for (int row = 1; row <= kLines; ++row) {
    EXPECT_EQ(loaded.Cells(row, 2)->FormulaValue().ToDouble(), loaded.Cells(row, 0)->Text().toDouble() * 10)
        << "row " << row << (loaded.RowVisible(row) ? "" : ", hidden");
  }
  EXPECT_EQ(loaded.Cells(kLines + 1, 2)->FormulaValue().ToDouble(), 780.0);

  const QString book = folder.filePath(QStringLiteral("lines.xlsx"));
  ASSERT_TRUE(grid->ExportToExcel(book, nullptr));
  ExpectTheFilteredValues();
  const TXlsxSheet sheet = XlsxReader::ReadFile(book).Sheets.at(0);
  const auto at = [&sheet](int Row, int Col) {
    const TXlsxCell* cell = sheet.Cell(Row, Col);
    EXPECT_NE(cell, nullptr) << "no cell at " << Row << "," << Col;
    return cell ? *cell : TXlsxCell{};
  };
  for (int row = 1; row <= kLines; ++row) {
    EXPECT_EQ(at(row, 2).Formula, QStringLiteral("A%1*B%1").arg(row + 1));
    EXPECT_EQ(at(row, 2).Number, at(row, 0).Number * 10) << "row " << row;
  }
  EXPECT_EQ(at(kLines + 1, 2).Number, 780.0);
}

// Down on the last record starts a new one; a save with the records ends it first, as a sort
// does: one nobody filled in is dropped, one filled in is posted, and one the database refuses
// gives the save up (the user told, nothing written) and keeps what was typed.
TEST_F(BoundLines, ASaveWithTheRecordsEndsARecordBeingInserted) {
  const struct {
    const char* Typed;
    bool Saved;
  } cases[] = {{"", true}, {"20", true}, {"-1", false}};
  int records = kLines;
  driver.focus(grid);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    MessageBoxService().Reset();
    const QString typed = QString::fromLatin1(c.Typed);
    const QString document = folder.filePath(QStringLiteral("lines%1.qld").arg(typed));
    grid->SetFocusCell(records, 0);
    driver.key(VK_DOWN);
    ASSERT_EQ(dataSet->State(), dsInsert);
    ASSERT_EQ(grid->Rows(), records + 3);
    driver.type(typed);
    driver.pump();
    if (!c.Saved) {
      EXPECT_THROW(grid->SaveToFile(document, true), EAbort);
      EXPECT_FALSE(QFileInfo::exists(document));
      EXPECT_EQ(MessageBoxes(), 1);
      EXPECT_EQ(dataSet->State(), dsInsert);
      EXPECT_EQ(grid->GetCellText(records + 1, 0), typed);
      continue;
    }
    grid->SaveToFile(document, true);
    EXPECT_EQ(MessageBoxes(), 0);
    EXPECT_EQ(dataSet->State(), dsBrowse);
    if (!typed.isEmpty()) ++records;
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT COUNT(*) FROM lines")), QString::number(records));
    TQelGrid loaded(nullptr);
    loaded.LoadFromFile(document);
    ASSERT_EQ(loaded.Rows(), records + 2) << "the title, a row per record and the footer";
    EXPECT_EQ(loaded.Cells(records, 0)->Text(), typed.isEmpty() ? QString::number(kLines) : typed);
    EXPECT_EQ(loaded.Cells(records + 1, 2)->FormulaValue().ToDouble(), 780.0);
  }
}

// What a program wrote into the records' rows that the design cannot give back: a formula of
// its own beside the designed amounts, a formula in one row of a column without a design, and
// a value. A save without the records' rows names them in its refusal and writes nothing, while
// the grid is bound, once it is unbound and once its data set is closed; the grid keeps them,
// also when the records come back. The designer names them before its design drops them.
TEST_F(BoundLines, ASaveWithoutTheRecordsNamesWhatTheDesignCannotGiveBack) {
  TDataSource* source = grid->DataSource();
  const struct {
    const char* Name;
    std::function<void()> Leave, Return;
  } ways[] = {
      {"bound", [] {}, [] {}},
      {"unbound", [&] { grid->SetDataSource(nullptr); }, [&] { grid->SetDataSource(source); }},
      {"closed", [&] { dataSet->Close(); }, [&] { dataSet->Open(); }},
  };
  const struct {
    int Row, Col;
    const char16_t* Text;
  } written[] = {{2, 2, u"=A3+B3"}, {4, 4, u"=A5*2"}, {6, 4, u"note"}};
  for (const auto& w : written) grid->Cells(w.Row, w.Col)->SetText(QString::fromUtf16(w.Text));
  const QString document = folder.filePath(QStringLiteral("lines.qld"));
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    way.Leave();
    driver.pump();
    try {
      grid->SaveToFile(document, false);
      ADD_FAILURE() << "saved";
    } catch (const EQelError& E) {
      EXPECT_EQ(E.Message(), Format(LoadResString(SRecordRowFormulasLost), {QStringLiteral("C3, E5, E7")}));
    }
    EXPECT_FALSE(QFileInfo::exists(document));
    for (const auto& w : written) EXPECT_EQ(grid->Cells(w.Row, w.Col)->Text(), QString::fromUtf16(w.Text));
    way.Return();
    driver.pump();
    ASSERT_EQ(grid->Rows(), kLines + 2);
    for (const auto& w : written) EXPECT_EQ(grid->Cells(w.Row, w.Col)->Text(), QString::fromUtf16(w.Text));
    EXPECT_EQ(grid->Cells(2, 2)->GetDisplayText(), QStringLiteral("12"));
  }
  WideString dropped;
  ASSERT_TRUE(DesignWithOk(&dropped));
  EXPECT_EQ(dropped, QStringLiteral("C3, E5, E7"));
}

}  // namespace
}  // namespace qel::testing
