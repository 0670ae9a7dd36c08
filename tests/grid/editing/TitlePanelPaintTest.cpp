// The title strips as painted: which titles show, how a pressed, sorted or filtered title looks,
// and that the frozen titles stay in their part.
#include <gtest/gtest.h>

#include <functional>

#include "grid/model/QelColumnTitle.h"
#include "platform/testing/Images.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// A shown grid of 10 x 6 (or Rows x Cols) positions of 60 x 20 pixels in the spreadsheet look.
struct TitleFixture : SizedGridFixture {
  explicit TitleFixture(TGridType type = gtExcel, int rows = 10, int cols = 6)
      : SizedGridFixture(rows, cols, 60, 20) {
    grid->SetGridType(type);
    driver.pump();
  }
  TInnerPanel* Columns() { return grid->ColTitlePanel(); }
  TInnerPanel* RowsPanel() { return grid->RowTitlePanel(); }
  const QImage& Strip(TInnerPanel* panel) {
    panel->Invalidate();
    driver.pump();
    return driver.surface(panel);
  }
  // What the strip shows once Change has run is what it paints afresh, and no longer what it
  // showed before.
  void ExpectStripFollows(TInnerPanel* Panel, const std::function<void()>& Change, const char* Why) {
    const QImage before = Strip(Panel).copy();
    Change();
    driver.pump();
    const QImage shown = driver.surface(Panel).copy();
    EXPECT_FALSE(SameImage(before, shown)) << Why;
    EXPECT_TRUE(SameImage(Strip(Panel), shown));
  }
  // The title of a column on the column strip, inside its edges.
  TRect Title(int col) {
    const TRect r = grid->GetCellRect(0, col);
    return TRect(r.Left + 1, 0, r.Right, grid->TitleHeight());
  }
};

constexpr TColor kTitle = 0x00FF00;  // a title colour no glyph uses
constexpr TColor kLine = 0x0000FF;
constexpr TColor kGlyphGrey = 0x808080;
constexpr TColor kArrowBlue = 0xFF0000;

TEST(TitlePanelPaint, InvoicePaintsNoTitles) {
  TitleFixture f(gtInvoice);
  f.grid->SetTitleColor(kTitle);
  for (TInnerPanel* panel : {f.Columns(), f.RowsPanel()}) {
    panel->SetBounds(0, 0, 200, 40);
    EXPECT_EQ(CountColor(f.Strip(panel), kTitle), 0);
  }
}

TEST(TitlePanelPaint, StripsFollowTheViewScale) {
  TitleFixture f;
  f.grid->SetTitleLineColor(kLine);
  f.grid->SetViewScale(150);
  f.driver.pump();
  const QImage& strip = f.Strip(f.Columns());
  const int x = (f.Title(1).Left + f.Title(1).Right) / 2;
  EXPECT_EQ(f.Columns()->Height(), 31);
  EXPECT_EQ(PixelColor(strip, x, 30), kLine);
  EXPECT_NE(PixelColor(strip, x, 29), kLine);
  EXPECT_EQ(PixelColor(strip, f.Title(1).Right, 10), kLine);
}

// The sort mark needs qgoSorting, and moves to the left edge beside a filter button; a column
// with a filter shows the blue arrow, and without qgoShowFilter there is no button.
TEST(TitlePanelPaint, SortMarkAndFilterButton) {
  struct MarkCase {
    const char* Name;
    bool Sorting, ShowFilter;
    int GreyRight, GreyLeft, Blue, White;  // -1: some, 0: none
  } cases[] = {
      {"sorted", true, false, -1, 0, 0, 0},
      {"no sorting", false, false, 0, 0, 0, 0},
      {"sorted with a button", true, true, -1, -1, -1, -1},
      {"button only", false, true, -1, 0, -1, -1},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TitleFixture f;
    f.grid->SetTitleLineColor(kLine);
    TQelGridOptions o = f.grid->Options() & ~(GridOptionBit(qgoSorting) | GridOptionBit(qgoShowFilter));
    if (c.Sorting) o |= GridOptionBit(qgoSorting);
    if (c.ShowFilter) o |= GridOptionBit(qgoShowFilter);
    f.grid->SetOptions(o);
    f.grid->Columns(1)->SetFilterType(ftBlanks);
    ASSERT_TRUE(f.grid->Sort(1, true));
    const QImage& strip = f.Strip(f.Columns());
    const TRect t = f.Title(1);
    const TRect right(t.Right - 13, t.Bottom - 12, t.Right - 2, t.Bottom - 2);
    const TRect left(t.Left + 3, t.Bottom - 12, t.Left + 12, t.Bottom - 3);
    const auto some = [](int count, int expected) { return expected == 0 ? count == 0 : count > 0; };
    EXPECT_TRUE(some(CountColor(strip, right, kGlyphGrey), c.GreyRight));
    EXPECT_TRUE(some(CountColor(strip, left, kGlyphGrey), c.GreyLeft));
    EXPECT_TRUE(some(CountColor(strip, t, kArrowBlue), c.Blue));
    EXPECT_TRUE(some(CountColor(strip, t, clWhite), c.White));
    EXPECT_EQ(CountColor(strip, f.Title(2), kArrowBlue), 0) << "an unfiltered column";
  }
}

