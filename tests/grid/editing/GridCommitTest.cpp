// Storing an edited text into its cell: the events of a commit and their order, cancelling,
// the sort mark, clearing the selection and the repaint of the cell with its neighbours.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

TEST(GridCommit, ACellIsRepaintedWithTheNeighboursItsThickFramesReachOver) {
  struct Case {
    const char* Name;
    std::function<void(TCustomQelGrid*, TCellInfo*)> Setup;
    QStringList Painted;
  };
  const auto rightFrame = [](int width, bool line) {
    return [=](TCustomQelGrid*, TCellInfo* cell) {
      cell->SetRightLine(line);
      cell->SetRightFrame(true);
      cell->SetRightFrameWidth(width);
    };
  };
  const Case cases[] = {
      {"plain", [](TCustomQelGrid*, TCellInfo*) {}, {"1,1"}},
      {"right 2", rightFrame(2, true), {"0,2", "1,1", "1,2", "2,2"}},
      {"right 1", rightFrame(1, true), {"1,1"}},
      {"right 2 without its line", rightFrame(2, false), {"1,1"}},
      {"left 3 from OnGetCellData",
       [](TCustomQelGrid* grid, TCellInfo*) {
         grid->OnGetCellDataEvent = [](TObject*, int row, int col, TCellData* data) {
           if (row != 1 || col != 1) return;
           data->SetLeftLine(true);
           data->SetLeftFrame(true);
           data->SetLeftFrameWidth(3);
         };
       },
       {"0,0", "1,0", "1,1", "2,0"}},
      {"merged, bottom 2",
       [](TCustomQelGrid* grid, TCellInfo* cell) {
         grid->MergeCells(1, 1, 2, 2);
         cell->SetBottomFrame(true);
         cell->SetBottomFrameWidth(2);
       },
       {"1,1", "3,0", "3,1", "3,3"}},
  };
  for (const Case& c : cases) {
    SizedGridFixture f(5, 5, 60, 20);
    TCellInfo* cell = f.grid->Cells(1, 1);
    c.Setup(f.grid, cell);
    f.driver.pump();
    QStringList painted;
    f.grid->OnDrawCell = [&](TObject*, int row, int col, TCanvas*, const TRect&, bool&) {
      painted << QStringLiteral("%1,%2").arg(row).arg(col);
    };
    f.grid->UpdateRoundCell(2, 2);  // a covered position stands for its area's owner
    if (cell->Rows() == 1) {
      painted.clear();
      f.grid->UpdateRoundCell(1, 1);
    }
    painted.sort();
    EXPECT_EQ(painted, c.Painted) << c.Name;
  }
}

}  // namespace
}  // namespace qel::testing
