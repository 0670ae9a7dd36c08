// A grid bound to orders whose customer_name is a lookup field over customers, on a database of
// the test's own (see tests/platform/data/TestDatabase.h): the cell's list editor drops the customers down and the one
// picked becomes the order's key.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/editing/PopupListBox.h"
#include "grid/view/QelGrids.h"
#include "platform/data/SqlExpr.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"
#include "tests/platform/data/TestDatabase.h"

namespace qel::testing {
namespace {

// Drives a grid bound to orders through keys and clicks, and checks that picking a customer by
// name stores that customer's id in the order. The fixture fills the database, opens both tables,
// adds the lookup field to orders and only then binds and shows the grid. Both tests find the cell
// through LookupCell, drop a list down, pick its third row and read the key from orders, once
// before Post and again after Post and Refresh. The first test goes through the cell's editor, the
// second through the list of the editing side with no editor open.
struct LookupGrid {
  Driver driver;
  TForm form{nullptr};
  QTemporaryDir dir;
  std::unique_ptr<TestDatabase> database = MakeTestDatabase(dir);
  TSqlConnection* connection = new TSqlConnection(&form);
  TSqlDataSet* customers = new TSqlDataSet(&form);
  TSqlDataSet* orders = new TSqlDataSet(&form);
  TDataSource* source = new TDataSource(&form);
  TQelGrid* grid = new TQelGrid(&form);
  TGridEditing editing{*grid};

  LookupGrid() {
    grid->SetNeighbours(&editing);
    database->Connect(*connection);
    // The one order refers to customer 2, so its lookup cell starts as Bob, index 1 in a list of
    // three. Picking the third row must turn the key from 2 into 3.
    for (const char* sql : {"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)",
                            "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')",
                            "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER)",
                            "INSERT INTO orders VALUES (10, 2)"})
      database->Exec(*connection, QString::fromLatin1(sql));
    for (auto [table, name] : {std::pair{customers, "customers"}, std::pair{orders, "orders"}}) {
      table->SetSQLConnection(connection);
      table->SetCommandText(QString::fromLatin1(name));
      table->Open();
    }
    // The field holds no data of its own: orders.customer is matched with customers.id and the
    // name found there is shown, so 2 reads Bob. It is described in full before SetDataSet
    // attaches it to orders.
    auto* lookup = new TWideStringField(orders);
    lookup->SetFieldName(QStringLiteral("customer_name"));
    lookup->SetFieldKind(fkLookup);
    lookup->SetLookupDataSet(customers);
    lookup->SetLookupKeyFields(QStringLiteral("id"));
    lookup->SetLookupResultField(QStringLiteral("name"));
    lookup->SetKeyFields(QStringLiteral("customer"));
    lookup->SetDataSet(orders);

    form.SetBounds(0, 0, 500, 400);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 300);
    grid->SetOptions(grid->Options() | qgoEditing);
    source->SetDataSet(orders);
    grid->SetDataSource(source);
    form.Show();
    driver.focus(grid);
    driver.pump();
  }
  // The grid position of the order's customer_name.
  TPoint LookupCell() {
    // Searches for the first record's cell, so the tests do not depend on how many title rows or
    // columns come before it. X is the column and Y the row, so callers pass cell.Y first to the
    // grid. {-1, -1} means not found, and both tests stop on it.
    for (int row = 0; row < grid->Rows(); ++row)
      for (int col = 0; col < grid->Cols(); ++col)
        if (grid->GetDBNo(row, col) == 0 && grid->ColumnField(col) == orders->FindField("customer_name"))
          return {col, row};
    return {-1, -1};
  }
  // editing is declared last and so is destroyed first, while the grid lives on with the form.
  // Without this call the grid would still point to it.
  ~LookupGrid() { grid->SetNeighbours(nullptr); }
};

TEST(LookupListTest, TheRecordPickedFromALookupCellsListWritesItsKey) {
  LookupGrid g;
  const TPoint cell = g.LookupCell();
  ASSERT_GE(cell.X, 0);
  g.grid->SetFocusCell(cell.Y, cell.X);
  g.driver.key(VK_F2);
  g.driver.pump();
  TInplaceEditorList* editor = g.editing.LineEditor();
  ASSERT_TRUE(editor && editor->LookupMode());
  EXPECT_EQ(editor->EditStyle(), esPickList);

  g.driver.key(VK_DOWN, {ssAlt});
  g.driver.pump();
  TPopupDataList* list = editor->DataList();
  ASSERT_TRUE(list && list->Visible());
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->ItemIndex(), 1);  // Bob, the order's customer now
  // The customer list is read without moving the customers' cursor.
  EXPECT_EQ(g.customers->RecNo(), 1);

