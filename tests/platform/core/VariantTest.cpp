/*
 * Checks how a Variant computes, compares, converts, holds arrays and is assigned, across the
 * kinds of value it can carry. Operators choose the result type from both operands, so the
 * arithmetic test checks the type and the text of each result. Failed conversions are expected as
 * EVariantError whatever the source kind, while division by zero has its own exception. Null is
 * treated apart from empty throughout: it spreads through arithmetic and matches only itself,
 * whereas empty acts as zero or as empty text.
 */
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

using namespace qel;

namespace {

// Computed once before the tests start and shared by them. It is a whole number of days, so adding
// 0.5 means noon.
const TDateTime march1 = EncodeDate(2024, 3, 1);

}  // namespace

TEST(Variant, ArithmeticPicksTheResultType) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The results are computed while the table is built, so an operator that raises ends the test
  // before the first row is checked.
  const struct {
    const char* name;
    Variant result;
    TVarType type;
    QString text;
  } cases[] = {
      {"int + int", Variant(1) + Variant(2), varInt64, u"3"_qs},
      {"int + real", Variant(1) + Variant(2.5), varDouble, u"3.5"_qs},
      {"numeric text + int", Variant(u"12"_qs) + Variant(3), varDouble, u"15"_qs},
      {"text * text", Variant(u" 6 "_qs) * Variant("2"), varDouble, u"12"_qs},
      {"text + text", Variant(u"ab"_qs) + Variant(u"cd"_qs), varOleStr, u"abcd"_qs},
      {"ansi + ansi", Variant(QByteArray("ab")) + Variant(QByteArray("\xD6\xD0")), varString, u"ab中"_qs},
      {"int / int", Variant(7) / Variant(2), varDouble, u"3.5"_qs},
      {"currency + int", Variant(Currency::FromDouble(1.5)) + Variant(1), varCurrency, u"2.5"_qs},
      {"currency * currency", Variant(Currency::FromDouble(0.5)) * Variant(Currency(3)), varCurrency, u"1.5"_qs},
      {"currency + real", Variant(Currency(1)) + Variant(0.25), varDouble, u"1.25"_qs},
      {"empty + int", Variant() + Variant(5), varInt64, u"5"_qs},
      {"overflow", Variant(max) + Variant(1), varDouble, u"9.22337203685478E18"_qs},
      {"date + days", Variant::FromDateTime(march1) + Variant(1), varDate, u"2024-03-02"_qs},
      {"date - date", Variant::FromDateTime(march1) - Variant::FromDateTime(march1 - 2), varDouble, u"2"_qs},
      {"True + 1", Variant(true) + Variant(1), varInt64, u"0"_qs},
      {"negate", -Variant(u"2.5"_qs), varDouble, u"-2.5"_qs},
  };
  // True counts as -1, so adding 1 gives 0. An integer sum beyond 64 bits becomes a double instead
  // of wrapping. Currency survives being combined with an integer but gives way to a real, and two
  // dates subtract to a plain number of days.
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.VarType(), c.type) << c.name;
    EXPECT_EQ(c.result.ToString(), c.text) << c.name;
  }
  EXPECT_TRUE((Variant::Null() + Variant(1)).IsNull());
  EXPECT_TRUE((-Variant::Null()).IsNull());
}

TEST(Variant, BadOperandsRaise) {
  // Caught by hand because the message matters too: it names the source and target types of the
  // conversion that failed.
  try {
    (void)(Variant(u"abc"_qs) + Variant(1));
    ADD_FAILURE();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (String) into type (Double)"_qs);
  }
  // Integer, real and currency division take different result types, so a zero divisor is tried
  // with each.
  EXPECT_THROW((void)(Variant(1) / Variant(0)), EZeroDivide);
  EXPECT_THROW((void)(Variant(1.5) / Variant(0.0)), EZeroDivide);
  EXPECT_THROW((void)(Variant(Currency(1)) / Variant(0)), EZeroDivide);
  EXPECT_THROW((void)(VarArrayOf({1}) + Variant(1)), EVariantError);
}

TEST(Variant, ComparesNumbersTextsAndNull) {
  EXPECT_TRUE(Variant(1) < Variant(2));
  EXPECT_TRUE(Variant(u"10"_qs) == Variant(10));      // numeric text compares as a number
  EXPECT_TRUE(Variant(u"9"_qs) < Variant(10));
  // As numbers this would be false; as texts the first characters decide, and "1" comes before
  // "9".
  EXPECT_TRUE(Variant(u"10"_qs) < Variant(u"9"_qs));  // two texts compare as texts
  EXPECT_TRUE(Variant(u"abc"_qs) < Variant(QByteArray("abd")));
  EXPECT_TRUE(Variant(1.5) == Variant(Currency::FromDouble(1.5)));
  EXPECT_TRUE(Variant(Currency::FromScaled(1)) > Variant(0));
  // Empty adapts to the other side: it equals zero here and an empty text on the next line.
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant() == Variant(QString()));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant(0));
  // With Null on one side the ordering tests are false in either direction, so a false "less than"
  // does not imply "greater or equal".
  EXPECT_FALSE(Variant::Null() < Variant(1));
  EXPECT_FALSE(Variant(1) <= Variant::Null());
  EXPECT_FALSE(Variant::Null() >= Variant(1));
  EXPECT_THROW((void)(Variant(u"abc"_qs) < Variant(1)), EVariantError);
}

