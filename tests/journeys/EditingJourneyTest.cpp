// Typing into cells: each key after an edit lands where a person expects, and the formulas over
// the edited cells follow.
#include "JourneyWindow.h"
#include "platform/services/MessageBoxes.h"

namespace qel::journeys {
namespace {

// Where the focus cell is, as "row,col".
QString At(TQelGrid& Grid) { return QStringLiteral("%1,%2").arg(Grid.Row()).arg(Grid.Col()); }

TEST(EditingJourney, TypeEnterDownTabEscAndArrowsEachLandWhereAPersonExpects) {
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  grid.SetRows(10);
  grid.SetCols(5);
  grid.Cells(6, 1)->SetText(QStringLiteral("=B2+B4"));
  grid.Cells(6, 2)->SetText(QStringLiteral("=C4*2"));
  JourneyWindow::settle();

  w.clickCell(1, 1);
  w.type(QStringLiteral("7"));
  w.key(Qt::Key_Return);  // stores and moves down
  EXPECT_EQ(grid.Cells(1, 1)->Text(), QStringLiteral("7"));
  EXPECT_EQ(At(grid), QStringLiteral("2,1"));
  EXPECT_TRUE(grid.Focused());
  EXPECT_EQ(QApplication::focusWidget(), w.host());

  w.key(Qt::Key_Down);
  EXPECT_EQ(At(grid), QStringLiteral("3,1"));
  w.type(QStringLiteral("5"));
  w.key(Qt::Key_Tab);  // stores and moves right
  EXPECT_EQ(grid.Cells(3, 1)->Text(), QStringLiteral("5"));
  EXPECT_EQ(At(grid), QStringLiteral("3,2"));

  w.type(QStringLiteral("9"));
  EXPECT_TRUE(grid.Editing());
  w.key(Qt::Key_Escape);  // gives the edit up and stays
  EXPECT_FALSE(grid.Editing());
  EXPECT_EQ(grid.Cells(3, 2)->Text(), QString());
  EXPECT_EQ(At(grid), QStringLiteral("3,2"));

  w.key(Qt::Key_Left);
  w.key(Qt::Key_Up);
  w.key(Qt::Key_Up);
  EXPECT_EQ(At(grid), QStringLiteral("1,1"));
  w.key(Qt::Key_Right);
  EXPECT_EQ(At(grid), QStringLiteral("1,2"));

  EXPECT_EQ(grid.CellDisplayText(6, 1), QStringLiteral("12"));
  EXPECT_EQ(grid.CellDisplayText(6, 2), QStringLiteral("0"));
  // Typing over an edited value goes through the formulas again.
  w.key(Qt::Key_Left);
  w.type(QStringLiteral("20"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(grid.CellDisplayText(6, 1), QStringLiteral("25"));
  EXPECT_EQ(At(grid), QStringLiteral("2,1"));
}

// Functions typed over a text: each cell shows the function's value.
TEST(EditingJourney, TypedTextFunctionsShowTheirValues) {
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  grid.SetRows(6);
  grid.SetCols(3);
  JourneyWindow::settle();
  w.clickCell(0, 0);
  w.type(QStringLiteral("hello"));
  w.key(Qt::Key_Return);
  const struct {
    const char* Formula;
    const char* Shown;
  } typed[] = {{"=LEN(A1)", "5"}, {"=UPPER(A1)", "HELLO"}, {"=LEN(\"abc\")+1", "4"}, {"=TRIM(\" a \")", "a"}};
  for (int row = 0; row < 4; ++row) {
    w.clickCell(row, 1);
    w.type(QString::fromLatin1(typed[row].Formula));
    w.key(Qt::Key_Return);
    EXPECT_EQ(grid.CellDisplayText(row, 1), QString::fromLatin1(typed[row].Shown)) << typed[row].Formula;
  }
}

// Texts holding brackets and double quotes, typed into cells that formulas read, and typed into
// a formula's literals: each formula shows its value at once, and nothing reports an error.
TEST(EditingJourney, BracketsAndQuotesTypedIntoTextsShowInTheFormulasReadingThem) {
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  grid.SetRows(6);
  grid.SetCols(3);
  grid.Cells(0, 1)->SetText(QStringLiteral("=LEN(A1)"));
  grid.Cells(1, 1)->SetText(QStringLiteral("=A2&\"!\""));
  JourneyWindow::settle();
  MessageBoxService().Reset();
  const struct {
    int Row, Col;
    const char* Typed;
    int ShownRow, ShownCol;
    const char* Shown;
  } steps[] = {
      {0, 0, "x]y", 0, 1, "3"},
      {1, 0, "say \"[hi]\"", 1, 1, "say \"[hi]\"!"},
      {2, 1, "=UPPER(\"[\"&A1&\"]\")", 2, 1, "[X]Y]"},
      {0, 0, "[", 2, 1, "[[]"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Typed);
    w.clickCell(step.Row, step.Col);
    w.type(QString::fromLatin1(step.Typed));
    w.key(Qt::Key_Return);
    EXPECT_EQ(grid.Cells(step.Row, step.Col)->Text(), QString::fromLatin1(step.Typed));
    EXPECT_EQ(grid.CellDisplayText(step.ShownRow, step.ShownCol), QString::fromLatin1(step.Shown));
  }
  EXPECT_EQ(grid.CellDisplayText(0, 1), QStringLiteral("1"));
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

// The Insert key opens a row inside the range a minimum reads: the new blank cell is the least.
TEST(EditingJourney, ARowInsertedInsideARangeShowsTheFormulaComputedAgain) {
  JourneyWindow w;
  TQelGrid& grid = w.grid();
  grid.SetRows(6);
  grid.SetCols(6);
  grid.SetOptions(grid.Options() | GridOptionBit(qgoCanInsert));
  grid.Cells(0, 0)->SetText(QStringLiteral("13"));
  grid.Cells(1, 0)->SetText(QStringLiteral("3"));
  grid.Cells(1, 4)->SetText(QStringLiteral("=MIN(A$1:A2)*10+D2"));
  JourneyWindow::settle();
  ASSERT_EQ(grid.CellDisplayText(1, 4), QStringLiteral("30"));
  w.clickCell(1, 0);
  w.key(Qt::Key_Insert);
  ASSERT_EQ(grid.Cells(2, 4)->Text(), QStringLiteral("=MIN(A$1:A3)*10+D3"));
  EXPECT_EQ(grid.CellDisplayText(2, 4), QStringLiteral("0"));
}

// A cell edited, as the first edit of a grid sets up its editors, and the window closed: the
// application hears that its last window went, so its event loop would end.
TEST(EditingJourney, ClosingTheWindowAfterAnEditLetsTheApplicationEnd) {
  JourneyWindow w;
  w.grid().SetRows(4);
  w.grid().SetCols(3);
  JourneyWindow::settle();
  w.clickCell(1, 1);
  w.type(QStringLiteral("3"));
  w.key(Qt::Key_Return);
  ASSERT_EQ(w.grid().Cells(1, 1)->Text(), QStringLiteral("3"));

  // Closed from inside the application's loop, as a person closes it; the loop that has not
  // ended a while later is told to.
  bool lastClosed = false, timedOut = false;
  const auto heard = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { lastClosed = true; });
  QTimer::singleShot(0, &w.window, [&] { w.window.close(); });
  QTimer::singleShot(3000, qApp, [&] {
    timedOut = true;
    QApplication::quit();
  });
  QApplication::exec();
  QObject::disconnect(heard);
  EXPECT_TRUE(lastClosed);
  EXPECT_FALSE(timedOut);
}

}  // namespace
}  // namespace qel::journeys
