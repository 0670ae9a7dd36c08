// Rectangles, view regions, frozen rows and columns, hit testing, letters and labels.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"

namespace qel::testing {
namespace {

// One pixel in from the top-left corner, so the point lies off the edges a cell shares with its
// neighbours.
TPoint Inside(const TRect& r) { return Point(r.Left + 1, r.Top + 1); }

// Letters count in base 26 without a zero digit, so the width grows after Z and after ZZ: "AB" is
// 1*26 + 2 = 28, less one for the zero-based index, giving 27. Both directions are checked on the
// same pairs.
TEST(GridLetters, ColumnLettersAndLabels) {
  struct Case { int col; const char* text; };
  for (const Case c : {Case{0, "A"}, Case{25, "Z"}, Case{26, "AA"}, Case{27, "AB"}, Case{701, "ZZ"},
                       Case{702, "AAA"}}) {
    EXPECT_EQ(ColToText(c.col), QString::fromLatin1(c.text));
    EXPECT_EQ(TextToCol(QString::fromLatin1(c.text)), c.col);
  }
  EXPECT_EQ(TextToCol(QStringLiteral("ab")), 27);
  // The one-based number behind INT_MAX is 2147483648, one more than an int holds, so the round
  // trip through "FXSHRXX" fails if either function does its sums in int. "ZZZZZZZ" below has as
  // many letters but lies past the range.
  EXPECT_EQ(TextToCol(ColToText(INT_MAX)), INT_MAX);
  // Only letters name a column, and only as far as the int range reaches.
  for (const char16_t* text : {u"", u"A1", u"$", u"@", u"[", u"a b", u"\u00e9", u"\uff21",
                               u"ZZZZZZZ", u"ZZZZZZZZZZZZZZZZ"})
    EXPECT_EQ(TextToCol(QString::fromUtf16(text)), -1) << QString::fromUtf16(text).toStdString();
  EXPECT_EQ(ColToText(-1), QString());
  EXPECT_EQ(GetCellLabel(0, 0), QStringLiteral("A1"));
  // The arguments are row, then column, both from zero; the label puts the column first and counts
  // the row from one.
  EXPECT_EQ(GetCellLabel(9, 27), QStringLiteral("AB10"));
  EXPECT_EQ(GetCellLabel(-1, 2), QString());
}

TEST(GridRects, PlacementHelpers) {
  // Content 40 wide does not fit the 20 of the rectangle, so it starts at the left edge and runs
  // out to 50 uncut instead of being centred. The height does fit: 10 + (10 - 4) / 2 = 13.
  EXPECT_EQ(GetDrawRect(TRect(10, 10, 30, 20), 40, 4, taCenter, vtaCenter), TRect(10, 13, 50, 17));
  EXPECT_EQ(GetDrawRect(TRect(10, 10, 30, 20), 6, 4, taRightJustify, vtaBottom),
            TRect(24, 16, 30, 20));
  GridFixture f;
  // The first row, 2, lies past the last, 1: a reversed range gives an empty rectangle.
  EXPECT_EQ(f.grid->RegionRect(2, 0, 1, 0), TRect(0, 0, 0, 0));
  EXPECT_EQ(f.grid->RegionRect(0, 0, 1, 1), TRect(40, 40, 160, 76));
  EXPECT_EQ(f.grid->GetRectInClient(TRect(-5, -5, 20, 20)), TRect(0, 0, 20, 20));
  // A rectangle wholly outside the client comes back as zeros, not with negative or swapped edges.
  EXPECT_EQ(f.grid->GetRectInClient(TRect(-9, -9, -1, -1)), TRect(0, 0, 0, 0));
}

TEST(GridHitTest, BoundariesMarginsAndOutsidePoints) {
  GridFixture f;
  f.grid->SetRows(8);
  int row = -1, col = -1;
  const TRect r4 = f.grid->GetCellRect(4, 1);
  struct Case { TPoint p; int row; int col; };
  const TRect last = f.grid->GetCellRect(7, 3);
  // An edge shared by two cells belongs to the lower or right one. A point outside the table is
  // drawn to the nearest row and column, each on its own: x = 15 in the left margin still finds
  // row 4.
  for (const Case c : {Case{Point(r4.Left + 3, r4.Top), 4, 1},       // on the 3/4 boundary
                       Case{Point(r4.Left, r4.Top + 3), 4, 1},       // on the 0/1 boundary
                       Case{Point(last.Left + 1, last.Bottom), 7, 3},  // bottom edge of the last
                       Case{Point(0, 0), 0, 0},                      // page margin, above-left
                       Case{Point(15, r4.Top + 2), 4, 0},            // left margin
                       Case{Point(1000, 1000), 7, 3}}) {             // beyond the table
    f.grid->RealCellFromPoint(c.p, row, col);
    EXPECT_EQ(row, c.row) << c.p.X << "," << c.p.Y;
    EXPECT_EQ(col, c.col) << c.p.X << "," << c.p.Y;
  }
  // Measuring the cell and hit testing its position have not created it. InternalCellFromPoint
  // finds just a cell that exists, while CellFromPoint creates the missing one, so these checks
  // must come before that call.
  EXPECT_FALSE(f.grid->PeekCell(Inside(r4)));
  EXPECT_EQ(f.grid->InternalCellFromPoint(Inside(r4), row, col), nullptr);
  TCellInfo* cell = f.grid->CellFromPoint(Inside(r4));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Row(), 4);
  EXPECT_TRUE(f.grid->PeekCell(Inside(r4)));

