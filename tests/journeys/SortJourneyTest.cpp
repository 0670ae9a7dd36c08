// Sorting an invoice by clicking the column titles: every line's amount stays its own quantity
// times its own price, whichever column sorts it.
#include "JourneyWindow.h"

namespace qel::journeys {
namespace {

constexpr int kLines = 5, kQty = 1, kPrice = 2, kAmount = 3;

// The invoice of a small shop in the spreadsheet look, sorted by a click on a column title.
struct InvoiceWindow : JourneyWindow {
  InvoiceWindow() {
    TQelGrid& g = grid();
    g.SetGridType(gtExcel);
    g.SetOptions(g.Options() | GridOptionBit(qgoSorting));
    g.SetRows(kLines);
    g.SetCols(4);
    const char* items[] = {"pen", "ink", "cap", "box", "nib"};
    const int quantities[] = {3, 12, 1, 7, 20};
    const char* prices[] = {"2.50", "0.75", "9.00", "1.20", "0.10"};
    for (int row = 0; row < kLines; ++row) {
      g.Cells(row, 0)->SetText(QString::fromLatin1(items[row]));
      g.Cells(row, kQty)->SetText(QString::number(quantities[row]));
      g.Cells(row, kPrice)->SetText(QString::fromLatin1(prices[row]));
      g.Cells(row, kAmount)->SetText(QStringLiteral("=B%1*C%1").arg(row + 1));
    }
    settle();
  }
  QString shown(int Row, int Col) { return grid().CellDisplayText(Row, Col); }
  // Each line as a person reads it: item, then whether its amount is its quantity x price.
  void expectOwnAmounts() {
    for (int row = 0; row < kLines; ++row) {
      SCOPED_TRACE(shown(row, 0).toStdString());
      const double amount = shown(row, kQty).toDouble() * shown(row, kPrice).toDouble();
      EXPECT_DOUBLE_EQ(shown(row, kAmount).toDouble(), amount);
    }
  }
};

TEST(SortJourney, EveryLineKeepsItsOwnAmountWhicheverTitleIsClicked) {
  InvoiceWindow w;
  w.expectOwnAmounts();
  for (int col = 0; col < 4; ++col) {
    SCOPED_TRACE(col);
    w.clickColumnTitle(col);  // in the direction of the last sort (ascending the first time)
    EXPECT_EQ(w.grid().SortColumn(), col);
    const bool asc = w.grid().SortingColASC();
    w.expectOwnAmounts();
    w.clickColumnTitle(col);  // the other way round
    EXPECT_NE(w.grid().SortingColASC(), asc);
    w.expectOwnAmounts();
  }
}

TEST(SortJourney, TheAmountColumnSortsByTheAmountsShown) {
  InvoiceWindow w;
  w.clickColumnTitle(kAmount);  // 7.50, 9.00, 9.00, 8.40, 2.00 ascending; equal amounts keep their order
  QStringList items;
  for (int row = 0; row < kLines; ++row) items << w.shown(row, 0);
  EXPECT_EQ(items, QStringList({"nib", "pen", "box", "ink", "cap"}));
  w.expectOwnAmounts();
}

}  // namespace
}  // namespace qel::journeys
