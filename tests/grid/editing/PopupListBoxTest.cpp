// The pick list that drops from a cell: type-ahead over its items, the selection that follows
// the mouse, and the release that ends the drop-down.
#include <gtest/gtest.h>

#include <vector>

#include "grid/editing/PopupListBox.h"
#include "grid/model/CellInfo.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// A shown grid of 5 x 5 positions, a line editor for (1, 1) and its pick list dropped below
// the cell.
struct PickListFixture : SizedGridFixture {
  TInplaceEditor* editor;
  TPopupEditListbox* list;
  std::vector<bool> closeUps;

  PickListFixture() : SizedGridFixture(5, 5, 60, 20) {
    editor = new TInplaceEditor(grid);
    list = new TPopupEditListbox(editor);
    list->SetParent(editor);
    list->SetGrid(grid);
    list->SetEditor(editor);
    list->SetRow(1);
    list->SetCol(1);
    list->SetItemHeight(11);
    for (const char* item : {"apple", "banana", "berry", "blue", "cherry"}) list->Items()->Add(QString::fromLatin1(item));
    list->SetBounds(0, 0, 80, DropDownListHeight(11, 5, 7));
    list->OnCloseUp = [this](bool accept) { closeUps.push_back(accept); };
    const TPoint cell = grid->ClientToScreen({60, 20});
    list->Popup(Bounds(cell.X, cell.Y, 60, 20));
    driver.pump();
  }
  // A character as the editor hands it on to its list.
  void typeIntoList(char16_t ch) { list->Perform(WM_CHAR, ch, 0); }
};

TEST(PopupEditListbox, TypingWithoutDirectInputSearchesForTheCharactersTypedWithinTwoSeconds) {
  PickListFixture f;
  f.editor->SetDirectInput(false);
  struct Step {
    int PauseMs;
    char16_t Typed;
    const char16_t* Search;
    int Index;
  };
  const Step steps[] = {
      {0, u'b', u"b", 1},        {500, u'e', u"be", 2},     {2000, u'r', u"ber", 2},
      {2001, u'c', u"c", 4},     {100, u'Z', u"cZ", 4},  // nothing begins so: the selection stays
      {3000, u'B', u"B", 1},     {10, u'L', u"BL", 3},
  };
  for (const Step& s : steps) {
    f.driver.advance(s.PauseMs);
    f.typeIntoList(s.Typed);
    EXPECT_EQ(f.list->SearchText(), QString::fromUtf16(s.Search)) << char(s.Typed);
    EXPECT_EQ(f.list->ItemIndex(), s.Index) << char(s.Typed);
  }
}

TEST(PopupEditListbox, TheSearchTextKeepsAtMost32UnitsAndNeverHalfAPair) {
  PickListFixture f;
  f.editor->SetDirectInput(false);
  for (int i = 0; i < 40; ++i) f.typeIntoList(u'a');
  EXPECT_EQ(f.list->SearchText(), QString(32, u'a'));
  EXPECT_EQ(f.list->ItemIndex(), 0);  // "a" found the apple; longer searches find nothing
  f.driver.advance(2001);
  for (int i = 0; i < 31; ++i) f.typeIntoList(u'b');
  const QString pair = QString::fromUtf16(u"😀");
  f.typeIntoList(pair[0].unicode());
  f.typeIntoList(pair[1].unicode());
  EXPECT_EQ(f.list->SearchText(), QString(31, u'b'));
  f.driver.advance(2001);
  f.typeIntoList(pair[0].unicode());
  f.typeIntoList(pair[1].unicode());
  EXPECT_EQ(f.list->SearchText(), pair);
}

TEST(PopupEditListbox, WithDirectInputTheEditorsTextIsSearchedAndControlCharactersPassOn) {
  PickListFixture f;
  f.editor->SetText(QStringLiteral("bl"));
  f.typeIntoList(u'l');
  EXPECT_EQ(f.list->SearchText(), QStringLiteral("bl"));
  EXPECT_EQ(f.list->ItemIndex(), 3);
  QStringList passed;
  f.list->OnKeyPress = [&](TObject*, char16_t& key) { passed << QString::number(int(key)); };
  f.typeIntoList(u'\r');
  f.typeIntoList(u'\x1b');
  EXPECT_EQ(passed, QStringList({QStringLiteral("13"), QStringLiteral("27")}));
  EXPECT_EQ(f.list->SearchText(), QStringLiteral("bl"));
}

TEST(PopupEditListbox, TheSelectionFollowsTheMouseAndTheReleaseClosesUpAcceptedOnlyOverTheList) {
  PickListFixture f;
  f.driver.move(f.list, 10, 2 * 11 + 4);
  EXPECT_EQ(f.list->ItemIndex(), 2);
  f.driver.move(f.list, 10, 4 * 11 + 4);
  EXPECT_EQ(f.list->ItemIndex(), 4);
  f.driver.click(f.list, 10, 11 + 4);
  EXPECT_EQ(f.list->ItemIndex(), 1);
  f.driver.press(f.list, 10, 4);
  f.driver.release(f.list, 10, -30);  // dragged off the list: cancelled
  EXPECT_EQ(f.closeUps, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace qel::testing
