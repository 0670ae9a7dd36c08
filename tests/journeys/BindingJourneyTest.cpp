// A grid bound to a table of a database of the test's own (an SQLite file here; the same
// journeys run on the tests' PostgreSQL server in a program of their own) as an application
// binds it: before its window shows.
#include <QTemporaryDir>
#include <algorithm>

#include "JourneyWindow.h"
#include "foundation/QelConsts.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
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

// A window as an application builds it, its grid made ready by Prepare (bound, most often)
// before the window shows.
struct PreparedWindow {
  explicit PreparedWindow(const std::function<void(TQelGrid&)>& Prepare) {
    host->setFixedSize(480, 320);
    host->SetControl(grid);
    window.setCentralWidget(host);
    Prepare(*grid);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    JourneyWindow::settle();
  }
  // A point of a cell, Inset pixels in from its top-left corner, or from its bottom-right one
  // where Inset is negative, as a point of the host.
  QPoint cellPoint(int Row, int Col, int Inset) const {
    const TRect cell = grid->GetCellRect(Row, Col);
    const TPoint client = Inset < 0 ? TPoint{cell.Right + Inset, cell.Bottom + Inset} : TPoint{cell.Left + Inset, cell.Top + Inset};
    const TPoint screen = grid->ClientToScreen(client);
    return host->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  // What the window shows inside a cell, clear of the frames of the cells around it.
  QImage inside(int Row, int Col) const {
    JourneyWindow::settle();
    return host->grab().toImage().copy(QRect(cellPoint(Row, Col, 4), cellPoint(Row, Col, -4)));
  }
  // The dark pixels inside a cell: its text.
  int ink(int Row, int Col) const {
    const QImage shown = inside(Row, Col);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
  }
  // A click on the cell, Text typed over it, and Down to the next row.
  void typeAndGoDown(int Row, int Col, const QString& Text) {
    const TRect cell = grid->GetCellRect(Row, Col);
    const TPoint screen = grid->ClientToScreen({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, host->mapFromGlobal(QPoint(screen.X, screen.Y)));
    JourneyWindow::pause();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), Text);
    JourneyWindow::settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    JourneyWindow::settle();
  }

  QMainWindow window;
  TQelHostWidget* host = new TQelHostWidget;  // the window frees it
  TQelGrid* grid = new TQelGrid(nullptr);      // the host frees it
};

TEST(BindingJourney, AGridBoundBeforeItShowsHasARowPerRecordAndTypingReachesTheTable) {
  Goods goods;
  int footer = 0;
  PreparedWindow w([&](TQelGrid& Grid) {
    Grid.SetOptions(Grid.Options() | GridOptionBit(qgoEditing));
    Grid.SetFooterRows(1);
    Grid.SetCols(2);
    Grid.Columns(0)->SetFieldName(QStringLiteral("code"));
    Grid.Columns(1)->SetFieldName(QStringLiteral("qty"));
    Grid.SetDataSource(&goods.source);
    ASSERT_EQ(Grid.Rows(), 5 + 1) << "one row per record before the window shows";
    // The application writes the total under the records by the rows it finds.
    footer = Grid.Rows() - 1;
    Grid.Cells(footer, 1)->SetText(QStringLiteral("=SUM(B1:B%1)").arg(footer));
  });
  TQelGrid* grid = w.grid;
  ASSERT_EQ(grid->Rows(), 5 + 1);
  EXPECT_EQ(grid->GetCellText(4, 0), QStringLiteral("E5"));
  EXPECT_EQ(grid->Cells(footer, 1)->GetDisplayText(), QStringLiteral("35"));

  // Click B2's code, type over it, and go down to the next record by the keyboard.
  w.typeAndGoDown(1, 0, QStringLiteral("Z9"));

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

// A grid bound to a view shows each row's values, and a person's typing over one changes
// nothing: a view's rows are read-only, as a query's are.
TEST(BindingJourney, AGridBoundToAViewShowsItsRowsAndTypingChangesNothing) {
  Table goods({QStringLiteral("CREATE TABLE stock (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER)"),
               QStringLiteral("INSERT INTO stock VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7)"),
               QStringLiteral("CREATE VIEW goods AS SELECT code, qty * 2 AS twice FROM stock ORDER BY id")});
  MessageBoxService().Reset();
  PreparedWindow w([&](TQelGrid& Grid) {
    Grid.SetOptions(Grid.Options() | GridOptionBit(qgoEditing));
    Grid.SetDataSource(&goods.source);
  });
  TQelGrid* grid = w.grid;
  ASSERT_EQ(grid->Rows(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(w.ink(row, 0), 0);
    EXPECT_GT(w.ink(row, 1), 0);
    EXPECT_EQ(grid->Cells(row, 1)->GetDisplayText(), QString::number(2 * (5 + row)));
  }
  const QImage written = w.inside(1, 0);

  w.typeAndGoDown(1, 0, QStringLiteral("Z9"));
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Cells(1, 0)->GetDisplayText(), QStringLiteral("B2"));
  EXPECT_TRUE(w.inside(1, 0) == written);
  EXPECT_EQ(MessageBoxService().Log().size(), 0u);
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT code FROM stock ORDER BY id")), QStringLiteral("A1\nB2\nC3"));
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

// A stock list of Count goods: product names, prices, quantities and categories, each column in
// an order of its own.
struct Stock : Table {
  explicit Stock(int Count)
      : Table({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, product TEXT, price INTEGER, qty INTEGER, category TEXT)"),
               QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO goods SELECT i, 'P' || (1000 + (i * 37) % %1), (i * 53) % 301 + 1, (i * 11) % 97, "
                              "'C' || (10 + i % 7) FROM n")
                   .arg(Count)}) {}
};

