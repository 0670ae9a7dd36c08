// Formulas of rows that are hidden and shown again: while a row is hidden, the formulas reading
// it read it as empty; once it shows again, by whatever path, they hold what they compute, and
// what is saved is what they compute.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "SortFixture.h"
#include "grid/model/QelColumn.h"

namespace qel::testing {
namespace {

// Ten order rows above a total: A a group key (g1 for the first two rows), B the quantity 1..10,
// C the price 8, D the amount =B*C; D11 sums the amounts.
struct OrderFixture : SortFixture {
  OrderFixture() : SortFixture(11, 4) {
    for (int row = 0; row < 10; ++row) {
      grid->Cells(row, 0)->SetText(row < 2 ? QStringLiteral("g1") : QStringLiteral("g2"));
      grid->Cells(row, 1)->SetText(QString::number(row + 1));
      grid->Cells(row, 2)->SetText(QStringLiteral("8"));
      grid->Cells(row, 3)->SetText(QStringLiteral("=B%1*C%1").arg(row + 1));
    }
    grid->Cells(10, 3)->SetText(QStringLiteral("=Sum(D1:D10)"));
    grid->SetFilterEndRow(9);
    grid->SetSortEndRow(9);
  }
  // The row whose quantity reads Text, -1 when none does.
  int RowOfQuantity(const QString& Text) {
    for (int row = 0; row < grid->Rows(); ++row)
      if (grid->PeekCell(row, 1) && grid->Cells(row, 1)->Text() == Text) return row;
    return -1;
  }
  QString Amount(int Row) { return grid->Cells(Row, 3)->FormulaValue().ToString(); }
  bool Shows(int Row) { return grid->RowVisible(Row) && grid->GetRowHeight(Row) > 0; }
  // Hides the first two rows by a filter on the quantity.
  void FilterFirstTwoRows() {
    grid->Columns(1)->SetCustomFilter(fcIsGreaterThan, QStringLiteral("2"), true);
    grid->Columns(1)->SetFilterType(ftCustom);
    grid->DoFilter();
  }
  void Unfilter() {
    grid->ResetFilter();
    grid->DoFilter();
  }
  // Every formula holds what an evaluation of its text computes now.
  void ExpectFormulasCurrent() {
    for (int row = 0; row < grid->Rows(); ++row) {
      const TCellInfo* cell = grid->PeekCell(row, 3) ? grid->Cells(row, 3) : nullptr;
      if (!cell || !cell->StoredText().startsWith(u'=')) continue;
      EXPECT_EQ(cell->FormulaValue().ToString(), grid->Evaluate(cell->StoredText().mid(1)).ToString())
          << cell->StoredText().toStdString() << " in row " << row;
    }
  }
};

// The first two rows are hidden, the second row's quantity becomes 50 while it is hidden, and
// the rows show again: its amount is 400 and the total 824. Grouped rows are read while they
// are hidden, so the group's amount never left 400.
TEST(HiddenRowFormulas, ARowShownAgainByAnyPathHoldsWhatItsFormulasCompute) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString document = folder.filePath(QStringLiteral("order.qld"));
  const auto eachOfTheFirstTwo = [](const std::function<void(int)>& Do) {
    Do(0);
    Do(1);
  };
  const struct {
    const char* Name;
    std::function<void(OrderFixture&)> Hide;
    std::function<void(OrderFixture&)> Show;
    const char16_t* TotalWhileHidden;  // null where the grouping moved the total
  } cases[] = {
      {"Filter", [](OrderFixture& f) { f.FilterFirstTwoRows(); }, [](OrderFixture& f) { f.Unfilter(); },
       u"416"},
      {"RowVisible",
       [&](OrderFixture& f) { eachOfTheFirstTwo([&](int row) { f.grid->SetRowVisible(row, false); }); },
       [&](OrderFixture& f) { eachOfTheFirstTwo([&](int row) { f.grid->SetRowVisible(row, true); }); },
       u"416"},
      {"RowHeight",
       [&](OrderFixture& f) { eachOfTheFirstTwo([&](int row) { f.grid->SetRowHeight(row, 0); }); },
       [&](OrderFixture& f) { eachOfTheFirstTwo([&](int row) { f.grid->SetRowHeight(row, 22); }); },
       u"416"},
      {"Group",
       [](OrderFixture& f) {
         ASSERT_TRUE(f.grid->Group(QStringLiteral("0:ASC:False"), -1, true));
         f.grid->CloseAllNode();
       },
       [](OrderFixture& f) { f.grid->ExpandNode(0); }, nullptr},
      // The filtered order is saved and loaded again, its rows still hidden, then unfiltered.
      {"Load", [](OrderFixture& f) { f.FilterFirstTwoRows(); },
       [&](OrderFixture& f) {
         f.grid->SaveToFile(document, true);
         f.grid->LoadFromFile(document);
         EXPECT_EQ(f.Amount(f.RowOfQuantity(QStringLiteral("50"))), QStringLiteral("0")) << "hidden";
         f.Unfilter();
       },
       u"416"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OrderFixture f;
    c.Hide(f);
    ASSERT_FALSE(f.Shows(f.RowOfQuantity(QStringLiteral("2"))));
    f.grid->Cells(f.RowOfQuantity(QStringLiteral("2")), 1)->SetText(QStringLiteral("50"));
    if (c.TotalWhileHidden) {
      EXPECT_EQ(f.Amount(10), QString::fromUtf16(c.TotalWhileHidden));
    }
    f.ExpectFormulasCurrent();
    c.Show(f);
    const int row = f.RowOfQuantity(QStringLiteral("50"));
    ASSERT_TRUE(f.Shows(row));
    EXPECT_EQ(f.Amount(row), QStringLiteral("400"));
    if (c.TotalWhileHidden) {
      EXPECT_EQ(f.Amount(10), QStringLiteral("824"));
    }
    f.ExpectFormulasCurrent();
  }
}

// A filter keeps the totals over its rows current both ways: the rows it hides leave them and
// the rows it shows again come back.
TEST(HiddenRowFormulas, AFilterRecomputesTheTotalsOverTheRowsItHidOrShowed) {
  OrderFixture f;
  EXPECT_EQ(f.Amount(10), QStringLiteral("440"));
  f.FilterFirstTwoRows();
  EXPECT_EQ(f.Amount(10), QStringLiteral("416"));
  EXPECT_EQ(f.Amount(0), QStringLiteral("0")) << "a hidden row reads its own cells as empty";
  f.Unfilter();
  EXPECT_EQ(f.Amount(10), QStringLiteral("440"));
  EXPECT_EQ(f.Amount(0), QStringLiteral("8"));
}

// A document saved once the rows show again stores the values computed then: a grid that loads
// it without recalculating shows them.
TEST(HiddenRowFormulas, ADocumentSavedAfterTheRowsShowAgainStoresTheirValues) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString document = folder.filePath(QStringLiteral("order.qld"));
  OrderFixture f;
  f.FilterFirstTwoRows();
  f.grid->Cells(1, 1)->SetText(QStringLiteral("50"));
  f.Unfilter();
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoAutoCalFormula));
  f.grid->SaveToFile(document, true);
  OrderFixture loaded;
  loaded.grid->LoadFromFile(document);
  ASSERT_FALSE(loaded.grid->Options() & GridOptionBit(qgoAutoCalFormula));
  EXPECT_EQ(loaded.Amount(1), QStringLiteral("400"));
  EXPECT_EQ(loaded.Amount(10), QStringLiteral("824"));
}

