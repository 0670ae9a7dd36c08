// The list box and the popups: rows and scrolling, selection by mouse, keys and prefix,
// owner-drawn items, placement against the screen's bottom and the drop-down arrow.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Fixture.h"
#include "platform/controls/Popups.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"

namespace qel::testing {
namespace {

using TPopupListBox = TPopupWindow<TCustomListBox>;

// Adds to what the list already holds; the captions count from "item 0", so they match the indexes
// of a list that was empty.
void FillItems(TCustomListBox* list, int count) {
  for (int i = 0; i < count; ++i) list->Items()->Add(QStringLiteral("item %1").arg(i));
}

// A list of 11-pixel rows on a form, 100 x 100 at (10, 10), with the focus.
struct ListFixture : EditOnForm<TCustomListBox> {
  // The base has already put the list on the shown form. The size and the row height are changed
  // before the items go in, and the focus makes the driver's keys arrive here.
  explicit ListFixture(const std::vector<QString>& items) {
    edit->SetBounds(10, 10, 100, 100);
    edit->SetItemHeight(11);
    for (const QString& item : items) edit->Items()->Add(item);
    edit->OnClick = [this](TObject*) { ++clicks; };
    driver.focus(edit);
    driver.pump();
  }
  // A second name for the base's edit, bound to that very pointer, so the two cannot differ.
  TCustomListBox*& list = edit;
  int clicks = 0;
};

TEST(ListBox, ADropDownShowsWholeRowsUpToItsRowCountAndScrollsTheRest) {
  struct Case {
    int Items, Rows, Height;
    bool Bar;
    int LastRowItem;  // the item in the last whole row
  };
  // The height is whole rows plus 4 pixels for the edges: seven rows give 7 * 11 + 4 = 81. A row
  // count of 0 stands for seven, and a list with fewer items is only as high as they need.
  for (const Case c : {Case{3, 7, 3 * 11 + 4, false, 2}, Case{20, 7, 7 * 11 + 4, true, 6},
                       Case{20, 0, 7 * 11 + 4, true, 6}, Case{3, 0, 3 * 11 + 4, false, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.Items << " items, " << c.Rows << " rows");
    TPopupListBox list(nullptr);
    list.SetItemHeight(11);
    list.SetIntegralHeight(true);
    FillItems(&list, c.Items);
    const int height = DropDownListHeight(list.ItemHeight(), c.Items, c.Rows);
    EXPECT_EQ(height, c.Height);
    list.SetBounds(0, 0, 80, height);
    list.Popup(Bounds(50, 50, 80, 20));
    // The height is already a whole number of rows, so the integral-height setting must not shrink
    // it when the list is shown.
    EXPECT_EQ(list.Height(), c.Height);
    EXPECT_EQ(list.ScrollBarShown(SB_VERT), c.Bar);
    // In the longer list, y = 6 * 11 + 5 = 71 is in the middle of the last row, while 7 * 11 + 1 =
    // 78 is already past the 77 pixels of the rows.
    EXPECT_EQ(list.ItemAtPos({5, c.LastRowItem * 11 + 5}, true), c.LastRowItem);
    // the part of a row below the last whole one is blank: no item there
    EXPECT_EQ(list.ItemAtPos({5, (c.LastRowItem + 1) * 11 + 1}, true), -1);
  }
}

TEST(ListBox, PressAndDragSelectTheItemUnderTheMouseAndKeysMoveIt) {
  ListFixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  // y = 25 falls in row 2, which covers 22 to 32.
  f.driver.click(f.list, 20, 2 * 11 + 3);
  EXPECT_EQ(f.list->ItemIndex(), 2);
  EXPECT_EQ(f.clicks, 1);
  f.driver.move(f.list, 20, 5);  // without a button the selection stays
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // The press selects in row 0, the move passes row 1, and the release at y = 35 is in row 3, the
  // item that must stay selected.
  f.driver.drag(f.list, {{20, 5}, {20, 16}, {20, 3 * 11 + 2}});
  EXPECT_EQ(f.list->ItemIndex(), 3);
  // The four rows end at 44, so this click hits the empty part of the list and must not clear the
  // selection.
  f.driver.click(f.list, 20, 90);  // below the last item
  EXPECT_EQ(f.list->ItemIndex(), 3);
  // Read here so that the clicks of the drag and of the empty area stay out of the count for the
  // keys.
  const int clicks = f.clicks;
  struct KeyAndIndex {
    WORD Key;
    int Index;
  };
  // From 3 the selection goes to 2, 0, 0, 1, 3 and 3. Up on the first item and Down on the last
  // change nothing, which leaves four changes out of six keys.
  for (const KeyAndIndex k : {KeyAndIndex{VK_UP, 2}, KeyAndIndex{VK_HOME, 0}, KeyAndIndex{VK_UP, 0}, KeyAndIndex{VK_DOWN, 1},
                          KeyAndIndex{VK_END, 3}, KeyAndIndex{VK_DOWN, 3}}) {
    f.driver.key(k.Key);
    EXPECT_EQ(f.list->ItemIndex(), k.Index) << k.Key;
  }
  EXPECT_EQ(f.clicks, clicks + 4);  // the keys that changed the selection
}

TEST(ListBox, ScrollingKeepsTheLastPageFullAndTheSelectionInView) {
  ListFixture f({});
  FillItems(f.list, 20);
  f.driver.pump();
  // The 100 pixels less 4 for the edges. Eight rows take 88 of them and the ninth is cut off, so
  // it does not count as visible in the figures below.
  ASSERT_EQ(f.list->ClientHeight(), 96);  // eight whole rows of 11 pixels
  struct Case {
    const char* What;
    std::function<void()> Act;
    int TopIndex;
  };
  // With 20 items and 8 whole rows, the top index cannot pass 20 - 8 = 12. Each case starts from
  // the scroll position the one before left. Selecting scrolls just far enough: item 3 becomes the
  // top row, and item 15 the last whole one, with 15 - 7 = 8 on top.
  const Case cases[] = {
      {"End", [&] { f.driver.key(VK_END); }, 12},
      {"Home", [&] { f.driver.key(VK_HOME); }, 0},
      {"a page down", [&] { f.driver.scroll(f.list, SB_VERT, SB_PAGEDOWN); }, 8},
      {"to the bottom", [&] { f.driver.scroll(f.list, SB_VERT, SB_BOTTOM); }, 12},
      {"past the last page", [&] { f.list->SetTopIndex(19); }, 12},
      {"an item above", [&] { f.list->SetItemIndex(3); }, 3},
      {"an item below", [&] { f.list->SetItemIndex(15); }, 8},
  };
  for (const Case& c : cases) {
    c.Act();
    EXPECT_EQ(f.list->TopIndex(), c.TopIndex) << c.What;
    // The scroll bar has to follow, whether a key, the bar itself or code moved the list.
    EXPECT_EQ(f.list->ScrollBarValues(SB_VERT).Pos(), c.TopIndex) << c.What;
  }
}

TEST(ListBox, TheSelectionStaysWithinTheItems) {
  ListFixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  f.list->SetItemIndex(2);
  // Three items allow 0 to 2. The refused index leaves the selection as it was.
  EXPECT_THROW(f.list->SetItemIndex(3), EListError);
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // Deleting the selected item leaves nothing selected; the selection does not pass to a
  // neighbour.
  f.list->Items()->Delete(2);
  EXPECT_EQ(f.list->ItemIndex(), -1);
  f.list->SetItemIndex(0);
  // The item added afterwards gets index 0, the one selected before, and must not inherit the
  // selection.
  f.list->Items()->Clear();
  f.list->Items()->Add(QStringLiteral("new"));
  EXPECT_EQ(f.list->ItemIndex(), -1);
}

TEST(ListBox, SelectStringTakesTheFirstItemWithThePrefixAfterTheStartWrappingAround) {
  ListFixture f({QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("berry"), QStringLiteral("cherry")});
  struct Case {
    WPARAM After;
    const char* Prefix;
    LRESULT Result;
    int Index;
  };
  // The search begins behind the given item, ignores case and goes on from the top: after 1, "b"
  // finds "berry", and after 2, "B" comes round to "Banana". The order of the cases counts, since
  // the failed "x" must leave the 3 selected by the case before it. An empty prefix matches the
  // first item.
  for (const Case c : {Case{WPARAM(-1), "b", 1, 1}, Case{1, "b", 2, 2}, Case{2, "B", 1, 1}, Case{0xFFFF, "CH", 3, 3},
                       Case{WPARAM(-1), "x", LB_ERR, 3}, Case{WPARAM(-1), "", 0, 0}}) {
    const QString prefix = QString::fromLatin1(c.Prefix);
    // The parameter is the address of a QString, not of a character buffer, so the string has to
    // live until the call returns.
    EXPECT_EQ(f.list->Perform(LB_SELECTSTRING, c.After, reinterpret_cast<LPARAM>(&prefix)), c.Result) << c.Prefix;
    EXPECT_EQ(f.list->ItemIndex(), c.Index) << c.Prefix;
  }
}

TEST(ListBox, OwnerDrawnItemsAreMeasuredOnceAndDrawnInTheirRowsWithTheirState) {
  ListFixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  struct Drawn {
    int Index;
    TRect Rect;
    bool Selected;
  };
  std::vector<Drawn> drawn;
  std::vector<int> measured;
  f.list->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
    drawn.push_back({index, rect, state.Contains(odSelected)});
  };
  // The height comes in as the list's item height and goes out as the row's own: 10, 15 and 20 for
  // the three items.
  f.list->OnMeasureItem = [&](TWinControl*, int index, int& height) {
    EXPECT_EQ(height, 11);
    measured.push_back(index);
    height = 10 + 5 * index;
  };
  f.list->SetItemIndex(1);
  f.list->SetStyle(lbOwnerDrawFixed);
  f.driver.pump();
  ASSERT_EQ(drawn.size(), 3u);
  // With the fixed style, rows keep the item height and the measuring event is not raised.
  EXPECT_TRUE(measured.empty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].Index, i);
    EXPECT_EQ(drawn[i].Rect.Top, 11 * i);
    EXPECT_EQ(drawn[i].Rect.Bottom, 11 * (i + 1));
    EXPECT_EQ(drawn[i].Selected, i == 1);
  }
  // Forgets the drawing in the fixed style, so the counts below cover the variable style alone.
  drawn.clear();
  f.list->SetStyle(lbOwnerDrawVariable);
  f.driver.pump();
  f.list->Invalidate();
  f.driver.pump();
  // Two paints draw the three items twice, which makes six, but the heights are asked for once and
  // kept.
  EXPECT_EQ(measured, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(drawn.size(), 6u);
  // The running sums of 10, 15 and 20: each row starts where the one above ends.
  const int tops[] = {0, 10, 25}, bottoms[] = {10, 25, 45};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].Rect.Top, tops[i]);
    EXPECT_EQ(drawn[i].Rect.Bottom, bottoms[i]);
  }
  EXPECT_EQ(f.list->ItemAtPos({5, 30}, true), 2);
}

