// A bound grid's designed body row: the per-row formula of a column without a field, laid into
// every record's row as the body grows. The design is the grid's own, apart from the records'
// rows: what is written into a record's row stays there, and growing lays only the rows it adds.
#include <QFileInfo>
#include <gtest/gtest.h>

#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

constexpr int kNumberRecords = 3000;
constexpr int kFirstBlock = 1024;

// Column A shows the numbers 1..3000, column B is designed as "=A1*2" before binding.
class GridBindingDesign : public BindingFixture {
 protected:
  GridBindingDesign() {
    Exec({"CREATE TABLE nums (id INTEGER PRIMARY KEY, v INTEGER)",
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO nums SELECT i, i FROM n"});
    grid->SetRows(1);
    grid->SetCols(2);
    grid->Columns(0)->SetFieldName(QStringLiteral("v"));
    grid->Cells(0, 1)->SetText(QStringLiteral("=A1*2"));
    grid->SetOptions(grid->Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoAutoCalFormula));
    dataSet = Bind(QStringLiteral("nums"));
    driver.focus(grid);
    driver.pump();
  }
  QString Formula(int Row) { return grid->Cells(Row, 1)->Text(); }
  QString Designed(int Row) { return QStringLiteral("=A%1*2").arg(Row + 1); }

  TSqlDataSet* dataSet = nullptr;
};

// The first record's formula cell set to a value is that record's row only: the rows the body
// grows by still get the design, and the design comes back when the data set opens again.
TEST_F(GridBindingDesign, AValueInTheFirstRecordsRowLeavesTheDesign) {
  ASSERT_EQ(grid->Rows(), kFirstBlock);
  grid->SetCellText(0, 1, QStringLiteral("7"));
  driver.key(VK_END, TShiftState{ssCtrl});
  driver.pump();
  ASSERT_EQ(grid->Rows(), kNumberRecords);
  EXPECT_EQ(Formula(0), QStringLiteral("7"));
  for (int row : {500, 1500, kNumberRecords - 1}) EXPECT_EQ(Formula(row), Designed(row)) << row;
  EXPECT_EQ(grid->Cells(1500, 1)->GetDisplayText(), QStringLiteral("3002"));

  dataSet->Close();
  dataSet->Open();
  driver.pump();
  EXPECT_EQ(Formula(0), Designed(0));
  EXPECT_EQ(Formula(kFirstBlock - 1), Designed(kFirstBlock - 1));
}

// Scrolling on grows the body a block of records at a time; each growth lays the design into the
// rows it adds and leaves the rows there before as they are (a formula a program gave one record's
// row stays).
TEST_F(GridBindingDesign, GrowingLaysTheDesignIntoTheNewRowsOnly) {
  grid->SetCellText(10, 1, QStringLiteral("=A11*3"));
  int pages = 0;
  while (grid->Rows() == kFirstBlock && pages < 500) {
    driver.key(VK_NEXT);
    ++pages;
  }
  driver.pump();
  ASSERT_EQ(grid->Rows(), 2 * kFirstBlock);
  EXPECT_EQ(Formula(10), QStringLiteral("=A11*3"));
  EXPECT_EQ(grid->Cells(10, 1)->GetDisplayText(), QStringLiteral("33"));
  EXPECT_EQ(Formula(kFirstBlock - 1), Designed(kFirstBlock - 1));
  EXPECT_EQ(Formula(kFirstBlock), Designed(kFirstBlock));
  EXPECT_EQ(grid->Cells(2 * kFirstBlock - 1, 1)->GetDisplayText(), QString::number(4 * kFirstBlock));
}

// Typing over a record's designed formula is refused with a word to the user; the formula and its
// value stay. A program's SetCellText still writes the row.
TEST_F(GridBindingDesign, TypingOverADesignedFormulaIsRefused) {
  for (int row : {0, 4}) {
    SCOPED_TRACE(row);
    MessageBoxService().Reset();
    grid->SetFocusCell(row, 1);
    driver.type(QStringLiteral("7"));
    driver.pump();
    EXPECT_FALSE(grid->Editing());
    ASSERT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SDesignedFormulaCell));
    EXPECT_EQ(Formula(row), Designed(row));
    EXPECT_EQ(grid->Cells(row, 1)->GetDisplayText(), QString::number(2 * (row + 1)));
  }
}

