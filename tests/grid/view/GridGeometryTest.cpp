// Sizes at 100 %, displayed and physical; units, margins, spaces, view scale, zoom, the looks'
// pages and the title strips.
#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"

namespace qel::testing {
namespace {

// The invariants between the stored sizes, the edges and the page.
void ExpectConsistentLayout(TCustomQelGrid& g) {
  // The displayed sizes are summed along the way: a hidden row adds 0, so its Bottom equals that
  // of the row above it.
  int bottom = 0;
  for (int r = 0; r < g.Rows(); ++r) {
    const TRowRecord& rec = g.RowRecord(r);
    // The expected size is worked out from the size at 100 % and the scale, not from an earlier
    // displayed size, so changing the scale repeatedly cannot add up rounding errors.
    const int shown = static_cast<int>(Round(rec.BaseHeight * g.ViewScale() / 100.0));
    EXPECT_EQ(rec.Height, rec.Visible ? shown : 0) << "row " << r;
    bottom += rec.Height;
    EXPECT_EQ(rec.Bottom, bottom) << "row " << r;
  }
  int right = 0;
  for (int c = 0; c < g.Cols(); ++c) {
    const TQelColumn* col = g.Columns(c);
    const int shown = static_cast<int>(Round(col->BaseWidth() * g.ViewScale() / 100.0));
    EXPECT_EQ(col->Width(), col->Visible() ? shown : 0) << "col " << c;
    right += col->Width();
    EXPECT_EQ(col->RightEdge(), right) << "col " << c;
  }
  // The page is the last edge plus both margins plus the shadow; the spaces around the page are
  // not part of it.
  EXPECT_EQ(g.GetGridWidth(), right + g.LeftMargin() + g.RightMargin() + g.GetShadowWidth());
  EXPECT_EQ(g.GetGridHeight(), bottom + g.TopMargin() + g.BottomMargin() + g.GetShadowWidth());
}

TEST(GridGeometry, PhysicalSizesInEachUnit) {
  // 96 pixels make one inch, and the default margin of 30 pixels is 30 / 96 inch. In millimetres
  // the width comes out as 25.4 but the height as 25.0, so the two are not converted alike.
  struct Case { TUnitType unit; double width; double height; double margin; };
  for (const Case c : {Case{utPixel, 96, 96, 30}, Case{utMillimeter, 25.4, 25.0, 30 / 96.0 * 25.4},
                       Case{utInch, 1.0, 1.0, 30 / 96.0}}) {
    GridFixture f;
    f.grid->SetColWidth(1, 96);
    f.grid->SetRowHeight(1, 96);
    f.grid->SetUnitType(c.unit);
    EXPECT_DOUBLE_EQ(f.grid->GetPhyColWidth(1), c.width) << c.unit;
    EXPECT_DOUBLE_EQ(f.grid->GetPhyRowHeight(1), c.height) << c.unit;
    EXPECT_DOUBLE_EQ(f.grid->PhyLeftMargin(), c.margin) << c.unit;
    // Setting a physical size comes back as pixels through the unit.
    f.grid->SetPhyRowHeight(2, c.height);
    // The 25.0 mm expected above is 25 / 25.4 * 96 = 94.49 pixels, which gives 94; the other two
    // units return to exactly 96.
    EXPECT_EQ(f.grid->GetRowHeight(2), c.unit == utMillimeter ? 94 : 96) << c.unit;
  }
}

// At 125 % a row of 18 would be 22.5 and becomes 22, the even neighbour. At 33 % it is 5.94 and
// becomes 6, while a column of 60 is 19.8 and becomes 20. Passing through 100 after the others
// shows that 18 and 60 come back unharmed.
TEST(GridGeometry, ViewScaleRoundsHalvesToEven) {
  GridFixture f;
  struct Case { int scale; int height; int width; };
  for (const Case c : {Case{150, 27, 90}, Case{125, 22, 75}, Case{100, 18, 60}, Case{33, 6, 20}}) {
    f.grid->SetViewScale(c.scale);
    EXPECT_EQ(f.grid->RowRecord(0).Height, c.height) << c.scale;
    EXPECT_EQ(f.grid->Columns(0)->Width(), c.width) << c.scale;
    EXPECT_EQ(f.grid->RowRecord(0).BaseHeight, 18);
    ExpectConsistentLayout(*f.grid);
  }
  f.grid->SetViewScale(0);  // ignored
  EXPECT_EQ(f.grid->ViewScale(), 33);
}

// SetRowHeight2 takes the height as displayed, so 30 at 200 % is stored as 15. SetRowHeight takes
// the height at 100 %, so 25 is displayed as 50. A negative height becomes 0.
TEST(GridGeometry, DisplayedHeightsAndSetHeights) {
  GridFixture f;
  f.grid->SetViewScale(200);
  f.grid->SetRowHeight2(1, 30);
  EXPECT_EQ(f.grid->RowRecord(1).Height, 30);
  EXPECT_EQ(f.grid->RowRecord(1).BaseHeight, 15);
  f.grid->SetRowHeight(2, 25);
  EXPECT_EQ(f.grid->RowRecord(2).Height, 50);
  f.grid->SetRowHeight(3, -4);
  EXPECT_EQ(f.grid->RowRecord(3).Height, 0);
  // An index outside the grid answers 0 instead of raising, on either side of the range.
  EXPECT_EQ(f.grid->GetColsW(-1), 0);
  EXPECT_EQ(f.grid->GetColsW(f.grid->Cols()), 0);
  EXPECT_EQ(f.grid->GetRowHeight(9), 0);
  EXPECT_DOUBLE_EQ(f.grid->GetPhyRowHeight(-1), 0.0);
  ExpectConsistentLayout(*f.grid);
}

// At 150 % the defaults of 18 and 60 are displayed as 27 and 90, so three rows end at 3 * 27 = 81.
TEST(GridGeometry, NewRowsColumnsAndDefaultsFollowTheViewScale) {
  GridFixture f;
  f.grid->SetViewScale(150);
  f.grid->SetRows(3);
  f.grid->SetCols(2);
  EXPECT_EQ(f.grid->RowRecord(2).Height, 27);
  EXPECT_EQ(f.grid->RowRecord(2).Bottom, 81);
  EXPECT_EQ(f.grid->Columns(1)->Width(), 90);
  ExpectConsistentLayout(*f.grid);

  // The height set by hand has to come before the new default: it marks row 0 as no longer
  // following it. 30 is displayed as 45, while the other rows go to 20 * 1.5 = 30.
  f.grid->SetRowHeight(0, 30);
  f.grid->SetDefaultRowHeight(20);
  f.grid->SetDefaultColWidth(50);
  EXPECT_EQ(f.grid->RowRecord(0).Height, 45);  // set by hand: stays
  EXPECT_EQ(f.grid->RowRecord(1).Height, 30);
  EXPECT_EQ(f.grid->RowRecord(1).BaseHeight, 20);
  EXPECT_EQ(f.grid->Columns(0)->Width(), 75);
  EXPECT_EQ(f.grid->Columns(0)->BaseWidth(), 50);
  ExpectConsistentLayout(*f.grid);
}

// The column is displayed 192 pixels wide at 200 %, yet it stays one inch: physical sizes come
// from the sizes at 100 %.
TEST(GridGeometry, ChangingTheUnitWhileZoomedKeepsPhysicalSizes) {
  GridFixture f;
  f.grid->SetColWidth(0, 96);
  f.grid->SetRowHeight(0, 96);
  f.grid->SetViewScale(200);
  f.grid->SetUnitType(utInch);
  EXPECT_DOUBLE_EQ(f.grid->GetPhyColWidth(0), 1.0);
  EXPECT_DOUBLE_EQ(f.grid->GetPhyRowHeight(0), 1.0);
  EXPECT_DOUBLE_EQ(f.grid->PhyTopMargin(), 30 / 96.0);
}

TEST(GridGeometry, FillingBeforeShowingLosesNothing) {
  // The form stays hidden until Show below, so the sizes are set while the grid is not yet
  // showing.
  GridFixture f(false);
  ASSERT_FALSE(f.grid->Showing());
  f.grid->SetRowHeight(1, 40);
  f.grid->SetColWidth(2, 77);
  EXPECT_EQ(f.grid->RowRecord(1).Height, 40);
  EXPECT_EQ(f.grid->Columns(2)->Width(), 77);
  f.form.Show();
  // GetRowsH and GetColsW give the far edge of a row or column, not its own size: 18 + 40 = 58 and
  // 60 + 60 + 77 = 197.
  EXPECT_EQ(f.grid->GetRowsH(1), 58);
  EXPECT_EQ(f.grid->GetColsW(2), 197);
}

TEST(GridGeometry, MarginsSpacesAndShadowOfTheLooks) {
  GridFixture f;
  std::vector<int> heightEvents;
  f.grid->OnRowHeightChanged = [&](TObject*, int row) { heightEvents.push_back(row); };
  f.grid->SetLeftMargin(12);
  f.grid->SetTopSpace(4);
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShadow));
  EXPECT_EQ(f.grid->GetShadowWidth(), 3);
  // Four columns of 60, the new left margin, the untouched right margin of 30 and the shadow.
  EXPECT_EQ(f.grid->PageWidth(), 240 + 12 + 30 + 3);
  EXPECT_EQ(f.grid->PageOriginY(), 4);
  // A cell starts after the space and then the margin: 10 + 12 = 22 across, 4 + 30 = 34 down.
  EXPECT_EQ(f.grid->GetCellRect(0, 0), TRect(10 + 12, 4 + 30, 10 + 12 + 60, 4 + 30 + 18));

