// Borders: the line and frame queries, the crossing rule that moves line ends, and the drawing
// of a cell's sides (frames of every width and pen style, grid lines, painted-over sides, the
// joints where frames meet).
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

using Grid = TCustomQelGrid;

// The kinds of side an arm can be: outside the table, no line, a plain grid line, a frame of
// width 1, 2 or 3.
enum Kind { kOut, kOff, kLine, kF1, kF2, kF3 };
const char* const kKindNames[] = {"out", "off", "line", "frame1", "frame2", "frame3"};

TCrossArm Arm(Kind kind) {
  switch (kind) {
    case kOut: return {false, false, -2};
    case kOff: return {false, true, 3};  // a frame without its line does not count
    case kLine: return {true, false, 3};
    case kF1: return {true, true, 1};
    case kF2: return {true, true, 2};
    default: return {true, true, 3};
  }
}

// Every pair of side kinds: the rule's own arm of kind Own, the three other arms of kind
// Others. Expected: the top end of a vertical line (own arm South), its bottom end (North),
// the left end of a horizontal line (East) and its right end (West).
struct CrossCase {
  Kind Own, Others;
  int TopEnd, BottomEnd, LeftEnd, RightEnd;
};

// clang-format off
const CrossCase kCrossCases[] = {
    {kOut, kOut, 1, -1, 1, 0},   {kOut, kOff, 1, -1, 1, -1},  {kOut, kLine, 1, -1, 1, -1},
    {kOut, kF1, 1, -1, 1, -1},   {kOut, kF2, 1, -2, 1, -2},   {kOut, kF3, 2, -2, 2, -2},
    {kOff, kOut, 0, 0, 0, 0},    {kOff, kOff, 1, -1, 1, 0},   {kOff, kLine, 1, -1, 1, -1},
    {kOff, kF1, 1, -1, 1, -1},   {kOff, kF2, 1, -2, 1, -2},   {kOff, kF3, 2, -2, 2, -2},
    {kLine, kOut, 0, 0, 0, 0},   {kLine, kOff, 0, 0, 0, 0},   {kLine, kLine, 1, -1, 1, 0},
    {kLine, kF1, 1, -1, 1, -1},  {kLine, kF2, 1, -2, 1, -2},  {kLine, kF3, 2, -2, 2, -2},
    {kF1, kOut, 0, 0, 0, 0},     {kF1, kOff, 0, 0, 0, 0},     {kF1, kLine, 0, 0, 0, 0},
    {kF1, kF1, 1, -1, 1, 0},     {kF1, kF2, 1, -2, 1, -2},    {kF1, kF3, 2, -2, 2, -2},
    {kF2, kOut, 0, 0, 0, 0},     {kF2, kOff, 0, 0, 0, 0},     {kF2, kLine, 0, 0, 0, 0},
    {kF2, kF1, 0, 0, 0, 0},      {kF2, kF2, 1, -2, 1, 0},     {kF2, kF3, 2, -2, 2, -2},
    {kF3, kOut, 0, 0, 0, 0},     {kF3, kOff, 0, 0, 0, 0},     {kF3, kLine, 0, 0, 0, 0},
    {kF3, kF1, 0, 0, 0, 0},      {kF3, kF2, -1, 0, -1, 0},    {kF3, kF3, 2, -2, 2, 1},
};
// clang-format on

TEST(GridBorders, CrossingRulesForEveryPairOfSideKinds) {
  for (const CrossCase& c : kCrossCases) {
    const TCrossArm own = Arm(c.Own), other = Arm(c.Others);
    SCOPED_TRACE(std::string("own ") + kKindNames[c.Own] + ", others " + kKindNames[c.Others]);
    EXPECT_EQ(Grid::Cross_BottomOff(other, other, other, own), c.TopEnd);
    EXPECT_EQ(Grid::Cross_TopOff(other, own, other, other), c.BottomEnd);
    EXPECT_EQ(Grid::Cross_RightOff(other, other, own, other), c.LeftEnd);
    EXPECT_EQ(Grid::Cross_LeftOff(own, other, other, other), c.RightEnd);
  }
}

