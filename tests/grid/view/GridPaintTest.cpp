// Painting: the page, margins, shadow and background of each look; partial and full repaints;
// update locking; off-screen drawing; scrolling by bar, program and wheel; zoom by Ctrl+wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Colours keep red in the lowest byte, as the focus colour test below shows, so 0x808000 has no
// red and 0x0000FF is pure red. Both differ from the white page and the 0xC0C0C0 grid lines, so
// one pixel is enough to tell which part was painted.
constexpr TColor kBack = 0x808000;
constexpr TColor kShadow = 0x0000FF;

// The pump in the constructor carries out the first paint, so handlers a test attaches later count
// only the repaints that the test itself causes.
struct PaintFixture : GridFixture {
  PaintFixture() : GridFixture(true, 400, 300) {
    grid->SetBackColor(kBack);
    grid->SetShadowColor(kShadow);
    driver.pump();
  }
  // This hands out a reference to the driver's image. A test that compares pictures from before
  // and after a repaint has to take a copy() first.
  const QImage& Surface() { return driver.surface(grid); }
};

TEST(GridPaint, InvoicePageMarginsAndShadow) {
  PaintFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShadow));
  f.driver.pump();
  const QImage& s = f.Surface();
  const int x0 = f.grid->PageOriginX(), y0 = f.grid->PageOriginY();
  // The page width and height include the shadow, so the strips checked below lie just inside
  // right and bottom, not beyond them.
  const int right = x0 + f.grid->PageWidth(), bottom = y0 + f.grid->PageHeight();
  EXPECT_EQ(PixelColor(s, 2, 2), kBack);                   // the space around the page
  EXPECT_EQ(PixelColor(s, x0 + 5, y0 + 5), clWhite);       // the top-left margin
  EXPECT_EQ(PixelColor(s, right - 2, y0 + 10), kShadow);   // the right shadow strip
  EXPECT_EQ(PixelColor(s, x0 + 10, bottom - 1), kShadow);  // the bottom shadow strip
  EXPECT_EQ(PixelColor(s, right - 2, y0 + 1), kBack);      // the shadow starts 3 pixels down
  EXPECT_EQ(PixelColor(s, x0 + 1, bottom - 1), kBack);     // and 3 pixels right
  // The strip is 3 columns wide and runs from y0 + 3 down to the bottom, which gives 3 *
  // (PageHeight - 3) pixels. An exact count also catches a strip that is broken or too short.
  EXPECT_EQ(CountColor(s, TRect(right - 3, y0 + 3, right, bottom), kShadow),
            3 * (f.grid->PageHeight() - 3));
  const TRect cell = f.grid->GetCellRect(1, 1);
  EXPECT_EQ(PixelColor(s, cell.Left, cell.Top + 5), 0xC0C0C0);  // grid lines
  EXPECT_EQ(PixelColor(s, cell.Left + 5, cell.Top), 0xC0C0C0);
  EXPECT_EQ(PixelColor(s, cell.Left + 5, cell.Top + 5), clWhite);
  const TRect last = f.grid->GetCellRect(3, 3);
  EXPECT_EQ(PixelColor(s, last.Right, last.Top + 5), 0xC0C0C0);  // the table's closing line
}

TEST(GridPaint, SpreadsheetLooksHaveNoPageAround) {
  for (TGridType look : {gtExcel, gtGrid}) {
    PaintFixture f;
    f.grid->SetGridType(look);
    // The background is set again after the look, so the checks don't depend on what a change of
    // look does to the colour.
    f.grid->SetBackColor(kBack);
    f.driver.pump();
    const QImage& s = f.Surface();
    const TRect first = f.grid->GetCellRect(0, 0);
    // The first cell starts at 40,20 instead of at a page margin. Scrolling tests further down
    // rely on the same 20 pixels above the first row.
    EXPECT_EQ(first.Left, 40) << look;
    EXPECT_EQ(first.Top, 20) << look;
    EXPECT_EQ(PixelColor(s, first.Left, first.Top + 5), 0xC0C0C0) << look;
    EXPECT_EQ(PixelColor(s, first.Left + 5, first.Top + 5), clWhite) << look;
    const TRect last = f.grid->GetCellRect(3, 3);
    // Five pixels past the last column and the last row the background already shows, so there is
    // neither a margin nor a shadow.
    EXPECT_EQ(PixelColor(s, last.Right + 5, last.Top + 5), kBack) << look;
    EXPECT_EQ(PixelColor(s, last.Left + 5, last.Bottom + 5), kBack) << look;
  }
}

