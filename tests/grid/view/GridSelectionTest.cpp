// The selection: widening over merged areas, setting, clearing and reading it, which window
// counts as holding the grid's focus, and ending a drag.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "TableChecks.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"
#include "platform/windows/Messages.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// A 10 x 10 grid with three merged areas registered in this order: (4,0)-(5,1), (1,1)-(2,2),
// (2,3)-(4,4). Growing over the second reaches the third, and the third the first.
struct MergedFixture : BasicGridFixture<TOpsGrid> {
  MergedFixture() : BasicGridFixture<TOpsGrid>(true, 600, 400) {
    grid->SetRows(10);
    grid->SetCols(10);
    grid->MergeCells(4, 0, 5, 1);
    grid->MergeCells(1, 1, 2, 2);
    grid->MergeCells(2, 3, 4, 4);
    driver.pump();
  }
  bool Repaints() {
    TRect r;
    return GetUpdateRect(grid->Handle(), &r, false);
  }
};

struct Corners {
  int Row1, Col1, Row2, Col2;
  TGridRect Expected;
};

TEST(GridSelection, WidensOverChainedMergesUntilNothingSticksOut) {
  MergedFixture f;
  const Corners cases[] = {
      {8, 8, 8, 8, {8, 8, 8, 8}},  // touches no area
      {0, 0, 1, 1, {0, 0, 2, 2}},  // cuts one area
      {1, 2, 1, 3, {1, 0, 5, 4}},  // the grown rectangle reaches an area registered earlier
      {1, 3, 1, 2, {1, 0, 5, 4}},  // corners in any order
      {5, 1, 5, 1, {4, 0, 5, 1}},  // a covered cell takes its area in
  };
  for (const Corners& c : cases) {
    EXPECT_EQ(f.grid->InternalGetSelection(c.Row1, c.Col1, c.Row2, c.Col2), c.Expected)
        << c.Row1 << "," << c.Col1 << " " << c.Row2 << "," << c.Col2;
    f.grid->SelectCells(c.Row1, c.Col1, c.Row2, c.Col2);
    EXPECT_EQ(f.grid->Selection(), c.Expected);
  }
}

TEST(GridSelection, RowSelectReachesAcrossAllColumns) {
  MergedFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoRowSelect));
  f.grid->SelectCells(7, 1, 8, 1);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{7, 0, 8, 9}));
  EXPECT_EQ(f.grid->InternalGetSelection2(7, 1, 8, 1, true), (TGridRect{7, 1, 8, 1}));
}

TEST(GridSelection, CornersOutsideTheTableChangeNothing) {
  MergedFixture f;
  f.grid->SelectCells(7, 7, 8, 8);
  const Corners bad[] = {{-1, 0, 1, 1, {}}, {0, -1, 1, 1, {}}, {0, 0, 10, 1, {}},
                         {0, 0, 1, 10, {}}, {-5, -5, -1, -1, {}}};
  for (const Corners& c : bad) {
    f.grid->SelectCells(c.Row1, c.Col1, c.Row2, c.Col2);
    EXPECT_EQ(f.grid->Selection(), (TGridRect{7, 7, 8, 8})) << c.Row1 << "," << c.Col1;
    EXPECT_EQ(f.grid->SelectionAnchor(), Point(7, 7));
  }
}

TEST(GridSelection, FocusOutsideMovesToTheTopLeftCellWithoutEvents) {
  MergedFixture f;
  int entered = 0;
  f.grid->OnAfterEnterCell = [&](TObject*, int, int) { ++entered; };
  f.grid->PlaceFocus(3, 3);
  f.grid->SelectCells(6, 6, 8, 7);
  EXPECT_EQ(f.grid->FocusRow(), 6);
  EXPECT_EQ(f.grid->FocusCol(), 6);
  EXPECT_EQ(f.grid->CurrentIndex(), 66);
  EXPECT_EQ(f.grid->DragState(), gsSelection);
  EXPECT_EQ(f.grid->SelectionAnchor(), Point(6, 6));
  EXPECT_EQ(f.grid->SelectionEnd(), Point(7, 8));
  // A focus inside the new rectangle stays.
  f.grid->SelectCells(8, 8, 5, 5);
  EXPECT_EQ(f.grid->FocusRow(), 6);
  EXPECT_EQ(f.grid->FocusCol(), 6);
  f.driver.pump();
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(f.side.Count("HideEditor"), 2);
}

TEST(GridSelection, TheSameRectangleAgainRepaintsNothingAndKeepsTheEditor) {
  MergedFixture f;
  f.grid->SelectCells(6, 6, 8, 7);
  f.driver.pump();
  const int hidden = f.side.Count("HideEditor");
  f.grid->SelectCells(8, 7, 6, 6);
  EXPECT_FALSE(f.Repaints());
  EXPECT_EQ(f.side.Count("HideEditor"), hidden);
}

TEST(GridSelection, ClearingRepaintsTheOldRectangleAndKeepsTheCorners) {
  MergedFixture f;
  f.grid->ClearSelection();
  EXPECT_FALSE(f.Repaints());

  f.grid->SelectCells(6, 6, 8, 7);
  EXPECT_EQ(f.grid->GetSelectionArea(), TRect(6, 6, 8, 7));
  f.grid->SelectCells(6, 5, 9, 7);
  EXPECT_EQ(f.grid->GetSelectionArea(), TRect(6, 5, 9, 7));  // top row, left column, ...
  f.driver.pump();
  const TRect cells = f.grid->GetSelRect();
  f.grid->InternalClearSelection();
  TRect update;
  ASSERT_TRUE(GetUpdateRect(f.grid->Handle(), &update, false));
  TRect both;
  EXPECT_TRUE(UnionRect(both, update, cells) && both == update);
  EXPECT_EQ(f.grid->Selection(), TGridRect{});
  EXPECT_EQ(f.grid->GetSelectionArea(), TRect(-1, -1, -1, -1));
  EXPECT_EQ(f.grid->DragState(), gsNormal);
  EXPECT_EQ(f.grid->SelectionAnchor(), Point(5, 6));
  EXPECT_EQ(f.grid->SelectionEnd(), Point(7, 9));
}

