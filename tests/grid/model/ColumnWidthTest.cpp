// Column widths in pixels and in the grid's unit, hiding and showing, automatic width.
#include <gtest/gtest.h>

#include <vector>

#include "ColumnTestGrid.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/drawing/Bitmap.h"

namespace qel::testing {
namespace {

// The grid with one column whose width events are recorded.
struct WidthFixture {
  // Members are initialised in declaration order, so the grid has to stand before the column
  // reference taken from it. Column 1 is the last of two, and its index is what the event lists
  // should hold.
  ColumnTestGrid grid{3, 2};
  TQelColumn& column = *grid.Columns(1);
  std::vector<int> widthEvents;
  std::vector<int> visibleEvents;

  // The handlers capture this, so a fixture must stay where it was built; a copy would keep
  // recording into the first one's lists.
  WidthFixture() {
    grid.OnColWidthChangedEvent = [this](TObject*, int index) { widthEvents.push_back(index); };
    grid.OnColVisibleChangedEvent = [this](TObject*, int index) { visibleEvents.push_back(index); };
  }
};

// Without a window a pixel width is dropped, while a physical width is stored but not turned into
// pixels. Neither raises the width event.
TEST(ColumnWidth, NeedsTheGridsWindowButKeepsThePhysicalWidth) {
  WidthFixture f;
  f.grid.HandleAllocatedValue = false;
  f.column.SetWidth(80);
  EXPECT_EQ(f.column.Width(), 0);
  f.column.SetPhyWidth(55.5);
  EXPECT_EQ(f.column.PhyWidth(), 55.5);
  EXPECT_EQ(f.column.Width(), 0);
  EXPECT_TRUE(f.widthEvents.empty());
}

// At 150 percent a base width of 100 shows as 150 pixels. The physical width is 100 because it
// follows the base width, not the scaled one.
TEST(ColumnWidth, ScalesWithTheViewAndTellsTheGrid) {
  WidthFixture f;
  f.grid.ViewScaleValue = 150;
  f.column.SetWidth(100);
  EXPECT_EQ(f.column.BaseWidth(), 100);
  EXPECT_EQ(f.column.Width(), 150);
  EXPECT_EQ(f.column.PhyWidth(), 100);
  EXPECT_EQ(f.widthEvents, std::vector<int>{1});
  EXPECT_TRUE(f.grid.Log.contains("CalTotalWH 2 1"));
  EXPECT_TRUE(f.grid.Log.contains("CalWidth 1"));

  // The same base width again changes nothing, whatever the scale made of the displayed one.
  f.column.SetWidth(100);
  EXPECT_EQ(f.widthEvents.size(), 1u);
  // 150 equals the width now displayed but not the base width of 100, so it counts as a change and
  // gives 150 * 1.5 = 225.
  f.column.SetWidth(150);
  EXPECT_EQ(f.column.Width(), 225);
}

// The conversions use 96 pixels to the inch: 96 pixels are 25.4 mm, 50.8 mm are 192 pixels and
// half an inch is 48. A negative physical width ends as 0.
TEST(ColumnWidth, PhysicalWidthsFollowTheUnit) {
  WidthFixture f;
  f.grid.UnitTypeValue = utMillimeter;
  f.column.SetWidth(96);
  EXPECT_DOUBLE_EQ(f.column.PhyWidth(), 25.4);
  f.column.SetPhyWidth(50.8);
  EXPECT_EQ(f.column.Width(), 192);
  f.grid.UnitTypeValue = utInch;
  f.column.SetPhyWidth(0.5);
  EXPECT_EQ(f.column.Width(), 48);
  f.column.SetPhyWidth(-3);
  EXPECT_EQ(f.column.PhyWidth(), 0);
  EXPECT_EQ(f.column.Width(), 0);
}

// The displayed width drops to 0 while the base width stays at 70, which is what showing the
// column again restores. Hiding it twice raises one event and showing it raises another.
TEST(ColumnWidth, HidingKeepsTheWidthToRestore) {
  WidthFixture f;
  f.column.SetWidth(70);
  f.grid.ClearLog();
  f.column.SetVisible(false);
  EXPECT_EQ(f.column.Width(), 0);
  EXPECT_EQ(f.column.BaseWidth(), 70);
  EXPECT_EQ(f.visibleEvents, std::vector<int>{1});
  EXPECT_TRUE(f.grid.Log.contains("UpdatePageWidth"));
  EXPECT_TRUE(f.grid.Log.contains("UpdateControlPos"));
  EXPECT_EQ(f.grid.Log.count("RecalculateLine column 1"), 1);
  f.column.SetVisible(false);
  EXPECT_EQ(f.visibleEvents.size(), 1u);

  f.column.SetVisible(true);
  EXPECT_EQ(f.column.Width(), 70);
  EXPECT_EQ(f.visibleEvents, (std::vector<int>{1, 1}));

  // A positive width shows a hidden column again.
  f.column.SetVisible(false);
  // 70 is still the base width here, so the rule that an equal width changes nothing must not stop
  // a hidden column from being shown.
  f.column.SetWidth(70);
  EXPECT_TRUE(f.column.Visible());
  EXPECT_EQ(f.column.Width(), 70);
}

// The physical width is kept by itself and not worked out again from pixels. 20 mm round to 76
// pixels, which would convert back to about 20.1 mm.
TEST(ColumnWidth, HidingInMillimetresRestoresThePhysicalWidth) {
  WidthFixture f;
  f.grid.UnitTypeValue = utMillimeter;
  f.column.SetPhyWidth(20);
  const int shown = f.column.Width();
  f.column.SetVisible(false);
  EXPECT_EQ(f.column.PhyWidth(), 0);
  EXPECT_EQ(f.column.RestorePhyWidth(), 20);
  f.column.SetVisible(true);
  EXPECT_EQ(f.column.PhyWidth(), 20);
  EXPECT_EQ(f.column.Width(), shown);
}

TEST(ColumnWidth, NoEventsWhileTheGridLoads) {
  WidthFixture f;
  f.grid.LoadingFlag = true;
  f.column.SetWidth(50);
  f.column.SetVisible(false);
  EXPECT_TRUE(f.widthEvents.empty());
  EXPECT_TRUE(f.visibleEvents.empty());
}

// ---------------------------------------------------------------------------------------------
// Automatic width

int TextWidthIn(const TFont& font, const QString& text) {
  // Expected widths are measured with the same font on a bitmap canvas instead of being written as
  // numbers, so the tests hold whatever fonts the machine has.
  TBitmap bitmap;
  bitmap.Canvas()->Font().Assign(font);
  return bitmap.Canvas()->TextWidth(text);
}

TEST(ColumnAutoWidth, EmptyCellsGiveTheTitleWidth) {
  WidthFixture f;
  f.column.AutoWidth();
  // The Excel look titles a column by its index.
  const int title = TextWidthIn(*f.column.Title()->Font(), "1") + 4;
  // An empty cell still asks for its margins, 3 on the left and 4 on the right, so the title sets
  // the width unless it is narrower than 7.
  EXPECT_EQ(f.column.Width(), std::max(title, 3 + 4));
}

// Text is measured line by line, so the break does not add the two lines together. The longer text
// stands in column 0 and must not affect column 1.
TEST(ColumnAutoWidth, FitsTheWidestLine) {
  WidthFixture f;
  f.grid.Cells(0, 1)->SetText("short");
  f.grid.Cells(1, 1)->SetText("a much longer line\r\nx");
  f.grid.Cells(2, 0)->SetText("another column's text is longer than any of these");
  f.column.AutoWidth();
  EXPECT_EQ(f.column.Width(), TextWidthIn(f.grid.GridFont, "a much longer line") + 3 + 4);
}

// The long text spans columns 1 and 2, so it says nothing about the width of column 1 alone. What
// remains is "ab" plus the margins, 3 + 4 = 7.
TEST(ColumnAutoWidth, SkipsCellsMergedAcrossColumns) {
  ColumnTestGrid grid(2, 3);
  grid.Cells(0, 1)->SetText("a text far too wide for one column");
  grid.Cells(0, 1)->SetCols(2);
  grid.Cells(1, 1)->SetText("ab");
  grid.Columns(1)->AutoWidth();
  EXPECT_EQ(grid.Columns(1)->Width(), TextWidthIn(grid.GridFont, "ab") + 7);
}

// The width comes from the sample "W1" and not from the text, so a longer vertical text would not
// widen the column.
TEST(ColumnAutoWidth, VerticalTextTakesOneCharacterColumn) {
  WidthFixture f;
  f.column.SetVerticalText(true);
  f.grid.Cells(0, 1)->SetText("vertical text");
  f.column.AutoWidth();
  EXPECT_EQ(f.column.Width(), TextWidthIn(f.grid.GridFont, "W1") + 7);
}

TEST(ColumnAutoWidth, OverridesFromTheCellDataEvent) {
  WidthFixture f;
  f.grid.Cells(0, 1)->SetText("abc");
  // The handler runs for the measured cells and replaces the left margin of 3 with 40, so the
  // width is the text plus 40 + 4.
  f.grid.OnGetCellDataEvent = [](TObject*, int, int, TCellData* data) { data->SetTextLMargin(40); };
  f.column.AutoWidth();
  EXPECT_EQ(f.column.Width(), TextWidthIn(f.grid.GridFont, "abc") + 40 + 4);
}

// A wrapping cell is widened until its text fits its height. A cell lower than one line of
// its text never fits: widening stops once the text stands on one line.
TEST(ColumnAutoWidth, WrappedTextInACellLowerThanOneLineEnds) {
  WidthFixture f;
  f.column.SetWordWrap(true);
  TCellInfo& cell = *f.grid.Cells(0, 1);
  cell.Font()->SetSize(40);
  const QString text = "words that wrap in a narrow cell";
  cell.SetText(text);
  f.column.AutoWidth();
  TFont big;
  big.Assign(*cell.Font());
  const int oneLine = TextWidthIn(big, text);
  // The range allows the widening to stop up to 2 pixels past the exact one-line width. Anything
  // wider would mean that it went on after the text already stood on one line.
  EXPECT_GE(f.column.Width(), oneLine + 7);
  EXPECT_LT(f.column.Width(), oneLine + 7 + 3);
}

// Wrapped text that already fits leaves the width alone, even though "ab" needs far less than 64.
// Automatic width does not shrink such a column.
TEST(ColumnAutoWidth, WrappedTextThatFitsKeepsTheWidth) {
  WidthFixture f;
  f.column.SetWidth(64);
  f.column.SetWordWrap(true);
  f.grid.Cells(0, 1)->SetText("ab");
  f.column.AutoWidth();
  EXPECT_EQ(f.column.Width(), 64);
}

}  // namespace
}  // namespace qel::testing