// The same numbers with column B designed as "=A1*2" and column C without a design, into
// whose every record's row the program writes "=A1*3", "=A2*3", ...: a formula of one pattern,
// which the rows that the body grows by get too, as the design.
class GridBindingWrittenColumn : public GridBindingDesign {
 protected:
  GridBindingWrittenColumn() {
    dataSet->Close();
    grid->SetCols(3);  // a table made afresh
    grid->Columns(0)->SetFieldName(QStringLiteral("v"));
    grid->Cells(0, 1)->SetText(QStringLiteral("=A1*2"));
    dataSet->Open();
    driver.pump();
    for (int row = 0; row < grid->Rows(); ++row) grid->Cells(row, 2)->SetText(Written(row));
  }
  static QString Written(int Row) { return QStringLiteral("=A%1*3").arg(Row + 1); }
  // The body grew to Rows: the rows added show both formulas, and the form is saved.
  void ExpectGrownBy(int Rows) {
    ASSERT_EQ(grid->Rows(), Rows);
    for (int row : {kFirstBlock, Rows - 1}) {
      EXPECT_EQ(grid->Cells(row, 2)->Text(), Written(row)) << row;
      EXPECT_EQ(grid->Cells(row, 2)->GetDisplayText(), QString::number(3 * (row + 1))) << row;
      EXPECT_EQ(Formula(row), Designed(row)) << row;
    }
    EXPECT_NO_THROW(WriteBinaryProperties(*grid));
  }
};

TEST_F(GridBindingWrittenColumn, RowsFoundAtTheEndGetTheFormulaWrittenIntoEveryRecordsRow) {
  driver.key(VK_END, TShiftState{ssCtrl});
  driver.pump();
  ExpectGrownBy(kNumberRecords);
}

TEST_F(GridBindingWrittenColumn, RowsPagedToGetTheFormulaWrittenIntoEveryRecordsRow) {
  for (int pages = 0; grid->Rows() == kFirstBlock && pages < 500; ++pages) driver.key(VK_NEXT);
  driver.pump();
  ExpectGrownBy(2 * kFirstBlock);
}

// An order of three items: A the name, C the price, D the quantity, E an amount without a field,
// a title row and a footer row whose E sums the amounts above.
class BoundOrder : public BindingFixture {
 protected:
  BoundOrder() {
    Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, qty INTEGER)",
          "INSERT INTO items VALUES (1, 'pen', 2, 10), (2, 'ink', 3, 20), (3, 'pad', 4, 15)"});
    grid->SetOptions(grid->Options() | GridOptionBit(qgoAutoCalFormula));
    grid->SetRows(3);
    grid->SetCols(5);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    grid->Columns(0)->SetFieldName(QStringLiteral("name"));
    grid->Columns(2)->SetFieldName(QStringLiteral("price"));
    grid->Columns(3)->SetFieldName(QStringLiteral("qty"));
    grid->Cells(2, 4)->SetText(QStringLiteral("=Sum(Above)"));
    items = Open(QStringLiteral("items"));
    source = SourceOf(items);
    grid->SetDataSource(source);
    driver.pump();
  }
  // The program writes the amounts into the records' rows: Formula(row) in each.
  void WriteAmounts(const std::function<QString(int)>& Formula) {
    for (int row = 1; row <= 3; ++row) grid->Cells(row, 4)->SetText(Formula(row));
    grid->UpdateFormula(false);
  }
  QString Total() { return grid->Cells(grid->Rows() - 1, 4)->GetDisplayText(); }

  TSqlDataSet* items = nullptr;
  TDataSource* source = nullptr;
};