  // The middle of the third row: with rows of 16 pixels this is 32 + 8 = 40, inside 32 to 47.
  const int third = list->ItemHeight() * 2 + list->ItemHeight() / 2;
  g.driver.move(list, 5, third);
  g.driver.click(list, 5, third);
  g.driver.pump();
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(g.orders->FieldByName("customer")->AsInteger(), 3);
  EXPECT_EQ(editor->Text(), QStringLiteral("Cy"));
  // The key was already 3 in the record being edited; after Post and Refresh it must come from the
  // table.
  g.orders->Post();
  g.orders->Refresh();
  EXPECT_EQ(g.orders->FieldByName("customer")->AsInteger(), 3);
}

// Without an editor: the in-cell button of the lookup column drops the grid's own list, and
// the record clicked gives the order its key; Esc closes the list and changes nothing.
TEST(LookupListTest, TheGridsOwnListPicksALookupKeyWithoutAnEditor) {
  LookupGrid g;
  const TPoint cell = g.LookupCell();
  ASSERT_GE(cell.X, 0);
  g.grid->Columns(cell.X)->SetCellType(ctCombo);
  g.grid->SetOptions(g.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  g.driver.pump();
  const auto clickButton = [&] {
    // The rectangle is taken anew at each click. The point lies half a scroll bar's width in from
    // the right edge, inside the button.
    const TRect r = g.grid->GetCellRect(cell.Y, cell.X);
    g.driver.click(g.grid, r.Right - g.grid->VertScrollBarWidth() / 2, r.Top + 3);
    g.driver.pump();
  };

  clickButton();
  TPopupDataList* list = g.editing.DataList();
  ASSERT_TRUE(list && list->Visible());
  EXPECT_FALSE(g.grid->Editing());
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->ItemIndex(), 1);  // Bob, the order's customer now
  // The pointer rests on the first row, Ann, when Esc comes, so a list that took the row under the
  // pointer would show up as key 1 instead of 2.
  g.driver.move(list, 5, 3);
  g.driver.key(VK_ESCAPE);
  g.driver.pump();
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(g.orders->FieldByName("customer")->AsInteger(), 2);
  EXPECT_EQ(g.orders->State(), dsBrowse);

  clickButton();
  ASSERT_TRUE(list->Visible());
  const int third = list->ItemHeight() * 2 + list->ItemHeight() / 2;
  g.driver.move(list, 5, third);
  g.driver.click(list, 5, third);
  g.driver.pump();
  EXPECT_FALSE(list->Visible());
  EXPECT_FALSE(g.grid->PopupListOpen());
  EXPECT_FALSE(g.grid->Editing());
  EXPECT_EQ(g.orders->FieldByName("customer")->AsInteger(), 3);
  EXPECT_EQ(g.grid->GetCellText(cell.Y, cell.X), QStringLiteral("Cy"));
  g.orders->Post();
  g.orders->Refresh();
  EXPECT_EQ(g.orders->FieldByName("customer")->AsInteger(), 3);
}

}  // namespace
}  // namespace qel::testing