TEST(GridBorders, CrossingsWithMixedArms) {
  struct Case {
    Kind W, N, E, S;
    int TopEnd, BottomEnd, LeftEnd, RightEnd;
  };
  const Case cases[] = {
      // Equal frames: North wins over East and South once West is narrower.
      {kLine, kF2, kF2, kF2, 1, 0, 1, -2},
      // A 3-pixel vertical frame through 1-pixel horizontal lines: its top end stays.
      {kLine, kLine, kLine, kF3, 0, -1, 2, -2},
      // ... and moves up into a 2-pixel horizontal frame.
      {kF2, kLine, kLine, kF3, -1, -2, 2, -2},
      // A corner of the table: the missing arms never win.
      {kOut, kOut, kLine, kLine, 1, -1, 0, -1},
      {kLine, kLine, kOut, kOut, 1, -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kKindNames[c.W]) + " " + kKindNames[c.N] + " " + kKindNames[c.E] +
                 " " + kKindNames[c.S]);
    const TCrossArm w = Arm(c.W), n = Arm(c.N), e = Arm(c.E), s = Arm(c.S);
    EXPECT_EQ(Grid::Cross_BottomOff(w, n, e, s), c.TopEnd);
    EXPECT_EQ(Grid::Cross_TopOff(w, n, e, s), c.BottomEnd);
    EXPECT_EQ(Grid::Cross_RightOff(w, n, e, s), c.LeftEnd);
    EXPECT_EQ(Grid::Cross_LeftOff(w, n, e, s), c.RightEnd);
  }
}

TEST(GridBorders, IndexOfWidestTakesTheFirstOfEqualValues) {
  EXPECT_EQ(Grid::IndexOfWidest(1, 1, 1, 1), 1);
  EXPECT_EQ(Grid::IndexOfWidest(0, 2, 2, 2), 2);
  EXPECT_EQ(Grid::IndexOfWidest(0, 1, 3, 3), 3);
  EXPECT_EQ(Grid::IndexOfWidest(-2, -1, 0, 1), 4);
  EXPECT_EQ(Grid::IndexOfWidest(-2, -2, 0, 0), 3);
}

// ---------------------------------------------------------------------------------------------
// The queries on a grid

struct BorderFixture : GridFixture {
  BorderFixture() : GridFixture(true, 400, 300) {
    grid->SetRows(4);
    grid->SetCols(4);
    driver.pump();
  }
  TCellInfo* Cell(int row, int col) { return grid->Cells(row, col); }
  // Frames of Width on every side of (row, col).
  void Frame(int row, int col, int width, TColor color = clRed, TPenStyle style = psSolid) {
    TCellInfo* cell = Cell(row, col);
    for (TCellSide cellSide : {csLeft, csTop, csRight, csBottom}) {
      cell->SetFrame(cellSide, true);
      cell->SetFrameWidth(cellSide, width);
      cell->SetFrameColor(cellSide, color);
      cell->SetFrameStyle(cellSide, style);
    }
  }
  std::vector<int> Offsets(int row, int col, TCellData* cd = nullptr) {
    return {grid->LeftLine_TopOff(row, col, cd),     grid->LeftLine_BottomOff(row, col, cd),
            grid->TopLine_LeftOff(row, col, cd),     grid->TopLine_RightOff(row, col, cd),
            grid->RightLine_TopOff(row, col, cd),    grid->RightLine_BottomOff(row, col, cd),
            grid->BottomLine_LeftOff(row, col, cd),  grid->BottomLine_RightOff(row, col, cd)};
  }
};

TEST(GridBorders, PositionsWithoutCellsHaveLinesAndNoFrames) {
  BorderFixture f;
  EXPECT_TRUE(f.grid->CellTopLine(1, 1, nullptr));
  EXPECT_TRUE(f.grid->CellLeftLine(1, 1, nullptr));
  EXPECT_TRUE(f.grid->CellRightLine(1, 1, nullptr));
  EXPECT_TRUE(f.grid->CellBottomLine(1, 1, nullptr));
  EXPECT_FALSE(f.grid->CellLeftFrame(1, 1, nullptr));
  EXPECT_FALSE(f.grid->CellBottomFrame(1, 1, nullptr));
  EXPECT_EQ(f.grid->CellTopFrameWidth(1, 1, nullptr), 1);
  EXPECT_EQ(f.grid->CellRightFrameWidth(1, 1, nullptr), 1);
}

