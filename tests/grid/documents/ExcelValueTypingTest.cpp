// The typing of exported cell texts: text, number or formula, and the number format.
#include <gtest/gtest.h>

#include <cstdint>

#include "grid/documents/ExcelValueTyping.h"

namespace qel::testing {
namespace {

// Each value is its own bit, so a row can join several with |, as in kThousands | kTrimZero. The
// loop of the first test unpacks them: most go into the typing input, while kKeepText only sets
// the answer its callback gives.
enum TypingOption : unsigned {
  kNone = 0,
  kThousands = 1,  // the work record's ThousandSeparators
  kTrimZero = 2,
  kFormula = 4,    // the text is a formula whose value is "2.50"
  kKeepText = 8,   // OnExportCell answers IsString true
  kNoDigits = 16,  // the work record's Digits is 0 (the cell's stays as given)
};

// One row: a cell text with its settings, then the expected number format and whether the callback
// ran. Asked tells apart two ways to reach "@": "abc" gets there without the question, "007" with
// kKeepText because of the answer.
struct TypingCase {
  const char* Text;
  TValueType Type;
  int Digits;
  unsigned Options;
  const char16_t* Symbol;
  const char16_t* Format;
  bool Asked;  // OnExportCell was asked
};

// In a string cell the text itself decides: "12.345" has three decimals and gives "0.000_ ", and
// kThousands leaves "12" at "0_ ". Typed cells follow Digits instead, unless kTrimZero cuts the
// closing zeros: "3.50" keeps one decimal and "3.00" none.
TEST(ExcelValueTyping, TextsGetTheNumberFormatOfTheirTypeDigitsAndOptions) {
  const TypingCase cases[] = {
      // 15 characters stay a number, 16 keep their digits as text; a sign allows one more.
      {"123456789012345", vtString, 2, kNone, u"", u"0.00_ ", true},
      {"1234567890123456", vtString, 2, kNone, u"", u"@", false},
      {"-123456789012345", vtString, 2, kNone, u"", u"0.00_ ", true},
      {"-1234567890123456", vtString, 2, kNone, u"", u"@", false},
      {"abc", vtString, 2, kNone, u"", u"@", false},
      {"", vtString, 2, kNone, u"", u"@", false},
      // "$" is a hexadecimal whole number without digits.
      {"$", vtString, 2, kNone, u"", u"0_ ", true},
      {"$FF", vtString, 2, kNone, u"", u"0_ ", true},
      {"007", vtString, 2, kNone, u"", u"0_ ", true},
      {"007", vtString, 2, kKeepText, u"", u"@", true},
      // Beyond 32 bits only the real reading accepts it: a number with two decimals.
      {"4294967296", vtString, 2, kNone, u"", u"0.00_ ", true},
      {"12.5", vtString, 2, kNone, u"", u"0.00_ ", true},
      {"12.345", vtString, 2, kNone, u"", u"0.000_ ", true},
      {"12", vtString, 2, kNone, u"", u"0_ ", true},
      {"12", vtString, 2, kThousands, u"", u"0_ ", true},
      {"1234", vtInteger, 2, kThousands, u"", u"#,##0_ ", true},
      {"3.5", vtFloat, 2, kThousands, u"", u"#,##0.00_ ", true},
      {"3.50", vtFloat, 2, kThousands | kTrimZero, u"", u"#,##0.0_ ", true},
      {"3.00", vtFloat, 2, kThousands | kTrimZero, u"", u"#,##0", true},
      {"3.5", vtPosFloat, 3, kNone, u"", u"0.000_ ", true},
      {"3.5", vtNegFloat, 2, kNoDigits, u"", u"0_ ", true},
      {"3.5", vtCurrency, 2, kNone, u"¥", u"[$¥]0.00;[$¥]-0.00", true},
      {"3.5", vtCurrency, 2, kThousands, u"", u"#,##0.00", true},
      {"3.50", vtCurrency, 2, kTrimZero, u"", u"0.0", true},
      {"3.5", vtCurrency, 2, kNoDigits, u"", u"0", true},
      // A formula always reaches OnExportCell; its own text counts the decimals of a string
      // cell, its value those of a trimmed float.
      {"=A1+B1", vtString, 2, kFormula, u"", u"0.00_ ", true},
      {"=A1*1.2345", vtString, 2, kFormula, u"", u"0.0000_ ", true},
      {"=A1*1.2345", vtString, 2, kFormula | kKeepText, u"", u"@", true},
      {"=A1", vtFloat, 2, kFormula | kTrimZero, u"", u"0.0_ ", true},
      {"=12345678901234567", vtString, 2, kFormula, u"", u"0.00_ ", true},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Rows share texts, so the options are traced too. The two "3.5" rows with kNoDigits still
    // trace alike; their expected formats tell them apart.
    SCOPED_TRACE(c.Options);
    TExcelTypingInput in;
    in.Text = QString::fromUtf8(c.Text);
    in.IsFormula = c.Options & kFormula;
    // Set for every row, but it counts only for formulas: "3.00" with kTrimZero ends without
    // decimals, where "2.50" would have left one.
    in.ValueText = QStringLiteral("2.50");
    in.ValueType = c.Type;
    // Only kNoDigits makes this differ from CellDigits. The vtNegFloat row then expects "0_ "
    // although the cell still says 2, so the format must follow this field.
    in.Digits = c.Options & kNoDigits ? 0 : c.Digits;
    in.CellDigits = c.Digits;
    in.ThousandSeparators = c.Options & kThousands;
    in.TrimZero = c.Options & kTrimZero;
    in.CurrencySymbol = QString::fromUtf16(c.Symbol);
    bool asked = false;
    const WideString format = ExcelNumberFormat(in, [&] {
      asked = true;
      return (c.Options & kKeepText) != 0;
    });
    EXPECT_EQ(format, QString::fromUtf16(c.Format));
    EXPECT_EQ(asked, c.Asked);
  }
}

// Blanks may lead but not trail. Hexadecimal digits fill the 64 bits as a pattern, so sixteen F
// give -1, and leading zeros do not count towards the limit. The cardinal reading takes 0 to
// 4294967295 without a sign, the integer one signed 32-bit decimals, so " +12" is only an integer
// and "$ff" only a cardinal.
TEST(ExcelValueTyping, IntegerTextsAreReadWithinTheirRanges) {
  struct Case {
    const char* Text;
    bool Parses;
    std::int64_t Value;
    bool Cardinal, Integer;
  };
  const Case cases[] = {
      {" +12", true, 12, false, true},
      {"  12", true, 12, true, true},
      {"12 ", false, 0, false, false},
      {"-", false, 0, false, false},
      {"$", true, 0, true, false},
      {"$ff", true, 255, true, false},
      {"-$10", true, -16, false, false},
      {"$FFFFFFFFFFFFFFFF", true, -1, false, false},
      {"$0000FFFFFFFFFFFFFFFF", true, -1, false, false},
      {"$10000000000000000", false, 0, false, false},
      {"-$8000000000000000", false, 0, false, false},
      {"9223372036854775807", true, INT64_MAX, false, false},
      {"9223372036854775808", false, 0, false, false},
      {"-9223372036854775808", true, INT64_MIN, false, false},
      {"4294967295", true, 4294967295LL, true, false},
      {"4294967296", true, 4294967296LL, false, false},
      {"3999999999", true, 3999999999LL, true, false},
      {"2147483647", true, 2147483647, true, true},
      {"2147483648", true, 2147483648LL, true, false},
      {"-2147483648", true, -2147483648LL, false, true},
      {"1.5", false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::int64_t value = 0;
    EXPECT_EQ(ParseInt64Text(c.Text, value), c.Parses);
    // The 0 in rows that do not parse is a filler; what a failed call leaves in value is not
    // checked.
    if (c.Parses) {
      EXPECT_EQ(value, c.Value);
    }
    EXPECT_EQ(IsCardinalText(c.Text), c.Cardinal);
    EXPECT_EQ(IsIntegerText(c.Text), c.Integer);
  }
}

// DecimalCount counts every character after the point, with a minimum of 2: "12.5" gives 2,
// "1.5e3" gives 3 for "5e3". SignificantDecimals has no minimum and drops closing zeros, so
// "12.3450" gives 3 and "0.000" gives 0. For TooManyDigits the point counts towards the 15
// characters but a leading sign does not: "1234567890.12345" is one too many, "+123456789012345"
// fits.
TEST(ExcelValueTyping, DecimalsAndLengthsCountEveryCharacter) {
  struct Case {
    const char* Text;
    int Decimals, Significant;
    bool TooMany, Float;
  };
  const Case cases[] = {
      {"12", 2, 0, false, true},
      {"12.", 2, 0, false, true},
      {"12.5", 2, 1, false, true},
      {"12.3450", 4, 3, false, true},
      {"0.000", 3, 0, false, true},
      {"1.5e3", 3, 3, false, true},
      {" 1.5 ", 2, 2, false, true},
      {"1,5", 2, 0, false, false},
      {"1234567890.12345", 5, 5, true, true},
      {"+123456789012345", 2, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DecimalCount(c.Text), c.Decimals);
    EXPECT_EQ(SignificantDecimals(c.Text), c.Significant);
    EXPECT_EQ(TooManyDigits(c.Text), c.TooMany);
    EXPECT_EQ(IsFloatText(c.Text), c.Float);
  }
}

}  // namespace
}  // namespace qel::testing
