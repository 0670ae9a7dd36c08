/*
 * Checks the text conversions: numbers, currency, integers, dates and printf-like formatting to
 * and from text, plus trimming, case and Chinese collation. Most tests walk a table of inputs and
 * expected results and stream the input into the failure message, so a broken row names itself.
 * Readers that return a flag are given a variable holding a marker value, which must still be
 * there after a refusal. Readers that raise are checked for the exact message through one shared
 * helper. One test changes the global format settings, which the other tests rely on being at
 * their defaults, and puts them back before it ends.
 */
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/Exceptions.h"

using namespace qel;

namespace {

// Expects `call` to raise EConvertError with exactly `message`.
template <typename Call>
void ExpectConvertError(Call call, const QString& message) {
  // A call that returns normally is recorded as a failure, and an exception of another type passes
  // through to the test framework. Both checks are non-fatal, so the calling test goes on to its
  // next line.
  try {
    call();
    ADD_FAILURE() << "no error for " << message.toStdString();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace

TEST(TextToFloat, AcceptsPlainDecimalAndExponentForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},        {"12.5", 12.5}, {"1E-3", 0.001}, {"1E+5", 1e5}, {"1e5", 1e5},
      {"  7.25 ", 7.25}, {"\t-0.5", -0.5}, {"+3", 3},     {".5", 0.5},   {"5.", 5},
      {"1E-400", 0},     {"0.1", 0.1},   {"-1.5e-2", -0.015},
  };
  for (const auto& c : cases) {
    // The marker is none of the expected values, so a reader that returns true without storing its
    // result is caught by the second check.
    double value = -999;
    EXPECT_TRUE(TextToFloat(QString::fromLatin1(c.text), value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TextToFloat, ReadsTheNearestDouble) {
  // Short significands with small exponents, and the texts just beyond them.
  for (const char* text :
       {"0.1", "0.3", "2.675", "-33.33", "4.35e-7", "123456789012345", "0.000123456789012345",
        "999999999999999e22", "1e22", "1e-22", "1e23", "1e-23", "1234567890123456",
        "9007199254740993", "1.7976931348623157e308", "2.2250738585072014e-308", "5e-324",
        "999999999999999", "-0.999999999999999", "00012.50", "+9.", "-.125", "-0.000"}) {
    // Starting from zero would hide a missing store only for the zero text; the remaining texts
    // all have a non-zero value.
    double value = 0;
    EXPECT_TRUE(TextToFloat(QString::fromLatin1(text), value)) << text;
    // The C library is the reference here, which needs its numeric locale to use a point as the
    // decimal separator. Equality is exact: being one unit in the last place away fails.
    EXPECT_EQ(value, std::strtod(text, nullptr)) << text;
    // Equality treats -0.0 and 0.0 as the same, so the sign of "-0.000" needs a check of its own.
    EXPECT_EQ(std::signbit(value), std::signbit(std::strtod(text, nullptr))) << text;
  }
}

// Texts on either side of the one-pass reading of short decimals (a sign, at most 15 digits, one
// separator, nothing else) read to the very double the C library reads, sign of zero included,
// and the forms it leaves to the general reading are read or refused as before.
TEST(TextToFloat, ShortDecimalsAndTheFormsAroundThemReadAsTheCLibraryDoes) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"0", true}, {"-0", true}, {"+0", true}, {"-0.0", true}, {"007", true}, {"-.5", true},
      {"+5.", true}, {"523.17", true}, {"-999.99", true}, {"0.1", true}, {"2.675", true},
      {"123456789012345", true},     // 15 digits: the largest short form
      {"-12345678.9012345", true},   // 15 digits with sign and separator: 17 characters
      {".123456789012345", true},
      {"1234567890123456", true},    // 16 digits: the general reading
      {"+1234567890123456", true},   {"0.0000000000000001", true}, {"99999999999999999999", true},
      {"9007199254740993", true},    {"0.30000000000000004", true},
      {" 12.5", true}, {"12.5\t", true}, {"  -3  ", true},       // blanks: the general reading
      {"1e3", true}, {"1.5E-3", true}, {"-2E+2", true}, {"1e308", true}, {"1e-320", true},
      {"4.9e-324", true}, {"-1e-400", true},                       // tiny: zero of its sign
      {"1,5", false}, {"1,000.5", false}, {"1 000", false}, {"1.2.3", false}, {"1..2", false},
      {"+-1", false}, {"-", false}, {"+.", false}, {"", false}, {"1e", false}, {"1e309", false},
      {"\u0661", false}, {"\uFF11", false},                        // digits of other scripts
  };
  for (const auto& c : cases) {
    // UTF-8 rather than Latin-1, because the last rows hold digits of other scripts that must
    // arrive as single characters to be a real test of the digit check.
    const QString text = QString::fromUtf8(c.text);
    double value = 42;
    EXPECT_EQ(TextToFloat(text, value), c.accepted) << c.text;
    if (!c.accepted) {
      // A refused text must leave the caller's variable alone. The loop then moves on, since the C
      // library would read a prefix such as the 1 of "1,5" and give a meaningless reference.
      EXPECT_EQ(value, 42) << c.text;
      continue;
    }
    // strtod skips leading blanks and stops at trailing ones, so the padded texts can be handed
    // over untrimmed.
    const double expected = std::strtod(text.toLatin1().constData(), nullptr);
    // Comparing bit patterns tells -0.0 from 0.0, which matters for "-0" and for "-1e-400", whose
    // value is too small to store but keeps its sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << c.text;
  }
}

// Several of these are forms that strtod accepts whole or in part, such as "INF", "0x10" and
// "12a". The reader must be stricter: the entire text has to be one decimal number within the
// range of a double.
TEST(TextToFloat, RejectsEverythingElse) {
  for (const char* text : {"1.2.3", "", "abc", "   ", "1E", "E5", "1,000", "12a", "--1", "1e400",
                           "INF", "NAN", "0x10", ".", "-", "1 2", "1E+"}) {
    double value = 42;
    EXPECT_FALSE(TextToFloat(QString::fromLatin1(text), value)) << text;
    EXPECT_EQ(value, 42) << text;
  }
  ExpectConvertError([] { StrToFloat(u"abc"_qs); }, u"'abc' is not a valid floating point value"_qs);
  // The fallback replaces the error: the same kind of bad text that raises in StrToFloat gives the
  // second argument here.
  EXPECT_EQ(StrToFloatDef(u"1.2.3"_qs, -1), -1);
}

TEST(TextToFloat, JudgesTheRangeByTheValueNotTheWrittenExponent) {
  // With 400 zeros the written digits and the exponent are each far out of range, yet may cancel
  // out. A 1 in decimal place 401 with e500 is 10^(500-401) = 1e99, and a 1 followed by 400 zeros
  // with e-400 is 1. With e-10 it is still 10^390, above the largest double of about 1.8e308, so
  // it is refused.
  const std::string zeros(400, '0');
  const struct {
    std::string text;
    std::optional<double> value;  // none: refused
  } cases[] = {
      {"0." + zeros + "1", 0},        // below the doubles: zero
      {"0." + zeros + "1e500", 1e99},
      {"1" + zeros + "e-400", 1},
      {"1" + zeros + "e-10", std::nullopt},  // beyond the doubles
      {"-0." + zeros + "1", -0.0},
  };
  for (const auto& c : cases) {
    double value = 42;
    EXPECT_EQ(TextToFloat(QString::fromStdString(c.text), value), c.value.has_value()) << c.text;
    // For a refused row the expected value falls back to 42, so this line also checks that the
    // variable was left untouched.
    EXPECT_EQ(value, c.value.value_or(42)) << c.text;
  }
}

TEST(FloatToStr, WritesFifteenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {12.5, "12.5"},
      {-12.25, "-12.25"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1e16, "1E16"},
      {1.23456789012345678e17, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-0.000015, "-1.5E-5"},
      {2.5e-300, "2.5E-300"},
      {999999999999999.9, "1E15"},
      {HUGE_VAL, "INF"},
      {-HUGE_VAL, "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Precision limits the significant digits; the meaning of digits depends on the style. It counts
// decimals for ffFixed and ffNumber, but is the least number of exponent digits for ffExponent,
// hence E+03 with 2 and E-4 with 1. The double nearest 2.675 lies just below it, so rounding the
// binary value would give 2.67. Halves go away from zero: 1234.5 at four digits is 1.235E+03.
TEST(FloatToStrF, FormatsEachStyle) {
  const struct {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* text;
  } cases[] = {
      {2.675, ffFixed, 15, 2, "2.68"},  // rounds the decimal the value stands for
      {1.005, ffFixed, 15, 2, "1.01"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {-0.001, ffFixed, 15, 2, "0.00"},  // no minus sign on a zero result
      {1e20, ffFixed, 15, 2, "1E20"},    // more integral digits than the precision
      {-1234567.5, ffNumber, 15, 2, "-1,234,567.50"},
      {999.5, ffNumber, 15, 0, "1,000"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {-0.00012, ffExponent, 3, 1, "-1.20E-4"},
      {123456, ffGeneral, 4, 0, "1.235E5"},
      {1234, ffGeneral, 4, 0, "1234"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), QString::fromLatin1(c.text))
        << c.text;
  }
}

// Sections stand for positive, negative and zero values. An empty negative section falls back to
// the first one with a minus sign, so -2 gives "-2.00" under "0.00;;zero". Digits fill the
// placeholders from the right, across literals: 12345 in "000-00" gives "123-45". Surplus integral
// digits are kept, as ".00" shows with 12.5.
TEST(FormatFloat, AppliesPatternSections) {
  const struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"0.00", 1234.567, "1234.57"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -2.5, "-2.50"},
      {"0.00", -0.001, "0.00"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0", 999.5, "1,000"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"0.###", 1.23456, "1.235"},
      {"0%", 45, "45%"},  // '%' is literal: the value is not scaled
      {"0.00;(0.00)", -3.5, "(3.50)"},
      {"0.00;(0.00)", 3.5, "3.50"},
      {"0.00;(0.00);\"zero\"", 0, "zero"},
      {"0.00;;zero", 0.001, "zero"},  // rounds to zero; empty negative section unused
      {"0.00;;zero", -2, "-2.00"},
      {"#", 0, ""},
      {"00000", 42, "00042"},
      {"000-00", 12345, "123-45"},
      {".00", 12.5, "12.50"},
      {"\"$\"#,##0", 1234, "$1,234"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0E-0", 0.00015, "1.5E-4"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
        << c.format << " " << c.value;
  }
}

TEST(CurrencyText, WritesUpToFourDecimalsAndReadsExactly) {
  // Takes a raw count of ten-thousandths, so c(125000) is 12.5. Expected values built this way
  // involve no floating point.
  const auto c = Currency::FromScaled;
  const struct {
    Currency value;
    const char* text;
  } written[] = {
      {c(125000), "12.5"},  {c(-1), "-0.0001"}, {c(0), "0"}, {Currency(1000000), "1000000"},
      {c(std::numeric_limits<int64_t>::min()), "-922337203685477.5808"},
  };
  for (const auto& w : written) EXPECT_EQ(CurrToStr(w.value), QString::fromLatin1(w.text));

  // The text is rounded once, from its full decimal value, with halves going to the even
  // neighbour. "1.23455" is 12345.5 units and becomes 12346, "1.23445" is 12344.5 and becomes
  // 12344, while "1.234451" is just past the half and becomes 12345. The tiny last row shows that
  // surplus decimals are rounded away, not refused.
  const struct {
    const char* text;
    Currency value;
  } read[] = {
      {"12.5", c(125000)},      {"1.23455", c(12346)},   {"1.23445", c(12344)},
      {"1.234451", c(12345)},   {"-0.00005", c(0)},      {"-0.00015", c(-2)},
      {"1E2", Currency(100)},   {" 0.00001E1 ", c(1)},   {"922337203685477.5807", c(std::numeric_limits<int64_t>::max())},
      {"0.000000000000000000000001", c(0)},
  };
  for (const auto& r : read) EXPECT_EQ(StrToCurr(QString::fromLatin1(r.text)), r.value) << r.text;

  // One variable serves the whole loop and is checked once after it, so a write by any of the
  // refused texts shows up unless a later one restores 7. The first text is one ten-thousandth
  // above the largest value.
  Currency untouched = c(7);
  for (const char* text : {"922337203685477.5808", "1E300", "abc", "", "1.2.3"}) {
    EXPECT_FALSE(TryStrToCurr(QString::fromLatin1(text), untouched)) << text;
  }
  EXPECT_EQ(untouched, c(7));
  ExpectConvertError([] { StrToCurr(u"x1"_qs); }, u"'x1' is not a valid floating point value"_qs);
}

// Hexadecimal text fills the 32-bit pattern, so "$FFFFFFFF" is -1, whereas decimal 2147483648 is
// out of range. Leading blanks are skipped but a trailing one is refused, unlike in TextToFloat,
// which takes blanks on both sides.
TEST(IntegerText, ReadsDecimalAndHexadecimal) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},          {"  12", 12},         {"-7", -7},
      {"+7", 7},           {"$FF", 255},         {"0x1f", 31},
      {"$FFFFFFFF", -1},   {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.value) << c.text;
  for (const char* text : {"2147483648", "-2147483649", "12 ", "", "abc", "1.5", "$", "0x", "$1FFFFFFFF"}) {
    int value = 5;
    EXPECT_FALSE(TryStrToInt(QString::fromLatin1(text), value)) << text;
    EXPECT_EQ(value, 5);
  }
  ExpectConvertError([] { StrToInt(u"x"_qs); }, u"'x' is not a valid integer value"_qs);
  EXPECT_EQ(StrToIntDef(u"x"_qs, 9), 9);
  EXPECT_EQ(IntToStr(-9000000000LL), u"-9000000000"_qs);
  // The second argument is a minimum width: short values are padded with zeros and longer ones are
  // never cut. A negative number is written as its 64-bit pattern, giving sixteen digits even
  // though four were asked for.
  EXPECT_EQ(IntToHex(0xBEEF, 6), u"00BEEF"_qs);
  EXPECT_EQ(IntToHex(0x12345, 2), u"12345"_qs);
  EXPECT_EQ(IntToHex(-1, 4), u"FFFFFFFFFFFFFFFF"_qs);
}

TEST(DateText, FormatsWithPatternLetters) {
  // The 45 milliseconds separate the two patterns: "zzz" pads them to 045 and "z" writes 45. Text
  // in double quotes is copied as it stands, which keeps the Chinese unit characters out of the
  // pattern letters.
  const TDateTime t = EncodeDate(2024, 3, 1) + EncodeTime(13, 5, 9, 45);
  const struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-01 13:05:09.045"},
      {"d/m/yy", "1-3-24"},  // "/" is the date separator
      {"hh:mm", "13:05"},    // m right after h means minutes
      {"h:n:s.z", "13:5:9.45"},
      {"yyyy\"年\"m\"月\"d\"日\"", "2024年3月1日"},
      {"YYYY-MM-DD", "2024-03-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.text)) << c.format;
  }
  // A value with no time of day is written as a date alone; the next line shows the time appearing
  // once there is one.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 1)), u"2024-03-01"_qs);
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 1) + EncodeTime(13, 5, 9, 0)), u"2024-03-01 13:05:09"_qs);
}

