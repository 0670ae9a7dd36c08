// Cell text output: the display texts of cells and empty positions (value formats, currency
// symbol, password mask, decimal cut, formulas, grouping), and the ledger layout of money cells.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "foundation/QelUtils.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"

namespace qel::testing {
namespace {

// One row of the table below. Each field has a default, so a row names just what it varies;
// Password 0 means no mask. Where picks the call under test as well as the use: ctuMeasure goes
// through CellDisplayText, the other uses through PrepareCellText.
struct TextCase {
  TValueType Type = vtString;
  int Digits = 2;
  bool Thousands = true;
  bool TrimZero = false;
  bool CurrencyLine = false;
  char Password = 0;
  bool IsNumber = false;
  TCustomQelGrid::TCellTextUse Where = TCustomQelGrid::ctuMeasure;
  const char16_t* Input = u"";
  const char16_t* Shown = u"";
};

// One cell is reused for the whole table, so the loop has to set every format property in each
// round; a property left out would carry over from the row before and make the results depend on
// the order of the rows.
TEST(CellText, DisplayTextsByValueTypeDigitsThousandsCurrencyAndInput) {
  using enum TCustomQelGrid::TCellTextUse;
  // For percentages Digits counts the places of the stored fraction, so two fewer are left after
  // the multiplication by 100: 0.125 with 2 digits is 12.5 rounded to 13%, and 1234.5 with 4
  // digits is 123,450.00%. The mask covers the formatted text, separators included: 1234.5 becomes
  // 1,234.50, which is eight characters and so eight asterisks.
  const TextCase cases[] = {
      {.Type = vtString, .Input = u"1234.5", .Shown = u"1234.5"},
      {.Type = vtInteger, .Input = u"1234567", .Shown = u"1,234,567"},
      {.Type = vtInteger, .Input = u"1234.999", .Shown = u"1,235"},
      {.Type = vtNegInt, .Thousands = false, .Input = u"-1234567", .Shown = u"-1234567"},
      {.Type = vtInteger, .Input = u"12abc", .Shown = u"12abc"},  // shown as entered, not 0
      {.Type = vtWord, .Input = u"65535", .Shown = u"65,535"},
      {.Type = vtWord, .Input = u"70000", .Shown = u"70000"},  // never wrapped to 4,464
      {.Type = vtWord, .Input = u"-1", .Shown = u"-1"},
      {.Type = vtFloat, .Input = u"1234.5", .Shown = u"1,234.50"},
      {.Type = vtFloat, .Thousands = false, .Input = u"2.999", .Shown = u"3.00"},
      {.Type = vtPosFloat, .Digits = 0, .Input = u"1234.5", .Shown = u"1,235"},
      {.Type = vtNegFloat, .Digits = 3, .Thousands = false, .TrimZero = true, .Input = u"12.5",
       .Shown = u"12.5"},
      {.Type = vtFloat, .TrimZero = true, .Input = u"3", .Shown = u"3"},
      {.Type = vtFloat, .Input = u"abc", .Shown = u"abc"},
      {.Type = vtPercent, .Input = u"0.125", .Shown = u"13%"},
      {.Type = vtPercent, .Digits = 4, .Input = u"1234.5", .Shown = u"123,450.00%"},
      {.Type = vtPercent, .Digits = 4, .TrimZero = true, .Input = u"0.5", .Shown = u"50%"},
      {.Type = vtChineseDate, .Input = u"2024-03-15", .Shown = u"二○二四年三月十五日"},
      {.Type = vtChineseDate, .Input = u"soon", .Shown = u"soon"},
      {.Type = vtChineseShortCurr, .Input = u"n/a", .Shown = u"n/a"},
      {.Type = vtChineseCurrency, .Input = u"1234.5", .Shown = u"1234.5"},
      // the currency forms: the symbol only where the text is painted, a ledger unformatted
      {.Type = vtCurrency, .Input = u"-1234.5", .Shown = u"-1,234.50"},
      {.Type = vtCurrency, .Where = ctuPaint, .Input = u"1234.5", .Shown = u"$1,234.50"},
      {.Type = vtCurrency, .Where = ctuAutoText, .Input = u"1234.5", .Shown = u"$1,234.50"},
      {.Type = vtCurrency, .CurrencyLine = true, .Where = ctuPaint, .Input = u"1234.5",
       .Shown = u"1234.5"},
      {.Type = vtCurrency, .CurrencyLine = true, .Input = u"1234.5", .Shown = u"1,234.50"},
      {.Type = vtCurrency, .Where = ctuPaint, .Input = u"", .Shown = u""},
      // the password mask, over the formatted text but never over a ledger
      {.Type = vtFloat, .Password = '*', .Input = u"1234.5", .Shown = u"********"},
      {.Type = vtCurrency, .CurrencyLine = true, .Password = '*', .Where = ctuPaint,
       .Input = u"12", .Shown = u"12"},
      // the decimal cut of number cells keeps the leading digits as they are
      {.Type = vtString, .IsNumber = true, .Input = u"3.14159", .Shown = u"3.14"},
      {.Type = vtString, .IsNumber = true, .Input = u"2.999", .Shown = u"2.99"},
      {.Type = vtString, .IsNumber = true, .Input = u"3.1", .Shown = u"3.1"},
      {.Type = vtString, .IsNumber = true, .Input = u"3", .Shown = u"3"},
  };
  GridFixture f(false);
  // Set explicitly because the painted currency rows spell out this symbol in their expected
  // texts.
  f.grid->SetCurrencySymbol(QStringLiteral("$"));
  for (const TextCase& c : cases) {
    TCellInfo* cell = f.grid->Cells(1, 1);
    cell->SetValueType(c.Type);
    cell->SetDigits(c.Digits);
    cell->SetThousandSeparators(c.Thousands);
    cell->SetTrimZero(c.TrimZero);
    cell->SetShowCurrencyLine(c.CurrencyLine);
    cell->SetPasswordChar(c.Password);
    cell->SetText(QString::fromUtf16(c.Input));
    cell->SetNumber(c.IsNumber);
    // CellDisplayText takes a position and no use, and its result carries no currency symbol, so
    // it stands for the measuring rows. The painting uses have to be passed to PrepareCellText
    // together with the cell.
    const WideString shown = c.Where == TCustomQelGrid::ctuMeasure
                                 ? f.grid->CellDisplayText(1, 1)
                                 : f.grid->PrepareCellText(cell, c.Where);
    EXPECT_EQ(shown, QString::fromUtf16(c.Shown))
        << "type " << int(c.Type) << " digits " << c.Digits << " use " << int(c.Where) << " input "
        << QString::fromUtf16(c.Input).toStdString();
  }
}

// The expected texts come from the library's own spelling routines, so this pins which routine
// each value type uses, not the characters themselves. FromScaled counts in ten-thousandths:
// 12035000 is 1203.5.
TEST(CellText, ChineseAmountsAreSpeltInCapitals) {
  GridFixture f(false);
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetValueType(vtChineseLongCurr);
  cell->SetText(QStringLiteral("1203.5"));
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), ChineseFullMoney(Currency::FromScaled(12035000)));
  cell->SetValueType(vtChineseShortCurr);
  cell->SetText(QStringLiteral("1203.5"));
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), ChineseMoney(Currency::FromScaled(12035000)));
}