  // Without rows there is nothing to draw a point to, so the answer is no cell and row -1.
  f.grid->SetRows(0);
  EXPECT_EQ(f.grid->CellFromPoint(Point(50, 50)), nullptr);
  f.grid->RealCellFromPoint(Point(50, 50), row, col);
  EXPECT_EQ(row, -1);
}

TEST(GridHitTest, MergedAreasAnswerTheirOwner) {
  GridFixture f;
  f.grid->Cells(1, 1)->SetRows(2);
  f.grid->Cells(1, 1)->SetCols(2);
  // The rectangle of the covered position itself, at the far corner of the 2x2 area owned by 1,1.
  const TRect covered = f.grid->GetCellRect(2, 2);
  int row = -1, col = -1;
  EXPECT_EQ(f.grid->CellFromPoint(Inside(covered)), f.grid->Cells(1, 1));
  // The internal lookup creates no cell, so it can answer with the owner here only if the covered
  // cell is stored.
  if (f.grid->PeekCell(2, 2)) {
    EXPECT_EQ(f.grid->InternalCellFromPoint(Inside(covered), row, col), f.grid->Cells(1, 1));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
  }
  // RealCellFromPoint ignores merging and gives the position under the point.
  f.grid->RealCellFromPoint(Inside(covered), row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
}

TEST(GridHitTest, FrozenRowsStayWhileTheRestScrolls) {
  GridFixture f(true, 300, 200);
  f.grid->SetGridType(gtExcel);
  f.grid->SetRows(40);
  f.grid->SetCols(10);
  f.grid->SetFixRowCount(2);
  f.grid->SetFixColCount(1);
  // Taken before scrolling, as the places to compare with afterwards.
  const TRect frozen = f.grid->GetCellRect(1, 3);
  const TRect corner = f.grid->GetCellRect(0, 0);
  f.grid->SetPosition(100, SB_VERT);
  f.grid->SetPosition(70, SB_HORZ);
  EXPECT_EQ(f.grid->PageOriginY(), 20 - 100);
  // Each direction freezes by itself: cell 1,3 is in a frozen row but a scrolled column, so its
  // top stays and its left moves by 70.
  EXPECT_EQ(f.grid->GetCellRect(1, 3).Top, frozen.Top);
  EXPECT_EQ(f.grid->GetCellRect(1, 3).Left, frozen.Left - 70);
  EXPECT_EQ(f.grid->GetCellRect(0, 0), corner);
  EXPECT_EQ(f.grid->GetCellRect(10, 0).Top, 20 + 180 - 100);

  f.grid->CalViewRegion();
  // 2 + 100 / 18 is 7. The frozen rows cover 20 to 56; row 6 now ends at 46, behind them, and row
  // 7 ends at 64, the first to show below.
  EXPECT_EQ(f.grid->FirstVisibleRow(), 2 + 100 / 18);  // behind the frozen rows
  EXPECT_EQ(f.grid->FirstVisibleCol(), 2);
  EXPECT_EQ(f.grid->LastFrozenRow(), 1);

  int row = -1, col = -1;
  // Scrolled row 5 now spans 10 to 28 and so also holds y = 25; the frozen row above it must win.
  f.grid->RealCellFromPoint(Point(45, 25), row, col);  // the frozen corner
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  f.grid->RealCellFromPoint(Point(110, 60), row, col);  // first scrolled row on screen
  // The row and column found are checked through their own rectangle, with left and top inside it
  // and right and bottom outside.
  const TRect hit = f.grid->GetCellRect(row, col);
  EXPECT_TRUE(hit.Left <= 110 && 110 < hit.Right && hit.Top <= 60 && 60 < hit.Bottom);
  EXPECT_GE(row, 2);
  EXPECT_GE(col, 1);

  // Freezing again scrolls back to the top-left; in the invoice look freezing changes nothing.
  f.grid->SetFixRowCount(3);
  EXPECT_EQ(f.grid->Position(SB_VERT), 0);
  EXPECT_EQ(f.grid->PageOriginY(), 20);
  f.grid->SetGridType(gtInvoice);
  EXPECT_FALSE(f.grid->CheckFixRowCount());
  EXPECT_EQ(f.grid->GetCellRect(1, 0).Top, f.grid->InternalCellRect(1, 0).Top);
}

TEST(GridView, TheLastVisibleRowAndColumnHoldTheClientsFarEdge) {
  const struct {
    int rows, cols, fixRows, fixCols, scrollY, scrollX;
    std::initializer_list<int> hiddenRows;
  } cases[] = {
      {20, 10, 0, 0, 0, 0, {}},
      {3, 2, 0, 0, 0, 0, {}},  // the table ends before the window does
      {50, 10, 0, 0, 0, 0, {5, 6, 7, 8, 9}},
      {50, 20, 2, 1, 100, 70, {}},
      {50, 20, 2, 1, 300, 0, {12, 13}},
      {100000, 3, 0, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, scrolled " << c.scrollY);
    GridFixture f(true, 300, 200);
    f.grid->SetRows(c.rows);
    f.grid->SetCols(c.cols);
    f.grid->SetFixRowCount(c.fixRows);
    f.grid->SetFixColCount(c.fixCols);
    for (int row : c.hiddenRows) f.grid->SetRowVisible(row, false);
    f.grid->SetPosition(c.scrollY, SB_VERT);
    f.grid->SetPosition(c.scrollX, SB_HORZ);
    // Called after the last change to size, visibility and scroll position, before the visible
    // range is read.
    f.grid->CalViewRegion();
    const TRect client = f.grid->ClientRect();
    // The first line from the first visible one that spans the edge, else the last line.
    const auto lineAtEdge = [](int First, int Count, int Edge, auto Span) {
      for (int line = First; line < Count; ++line) {
        const auto [nearSide, farSide] = Span(line);
        // The far side counts and the near side does not: with the edge at 200, a row from 182 to
        // 200 is the last and one starting at 200 is not. A hidden row has equal sides and so
        // can't match.
        if (nearSide < Edge && Edge <= farSide) return line;
      }
      return Count - 1;
    };
    EXPECT_EQ(f.grid->LastVisibleRow(),
              lineAtEdge(f.grid->FirstVisibleRow(), c.rows, client.Height(), [&](int Row) {
                const TRect r = f.grid->GetCellRect(Row, 0);
                return std::pair(r.Top, r.Bottom);
              }));
    EXPECT_EQ(f.grid->LastVisibleCol(),
              lineAtEdge(f.grid->FirstVisibleCol(), c.cols, client.Width(), [&](int Col) {
                const TRect r = f.grid->GetCellRect(0, Col);
                return std::pair(r.Left, r.Right);
              }));
  }
}

TEST(GridView, VisibleRegionAndHiddenNeighbours) {
  GridFixture f(true, 300, 200);
  f.grid->SetRows(20);
  f.grid->CalViewRegion();
  EXPECT_EQ(f.grid->FirstVisibleRow(), 0);
  const int clientH = f.grid->ClientRect().Height();
  const TRect last = f.grid->GetCellRect(f.grid->LastVisibleRow(), 0);
  EXPECT_LT(last.Top, clientH);
  EXPECT_GE(last.Bottom, clientH);

  for (int r = 3; r <= 5; ++r) f.grid->SetRowVisible(r, false);
  EXPECT_EQ(f.grid->GetPriorVisibleRow(5), 2);
  EXPECT_EQ(f.grid->GetNextVisibleRow(3), 6);
  // These two give the ends of the hidden run next to a shown row: the top of the run above row 6,
  // and the bottom of the run below row 2.
  EXPECT_EQ(f.grid->GetFirstNoHeightRow(6), 3);
  EXPECT_EQ(f.grid->GetLastNoHeightRow(2), 5);
  for (int r = 0; r <= 2; ++r) f.grid->SetRowVisible(r, false);
  // With rows 0 to 5 all hidden there is no visible row above, and the row asked about comes back.
  EXPECT_EQ(f.grid->GetPriorVisibleRow(5), 5);
}

}  // namespace
}  // namespace qel::testing