// Two-digit years are placed in a century, 24 in 2024 and 99 in 1999, but "0024" is taken
// literally and refused as too early. A time without a date is a bare fraction of a day. Before
// the epoch the time moves the value away from zero: 1899-12-29 is day -1, and six in the morning
// makes it -1.25.
TEST(DateText, ReadsDatesAndTimes) {
  const struct {
    const char* text;
    TDateTime value;
  } cases[] = {
      {"2024-03-01", EncodeDate(2024, 3, 1)},
      {" 2024-3-1 13:05 ", EncodeDate(2024, 3, 1) + EncodeTime(13, 5, 0, 0)},
      {"2024-03-01 13:05:09.25", EncodeDate(2024, 3, 1) + EncodeTime(13, 5, 9, 250)},
      {"24-03-01", EncodeDate(2024, 3, 1)},
      {"99-12-31", EncodeDate(1999, 12, 31)},
      {"13:05", EncodeTime(13, 5, 0, 0)},
      {"1899-12-29 06:00", -1.25},
  };
  for (const auto& c : cases) {
    // Sums of day fractions may differ in their last bits depending on how they were built, so
    // this comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(StrToDateTime(QString::fromLatin1(c.text)), c.value) << c.text;
  }
  for (const char* text : {"2024-02-30", "2024-03", "2024-03-01-02", "2024-03-01 25:00",
                           "2024-03-01 12", "", "abc", "2024/03/01", "12:60", "0024-03-01",
                           "0099-12-31 10:00", "0000-01-01"}) {
    TDateTime value = 7;
    EXPECT_FALSE(TryStrToDateTime(QString::fromLatin1(text), value)) << text;
    EXPECT_EQ(value, 7);
  }
  ExpectConvertError([] { StrToDateTime(u"abc"_qs); }, u"'abc' is not a valid date and time"_qs);
  ExpectConvertError([] { StrToDate(u"2024-13-01"_qs); }, u"'2024-13-01' is not a valid date"_qs);
  EXPECT_EQ(StrToDateDef(u"x"_qs, 5), 5);
  const TDateTime t = EncodeDate(2031, 7, 9) + EncodeTime(23, 59, 58, 0);
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

// The texts sit at the two ends of the accepted years, 100 and 9999. The first has no time part
// and must not gain one on the way back.
TEST(DateText, WhatIsReadFormatsBackToTheSameText) {
  for (const char* text : {"0100-01-01", "0100-01-01 06:00:00", "9999-12-31 23:59:59"}) {
    EXPECT_EQ(DateTimeToStr(StrToDateTime(QString::fromLatin1(text))), QString::fromLatin1(text));
  }
}

TEST(FormatSettingsObject, DrivesReadingAndWriting) {
  // This is a reference to the settings that the conversions themselves consult, so the
  // assignments below take effect at once and outlast the test unless undone.
  TFormatSettings& settings = FormatSettings();
  // Has to be a copy: a second reference would follow the changes and leave nothing to restore.
  const TFormatSettings saved = settings;
  settings.DecimalSeparator = u',';
  settings.ThousandSeparator = u'.';
  settings.DateSeparator = u'/';
  settings.ShortDateFormat = u"dd/mm/yyyy"_qs;
  EXPECT_EQ(StrToFloat(u"1,5"_qs), 1.5);
  EXPECT_EQ(FloatToStr(1.5), u"1,5"_qs);
  // In the pattern, "," and "." are fixed symbols for grouping and decimals whatever the settings
  // say; only the output uses the configured characters.
  EXPECT_EQ(FormatFloat(u"#,##0.00"_qs, 1234.5), u"1.234,50"_qs);
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 1)), u"01/03/2024"_qs);
  EXPECT_EQ(StrToDate(u"1/3/2024"_qs), EncodeDate(2024, 3, 1));
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches this restore and
  // later tests see the defaults.
  settings = saved;
  EXPECT_EQ(FloatToStr(1.5), u"1.5"_qs);
}