// The cell itself keeps its text and value type; the handler changes only the data of this one
// query. With one digit and no separators, 1234.567 is rounded to 1234.6.
TEST(CellText, OverridesOfOnGetCellDataWinOverTheCellsFormat) {
  GridFixture f(false);
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetValueType(vtFloat);
  cell->SetText(QStringLiteral("1234.567"));
  f.grid->OnGetCellDataEvent = [](TObject*, int, int, TCellData* data) {
    data->SetDigits(1);
    data->SetThousandSeparators(false);
  };
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QStringLiteral("1234.6"));
}

// A text starting with an equals sign is never shown itself: the display is empty until a formula
// value is stored, then it is that value. A leading apostrophe turns the same characters into
// plain text.
TEST(CellText, FormulasShowTheirValueAndAnEscapedEqualsSignShowsWithoutItsApostrophe) {
  GridFixture f(false);
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetText(QStringLiteral("=A2+1"));
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QString());  // nothing computed it yet
  cell->SetFormulaValue(Variant(42));
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QStringLiteral("42"));
  cell->SetText(QStringLiteral("'=A2"));
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QStringLiteral("=A2"));
}

// Pins the order of the steps: the escaping apostrophe is removed, the handler is asked, its
// answer is formatted and the mask comes last. The handler sees =x and answers 1000, which is
// formatted to 1,000.00 and masked with eight signs.
TEST(CellText, OnGetTextSeesTheTextBeforeItIsFormattedAndMasked) {
  GridFixture f(false);
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetValueType(vtFloat);
  cell->SetPasswordChar('#');
  cell->SetText(QStringLiteral("'=x"));
  WideString seen;
  f.grid->OnGetTextEvent = [&](TObject*, int, int, WideString& text) {
    seen = text;
    text = QStringLiteral("1000");
  };
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QStringLiteral("########"));  // 1,000.00
  EXPECT_EQ(seen, QStringLiteral("=x"));
}