constexpr int kStockProduct = 0, kStockPrice = 1, kStockQty = 2, kStockCategory = 3;

// The stock list in the table look: the captions in the title strip, two title rows, the first a
// heading merged across the five columns.
void ShowStock(TQelGrid& Grid, Table& Goods) {
  Grid.SetGridType(gtGrid);
  Grid.SetOptions(Grid.Options() | GridOptionBit(qgoSorting) | GridOptionBit(qgoShowFilter));
  Grid.SetCols(5);
  Grid.SetRows(2);
  Grid.SetTitleRows(2);
  const char* fields[] = {"product", "price", "qty", "category", "id"};
  const char* captions[] = {"Product", "Price", "Qty", "Category", "No."};
  for (int col = 0; col < 5; ++col) {
    Grid.Columns(col)->SetFieldName(QString::fromLatin1(fields[col]));
    Grid.Columns(col)->Title()->SetCaption(QString::fromLatin1(captions[col]));
    Grid.Cells(1, col)->SetText(QString::fromLatin1(fields[col]));
  }
  Grid.Cells(0, 0)->SetText(QStringLiteral("Inventory"));
  Grid.Cells(0, 0)->SetCols(5);
  Grid.SetDataSource(&Goods.source);
  JourneyWindow::settle();
}

// Whether the records' rows in view stand in ascending order of Col, as a person reads them.
bool StockShownInOrderOf(TQelGrid& Grid, int Col) {
  const bool numbers = Col == kStockPrice || Col == kStockQty;
  const int first = std::max(Grid.TopRow(), Grid.TitleRows());
  for (int row = first + 1; row <= Grid.LastVisibleRow(); ++row) {
    const QString above = Grid.CellDisplayText(row - 1, Col), here = Grid.CellDisplayText(row, Col);
    if (numbers ? above.toInt() > here.toInt() : above > here) return false;
  }
  return Grid.LastVisibleRow() > first;
}

// Whether the title of Col shows the sort mark: its grey, left of the caption beside the filter
// button.
bool SortMarkShown(JourneyWindow& W, int Col) {
  const TRect cell = W.grid().GetCellRect(0, Col);
  const int bottom = W.grid().TitleHeight();
  const QPoint from = W.hostPoint({cell.Left + 4, bottom - 12}), to = W.hostPoint({cell.Left + 12, bottom - 3});
  return CountColor(W.shot(), QRect(from, to), QColor(0x80, 0x80, 0x80)) > 0;
}