TEST(GridSelection, CancelModeEndsTheDrag) {
  MergedFixture f;
  f.grid->SelectCells(6, 6, 8, 7);
  f.grid->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(f.grid->DragState(), gsNormal);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{6, 6, 8, 7}));
}

TEST(GridSelection, ActiveWindowsOfNestedGrids) {
  GridFixture f(true, 400, 300);
  auto* inner = new TQelGrid(f.grid);
  inner->SetParent(f.grid);
  inner->SetBounds(10, 10, 100, 80);
  f.driver.pump();
  f.driver.focus(inner);
  EXPECT_TRUE(inner->IsSelectionActive());
  EXPECT_FALSE(inner->IsOtherGridActive());
  EXPECT_FALSE(f.grid->IsSelectionActive());
  EXPECT_TRUE(f.grid->IsOtherGridActive());
  f.driver.focus(f.grid);
  EXPECT_TRUE(inner->IsOtherGridActive());
  EXPECT_FALSE(f.grid->IsOtherGridActive());
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

// The inverted marks: drawn once, taken off leaving the pixels as they were.
struct FramesFixture : MergedFixture {
  QImage Shot() { return driver.surface(grid).copy(); }
};

TEST(GridSelectionFrames, SelectionFrameIsDrawnOnceAndRemovedExactly) {
  FramesFixture f;
  EXPECT_EQ(f.grid->GetSelRect(), TRect(0, 0, 0, 0));  // neither selection nor current cell
  const QImage blank = f.Shot();
  f.grid->DrawSelectionFocusRect();
  EXPECT_TRUE(f.grid->SelectionFrameHidden());

  f.grid->SelectCells(6, 6, 8, 7);
  f.driver.pump();  // the paint puts the frame on
  EXPECT_FALSE(f.grid->SelectionFrameHidden());
  EXPECT_EQ(f.grid->SelectionFrameRect(), f.grid->GetSelRect());
  const QImage framed = f.Shot();
  EXPECT_FALSE(SameImage(framed, blank));
  f.grid->DrawSelectionFocusRect();  // already on screen: not drawn again
  EXPECT_TRUE(SameImage(f.Shot(), framed));
  f.grid->RestoreSelectionFocusRect();
  f.grid->RestoreSelectionFocusRect();
  EXPECT_TRUE(f.grid->SelectionFrameHidden());
  const QImage removed = f.Shot();
  f.grid->Invalidate();  // the cells alone, painted afresh, with the frame taken off again
  f.driver.pump();
  f.grid->RestoreSelectionFocusRect();
  EXPECT_TRUE(SameImage(f.Shot(), removed));
  EXPECT_EQ(f.grid->GetSelRect(), f.grid->RegionRect(6, 6, 8, 7));
}

TEST(GridSelectionFrames, AutoFillFrameAndMovingLineLeaveThePixelsAsBefore) {
  FramesFixture f;
  const QImage before = f.Shot();
  f.grid->DrawSelectionHotRect(1, 1, 3, 5);
  EXPECT_EQ(f.grid->AutoFillArea(), (TGridRect{1, 1, 3, 5}));
  const QImage framed = f.Shot();
  EXPECT_FALSE(SameImage(framed, before));
  f.grid->DrawSelectionHotRect(1, 1, 4, 5);  // on screen already: only the area is recorded
  EXPECT_TRUE(SameImage(f.Shot(), framed));
  EXPECT_EQ(f.grid->AutoFillArea(), (TGridRect{1, 1, 4, 5}));
  f.grid->RestoreSelectionHotRect();
  f.grid->RestoreSelectionHotRect();
  EXPECT_TRUE(SameImage(f.Shot(), before));

  const TPenMode mode = f.grid->Canvas()->Pen().Mode();
  f.grid->DrawMovingLine(Point(20, 40), Point(300, 40));
  EXPECT_FALSE(SameImage(f.Shot(), before));
  f.grid->DrawMovingLine(Point(20, 40), Point(300, 40));
  EXPECT_TRUE(SameImage(f.Shot(), before));
  EXPECT_EQ(f.grid->Canvas()->Pen().Mode(), mode);  // the pen is given back
}

TEST(GridSelectionFrames, NoFrameAroundAFixedCellNorOverAnAlwaysOpenEditor) {
  FramesFixture f;
  f.grid->Cells(7, 7)->SetFixCell(true);
  f.grid->PlaceFocus(7, 7);
  f.grid->Invalidate();
  f.driver.pump();
  EXPECT_TRUE(f.grid->SelectionFrameHidden());
  f.grid->PlaceFocus(7, 8);  // a position without a cell object shows the frame
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
  f.grid->Invalidate();
  f.driver.pump();
  EXPECT_FALSE(f.grid->SelectionFrameHidden());
  f.grid->RestoreSelectionFocusRect();
  f.grid->Cells(7, 8);  // an edit cell under the always open editor shows none
  f.grid->DrawSelectionFocusRect();
  EXPECT_TRUE(f.grid->SelectionFrameHidden());
  f.grid->Cells(7, 8)->SetCellType(ctCheckBox);
  f.grid->DrawSelectionFocusRect();
  EXPECT_FALSE(f.grid->SelectionFrameHidden());
}

}  // namespace
}  // namespace qel::testing