// A text is blanked only where both conditions meet: the row lies in the grouped range and the
// column has a group index. Column 0 of rows 1 and 2 is blank, while column 1 of row 1 still shows
// its text.
TEST(CellText, GroupedColumnsOfGroupedDataRowsShowNothingAndAreNotAsked) {
  GridFixture f(false);
  f.side.IsGrouped = true;
  // Both ends of the range are inclusive: rows 1 and 2 are grouped, rows 0 and 3 are not.
  f.side.FirstGrouped = 1;
  f.side.LastGrouped = 2;
  f.grid->Columns(0)->SetGroupIndex(0);
  for (int row : {0, 1, 2, 3}) f.grid->Cells(row, 0)->SetText(QStringLiteral("x"));
  f.grid->Cells(1, 1)->SetText(QStringLiteral("y"));
  int asked = 0;
  f.grid->OnGetTextEvent = [&](TObject*, int, int, WideString&) { ++asked; };
  EXPECT_EQ(f.grid->CellDisplayText(0, 0), QStringLiteral("x"));  // above the grouped rows
  EXPECT_EQ(f.grid->CellDisplayText(1, 0), QString());
  EXPECT_EQ(f.grid->CellDisplayText(2, 0), QString());
  EXPECT_EQ(f.grid->CellDisplayText(3, 0), QStringLiteral("x"));
  EXPECT_EQ(f.grid->CellDisplayText(1, 1), QStringLiteral("y"));  // not a grouped column
  // Five positions were queried, but the two blanked ones return before the handler is reached,
  // which leaves (0, 0), (3, 0) and (1, 1).
  EXPECT_EQ(asked, 3);
}

// No cell text is set here, so the text comes from the binding and the format from the column. The
// same position is queried after each change of the column, so a result kept from an earlier query
// would fail.
TEST(CellText, EmptyPositionsShowTheirBoundTextInTheColumnsFormat) {
  GridFixture f(false);
  f.side.BoundText = QStringLiteral("1234.5");
  TQelColumn* column = f.grid->Columns(2);
  EXPECT_EQ(f.grid->CellDisplayText(0, 2), QStringLiteral("1234.5"));
  column->SetValueType(vtFloat);
  EXPECT_EQ(f.grid->CellDisplayText(0, 2), QStringLiteral("1,234.50"));
  column->SetPasswordChar('*');
  EXPECT_EQ(f.grid->CellDisplayText(0, 2), QStringLiteral("********"));
  // The password character set above is still in place, yet the digits come back unmasked and
  // without separators, as for a ledger cell that is painted.
  column->SetValueType(vtCurrency);  // a ledger column: its digits are drawn as they are
  EXPECT_EQ(f.grid->CellDisplayText(0, 2), QStringLiteral("1234.5"));
  // A column beyond the last one gives an empty text rather than an error.
  EXPECT_EQ(f.grid->CellDisplayText(0, 99), QString());
}