TEST(TextHelpers, TrimAndAsciiCase) {
  EXPECT_EQ(Trim(u"\t a b \r\n"_qs), u"a b"_qs);
  // Control characters are trimmed along with blanks. A null and an empty QString compare equal,
  // so either result passes.
  EXPECT_EQ(Trim(u" \x01 "_qs), QString());
  // Only the letters a to z change case; accented and Chinese characters pass through unchanged.
  EXPECT_EQ(UpperCase(u"abcé中z"_qs), u"ABCé中Z"_qs);
  EXPECT_EQ(LowerCase(u"ABCÉ"_qs), u"abcÉ"_qs);
}

TEST(Collation, OrdersChineseByPinyinBeforeLatinAndLowerCaseFirst) {
  const QStringList ordered = {QStringLiteral("北京"), QStringLiteral("上海"),
                               QStringLiteral("天津"), QStringLiteral("apple"),
                               QStringLiteral("Apple"), QStringLiteral("banana")};
  // Each neighbouring pair is checked in both directions, and also through the sort keys, so a
  // comparison that is not symmetric or that disagrees with its keys is noticed.
  for (qsizetype i = 0; i + 1 < ordered.size(); ++i) {
    SCOPED_TRACE(ordered[i].toStdString());
    EXPECT_LT(AnsiCompareStr(ordered[i], ordered[i + 1]), 0);
    EXPECT_GT(AnsiCompareStr(ordered[i + 1], ordered[i]), 0);
    EXPECT_LT(AnsiSortKey(ordered[i]).compare(AnsiSortKey(ordered[i + 1])), 0);
  }
  EXPECT_EQ(AnsiCompareStr(QStringLiteral("上海"), QStringLiteral("上海")), 0);
  // A character outside the Chinese code page is not a question mark.
  EXPECT_NE(AnsiCompareStr(QStringLiteral("😀"), QStringLiteral("?")), 0);
}

