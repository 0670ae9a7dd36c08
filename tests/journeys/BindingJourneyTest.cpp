// A grid bound to a table of a database of the test's own (an SQLite file here; the same
// journeys run on the tests' PostgreSQL server in a program of their own) as an application
// binds it: before its window shows.
#include <QTemporaryDir>

#include "JourneyWindow.h"
#include "foundation/QelConsts.h"
#include "grid/model/QelColumn.h"
#include "platform/data/SqlExpr.h"
#include "platform/services/MessageBoxes.h"
#include "tests/foundation/QtPrinters.h"
#include "tests/platform/data/TestDatabase.h"

namespace qel::journeys {
namespace {

// A table, open in a data set with its data source.
struct Table {
  explicit Table(const QStringList& Statements) {
    database->Connect(connection);
    for (const QString& statement : Statements) database->Exec(connection, statement);
    table.SetSQLConnection(&connection);
    table.SetCommandText(QStringLiteral("goods"));
    table.Open();
    source.SetDataSet(&table);
  }
  // What the database's own command-line client reads: a row a line, the columns parted by '|'.
  QString ReadBack(const QString& Select) { return database->ReadBack(Select); }

  QTemporaryDir folder;
  std::unique_ptr<testing::TestDatabase> database = testing::MakeTestDatabase(folder);
  TSqlConnection connection{nullptr};
  TSqlDataSet table{nullptr};
  TDataSource source{nullptr};
};

// Five goods.
struct Goods : Table {
  Goods()
      : Table({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER)"),
               QStringLiteral("INSERT INTO goods VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7), (4, 'D4', 8), (5, 'E5', 9)")}) {}
};

TEST(BindingJourney, AGridBoundBeforeItShowsHasARowPerRecordAndTypingReachesTheTable) {
  Goods goods;
  // The window as an application builds it, bound before it is shown.
  QMainWindow window;
  auto* host = new TQelHostWidget;
  host->setFixedSize(480, 320);
  auto* grid = new TQelGrid(nullptr);  // the host frees it
  host->SetControl(grid);
  window.setCentralWidget(host);
  grid->SetOptions(grid->Options() | GridOptionBit(qgoEditing));
  grid->SetFooterRows(1);
  grid->SetCols(2);
  grid->Columns(0)->SetFieldName(QStringLiteral("code"));
  grid->Columns(1)->SetFieldName(QStringLiteral("qty"));
  grid->SetDataSource(&goods.source);
  ASSERT_EQ(grid->Rows(), 5 + 1) << "one row per record before the window shows";
  // The application writes the total under the records by the rows it finds.
  const int footer = grid->Rows() - 1;
  grid->Cells(footer, 1)->SetText(QStringLiteral("=SUM(B1:B%1)").arg(footer));

  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  JourneyWindow::settle();
  ASSERT_EQ(grid->Rows(), 5 + 1);
  EXPECT_EQ(grid->GetCellText(4, 0), QStringLiteral("E5"));
  EXPECT_EQ(grid->Cells(footer, 1)->GetDisplayText(), QStringLiteral("35"));

  // Click B2's code, type over it, and go down to the next record by the keyboard.
  const TRect cell = grid->GetCellRect(1, 0);
  const TPoint screen = grid->ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
  QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, host->mapFromGlobal(QPoint(screen.X, screen.Y)));
  JourneyWindow::pause();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z9"));
  JourneyWindow::settle();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  JourneyWindow::settle();

  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Col(), 0);
  EXPECT_EQ(grid->GetCellText(1, 0), QStringLiteral("Z9"));
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT code FROM goods ORDER BY id")), QStringLiteral("A1\nZ9\nC3\nD4\nE5"));
}

// A column without a field designed as "=B1*2" before binding: every record's row works it out
// for its record. A person who clicks such a cell and types "7" and Enter is told the value
// comes from the design; the row keeps its formula and value, and Enter goes on down as ever.
TEST(BindingJourney, TypingOverARecordsDesignedFormulaIsRefusedAndKeepsIt) {
  Goods goods;
  MessageBoxService().Reset();
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  grid.SetOptions(grid.Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoAutoCalFormula));
  grid.SetRows(1);
  grid.SetCols(3);
  grid.Columns(0)->SetFieldName(QStringLiteral("code"));
  grid.Columns(1)->SetFieldName(QStringLiteral("qty"));
  grid.Cells(0, 2)->SetText(QStringLiteral("=B1*2"));
  grid.SetDataSource(&goods.source);
  JourneyWindow::settle();
  ASSERT_EQ(grid.Rows(), 5);
  for (const int row : {0, 4}) {
    SCOPED_TRACE(row);
    MessageBoxService().Reset();
    w.clickCell(row, 2);
    w.type(QStringLiteral("7"));
    w.key(Qt::Key_Return);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SDesignedFormulaCell));
    EXPECT_EQ(grid.Cells(row, 2)->Text(), QStringLiteral("=B%1*2").arg(row + 1));
    EXPECT_EQ(grid.Cells(row, 2)->GetDisplayText(), QString::number(2 * (5 + row)));
  }
  EXPECT_EQ(grid.Row(), 4);
  MessageBoxService().Reset();
}