// The three conversions between a stored text and what is shown or edited, each on its own.
TEST(CellText, SeparatorsComeAndGoAndPasswordsMaskEachCharacterOnce) {
  // Selects which of the three conversions a row runs; Add and Delete take their format from the
  // cell, Password needs no cell at all.
  enum Routine { Add, Delete, Password };
  struct Case {
    Routine Use;
    TValueType Type;
    int Digits;
    bool Thousands;
    bool TrimZero;
    const char16_t* Input;
    const char16_t* Output;
  };
  // Trimming zeros stops at the decimal point: 1200 with no decimals stays 1,200. Delete leaves
  // the commas alone unless the type is numeric and separators are on, since they may belong to
  // the text. The emoji takes two UTF-16 units but gets one asterisk, so three characters give
  // three.
  const Case cases[] = {
      {Add, vtChineseDate, 2, true, false, u"2008-10-01", u"二○○八年十月一日"},
      {Add, vtChineseDate, 2, true, false, u"", u""},
      {Add, vtWord, 2, true, false, u"70000", u"70000"},  // out of range: as entered
      {Add, vtWord, 2, false, false, u"70000", u"70000"},
      {Add, vtInteger, 2, true, false, u"abc", u"abc"},  // not a number: as entered, not 0
      {Add, vtPercent, 3, true, false, u"0.125", u"12.5%"},
      {Add, vtFloat, 0, true, true, u"1200", u"1,200"},
      {Add, vtFloat, 3, true, true, u"1234.5", u"1,234.5"},
      {Add, vtFloat, 3, true, true, u"12", u"12"},
      {Add, vtFloat, 2, false, false, u"1234.5", u"1234.50"},
      {Delete, vtFloat, 2, true, false, u"1,234,567", u"1234567"},
      {Delete, vtInteger, 2, false, false, u"1,234", u"1,234"},
      {Delete, vtString, 2, true, false, u"1,234,567", u"1,234,567"},
      {Password, vtString, 2, true, false, u"abc", u"***"},
      {Password, vtString, 2, true, false, u"😀汉字", u"***"},
  };
  GridFixture f(false);
  TCellInfo* cell = f.grid->Cells(0, 0);
  for (const Case& c : cases) {
    cell->SetValueType(c.Type);
    cell->SetDigits(c.Digits);
    cell->SetThousandSeparators(c.Thousands);
    cell->SetTrimZero(c.TrimZero);
    // The input goes in through this variable, which the conversion changes in place; the cell's
    // own text is never set.
    WideString text = QString::fromUtf16(c.Input);
    if (c.Use == Add) f.grid->AddThousandSept(cell, text, nullptr);
    else if (c.Use == Delete) f.grid->DeleteThousandSept(cell, text);
    else TCustomQelGrid::AddPassWord('*', text);
    EXPECT_EQ(text, QString::fromUtf16(c.Output)) << int(c.Use) << " " << QString::fromUtf16(c.Input).toStdString();
  }
}

// ---------------------------------------------------------------------------------------------
// Ledger cells

constexpr int kWidth = 160, kHeight = 24;
// Used both for drawing and for the expected glyphs, so a digit drawn at another height does not
// match.
constexpr int kTextTop = 5;
// The low byte of a TColor is red, hence 0x0000FF for red.
constexpr TColor kSilver = 0xC0C0C0, kRed = 0x0000FF, kGreen = 0x008000;

// Draws one money cell into a bitmap and examines it column by column. The text rectangle is 120
// pixels wide, room for ten columns of the 12 pixels that RuleX and Shows assume; a different
// default width in the grid would shift every check.
struct Ledger {
  GridFixture f{false};
  TBitmap bitmap;
  TRect textRect{10, 0, 130, kHeight};

  Ledger() { Clear(&bitmap); }
  static void Clear(TBitmap* b) {
    b->SetSize(kWidth, kHeight);
    b->Canvas()->Brush().SetColor(clWhite);
    b->Canvas()->FillRect(TRect{0, 0, kWidth, kHeight});
    // Set after the fill, so that text drawn later leaves the white around its strokes untouched.
    b->Canvas()->Brush().SetStyle(bsClear);
  }
  // The number is passed twice, as text and as value, and callers have to keep the two in
  // agreement.
  void Draw(const WideString& text, double value, char password = 0, bool chinese = false) {
    f.grid->DrawCurrenyCell(bitmap.Canvas(), TRect{0, 0, kWidth, kHeight}, textRect, kTextTop,
                            kRed, kGreen, QString(), text, value, password, chinese);
  }
  // Column k counted from the right, from 1; its rule is its left edge.
  int RuleX(int k) const { return textRect.Right + 2 - k * 12; }
  // Whether column k shows exactly Glyph, placed as a digit (a capital digit) is centred.
  bool Shows(int k, const WideString& glyph, bool chinese = false) {
    // Draws the wanted glyph alone on a blank bitmap and compares only the pixels strictly between
    // the column's two rules, so the colours of the rules play no part. An empty glyph therefore
    // demands a blank column.
    TBitmap expected;
    Clear(&expected);
    TCanvas* c = expected.Canvas();
    // The width is that of a digit, not of the glyph asked for, so a mask sign or a hash is
    // expected to start where a digit would. For a digit 6 pixels wide, column 1 starts at 120 + 3
    // + 1 = 124.
    const int digitWidth = c->TextWidth(chinese ? CapitalDigits[1] : QStringLiteral("9"));
    const int x = RuleX(k) + (12 - digitWidth) / 2 + 1;
    c->TextRect(textRect, x, kTextTop, glyph);
    const QImage want = expected.ToImage(), got = bitmap.ToImage();
    for (int y = 0; y < kHeight; ++y)
      for (int xx = RuleX(k) + 1; xx < RuleX(k - 1); ++xx)
        if (want.pixel(xx, y) != got.pixel(xx, y)) return false;
    return true;
  }
  // Row 1 lies above kTextTop, so the glyphs do not disturb the reading.
  TColor RuleColor(int k) { return bitmap.Canvas()->Pixel(RuleX(k), 1); }
};