TEST(GridPaint, EmptyTablePaintsOnlyTheBackground) {
  PaintFixture f;
  int background = 0, foreground = 0;
  TRect backgroundRect;
  // The handlers are attached after the fixture's own paint, so the count of 1 belongs to the
  // repaint that SetRows(0) brings about. The foreground event must stay silent when there are no
  // rows.
  f.grid->OnDrawGridBackground = [&](TObject*, TCanvas*, const TRect& r) {
    ++background;
    backgroundRect = r;
  };
  f.grid->OnDrawGridForeground = [&](TObject*, TCanvas*, const TRect&) { ++foreground; };
  f.grid->SetRows(0);
  f.driver.pump();
  const QImage& s = f.Surface();
  EXPECT_EQ(CountColor(s, kBack), s.width() * s.height());
  EXPECT_EQ(background, 1);
  EXPECT_EQ(foreground, 0);
  EXPECT_EQ(backgroundRect, TRect(0, 0, f.grid->ClientWidth(), f.grid->ClientHeight()));
}

TEST(GridPaint, CellTextBackgroundAndAlignment) {
  PaintFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetBackColor(clYellow);
  cell->SetText(QStringLiteral("888"));
  cell->Font()->SetColor(clBlue);
  cell->SetAlignment(taRightJustify);
  f.grid->Invalidate();
  f.driver.pump();
  const TRect r = f.grid->GetCellRect(1, 1);
  const QImage& s = f.Surface();
  EXPECT_GT(CountColor(s, r, clYellow), 0);
  // The cell is cut out before the search, so ink is measured from the cell's own left edge and
  // can be compared with half its width. The width check comes first because the position means
  // nothing unless some blue was found.
  const TRect ink = BoundingBox(s.copy(r.Left, r.Top, r.Width(), r.Height()), clBlue);
  EXPECT_GT(ink.Width(), 0);
  EXPECT_GT(ink.Left, r.Width() / 2);  // right-aligned
}

TEST(GridPaint, PartialRepaintEqualsFullRepaint) {
  PaintFixture f;
  f.grid->SetRows(12);
  // The texts run diagonally, row r using column r % 4, so the block repainted below crosses
  // filled and empty cells alike.
  for (int r = 0; r < 12; ++r) f.grid->Cells(r, r % 4)->SetText(QStringLiteral("数%1").arg(r * 7));
  f.grid->Cells(2, 1)->SetBackColor(clAqua);
  f.grid->Invalidate();
  f.driver.pump();
  // The deep copy is needed because the surface is painted over again below; without it the
  // picture would be compared with itself.
  const QImage full = f.Surface().copy();
  // Spoil a block, then have only that block painted again.
  const TRect area(55, 40, 170, 110);
  // Red goes straight onto the canvas, behind the grid's back. Pixels that the repaint misses stay
  // red and make the comparison fail.
  f.grid->Canvas()->Brush().SetColor(clRed);
  f.grid->Canvas()->FillRect(area);
  f.grid->InvalidateRect(area, false);
  f.driver.pump();
  EXPECT_TRUE(SameImage(full, f.Surface()));
}