// A click on a caption sorts by the column under the pointer, and its filter button opens that
// column's menu, whether the merged heading stands under the captions (at the top, a notch down)
// or is scrolled away (at the end).
TEST(BindingJourney, ACaptionSortsItsOwnColumnUnderAMergedHeading) {
  for (const int records : {300, 5000}) {
    SCOPED_TRACE(records);
    MessageBoxService().Reset();
    Popups popups;
    Stock goods(records);
    JourneyWindow w;
    TQelGrid& g = w.grid();
    ShowStock(g, goods);

    w.clickColumnTitle(kStockPrice);
    EXPECT_EQ(g.SortColumn(), kStockPrice);
    EXPECT_TRUE(StockShownInOrderOf(g, kStockPrice));
    EXPECT_TRUE(SortMarkShown(w, kStockPrice));
    EXPECT_FALSE(SortMarkShown(w, kStockProduct));

    w.wheel(w.cellPoint(g.TopRow() + 3, 1), -120);
    ASSERT_EQ(g.TopRow(), 1);
    w.clickColumnTitle(kStockQty);
    EXPECT_EQ(g.SortColumn(), kStockQty);
    EXPECT_TRUE(StockShownInOrderOf(g, kStockQty));
    EXPECT_TRUE(SortMarkShown(w, kStockQty));

    w.clickCell(g.TopRow() + 3, 0);
    w.key(Qt::Key_Escape);  // the click opened the cell's editor
    w.key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(g.LastVisibleRow(), g.Rows() - 1);
    w.clickColumnTitle(kStockCategory);
    EXPECT_EQ(g.SortColumn(), kStockCategory);
    EXPECT_TRUE(StockShownInOrderOf(g, kStockCategory));
    EXPECT_TRUE(SortMarkShown(w, kStockCategory));

    w.key(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(g.TopRow(), 0);
    PickFromMenu(QStringLiteral("(非空白)"), [&] { w.click(w.filterButton(kStockCategory)); });
    EXPECT_EQ(g.Columns(kStockCategory)->FilterType(), ftNonBlanks);
    EXPECT_EQ(g.Columns(kStockProduct)->FilterType(), ftAll);
    EXPECT_EQ(g.SortColumn(), kStockCategory) << "the button does not sort";
    EXPECT_TRUE(MessageBoxService().Log().empty());
  }
  MessageBoxService().Reset();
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

// Five goods under a caption row, each code once only; a total under them.
struct UniqueGoods : Table {
  UniqueGoods()
      : Table({QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT UNIQUE, qty INTEGER)"),
               QStringLiteral("INSERT INTO goods VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7), (4, 'D4', 8), (5, 'E5', 9)")}) {}
};

// The spreadsheet look with column titles that sort: a caption row ("code", "qty") above the
// goods and the total of the quantities below them.
void BindBetweenCaptionAndTotal(TQelGrid& Grid, Table& Goods) {
  Grid.SetGridType(gtExcel);
  Grid.SetOptions(Grid.Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoSorting) |
                  GridOptionBit(qgoCanAppend) | GridOptionBit(qgoAutoCalFormula));
  Grid.SetRows(3);
  Grid.SetCols(2);
  Grid.SetTitleRows(1);
  Grid.SetFooterRows(1);
  Grid.Cells(0, 0)->SetText(QStringLiteral("code"));
  Grid.Cells(0, 1)->SetText(QStringLiteral("qty"));
  Grid.Columns(0)->SetFieldName(QStringLiteral("code"));
  Grid.Columns(1)->SetFieldName(QStringLiteral("qty"));
  Grid.SetDataSource(&Goods.source);
  Grid.Cells(Grid.Rows() - 1, 1)->SetText(QStringLiteral("=SUM(B2:B6)"));
  JourneyWindow::settle();
}

// A click on a cell, Escape (the click opened its editor on the text it holds), and Text typed
// over it.
void TypeOver(JourneyWindow& W, int Row, int Col, const QString& Text) {
  W.clickCell(Row, Col);
  W.key(Qt::Key_Escape);
  W.type(Text);
}

// What the body rows show, top to bottom: each row's code and quantity.
QString BodyOnScreen(TQelGrid& Grid) {
  QStringList rows;
  for (int row = Grid.TitleRows(); row < Grid.Rows() - Grid.FooterRows(); ++row)
    rows << Grid.CellDisplayText(row, 0) + QLatin1Char(':') + Grid.CellDisplayText(row, 1);
  return rows.join(u' ');
}