TEST(TitlePanelPaint, WholeGridSelectionPressesTheCorner) {
  TitleFixture f;
  f.grid->SelectCells(0, 0, 9, 5);
  const QImage& strip = f.Strip(f.Columns());
  const int w = f.grid->TitleWidth(), h = f.grid->TitleHeight();
  EXPECT_EQ(PixelColor(strip, w / 2, h / 2), TColor(0xE4C19D));
  EXPECT_EQ(PixelColor(strip, w, h), clBlack);
  EXPECT_EQ(PixelColor(strip, w, h / 2), clWhite);
  EXPECT_EQ(PixelColor(strip, w / 2, h), clWhite);
  EXPECT_EQ(PixelColor(strip, (f.Title(2).Left + f.Title(2).Right) / 2, 3), TColor(0xE4C19D));
  f.grid->SelectCells(0, 0, 9, 4);
  EXPECT_NE(PixelColor(f.Strip(f.Columns()), w / 2, h / 2), TColor(0xE4C19D));
}

// The strip repaints by itself when the selection takes or leaves a whole column: from code,
// by a cleared selection, and by a drag that shrinks it.
TEST(TitlePanelPaint, TitlesFollowTheSelectionOfWholeColumns) {
  TitleFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAutoSelectCol));
  const TRect t = f.Title(2);
  const auto pressed = [&] {
    f.driver.pump();
    return PixelColor(f.driver.surface(f.Columns()), (t.Left + t.Right) / 2, 3) == TColor(0xE4C19D);
  };
  f.Strip(f.Columns());
  f.grid->SelectCells(0, 2, 9, 2);
  EXPECT_TRUE(pressed());
  f.grid->ClearSelection();
  EXPECT_FALSE(pressed());
  f.grid->SelectCells(0, 2, 9, 2);
  EXPECT_TRUE(pressed());
  f.grid->StartSelection(0, 2);
  f.grid->DrawSelection(nullptr, 3, 2);
  EXPECT_FALSE(pressed());
}

// Scrolled titles pass under the frozen ones: the frozen part looks the same at every scroll
// position.
TEST(TitlePanelPaint, FrozenTitlesAreClipped) {
  TitleFixture f;
  f.grid->SetCols(30);
  f.grid->SetFixColCount(2);
  f.driver.pump();
  const int frozenRight = f.grid->GetCellRect(0, 1).Right;
  const QImage before = f.Strip(f.Columns()).copy(0, 0, frozenRight + 1, 21);
  f.grid->SetPosition(f.grid->Position(SB_HORZ) + 95, SB_HORZ);
  f.grid->Perform(WM_HSCROLL, TCustomQelGrid::ReapplyScrollPosition, 0);
  f.driver.pump();
  ASSERT_GT(f.grid->FirstVisibleCol(), 2);
  const QImage& after = f.Strip(f.Columns());
  EXPECT_TRUE(SameImage(before, after.copy(0, 0, frozenRight + 1, 21)));
  EXPECT_GT(CountColor(after, TRect(frozenRight + 1, 0, frozenRight + 60, 20), clBlack), 0)
      << "the scrolled titles show beside the frozen ones";
}

