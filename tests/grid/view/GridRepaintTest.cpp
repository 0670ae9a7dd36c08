// Repainting: the background picture, page-break lines, one position repainted at once, what a
// scroll repaints, thumb tracking, the first show, and what each option repaints.
#include <gtest/gtest.h>

#include <cmath>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Images.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// A 10 x 10 picture in which every pixel has its own colour.
constexpr int kTile = 10;
TColor PatternAt(int x, int y) { return RGB(x * 20 + 5, y * 20 + 5, 90); }

std::unique_ptr<TPicture> Pattern() {
  TBitmap bitmap;
  bitmap.SetSize(kTile, kTile);
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) bitmap.Canvas()->SetPixel(x, y, PatternAt(x, y));
  auto picture = std::make_unique<TPicture>();
  picture->SetGraphic(&bitmap);
  return picture;
}

int Mod(int v) { return ((v % kTile) + kTile) % kTile; }

TEST(GridBackGround, PictureScrollsWithThePageAndTiles) {
  GridFixture f(true, 400, 300);
  f.grid->SetBackGround(Pattern().get());
  f.driver.pump();
  const QImage& s = f.driver.surface(f.grid);
  const TRect first = f.grid->GetCellRect(0, 0), second = f.grid->GetCellRect(0, 1);
  // Untiled: the picture lies once at the first cell's corner; beyond it the cell's colour.
  EXPECT_EQ(PixelColor(s, first.Left + 3, first.Top + 4), PatternAt(3, 4));
  EXPECT_EQ(PixelColor(s, first.Left + 9, first.Top + 9), PatternAt(9, 9));
  EXPECT_EQ(PixelColor(s, second.Left + 5, second.Top + 5), clWhite);
  EXPECT_EQ(PixelColor(s, first.Left, first.Top + 5), 0xC0C0C0);  // grid lines stay

  f.grid->SetTileBackGround(true);
  f.driver.pump();
  for (const TPoint p : {Point(second.Left + 5, second.Top + 5), Point(first.Left + 23, first.Top + 14),
                         Point(f.grid->GetCellRect(2, 2).Left + 7, f.grid->GetCellRect(2, 2).Top + 3)})
    EXPECT_EQ(PixelColor(s, p.X, p.Y), PatternAt(Mod(p.X - first.Left), Mod(p.Y - first.Top)))
        << p.X << "," << p.Y;

  // The picture gone, the cells are filled again.
  f.grid->SetBackGround(nullptr);
  f.driver.pump();
  EXPECT_EQ(PixelColor(s, first.Left + 3, first.Top + 4), clWhite);
  EXPECT_EQ(f.grid->BackGroundBuffer(), nullptr);
}

TEST(GridBackGround, LockedPictureStaysUnderTheTitlesWhileCellsScroll) {
  for (const bool locked : {true, false}) {
    GridFixture f(true, 300, 200);
    f.grid->SetGridType(gtExcel);
    f.grid->SetRows(60);
    f.grid->SetBackGround(Pattern().get());
    f.grid->SetTileBackGround(true);
    f.grid->SetLockBackGround(locked);
    f.driver.scroll(f.grid, SB_VERT, SB_LINEDOWN);
    f.driver.pump();
    ASSERT_EQ(f.grid->Position(SB_VERT), 18);
    const QImage& s = f.driver.surface(f.grid);
    const TRect cell = f.grid->GetCellRect(3, 1);
    const int x = cell.Left + 5, y = cell.Top + 5;
    const int shift = locked ? 0 : -18;  // an unlocked picture moved up with the cells
    EXPECT_EQ(PixelColor(s, x, y), PatternAt(Mod(x - 40), Mod(y - 20 - shift))) << locked;
  }
}

