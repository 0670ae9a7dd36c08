// The body following the data set: rows mapped to records between title and footer rows, the
// row count, the columns built from the fields, and record movement.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class GridBindingRows : public BindingFixture {
 protected:
  GridBindingRows() {
    Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)",
          "INSERT INTO items VALUES (1, 'a', 10)", "INSERT INTO items VALUES (2, 'b', 20)",
          "INSERT INTO items VALUES (3, 'c', 30)"});
  }
  // Columns named by hand, one title row and one footer row around the body.
  TSqlDataSet* BindFramed() {
    grid->SetRows(4);
    grid->SetCols(3);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    grid->Cells(0, 1)->SetText(QStringLiteral("名称"));
    grid->Cells(3, 1)->SetText(QStringLiteral("合计"));
    grid->Columns(1)->SetFieldName(QStringLiteral("name"));
    grid->Columns(2)->SetFieldName(QStringLiteral("qty"));
    return Bind(QStringLiteral("items"));
  }
  // The body as grouping laid it out: "[key" a header, the quantity of a record row, "]" a
  // group footer, "=" the grand total.
  QString GroupedBody(int QtyCol) {
    QStringList rows;
    for (int r = grid->TitleRows(); r <= grid->Rows() - grid->FooterRows() - 1; ++r) {
      int flags = 0, group = 0;
      switch (grid->RowType(r, flags, group)) {
        case 1: rows << QStringLiteral("[") + grid->GetCellText(r, 0); break;
        case 2: rows << QStringLiteral("]"); break;
        case 3: rows << QStringLiteral("="); break;
        default: rows << grid->GetCellText(r, QtyCol);
      }
    }
    return rows.join(u' ');
  }
  // The names of the records the body rows show (grouping may have moved their column to the
  // front), in the order of their names.
  QString RecordsShown() {
    const int col = grid->Columns(0)->FieldName() == QStringLiteral("name") ? 0 : 1;
    QStringList names;
    for (int r = 0; r < grid->Rows(); ++r)
      if (grid->GetDBNo(r, col) >= 0) names << grid->GetCellText(r, col);
    names.sort();
    return names.join(u' ');
  }
  // A grid in place of the fixture's, as it stood before anything was done to it.
  void NewGrid() {
    delete grid;
    grid = new TQelGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 600, 400);
    driver.pump();
  }
  int RowOfQty(int QtyCol, const QString& Qty) {
    for (int r = 0; r < grid->Rows(); ++r)
      if (grid->GetDBNo(r, QtyCol) >= 0 && grid->GetCellText(r, QtyCol) == Qty) return r;
    return -1;
  }
};

TEST_F(GridBindingRows, BodyRowsShowTheRecordsBetweenTitleAndFooter) {
  TSqlDataSet* dataSet = BindFramed();
  ASSERT_EQ(grid->Rows(), 5);
  struct Case { int row, col, record; };
  for (const Case c : {Case{0, 1, -1}, Case{1, 1, 0}, Case{3, 2, 2}, Case{4, 1, -1}, Case{2, 0, -1}}) {
    EXPECT_EQ(grid->GetDBNo(c.row, c.col), c.record) << c.row << "," << c.col;
  }
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("名称"));
  EXPECT_EQ(grid->GetCellText(2, 1), QStringLiteral("b"));
  EXPECT_EQ(grid->GetCellText(4, 1), QStringLiteral("合计"));

  // An insert counts as one more record: the new row is a record row.
  dataSet->Append();
  ASSERT_EQ(grid->Rows(), 6);
  EXPECT_EQ(grid->GetDBNo(4, 1), 3);
  EXPECT_EQ(grid->Row(), 4);
  EXPECT_EQ(grid->GetCellText(5, 1), QStringLiteral("合计"));
  dataSet->Cancel();
  EXPECT_EQ(grid->Rows(), 5);
}

TEST_F(GridBindingRows, ReorderedRowsKeepTheirRecords) {
  BindFramed();
  grid->Sort(2, false);
  struct Case { int row; int record; const char* text; };
  for (const Case c : {Case{1, 2, "c"}, Case{2, 1, "b"}, Case{3, 0, "a"}}) {
    EXPECT_EQ(grid->GetDBNo(c.row, 1), c.record) << c.row;
    EXPECT_EQ(grid->GetCellText(c.row, 1), QString::fromUtf8(c.text)) << c.row;
    EXPECT_EQ(Binding().GetRowByActiveRecord(c.record), c.row);
  }
  // No row shows the record: the current row is the safe answer.
  EXPECT_EQ(Binding().GetRowByActiveRecord(7), grid->Row());
}

TEST_F(GridBindingRows, MovingTheCurrentCellMovesTheDataSet) {
  TSqlDataSet* dataSet = BindFramed();
  grid->SetFocusCell(3, 1);
  EXPECT_EQ(dataSet->RecNo(), 3);
  dataSet->First();
  EXPECT_EQ(grid->Row(), 1) << "the grid follows the data set's scrolling";
}

