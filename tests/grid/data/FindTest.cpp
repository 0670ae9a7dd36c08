// Finding a text in the current column through the grid's find dialog.
#include <gtest/gtest.h>

#include "SortFixture.h"
#include "graphics/QelDialogs.h"

namespace qel::testing {
namespace {

using namespace Qt::StringLiterals;

struct FindCase {
  int start;
  bool down, matchCase, wholeCell;
  const char* sought;
  int found;  // the current row afterwards
};

TEST(GridFind, SearchesTheCurrentColumnOneWayWithoutWrapping) {
  SortFixture f(7, 2);
  f.Fill(1, {u"ab cd"_s, u"xabcx"_s, u""_s, u"ab"_s, u"XABCX"_s, u"abc"_s, u"äbc"_s});
  f.grid->SetRowVisible(4, false);
  const FindCase cases[] = {
      {0, true, false, false, "ABC", 1},
      // Found on the hidden row 4 (nothing else matches); the focus goes on to the next row shown.
      {1, true, true, false, "ABC", 5},
      {0, true, false, true, "ab", 3},   // the whole text, not a word inside it
      {6, true, false, false, "ab", 6},  // nothing below the last row
      {0, true, false, false, "Äbc", 0},  // only ASCII letters are folded
      {0, false, false, false, "ab", 0},
      {5, false, false, false, "ab cd", 0},
      {0, true, false, false, "", 0},  // an empty text occurs nowhere
      {0, true, false, true, "", 2},   // but is a whole empty cell
      {3, false, true, true, "xabcx", 1},
  };
  TQelFindDialog& dialog = *f.grid->FindDialog();
  for (const FindCase& c : cases) {
    f.grid->SetFocusCell(c.start, 1);
    TFindOptions options;
    if (c.down) options.Include(frDown);
    if (c.matchCase) options.Include(frMatchCase);
    if (c.wholeCell) options.Include(frWholeWord);
    dialog.SetOptions(options);
    dialog.SetFindText(QString::fromUtf8(c.sought));
    f.grid->DoFind(&dialog);
    EXPECT_EQ(f.grid->Row(), c.found) << "from " << c.start << " for " << c.sought;
    EXPECT_EQ(f.grid->Col(), 1);
  }
}

// The hit's merged area is scrolled into view by its owner's row.
TEST(GridFind, AHitFarDownIsScrolledIntoView) {
  SortFixture f(60, 2);
  f.grid->Cells(50, 1)->SetText(u"目标"_s);
  f.grid->MergeCells(50, 0, 51, 1);
  f.grid->SetFocusCell(0, 1);
  ASSERT_LT(f.grid->BottomRow(), 50);
  f.grid->FindDialog()->SetFindText(u"目标"_s);
  f.grid->DoFind(f.grid->FindDialog());
  EXPECT_EQ(f.grid->RealRow(), 50);
  EXPECT_LE(f.grid->TopRow(), 50);
  EXPECT_GE(f.grid->BottomRow(), 50);
}

TEST(GridFind, CtrlFOpensTheFindDialogThatFindsOnEachPress) {
  SortFixture f(3, 1);
  f.Fill(0, {u"a"_s, u"b"_s, u"c"_s});
  f.grid->SetFocusCell(0, 0);
  f.grid->SetFocus();
  f.driver.key('F', {ssCtrl});
  const int id = CommonDialogService().LastFind();
  ASSERT_NE(id, 0);
  ASSERT_EQ(id, f.grid->FindDialog()->DialogId());
  constexpr std::uint32_t Down = 0x1;
  CommonDialogService().FindAction(id, {FR_FINDNEXT | Down, u"C"_s, QString()});
  EXPECT_EQ(f.grid->Row(), 2);
  CommonDialogService().FindAction(id, {FR_FINDNEXT, u"a"_s, QString()});  // up
  EXPECT_EQ(f.grid->Row(), 0);
  f.grid->FindDialog()->CloseDialog();
}

}  // namespace
}  // namespace qel::testing
