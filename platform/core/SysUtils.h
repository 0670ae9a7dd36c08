#pragma once
// Text <-> number and date conversions, text helpers and Format, all driven by one library-wide
// settings object. The process locale is never read or changed: a German or Chinese desktop
// still reads and writes "1234.5" and "2024-03-01".
//
// Errors raise EConvertError with texts such as "'abc' is not a valid floating point value".
#include <QChar>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

namespace qel {

struct TFormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QChar DateSeparator = u'-';
  QChar TimeSeparator = u':';
  // Date and time patterns of FormatDateTime ("/" and ":" stand for the separators above).
  QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
  QString LongTimeFormat = QStringLiteral("hh:mm:ss");
};

// The one settings object; components may adjust it at start (never the process locale).
TFormatSettings& FormatSettings();

// ---------------------------------------------------------------------------------------------
// Reals. Accepted: optional blanks, a sign, digits with at most one decimal separator (digits on
// at least one side), an optional exponent "E"/"e" with optional sign and digits, blanks.
// No thousands separators. Values beyond the double range are rejected.
bool TextToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value);
double StrToFloat(const QString& text);
double StrToFloatDef(const QString& text, double defaultValue);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// General format with 15 significant digits: "0.1", "1E15", "1.5E-5", "-12.25", "INF", "NAN".
QString FloatToStr(double value);
// ffGeneral: `precision` significant digits without trailing zeros, scientific ("1E15") when the
//   integral part needs more than `precision` digits or the value is below 0.0001 (`digits` =
//   minimum exponent digits); ffExponent: "d.ddddE+ddd" with `precision` digits and at least `digits`
//   exponent digits; ffFixed: `digits` decimals (scientific once the integral part needs more
//   than `precision` digits); ffNumber: ffFixed with thousands separators.
// All writers start from the shortest decimal that reads back as the same double (the number the
// value was typed as) and round it half away from zero, so 0.125 and 1.005 with two decimals
// give "0.13" and "1.01". A result that rounds to zero carries no minus sign.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// Pattern sections "positive;negative;zero"; '0' digit, '#' optional digit, '.' decimal point,
// ',' thousands grouping, "E+0"/"E-0" exponent, quoted text and any other character literal
// (a '%' is copied as it stands: the value is not scaled).
QString FormatFloat(const QString& format, double value);

// ---------------------------------------------------------------------------------------------
// Currency: up to four decimals without trailing zeros ("12.5", "-0.0001"). Reading accepts the
// TextToFloat forms, rounds half to even at the fourth decimal from the decimal text itself.
QString CurrToStr(Currency value);
bool TryStrToCurr(const QString& text, Currency& value);
Currency StrToCurr(const QString& text);
Currency StrToCurrDef(const QString& text, Currency defaultValue);

// ---------------------------------------------------------------------------------------------
// Integers. Accepted: leading blanks, a sign, decimal digits or hexadecimal after "$" or "0x";
// nothing after the digits. Values beyond 32 bits are rejected (hexadecimal up to $FFFFFFFF,
// which reads as -1).
QString IntToStr(int64_t value);
QString IntToHex(int64_t value, int digits);
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);

// ---------------------------------------------------------------------------------------------
// Dates and times. Reading follows the field order of ShortDateFormat with DateSeparator, then an
// optional time "h:n[:s[.z]]" with TimeSeparator; a two-digit year means 20yy below 50, else
// 19yy.
// Pattern letters (any case): yyyy yy, m mm (minutes when right after h/hh), d dd, h hh,
// n nn, s ss, z zzz, "/" and ":" for the separators, quoted text; others are copied.
QString FormatDateTime(const QString& format, TDateTime value);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
// Date and time; the time is left out at midnight.
QString DateTimeToStr(TDateTime value);
bool TryStrToDateTime(const QString& text, TDateTime& value);
TDateTime StrToDateTime(const QString& text);
bool TryStrToDate(const QString& text, TDateTime& value);
TDateTime StrToDate(const QString& text);
TDateTime StrToDateDef(const QString& text, TDateTime defaultValue);

// ---------------------------------------------------------------------------------------------
// Text helpers. Trim removes characters up to and including the blank (control characters) at
// both ends; the case functions change only ASCII letters.
QString Trim(const QString& text);
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);

// Locale order of two texts: Chinese (pinyin) collation, case-sensitive, on the wide texts
// themselves, so that characters outside the Chinese code page keep their own places. Negative
// when a sorts first, 0 when the two collate alike.
int AnsiCompareStr(const QString& a, const QString& b);
// The collation key of a text, for comparing one text many times: keys compared as byte strings
// (std::string::compare) order their texts as AnsiCompareStr does. No key is a prefix of
// another: each ends in its only zero byte.
std::string AnsiSortKey(const QString& text);
// Appends the collation key of a text to Keys, without a buffer of its own for a short text:
// for taking the keys of many texts into one block.
void AppendAnsiSortKey(const QString& text, std::string& Keys);

// printf-style formatting over variants: Format("%s: %.2f", {name, value}).
// Directive: "%" [index ":"] ["-"] [width] ["." precision] type, where width and precision may
// be "*" (taken from the next argument). Types:
//   d  integer, precision = minimum digits          s  text form of any value, precision cuts
//   x  hexadecimal (X the same: digits are always written in upper case), precision pads
//   f  fixed, precision decimals (default 2)        n  f with thousands separators
//   e  scientific, precision digits (default 15)    g  general, precision digits (default 15)
//   %  a percent sign
// A missing argument raises EConvertError "No argument for format '%d'"; a wrong argument type
// (a real for %d, a text for %f) "Format '%d' invalid or incompatible with argument".
QString Format(const QString& format, std::initializer_list<Variant> args);

}  // namespace qel
