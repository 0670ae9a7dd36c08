// A grid bound to an SQLite table, one body row per record, edited and filtered. Shown in the
// README and in docs/data-binding.md.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/data/DB.h"
#include "platform/data/SqlExpr.h"

namespace qel {
namespace {

void CreateItems(TSqlConnection& connection) {
  connection.ExecuteDirect(QStringLiteral(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, quantity INTEGER, price NUMERIC(10,2))"));
  connection.ExecuteDirect(QStringLiteral(
      "INSERT INTO items VALUES (1, 'Pen', 12, 8.5), (2, 'Ink', 30, 3.2), (3, 'Stapler', 4, 26)"));
}

TEST(GuideDataBinding, BindEditAndFilter) {
  const QTemporaryDir folder;
  TSqlConnection connection(nullptr);             // driver "QSQLITE" unless told otherwise
  connection.SetDatabaseName(folder.filePath(QStringLiteral("shop.sqlite")));
  CreateItems(connection);

  TSqlDataSet items(nullptr);
  items.SetSQLConnection(&connection);
  items.SetCommandText(QStringLiteral("items"));  // a table: its records can be edited
  items.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&items);

  TQelGrid grid(nullptr);
  grid.SetCols(3);
  grid.SetRows(2);                                // a title row and one footer row
  grid.SetTitleRows(1);
  grid.SetFooterRows(1);
  const char* fields[] = {"name", "quantity", "price"};
  for (int col = 0; col < 3; ++col) {
    grid.Columns(col)->SetFieldName(QString::fromLatin1(fields[col]));
    grid.Cells(0, col)->SetText(QString::fromLatin1(fields[col]));
  }
  grid.SetDataSource(&source);                    // one body row per record
  EXPECT_EQ(grid.GetCellText(2, 0), QStringLiteral("Ink"));

  grid.SetCellText(2, 1, QStringLiteral("36"));   // written to the record's field
  grid.PostDataSet();                             // and posted to the database

  TQelColumn& quantity = *grid.Columns(1);        // keep quantities of 20 or more
  quantity.SetCustomFilter(fcIsGreaterThanOrEqual, QStringLiteral("20"), true);
  quantity.SetFilterType(ftCustom);
  grid.DoFilter();
  EXPECT_FALSE(grid.RowVisible(1));               // Pen, 12: hidden
  EXPECT_TRUE(grid.RowVisible(2));                // Ink, 36: shown

  items.Refresh();
  items.First();
  items.Next();
  EXPECT_EQ(items.FieldByName(QStringLiteral("quantity"))->AsInteger(), 36);
  grid.SetDataSource(nullptr);                    // unbind before the data set goes
}

}  // namespace
}  // namespace qel