  // The spreadsheet look replaces the margins and the shadow with nothing and the spaces with room
  // for titles, 40 by 20, so the page is just its columns.
  f.grid->SetGridType(gtExcel);
  EXPECT_EQ(f.grid->GetShadowWidth(), 0);
  EXPECT_EQ(f.grid->LeftMargin(), 0);
  EXPECT_EQ(f.grid->BackColor(), clWhite);
  EXPECT_EQ(f.grid->LeftSpace(), 40);
  EXPECT_EQ(f.grid->TopSpace(), 20);
  f.grid->SetLeftMargin(5);  // no margins in the spreadsheet looks
  f.grid->SetLeftSpace(5);
  EXPECT_EQ(f.grid->LeftMargin(), 0);
  EXPECT_EQ(f.grid->LeftSpace(), 40);
  EXPECT_EQ(f.grid->PageWidth(), 240);

  // The invoice look returns with its default margin of 30 and top space of 10, not with the 12
  // and 4 set before.
  f.grid->SetGridType(gtInvoice);
  EXPECT_EQ(f.grid->LeftMargin(), 30);
  EXPECT_EQ(f.grid->TopSpace(), 10);
  EXPECT_EQ(f.grid->BackColor(), clAppWorkSpace);
  f.grid->SetRowHeight(0, 20);
  // Exactly one event, for the height just set: the changes of look above reported no row.
  EXPECT_EQ(heightEvents, std::vector<int>{0});
}