// A record other than the current one is written and posted at once; the current record keeps
// its own pending edit.
TEST_F(GridBindingRows, WriteToAnotherRecordIsPostedAtOnce) {
  TSqlDataSet* dataSet = BindFramed();
  grid->SetFocusCell(1, 1);
  grid->SetCellText(1, 1, QStringLiteral("aa"));
  ASSERT_EQ(dataSet->State(), dsEdit);
  grid->SetCellText(3, 1, QStringLiteral("cc"));
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM items ORDER BY id")), QStringLiteral("aa\nb\ncc"));
  EXPECT_EQ(dataSet->RecNo(), 1);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->GetCellText(3, 1), QStringLiteral("cc"));

  grid->SetCellText(2, 2, QStringLiteral("21"));
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT qty FROM items WHERE id = 2")), QStringLiteral("21"));
  EXPECT_EQ(dataSet->State(), dsBrowse);
}

// Writing a number with the text it already shows assigns nothing.
TEST_F(GridBindingRows, NumberWrittenWithItsOwnTextIsNotAssigned) {
  TSqlDataSet* dataSet = BindFramed();
  grid->SetCellText(1, 2, QStringLiteral("10"));
  EXPECT_FALSE(dataSet->Modified());
  grid->SetCellText(1, 2, QStringLiteral("11"));
  EXPECT_TRUE(dataSet->Modified());
}

// An edit committed while the data set browses waits in the link; the framework asks for it
// when the record is posted, and moving to another record posts it with its record.
TEST_F(GridBindingRows, EditCommittedWhileBrowsingReachesItsRecord) {
  for (const bool byMove : {false, true}) {
    SCOPED_TRACE(byMove ? "moved away" : "posted");
    Exec({"UPDATE items SET name = 'b' WHERE id = 2"});
    grid->SetDataSource(nullptr);
    TSqlDataSet* dataSet = BindFramed();
    grid->SetMoveDirEnter(mdNone);  // Enter closes the editor in place
    driver.focus(grid);
    grid->SetFocusCell(2, 1);
    driver.type(QStringLiteral("x"));
    driver.pump();
    ASSERT_TRUE(grid->Editing());
    ASSERT_EQ(dataSet->State(), dsEdit);
    dataSet->Cancel();
    driver.key(VK_RETURN);
    driver.pump();
    EXPECT_TRUE(Binding().DataLink()->Modified);
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM items WHERE id = 2")), QStringLiteral("b"));
    if (byMove) {
      grid->SetFocusCell(3, 1);
      EXPECT_EQ(dataSet->RecNo(), 3);
    } else {
      dataSet->Edit();
      dataSet->Post();
    }
    EXPECT_FALSE(Binding().DataLink()->Modified);
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM items ORDER BY id")), QStringLiteral("a\nx\nc"));
  }
}

// Grouping the body of a bound grid by a bound column: the records keep their rows through the
// group rows, an edit posted keeps the grouping (the record count stays), and cancelling the
// grouping leaves the records in their grouped order.
TEST_F(GridBindingRows, GroupingTheBodyKeepsEveryRowOnItsRecord) {
  Exec({"INSERT INTO items VALUES (4, 'a', 40)", "INSERT INTO items VALUES (5, 'b', 50)"});
  TSqlDataSet* dataSet = BindFramed();
  ASSERT_EQ(grid->Rows(), 7);
  ASSERT_TRUE(grid->Group(QStringLiteral("1"), -1, true));
  // The key column moved to the front with its title; the quantities stay in column 2.
  EXPECT_EQ(grid->GetCellText(0, 0), QStringLiteral("名称"));
  EXPECT_EQ(GroupedBody(2), QStringLiteral("[a 10 40 ] [b 20 50 ] [c 30 ] ="));
  EXPECT_EQ(grid->GetCellText(grid->Rows() - 1, 0), QStringLiteral("合计"));
  EXPECT_EQ(Binding().RealRows(), 7);

  const int row = RowOfQty(2, QStringLiteral("40"));
  ASSERT_GT(row, 0);
  grid->SetFocusCell(row, 2);
  EXPECT_EQ(dataSet->RecNo(), 4);
  grid->SetCellText(row, 2, QStringLiteral("44"));
  dataSet->Post();
  EXPECT_TRUE(grid->Grouped());
  EXPECT_EQ(GroupedBody(2), QStringLiteral("[a 10 44 ] [b 20 50 ] [c 30 ] ="));
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT qty FROM items WHERE id = 4")), QStringLiteral("44"));

  grid->CancelGroup();
  EXPECT_EQ(grid->Rows(), 7);
  EXPECT_EQ(GroupedBody(2), QStringLiteral("10 44 20 50 30"));
  EXPECT_EQ(grid->GetCellText(grid->Rows() - 1, 0), QStringLiteral("合计"));
}

