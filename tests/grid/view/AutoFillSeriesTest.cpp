// The values drag auto-fill writes: one table of source lines, modes and what follows them.
#include <gtest/gtest.h>

#include "grid/view/AutoFillSeries.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"

namespace qel::testing {
namespace {

// Runs a table of source lines through GetAutoCellValueList and compares the texts it adds, its
// answer and the mode it leaves behind. Fill hands the sources over in a list that the function
// extends in place, then cuts them off again, so a case lists just the new texts. The mode goes in
// and out by reference: -1 asks the function to choose, and the choice comes back in the same
// variable. The remaining tests check number formatting, text splitting and week day lookup on
// their own, and that a grid carries the mode from one call to the next.
struct FillCase {
  const char* Name;
  int Mode;
  QStringList Sources;
  // The length wanted for the whole line, sources included: two sources and a Count of 5 leave
  // three texts to add. A run of numbered texts may overshoot it.
  int Count;
  QStringList Appended;
  // A given mode can change too: plain text in mode 1 is repeated and reported as mode 0.
  int ModeAfter;
  // False when the line needs no new text, has no source or has an unknown mode. Mode 2 answers
  // true although it adds nothing.
  bool Answer = true;
};

QStringList Fill(const QStringList& Sources, int Count, int& Mode, bool& Answer) {
  TStringList list;
  for (const QString& s : Sources) list.Add(s);
  Answer = GetAutoCellValueList(&list, Count, Mode);
  // Relies on the sources still standing at the front of the list.
  return list.ToStringList().mid(Sources.size());
}

// "A1", "A4" go on by their slope of 3 to A7 and A10, while "A1", "A2", "A4" have no whole slope
// and repeat. A run is added in whole lengths, so "A1", "A2" with a Count of 3 still gets two
// texts.
const FillCase kFillCases[] = {
    {"LineNoLongerThanSource", -1, {"1", "2"}, 2, {}, -1, false},
    {"EmptySource", 1, {}, 3, {}, 1, false},
    {"UnknownModeDoesNothing", 7, {"1"}, 3, {}, 7, false},
    {"FormatsOnlyAppendsNothing", 2, {"1"}, 3, {}, 2},
    {"CopyCellsCycles", 0, {"a", "b"}, 5, {"a", "b", "a"}, 0},
    {"SundayWrapsToMonday", 1, {"日"}, 3, {"一", "二"}, 1},
    {"WeekWordsKeepPrefix", -1, {"星期六"}, 4, {"星期日", "星期一", "星期二"}, 1},
    {"NumberedTextCounts", -1, {"第3组"}, 3, {"第4组", "第5组"}, 1},
    {"NumberCountsInSeriesMode", 1, {"12"}, 3, {"13", "14"}, 1},
    {"FirstDragOfNumberCopies", -1, {"12"}, 3, {"12", "12"}, 0},
    {"WithoutFormatsRepeatsNumber", 3, {"12"}, 3, {"12", "12"}, 3},
    {"DecimalFirstDragCopies", -1, {"1.5"}, 3, {"1.5", "1.5"}, 0},
    {"DecimalCountsInSeriesMode", 1, {"1.5"}, 3, {"2.5", "3.5"}, 1},
    {"PlainTextRepeated", 1, {" abc "}, 3, {" abc ", " abc "}, 0},
    {"NumbersFollowTheirLine", -1, {"1", "3"}, 5, {"5", "7", "9"}, 1},
    {"NumbersWithFraction", 1, {"0.1", "0.2"}, 4, {"0.3", "0.4"}, 1},
    {"WeekWordsInSequence", -1, {"星期一", "星期二"}, 4, {"星期三", "星期四"}, 1},
    {"WeekWordsOfMixedLengthRepeat", -1, {"三", "星期四"}, 4, {"三", "星期四"}, 1},
    {"RunOfNumberedTexts", -1, {"A1", "A2"}, 6, {"A3", "A4", "A5", "A6"}, 0},
    {"RunIsAppendedWhole", 1, {"A1", "A2"}, 3, {"A3", "A4"}, 0},
    {"LoneTextsCountInTurn", -1, {"A1", "B1"}, 6, {"A2", "B2", "A3", "B3"}, 0},
    {"NumberFirstTextsRepeat", -1, {"1号", "2号"}, 4, {"1号", "2号"}, 1},
    {"RunWithWholeSlope", -1, {"A1", "A4"}, 4, {"A7", "A10"}, 0},
    {"RunWithFractionalSlopeRepeats", -1, {"A1", "A2", "A4"}, 6, {"A1", "A2", "A4"}, 0},
    {"WithoutFormatsKeepsItsMode", 3, {"A1", "A2"}, 4, {"A3", "A4"}, 3},
    // Counters keep their width and count on past 32 and 64 bits.
    {"LeadingZerosKept", -1, {"第001号"}, 3, {"第002号", "第003号"}, 1},
    {"LeadingZerosCarry", -1, {"第099号"}, 3, {"第100号", "第101号"}, 1},
    {"RunKeepsLeadingZeros", -1, {"A08", "A09"}, 4, {"A10", "A11"}, 0},
    {"CounterPast32Bits", -1, {"第4294967295号"}, 3, {"第4294967296号", "第4294967297号"}, 1},
    {"CounterPast64Bits",
     -1,
     {"No99999999999999999999"},
     2,
     {"No100000000000000000000"},
     1},
    {"RunPast32Bits", -1, {"A4294967296", "A4294967297"}, 4, {"A4294967298", "A4294967299"}, 0},
    {"LoneTextPast32BitsInMixedLine",
     -1,
     {"A4294967295", "B7"},
     4,
     {"A4294967296", "B8"},
     0},
};

class AutoFillSeries : public ::testing::TestWithParam<FillCase> {};

TEST_P(AutoFillSeries, AppendsTheNewTexts) {
  const FillCase& c = GetParam();
  // A copy, since Fill overwrites the mode and the case is const.
  int mode = c.Mode;
  bool answer = false;
  EXPECT_EQ(Fill(c.Sources, c.Count, mode, answer), c.Appended);
  EXPECT_EQ(answer, c.Answer);
  EXPECT_EQ(mode, c.ModeAfter);
}

// GoogleTest takes these names as part of the test names, so each must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, AutoFillSeries, ::testing::ValuesIn(kFillCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// Digits are cut, not rounded: 1.23456789e-5 gives 1.234567E-5, where rounding would end in 8.
TEST(AutoFillSeriesParts, FormatFillNumberCutsSixDecimals) {
  const std::pair<double, const char*> cases[] = {
      {12, "12"},          {2.5, "2.5"},
      {1.0 / 3, "0.333333"}, {2.0000001, "2"},
      {-0.25, "-0.25"},    {1.23456789e-5, "1.234567E-5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFillNumber(value), text) << value;
}

TEST(AutoFillSeriesParts, SplitsAroundTheLastDigitRun) {
  WideString prefix, suffix, number;
  ASSERT_TRUE(SplitNumberText(QStringLiteral("第3组"), prefix, suffix, number));
  EXPECT_EQ(prefix + "|" + number + "|" + suffix, QStringLiteral("第|3|组"));
  ASSERT_TRUE(SplitNumberText(QStringLiteral("1.5"), prefix, suffix, number));
  EXPECT_EQ(prefix + "|" + number + "|" + suffix, QStringLiteral("1.|5|"));
  EXPECT_FALSE(SplitNumberText(QStringLiteral("abc"), prefix, suffix, number));
  EXPECT_EQ(WeekDayIndex(u'日'), 7);
  EXPECT_EQ(WeekDayIndex(u'月'), -1);
}

TEST(AutoFillSeriesParts, GridKeepsTheModeItChose) {
  TQelGrid grid(nullptr);
  TStringList list;
  list.Add(QStringLiteral("12"));
  EXPECT_EQ(grid.CustomCopyMode(), -1);
  EXPECT_TRUE(grid.GetAutoCellValueList(&list, 2));
  EXPECT_EQ(grid.CustomCopyMode(), 0);
  grid.SetCustomCopyMode(1);
  // Takes out the copy added by the first call. With it the list would already hold two texts, and
  // a Count of 2 would add nothing.
  list.Delete(1);
  EXPECT_TRUE(grid.GetAutoCellValueList(&list, 2));
  EXPECT_EQ(list.Strings(1), QStringLiteral("13"));
}

}  // namespace
}  // namespace qel::testing