TEST(GridGeometry, ZoomedPrintSizesIgnoreTheView) {
  GridFixture f;
  f.grid->SetViewScale(150);
  f.grid->SetZoom(50);
  // With a zoom of 50 the sizes at 100 % are halved, 60 to 30 and 18 to 9, and the view scale of
  // 150 plays no part.
  EXPECT_EQ(f.grid->GetInnerPrintWidth(), 4 * 30);
  EXPECT_EQ(f.grid->GetInnerPrintHeight(), 4 * 9);
  EXPECT_EQ(f.grid->GetCellPrintRect(1, 1), TRect(30, 9, 60, 18));
  // A column outside the grid collapses the rectangle to no width at 0, but the row still gives
  // its top and bottom.
  EXPECT_EQ(f.grid->GetCellPrintRect(1, 9), TRect(0, 9, 0, 18));
  EXPECT_EQ(f.grid->GetPrintTitleWidth(), 20);
  f.grid->SetZoom(100);
  // At a zoom of 100 the widths are those displayed, 60 * 1.5 = 90, so here the view scale does
  // count.
  EXPECT_EQ(f.grid->GetInnerPrintWidth(), 4 * 90);
}

TEST(GridGeometry, UpdateLockingDefersRowLayout) {
  GridFixture f;
  f.grid->BeginUpdate();
  f.grid->SetRowHeight(0, 40);
  EXPECT_EQ(f.grid->RowRecord(0).Height, 40);
  EXPECT_EQ(f.grid->GetRowsH(1), 36);  // edges wait for the end of the update
  f.grid->EndUpdate();
  EXPECT_EQ(f.grid->GetRowsH(1), 58);
  // Four rows of 18, the 22 that row 0 gained, and the two margins of 30.
  EXPECT_EQ(f.grid->PageHeight(), 72 + 22 + 60);
  f.grid->EndUpdate();  // unmatched: the count stays at 0
  EXPECT_EQ(f.grid->UpdateCount(), 0);
}