// However the view scrolls, the strip beside the scrolled lines shows their titles: what it shows
// after the scroll is what it paints afresh, and no longer what it showed before.
TEST(TitlePanelPaint, StripsFollowEveryKindOfScroll) {
  struct ScrollCase {
    const char* Name;
    bool Vertical;
    std::function<void(TitleFixture&)> Scroll;
    std::function<void(TitleFixture&)> From = nullptr;  // where the view stands first
  };
  const auto times = [](int n, const std::function<void(TitleFixture&)>& step) {
    return [n, step](TitleFixture& f) {
      for (int i = 0; i < n; ++i) step(f);
    };
  };
  const ScrollCase cases[] = {
      {"three wheel notches", true, times(3, [](TitleFixture& f) { f.driver.wheel(f.grid, 100, 100, -120); })},
      {"three clicks on the bar's down arrow", true,
       times(3, [](TitleFixture& f) { f.driver.scroll(f.grid, SB_VERT, SB_LINEDOWN); })},
      {"Page Down", true, [](TitleFixture& f) { f.driver.key(VK_NEXT); }},
      {"Ctrl+End", true, [](TitleFixture& f) { f.driver.key(VK_END, {ssCtrl}); }},
      {"Ctrl+Home from the end", true, [](TitleFixture& f) { f.driver.key(VK_HOME, {ssCtrl}); },
       [](TitleFixture& f) { f.driver.key(VK_END, {ssCtrl}); }},
      {"the thumb dragged down", true,
       [](TitleFixture& f) { f.driver.dragThumb(f.grid, SB_VERT, {100, 200, 400}); }},
      {"three clicks on the bar's right arrow", false,
       times(3, [](TitleFixture& f) { f.driver.scroll(f.grid, SB_HORZ, SB_LINEDOWN); })},
      {"the thumb dragged right", false,
       [](TitleFixture& f) { f.driver.dragThumb(f.grid, SB_HORZ, {100, 300}); }},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TitleFixture f(gtExcel, 60, 20);
    f.driver.focus(f.grid);
    f.grid->SetFocusCell(0, 0);
    if (c.From) c.From(f);
    f.ExpectStripFollows(c.Vertical ? f.RowsPanel() : f.Columns(), [&] { c.Scroll(f); }, "the strip shows other lines");
  }
}

// Setting Rows or Cols lays the table out afresh in lines of the default size: the strips show
// the new lines at once, not the heights or widths the old table had.
TEST(TitlePanelPaint, StripsFollowATableLaidOutAfresh) {
  struct ResetCase {
    const char* Name;
    bool Vertical;
    std::function<void(TitleFixture&)> Reset;
  };
  const ResetCase cases[] = {
      {"rows set", true, [](TitleFixture& f) { f.grid->SetRows(40); }},
      {"columns set", false, [](TitleFixture& f) { f.grid->SetCols(12); }},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TitleFixture f(gtExcel, 10, 6);
    f.grid->SetRowHeight(1, 45);
    f.grid->SetColWidth(1, 130);
    f.ExpectStripFollows(c.Vertical ? f.RowsPanel() : f.Columns(), [&] { c.Reset(f); }, "the strip shows the new lines");
  }
}

// OnDrawTitle paints one picture in the grid's coordinates behind all titles, so that a title
// repainted alone looks as it did in a full repaint.
TEST(TitlePanelPaint, PartialRepaintEqualsFullRepaint) {
  TitleFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShowColIndex) | GridOptionBit(qgoShowFilter));
  // Stripes across and down, each in a colour of its own position.
  f.grid->OnDrawTitle = [](TObject*, TCanvas* canvas, const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y) {
      canvas->Pen().SetColor(TColor(0x40A000 + (y % 64) * 2));
      canvas->MoveTo(r.Left, y);
      canvas->LineTo(r.Right, y);
    }
    for (int x = r.Left; x < r.Right; ++x) {
      if (x % 8 != 0) continue;
      canvas->Pen().SetColor(TColor(0x2040 + x % 200));
      canvas->MoveTo(x, r.Top);
      canvas->LineTo(x, r.Bottom);
    }
  };
  for (TInnerPanel* panel : {f.Columns(), f.RowsPanel()}) {
    const QImage full = f.Strip(panel);
    const TRect part(30, 5, 170, 90);
    InvalidateRect(panel->Handle(), &part, false);
    f.driver.pump();
    EXPECT_TRUE(SameImage(full, f.driver.surface(panel)));
  }
  const int y = 4, gridY = f.grid->TitleHeight() + y;  // the row strip starts below the other
  EXPECT_EQ(PixelColor(f.Strip(f.RowsPanel()), 3, y), TColor(0x40A000 + (gridY % 64) * 2));
}

}  // namespace
}  // namespace qel::testing
