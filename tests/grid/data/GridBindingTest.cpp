// The grid bound to SQLite tables: texts through fields, the row-to-record mapping, when writes
// reach the database, and the body following the data set.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class GridBinding : public BindingFixture {
 protected:
  // Three records over the field kinds; columns 0..7 follow the fields.
  TSqlDataSet* BindKinds() {
    MakeKinds();
    return Bind(QStringLiteral("kinds"));
  }
  void MakeKinds() {
    Exec({"CREATE TABLE kinds (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, price NUMERIC(10,2), "
          "flag BOOLEAN, day DATE, note MEMO, pic BLOB)",
          "INSERT INTO kinds VALUES (1, '苹果', 3, 2.5, TRUE, '2024-03-01', '红的', x'0102')",
          "INSERT INTO kinds VALUES (2, '梨', 7, 10, FALSE, '2024-03-02', '', NULL)",
          "INSERT INTO kinds VALUES (3, '桃', 1, 0.25, TRUE, '2024-03-03', NULL, NULL)"});
  }
};

TEST_F(GridBinding, FieldKindsReadAsTheirTexts) {
  BindKinds();
  ASSERT_EQ(grid->Cols(), 8);
  ASSERT_EQ(grid->Rows(), 3);
  struct Case { int row, col; const char* text; };
  for (const Case c : {Case{0, 1, "苹果"}, Case{1, 2, "7"}, Case{0, 3, "2.5"}, Case{0, 4, "True"},
                       Case{1, 4, "False"}, Case{2, 5, "2024-03-03"}, Case{0, 6, "红的"},
                       Case{2, 6, ""}, Case{0, 7, "(BLOB)"}}) {
    EXPECT_EQ(grid->GetCellText(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
  }
  EXPECT_EQ(grid->Columns(1)->Title()->Caption(), QStringLiteral("name"));
}

// Texts reach the field as its type takes them; a BLOB takes no text, and a record other than
// the current one is posted at once.
TEST_F(GridBinding, FieldKindsWrittenOrSkipped) {
  BindKinds();
  struct Case { int col; const char* text; const char* column; const char* stored; };
  for (const Case c : {Case{1, "香蕉", "name", "香蕉"}, Case{2, "12", "qty", "12"},
                       Case{3, "3.75", "price", "3.75"}, Case{4, "False", "CAST(flag AS INTEGER)", "0"},
                       Case{5, "2025-01-31", "day", "2025-01-31"}, Case{6, "绿的", "note", "绿的"},
                       Case{7, "abc", "hex(pic)", ""}}) {
    grid->SetCellText(2, c.col, QString::fromUtf8(c.text));
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT %1 FROM kinds WHERE id = 3").arg(QString::fromUtf8(c.column))),
              QString::fromUtf8(c.stored))
        << c.column;
  }
}

// A bound position without its own attributes takes its type from the field, its alignment from
// the column; BLOBs other than memos and fields that cannot be modified are read-only.
TEST_F(GridBinding, FieldKindsGiveCellTypeAndReadOnly) {
  TSqlDataSet* dataSet = BindKinds();
  dataSet->FieldByName(QStringLiteral("qty"))->SetReadOnly(true);
  grid->Columns(1)->SetAlignment(taRightJustify);
  struct Case { int col; TCellType type; bool readOnly; };
  for (const Case c : {Case{1, ctEdit, false}, Case{2, ctEdit, true}, Case{4, ctCheckBox, false},
                       Case{5, ctDate, false}, Case{6, ctEdit, false}, Case{7, ctEdit, true}}) {
    EXPECT_EQ(grid->GetDefaultCellType(1, c.col), c.type) << c.col;
    EXPECT_EQ(Binding().DataCellReadOnly(1, c.col), c.readOnly) << c.col;
  }
  EXPECT_EQ(grid->GetDefaultAlignment(1, 1), taRightJustify);
  grid->Columns(1)->SetValueChecked(QStringLiteral("苹果"));
  EXPECT_EQ(grid->GetDefaultCellType(1, 1), ctCheckBox);
  EXPECT_EQ(grid->GetDefaultCellType(1, 2), ctEdit) << "the column's checked texts are equal";
}

// A grid bound to a view shows each row's own values (a view has no rowid that names its rows),
// takes no typing, as a grid bound to a query does, and sorts its rows without writing.
TEST_F(GridBinding, AViewShowsEachRowsValuesAndTakesNoTyping) {
  MakeKinds();
  Exec({"CREATE VIEW kinds_view AS SELECT name, qty * 2 AS twice FROM kinds ORDER BY id"});
  Bind(QStringLiteral("kinds_view"));
  ASSERT_EQ(grid->Rows(), 3);
  ASSERT_EQ(grid->Cols(), 2);
  const auto shown = [&] {
    QStringList rows;
    for (int row = 0; row < grid->Rows(); ++row) rows << grid->GetCellText(row, 0) + u' ' + grid->GetCellText(row, 1);
    return rows.join(u',');
  };
  EXPECT_EQ(shown(), QStringLiteral("苹果 6,梨 14,桃 2"));
  EXPECT_TRUE(Binding().DataCellReadOnly(1, 0));
  grid->SetCellText(1, 0, QStringLiteral("香蕉"));
  EXPECT_EQ(shown(), QStringLiteral("苹果 6,梨 14,桃 2"));
  EXPECT_TRUE(grid->Sort(1, true));
  EXPECT_EQ(shown(), QStringLiteral("桃 2,苹果 6,梨 14"));
  EXPECT_EQ(MessageBoxes(), 0);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM kinds ORDER BY id")), QStringLiteral("苹果\n梨\n桃"));
}

// Check boxes and radio items read the record their row shows, not the current one.
TEST_F(GridBinding, CheckedAndItemIndexReadTheRowsRecord) {
  BindKinds();
  grid->Columns(2)->SetCellType(ctRadioButton);
  for (int i = 0; i < 10; ++i) grid->Columns(2)->Items()->Add(QString::number(i));
  for (int row : {0, 1, 2}) {
    grid->Cells(row, 2)->Items();  // the cell's own list, taken from the column
    EXPECT_EQ(grid->Cells(row, 4)->Checked(), row != 1) << row;
    EXPECT_EQ(grid->Cells(row, 2)->ItemIndex(), (QList<int>{3, 7, 1}[row])) << row;
  }
  grid->Cells(1, 4)->SetChecked(true);
  grid->Cells(2, 2)->SetItemIndex(5);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT CAST(flag AS INTEGER), qty FROM kinds WHERE id IN (2, 3)")),
            QStringLiteral("1|7\n1|5"));
}

}  // namespace
}  // namespace qel::testing
