#pragma once
// The text a workbook cell shows: its value rendered by its number format code. Handles the
// General format, digit placeholders (0 # ?), decimals, thousands separators and scaling
// commas, percent, scientific notation, dates and times (the 1900 and 1904 date systems,
// elapsed [h] [m] [s], AM/PM), "@", up to four ";" sections, [$s] currency symbols, colour and
// condition brackets (ignored), quoted and escaped literals, "_x" as one space and "*x" fills
// (left out).
#include <QString>
#include <optional>

#include "grid/documents/XlsxWorkbook.h"

namespace qel {

// A number in the shortest form of at most 15 significant digits ("0.1", "1E+20").
QString XlsxGeneralNumber(double value);

QString FormatXlsxNumber(double value, const QString& code, bool date1904);

// How the first section of a format shows a number when it writes plain digits: decimals,
// thousands separators, percent, the text it writes before them (a currency symbol; padding
// and fills left out) and the currency symbol it writes after them ([$€-407], "€", \€ or €).
// None for the General format, dates and times, exponents, fractions, text, scaling commas
// and any other text after the digits.
struct TXlsxNumberShape {
  int Decimals = 0;
  bool Thousands = false;
  bool Percent = false;
  QString Prefix;
  QString Suffix;
};
std::optional<TXlsxNumberShape> XlsxNumberShape(const QString& code);

// The text a cell shows: numbers by their format, texts through a format's text section,
// booleans as TRUE or FALSE, errors as they are, blanks empty.
QString XlsxDisplayText(const TXlsxCell& cell, const QString& code, bool date1904);

}  // namespace qel