TEST(GridPaint, InvalidatingARectangleRepaintsThreePixelsAroundIt) {
  PaintFixture f;
  const TRect area(60, 50, 120, 90);
  TRect spoiled = area;
  // The red reaches 6 pixels beyond the area, twice the 3 that should be repainted, so a ring must
  // survive to show where painting stopped.
  InflateRect(spoiled, 6, 6);
  f.grid->Canvas()->Brush().SetColor(clRed);
  f.grid->Canvas()->FillRect(spoiled);
  f.grid->InvalidateRect(area, false);
  f.driver.pump();
  TRect reach = area;
  InflateRect(reach, 3, 3);
  EXPECT_EQ(CountColor(f.Surface(), reach, clRed), 0);
  // The spoiled block is 72 by 52 and the repainted one 66 by 46, so 3744 - 3036 = 708 red pixels
  // remain. Fewer would mean that the repaint reached too far.
  EXPECT_EQ(CountColor(f.Surface(), spoiled, clRed),
            spoiled.Width() * spoiled.Height() - reach.Width() * reach.Height());
}

TEST(GridPaint, LockedUpdatesPaintOnceAfterwards) {
  PaintFixture f;
  int paints = 0;
  f.grid->OnDrawGridBackground = [&](TObject*, TCanvas*, const TRect&) { ++paints; };
  f.grid->BeginUpdate();
  // Each round invalidates and pumps, so without the lock there would be a chance to paint 50
  // times.
  for (int i = 0; i < 50; ++i) {
    f.grid->Cells(i % 4, i % 3)->SetText(QString::number(i));
    f.grid->Invalidate();
    f.driver.pump();
  }
  EXPECT_EQ(paints, 0);
  f.grid->EndUpdate();
  f.driver.pump();
  EXPECT_EQ(paints, 1);
  // A further pump with nothing invalidated shows that no second paint was left in the queue.
  f.driver.pump();
  EXPECT_EQ(paints, 1);
}

TEST(GridPaint, OffScreenDrawingMatchesTheWindow) {
  PaintFixture f;
  f.grid->Cells(0, 0)->SetText(QStringLiteral("发票"));
  f.grid->Cells(2, 3)->SetText(QStringLiteral("12.50"));
  f.grid->Cells(2, 3)->SetBackColor(clLime);
  f.grid->Invalidate();
  f.driver.pump();
  // The extra pixel each way takes in the closing line at the right and bottom of the table, which
  // lies just outside the last cells.
  const int w = f.grid->GetInnerWidth() + 1, h = f.grid->GetInnerHeight() + 1;
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
  const TRect first = f.grid->GetCellRect(0, 0);
  // The bitmap starts at the table's corner while the window has the page margin before it, so the
  // window's picture is cut at the first cell to line the two up.
  EXPECT_TRUE(SameImage(f.Surface().copy(first.Left, first.Top, w, h),
                        bitmap.Canvas()->Surface()->copy()));
}

TEST(GridPaint, ZoomingOutRepaintsTheColumnBesideThePage) {
  for (const bool shadow : {false, true}) {
    PaintFixture f;
    if (shadow) f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShadow));
    f.driver.pump();
    f.driver.focus(f.grid);
    f.driver.wheel(f.grid, 100, 100, -120, TShiftState{ssCtrl});
    f.driver.pump();
    ASSERT_EQ(f.grid->ViewScale(), 85);
    const QImage& s = f.Surface();
    // Taking the shadow's width off the page's right edge gives the first column beside the paper.
    // At 100 percent the wider page covered it, so any pixel left from before the zoom would be
    // neither background nor shadow.
    const int x = f.grid->PageOriginX() + f.grid->PageWidth() - f.grid->GetShadowWidth();
    for (int y = 0; y < f.grid->ClientHeight(); ++y)
      ASSERT_TRUE(PixelColor(s, x, y) == kBack || PixelColor(s, x, y) == kShadow)
          << "shadow " << shadow << " y " << y;
  }
}