// A circular formula kept in its cell (as a loaded document can hold it) beside formulas that
// read a line hidden and shown again: each change computes every formula reading the line, the
// circular one keeps its 0, and the change raises nothing.
TEST(HiddenRowFormulas, ALineShownOrHiddenBesideACircularFormulaComputesEveryOtherFormula) {
  const struct {
    const char* Name;
    std::function<void(TQelGrid&, bool)> Show;
    int ReaderRow, ReaderCol;
    const char* Hidden;
    const char* Shown;
  } cases[] = {
      {"RowVisible", [](TQelGrid& g, bool Show) { g.SetRowVisible(0, Show); }, 1, 4, "0", "6"},
      {"RowHeight", [](TQelGrid& g, bool Show) { g.SetRowHeight(0, Show ? 18 : 0); }, 1, 4, "0", "6"},
      {"Filter",
       [](TQelGrid& g, bool Show) {
         g.Columns(0)->SetCustomFilter(fcIsLessThan, QStringLiteral("5"), true);
         g.Columns(0)->SetFilterType(Show ? ftAll : ftCustom);
         g.DoFilter();
       },
       1, 4, "0", "6"},
      {"ColVisible", [](TQelGrid& g, bool Show) { g.SetColVisible(1, Show); }, 2, 5, "0", "8"},
      {"ColWidth", [](TQelGrid& g, bool Show) { g.Columns(1)->SetWidth(Show ? 60 : 0); }, 2, 5, "0", "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SortFixture f(3, 6);
    f.grid->BeginUpdate();
    f.grid->Cells(0, 0)->SetText(QStringLiteral("5"));
    f.grid->Cells(0, 1)->SetText(QStringLiteral("3"));
    f.grid->Cells(2, 1)->SetText(QStringLiteral("4"));
    f.grid->Cells(1, 4)->SetText(QStringLiteral("=B1*2"));
    f.grid->Cells(2, 5)->SetText(QStringLiteral("=B3*2"));
    f.grid->Cells(0, 3)->SetText(QStringLiteral("=MIN(A1:D1)*2"));
    f.grid->EndUpdate();
    const auto reader = [&] { return f.grid->Cells(c.ReaderRow, c.ReaderCol)->FormulaValue().ToString(); };
    ASSERT_EQ(reader(), QString::fromLatin1(c.Shown));
    EXPECT_NO_THROW(c.Show(*f.grid, false));
    EXPECT_EQ(reader(), QString::fromLatin1(c.Hidden));
    EXPECT_NO_THROW(c.Show(*f.grid, true));
    EXPECT_EQ(reader(), QString::fromLatin1(c.Shown));
    EXPECT_EQ(f.grid->Cells(0, 3)->FormulaValue().ToString(), QStringLiteral("0"));
  }
}

// A total over rows hidden and shown again and again, while the rows' values change between:
// each time it holds what its text computes from the values as they are, whether it meets a
// shape of its range's values it met before or a new one.
TEST(HiddenRowFormulas, ATotalOverRowsHiddenAndShownAgainReadsTheValuesAsTheyAre) {
  SortFixture f(6, 2);
  f.Fill(0, {"1", "2", "3", "4", "5"});
  f.grid->Cells(5, 0)->SetText(QStringLiteral("=SUM(A1:A5)"));
  f.grid->Cells(5, 1)->SetText(QStringLiteral("=A6*2"));
  const auto expect = [&](const char* Total) {
    EXPECT_EQ(f.grid->Cells(5, 0)->FormulaValue().ToString(), QString::fromLatin1(Total));
    EXPECT_EQ(f.grid->Cells(5, 0)->FormulaValue().ToString(), f.grid->Evaluate(QStringLiteral("SUM(A1:A5)")).ToString());
    EXPECT_EQ(f.grid->Cells(5, 1)->FormulaValue().ToDouble(), 2 * QString::fromLatin1(Total).toDouble());
  };
  expect("15");
  f.grid->SetRowVisible(1, false);
  expect("13");
  f.grid->SetRowVisible(1, true);
  expect("15");
  f.grid->Cells(0, 0)->SetText(QStringLiteral("10"));
  expect("24");
  f.grid->SetRowVisible(1, false);
  expect("22");
  f.grid->Cells(2, 0)->SetText(QStringLiteral("x"));
  f.grid->SetRowVisible(1, true);
  f.grid->SetRowVisible(1, false);
  f.grid->Cells(2, 0)->SetText(QStringLiteral("30"));
  expect("49");
  f.grid->SetRowVisible(1, true);
  expect("51");
}

// A document saved while rows or a column are hidden stores for every formula what it computes
// with nothing hidden, as the unfiltered grid computes it: each amount is its quantity times
// its price and the total sums every row. The grid goes on showing what it showed.
TEST(HiddenRowFormulas, ADocumentSavedWhileLinesAreHiddenStoresTheValuesOfTheWholeGrid) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString document = folder.filePath(QStringLiteral("order.qld"));
  const struct {
    const char* Name;
    std::function<void(OrderFixture&)> Hide;
    const char16_t* TotalShown;
  } cases[] = {
      {"Filter", [](OrderFixture& f) { f.FilterFirstTwoRows(); }, u"416"},
      {"RowVisible", [](OrderFixture& f) { f.grid->SetRowVisible(0, false); }, u"432"},
      {"ColVisible", [](OrderFixture& f) { f.grid->SetColVisible(1, false); }, u"0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OrderFixture f;
    c.Hide(f);
    ASSERT_EQ(f.Amount(10), QString::fromUtf16(c.TotalShown));
    f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoAutoCalFormula));
    f.grid->SaveToFile(document, true);
    EXPECT_EQ(f.Amount(10), QString::fromUtf16(c.TotalShown));
    EXPECT_EQ(f.Amount(0), QStringLiteral("0"));
    OrderFixture loaded;
    loaded.grid->LoadFromFile(document);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(loaded.Amount(row), QString::number(8 * (row + 1))) << row;
    EXPECT_EQ(loaded.Amount(10), QStringLiteral("440"));
  }
}

}  // namespace
}  // namespace qel::testing