TEST(GridBackGround, SelectedCellsShowThePictureTintedTowardTheFocusColour) {
  GridFixture f(true, 400, 300);
  f.grid->SetBackGround(Pattern().get());
  f.grid->SetFocusColor(0x0000FF);
  const TBitmap* blended = f.grid->BlendedBackGround();
  ASSERT_NE(blended, nullptr);
  const auto tint = [](int own, int target) { return int(std::nearbyint(own * 0.4 + target * 0.6)); };
  TBitmap copy;
  copy.Assign(blended);
  for (const TPoint p : {Point(0, 0), Point(7, 2), Point(9, 9)}) {
    const TColor c = PatternAt(p.X, p.Y);
    EXPECT_EQ(copy.Canvas()->Pixel(p.X, p.Y),
              RGB(tint(GetRValue(c), 0xFF), tint(GetGValue(c), 0), tint(GetBValue(c), 0)));
  }
  // A new focus colour re-tints even when set to the same value twice.
  f.grid->SetFocusColor(0x00FF00);
  f.grid->SetFocusColor(0x00FF00);
  TBitmap again;
  again.Assign(f.grid->BlendedBackGround());
  const TColor c = PatternAt(0, 0);
  EXPECT_EQ(again.Canvas()->Pixel(0, 0),
            RGB(tint(GetRValue(c), 0), tint(GetGValue(c), 0xFF), tint(GetBValue(c), 0)));
}

TEST(GridBackGround, WaitsForTheFirstShow) {
  GridFixture f(false);
  f.grid->SetBackGround(Pattern().get());
  EXPECT_TRUE(f.grid->FirstShowPending());
  EXPECT_EQ(f.grid->BackGroundBuffer(), nullptr);
  f.grid->SetRows(100);
  f.form.Show();
  f.driver.pump();
  EXPECT_FALSE(f.grid->FirstShowPending());
  ASSERT_NE(f.grid->BackGroundBuffer(), nullptr);
  EXPECT_EQ(f.grid->BackGroundBuffer()->Width(), kTile);
  EXPECT_EQ(f.grid->GetRang(SB_VERT),
            10 + f.grid->PageHeight() + 10 - f.grid->ClientHeight());
}

// ---------------------------------------------------------------------------------------------
// Page-break lines

TEST(GridPagesLine, DrawnWhereThePrintComponentEndsItsPages) {
  GridFixture f(true, 400, 300);
  f.grid->SetRows(10);
  f.side.Pages = {TRect(0, 0, 120, 90), TRect(0, 90, 120, 180)};
  f.driver.pump();
  const QImage& s = f.driver.surface(f.grid);
  const int dx = f.grid->PageOriginX() + f.grid->LeftMargin();
  const int dy = f.grid->PageOriginY() + f.grid->TopMargin();
  const TRect band(dx + 119, dy + 20, dx + 122, dy + 60);  // around the right edge of page 1
  constexpr TColor blue = 0xFF0000;

  f.grid->SetShowPagesLine(true);  // no print component: no pages, no lines
  f.driver.pump();
  EXPECT_TRUE(f.grid->PagesList().empty());
  EXPECT_EQ(CountColor(s, blue), 0);

  f.side.PrintLinked = true;
  f.grid->SetShowPagesLine(true);
  f.driver.pump();
  EXPECT_EQ(f.grid->PagesList().size(), 2u);
  EXPECT_GE(CountColor(s, band, blue), 2 * 40);  // two pixels wide
  EXPECT_GT(CountColor(s, TRect(dx + 20, dy + 89, dx + 100, dy + 92), blue), 0);  // the break

  f.grid->SetShowPagesLine(false);
  f.driver.pump();
  EXPECT_EQ(CountColor(s, blue), 0);
}

// ---------------------------------------------------------------------------------------------
// One position repainted at once

struct FrozenFixture : GridFixture {
  FrozenFixture() : GridFixture(true, 300, 200) {
    grid->SetGridType(gtExcel);
    grid->SetRows(40);
    grid->SetFixRowCount(2);
    for (int r = 0; r < 40; ++r) grid->Cells(r, 1)->SetText(QStringLiteral("行%1").arg(r));
    grid->Cells(5, 2)->SetBackColor(clYellow);
    driver.pump();
  }
  QImage FullRepaint() {
    grid->Invalidate();
    driver.pump();
    return driver.surface(grid).copy();
  }
};

