// Formulas: references and ranges, recalculation, and references that follow inserted rows.
// Shown in docs/formulas.md.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

TEST(GuideFormulas, ComputeAndFollowTheTable) {
  TQelGrid grid(nullptr);
  grid.SetCols(4);
  grid.SetRows(4);
  // Quantity in B, price in C, amount in D; row 4 (index 3) holds the total.
  grid.Cells(0, 1)->SetText(QStringLiteral("12"));
  grid.Cells(0, 2)->SetText(QStringLiteral("3.5"));
  grid.Cells(0, 3)->SetText(QStringLiteral("=B1*C1"));
  grid.Cells(1, 1)->SetText(QStringLiteral("5"));
  grid.Cells(1, 2)->SetText(QStringLiteral("12.8"));
  grid.Cells(1, 3)->SetText(QStringLiteral("=B2*C2"));
  grid.Cells(3, 3)->SetText(QStringLiteral("=Sum(D1:D2)"));
  EXPECT_DOUBLE_EQ(grid.Cells(3, 3)->FormulaValue().ToDouble(), 106.0);

  grid.Cells(1, 1)->SetText(QStringLiteral("10"));   // the dependants recalculate
  EXPECT_DOUBLE_EQ(grid.Cells(3, 3)->FormulaValue().ToDouble(), 170.0);

  grid.InsertRow(1, 1, false);                        // a row between the two lines
  EXPECT_EQ(grid.Cells(2, 3)->Text(), QStringLiteral("=B3*C3"));
  EXPECT_EQ(grid.Cells(4, 3)->Text(), QStringLiteral("=Sum(D1:D3)"));

  EXPECT_DOUBLE_EQ(grid.Evaluate(QStringLiteral("D1*2")).ToDouble(), 84.0);  // nothing stored
}

}  // namespace
}  // namespace qel