// Amounts of one pattern ("=C2*D2", "=C3*D3", ...) that a program wrote into the records' rows
// come back with the records after the form is saved, the grid unbound, the form loaded and the
// grid bound again: they are the body row's design from then on. So too when the rows were
// sorted by the price before (each formula follows its row).
TEST_F(BoundOrder, AmountsOfOnePatternComeBackAfterAFormReload) {
  WriteAmounts([](int Row) { return QStringLiteral("=C%1*D%1").arg(Row + 1); });
  for (const bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "sorted" : "in the table's order");
    if (sorted) {
      ASSERT_TRUE(grid->Sort(2, false));
    }
    ASSERT_EQ(Total(), QStringLiteral("140"));
    const std::vector<TBinaryProperty> saved = WriteBinaryProperties(*grid);
    grid->SetDataSource(nullptr);
    ReadBinaryProperties(*grid, saved);
    grid->SetDataSource(source);
    driver.pump();
    ASSERT_EQ(grid->Rows(), 5);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(grid->Cells(row, 4)->Text(), QStringLiteral("=C%1*D%1").arg(row + 1));
    EXPECT_EQ(grid->Cells(2, 4)->GetDisplayText(), QStringLiteral("60"));
    EXPECT_EQ(Total(), QStringLiteral("140"));
  }
}

// A document saved without the records' rows keeps the amounts as a form does: after the
// file is saved, the grid unbound, the file loaded and the grid bound again, the amounts come
// back with the records.
TEST_F(BoundOrder, AmountsOfOnePatternComeBackAfterAFileSavedWithoutTheRecords) {
  WriteAmounts([](int Row) { return QStringLiteral("=C%1*D%1").arg(Row + 1); });
  const QString file = folder.filePath(QStringLiteral("order.qld"));
  grid->SaveToFile(file, false);
  grid->SetDataSource(nullptr);
  grid->LoadFromFile(file);
  ASSERT_EQ(grid->Rows(), 2);
  grid->SetDataSource(source);
  driver.pump();
  ASSERT_EQ(grid->Rows(), 5);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(grid->Cells(row, 4)->Text(), QStringLiteral("=C%1*D%1").arg(row + 1));
  EXPECT_EQ(Total(), QStringLiteral("140"));
}

// Amounts of no one pattern cannot come back from the design: neither the form nor a document
// without the records' rows is saved, with a word that names the cells whose formulas would be
// lost; nothing is written and the grid keeps them.
TEST_F(BoundOrder, AmountsOfNoOnePatternRefuseEverySaveWithoutTheRecords) {
  WriteAmounts([](int Row) { return Row == 2 ? QStringLiteral("=C3+D3") : QStringLiteral("=C%1*D%1").arg(Row + 1); });
  ASSERT_EQ(Total(), QStringLiteral("103"));
  const QString file = folder.filePath(QStringLiteral("order.qld"));
  TMemoryStream stream;
  const struct {
    const char* save;
    std::function<void()> run;
  } saves[] = {
      {"the form", [&] { WriteBinaryProperties(*grid); }},
      {"a file", [&] { grid->SaveToFile(file, false); }},
      {"a stream", [&] { grid->SaveToStream(&stream, true, false); }},
  };
  for (const auto& s : saves) {
    SCOPED_TRACE(s.save);
    try {
      s.run();
      ADD_FAILURE() << "saved";
    } catch (const EQelError& E) {
      EXPECT_EQ(E.Message(), Format(LoadResString(SRecordRowFormulasLost), {QStringLiteral("E2, E3, E4")}));
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(grid->Cells(2, 4)->Text(), QStringLiteral("=C3+D3"));
    EXPECT_EQ(Total(), QStringLiteral("103"));
  }
}

// The designer is told which cells' formulas applying its design drops: every amount of no one
// pattern (applied anyway, they are gone), and none of amounts written then in one pattern,
// which come back as the design.
TEST_F(BoundOrder, TheDesignerIsToldOfTheAmountsItsDesignCannotGiveBack) {
  WriteAmounts([](int Row) { return Row == 2 ? QStringLiteral("=C3+D3") : QStringLiteral("=C%1*D%1").arg(Row + 1); });
  WideString dropped;
  ASSERT_TRUE(DesignWithOk(&dropped));
  EXPECT_EQ(dropped, QStringLiteral("E2, E3, E4"));
  EXPECT_EQ(grid->Cells(2, 4)->Text(), QString());
  WriteAmounts([](int Row) { return QStringLiteral("=C%1*D%1").arg(Row + 1); });
  ASSERT_TRUE(DesignWithOk(&dropped));
  EXPECT_EQ(dropped, QString());
  EXPECT_EQ(grid->Cells(2, 4)->Text(), QStringLiteral("=C3*D3"));
  EXPECT_EQ(Total(), QStringLiteral("140"));
}

}  // namespace
}  // namespace qel::testing