// The off-screen picture of a spreadsheet with frozen rows and columns is the page as it
// stands, however the window was scrolled.
TEST(GridPaint, OffScreenDrawingIgnoresTheScrollPosition) {
  PaintFixture f;
  f.grid->SetGridType(gtExcel);
  f.grid->SetRows(40);
  f.grid->SetCols(12);
  f.grid->SetFixRowCount(2);
  f.grid->SetFixColCount(1);
  for (int r = 0; r < 40; r += 3) f.grid->Cells(r, r % 12)->SetText(QStringLiteral("行%1").arg(r));
  // The two marked cells stand in the frozen part, one in a frozen row and one in the frozen
  // column. The counts below make sure both appear in the picture, so two blank pictures can't
  // pass as equal.
  f.grid->Cells(0, 4)->SetBackColor(clLime);
  f.grid->Cells(1, 0)->SetBackColor(clYellow);
  f.driver.pump();
  const int w = 500, h = 300;
  const auto picture = [&] {
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
    return bitmap.Canvas()->Surface()->copy();
  };
  const QImage unscrolled = picture();
  EXPECT_GT(CountColor(unscrolled, clLime), 0);
  EXPECT_GT(CountColor(unscrolled, clYellow), 0);
  f.driver.scroll(f.grid, SB_VERT, SB_PAGEDOWN);
  f.driver.scroll(f.grid, SB_HORZ, SB_LINEDOWN);
  // These assertions prove that the window really moved both ways past the 2 frozen rows and the
  // frozen column; otherwise the comparison would show nothing.
  ASSERT_GT(f.grid->FirstVisibleRow(), 2);
  ASSERT_GT(f.grid->FirstVisibleCol(), 1);
  EXPECT_TRUE(SameImage(unscrolled, picture()));
}

// A scrolled cell half under the frozen columns stays right of their closing line, in the
// frozen rows as below them.
TEST(GridPaint, ScrolledCellsLeaveTheFrozenColumnsClosingLine) {
  PaintFixture f;
  f.grid->SetGridType(gtExcel);
  f.grid->SetRows(30);
  f.grid->SetCols(20);
  f.grid->SetFixRowCount(1);
  f.grid->SetFixColCount(1);
  // Column 0 keeps its own colour, so yellow found left of the closing line can only come from a
  // scrolled cell.
  for (int r = 0; r < 30; ++r)
    for (int c = 1; c < 20; ++c) f.grid->Cells(r, c)->SetBackColor(clYellow);
  f.grid->SetPosition(30, SB_HORZ);  // half a column
  // After SetPosition the visible region is worked out anew here, before the repaint, so that the
  // cells are placed for the new position.
  f.grid->CalViewRegion();
  f.grid->Invalidate();
  f.driver.pump();
  const QImage& s = f.Surface();
  const int line = f.grid->GetCellRect(0, 0).Right;
  // Row 0 is frozen and row 2 scrolls, so both paths are covered. The closing line must be grey
  // over the cell's full height, with no yellow over it.
  for (const int row : {0, 2}) {
    const TRect cell = f.grid->GetCellRect(row, 0);
    EXPECT_EQ(CountColor(s, TRect(cell.Left, cell.Top, line, cell.Bottom), clYellow), 0) << row;
    EXPECT_EQ(CountColor(s, TRect(line, cell.Top, line + 1, cell.Bottom), 0xC0C0C0),
              cell.Height()) << row;
  }
}

// A grid that records the rectangle of every cell it paints; a covered position of a merged
// area paints the whole area.
class RecordingGrid : public TQelGrid {
 public:
  using TQelGrid::TQelGrid;
  std::vector<TRect> Painted;
  bool DrawCell(TCanvas* Canvas, TCellInfo* Cell, int X, int Y, bool BW, bool Further) override {
    // emplace_back returns the new element, and GetRect fills it in place. The rectangle is
    // recorded before the base class paints, so the entry is there whatever the base returns.
    Cell->GetRect(Painted.emplace_back());
    return TQelGrid::DrawCell(Canvas, Cell, X, Y, BW, Further);
  }
};

