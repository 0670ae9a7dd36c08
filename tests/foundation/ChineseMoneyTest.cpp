#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "foundation/QelUtils.h"

namespace qel {
namespace {

Currency Amount(int64_t tenThousandths) { return Currency::FromScaled(tenThousandths); }

TEST(ChineseMoney, ShortAndFullForms) {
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

// A minus sign is no digit: negative amounts answer the error result instead of reading
// outside the digit table.
TEST(ChineseMoney, NegativeAmountsGiveTheErrorResult) {
  for (int64_t scaled : {int64_t{-1}, int64_t{-15000}, INT64_MIN}) {
    EXPECT_EQ(ChineseMoney(Amount(scaled)), QStringLiteral("Error")) << scaled;
    EXPECT_EQ(ChineseFullMoney(Amount(scaled)), QStringLiteral("Error")) << scaled;
  }
}

}  // namespace
}  // namespace qel