// Goods 1..Count, each of quantity ten times its number.
struct Numbered : Table {
  explicit Numbered(int Count)
      : Table({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, qty INTEGER, code TEXT)"),
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO goods SELECT i, i * 10, 'G' || i FROM n")
                   .arg(Count)}) {}
};

// Column A shows the quantity, B no field (plain, or designed as "=A1*2"), C the code.
void BindAcrossAnUnboundColumn(TQelGrid& Grid, Table& Goods, bool DesignedB) {
  Grid.SetOptions(Grid.Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoAutoCalFormula));
  Grid.SetRows(1);
  Grid.SetCols(3);
  Grid.Columns(0)->SetFieldName(QStringLiteral("qty"));
  Grid.Columns(2)->SetFieldName(QStringLiteral("code"));
  if (DesignedB) Grid.Cells(0, 1)->SetText(QStringLiteral("=A1*2"));
  Grid.SetDataSource(&Goods.source);
  JourneyWindow::settle();
}

// From A of the row above, through B (no field) down to the row, and Left back to its A: what
// is typed there goes into the row's own record.
void TypeIntoARowReachedThroughB(JourneyWindow& W, int Row, Qt::Key Down) {
  W.clickCell(Row - 1, 0);
  W.key(Qt::Key_Right);
  W.key(Down);
  W.key(Qt::Key_Left);
  ASSERT_EQ(W.grid().Row(), Row);
  ASSERT_EQ(W.grid().Col(), 0);
  W.type(QStringLiteral("4242"));
}

struct TypedRowCase {
  const char* what;
  int records;
  bool designedB;
  int row;
  Qt::Key down;
};

TEST(BindingJourney, AValueTypedInARowReachedThroughAColumnWithoutAFieldGoesToThatRowsRecord) {
  const TypedRowCase cases[] = {
      {"a fresh grid of 40 records, B plain, Down", 40, false, 3, Qt::Key_Down},
      {"40 records, B designed, Enter", 40, true, 9, Qt::Key_Return},
      {"40,000 records, B designed, Down", 40000, true, 10, Qt::Key_Down},
  };
  for (const TypedRowCase& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService().Reset();
    Numbered goods(c.records);
    JourneyWindow w;
    BindAcrossAnUnboundColumn(w.grid(), goods, c.designedB);
    TypeIntoARowReachedThroughB(w, c.row, c.down);
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.grid().Row(), c.row + 1);
    EXPECT_TRUE(MessageBoxService().Log().empty());
    EXPECT_EQ(w.grid().GetCellText(c.row - 1, 0), QString::number(10 * c.row));
    EXPECT_EQ(w.grid().GetCellText(c.row, 0), QStringLiteral("4242"));
    const QString select = QStringLiteral("SELECT qty FROM goods WHERE id IN (%1, %2) ORDER BY id").arg(c.row).arg(c.row + 1);
    EXPECT_EQ(goods.ReadBack(select), QStringLiteral("%1\n4242").arg(10 * c.row));
  }
}