TEST(GridBorders, LineEndOffsetsOfAPosition) {
  struct Case {
    const char* Name;
    int FrameWidth;  // frames around (1, 1); 0 for none
    // LeftLine top/bottom, TopLine left/right, RightLine top/bottom, BottomLine left/right
    std::vector<int> Inner, TableCorner;
  };
  const Case cases[] = {
      // Plain lines: vertical lines run from 1 below the top edge to 1 above the bottom one,
      // horizontal lines from 1 right of the left edge to the right edge. At the table's
      // top-left corner the top line starts at the edge and the first column's left line
      // reaches the bottom edge. The frames of (1, 1) reach (0, 0)'s bottom-right corner.
      {"plain", 0, {1, -1, 1, 0, 1, -1, 1, 0}, {1, 0, 0, 0, 1, -1, 1, 0}},
      {"frame 1", 1, {1, 0, 0, 0, 1, -1, 1, 0}, {1, 0, 0, 0, 1, -1, 1, -1}},
      {"frame 2", 2, {1, 0, -1, 0, 1, -2, 1, 0}, {1, 0, 0, 0, 1, -2, 1, -2}},
      {"frame 3", 3, {2, 1, -1, 1, 2, -2, 2, 1}, {1, 0, 0, 0, 1, -2, 1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BorderFixture f;
    if (c.FrameWidth > 0) f.Frame(1, 1, c.FrameWidth);
    EXPECT_EQ(f.Offsets(1, 1), c.Inner);
    EXPECT_EQ(f.Offsets(0, 0), c.TableCorner);
  }
}

TEST(GridBorders, MergedAreasHaveNoInnerLines) {
  BorderFixture f;
  f.Cell(1, 1)->SetCols(2);
  f.Cell(1, 1)->SetRows(2);
  ASSERT_FALSE(f.Cell(2, 2)->NeedDraw());
  ASSERT_TRUE(f.Cell(2, 2)->LeftLine());
  EXPECT_FALSE(f.grid->CellLeftLine(2, 2, nullptr));
  EXPECT_FALSE(f.grid->CellTopLine(2, 2, nullptr));
  EXPECT_FALSE(f.grid->CellRightLine(1, 1, nullptr));
  EXPECT_TRUE(f.grid->CellRightLine(2, 2, nullptr));
  EXPECT_TRUE(f.grid->CellBottomLine(2, 1, nullptr));
  // The edge keeps each position's own setting.
  f.Cell(2, 2)->SetRightLine(false);
  EXPECT_FALSE(f.grid->CellRightLine(2, 2, nullptr));
  EXPECT_TRUE(f.grid->CellRightLine(1, 2, nullptr));
}

TEST(GridBorders, OverridesComeFromOnGetCellDataOrTheCallersRecord) {
  BorderFixture f;
  f.Frame(1, 1, 1);
  int fired = 0;
  f.grid->OnGetCellDataEvent = [&](TObject*, int row, int col, TCellData* cd) {
    ++fired;
    if (row == 1 && col == 1) {
      cd->SetLeftFrameWidth(3);
      cd->SetTopLine(false);
    }
  };
  EXPECT_EQ(f.grid->CellLeftFrameWidth(1, 1, nullptr), 3);
  EXPECT_FALSE(f.grid->CellTopLine(1, 1, nullptr));
  EXPECT_TRUE(f.grid->CellLeftFrame(1, 1, nullptr));  // not set by the event: the cell's
  EXPECT_EQ(fired, 3);
  // A record the caller filled is used as it is, without asking again.
  TCellData given;
  given.SetLeftFrameWidth(2);
  EXPECT_EQ(f.grid->CellLeftFrameWidth(1, 1, &given), 2);
  EXPECT_TRUE(f.grid->CellTopLine(1, 1, &given));
  EXPECT_EQ(fired, 3);
  // Without the event a caller's record is not consulted.
  f.grid->OnGetCellDataEvent = nullptr;
  EXPECT_EQ(f.grid->CellLeftFrameWidth(1, 1, &given), 1);
}

TEST(GridBorders, PrintedLines) {
  BorderFixture f;
  EXPECT_TRUE(f.grid->GetCellTopLine(-1, 0));
  EXPECT_TRUE(f.grid->GetCellBottomLine(0, 9));
  EXPECT_TRUE(f.grid->GetCellTopLine(2, 2));
  f.Cell(2, 2)->SetTopLine(false);
  EXPECT_FALSE(f.grid->GetCellTopLine(2, 2));
  EXPECT_FALSE(f.grid->GetCellBottomLine(1, 2));  // carried over to the cell above
  f.grid->OnGetCellDataEvent = [](TObject*, int, int, TCellData* cd) { cd->SetTopLine(true); };
  EXPECT_TRUE(f.grid->GetCellTopLine(2, 2));
  EXPECT_FALSE(f.grid->GetCellBottomLine(1, 2));
}

TEST(GridBorders, PrecedingPositionsWithThe3DLook) {
  BorderFixture f;
  f.Cell(1, 1)->SetCtl3D(true);
  EXPECT_TRUE(f.grid->PrecedingCol3D(1, 2));
  EXPECT_TRUE(f.grid->PrecedingRow3D(2, 1));
  EXPECT_FALSE(f.grid->PrecedingCol3D(1, 1));
  EXPECT_FALSE(f.grid->PrecedingRow3D(1, 1));
  // Beside the first column and row: the title strips, which the page look does not show.
  EXPECT_FALSE(f.grid->PrecedingCol3D(1, 0));
  EXPECT_FALSE(f.grid->PrecedingRow3D(0, 1));
  f.grid->SetGridType(gtExcel);
  EXPECT_TRUE(f.grid->PrecedingCol3D(1, 0));
  EXPECT_TRUE(f.grid->PrecedingRow3D(0, 1));
  // A covered position answers for its merge owner; OnGetCellData has the last word.
  f.Cell(1, 1)->SetCols(2);
  EXPECT_TRUE(f.grid->PrecedingCol3D(1, 3));
  std::vector<std::pair<int, int>> asked;
  f.grid->OnGetCellDataEvent = [&](TObject*, int row, int col, TCellData* cd) {
    asked.emplace_back(row, col);
    if (row == 3) cd->SetCtl3D(true);
  };
  EXPECT_TRUE(f.grid->PrecedingCol3D(1, 3));
  EXPECT_FALSE(f.grid->PrecedingRow3D(1, 3));
  EXPECT_TRUE(f.grid->PrecedingCol3D(3, 2));
  EXPECT_EQ(asked.front(), std::make_pair(1, 1));
}

TEST(GridBorders, ResetCellFrameCarriesSidesToNewNeighbours) {
  BorderFixture f;
  TCellInfo* cell = f.Cell(1, 1);
  cell->SetLeftLine(false);
  cell->SetTopFrame(true);
  cell->SetBottomFrame(true);
  // Neighbours that know nothing of the shared sides, as after rows or columns moved.
  for (const auto& [row, col] : {std::pair(1, 0), std::pair(0, 1), std::pair(2, 1)}) {
    const int index = row * f.grid->Cols() + col;
    std::unique_ptr<TCellInfo> old(f.grid->CellList()->Get(index));
    f.grid->CellList()->Put(index, nullptr);
  }
  ASSERT_TRUE(f.Cell(1, 0)->RightLine());
  ASSERT_FALSE(f.Cell(0, 1)->BottomFrame());
  ASSERT_FALSE(f.Cell(2, 1)->TopFrame());
  f.grid->ResetCellFrame(cell);
  EXPECT_FALSE(f.Cell(1, 0)->RightLine());
  EXPECT_TRUE(f.Cell(0, 1)->BottomFrame());
  EXPECT_TRUE(f.Cell(2, 1)->TopFrame());
  EXPECT_FALSE(cell->LeftLine());
  EXPECT_TRUE(cell->TopFrame());
  EXPECT_TRUE(cell->BottomFrame());
  EXPECT_TRUE(cell->RightLine());
  EXPECT_EQ(f.grid->UpdateCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing


// The pixels a line of Width covers across its coordinate: x - lo .. x + hi.
int Lo(int width) { return -(width / 2); }
int Hi(int width) { return (width - 1) / 2; }

TRect Grown(TRect r, int by) {
  InflateRect(r, by, by);
  return r;
}

struct PaintedFixture : BorderFixture {
  const QImage& Paint() {
    grid->Invalidate();
    driver.pump();
    return driver.surface(grid);
  }
};

// A segment drawn alone on a white canvas: the pen's ends are pulled in so that a thick
// segment covers exactly its end points' span, whatever its width.
TEST(GridBorders, LineToKeepsThickSegmentsWithinTheirEnds) {
  BorderFixture f;
  for (int width : {1, 2, 3}) {
    for (int side : {1, 2, 3, 4}) {
      SCOPED_TRACE(QStringLiteral("width %1 side %2").arg(width).arg(side).toStdString());
      TBitmap bitmap;
      bitmap.SetSize(40, 40);
      TCanvas* canvas = bitmap.Canvas();
      canvas->Brush().SetColor(clWhite);
      canvas->FillRect(TRect(0, 0, 40, 40));
      canvas->Pen().SetColor(clRed);
      canvas->Pen().SetWidth(width);
      const bool vertical = side == 1 || side == 3;
      const TPoint from = vertical ? Point(20, 10) : Point(10, 20);
      const TPoint to = vertical ? Point(20, 30) : Point(30, 20);
      f.grid->LineTo(canvas, from, to, side);
      const TRect expected = vertical ? TRect(20 + Lo(width), 10, 20 + Hi(width) + 1, 31)
                                      : TRect(10, 20 + Lo(width), 31, 20 + Hi(width) + 1);
      const QImage& image = *canvas->Surface();
      EXPECT_EQ(CountColor(image, expected, clRed), expected.Width() * expected.Height());
      EXPECT_EQ(CountColor(image, clRed), expected.Width() * expected.Height());
    }
  }
}

// The red frame of Width around the cell at Cell is a closed ring centred on its edges, with
// nothing red around it; answers the ring's outer bounds.
TRect ExpectClosedRing(const QImage& s, const TRect& Cell, int width) {
  const int lo = Lo(width), hi = Hi(width);
  const TRect outer(Cell.Left + lo, Cell.Top + lo, Cell.Right + hi + 1, Cell.Bottom + hi + 1);
  const TRect inner(Cell.Left + hi + 1, Cell.Top + hi + 1, Cell.Right + lo, Cell.Bottom + lo);
  const int ring = outer.Width() * outer.Height() - inner.Width() * inner.Height();
  EXPECT_EQ(CountColor(s, outer, clRed) - CountColor(s, inner, clRed), ring);
  EXPECT_EQ(CountColor(s, Grown(outer, 6), clRed), ring);
  return outer;
}

// Frames around one cell form a closed ring of their width, centred on the cell's edges, and
// the grid lines outside run up to it without a gap.
TEST(GridBorders, FramesOfEveryWidthCloseTheirCornersAndMeetTheGridLines) {
  for (int width : {1, 2, 3}) {
    SCOPED_TRACE(width);
    PaintedFixture f;
    f.Frame(1, 1, width);
    const QImage& s = f.Paint();
    const TRect c = f.grid->GetCellRect(1, 1);
    const TRect outer = ExpectClosedRing(s, c, width);
    EXPECT_EQ(PixelColor(s, c.Left + 5, c.Top + 5), clWhite);
    for (const TPoint& p : {Point(c.Left, outer.Top - 1), Point(c.Right, outer.Top - 1),
                            Point(c.Left, outer.Bottom), Point(c.Right, outer.Bottom),
                            Point(outer.Left - 1, c.Top), Point(outer.Left - 1, c.Bottom),
                            Point(outer.Right, c.Top), Point(outer.Right, c.Bottom)})
      EXPECT_EQ(PixelColor(s, p.X, p.Y), kLineColor) << p.X << "," << p.Y;
  }
}

// A framed cell whose next row is hidden, by the auto-filter or sized to nothing, keeps its
// ring whole: the bottom side shows its full width over the row that follows the hidden one.
TEST(GridBorders, AFrameBesideAHiddenRowKeepsItsWidth) {
  const auto byFilter = [](TCustomQelGrid& grid) {
    grid.Cells(2, 3)->SetText(QStringLiteral("x"));
    grid.Columns(3)->SetFilterType(ftBlanks);
    grid.DoFilter();
  };
  const auto bySize = [](TCustomQelGrid& grid) { grid.SetRowHeight(2, 0); };
  const std::pair<const char*, void (*)(TCustomQelGrid&)> hides[] = {{"auto-filter", byFilter},
                                                                       {"no height", bySize}};
  for (const auto& [how, hide] : hides)
    for (int width : {2, 3}) {
      SCOPED_TRACE(std::string(how) + " width " + std::to_string(width));
      PaintedFixture f;
      f.Frame(1, 1, width);
      hide(*f.grid);
      ASSERT_EQ(f.grid->GetCellRect(2, 1).Height(), 0);
      const QImage& s = f.Paint();
      const TRect c = f.grid->GetCellRect(1, 1);
      ExpectClosedRing(s, c, width);
      // The row after the hidden one shows its own background below the frame.
      EXPECT_EQ(PixelColor(s, c.Left + 5, c.Bottom + Hi(width) + 3), clWhite);
    }
}

// Four framed cells side by side: every frame line runs through the crossings and T-joints
// at its full width, and nothing else is red.
TEST(GridBorders, AdjacentFramesJoinAtTheirCrossings) {
  for (int width : {1, 2, 3}) {
    SCOPED_TRACE(width);
    PaintedFixture f;
    for (int r : {1, 2})
      for (int c : {1, 2}) f.Frame(r, c, width);
    const QImage& s = f.Paint();
    const TRect a = f.grid->GetCellRect(1, 1), b = f.grid->GetCellRect(2, 2);
    const int xs[] = {a.Left, a.Right, b.Right}, ys[] = {a.Top, a.Bottom, b.Bottom};
    const int lo = Lo(width), hi = Hi(width);
    const auto onLine = [&](int v, const int (&lines)[3]) {
      for (int line : lines)
        if (v >= line + lo && v <= line + hi) return true;
      return false;
    };
    const TRect box(a.Left + lo, a.Top + lo, b.Right + hi + 1, b.Bottom + hi + 1);
    int wrong = 0;
    for (int y = box.Top - 4; y < box.Bottom + 4; ++y)
      for (int x = box.Left - 4; x < box.Right + 4; ++x) {
        const bool inBox = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
        const bool red = inBox && (onLine(x, xs) || onLine(y, ys));
        wrong += (PixelColor(s, x, y) == clRed) != red;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Where two thick frames stop short of a corner, the pixel diagonally inside it is filled.
TEST(GridBorders, ThickFramesEndingShortOfACornerFillItsDiagonalPixel) {
  PaintedFixture f;
  f.Cell(1, 0)->SetTopFrame(true);
  f.Cell(1, 0)->SetTopFrameWidth(3);
  f.Cell(1, 0)->SetTopFrameColor(clRed);
  f.Cell(0, 1)->SetLeftFrame(true);
  f.Cell(0, 1)->SetLeftFrameWidth(3);
  f.Cell(0, 1)->SetLeftFrameColor(clRed);
  ASSERT_EQ(f.grid->LeftLine_TopOff(1, 1, nullptr), 2);
  ASSERT_EQ(f.grid->TopLine_LeftOff(1, 1, nullptr), 2);
  const QImage& s = f.Paint();
  const TRect c = f.grid->GetCellRect(1, 1);
  EXPECT_EQ(PixelColor(s, c.Left + 1, c.Top + 1), clRed);
  EXPECT_EQ(PixelColor(s, c.Left + 1, c.Top + 2), clWhite);
  EXPECT_EQ(PixelColor(s, c.Left + 2, c.Top + 1), clWhite);
}

TEST(GridBorders, PenStylesOfFrames) {
  struct Case {
    TPenStyle Style;
    bool Dashed;
  };
  const Case cases[] = {{psSolid, false},   {psInsideFrame, false}, {psDash, true},
                        {psDot, true},      {psDashDot, true},      {psDashDotDot, true},
                        {psClear, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    PaintedFixture f;
    f.Cell(1, 0)->SetBackColor(clYellow);
    f.Cell(1, 1)->SetBackColor(clYellow);
    TCellInfo* cell = f.Cell(1, 1);
    cell->SetLeftFrame(true);
    cell->SetLeftFrameColor(clBlue);
    cell->SetLeftFrameStyle(c.Style);
    const QImage& s = f.Paint();
    const TRect r = f.grid->GetCellRect(1, 1);
    const TRect run(r.Left, r.Top + 1, r.Left + 1, r.Bottom);
    const int length = run.Height();
    if (c.Style == psClear) {
      // A clear frame still shows, as a solid line in the grid's line colour.
      EXPECT_EQ(CountColor(s, run, kLineColor), length);
    } else if (!c.Dashed) {
      EXPECT_EQ(CountColor(s, run, clBlue), length);
    } else {
      // The dashes lie on a white underlay that shows in some of the gaps.
      const int blue = CountColor(s, run, clBlue), white = CountColor(s, run, clWhite);
      EXPECT_GT(blue, 0);
      EXPECT_LT(blue, length);
      EXPECT_GT(white, 0);
      EXPECT_EQ(blue + white + CountColor(s, run, clYellow), length);
    }
  }
}

TEST(GridBorders, BlackAndWhiteDrawsEveryLineBlack) {
  PaintedFixture f;
  f.Frame(1, 1, 2, clRed);
  const int w = f.grid->GetInnerWidth() + 1, h = f.grid->GetInnerHeight() + 1;
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, true);
  const QImage& image = *bitmap.Canvas()->Surface();
  EXPECT_EQ(CountColor(image, clRed), 0);
  EXPECT_EQ(CountColor(image, kLineColor), 0);
  const TRect first = f.grid->GetCellRect(0, 0), cell = f.grid->GetCellRect(1, 1);
  const int x = cell.Left - first.Left, y = cell.Top - first.Top;
  EXPECT_EQ(PixelColor(image, x - 1, y + 8), clBlack);  // the 2-pixel frame
  EXPECT_EQ(PixelColor(image, x, y + 8), clBlack);
  EXPECT_EQ(PixelColor(image, x + 1, y + 8), clWhite);
  EXPECT_EQ(PixelColor(image, x + 30, 0), clBlack);  // a plain grid line
}

// A side without a line is painted over: on the left and top in the neighbour's colour, so
// that two cells of one colour read as one.
TEST(GridBorders, SidesWithoutLinesTakeTheNeighboursColour) {
  PaintedFixture f;
  f.Cell(1, 0)->SetBackColor(clAqua);
  f.Cell(0, 1)->SetBackColor(clLime);
  TCellInfo* cell = f.Cell(1, 1);
  cell->SetBackColor(clYellow);
  cell->SetLeftLine(false);
  cell->SetTopLine(false);
  const QImage& s = f.Paint();
  const TRect r = f.grid->GetCellRect(1, 1);
  EXPECT_EQ(PixelColor(s, r.Left, r.Top + 8), clAqua);
  EXPECT_EQ(PixelColor(s, r.Left + 30, r.Top), clLime);
  EXPECT_EQ(PixelColor(s, r.Right, r.Top + 8), kLineColor);
}

// A position without a cell object paints a side without a line in the colour of the
// position across it; the bottom side then stops short of the right one.
TEST(GridBorders, EmptyPositionsPaintMissingSidesInTheNeighboursColour) {
  PaintedFixture f;
  f.Cell(2, 3)->SetBackColor(clAqua);
  f.Cell(3, 2)->SetBackColor(clLime);
  const QImage& s = f.Paint();
  TCanvas* canvas = f.grid->Canvas();
  const TRect r = f.grid->GetCellRect(2, 2);
  canvas->Brush().SetColor(clWhite);
  canvas->FillRect(Grown(r, 2));
  canvas->Pen().SetColor(kLineColor);
  f.grid->CellData2()->Init();
  f.grid->CellData2()->SetRightLine(false);
  f.grid->RectangleEmptyCell(canvas, r, 2, 2, true, true, 0, 0, false, false, false, false, 0);
  EXPECT_EQ(PixelColor(s, r.Right, r.Top + 8), clAqua);
  EXPECT_EQ(PixelColor(s, r.Left + 8, r.Bottom), kLineColor);
  EXPECT_EQ(PixelColor(s, r.Right - 1, r.Bottom), kLineColor);
  EXPECT_EQ(PixelColor(s, r.Right, r.Bottom), clWhite);  // left to the crossing's winner
  f.grid->CellData2()->SetBottomLine(false);
  f.grid->RectangleEmptyCell(canvas, r, 2, 2, true, true, 0, 0, false, false, false, false, 0);
  EXPECT_EQ(PixelColor(s, r.Left + 8, r.Bottom), clLime);
  // Selected, the sides take the brush colour.
  canvas->Brush().SetColor(clYellow);
  f.grid->RectangleEmptyCell(canvas, r, 2, 2, true, true, 0, 0, false, false, true, false, 0);
  EXPECT_EQ(PixelColor(s, r.Right, r.Top + 8), clYellow);
  EXPECT_EQ(PixelColor(s, r.Left + 8, r.Bottom), clYellow);
}

TEST(GridBorders, MergedAreasDrawOnlyTheirOuterSides) {
  PaintedFixture f;
  f.Cell(1, 1)->SetCols(2);
  f.Cell(1, 1)->SetRows(2);
  const QImage& s = f.Paint();
  const TRect a = f.grid->GetCellRect(1, 1), d = f.grid->GetCellRect(2, 2);
  // The left side in two segments, one per row, joined into one line.
  EXPECT_EQ(CountColor(s, TRect(a.Left, a.Top + 1, a.Left + 1, d.Bottom), kLineColor),
            d.Bottom - a.Top - 1);
  EXPECT_EQ(CountColor(s, TRect(d.Right, a.Top + 1, d.Right + 1, d.Bottom), kLineColor),
            d.Bottom - a.Top - 1);
  // Nothing inside.
  EXPECT_EQ(CountColor(s, TRect(a.Left + 1, a.Top + 1, d.Right, d.Bottom), kLineColor), 0);
}

// A merged area far taller than what is being painted draws, inside the clip, exactly what
// drawing it whole draws there.
TEST(GridBorders, ClippedMergedAreaDrawsTheSameSidesWhereItIsSeen) {
  BorderFixture f;
  f.grid->SetRows(400);
  // The sides of a merged area are its edge positions' own.
  for (int row = 0; row < 400; ++row) f.Frame(row, 1, 2, clBlue);
  f.Cell(0, 1)->SetRows(400);
  TRect area;
  f.Cell(0, 1)->GetRect(area);
  const int x = -f.grid->LeftMargin(), y = -f.grid->TopMargin();
  const auto draw = [&](const TRect* clip) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(area.Right + 10, area.Bottom + 10);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush().SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, area.Right + 10, area.Bottom + 10));
    if (clip) canvas->IntersectClipRect(*clip);
    canvas->Pen().SetColor(kLineColor);
    f.grid->Rectangle(canvas, area, f.Cell(0, 1)->Row() * 4 + 1, x, y, false, false, false,
                      false, clWhite);
    return bitmap;
  };
  const TRect band(0, area.Top + 3000, area.Right + 10, area.Top + 3100);
  const auto whole = draw(nullptr), clipped = draw(&band);
  const QImage expected = whole->Canvas()->Surface()->copy(band.Left, band.Top, band.Right, 100);
  EXPECT_EQ(clipped->Canvas()->Surface()->copy(band.Left, band.Top, band.Right, 100), expected);
  EXPECT_EQ(CountColor(*clipped->Canvas()->Surface(), band, clBlue), 2 * 2 * band.Height());
}

// Off the window every position is drawn, covered ones too: a covered cell draws its merge
// owner, so the area shows the owner's colour and borders, not the covered cell's.
TEST(GridBorders, OffScreenMergedAreasShowTheirOwner) {
  PaintedFixture f;
  f.Cell(1, 1)->SetBackColor(clYellow);
  f.Cell(1, 1)->SetCols(2);
  f.Cell(1, 2)->SetBackColor(clLime);
  const int w = f.grid->GetInnerWidth() + 1, h = f.grid->GetInnerHeight() + 1;
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
  const QImage& image = *bitmap.Canvas()->Surface();
  const TRect first = f.grid->GetCellRect(0, 0), a = f.grid->GetCellRect(1, 1),
              b = f.grid->GetCellRect(1, 2);
  const TRect inside(a.Left - first.Left + 1, a.Top - first.Top + 1, b.Right - first.Left,
                     b.Bottom - first.Top);
  EXPECT_EQ(CountColor(image, clLime), 0);
  EXPECT_EQ(CountColor(image, inside, clYellow), inside.Width() * inside.Height());
}

}  // namespace
}  // namespace qel::testing