// A bound body with a designed amount (twice the quantity of its own row) and its total below:
// through grouping, regrouping and cancelling, each record's row reads its own quantity and
// the total every record.
TEST_F(GridBindingRows, GroupingKeepsEachDesignedAmountOnItsOwnRow) {
  Exec({"INSERT INTO items VALUES (4, 'a', 40)", "INSERT INTO items VALUES (5, 'b', 50)"});
  grid->SetOptions(grid->Options() | GridOptionBit(qgoAutoCalFormula));
  grid->SetRows(4);
  grid->SetCols(4);
  grid->SetTitleRows(1);
  grid->SetFooterRows(1);
  grid->Columns(1)->SetFieldName(QStringLiteral("name"));
  grid->Columns(2)->SetFieldName(QStringLiteral("qty"));
  grid->Cells(1, 3)->SetText(QStringLiteral("=C2*2"));
  grid->Cells(3, 3)->SetText(QStringLiteral("=Sum(Above)"));
  Bind(QStringLiteral("items"));
  driver.pump();
  ASSERT_EQ(grid->Rows(), 7);
  const auto expectOwnAmounts = [&] {
    int records = 0;
    for (int r = 0; r < grid->Rows(); ++r) {
      if (grid->GetDBNo(r, 2) < 0) continue;
      ++records;
      EXPECT_EQ(grid->Cells(r, 3)->Text(), QStringLiteral("=C%1*2").arg(r + 1));
      EXPECT_EQ(grid->Cells(r, 3)->GetDisplayText(), QString::number(2 * grid->GetCellText(r, 2).toInt())) << r;
    }
    EXPECT_EQ(records, 5);
    EXPECT_EQ(grid->Cells(grid->Rows() - 1, 3)->GetDisplayText(), QStringLiteral("300"));
  };
  expectOwnAmounts();
  ASSERT_TRUE(grid->Group(QStringLiteral("1"), 2, false));
  expectOwnAmounts();
  grid->ReGroup();
  expectOwnAmounts();
  grid->CancelGroup();
  EXPECT_EQ(grid->Rows(), 7);
  expectOwnAmounts();
}

// A record being inserted below the last one (as Down there starts it), left empty or given a
// name: sorting, filtering or grouping first drops the empty one and posts the named one, so
// that every record's row shows its record, and a value written into a row reaches its record.
TEST_F(GridBindingRows, LayingOutTheRowsAnewEndsAnInsertFirst) {
  const struct {
    const char* how;
    std::function<bool()> layOut;
  } layouts[] = {
      {"sorted", [&] { return grid->Sort(2, false); }},
      {"filtered", [&] {
         grid->Columns(1)->SetFilterType(ftNonBlanks);
         grid->DoFilter();
         return true;
       }},
      {"grouped", [&] { return grid->Group(QStringLiteral("1"), -1, true); }},
  };
  for (const auto& l : layouts) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(l.how) + (named ? ", the insert named" : ", the insert empty"));
      Exec({"DELETE FROM items WHERE id > 3", "UPDATE items SET qty = 20 WHERE id = 2"});
      NewGrid();
      TSqlDataSet* dataSet = BindFramed();
      grid->SetFocusCell(3, 1);
      dataSet->Append();
      ASSERT_EQ(grid->Rows(), 6);
      if (named) grid->SetCellText(4, 1, QStringLiteral("d"));
      ASSERT_TRUE(l.layOut());
      EXPECT_EQ(dataSet->State(), dsBrowse);
      const QString names = named ? QStringLiteral("a b c d") : QStringLiteral("a b c");
      EXPECT_EQ(RecordsShown(), names);
      EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM items ORDER BY id")), QString(names).replace(u' ', u'\n'));
      const int row = RowOfQty(2, QStringLiteral("20"));
      ASSERT_GT(row, 0);
      grid->SetCellText(row, 2, QStringLiteral("21"));
      grid->PostDataSet();
      EXPECT_EQ(ReadBack(QStringLiteral("SELECT qty FROM items WHERE id = 2")), QStringLiteral("21"));
      EXPECT_EQ(MessageBoxes(), 0);
    }
  }
}

// Each column takes the field its name finds, also one the data set gained after binding;
// a name the data set lacks leaves its column unbound.
TEST_F(GridBindingRows, UpdateFieldsBindsEachColumnByItsName) {
  TSqlDataSet* dataSet = BindFramed();
  grid->Columns(0)->SetFieldName(QStringLiteral("label"));
  ASSERT_EQ(grid->Columns(0)->Field(), nullptr);
  auto* label = new TWideStringField(dataSet);
  label->SetFieldName(QStringLiteral("label"));
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(dataSet);
  grid->Columns(2)->SetFieldName(QStringLiteral("amount"));
  grid->UpdateFields();
  EXPECT_EQ(grid->Columns(0)->Field(), label);
  EXPECT_EQ(grid->Columns(1)->Field(), dataSet->FindField(QStringLiteral("name")));
  EXPECT_EQ(grid->Columns(2)->Field(), nullptr);
}

}  // namespace
}  // namespace qel::testing
