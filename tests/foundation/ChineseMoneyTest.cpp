/*
 * Pins how a Currency is spelled in formal Chinese numerals. Each row gives an amount as a scaled
 * integer, which Amount turns into a Currency for both ChineseMoney and ChineseFullMoney. The
 * short form shortens runs of empty places, while the full form of a nonzero amount names each
 * place down to 分.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "foundation/QelUtils.h"

namespace qel {
namespace {

Currency Amount(int64_t tenThousandths) { return Currency::FromScaled(tenThousandths); }

TEST(ChineseMoney, ShortAndFullForms) {
  // Whatever lies below one 分 is cut, not rounded: 12399 is 1.2399 and ends in 贰角叁分, and 10001
  // reads as a plain 壹元整.
  const struct { int64_t scaled; const char16_t *shortForm, *fullForm; } cases[] = {
      {0, u"零元", u"零元"},
      {10 * 10000, u"壹拾元整", u"壹拾零元零角零分"},
      {1005 * 10000, u"壹仟零伍元整", u"壹仟零佰零拾伍元零角零分"},
      {100000001LL * 10000, u"壹亿零壹元整", u"壹亿零仟零佰零拾零万零仟零佰零拾壹元零角零分"},
      {15000, u"壹元.伍角", u"壹元伍角零分"},
      {10500, u"壹元.零角伍分", u"壹元零角伍分"},
      {12500, u"壹元.贰角伍分", u"壹元贰角伍分"},
      {12399, u"壹元.贰角叁分", u"壹元贰角叁分"},
      {5000, u"元.伍角", u"零元伍角零分"},
      {10001, u"壹元整", u"壹元零角零分"},
      {100100 * 10000LL, u"壹拾万零壹佰元整", u"壹拾零万零仟壹佰零拾零元零角零分"},
      {20030000 * 10000LL, u"贰仟零叁万元整", u"贰仟零佰零拾叁万零仟零佰零拾零元零角零分"},
      {1000000000000LL * 10000, u"壹兆元整", u"壹兆零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChineseMoney(Amount(c.scaled)), QString::fromUtf16(c.shortForm)) << c.scaled;
    EXPECT_EQ(ChineseFullMoney(Amount(c.scaled)), QString::fromUtf16(c.fullForm)) << c.scaled;
  }
}

TEST(ChineseMoney, LargestAmountUsesEveryGroup) {
  const Currency largest = Currency::FromScaled(INT64_MAX);  // 922337203685477.5807
  EXPECT_EQ(ChineseMoney(largest),
            QStringLiteral("玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元.伍角捌分"));
  EXPECT_EQ(ChineseFullMoney(largest),
            QStringLiteral("玖佰贰拾贰兆叁仟叁佰柒拾贰亿零仟叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"));
}

// An amount owed is written as its size after "负" in both forms; the lowest amount, whose size
// has no Currency of its own, too.
TEST(ChineseMoney, NegativeAmountsAreWrittenAfterTheMinusWord) {
  // -1 is less than one 分, so no digit is left, yet the sign is still written. The size of
  // INT64_MIN ends in .5808 and is cut to the same 伍角捌分 as the largest amount.
  const struct { int64_t scaled; const char16_t *shortForm, *fullForm; } cases[] = {
      {-1, u"负元整", u"负零元零角零分"},
      {-15000, u"负壹元.伍角", u"负壹元伍角零分"},
      {-450 * 10000, u"负肆佰伍拾元整", u"负肆佰伍拾零元零角零分"},
      {INT64_MIN, u"负玖佰贰拾贰兆叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元.伍角捌分",
       u"负玖佰贰拾贰兆叁仟叁佰柒拾贰亿零仟叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChineseMoney(Amount(c.scaled)), QString::fromUtf16(c.shortForm)) << c.scaled;
    EXPECT_EQ(ChineseFullMoney(Amount(c.scaled)), QString::fromUtf16(c.fullForm)) << c.scaled;
  }
}

}  // namespace
}  // namespace qel