// Many widths and heights set at once end as set one by one, laid out once: each column's
// width event, after the last width, sees the whole layout already; a width of 0 hides.
TEST(GridGeometry, ManyWidthsAndHeightsAreLaidOutOnce) {
  GridFixture f;
  TCustomQelGrid& g = *f.grid;
  g.SetCols(30);
  g.SetRows(30);
  // From column 2 and row 1 the batches reach exactly to the last of the 30 columns and rows. The
  // zeros fall on column 7 and row 8.
  std::vector<int> widths(28), heights(29);
  for (size_t k = 0; k < widths.size(); ++k) widths[k] = k == 5 ? 0 : 20 + int(k);
  for (size_t k = 0; k < heights.size(); ++k) heights[k] = k == 7 ? 0 : 15 + int(k % 4);
  std::vector<int> reported;
  std::vector<int> gridWidths;
  // Each event notes the grid's width at that moment; if columns were laid out one by one, these
  // widths would differ from each other.
  g.OnColWidthChangedEvent = [&](TObject*, int Col) {
    reported.push_back(Col);
    gridWidths.push_back(g.GetGridWidth());
  };
  g.SetColWidths(2, widths);
  g.SetRowHeights(1, heights);
  ExpectConsistentLayout(g);
  for (size_t k = 0; k < widths.size(); ++k) EXPECT_EQ(g.GetColWidth(2 + int(k)), widths[k]);
  for (size_t k = 0; k < heights.size(); ++k) EXPECT_EQ(g.GetRowHeight(1 + int(k)), heights[k]);
  // This has to stop the test on a mismatch, because front() below needs a non-empty vector.
  ASSERT_EQ(reported.size(), widths.size());
  EXPECT_EQ(reported.front(), 2);
  EXPECT_EQ(gridWidths, std::vector<int>(reported.size(), g.GetGridWidth()));
}

// A batch that raises gives its lock back without running the end of the update (formulas,
// which may run the application's code) in the unwinding; that work follows from the message
// loop. A batch that ends normally does it at once.
TEST(GridGeometry, AnUpdateLockLeftByARaiseGivesTheLockBack) {
  GridFixture f;
  try {
    TUpdateLock outer(*f.grid);
    TUpdateLock inner(*f.grid);
    f.grid->SetRowHeight(0, 40);
    // The inner lock ends while the outer one still holds, so the count does not reach 0 here. Its
    // destructor then runs during the unwinding as well and must not release a second time.
    inner.End();
    throw EQelError(QStringLiteral("a handler raised"));
  } catch (const EQelError&) {
  }
  EXPECT_EQ(f.grid->UpdateCount(), 0);
  EXPECT_EQ(f.side.Count("UpdateFormula"), 0);
  // The count is already 0 but the formulas have not run; one pass of the message loop does the
  // work that was put off.
  f.driver.pump();
  EXPECT_EQ(f.side.Count("UpdateFormula"), 1);
  EXPECT_EQ(f.grid->GetRowsH(1), 58);  // the deferred layout took the new height
  TUpdateLock lock(*f.grid);
  lock.End();
  EXPECT_EQ(f.side.Count("UpdateFormula"), 2);
  EXPECT_EQ(f.grid->UpdateCount(), 0);
}

TEST(GridTitleStrips, SizesInEachLook) {
  GridFixture f;
  EXPECT_EQ(f.grid->RowTitlePanel()->Width(), 0);
  EXPECT_EQ(f.grid->ColTitlePanel()->Width(), 0);
  // The client size is taken before the look changes; both strips are expected to reach 3 pixels
  // beyond it.
  const int clientH = f.grid->ClientRect().Height();
  const int clientW = f.grid->ClientRect().Width();
  for (TGridType look : {gtExcel, gtGrid}) {
    f.grid->SetGridType(look);
    // Each strip is one pixel thicker than its space, 40 + 1 and 20 + 1, so the row titles,
    // starting at 20, overlap the column titles by one pixel.
    EXPECT_EQ(f.grid->RowTitlePanel()->BoundsRect(), TRect(0, 20, 41, clientH + 3)) << look;
    EXPECT_EQ(f.grid->ColTitlePanel()->BoundsRect(), TRect(0, 0, clientW + 3, 21)) << look;
  }
  f.grid->SetViewScale(150);
  // The title size is scaled first and the extra pixel added after: 40 * 1.5 + 1 = 61, while the
  // page starts at 60.
  EXPECT_EQ(f.grid->RowTitlePanel()->Width(), 61);
  EXPECT_EQ(f.grid->RowTitlePanel()->Top(), 30);
  EXPECT_EQ(f.grid->PageOriginX(), 60);
  // A negative height is stored as 0, and then the strip has no height at all, without the extra
  // pixel.
  f.grid->SetTitleHeight(-5);
  EXPECT_EQ(f.grid->TitleHeight(), 0);
  EXPECT_EQ(f.grid->ColTitlePanel()->Height(), 0);
  EXPECT_EQ(f.grid->TopSpace(), 0);

  f.grid->SetGridType(gtInvoice);
  EXPECT_EQ(f.grid->RowTitlePanel()->Width(), 0);
  f.grid->SetTitleWidth(70);  // stored, nothing moves
  EXPECT_EQ(f.grid->TitleWidth(), 70);
  EXPECT_EQ(f.grid->LeftSpace(), 10);
  EXPECT_EQ(f.grid->RowTitlePanel()->Width(), 0);
}

}  // namespace
}  // namespace qel::testing
