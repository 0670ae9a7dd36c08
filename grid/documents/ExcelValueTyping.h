#pragma once
// How the text of an exported cell becomes a text, a number or a formula in a sheet. The grid
// keeps every cell as text; the sheet learns what a text is through the number format written
// with it: "@" keeps it a text, any other format makes it a number. The small text tests below
// work on the text in the ANSI code page, as the decision always has.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "grid/model/CurrencyFormat.h"
#include "grid/model/GridTypes.h"
#include "platform/core/AnsiText.h"

namespace qel {

struct TXlsxNumberShape;

// What the decision reads of one exported position.
struct TExcelTypingInput {
  WideString Text;       // the shown text, after OnGetText and password masking
  bool IsFormula = false;
  WideString ValueText;  // a formula's computed value as text; TrimZero counts its decimals
  TValueType ValueType = vtString;
  int Digits = 0;        // the work record's: whether decimals are shown at all
  int CellDigits = 0;    // the cell's own: how many are shown
  bool ThousandSeparators = false;
  bool TrimZero = false;
  WideString CurrencySymbol;  // the grid's
  TCurrencyFormat Currency;   // the cell's own, which the grid's gives way to
};

// The number format of the position: "@" for a text, else a format that reads the text as a
// number. KeepAsText (OnExportCell) is asked for formulas and for numbers short enough to keep
// all their digits; answering true gives "@". It may be empty. Number, when given, receives the
// value a text that is no formula was read as, where that reading is the one TextToFloat
// makes of it, and nothing otherwise.
WideString ExcelNumberFormat(const TExcelTypingInput& Input,
                             const std::function<bool()>& KeepAsText,
                             std::optional<double>* Number = nullptr);
inline const WideString kExcelTextFormat = QStringLiteral("@");

// A number's look in the grid: what a sheet's number format says of it, the formats above read
// backwards, so that an imported number stays a number with the decimals, separators and
// currency symbol it showed.
struct TExcelNumberLook {
  TValueType ValueType = vtFloat;
  int Digits = 0;
  bool ThousandSeparators = false;
  WideString CurrencySymbol;  // a currency's, cut as a grid keeps it; empty otherwise
};
// The look of a number its format shows by Shape (XlsxNumberShape; a format without a shape,
// such as General, text or dates, leaves the cell the text the sheet shows).
TExcelNumberLook ExcelNumberLook(const TXlsxNumberShape& Shape, double Value);
// The number as a cell text: with the look's decimals where they hold it exactly, else in
// full, so that formulas over it compute what the sheet computed.
WideString ExcelNumberText(const TExcelNumberLook& Look, double Value);
// The currency a number format with a currency symbol (Shape's prefix or suffix) shows its
// numbers in: the symbol's place and the negative sign's, as the format shows 1 and -1. A
// negative form that none of the cell's forms matches (a section that shows a negative number
// in red alone, say) puts "-" before the positive form, as a format without a section of its own
// for negative numbers does. No symbol for a shape without one.
TCurrencyFormat ExcelCurrencyFormat(const TXlsxNumberShape& Shape, const QString& Code);

// The text tests the decision rests on.
// Whether the text reads as a real number (blanks around it allowed).
bool IsFloatText(const AnsiString& Text);
// Leading blanks, then up to nine digits, ten from "0" to "3", or a value of 0..4294967295
// (decimal from "4", or hexadecimal after "$").
bool IsCardinalText(QByteArrayView Text);
// Leading blanks, an optional sign, then digits of a 32-bit signed value.
bool IsIntegerText(QByteArrayView Text);
// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits (none
// reads as 0), filling 64 bits; false for anything after them.
bool ParseInt64Text(QByteArrayView Text, std::int64_t& Value);
bool Int64TextInRange(QByteArrayView Text, std::int64_t Low, std::int64_t High);
// Longer than the 15 digits a sheet keeps: 15 characters, 16 with a leading sign.
bool TooManyDigits(QByteArrayView Text);
// Characters after the first "." and at least 2; 2 without a point.
int DecimalCount(QByteArrayView Text);
// Characters after the first "." less the zeros that end the text; 0 without a point.
int SignificantDecimals(QByteArrayView Text);

}  // namespace qel
