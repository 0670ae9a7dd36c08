// The flat combo boxes: border and button in each state, the list height, item drawing and
// the font list.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "graphics/QelFlatCombo.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

// Drives one 100 by 21 flat combo, built anew for each test, and compares painted pixels,
// rectangles and selection with values worked out from its size. Input and property changes go
// through the driver or the combo, then the result is read from the surface of the combo, its edit
// part or its list window. shown() pumps the driver first, so pending painting is done before
// pixels are read. The arrow position and the two resolved system colours are shared by the state
// tests. The last two tests use a font combo added below the first one.
class QelFlatComboTest : public ::testing::Test, public ControlsFixture {
 protected:
  QelFlatComboTest() {
    combo = add<TQelFlatComboBox>(20, 20, 100, 21);
    driver.pump();
  }
  // The image belongs to the driver, not to the test. A test that compares two states has to copy
  // the earlier one before it changes the combo.
  const QImage& shown() {
    driver.pump();
    return driver.surface(combo);
  }
  // Where the arrow's top row starts: width 100, height 21, button width 11.
  const TPoint glyph{11 / 2 + 100 - 11 - 4, (21 - 4) / 2 + 1};
  const TColor face = ColorToRGB(clBtnFace);
  const TColor window = ColorToRGB(clWindow);
  TQelFlatComboBox* combo;
};

// An empty list still gets the height of one row. The constant 4 is the list's edge, two pixels
// above and two below the rows. Three items stay under the default limit of 8 and give three rows;
// with the limit at 2, the same three items give two.
TEST_F(QelFlatComboTest, ListHeightFollowsItemsUpToTheDropDownCount) {
  EXPECT_EQ(combo->GetListHeight(), combo->ItemHeight() + 4);
  for (const char* item : {"a", "b", "c"}) combo->Items()->Add(QString::fromLatin1(item));
  EXPECT_EQ(combo->DropDownCount(), 8);
  EXPECT_EQ(combo->GetListHeight(), 3 * combo->ItemHeight() + 4);
  combo->SetDropDownCount(2);
  EXPECT_EQ(combo->GetListHeight(), 2 * combo->ItemHeight() + 4);
}

TEST_F(QelFlatComboTest, IdleComboIsFlatWithABlackArrow) {
  const QImage& s = shown();
  EXPECT_EQ(PixelColor(s, 0, 0), face);
  EXPECT_EQ(PixelColor(s, 1, 10), face);
  EXPECT_EQ(PixelColor(s, 2, 10), window);
  // x is 87: the two border columns at the right and the 11 columns of the button are taken off
  // the width.
  EXPECT_EQ(PixelColor(s, 100 - 2 - 11, 5), window);  // the button's flat frame
  // The arrow: five, three and one black pixels.
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(CountColor(s, Rect(glyph.X - 1, glyph.Y + row, glyph.X + 6, glyph.Y + row + 1), clBlack), 5 - 2 * row) << row;
  // The counts above allow the rows to lie anywhere in a strip of seven pixels. This one fixes the
  // tip at (92, 11), the middle of the five-pixel row that starts at x 90, y 9.
  EXPECT_EQ(PixelColor(s, glyph.X + 2, glyph.Y + 2), clBlack);
}

