// Sorting, the auto-filter and grouping over the body rows of a table. Shown in
// docs/sort-filter-group.md.
#include <gtest/gtest.h>

#include "grid/data/FilterTexts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

// A heading row, then region, product and amount in each row.
void FillSales(TQelGrid& grid) {
  const char* rows[][3] = {{"Region", "Product", "Amount"}, {"North", "Pen", "420"},
                           {"East", "Ink", "650"},         {"North", "Ink", "380"},
                           {"East", "Pen", "210"}};
  grid.SetCols(3);
  grid.SetRows(5);
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      grid.Cells(row, col)->SetText(QString::fromLatin1(rows[row][col]));
}

TEST(GuideSortFilterGroup, SortsByAColumn) {
  TQelGrid grid(nullptr);
  FillSales(grid);
  grid.SetSortBeginRow(1);            // the heading stays where it is
  grid.Sort(2, false);                // by amount, largest first (as numbers)
  EXPECT_EQ(grid.Cells(1, 2)->Text(), QStringLiteral("650"));
  EXPECT_EQ(grid.SortColumn(), 2);
}

TEST(GuideSortFilterGroup, FiltersRows) {
  TQelGrid grid(nullptr);
  FillSales(grid);
  grid.SetFilterBeginRow(1);
  TQelColumn& amount = *grid.Columns(2);
  amount.SetCustomFilter(fcIsGreaterThanOrEqual, QStringLiteral("400"), true);  // numeric
  amount.SetFilterType(ftCustom);
  grid.DoFilter();                    // rows that fail are hidden, not removed
  EXPECT_FALSE(grid.RowVisible(3));   // North, Ink, 380

  // A choice by text: every product but the pen.
  TFilterTexts texts = TFilterTexts::Collect(grid, 1);
  texts.SetState(texts.IndexOf(QStringLiteral("Pen")), TFilterTexts::NotShown);
  texts.AssignTo(*grid.Columns(1)->TextFilterList());
  grid.Columns(1)->SetFilterType(ftByText);
  grid.DoFilter();
  EXPECT_FALSE(grid.RowVisible(1));   // North, Pen, 420
  EXPECT_TRUE(grid.RowVisible(2));    // East, Ink, 650

  grid.ResetFilter();                 // every column back to ftAll ...
  grid.DoFilter();                    // ... and every row shown again
  EXPECT_TRUE(grid.RowVisible(3));
}

TEST(GuideSortFilterGroup, GroupsByKeyColumns) {
  TQelGrid grid(nullptr);
  FillSales(grid);
  grid.SetSortBeginRow(1);
  grid.Columns(2)->SetFormulaType(ftSum);   // footers total the amounts
  ASSERT_TRUE(grid.Group(QStringLiteral("0:ASC:True"), 2, false));
  EXPECT_TRUE(grid.Grouped());
  grid.ExpandAllNode();               // a fresh header counts as collapsed
  grid.CancelGroup();                 // the group rows go again
  EXPECT_EQ(grid.Rows(), 5);
}

}  // namespace
}  // namespace qel