// A code typed into the last record goes with Enter down into the total's row, or with a click
// on the total: either posts the record, refused with the database's word while the code is
// another record's (the focus and the code typed stay), and what was posted is in the table when
// the window has closed and a new one shows the goods again.
TEST(BindingJourney, LeavingTheLastRecordForTheTotalPostsIt) {
  struct Case {
    const char* what;
    bool byMouse;
  };
  for (const Case c : {Case{"Enter", false}, Case{"a click on the total", true}}) {
    SCOPED_TRACE(c.what);
    MessageBoxService().Reset();
    UniqueGoods goods;
    {
      JourneyWindow w;
      TQelGrid& g = w.grid();
      BindBetweenCaptionAndTotal(g, goods);
      const int last = g.Rows() - 2, total = g.Rows() - 1;
      const auto leave = [&] {
        if (c.byMouse)
          w.clickCell(total, 1);
        else
          w.key(Qt::Key_Return);
      };
      TypeOver(w, last, 0, QStringLiteral("A1"));
      leave();
      ASSERT_EQ(MessageBoxService().Log().size(), 1u);
      EXPECT_EQ(g.Row(), last);
      EXPECT_EQ(g.CellDisplayText(last, 0), QStringLiteral("A1"));

      TypeOver(w, last, 0, QStringLiteral("Z9"));
      leave();
      EXPECT_EQ(MessageBoxService().Log().size(), 1u);
      EXPECT_EQ(g.Row(), total);
      EXPECT_EQ(g.CellDisplayText(last, 0), QStringLiteral("Z9"));
      EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT code FROM goods WHERE id = 5")), QStringLiteral("Z9"));
    }
    goods.table.Close();
    goods.table.Open();
    JourneyWindow again;
    BindBetweenCaptionAndTotal(again.grid(), goods);
    EXPECT_EQ(BodyOnScreen(again.grid()), QStringLiteral("A1:5 B2:6 C3:7 D4:8 Z9:9"));
  }
  MessageBoxService().Reset();
}

// A code the table holds already is typed into a record, and then the quantity's title is
// clicked: the sort is refused with the database's word and the focus stays on the record. A
// click back on it and what is typed next go to the record, which posts once the code is mended;
// the caption "qty" stays as it was, and the title click then sorts.
TEST(BindingJourney, ARefusedSortByATitleClickKeepsTheFocusOnTheRecord) {
  MessageBoxService().Reset();
  UniqueGoods goods;
  JourneyWindow w;
  TQelGrid& g = w.grid();
  BindBetweenCaptionAndTotal(g, goods);
  TypeOver(w, 2, 0, QStringLiteral("A1"));
  w.clickColumnTitle(1);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(g.SortColumn(), -1);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 0);

  TypeOver(w, 2, 0, QStringLiteral("c5x"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(g.Cells(0, 1)->Text(), QStringLiteral("qty"));
  EXPECT_EQ(g.CellDisplayText(0, 1), QStringLiteral("qty"));
  EXPECT_EQ(g.CellDisplayText(2, 0), QStringLiteral("c5x"));
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT code FROM goods ORDER BY id")), QStringLiteral("A1\nc5x\nC3\nD4\nE5"));

  w.clickColumnTitle(1);
  w.clickColumnTitle(1);
  EXPECT_EQ(g.SortColumn(), 1);
  EXPECT_EQ(BodyOnScreen(g), QStringLiteral("E5:9 D4:8 C3:7 c5x:6 A1:5"));
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  MessageBoxService().Reset();
}

// Sorted by a click on the quantity's title (largest first after a second click), Down on the
// last record starts a new one below it: the rows keep their order, and the title keeps its
// sort mark. The code typed into the new record is posted by Enter, and the order stays.
TEST(BindingJourney, DownOnTheLastRecordOfASortedGridKeepsTheOrder) {
  MessageBoxService().Reset();
  UniqueGoods goods;
  JourneyWindow w;
  TQelGrid& g = w.grid();
  BindBetweenCaptionAndTotal(g, goods);
  w.clickColumnTitle(1);
  w.clickColumnTitle(1);
  ASSERT_EQ(BodyOnScreen(g), QStringLiteral("E5:9 D4:8 C3:7 B2:6 A1:5"));
  w.clickCell(5, 0);
  w.key(Qt::Key_Escape);  // the click opened the cell's editor
  const TRect title = g.GetCellRect(0, 1);
  const QRect mark(w.hostPoint({title.Left, 0}), w.hostPoint({title.Right - 1, g.TitleHeight() - 1}));
  const QImage sorted = w.shot().copy(mark);

  w.key(Qt::Key_Down);
  EXPECT_EQ(BodyOnScreen(g), QStringLiteral("E5:9 D4:8 C3:7 B2:6 A1:5 :"));
  EXPECT_EQ(g.Row(), 6);
  EXPECT_EQ(w.shot().copy(mark), sorted) << "the sort mark stays";

  w.type(QStringLiteral("F6"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(g.Row(), 7);
  EXPECT_EQ(BodyOnScreen(g), QStringLiteral("E5:9 D4:8 C3:7 B2:6 A1:5 F6:"));
  EXPECT_EQ(w.shot().copy(mark), sorted);
  EXPECT_EQ(goods.ReadBack(QStringLiteral("SELECT code FROM goods WHERE id = 6")), QStringLiteral("F6"));
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

}  // namespace
}  // namespace qel::journeys