TEST(Variant, ConvertsToEachType) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency follows the same
  // rule below, with -3.5 giving -4.
  EXPECT_EQ(Variant(2.5).ToInteger(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).ToInteger(), 4);
  EXPECT_EQ(Variant(Currency::FromScaled(25000)).ToInteger(), 2);
  EXPECT_EQ(Variant(Currency::FromScaled(-35000)).ToInteger(), -4);
  // Text that is not an integer is still accepted if it reads as a number, and is then rounded;
  // the next line shows that the "$" hexadecimal form works as well.
  EXPECT_EQ(Variant(u"12.5"_qs).ToInteger(), 12);
  EXPECT_EQ(Variant(u"$10"_qs).ToInteger(), 16);
  EXPECT_EQ(Variant(true).ToInteger(), -1);
  EXPECT_EQ(Variant().ToInteger(), 0);
  EXPECT_EQ(Variant(u"1.23455"_qs).ToCurrency(), Currency::FromScaled(12346));
  EXPECT_EQ(Variant(7).ToCurrency(), Currency(7));
  EXPECT_TRUE(Variant(u" TRUE "_qs).ToBoolean());
  EXPECT_FALSE(Variant(u"0"_qs).ToBoolean());
  EXPECT_TRUE(Variant(0.1).ToBoolean());
  EXPECT_DOUBLE_EQ(Variant(u"2024-03-01 12:00"_qs).ToDateTime(), march1 + 0.5);
  EXPECT_EQ(Variant(true).ToString(), u"True"_qs);
  EXPECT_EQ(Variant::FromDateTime(march1).ToString(), u"2024-03-01"_qs);
  EXPECT_EQ(Variant::Null().ToString(), QString());
  // The byte text is in the Chinese code page, two bytes for each of these characters, not UTF-8.
  EXPECT_EQ(Variant(u"中文"_qs).ToAnsiString(), QByteArray("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(Variant(size_t{5}).VarType(), varInt64);

  // Bad date text raises EConvertError when read by StrToDateTime, but must surface as
  // EVariantError here. 3e9 fits 64 bits and fails only because ToInteger is limited to 32.
  const struct {
    const char* name;
    std::function<void()> call;
  } failures[] = {
      {"text to integer", [] { Variant(u"x"_qs).ToInteger(); }},
      {"beyond 32 bits", [] { Variant(3e9).ToInteger(); }},
      {"beyond 64 bits", [] { Variant(1e300).ToInt64(); }},
      {"null to integer", [] { Variant::Null().ToInteger(); }},
      {"text to Boolean", [] { Variant(u"yes"_qs).ToBoolean(); }},
      {"text to date", [] { Variant(u"2024-02-30"_qs).ToDateTime(); }},
      {"huge currency", [] { Variant(1e300).ToCurrency(); }},
      {"array to text", [] { VarArrayOf({1}).ToString(); }},
  };
  for (const auto& f : failures) EXPECT_THROW(f.call(), EVariantError) << f.name;
}

TEST(Variant, ArraysHoldTheirItems) {
  const Variant array = VarArrayOf({1, u"two"_qs, 3.5});
  // Fatal, like the size check after it, because the lines below index into the items.
  ASSERT_TRUE(VarIsArray(array));
  ASSERT_EQ(array.Items().size(), 3u);
  EXPECT_EQ(array.Items()[1].ToString(), u"two"_qs);
  const Variant copy = array;
  EXPECT_EQ(copy.Items()[2].ToDouble(), 3.5);
  EXPECT_THROW(Variant(1).Items(), EVariantError);
  EXPECT_FALSE(VarIsArray(Variant::Null()));
}

// Assignment between every pair of kinds, by copy and by move, keeps the value assigned; an
// item assigned over the array that holds it survives the array.
TEST(Variant, AssignmentReplacesAValueOfAnyKind) {
  const Variant values[] = {Variant(), Variant::Null(), Variant(7), Variant(2.5),
                            Variant(Currency::FromScaled(12345)), Variant(true),
                            Variant::FromDateTime(march1), Variant(u"宽"_qs),
                            Variant(AnsiString("ansi")), VarArrayOf({1, u"two"_qs})};
  // Ten kinds against ten gives 100 pairs, including each kind over itself, so each sort of old
  // content is replaced by each sort of new content.
  for (const Variant& from : values) {
    for (const Variant& to : values) {
      Variant copied = to;
      copied = from;
      Variant moved = to;
      // The temporary copy selects the move and leaves the table's own value intact for the
      // remaining rounds.
      moved = Variant(from);
      for (const Variant* result : {&copied, &moved}) {
        // Fatal, because asking for the items of a result that is not an array would raise below.
        // Arrays are compared by item count, since converting one to text raises.
        ASSERT_EQ(result->VarType(), from.VarType());
        if (from.IsArray()) {
          EXPECT_EQ(result->Items().size(), from.Items().size());
        } else {
          EXPECT_EQ(result->ToString(), from.ToString());
        }
      }
    }
  }
  Variant array = VarArrayOf({u"kept"_qs, 2});
  // The assignment must take hold of the item before it lets the old array go, or the text would
  // be lost along with its container.
  array = array.Items()[0];
  EXPECT_EQ(array.ToString(), u"kept"_qs);
}