// Rule k has k columns to its right. With two decimals rule 2 is the red one, and the green ones
// follow every three columns, at 5 and 8. The rules run on to the tenth column although the number
// has only six digits.
TEST(LedgerCell, RulesAreRedAfterTheDecimalsGreenEveryThreeDigitsSilverElse) {
  Ledger l;
  l.Draw(QStringLiteral("1234.50"), 1234.5);
  const TColor expected[] = {kSilver, kRed, kSilver, kSilver, kGreen, kSilver, kSilver, kGreen,
                             kSilver, kSilver};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(l.RuleColor(k), expected[k - 1]) << "rule " << k;
  EXPECT_EQ(l.bitmap.Canvas()->Pixel(l.RuleX(11), 1), clWhite);  // left of the text rectangle
  const char16_t* digits[] = {u"0", u"5", u"4", u"3", u"2", u"1"};
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(l.Shows(k, QString::fromUtf16(digits[k - 1]))) << k;
  EXPECT_TRUE(l.Shows(7, QString())) << "no digit beyond the number";
  // Makes sure that Shows can fail; a comparison that always matched would pass everything above.
  EXPECT_FALSE(l.Shows(1, QStringLiteral("8")));
}

// With no decimals the red rule goes, and the green ones go with it.
TEST(LedgerCell, WithoutDecimalsEveryRuleIsSilver) {
  Ledger l;
  l.f.grid->SetCurrencyDigits(0);
  l.Draw(QStringLiteral("1234"), 1234);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(l.RuleColor(k), kSilver) << "rule " << k;
}

// For zero the columns stay blank although the text has three digits. In 3.21 the digit in column
// k is k itself, so each expectation uses the same number for both.
TEST(LedgerCell, ZeroDrawsTheRulesOnlyAndPasswordsAndCapitalsReplaceDigits) {
  Ledger zero;
  zero.Draw(QStringLiteral("0.00"), 0);
  for (int k = 1; k <= 10; ++k) EXPECT_TRUE(zero.Shows(k, QString())) << k;

  Ledger masked;
  masked.Draw(QStringLiteral("1,234.56"), 1234.56, '*');
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(masked.Shows(k, QStringLiteral("*"))) << k;
  EXPECT_TRUE(masked.Shows(7, QString()));  // "," and "." take no column

  Ledger chinese;
  chinese.Draw(QStringLiteral("3.21"), 3.21, 0, true);
  EXPECT_TRUE(chinese.Shows(1, CapitalDigits[1], true));
  EXPECT_TRUE(chinese.Shows(2, CapitalDigits[2], true));
  EXPECT_TRUE(chinese.Shows(3, CapitalDigits[3], true));
}

// The number has nine digits. The full rectangle has ten columns and shows them all; the narrowed
// one has 130 - 70 = 60 pixels, five columns, and every one of them gets a hash.
TEST(LedgerCell, ANumberWiderThanTheCellFillsItWithHashesInsteadOfLosingHighDigits) {
  Ledger fits;
  fits.Draw(QStringLiteral("1234567.89"), 1234567.89);
  const char16_t* digits[] = {u"9", u"8", u"7", u"6", u"5", u"4", u"3", u"2", u"1"};
  for (int k = 1; k <= 9; ++k) EXPECT_TRUE(fits.Shows(k, QString::fromUtf16(digits[k - 1]))) << k;

  Ledger narrow;
  narrow.textRect.Left = 70;  // room for five columns
  narrow.Draw(QStringLiteral("1234567.89"), 1234567.89);
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(narrow.Shows(k, QStringLiteral("#"))) << k;
  EXPECT_EQ(narrow.RuleColor(2), kRed);  // the rules stay as they are
}

// Stepping left by such a width would never reach the left edge, so the first thing tested is that
// Draw returns. The pixel read is at 131, where the first rule of a column one pixel wide stands.
TEST(LedgerCell, AColumnWidthOfZeroOrLessStillEnds) {
  for (int width : {0, -12}) {
    Ledger l;
    l.f.grid->SetCurrencyCellWidth(width);
    l.Draw(QStringLiteral("12.00"), 12);
    EXPECT_EQ(l.bitmap.Canvas()->Pixel(l.textRect.Right + 1, 1), kSilver) << width;
  }
}

}  // namespace
}  // namespace qel::testing