TEST(GridPaint, AMergedAreaIsPaintedOncePerPaint) {
  struct Case { TGridType look; int fixCols; int row; int col; };
  // With 2 frozen columns the area at column 0 lies wholly inside them, and with 1 it is cut by
  // their edge, where the frozen and the scrolling part could each paint it.
  for (const Case c : {Case{gtInvoice, 0, 1, 1}, Case{gtExcel, 0, 1, 1}, Case{gtExcel, 2, 1, 0},
                       Case{gtExcel, 1, 1, 0}}) {  // the last reaches out of the frozen columns
    Driver driver;
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 400);
    // The form owns the grid and frees it, so there is no delete here.
    auto* grid = new RecordingGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 300);
    grid->SetGridType(c.look);
    grid->SetFixColCount(c.fixCols);
    TCellInfo* owner = grid->Cells(c.row, c.col);
    owner->SetRows(3);
    owner->SetCols(2);
    form.Show();
    driver.pump();
    // Entries from the first showing are dropped, so the count covers exactly one paint. Both a
    // missing area and one painted twice fail it.
    grid->Painted.clear();
    grid->Invalidate();
    driver.pump();
    TRect area;
    owner->GetRect(area);
    EXPECT_EQ(std::count(grid->Painted.begin(), grid->Painted.end(), area), 1)
        << int(c.look) << " " << c.fixCols;
  }
}

TEST(GridAppearance, FocusColourBlendsTowardTheShownColour) {
  TQelGrid grid(nullptr);
  struct Case { TColor colour; std::array<std::uint8_t, 3> rgb; };
  // clHighlight names a system colour, so it is resolved first to get the expected bytes.
  // FocusColor must still return the name as it was set, while FocusColorRGB holds the resolved
  // bytes, red first: 0x123456 gives 0x56, 0x34, 0x12.
  const TColor highlight = ColorToRGB(clHighlight);
  for (const Case c : {Case{clHighlight, {std::uint8_t(highlight & 0xFF),
                                          std::uint8_t((highlight >> 8) & 0xFF),
                                          std::uint8_t((highlight >> 16) & 0xFF)}},
                       Case{0x123456, {0x56, 0x34, 0x12}}}) {
    grid.SetFocusColor(c.colour);
    EXPECT_EQ(grid.FocusColor(), c.colour);
    EXPECT_EQ(grid.FocusColorRGB(), c.rgb);
  }
  grid.SetTitleColor(clYellow);
  EXPECT_EQ(grid.TitleColor(), clYellow);
  // The grid's title colour must also reach the title of a single column.
  EXPECT_EQ(grid.Columns(2)->Title()->Color(), clYellow);
}

// A grid whose painter reports a changed row height at one position.
class StoppingGrid : public TQelGrid {
 public:
  using TQelGrid::TQelGrid;
  // No row is numbered -1, so the paints during showing run to the end until a test chooses a row.
  int StopRow = -1;
  int Painted = 0;
  bool DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y, bool Sel, bool BW) override {
    ++Painted;
    TQelGrid::DrawEmptyCell(Canvas, Row, Col, X, Y, Sel, BW);
    // The base result is dropped, so StopRow alone decides. Any column of that row answers true,
    // which means the first cell reached there ends the walk.
    return Row == StopRow;
  }
};

TEST(GridPaint, APainterThatStopsTheWalkLeavesTheClipAsItWas) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 400);
  auto* grid = new StoppingGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 300);
  grid->SetGridType(gtExcel);
  grid->SetRows(10);
  grid->SetFixRowCount(2);
  form.Show();
  driver.pump();
  const TRect full = grid->Canvas()->ClipRect();
  grid->StopRow = 1;  // inside the frozen rows' narrowed clip
  grid->Painted = 0;
  // DrawTo is called directly, not through an invalidation and a pump, so the count covers this
  // one walk alone.
  grid->DrawTo(grid->Canvas(), 0, 0, false);
  EXPECT_EQ(grid->Painted, 4 + 1);  // row 0, then the first cell of row 1
  EXPECT_EQ(grid->Canvas()->ClipRect(), full);
}