TEST(Popup, DropsBelowItsAnchorOrAboveItWhenTheScreensBottomWouldCutItOff) {
  struct Case {
    TRect Anchor;
    int Height;
    TPoint At;
  };
  // the screen of test mode is 1024 pixels high
  for (const Case c : {Case{Rect(100, 100, 200, 121), 81, {100, 121}}, Case{Rect(30, 940, 200, 961), 63, {30, 961}},
                       Case{Rect(30, 940, 200, 961), 64, {30, 876}}, Case{Rect(0, 1000, 90, 1020), 37, {0, 963}}}) {
    // The bottom edge itself still fits: 961 + 63 = 1024 goes below the anchor, but with 64 the
    // popup goes above it, at 940 - 64 = 876. The last anchor leaves too little room for 37
    // pixels, so the popup stands at 1000 - 37 = 963. The left edge is the anchor's in each case.
    const TPoint at = PopupPosition(c.Anchor, c.Height);
    EXPECT_EQ(at.X, c.At.X) << c.Anchor.Top << " " << c.Height;
    EXPECT_EQ(at.Y, c.At.Y) << c.Anchor.Top << " " << c.Height;
  }
}

TEST(Popup, ShowsAsAToolWindowDetachedFromItsParentAndLeavesTheFocusWhereItWas) {
  EditOnForm<StyledEdit> f;
  f.driver.focus(f.edit);
  // The edit is both owner and parent here. Popup then detaches the list, which keeps the edit as
  // its popup parent, so screen coordinates can be compared below.
  auto* list = new TPopupListBox(f.edit);
  list->SetParent(f.edit);
  FillItems(list, 3);
  list->SetBounds(0, 0, 120, DropDownListHeight(list->ItemHeight(), 3, 7));
  const TPoint origin = f.edit->ClientToScreen({0, 0});
  list->Popup(Bounds(origin.X, origin.Y, f.edit->Width(), f.edit->Height()));
  f.driver.pump();
  EXPECT_EQ(list->Parent(), nullptr);
  EXPECT_EQ(list->PopupParent(), f.edit);
  EXPECT_TRUE(list->Showing());
  EXPECT_EQ(list->Left(), origin.X);
  EXPECT_EQ(list->Top(), origin.Y + f.edit->Height());
  EXPECT_TRUE(list->WindowExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(list->WindowStyle() & WS_BORDER);
  EXPECT_TRUE(f.edit->Focused());
  // No item height was set, so the rows have the default 16 pixels and y = 19 is in the second
  // one. Picking an item must not take the focus from the edit.
  f.driver.click(list, 10, 16 + 3);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(f.edit->Focused());
  // Both pointers are dead after this. The pump then shows that nothing still pending reaches the
  // destroyed popup.
  delete f.edit;  // the popup goes with its owner and parent
  f.driver.pump();
}

TEST(DropDownArrow, IsASevenByFourBlackTriangleOnTheTransparentColour) {
  TBitmap arrow;
  LoadBitmapResource(QStringLiteral("DownArrow"), arrow);
  // The size has to be right before the loops read pixels by fixed coordinates.
  ASSERT_EQ(arrow.Width(), 7);
  ASSERT_EQ(arrow.Height(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Each row loses one pixel at both ends: row 0 is black from 0 to 6, row 1 from 1 to 5, and
      // row 3 at x = 3 only.
      const bool inside = x >= y && x <= 6 - y;
      EXPECT_EQ(arrow.Canvas()->Pixel(x, y), inside ? clBlack : clFuchsia) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace qel::testing
