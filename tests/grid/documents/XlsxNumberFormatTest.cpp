// The text a workbook cell shows for its value and number format.
#include <gtest/gtest.h>

#include "grid/documents/XlsxNumberFormat.h"

namespace qel::testing {
namespace {

// Feeds tables of value, format code and expected text to the two formatting functions. The first
// two tests call FormatXlsxNumber for numbers and for dates, where a flag picks the 1900 or 1904
// date system. The third calls XlsxDisplayText, which takes a whole cell and so also covers texts,
// booleans, errors and blanks. A failing row prints its format code, so it can be found in the
// table.
TEST(XlsxNumberFormat, RendersNumbersAsTheSheetShowsThem) {
  struct Case {
    double value;
    const char* code;
    const char* shown;
  };
  // Halves round away from zero: 2.5 shows 3 and -2.5 shows -3. Rounding goes by the decimal
  // digits, so 2.675 gives 2.68 although the stored double lies slightly below it. A comma at the
  // end divides by 1000 (1500000 shows 1,500), and "##0.0E+0" keeps the exponent a multiple of
  // three, so 12345 shows 12.3E+3.
  const Case cases[] = {
      {0.1 + 0.2, "General", "0.3"},
      {-1234.5, "General", "-1234.5"},
      {1e20, "General", "1E+20"},
      {123456789012345678.0, "General", "1.23456789012346E+17"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {2.675, "0.00", "2.68"},
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567, "#,##0", "1,234,567"},
      {0.4, "#,##0", "0"},
      {0.4, "#", ""},
      {5, "000", "005"},
      {3.5, "#,##0.0_ ", "3.5 "},
      {3, "#,##0_ ", "3 "},
      {12.345, "0.000_ ", "12.345 "},
      {-3.5, "[$\u00A5]0.00;[$\u00A5]-0.00", "\u00A5-3.50"},
      {3.5, "[$\u00A5-804]0.00;[$\u00A5-804]-0.00", "\u00A53.50"},
      {-7, "#,##0;[Red](#,##0)", "(7)"},
      {0, "0.00;-0.00;\"zero\"", "zero"},
      {0.125, "0.0%", "12.5%"},
      {0.5, "0%", "50%"},
      {12345.678, "0.00E+00", "1.23E+04"},
      {0.00012, "0.0E+0", "1.2E-4"},
      {12345, "##0.0E+0", "12.3E+3"},
      {9.99, "0.0E+00", "1.0E+01"},
      {1500000, "#,##0,", "1,500"},
      {42, "\"No. \"0", "No. 42"},
      {42, "0\\x", "42x"},
      {42, "* 0", "42"},
      {0.5, ".00", ".50"},
      {5551234, "000-0000", "555-1234"},
      {7, "@", "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatXlsxNumber(c.value, QString::fromUtf8(c.code), false), QString::fromUtf8(c.shown))
        << c.value << " as " << c.code;
}

TEST(XlsxNumberFormat, RendersDatesAndTimesInBothDateSystems) {
  struct Case {
    double value;
    const char* code;
    bool date1904;
    const char* shown;
  };
  // 45000 and 43538 are the same day, as the two systems start 1462 days apart. In the 1900 system
  // 60 is the 29 February that never existed, so 61 is 1 March. Times round to the smallest unit
  // shown: 0.999999 of a day is 86399.9 seconds, which rounds up to 24 hours and wraps to
  // 00:00:00. A negative date shows as a row of # signs.
  const Case cases[] = {
      {45000, "mm-dd-yy", false, "03-15-23"},
      {45000, "d-mmm-yy", false, "15-Mar-23"},
      {45000, "dddd, mmmm d, yyyy", false, "Wednesday, March 15, 2023"},
      {45000, "mmm-yy", false, "Mar-23"},
      {45000, "mmmmm", false, "M"},
      {43538, "mm-dd-yy", true, "03-15-23"},
      {0, "yyyy-mm-dd", true, "1904-01-01"},
      {1, "yyyy-mm-dd", false, "1900-01-01"},
      {60, "yyyy-mm-dd", false, "1900-02-29"},
      {61, "yyyy-mm-dd", false, "1900-03-01"},
      {0.75, "h:mm AM/PM", false, "6:00 PM"},
      {0.25, "h:mm:ss AM/PM", false, "6:00:00 AM"},
      {0.5 + 1.0 / 1440, "h:mm", false, "12:01"},
      {45000.5, "m/d/yy h:mm", false, "3/15/23 12:00"},
      {1.5, "[h]:mm:ss", false, "36:00:00"},
      {1.0 / 1440 * 1.5, "mm:ss.0", false, "01:30.0"},
      {0.999999, "hh:mm:ss", false, "00:00:00"},
      {-1, "yyyy-mm-dd", false, "########"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatXlsxNumber(c.value, QString::fromUtf8(c.code), c.date1904), QString::fromUtf8(c.shown))
        << c.value << " as " << c.code;
}

TEST(XlsxNumberFormat, ShowsTextsBooleansAndErrorsThroughTheirSections) {
  struct Case {
    TXlsxValueType type;
    double number;
    const char* text;
    const char* code;
    const char* shown;
  };
  // A text goes through the fourth section if the code has one, where @ stands for the text
  // itself; with fewer sections it shows unchanged. Booleans and errors ignore number codes, and a
  // blank cell shows nothing, not 0.00.
  const Case cases[] = {
      {TXlsxValueType::Text, 0, "abc", "General", "abc"},
      {TXlsxValueType::Text, 0, "abc", "@", "abc"},
      {TXlsxValueType::Text, 0, "abc", "0;-0;0;\"[\"@\"]\"", "[abc]"},
      {TXlsxValueType::Text, 0, "abc", "0.00", "abc"},
      {TXlsxValueType::Boolean, 1, "", "General", "TRUE"},
      {TXlsxValueType::Boolean, 0, "", "0.00", "FALSE"},
      {TXlsxValueType::Error, 0, "#DIV/0!", "0.00", "#DIV/0!"},
      {TXlsxValueType::Blank, 0, "", "0.00", ""},
  };
  for (const Case& c : cases) {
    // The format code is passed beside the cell, so only type, number and text need setting.
    TXlsxCell cell;
    cell.Type = c.type;
    cell.Number = c.number;
    cell.Text = QString::fromUtf8(c.text);
    EXPECT_EQ(XlsxDisplayText(cell, QString::fromUtf8(c.code), false), QString::fromUtf8(c.shown)) << c.code;
  }
}

}  // namespace
}  // namespace qel::testing