TEST(Collation, KeysOrderTextsAsTheComparisonDoes) {
  // Key lengths beyond the routine's own buffer, a text in two normal forms, characters outside
  // the Chinese code page, punctuation and digits.
  const QString longText = QString(200, QChar(u'京')) + u"a"_qs;
  const QStringList texts = {QString(), u"a"_qs, u"A"_qs, u"ab"_qs, u"e\u0301"_qs, u"\u00e9"_qs,
                             u"😀"_qs, u"?"_qs, u"1-2"_qs, u"12"_qs, u"上海"_qs, u"上海市"_qs,
                             longText, longText + u"b"_qs, QString(200, QChar(u'京'))};
  // Only the sign of a comparison result carries meaning; the two sides may return different
  // magnitudes for the same order.
  const auto sign = [](int Value) { return (Value > 0) - (Value < 0); };
  // Starts non-empty and grows with each text, so that an append which overwrote or cleared the
  // block would be noticed.
  std::string block = "before";
  for (const QString& a : texts) {
    SCOPED_TRACE(a.toStdString());
    const std::string key = AnsiSortKey(a);
    // Fatal, because size() - 1 on an empty key in the next check would wrap around.
    ASSERT_FALSE(key.empty());
    // The sole zero byte is the last one. It marks where a key ends inside a larger block and
    // makes a key sort before any longer key that continues it.
    EXPECT_EQ(key.find('\0'), key.size() - 1);
    const size_t start = block.size();
    AppendAnsiSortKey(a, block);
    EXPECT_EQ(block.substr(start), key);
    for (const QString& b : texts) {
      SCOPED_TRACE(b.toStdString());
      // Covers all ordered pairs, including each text with itself, so equality has to agree as
      // well as order.
      EXPECT_EQ(sign(key.compare(AnsiSortKey(b))), sign(AnsiCompareStr(a, b)));
    }
  }
  // Guards the test itself: if the long text stopped giving a key of more than 256 bytes, the
  // long-key case would no longer be exercised.
  EXPECT_GT(AnsiSortKey(longText).size(), 256U);
}