TEST(GridRefresh, OneCellRepaintedAtOnceEqualsAFullRepaint) {
  FrozenFixture f;
  // Scrolled by half a row: row 2 lies partly under the frozen rows.
  f.grid->SetPosition(9, SB_VERT);
  f.grid->UpdateScrollRange();
  ASSERT_EQ(f.grid->PageOriginY(), f.grid->TopSpace() - 9);
  const int frozenBottom = f.grid->GetCellRect(1, 0).Bottom;
  ASSERT_LT(f.grid->GetCellRect(2, 1).Top, frozenBottom);
  f.FullRepaint();
  for (const TPoint p : {Point(2, 1), Point(5, 2), Point(6, 3), Point(0, 1)}) {
    // Each change paints its cell at once, without waiting for the message loop.
    f.grid->Cells(p.X, p.Y)->SetBackColor(clLime);
    const QImage& s = f.driver.surface(f.grid);
    const TRect r = f.grid->GetCellRect(p.X, p.Y);
    EXPECT_EQ(PixelColor(s, r.Left + 5, r.Bottom - 2), clLime) << p.X << "," << p.Y;
    if (p.X >= 2) {
      EXPECT_EQ(CountColor(s, TRect(0, 0, f.grid->ClientWidth(), frozenBottom + 1), clLime), 0);
    }
    const QImage once = s.copy();
    EXPECT_TRUE(SameImage(f.FullRepaint(), once)) << p.X << "," << p.Y;
    f.grid->Cells(p.X, p.Y)->SetBackColor(clWhite);
  }
}

TEST(GridRefresh, BadPositionsAndLockedUpdatesPaintNothing) {
  GridFixture f(true, 400, 300);
  f.driver.pump();
  const QImage before = f.driver.surface(f.grid).copy();
  f.grid->RefreshCell(-1, 0);
  f.grid->RefreshCell(0, 99);
  f.grid->RefreshCell(nullptr);
  f.grid->BeginUpdate();
  f.grid->Cells(1, 1)->SetBackColor(clRed);
  f.grid->RefreshCell(1, 1);
  EXPECT_TRUE(SameImage(before, f.driver.surface(f.grid)));
  f.grid->EndUpdate();
  f.driver.pump();
  EXPECT_GT(CountColor(f.driver.surface(f.grid), f.grid->GetCellRect(1, 1), clRed), 0);
}

// ---------------------------------------------------------------------------------------------
// What a scroll repaints

// Paints a mark on the still part of the window: a scroll that repaints only what moved
// leaves it there.
void MarkStillPart(TCustomQelGrid* grid) {
  grid->Canvas()->Brush().SetColor(clFuchsia);
  grid->Canvas()->FillRect(TRect(45, 22, 50, 26));
}

TEST(GridScrollRepaint, OnlyTheScrolledStripIsRepaintedAndMatchesAFullRepaint) {
  struct Case { int bar; bool frozenCols; };
  for (const Case c : {Case{SB_VERT, false}, Case{SB_HORZ, true}}) {
    FrozenFixture f;
    f.grid->SetCols(20);
    if (c.frozenCols) f.grid->SetFixColCount(1);
    f.driver.pump();
    MarkStillPart(f.grid);
    f.driver.scroll(f.grid, c.bar, SB_LINEDOWN);
    f.driver.pump();
    QImage scrolled = f.driver.surface(f.grid).copy();
    EXPECT_GT(CountColor(scrolled, clFuchsia), 0) << c.bar;
    const QImage full = f.FullRepaint();
    EXPECT_EQ(CountColor(full, clFuchsia), 0);
    // Apart from the mark, the strip repaint left exactly what a full repaint draws.
    for (int y = 22; y < 26; ++y)
      for (int x = 45; x < 50; ++x) scrolled.setPixel(x, y, full.pixel(x, y));
    EXPECT_TRUE(SameImage(full, scrolled)) << c.bar;
  }
}

