// Bad data met while the grid edits and posts, on a database of the test's own: letters typed into a numeric
// column, a text the database's column refuses, a database another connection holds locked and
// a connection lost. Nothing typed is lost: the grid tells the user of a refused post, and the
// same post goes through once the cause is gone.
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include "grid/model/QelColumn.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class BoundPostFailure : public BindingFixture {
 protected:
  BoundPostFailure() {
    Exec({"CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER, "
          "tag NUMBER CHECK (typeof(tag) IN ('integer', 'null')))",
          "INSERT INTO goods VALUES (1, 'A1', 5, 1)", "INSERT INTO goods VALUES (2, 'B2', 6, 2)"});
    goods = Bind(QStringLiteral("goods"));
    grid->SetOptions(grid->Options() | GridOptionBit(qgoEditing));
    grid->SetMoveDirEnter(mdNone);
    driver.focus(grid);
  }
  // Types Text into (Row, Col) through the line editor and commits it with Enter.
  void TypeInto(int Row, int Col, const QString& Text) {
    grid->SetFocusCell(Row, Col);
    driver.type(Text);
    driver.pump();
    driver.key(VK_RETURN);
    driver.pump();
  }
  TSqlDataSet* goods = nullptr;
};

// Characters that no number holds never reach an integer cell: the editor keeps the digits
// typed, and the record posts them.
TEST_F(BoundPostFailure, LettersTypedIntoANumberCellNeverReachItsField) {
  TypeInto(0, 2, QStringLiteral("x1-2"));
  EXPECT_EQ(goods->FieldByName(QStringLiteral("qty"))->AsString(), QStringLiteral("12"));
  grid->SetFocusCell(1, 2);
  EXPECT_EQ(MessageBoxes(), 0);
  EXPECT_EQ(goods->State(), dsBrowse);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT qty FROM goods ORDER BY id")), QStringLiteral("12\n6"));
  EXPECT_EQ(grid->GetCellText(0, 2), QStringLiteral("12"));
}

// A column that takes any text in the grid but only integers in the database: the post is
// refused with the database's message, the record keeps the text on its row in edit state, and
// the mended text posts.
TEST_F(BoundPostFailure, AValueOfTheWrongTypeIsKeptUntilMended) {
  TypeInto(0, 3, QStringLiteral("x1"));
  grid->SetFocusCell(1, 3);
  ASSERT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(goods->State(), dsEdit);
  EXPECT_EQ(grid->GetCellText(0, 3), QStringLiteral("x1"));
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT tag FROM goods WHERE id = 1")), QStringLiteral("1"));

  TypeInto(0, 3, QStringLiteral("11"));
  grid->SetFocusCell(1, 3);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT tag FROM goods WHERE id = 1")), QStringLiteral("11"));
}

// Another connection holds the table locked: the post fails with the database's message, the record
// stays in edit state with the typed text on its row, and posts once the lock is gone.
TEST_F(BoundPostFailure, ALockedDatabaseKeepsTheEditUntilItCanPost) {
  TSqlConnection locker(nullptr);
  database->Connect(locker);
  database->Lock(locker, connection, QStringLiteral("goods"));
  TypeInto(0, 1, QStringLiteral("Z9"));
  grid->SetFocusCell(1, 1);
  ASSERT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(goods->State(), dsEdit);
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("Z9"));

  locker.ExecuteDirect(QStringLiteral("COMMIT"));
  grid->SetFocusCell(1, 1);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(goods->State(), dsBrowse);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT code FROM goods WHERE id = 1")), QStringLiteral("Z9"));
}

// The same when a click on another record's row title takes the focus there: the refused post
// keeps the typed text on its record, the focus stays, and the user may go on once the lock is gone.
TEST_F(BoundPostFailure, ALockedDatabaseKeepsTheEditWhenARowTitleIsClicked) {
  grid->SetGridType(gtExcel);
  grid->SetOptions(grid->Options() | GridOptionBit(qgoMultiSelect) | GridOptionBit(qgoAutoSelectRow));
  const auto clickRowTitle = [&](int Row) {
    const TRect r = grid->GetCellRect(Row, 0);
    driver.click(grid->RowTitlePanel(), 5, (r.Top + r.Bottom) / 2 - grid->TitleHeight());
    driver.pump();
  };
  TSqlConnection locker(nullptr);
  database->Connect(locker);
  database->Lock(locker, connection, QStringLiteral("goods"));
  TypeInto(0, 1, QStringLiteral("Z9"));
  clickRowTitle(1);
  ASSERT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(goods->State(), dsEdit);
  EXPECT_EQ(goods->FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("Z9"));
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("Z9"));

  locker.ExecuteDirect(QStringLiteral("COMMIT"));
  clickRowTitle(1);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(goods->State(), dsBrowse);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT code FROM goods ORDER BY id")), QStringLiteral("Z9\nB2"));
  TypeInto(1, 1, QStringLiteral("Y8"));
  grid->SetFocusCell(0, 1);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT code FROM goods ORDER BY id")), QStringLiteral("Z9\nY8"));
}

// The connection went away while the record was edited: the post opens it again and goes
// through, with nothing to tell.
TEST_F(BoundPostFailure, APostReopensALostConnection) {
  TypeInto(0, 1, QStringLiteral("Z9"));
  QSqlDatabase::database(connection.ConnectionName(), false).close();
  ASSERT_FALSE(connection.Connected());
  grid->SetFocusCell(1, 1);
  EXPECT_EQ(MessageBoxes(), 0);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(goods->State(), dsBrowse);
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT code FROM goods WHERE id = 1")), QStringLiteral("Z9"));
}

}  // namespace
}  // namespace qel::testing