TEST(Format, WritesDirectives) {
  // The constant does not fit a signed int, so the cast makes it negative. It must still print as
  // 80000005, not widened to sixteen digits.
  const int systemColor = static_cast<int>(0x80000005u);
  const struct {
    const char* format;
    // The list only refers to its Variants. They live as long as the table because they are
    // brace-initialised in place; a row copied to outlive it would refer to destroyed values.
    std::initializer_list<Variant> args;
    const char* text;
  } cases[] = {
      {"%s", {"abc"}, "abc"},
      {"%d", {42}, "42"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.4d", {-5}, "-0005"},
      {"%x %X", {255, 255}, "FF FF"},
      {"%.8X", {systemColor}, "80000005"},
      {"%.6x", {0xFFCC00}, "FFCC00"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {int64_t{-5000000000}}, "FFFFFFFED5FA0E00"},
      {"%.2f", {3.14159}, "3.14"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%f", {2}, "2.00"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {Currency::FromScaled(12345)}, "1.23"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234.5}, "1,235"},
      {"%.*n", {3, -1234.5}, "-1,234.500"},
      {"%g", {0.1}, "0.1"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"100%%", {}, "100%"},
      {"%s%d%s", {"a", 1, "b"}, "a1b"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%8.3f|", {-1.5}, "  -1.500|"},
      {"%*d", {4, 7}, "   7"},
      {"%.3s", {"abcdef"}, "abc"},
      {"%s=%s", {u"宋体"_qs, 1.5}, "宋体=1.5"},
      {"%s", {QByteArray("\xD6\xD0")}, "中"},
      {"id%.8X%.8X", {0x400000, 0x1234}, "id0040000000001234"},
      {"%1:f %n %.2f", {0, HUGE_VAL, -HUGE_VAL, std::nan("")}, "INF -INF NAN"},
      {"%*s|%*s|", {int64_t{-2147483649}, "x", -3, "y"}, "x|y|"},  // a negative width is none
  };
  // An explicit index also moves the position for what follows, so "%1:s %0:s %s" ends with
  // argument 1 again. A star takes its width or precision from the argument list before the value.
  // Precision counts digits without the sign, turning -5 into -0005 under "%.4d". Hexadecimal
  // width follows the type: a negative int gives eight digits and a negative int64_t sixteen.
  for (const auto& c : cases) {
    EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.text)) << c.format;
  }
}

TEST(Format, RejectsMissingAndMismatchedArguments) {
  // The types are not interchangeable both ways: "%f" takes an integer, as the table above shows,
  // but "%d" refuses a real.
  ExpectConvertError([] { Format(u"%d"_qs, {1.5}); },
                     u"Format '%d' invalid or incompatible with argument"_qs);
  ExpectConvertError([] { Format(u"%f"_qs, {"x"}); },
                     u"Format '%f' invalid or incompatible with argument"_qs);
  ExpectConvertError([] { Format(u"%q"_qs, {1}); },
                     u"Format '%q' invalid or incompatible with argument"_qs);
  ExpectConvertError([] { Format(u"abc%"_qs, {}); },
                     u"Format 'abc%' invalid or incompatible with argument"_qs);
  // Running out of arguments has its own message, and so does an index past the end. Both quote
  // the whole format string, not just the directive that failed.
  ExpectConvertError([] { Format(u"%d %d"_qs, {1}); }, u"No argument for format '%d %d'"_qs);
  ExpectConvertError([] { Format(u"%5:d"_qs, {1}); }, u"No argument for format '%5:d'"_qs);
  // The width is too large for an int; it has to be refused instead of wrapping to some smaller
  // width.
  ExpectConvertError([] { Format(u"%99999999999d"_qs, {1}); },
                     u"Format '%99999999999d' invalid or incompatible with argument"_qs);
}