// The pixels that stay on screen move, with the selection frame taken off and put back: the
// window then looks as after a full repaint, up and down, past frozen rows or none, also
// when part of the window was waiting to be painted.
TEST(GridScrollRepaint, MovedPixelsMatchAFullRepaint) {
  struct Case {
    const char* name;
    int bar, code;
    bool frozen, pending;
  };
  const Case cases[] = {{"down", SB_VERT, SB_LINEDOWN, true, false},
                        {"up", SB_VERT, SB_LINEUP, true, false},
                        {"page down", SB_VERT, SB_PAGEDOWN, false, false},
                        {"right", SB_HORZ, SB_LINEDOWN, false, false},
                        {"left", SB_HORZ, SB_LINEUP, true, false},
                        {"waiting", SB_VERT, SB_LINEDOWN, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrozenFixture f;
    f.grid->SetCols(20);
    if (!c.frozen) f.grid->SetFixRowCount(0);
    f.grid->SetPosition(60, c.bar);
    f.grid->CalViewRegion();
    f.grid->SelectCells(5, 1, 6, 2);
    f.FullRepaint();
    if (c.pending) {
      f.grid->Cells(8, 1)->Font()->SetColor(clRed);  // waits for the message loop
      const TRect r = f.grid->GetCellRect(8, 1);
      f.grid->InvalidateRect(r, false);
    }
    f.driver.scroll(f.grid, c.bar, c.code);
    f.driver.pump();
    // As the window shows, the title strips over the grid's own pixels.
    const QImage scrolled = f.driver.screenshot(f.grid);
    EXPECT_FALSE(f.grid->SelectionFrameHidden());
    f.FullRepaint();
    EXPECT_TRUE(SameImage(f.driver.screenshot(f.grid), scrolled));
  }
}

TEST(GridScrollRepaint, MergesAcrossTheFrozenRowsOrEmbeddedObjectsRepaintEverything) {
  for (const bool merged : {true, false}) {
    FrozenFixture f;
    if (merged) {
      f.grid->Cells(1, 3)->SetRows(3);  // reaches from the frozen rows into the scrolled ones
      f.grid->BeginUpdate();
      f.grid->EndUpdate();
      EXPECT_TRUE(f.grid->MergeCrossesFrozenRows());
    } else {
      f.side.Embedded = true;
    }
    f.driver.pump();
    MarkStillPart(f.grid);
    f.driver.scroll(f.grid, SB_VERT, SB_LINEDOWN);
    f.driver.pump();
    EXPECT_EQ(CountColor(f.driver.surface(f.grid), clFuchsia), 0) << merged;
  }
}

TEST(GridScroll, TrackingFollowsTheThumbOnlyWhenAsked) {
  for (const bool tracking : {false, true}) {
    GridFixture f(true, 300, 200);
    f.grid->SetGridType(gtExcel);
    f.grid->SetRows(100);
    f.grid->SetVertScrollTracking(tracking);
    f.driver.pump();
    TScrollBarValues& values = f.grid->ScrollBarValues(SB_VERT);
    values.Track(50);
    f.grid->ScrollBarsChanged();
    f.grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
    // Tracking snaps to the top of the row at 50, like the release does.
    EXPECT_EQ(f.grid->Position(SB_VERT), tracking ? 36 : 0) << tracking;
    EXPECT_EQ(f.grid->FirstVisibleRow(), tracking ? 2 : 0) << tracking;
    values.EndTrack();
  }
}

// ---------------------------------------------------------------------------------------------
// Options

TEST(GridOptions, EachOptionRepaintsOrActsAsItShould) {
  struct Case { TQelGridOption option; bool repaints; const char* logged; };
  for (const Case c : {Case{qgoShowHintSymbol, true, nullptr}, Case{qgoRowSelect, true, "SelectRow"},
                       Case{qgoAutoCalFormula, true, "UpdateFormula 0"},
                       Case{qgoEditing, false, nullptr}, Case{qgoShowColIndex, false, nullptr}}) {
    GridFixture f(true, 400, 300);
    f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(c.option) &
                       ~GridOptionBit(qgoAlwaysShowButton));
    f.driver.pump();
    int paints = 0;
    f.grid->OnDrawGridBackground = [&](TObject*, TCanvas*, const TRect&) { ++paints; };
    f.side.Log.clear();
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(c.option));
    f.driver.pump();
    EXPECT_TRUE(f.grid->Options() & GridOptionBit(c.option)) << c.option;
    EXPECT_EQ(paints, c.repaints ? 1 : 0) << c.option;
    if (c.logged) {
      EXPECT_EQ(f.side.Count(c.logged), 1) << c.option;
    }
  }
}

TEST(GridOptions, AGroupedGridDropsTheFilterRow) {
  GridFixture f(true, 400, 300);
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoShowFilter));
  f.side.IsGrouped = true;
  const TQelGridOptions before = f.grid->Options();
  f.grid->SetOptions(before | GridOptionBit(qgoShowFilter));
  EXPECT_EQ(f.grid->Options(), before);
}

}  // namespace
}  // namespace qel::testing