TEST(GridPaint, EndingAnUpdateWithARectangleRepaintsOnlyThat) {
  PaintFixture f;
  // The two cells don't touch. A repaint reaches 3 pixels beyond its rectangle, so a direct
  // neighbour would show some yellow and spoil the second check.
  const TRect cell = f.grid->GetCellRect(1, 1), other = f.grid->GetCellRect(3, 3);
  f.grid->BeginUpdate();
  f.grid->Cells(1, 1)->SetBackColor(clYellow);
  f.grid->Cells(3, 3)->SetBackColor(clYellow);
  f.driver.pump();
  f.grid->EndUpdate(cell);
  f.driver.pump();
  EXPECT_GT(CountColor(f.Surface(), cell, clYellow), 0);
  EXPECT_EQ(CountColor(f.Surface(), other, clYellow), 0);
  // The overload that takes a rectangle must release the lock just as the plain one does.
  EXPECT_EQ(f.grid->UpdateCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

struct ScrollFixture : GridFixture {
  ScrollFixture() : GridFixture(true, 300, 200) {
    grid->SetGridType(gtExcel);
    grid->SetRows(100);
    grid->SetCols(20);
    driver.pump();
  }
};

TEST(GridScroll, BarKeysThumbAndProgram) {
  ScrollFixture f;
  struct Step { int code; int position; int firstRow; };
  // The steps build on one another, so their order matters. A row is 18 pixels high and a page is
  // 18 rows: from 36 a page down leads to 36 + 324 = 360, which is row 20; a line up gives 342,
  // and a page up from there gives 18.
  for (const Step s : {Step{SB_LINEDOWN, 18, 1}, Step{SB_LINEDOWN, 36, 2},
                       Step{SB_PAGEDOWN, 36 + 18 * 18, 20}, Step{SB_LINEUP, 36 + 17 * 18, 19},
                       Step{SB_PAGEUP, 18, 1}, Step{SB_TOP, 0, 0}}) {
    f.driver.scroll(f.grid, SB_VERT, s.code);
    EXPECT_EQ(f.grid->Position(SB_VERT), s.position) << s.code;
    EXPECT_EQ(f.grid->FirstVisibleRow(), s.firstRow) << s.code;
    // The page moves up by the scrolled distance from its resting place at 20.
    EXPECT_EQ(f.grid->PageOriginY(), 20 - s.position) << s.code;
  }
  // Without tracking the sheet waits for the release, which lands on a row boundary.
  f.driver.dragThumb(f.grid, SB_VERT, {50, 100});
  // The thumb is let go at 100, inside row 5, which spans 90 to 108. The position falls back to
  // that row's start, although 108 would be nearer.
  EXPECT_EQ(f.grid->Position(SB_VERT), 90);
  EXPECT_EQ(f.grid->FirstVisibleRow(), 5);

  f.driver.scroll(f.grid, SB_HORZ, SB_LINEDOWN);
  EXPECT_EQ(f.grid->Position(SB_HORZ), 60);
  EXPECT_EQ(f.grid->FirstVisibleCol(), 1);

  // 360 is 20 rows of 18 pixels, so row 20 must stand exactly at the top of the scrolling space
  // once the region is worked out again.
  f.grid->SetPosition(360, SB_VERT);
  f.grid->CalViewRegion();
  EXPECT_EQ(f.grid->FirstVisibleRow(), 20);
  EXPECT_EQ(f.grid->GetCellRect(20, 0).Top, 20);
}

TEST(GridScroll, WheelScrollsAndCtrlWheelZooms) {
  ScrollFixture f;
  f.driver.focus(f.grid);
  f.driver.wheel(f.grid, 100, 100, -120);
  EXPECT_EQ(f.grid->Position(SB_VERT), 18);
  f.driver.wheel(f.grid, 100, 100, 120);
  EXPECT_EQ(f.grid->Position(SB_VERT), 0);
  struct Zoom { int from; int delta; int to; };
  // A notch changes the scale by 15. A step that would reach zero is refused, not cut short: 16
  // goes down to 1, but 15 stays at 15.
  for (const Zoom z : {Zoom{100, -120, 85}, Zoom{30, -120, 15}, Zoom{16, -120, 1},
                       Zoom{15, -120, 15}, Zoom{100, 120, 115}}) {
    f.grid->SetViewScale(z.from);
    f.driver.wheel(f.grid, 100, 100, z.delta, TShiftState{ssCtrl});
    EXPECT_EQ(f.grid->ViewScale(), z.to) << z.from;
  }
}

TEST(GridScroll, ScrollBarRectanglesAndTheWheelOverTheHorizontalBar) {
  ScrollFixture f;
  TRect window;
  GetWindowRect(f.grid->Handle(), &window);
  const TRect horz = GetScrollBarRect(f.grid->Handle(), SB_HORZ);
  const TRect vert = GetScrollBarRect(f.grid->Handle(), SB_VERT);
  // The argument 3 asks for the corner box between the bars: its top is that of the horizontal bar
  // and its left that of the vertical one.
  const TRect box = GetScrollBarRect(f.grid->Handle(), 3);
  const int edge = GetSystemMetrics(SM_CXEDGE), bar = GetSystemMetrics(SM_CYVSCROLL);
  EXPECT_EQ(horz, TRect(window.Left + edge, window.Bottom - edge - bar,
                        window.Right - edge - bar, window.Bottom - edge));
  EXPECT_EQ(vert.Left, window.Right - edge - GetSystemMetrics(SM_CXHSCROLL));
  EXPECT_EQ(vert.Bottom, window.Bottom - edge - GetSystemMetrics(SM_CXHSCROLL));
  EXPECT_EQ(box.Top, horz.Top);
  EXPECT_EQ(box.Left, vert.Left);

  f.driver.focus(f.grid);
  // The bar rectangles are in screen coordinates, as the window rectangle they are compared with,
  // while the driver is given client ones, so the point is converted first.
  const TPoint onBar = f.grid->ScreenToClient(Point(horz.Left + 20, horz.Top + 2));
  f.driver.wheel(f.grid, onBar.X, onBar.Y, -120);
  // Over the horizontal bar a notch moves one column of 60 pixels sideways and leaves the vertical
  // position alone.
  EXPECT_EQ(f.grid->Position(SB_HORZ), 60);
  EXPECT_EQ(f.grid->Position(SB_VERT), 0);

  f.grid->SetScrollBars(ssVertical);
  // Without a horizontal bar there is no corner either, so both answer with an empty rectangle.
  EXPECT_EQ(GetScrollBarRect(f.grid->Handle(), SB_HORZ), TRect(0, 0, 0, 0));
  EXPECT_EQ(GetScrollBarRect(f.grid->Handle(), 3), TRect(0, 0, 0, 0));
}

TEST(GridScroll, BarsFollowThePageBothWays) {
  GridFixture f(true, 300, 200);
  f.grid->SetRows(2);
  f.grid->SetCols(2);
  f.driver.pump();
  EXPECT_EQ(f.grid->GetRang(SB_VERT), 0);
  EXPECT_EQ(f.grid->GetRang(SB_HORZ), 0);
  const int wideClient = f.grid->ClientWidth();
  f.grid->SetRows(40);  // the vertical bar appears and narrows the client
  // There is no pump after SetRows, so the range and the client width must already be right when
  // the call returns.
  EXPECT_GT(f.grid->GetRang(SB_VERT), 0);
  EXPECT_LT(f.grid->ClientWidth(), wideClient);
  // The range is the page height plus 10 pixels above and below, less the client height, and never
  // negative.
  EXPECT_EQ(f.grid->GetRang(SB_VERT),
            std::max(0, 10 + f.grid->PageHeight() + 10 - f.grid->ClientHeight()));
  // The grid is scrolled first so that shrinking the table has a position to undo. If the 100
  // survived, the page origin would not be back at 10 at the end.
  f.grid->SetPosition(100, SB_VERT);
  f.grid->SetRows(2);  // and vanishes again
  EXPECT_EQ(f.grid->GetRang(SB_VERT), 0);
  EXPECT_EQ(f.grid->ClientWidth(), wideClient);
  EXPECT_EQ(f.grid->PageOriginY(), 10);
}

}  // namespace
}  // namespace qel::testing