TEST_F(QelFlatComboTest, HoverRaisesTheButtonAndSinksTheBorderWithoutTouchingTheText) {
  combo->Items()->Add(QStringLiteral("Item"));
  combo->SetItemIndex(0);
  // copy() makes an image of its own, so the hover painting below can't change it. The cut runs
  // from x 3 to 62 and y 3 to 17, which keeps border and button out of the comparison.
  const QImage before = shown().copy(3, 3, 60, 15);
  // The pointer is over the text, not over the button, and the button has to rise all the same.
  driver.move(combo, 50, 10);
  const QImage& s = driver.surface(combo);
  EXPECT_EQ(PixelColor(s, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(s, 99, 20), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColor(s, 100 - 2 - 11, 5), ColorToRGB(clBtnHighlight));  // raised button
  EXPECT_TRUE(SameImage(before, s.copy(3, 3, 60, 15)));
  driver.move(form.get(), 250, 150);
  EXPECT_EQ(PixelColor(driver.surface(combo), 0, 0), face);
}

// The arrow shifts by one pixel to the right and down. Its idle first pixel (90, 9) turning to the
// face colour is what proves the move; (91, 10) is where the shifted top row begins.
TEST_F(QelFlatComboTest, DroppedDownButtonIsPressedAndTheArrowMoves) {
  combo->SetFocus();
  combo->SetDroppedDown(true);
  const QImage& s = shown();
  EXPECT_EQ(PixelColor(s, glyph.X, glyph.Y), face);
  EXPECT_EQ(PixelColor(s, glyph.X + 1, glyph.Y + 1), clBlack);
}

TEST_F(QelFlatComboTest, DisabledComboShowsAFaceWithAWindowFrameAndTheArrow) {
  combo->SetEnabled(false);
  const QImage& s = shown();
  EXPECT_EQ(PixelColor(s, 0, 0), face);
  EXPECT_EQ(PixelColor(s, 2, 2), window);
  // x 30 lies in the text area, so the interior has changed to the face colour while the ring at x
  // 2 keeps the window colour.
  EXPECT_EQ(PixelColor(s, 30, 10), face);
  EXPECT_EQ(PixelColor(s, glyph.X, glyph.Y), clBlack);
}

TEST_F(QelFlatComboTest, TheEditPartLiesBesideTheButtonAndShowsTheSelectedItem) {
  combo->Items()->Add(QStringLiteral("one"));
  combo->SetItemIndex(0);
  TCustomEdit* part = combo->EditPart();
  ASSERT_NE(part, nullptr);
  // With these numbers the part is 82 by 15. It ends before x 85, two columns short of the button
  // at 87.
  EXPECT_EQ(part->BoundsRect(), Bounds(3, 3, 100 - 11 - 7, 21 - 6));
  EXPECT_EQ(part->Text(), QStringLiteral("one"));
  driver.pump();
  EXPECT_GT(CountColor(driver.surface(part), part->ClientRect(), clBlack), 0);
  // A resize has to lay out the edit part again: its corner stays at (3, 3) and its size grows to
  // 102 by 19.
  combo->SetBounds(20, 20, 120, 25);
  EXPECT_EQ(part->BoundsRect(), Bounds(3, 3, 120 - 11 - 7, 25 - 6));
}

TEST_F(QelFlatComboTest, TheDroppedListShowsTheItemsAndPicksOneOnAClick) {
  for (const char* item : {"red", "green", "blue"}) combo->Items()->Add(QString::fromLatin1(item));
  QStringList changes;
  combo->OnChange = [&](TObject*) { changes << combo->Text(); };
  driver.click(combo, 100 - 6, 10);  // the button
  TComboListWindow* list = combo->ListWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Visible());
  // Client y 21 is the first row below the combo, so the list hangs directly under it. It is one
  // pixel narrower than the combo and has a row for each of the three items.
  EXPECT_EQ(list->BoundsRect(), Bounds(combo->ClientToScreen(TPoint{0, 21}).X, combo->ClientToScreen(TPoint{0, 21}).Y,
                                       99, 3 * combo->ItemHeight() + 4));
  driver.pump();
  const QImage& s = driver.surface(list);
  EXPECT_EQ(PixelColor(s, 0, 0), ColorToRGB(cl3DLight));  // the raised edge
  EXPECT_EQ(PixelColor(s, 98, 10), ColorToRGB(cl3DDkShadow));
  EXPECT_GT(CountColor(s, Rect(2, 2 + combo->ItemHeight(), 97, 2 + 2 * combo->ItemHeight()), clBlack), 0);

  // The y skips the two edge pixels and one whole row and lands one pixel inside the second row,
  // hence index 1 below.
  driver.click(list, 20, 2 + combo->ItemHeight() + 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_FALSE(list->Visible());
  driver.focus(combo);
  // Moves from "green" to "blue" on the closed combo. With the click that makes two changes;
  // opening the list and closing it must not add any.
  driver.key(VK_DOWN);
  EXPECT_EQ(changes, QStringList({"green", "blue"}));
}

TEST_F(QelFlatComboTest, ReadOnlyReachesTheEditPart) {
  combo->SetReadOnly(true);
  EXPECT_TRUE(combo->EditReadOnly());
  // The combo has no items, so index 3 is out of range.
  EXPECT_THROW(combo->SetItemIndex(3), EListError);
}

TEST_F(QelFlatComboTest, FontListHoldsEachFamilyOnceSortedAndMarksTrueType) {
  auto* fonts = add<TQelFlatFontComboBox>(20, 60, 150, 21);
  fonts->HandleNeeded();
  TStrings* items = fonts->Items();
  ASSERT_GT(items->Count(), 0);
  // The strict comparison checks two things at once: a wrong order gives a positive result, and a
  // family listed twice gives 0. Both fail.
  for (int i = 1; i < items->Count(); ++i)
    EXPECT_LT(items->Strings(i - 1).compare(items->Strings(i), Qt::CaseInsensitive), 0) << i;
  EXPECT_EQ(fonts->DropDownCount(), 12);
  EXPECT_TRUE(fonts->ReadOnly());
  ASSERT_NE(fonts->TrueTypeMark(), nullptr);

  int trueType = -1;
  // The font type is a set of flags, so it is tested by bit. The loop stops at the first TrueType
  // family, and a result of -1 is caught before it is used as an index.
  for (int i = 0; i < items->Count() && trueType < 0; ++i)
    if (fonts->FontType(i) & TRUETYPE_FONTTYPE) trueType = i;
  ASSERT_GE(trueType, 0);
  EXPECT_TRUE(fonts->FontType(trueType) & NotSymbolFont);

  // Item drawing in the list: the mark at the left, vertically centred, the name after it.
  fonts->SetItemIndex(trueType);
  fonts->SetFocus();
  fonts->SetDroppedDown(true);
  driver.pump();
  const QImage& s = driver.surface(fonts->ListWindow());
  // The surface shows just the rows from TopIndex on, so the scroll position is taken off. With
  // the font at index 14 and TopIndex 3, the row starts 11 item heights below the two-pixel edge.
  const int top = 2 + (trueType - fonts->TopIndex()) * fonts->ItemHeight();
  const TRect item = Rect(2, top, fonts->ListWindow()->Width() - 2, top + fonts->ItemHeight());
  EXPECT_FALSE(IsRectEmpty(BoundingBox(s.copy(item.Left, item.Top, 16, item.Height()), clBlack)));
  // The row is the selected one, so its name is looked for in the highlight text colour, to the
  // right of the 16 columns that hold the mark.
  EXPECT_GT(CountColor(s, Rect(item.Left + 17, item.Top, item.Right, item.Bottom), ColorToRGB(clHighlightText)), 0);
}

TEST_F(QelFlatComboTest, LoadingWithAnUnknownFontSelectsTheFirst) {
  auto* fonts = add<TQelFlatFontComboBox>(20, 60, 150, 21);
  fonts->SetText(QStringLiteral("No Such Font Family"));
  int clicks = 0;
  fonts->OnClick = [&](TObject*) { ++clicks; };
  // Called by hand, since nothing is streamed here. The text was set before, and as no family
  // matches it the selection falls to index 0.
  fonts->Loaded();
  EXPECT_EQ(fonts->ItemIndex(), 0);
  EXPECT_EQ(clicks, 0);  // refilling is no user's choice
}

}  // namespace
}  // namespace qel::testing
