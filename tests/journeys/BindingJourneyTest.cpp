// A grid bound to an SQLite table as an application binds it: before its window shows.
#include <QProcess>
#include <QTemporaryDir>

#include "JourneyWindow.h"
#include "foundation/QelConsts.h"
#include "grid/model/QelColumn.h"
#include "platform/data/SqlExpr.h"
#include "platform/services/MessageBoxes.h"

namespace qel::journeys {
namespace {

// What the sqlite3 client reads of the file: a row a line, the columns parted by '|'.
QString ReadBack(const QString& File, const QString& Select) {
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"), {File, Select});
  sqlite.waitForFinished();
  return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

// A table of five goods, open in a data set with its data source.
struct Goods {
  Goods() {
    connection.SetDatabaseName(file);
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER)"));
    connection.ExecuteDirect(
        QStringLiteral("INSERT INTO goods VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7), (4, 'D4', 8), (5, 'E5', 9)"));
    table.SetSQLConnection(&connection);
    table.SetCommandText(QStringLiteral("goods"));
    table.Open();
    source.SetDataSet(&table);
  }
  QTemporaryDir folder;
  QString file = folder.filePath(QStringLiteral("goods.sqlite"));
  TSqlConnection connection{nullptr};
  TSqlDataSet table{nullptr};
  TDataSource source{nullptr};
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
  EXPECT_EQ(ReadBack(goods.file, QStringLiteral("SELECT code FROM goods ORDER BY id")), QStringLiteral("A1\nZ9\nC3\nD4\nE5"));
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

}  // namespace
}  // namespace qel::journeys
