#include "grid/data/FilterTexts.h"

#include <gtest/gtest.h>

#include "SortFixture.h"
#include "platform/core/Lists.h"

namespace qel::testing {
namespace {

using namespace Qt::StringLiterals;

// Cells that read like the captions of the two special entries are texts like any other.
TEST(FilterTextsTest, CaptionLikeTextsGetEntriesOfTheirOwnInOrderOfFirstRow) {
  SortFixture f(7, 1);
  f.Fill(0, {u"(空白)"_s, u"a"_s, u"(全部)"_s, u"A"_s, u" "_s, u"b"_s, u"a"_s});
  f.grid->SetRowVisible(1, false);  // "a" shows by its first row
  f.grid->SetRowVisible(4, false);  // a hidden blank row
  const TFilterTexts texts = TFilterTexts::Collect(*f.grid, 0);
  ASSERT_EQ(texts.Count(), 6);
  const QStringList expected{u"(全部)"_s, u"(空白)"_s, u"a"_s, u"(全部)"_s, u"b"_s, u"(空白)"_s};
  const int states[] = {1, 2, 1, 2, 2, 1};
  for (int i = 0; i < texts.Count(); ++i) {
    EXPECT_EQ(texts.Text(i), expected[i]) << i;
    EXPECT_EQ(texts.State(i), states[i]) << i;
  }
  EXPECT_EQ(texts.IndexOf(u"(全部)"_s), 3);
  EXPECT_EQ(texts.IndexOf(u"(空白)"_s), 1);
  EXPECT_EQ(texts.IndexOf(u"A"_s), 2);
  EXPECT_EQ(texts.IndexOf(u"c"_s), -1);
}

TEST(FilterTextsTest, AColumnWithoutTextsListsOnlyTheSpecialEntries) {
  SortFixture f(3, 1);
  const TFilterTexts texts = TFilterTexts::Collect(*f.grid, 0);
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_EQ(texts.State(TFilterTexts::AllEntry), TFilterTexts::Shown);
  EXPECT_EQ(texts.State(texts.BlanksEntry()), TFilterTexts::Shown);
  TStringList list;
  list.Add(u"old"_s);
  texts.AssignTo(list);
  EXPECT_EQ(list.ToStringList(), (QStringList{u"(全部)"_s, u"(空白)"_s}));
}

}  // namespace
}  // namespace qel::testing