// Ctrl+End in a grid bound to 5,000 records whose column B doubles each quantity: the rows on
// the way show their doubles as the person goes back up, and a quantity typed into the last
// record doubles in its row.
TEST(BindingJourney, GoingToTheEndOfManyRecordsShowsEachRowsDesignedFormula) {
  MessageBoxService().Reset();
  Numbered goods(5000);
  JourneyWindow w;
  BindAcrossAnUnboundColumn(w.grid(), goods, true);
  TQelGrid& g = w.grid();
  w.clickCell(0, 0);
  w.key(Qt::Key_Escape);  // the click opened the cell's editor
  w.key(Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(g.Rows(), 5000);
  ASSERT_EQ(g.LastVisibleRow(), 4999);
  EXPECT_EQ(g.Cells(4999, 1)->GetDisplayText(), QStringLiteral("100000"));
  w.key(Qt::Key_PageUp);
  w.key(Qt::Key_PageUp);
  for (int row = g.TopRow(); row <= g.LastVisibleRow(); ++row)
    EXPECT_EQ(g.Cells(row, 1)->GetDisplayText(), QString::number(20 * (row + 1)));
  w.key(Qt::Key_End, Qt::ControlModifier);
  w.clickCell(4999, 0);
  w.key(Qt::Key_Escape);
  ASSERT_EQ(g.Row(), 4999);
  w.type(QStringLiteral("7"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(g.Cells(4999, 1)->GetDisplayText(), QStringLiteral("14"));
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT qty FROM goods WHERE id = 5000")), QStringLiteral("7"));
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

// Down on the last of five goods starts a new record, whose blank row shows above the footer.
// The application then saves its document with the records: the save ends the new record first,
// as a sort does, so that the blank row goes from the grid and the document, loaded into a grid
// beside it, shows the five goods right above the footer.
TEST(BindingJourney, ADocumentSavedWhileANewRecordStandsEmptyHoldsNoBlankRow) {
  MessageBoxService().Reset();
  Goods goods;
  JourneyWindow w(2, 320, 240);
  TQelGrid& g = w.grid();
  g.SetOptions(g.Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoCanAppend));
  g.SetFooterRows(1);
  g.SetCols(2);
  g.Columns(0)->SetFieldName(QStringLiteral("code"));
  g.Columns(1)->SetFieldName(QStringLiteral("qty"));
  g.SetDataSource(&goods.source);
  g.Cells(g.Rows() - 1, 0)->SetText(QStringLiteral("total"));
  JourneyWindow::settle();
  ASSERT_EQ(g.Rows(), 5 + 1);

  w.clickCell(4, 0);
  w.key(Qt::Key_Escape);  // the click opened the cell's editor
  w.key(Qt::Key_Down);
  ASSERT_EQ(g.Rows(), 5 + 1 + 1) << "a new record below the last one";
  EXPECT_EQ(g.CellDisplayText(5, 0), QString());
  EXPECT_EQ(g.CellDisplayText(6, 0), QStringLiteral("total"));

  const QString document = goods.folder.filePath(QStringLiteral("goods.qld"));
  g.SaveToFile(document, true);
  JourneyWindow::settle();
  EXPECT_TRUE(MessageBoxService().Log().empty());
  EXPECT_EQ(g.Rows(), 5 + 1);
  EXPECT_EQ(g.CellDisplayText(5, 0), QStringLiteral("total"));
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT COUNT(*) FROM goods")), QStringLiteral("5"));

  TQelGrid& loaded = w.grid(1);
  loaded.LoadFromFile(document);
  JourneyWindow::settle();
  ASSERT_EQ(loaded.Rows(), 5 + 1);
  ASSERT_GE(loaded.LastVisibleRow(), 5);
  EXPECT_EQ(loaded.CellDisplayText(4, 0), QStringLiteral("E5"));
  EXPECT_EQ(loaded.CellDisplayText(5, 0), QStringLiteral("total"));
}

// Goods 1..Count, each with a quantity of 1 to 7 and a price of 2 to 6.
struct Priced : Table {
  explicit Priced(int Count)
      : Table({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, qty INTEGER, price INTEGER)"),
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO goods SELECT i, i % 7 + 1, i % 5 + 2 FROM n")
                   .arg(Count)}) {}
};

struct SortBesideANewRecordCase {
  const char* what;
  bool designedAmount;  // C designed as "=A2*B2", else C without a field or formula
  int sortCol;
  const char* typedIntoNewRecord;  // empty: nothing typed there
};

// A spreadsheet-looking grid of 3,000 priced goods under a title row: A the quantity, B the price,
// C the amount, D the id. At the end of the records Down starts a new record; a click on a column
// title then sorts. The sort first drops the new record when nothing was typed into it, and posts
// it when something was; every record's row then shows its record, and a quantity typed into a
// row reaches that row's record.
TEST(BindingJourney, SortingBesideANewRecordShowsEveryRecordAndTakesWhatIsTyped) {
  const SortBesideANewRecordCase cases[] = {
      {"amounts designed, sorted by the amount, the new record empty", true, 2, ""},
      {"no amounts, sorted by the quantity, the new record empty", false, 0, ""},
      {"amounts designed, sorted by the quantity, 5 typed into the new record", true, 0, "5"},
  };
  constexpr int kRecords = 3000;
  for (const SortBesideANewRecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService().Reset();
    Priced goods(kRecords);
    JourneyWindow w;
    TQelGrid& g = w.grid();
    g.SetGridType(gtExcel);
    g.SetOptions(g.Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoCanAppend) | GridOptionBit(qgoSorting) |
                 GridOptionBit(qgoAutoCalFormula));
    g.SetRows(2);
    g.SetCols(4);
    g.SetTitleRows(1);
    const char* fields[] = {"qty", "price", "", "id"};
    for (int col = 0; col < 4; ++col) {
      g.Columns(col)->SetFieldName(QString::fromLatin1(fields[col]));
      g.Cells(0, col)->SetText(col == 2 ? QStringLiteral("amount") : QString::fromLatin1(fields[col]));
    }
    if (c.designedAmount) g.Cells(1, 2)->SetText(QStringLiteral("=A2*B2"));
    g.SetDataSource(&goods.source);
    JourneyWindow::settle();

    w.clickCell(1, 0);
    w.key(Qt::Key_Escape);  // the click opened the cell's editor
    w.key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(g.Rows(), 1 + kRecords);
    // The last record's row stands at the foot of the view, partly under its edge: a person
    // clicks the part that shows.
    const TRect last = g.GetCellRect(kRecords, 0);
    w.click(w.hostPoint({(last.Left + last.Right) / 2, last.Top + 3}));
    w.key(Qt::Key_Escape);
    ASSERT_EQ(g.Row(), kRecords);
    w.key(Qt::Key_Down);
    ASSERT_EQ(g.Rows(), 1 + kRecords + 1) << "a new record below the last one";
    ASSERT_EQ(g.Row(), kRecords + 1);
    const QString typed = QString::fromLatin1(c.typedIntoNewRecord);
    if (!typed.isEmpty()) w.type(typed);

    w.clickColumnTitle(c.sortCol);
    ASSERT_EQ(g.SortColumn(), c.sortCol);
    const int records = kRecords + (typed.isEmpty() ? 0 : 1);
    EXPECT_EQ(g.Rows(), 1 + records);
    EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT COUNT(*) FROM goods")), QString::number(records));
    w.key(Qt::Key_Home);  // the view back to the top
    ASSERT_EQ(g.TopRow(), 0);
    for (int row = 1; row <= g.LastVisibleRow(); ++row) {
      SCOPED_TRACE(row);
      const QString qty = g.CellDisplayText(row, 0), price = g.CellDisplayText(row, 1);
      EXPECT_FALSE(qty.isEmpty());
      EXPECT_FALSE(price.isEmpty());
      EXPECT_FALSE(g.CellDisplayText(row, 3).isEmpty());
      if (c.designedAmount) {
        EXPECT_EQ(g.CellDisplayText(row, 2), QString::number(qty.toInt() * price.toInt()));
      }
    }

    const QString id = g.GetCellText(4, 3), price = g.GetCellText(4, 1);
    w.clickCell(4, 0);
    w.key(Qt::Key_Escape);
    w.type(QStringLiteral("9"));
    w.key(Qt::Key_Down);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_TRUE(MessageBoxService().Log().empty());
    EXPECT_EQ(g.GetCellText(4, 0), QStringLiteral("9"));
    EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT qty FROM goods WHERE id = %1").arg(id)), QStringLiteral("9"));
    if (c.designedAmount) {
      EXPECT_EQ(g.CellDisplayText(4, 2), QString::number(9 * price.toInt()));
    }
  }
  MessageBoxService().Reset();
}

// Another connection holds the table while the value is typed: the move is refused with the
// database's word and the focus stays; once the table is free, the next move posts the value to
// the row's own record.
TEST(BindingJourney, AValueTypedUnderALockedTableReachesItsRowsRecordOnceTheTableIsFree) {
  MessageBoxService().Reset();
  Numbered goods(40);
  JourneyWindow w;
  BindAcrossAnUnboundColumn(w.grid(), goods, false);
  TSqlConnection locker(nullptr);
  goods.database->Connect(locker);
  goods.database->Lock(locker, goods.connection, QStringLiteral("goods"));
  TypeIntoARowReachedThroughB(w, 5, Qt::Key_Down);
  w.key(Qt::Key_Down);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(w.grid().Row(), 5);
  EXPECT_EQ(w.grid().GetCellText(5, 0), QStringLiteral("4242"));

  locker.ExecuteDirect(QStringLiteral("COMMIT"));
  w.key(Qt::Key_Down);
  EXPECT_EQ(w.grid().Row(), 6);
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(w.grid().GetCellText(4, 0), QStringLiteral("50"));
  EXPECT_EQ(w.grid().GetCellText(5, 0), QStringLiteral("4242"));
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT qty FROM goods WHERE id IN (5, 6) ORDER BY id")), QStringLiteral("50\n4242"));
  MessageBoxService().Reset();
}

}  // namespace
}  // namespace qel::journeys
