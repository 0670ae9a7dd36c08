/*
 * Converts numbers, currency, dates and times to and from text under one shared, changeable set of
 * separators and date patterns, and orders text by Chinese collation. Reading scans a text into
 * plain parts first and then computes the value; an unreadable text travels as an empty optional,
 * which the Try forms report as false, the Def forms replace with the default and the plain forms
 * turn into EConvertError. Writing a double goes through Decimal, so rounding happens on decimal
 * digits before the layout is chosen. The settings are read at each conversion, so they must be in
 * place before the call that relies on them.
 */
#include "platform/core/SysUtils.h"

#include <QCollator>
#include <QLocale>
#include <unicode/ucol.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"

namespace qel {

// Built on the first call and handed out by mutable reference: a changed separator or pattern
// takes effect in the next conversion that reads it, on whichever thread that runs.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

// Takes control characters such as tab, line feed and null as blank along with the space, but not
// wider blanks such as U+00A0 or U+3000.
bool IsBlank(QChar c) { return c.unicode() <= u' '; }
// ASCII digits only, unlike QChar::isDigit, because callers subtract u'0' or narrow the character
// to char and would get nonsense from the digits of other scripts.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Both arguments go into one arg() call so that they are substituted in a single pass; with
// chained calls a "%2" inside the user's text would be replaced too.
[[noreturn]] void RaiseNotValid(const QString& text, const char* what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1StringView(what)));
}

// ---------------------------------------------------------------------------------------------
// Reading numbers.

// A number text taken apart: its digits without the decimal separator, how many of them follow
// the separator, and the written exponent.
struct NumberText {
  // The value is digits x 10^(exponent - fractionDigits). "12.50e3" scans to digits "1250",
  // fractionDigits 2 and exponent 3, which is 1250 x 10^1 = 12500.
  bool negative = false;
  // Leading and trailing zeros are kept as written; the two conversions strip the leading ones
  // themselves.
  std::string digits;
  int64_t fractionDigits = 0;
  int64_t exponent = 0;
};

// Written exponents are held below this bound: far beyond any double and any text's length, so
// the bound never changes which side of the range a value falls on.
constexpr int64_t MaxWrittenExponent = 1'000'000'000'000'000;

// Reads the number forms TextToFloat accepts; nullopt for anything else.
std::optional<NumberText> ScanNumber(const QString& text) {
  // Read once per scan from the shared settings, so a text written with another decimal separator
  // stops the digit loop there and is refused at the end.
  const QChar decimal = FormatSettings().DecimalSeparator;
  qsizetype i = 0;
  qsizetype end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  NumberText number;
  // The index steps over either sign; only '-' sets the flag. A sign is optional and at most one
  // is taken, so "--1" finds no digit and fails.
  if (i < end && (text[i] == u'+' || text[i] == u'-')) number.negative = text[i++] == u'-';
  bool seenDecimal = false;
  // One loop serves both sides of the separator. A second separator breaks out of it, and since it
  // is no exponent marker either, "1.2.3" fails the final end test.
  for (; i < end; ++i) {
    if (IsDigit(text[i])) {
      number.digits += static_cast<char>(text[i].unicode());
      number.fractionDigits += seenDecimal ? 1 : 0;
    } else if (text[i] == decimal && !seenDecimal) {
      seenDecimal = true;
    } else {
      break;
    }
  }
  // Digits on one side of the separator are enough, so ".5" and "5." pass, while a lone separator,
  // a lone sign or an empty text does not.
  if (number.digits.empty()) return std::nullopt;
  if (i < end && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    // Tested after the optional sign, so both "1e" and "1e+" are refused.
    if (i == end) return std::nullopt;
    int64_t exponent = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
      // Clamping at each step keeps the product within int64_t: it starts from at most 10^15, so
      // it reaches at most 10^16 + 9. The remaining digits are still consumed, so an absurdly long
      // exponent is read as huge and not as malformed.
      exponent = std::min<int64_t>(exponent * 10 + (text[i].unicode() - u'0'), MaxWrittenExponent);
    }
    number.exponent = negativeExponent ? -exponent : exponent;
  }
  // The whole text must be used up. Thousand separators and blanks between digits end up here and
  // refuse the text.
  if (i != end) return std::nullopt;
  return number;
}

// significant x 10^scale when both factors are exact doubles (the significant below 2^53, the
// power at most 10^22): one multiplication or division then rounds to the nearest double, as
// reading the whole text would, without building it.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Whole numbers of up to this many digits are exact doubles.
constexpr size_t kExactDigits = 15;

// Expects plain ASCII digits. The caller strips leading zeros first, since they would count
// towards the digit limit and push an easy number to the slower route.
std::optional<double> ExactFactorsValue(std::string_view significant, int64_t scale) {
  constexpr int64_t maxPower = std::size(kExactPowers) - 1;
  // The scale bound also protects the table lookup below, which takes the scale or its negative as
  // an index.
  if (significant.size() > kExactDigits || scale < -maxPower || scale > maxPower) return std::nullopt;
  uint64_t digits = 0;
  for (const char digit : significant) digits = digits * 10 + static_cast<uint64_t>(digit - '0');
  const auto value = static_cast<double>(digits);
  // 1005 at scale -3 is computed as 1005 / 1e3. Multiplying by 0.001 would not do: that factor is
  // itself rounded, so the result would be rounded twice.
  return scale < 0 ? value / kExactPowers[-scale] : value * kExactPowers[scale];
}

// The common short form, a sign, at most 15 digits and one decimal separator with nothing
// around them, read in one pass to the value the general reading gives (an exact whole number
// divided by an exact power of ten); nullopt leaves every other text to the general reading.
// Sorting a column reads every text of it, and most are of this form: the loops test nothing
// but the digits, and the digits are counted once at the end.
std::optional<double> ShortDecimalValue(const QString& text) {
  // A sign, the digits and the separator: a longer text has too many digits, and a shorter one
  // holds no more than 17 digits, which cannot overflow the whole number below.
  if (text.size() > static_cast<qsizetype>(kExactDigits) + 2) return std::nullopt;
  // The settings value is fetched once up front, as the loops work on raw UTF-16 units.
  const char16_t decimal = FormatSettings().DecimalSeparator.unicode();
  const char16_t* c = QStringView(text).utf16();
  const char16_t* const end = c + text.size();
  // The sign is noted before the pointer moves past it. Both tests check for the end first, since
  // the text may be empty.
  const bool negative = c < end && *c == u'-';
  if (c < end && (*c == u'-' || *c == u'+')) ++c;
  const char16_t* const first = c;
  uint64_t digits = 0;
  const auto readDigits = [&] {
    // Characters below '0' wrap round to large unsigned values, so the single comparison with 9
    // covers both ends of the digit range.
    for (; c < end && static_cast<char16_t>(*c - u'0') <= 9; ++c) digits = digits * 10 + (*c - u'0');
  };
  readDigits();
  // Pointing at the end stands for "no separator"; a real one lies before the end, so the two
  // cases cannot be confused.
  const char16_t* separator = end;
  if (c < end && *c == decimal) {
    separator = c++;
    readDigits();
  }
  // Derived from pointer distances, so it is a digit count only if the scan reached the end, which
  // the next line requires. In "-12.50" five characters follow the sign, less one separator,
  // giving 4 digits.
  const ptrdiff_t count = (end - first) - (separator == end ? 0 : 1);
  // Blanks, exponents, a second separator and stray characters leave c short of the end. Zero
  // digits covers the empty text and a lone sign or separator. The general reading then decides
  // about these.
  if (c != end || count == 0 || count > static_cast<ptrdiff_t>(kExactDigits)) return std::nullopt;
  const ptrdiff_t fractionDigits = separator == end ? 0 : end - separator - 1;
  // At most 15 decimals are possible here, so the index stays inside the table of powers. "-12.50"
  // has digits 1250 and 2 decimals: 1250 / 100 = 12.5, negated below.
  const double value = static_cast<double>(digits) / kExactPowers[fractionDigits];
  return negative ? -value : value;
}

// Tries the exact shortcut first and std::from_chars after it. An all-zero text skips both,
// whatever its exponent, and gives zero with the written sign; nullopt means the value is too
// large for a double.
std::optional<double> ToDouble(const NumberText& number) {
  const size_t firstNonZero = number.digits.find_first_not_of('0');
  double value = 0;
  if (firstNonZero != std::string::npos) {
    // value = significant x 10^scale, so it lies below 10^(significant digits + scale).
    const std::string_view significant = std::string_view(number.digits).substr(firstNonZero);
    // Moving the decimal point to the end of the digits lowers the exponent by the number of
    // decimals: "1.005" is 1005 x 10^-3.
    const int64_t scale = number.exponent - number.fractionDigits;
    if (const std::optional<double> exact = ExactFactorsValue(significant, scale))
      return number.negative ? -*exact : *exact;
    // Rebuilt without a separator because std::from_chars takes '.' alone as the decimal point,
    // whatever the settings say. The digits are joined to the computed scale, as in "1005e-3".
    const std::string text = std::string(significant) + "e" + std::to_string(scale);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars reports overflow and underflow with the same code and leaves the value
    // untouched, so the size of the number has to tell them apart. "1e400" gives 1 + 400 > 0 and
    // is refused; "1e-400" gives 1 - 400 < 0 and reads as zero.
    if (ec == std::errc::result_out_of_range) {
      if (static_cast<int64_t>(significant.size()) + scale > 0) return std::nullopt;  // too large
      value = 0;  // too small for a double: it reads as zero
    } else if (ec != std::errc() || ptr != text.data() + text.size()) {
      return std::nullopt;
    }
  }
  return number.negative ? -value : value;
}

// The value in ten-thousandths, rounded half to even from the decimal digits themselves.
std::optional<int64_t> ToScaledCurrency(const NumberText& number) {
  // Works on the digits throughout and never passes through a double, which could not hold a large
  // amount to the last ten-thousandth.
  std::string digits = number.digits;
  const size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  digits.erase(0, firstNonZero);
  // The extra 4 turns units into ten-thousandths. A positive shift appends zeros, a negative one
  // says how many digits fall off the end: "1.00015" has 5 decimals, so its shift is -1.
  const long long shift = number.exponent - number.fractionDigits + 4;
  // Digits plus shift is the length of the scaled number. More than 20 digits cannot fit 64 bits,
  // and stopping here also keeps the loops below short and the 128-bit sum from overflowing.
  if (shift > 19 || static_cast<long long>(digits.size()) + shift > 20) return std::nullopt;
  // Counts the leading digits that survive. It is 0 or less when the whole value lies below one
  // ten-thousandth: "0.00006" keeps 0 digits and "0.000006" keeps -1.
  const long long keep = static_cast<long long>(digits.size()) + std::min(shift, 0LL);
  __int128 scaled = 0;
  for (long long k = 0; k < keep; ++k) scaled = scaled * 10 + (digits[k] - '0');
  for (long long k = 0; k < shift; ++k) scaled *= 10;
  if (keep < static_cast<long long>(digits.size())) {
    const std::string dropped = digits.substr(static_cast<size_t>(std::max(keep, 0LL)));
    const size_t restNonZero = dropped.find_first_not_of('0', 1);
    // "1.00005" keeps 10000 and drops "5": an exact half on an even number stays 1.0000. "1.00015"
    // keeps 10001, which is odd, and goes up to 1.0002. A non-zero digit after the 5 rounds up in
    // both cases.
    const bool pastHalf = dropped[0] > '5' || (dropped[0] == '5' && restNonZero != std::string::npos);
    const bool exactHalf = keep >= 0 && dropped[0] == '5' && restNonZero == std::string::npos;
    // With a negative keep the dropped digits start further right than the first lost place. The 6
    // of "0.000006" is worth 0.06 of a ten-thousandth, so it must not round up although it exceeds
    // 5.
    if (keep >= 0 && (pastHalf || (exactHalf && scaled % 2 != 0))) ++scaled;
  }
  // Negated after rounding, so both signs round alike, and in 128 bits, so the lowest int64_t,
  // whose magnitude exceeds the highest one, still passes the range test.
  if (number.negative) scaled = -scaled;
  if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(scaled);
}

// ---------------------------------------------------------------------------------------------
// Writing numbers.

// value = 0.digits x 10^exponent; no leading or trailing zeros in digits; zero has no digits.
struct Decimal {
  // 1234.5 is held as digits "12345" with exponent 4, and 0.05 as "5" with exponent -1. A negative
  // zero keeps this flag with empty digits, and Sign() then leaves the minus out.
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The shortest decimal that reads back as the same double: the number the value was meant to
// be, so that 1.005 rounds like the text "1.005" and not like its binary neighbour.
Decimal ToDecimal(double value) {
  // Needs a finite value: "inf" and "nan" have no exponent to split at, so callers deal with those
  // before they come here.
  Decimal d;
  d.negative = std::signbit(value);
  char buffer[64];
  // Without a precision argument std::to_chars writes the fewest digits that identify the double.
  // The absolute value keeps the minus out of the digits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  // Scientific form has one digit before the point and Decimal has none, hence the extra 1:
  // "1.005e+00" becomes digits "1005" with exponent 1.
  d.exponent = std::stoi(text.substr(e + 1)) + 1;
  // Zero arrives as the single digit '0' and is emptied here, which gives it the one form the
  // other functions test for.
  const size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last == std::string::npos ? 0 : last + 1);
  if (d.digits.empty()) d.exponent = 0;
  return d;
}

// Keeps `count` significant digits, rounding half away from zero (count may be <= 0).
void RoundDigits(Decimal& d, int count) {
  // The cast keeps the comparison signed, as count may be negative. This line also returns for a
  // zero value with count 0, so digits[0] below is read only when it exists.
  if (count >= static_cast<int>(d.digits.size())) return;
  // Count 0 means the rounding place lies directly before the first digit. 0.7 to no decimals goes
  // on to the carry and becomes 1, while 0.4 is cleared here. With a negative count the value is
  // below a tenth of the last place and always vanishes.
  if (count < 0 || (count == 0 && d.digits[0] < '5')) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  const bool up = d.digits[count] >= '5';
  d.digits.erase(count);
  if (up) {
    // Carries to the left through nines. 9.996 at 3 digits is cut to "999", turns into "000" and
    // gets a leading 1 with a higher exponent, which makes 10. With count 0 the loop has nothing
    // to visit and the 1 is inserted straight away.
    int i = count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  }
  // The cut and the carry can both leave zeros at the end; removing them restores the rule that
  // GeneralText relies on when it derives its decimals from the digit count.
  const size_t last = d.digits.find_last_not_of('0');
  d.digits.erase(last == std::string::npos ? 0 : last + 1);
}

// Digit i (0 = first significant), '0' beyond the stored ones.
char DigitAt(const Decimal& d, int i) {
  // Negative positions are asked for as well: they are the zeros between the decimal point and the
  // first significant digit of values such as 0.05.
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[i] : '0';
}

// NaN is tested first because its comparison with 0 is false and would otherwise come out as INF.
// The texts do not depend on the settings.
QString SpecialText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// minDigits pads with zeros but never shortens: 5 with 3 digits and a plus sign gives "+005". An
// exponent of zero counts as positive.
QString ExponentText(int exponent, int minDigits, bool plusSign) {
  QString text = QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
  if (exponent < 0) return u'-' + text;
  return plusSign ? u'+' + text : text;
}

// Call it after rounding. A value whose digits have all gone is zero, so -0.001 at two decimals is
// written "0.00" without a minus.
QString Sign(const Decimal& d) { return (d.negative && !d.digits.empty()) ? QStringLiteral("-") : QString(); }

// Integral digits of a rounded decimal, "0" when there are none.
QString IntegralDigits(const Decimal& d, bool grouped) {
  QString digits;
  for (int i = 0; i < d.exponent; ++i) {
    digits += QChar(DigitAt(d, i));
    // Counts the digits still to come, so groups form from the right: for 1234567 it is 6 after
    // the first digit and 3 after the fourth, giving separators in just those two places.
    const int left = d.exponent - 1 - i;
    if (grouped && left > 0 && left % 3 == 0) digits += FormatSettings().ThousandSeparator;
  }
  return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// Decimals begin at position d.exponent of the digits. 12.5 has digits "125" and exponent 2, so
// two decimals read positions 2 and 3 and give "50"; for 0.05 the first position is -1, a zero.
QString FractionDigits(const Decimal& d, int count) {
  QString digits;
  for (int i = 0; i < count; ++i) digits += QChar(DigitAt(d, d.exponent + i));
  return digits;
}

// The decimal is taken by value, so rounding it here leaves the caller's copy intact. With
// fixedDigits the mantissa is filled with zeros to minDigits; otherwise it shows just the digits
// that remain. 1234.5 with 6 fixed digits, 2 exponent digits and a plus is "1.23450E+03".
QString ScientificText(Decimal d, int significant, int minDigits, bool fixedDigits,
                       int expDigits, bool plusSign) {
  RoundDigits(d, significant);
  // Zero has no digits and exponent 0; setting it to 1 makes the subtraction at the end print a
  // zero exponent and not -1.
  if (d.digits.empty()) d.exponent = 1;
  QString mantissa(QChar(DigitAt(d, 0)));
  const int shown = fixedDigits ? minDigits : static_cast<int>(d.digits.size());
  if (shown > 1) {
    mantissa += FormatSettings().DecimalSeparator;
    for (int i = 1; i < shown; ++i) mantissa += QChar(DigitAt(d, i));
  }
  return Sign(d) + mantissa + u'E' + ExponentText(d.exponent - 1, expDigits, plusSign);
}

// Rounding comes before the choice of form because a carry can raise the exponent: 999.9 at 3
// digits becomes 1000, which then needs scientific form.
QString GeneralText(Decimal d, int precision, int expDigits) {
  RoundDigits(d, precision);
  if (d.digits.empty()) return QStringLiteral("0");
  // 0.0001 has exponent -3 and is still written out; 0.00001 has -4 and becomes "1E-5". At the
  // upper end, a number with more integral digits than the precision would need made-up zeros.
  if (d.exponent > precision || d.exponent < -3) {
    return ScientificText(d, precision, 0, false, expDigits, false);
  }
  // Digits beyond the exponent are decimals. 0.05 has 1 - (-1) = 2 of them, while 1500, held as
  // "15" with exponent 4, comes out negative and is raised to none.
  const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
  QString text = Sign(d) + IntegralDigits(d, false);
  if (decimals > 0) text += FormatSettings().DecimalSeparator + FractionDigits(d, decimals);
  return text;
}

// Precision does not round here; it only decides whether the integral part is too long for fixed
// form, in which case GeneralText switches to scientific form and the requested decimals and
// grouping no longer apply.
QString FixedText(Decimal d, int precision, int decimals, bool grouped) {
  if (d.exponent > precision) return GeneralText(d, precision, 0);
  // Turns a number of decimals into a number of significant digits. For 12.345 at 2 decimals it is
  // 2 + 2 = 4; for 0.0001 it is -3 + 2 = -1, which RoundDigits takes as zero.
  RoundDigits(d, d.exponent + decimals);
  QString text = Sign(d) + IntegralDigits(d, grouped);
  if (decimals > 0) text += FormatSettings().DecimalSeparator + FractionDigits(d, decimals);
  return text;
}

// ---------------------------------------------------------------------------------------------
// FormatFloat patterns.

struct Pattern {
  // "#,##0.0#" parses to 4 integral places with 1 integral zero, 2 decimal places with 1 decimal
  // zero, and grouping on.
  QString text;            // the section
  int integralPlaces = 0;  // '0' and '#' before the decimal point
  int integralZeros = 0;   // places from the first '0' to the decimal point
  int decimalPlaces = 0;
  int decimalZeros = 0;    // places up to the last '0' after the decimal point
  // Set by a ',' anywhere before the exponent; its position does not matter, since groups are
  // always three digits.
  bool grouped = false;
  bool scientific = false;
  // Zeros after the exponent sign, taken as the least number of exponent digits: "0.00E+00" has 2.
  int exponentDigits = 0;
  bool exponentPlus = false;
};

// Splits at ';' outside quotes.
QStringList Sections(const QString& format) {
  // Starts with one empty section, so the list is never empty and a format without ';' has exactly
  // one.
  QStringList sections{QString()};
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      // Only the same kind of quote closes the text, so an apostrophe may stand inside double
      // quotes. An unclosed quote runs to the end and takes later ';' characters with it.
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections.append(QString());
      continue;
    }
    // Quotes stay in the section text, because WalkPattern needs them to tell literals from
    // places.
    sections.last() += c;
  }
  return sections;
}

// Calls visit(kind, position, character) for each piece of the section: 'q' quoted text (the
// character is each quoted one), '0'/'#' digit places, '.', ',', 'E' (the exponent marker
// including its sign and zeros; position indexes the first), 'l' literal.
template <typename Visit>
void WalkPattern(const QString& text, Visit visit) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"' || c == u'\'') {
      // The quote marks themselves are not reported. The loop leaves i on the closing one, which
      // the outer loop then skips.
      for (++i; i < text.size() && text[i] != c; ++i) visit('q', i, text[i]);
    } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
      visit(static_cast<char>(c.unicode()), i, c);
    } else if ((c == u'E' || c == u'e') && i + 1 < text.size() &&
               (text[i + 1] == u'+' || text[i + 1] == u'-')) {
      // Reported before the sign and zeros are skipped, so that the visitor can look them up from
      // this position; skipped, they cannot be mistaken for digit places. An E without a sign
      // after it is an ordinary literal.
      visit('E', i, c);
      i += 1;
      while (i + 1 < text.size() && text[i + 1] == u'0') ++i;
    } else {
      visit('l', i, c);
    }
  }
}

Pattern ParsePattern(const QString& text) {
  Pattern p{text};
  bool afterPoint = false;
  bool seenExponent = false;
  int firstZero = -1;
  WalkPattern(text, [&](char kind, qsizetype i, QChar) {
    // Places after the exponent are not counted, and ApplyPattern does not fill them either. The
    // two must agree, or digits would be aligned to the wrong places.
    if (seenExponent) return;
    if (kind == '0' || kind == '#') {
      if (afterPoint) {
        ++p.decimalPlaces;
        // Overwritten at each '0', so it ends as the position of the last one: "0.0#0" needs three
        // decimals although one place is optional.
        if (kind == '0') p.decimalZeros = p.decimalPlaces;
      } else {
        // Only the first '0' counts, as every place to its right must then show a digit: "#0#"
        // with 5 gives "05".
        if (kind == '0' && firstZero < 0) firstZero = p.integralPlaces;
        ++p.integralPlaces;
      }
    } else if (kind == '.') {
      afterPoint = true;
    } else if (kind == ',') {
      p.grouped = true;
    } else if (kind == 'E') {
      seenExponent = true;
      p.scientific = true;
      // Reading one character ahead is within the text, because WalkPattern reports 'E' only when
      // a sign follows.
      p.exponentPlus = text[i + 1] == u'+';
      for (qsizetype k = i + 2; k < text.size() && text[k] == u'0'; ++k) ++p.exponentDigits;
    }
  });
  if (firstZero >= 0) p.integralZeros = p.integralPlaces - firstZero;
  return p;
}

// Rounds the value as the pattern shows it. For scientific patterns the exponent is returned
// through `exponent` and the decimal is scaled to hold the shown integral digits.
Decimal RoundForPattern(const Pattern& p, double value, int& exponent) {
  // Shared by FormatSection and RoundsToZero, so the choice of the zero section and the text that
  // is shown rest on the same rounding.
  Decimal d = ToDecimal(value);
  exponent = 0;
  if (p.scientific) {
    // A scientific pattern without integral places still keeps one digit before the point.
    const int integral = std::max(1, p.integralPlaces);
    RoundDigits(d, integral + p.decimalPlaces);
    if (!d.digits.empty()) {
      // Read after rounding so that a carry is included. 12345 in "0.00E+00" rounds to "123" with
      // exponent 5: 4 is returned, the decimal becomes 1.23 and the text "1.23E+04". 9.999 rounds
      // to 10 and gives "1.00E+01".
      exponent = d.exponent - integral;
      d.exponent = integral;
    }
  } else {
    RoundDigits(d, d.exponent + p.decimalPlaces);
  }
  return d;
}

// Expects the decimal that RoundForPattern made from the same pattern. It walks the pattern a
// second time and puts digits in the places, with literals copied where they stand.
QString ApplyPattern(const Pattern& p, const Decimal& d, int exponent, bool withSign) {
  const QChar point = FormatSettings().DecimalSeparator;
  // Integral digits, padded to the '0' places; the first place takes any excess.
  std::string integral;
  // Empty for values below 1, so "#.0" writes 0.5 as ".5"; a '0' place makes the padding below add
  // the leading zero.
  for (int i = 0; i < d.exponent; ++i) integral += DigitAt(d, i);
  if (static_cast<int>(integral.size()) < p.integralZeros) {
    integral.insert(0, p.integralZeros - integral.size(), '0');
  }
  // Starts with all decimal places and gives up trailing zeros down to the last '0' place: 1.5 in
  // "0.0##" shows one decimal. If none remain, the separator is left out as well.
  int fraction = p.decimalPlaces;
  while (fraction > p.decimalZeros && DigitAt(d, d.exponent + fraction - 1) == '0') --fraction;

  QString out = withSign ? QStringLiteral("-") : QString();
  int place = 0;           // integral place being filled
  int decimalPlace = 0;    // decimal place being filled
  bool afterPoint = false;
  bool afterExponent = false;
  // Writes a range of integral digits, each followed by a separator when a multiple of three
  // digits is still to come. Grouping goes by the digits and not by the places, so excess digits
  // are grouped too.
  auto emitIntegral = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      out += QChar(integral[k]);
      const int left = static_cast<int>(integral.size()) - 1 - k;
      if (p.grouped && left > 0 && left % 3 == 0) out += FormatSettings().ThousandSeparator;
    }
  };
  WalkPattern(p.text, [&](char kind, qsizetype, QChar c) {
    if (afterExponent && (kind == '0' || kind == '#' || kind == '.' || kind == ',')) return;
    if (kind == '0' || kind == '#') {
      if (afterPoint) {
        // Places past the kept decimals write nothing but are still counted, so literals after
        // them keep their position.
        if (decimalPlace < fraction) out += QChar(DigitAt(d, d.exponent + decimalPlace));
        ++decimalPlace;
        return;
      }
      // Place n shows the digit aligned with it from the right.
      const int k = place - (p.integralPlaces - static_cast<int>(integral.size()));
      // In "#-##" with 12345 there are 3 places for 5 digits: the first place has k = 2 and writes
      // "123", the others write "4" and "5", giving "123-45". With fewer digits than places k is
      // negative and the place stays empty.
      emitIntegral(place == 0 ? 0 : std::max(k, 0), std::max(k + 1, 0));
      ++place;
    } else if (kind == '.') {
      if (afterPoint) return;
      // A pattern such as ".00" has no place to take the integral digits, so they are written just
      // before the point: 12.5 gives "12.50". Padding is zero there, so 0.5 gives ".50".
      if (p.integralPlaces == 0) emitIntegral(0, static_cast<int>(integral.size()));
      if (fraction > 0) out += point;
      afterPoint = true;
    } else if (kind == 'E') {
      afterExponent = true;
      // The marker keeps the case used in the pattern.
      out += c + ExponentText(exponent, p.exponentDigits, p.exponentPlus);
    } else if (kind != ',') {
      out += c;
    }
  });
  return out;
}

QString FormatSection(const QString& section, double value, bool withSign) {
  const Pattern p = ParsePattern(section);
  int exponent = 0;
  const Decimal d = RoundForPattern(p, value, exponent);
  return ApplyPattern(p, d, exponent, withSign && !d.digits.empty());
}

// True for zero itself and for a value too small to show in this section's places.
bool RoundsToZero(const QString& section, double value) {
  int exponent = 0;
  return RoundForPattern(ParsePattern(section), value, exponent).digits.empty();
}

// ---------------------------------------------------------------------------------------------
// Integers.

int DigitValue(QChar c, int base) {
  // -1 means "no digit in this base" and is what makes ScanInteger refuse the text, letters in
  // decimal numbers included.
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

std::optional<int> ScanInteger(const QString& text) {
  // Leading blanks are skipped here; a blank after the digits is no digit and refuses the text.
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int base = 10;
  // The sign comes before the prefix, as in "-$10". A lone "0" does not reach the 0x test, which
  // needs a second character.
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Catches the empty text, a lone sign and a prefix without digits.
  if (i == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Tested after each digit, so the next step starts from at most 32 bits and cannot overflow
    // int64_t, however long the text is.
    if (magnitude > 0xFFFFFFFFLL) return std::nullopt;
  }
  if (base == 16) {
    // Hexadecimal spells the 32-bit pattern: $FFFFFFFF is -1.
    const auto pattern = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    // Negated in 64 bits because the lowest int has no positive counterpart in 32. "-$FFFFFFFF"
    // negates -1 and gives 1.
    return negative ? static_cast<int>(-static_cast<int64_t>(pattern)) : pattern;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  // Decimal texts up to 4294967295 get through the loop but must also fit a signed int. Since the
  // magnitude is held in 64 bits, "-2147483648" is accepted.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

// Hexadecimal in upper case; a negative value that fits 32 bits shows its 32-bit pattern.
QString HexText(int64_t value, int minDigits) {
  // The inner cast to 32 bits drops the sign extension: -1 gives "FFFFFFFF". Values below the
  // 32-bit range keep all 16 digits.
  const uint64_t bits = (value < 0 && value >= std::numeric_limits<int32_t>::min())
                            ? static_cast<uint32_t>(value)
                            : static_cast<uint64_t>(value);
  return QString::number(bits, 16).toUpper().rightJustified(minDigits, u'0');
}

// ---------------------------------------------------------------------------------------------
// Dates.

// Emits the pattern pieces of a date-time format: visit(letter, run length) for the letters
// y m d h n s z (m already turned into n where it means minutes), visit('l', 0) with the
// literal in `literal` otherwise.
template <typename Visit>
void WalkDateFormat(const QString& format, Visit visit) {
  // Set by a run of h and cleared by a run of another letter; literals leave it alone. In "hh:mm"
  // the m therefore means minutes, while in "mm:ss" it means the month.
  bool afterHour = false;
  QString literal;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    // Characters outside ASCII become 0 and are taken as literals; a plain narrowing cast could
    // turn one into a format letter.
    const char letter = static_cast<char>(c.toLower().unicode() < 0x80 ? c.toLower().unicode() : 0);
    if (c == u'"' || c == u'\'') {
      qsizetype close = format.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the format as literal, and moving past the assumed
      // closing mark ends the loop.
      if (close < 0) close = format.size();
      visit('l', 0, format.mid(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (letter && std::string_view("ymdhnsz").find(letter) != std::string_view::npos) {
      qsizetype run = 1;
      while (i + run < format.size() && format[i + run].toLower() == c.toLower()) ++run;
      // Tested with the flag from the letter before, which is why the flag is updated only after
      // the visit.
      const char shown = (letter == 'm' && afterHour) ? 'n' : letter;
      visit(shown, static_cast<int>(run), QString());
      afterHour = letter == 'h';
      i += run;
      continue;
    }
    // '/' and ':' stand for the configured separators. Inside quotes they are copied as they are,
    // because quoted text was handled above.
    if (c == u'/') {
      visit('l', 0, QString(FormatSettings().DateSeparator));
    } else if (c == u':') {
      visit('l', 0, QString(FormatSettings().TimeSeparator));
    } else {
      visit('l', 0, QString(c));
    }
    ++i;
  }
}

QString Padded(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

// Field order of the short date pattern, e.g. "ymd".
QByteArray DateOrder() {
  QByteArray order;
  WalkDateFormat(FormatSettings().ShortDateFormat, [&](char letter, int, const QString&) {
    // Takes the first occurrence of each letter, so "dd.mm.yyyy" gives "dmy". Minutes arrive as n
    // and are not mistaken for the month.
    if ((letter == 'y' || letter == 'm' || letter == 'd') && !order.contains(letter)) {
      order += letter;
    }
  });
  // ParseDate indexes three positions, so a pattern that lacks a field falls back to year, month,
  // day.
  return order.size() == 3 ? order : QByteArray("ymd");
}

// The length limit doubles as overflow protection, since callers ask for at most four digits.
// Signs and blanks are not digits and refuse the field.
std::optional<int> ReadNumber(const QString& text, int maxDigits) {
  if (text.isEmpty() || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (QChar c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

std::optional<TDateTime> ParseDate(const QString& text) {
  const QStringList fields = text.split(FormatSettings().DateSeparator);
  if (fields.size() != 3) return std::nullopt;
  const QByteArray order = DateOrder();
  int year = 0, month = 0, day = 0;
  for (int k = 0; k < 3; ++k) {
    // Fields are trimmed, so blanks around the separators are allowed. The pattern's order decides
    // which field may have four digits.
    const std::optional<int> value = ReadNumber(fields[k].trimmed(), order[k] == 'y' ? 4 : 2);
    if (!value) return std::nullopt;
    if (order[k] == 'y') {
      year = *value;
      // Goes by the written length and not the value: "49" becomes 2049 and "50" becomes 1950,
      // while "0049" stays the year 49.
      if (fields[k].trimmed().size() <= 2) year += year < 50 ? 2000 : 1900;
    } else {
      (order[k] == 'm' ? month : day) = *value;
    }
  }
  TDateTime result = 0;
  // Only digit counts were checked so far; a false from TryEncodeDate refuses the text.
  if (!TryEncodeDate(year, month, day, result)) return std::nullopt;
  return result;
}

std::optional<TDateTime> ParseTime(const QString& text) {
  QString rest = text;
  int msec = 0;
  // The milliseconds are cut off first, so that the rest splits cleanly at the time separator.
  const qsizetype point = rest.indexOf(FormatSettings().DecimalSeparator);
  if (point >= 0) {
    const std::optional<int> z = ReadNumber(rest.mid(point + 1), 3);
    if (!z) return std::nullopt;
    // The digits are a decimal fraction of a second, so their count sets their weight: ".5" is 500
    // ms, ".05" is 50 and ".005" is 5.
    msec = *z * (rest.size() - point - 1 == 1 ? 100 : rest.size() - point - 1 == 2 ? 10 : 1);
    rest.truncate(point);
  }
  const QStringList fields = rest.split(FormatSettings().TimeSeparator);
  // Hours and minutes are required and seconds optional, except when milliseconds are given:
  // "10:20.5" is refused.
  if (fields.size() < 2 || fields.size() > 3 || (point >= 0 && fields.size() != 3)) {
    return std::nullopt;
  }
  // Seconds stay 0 when only hours and minutes were written.
  int parts[3] = {0, 0, 0};
  for (qsizetype k = 0; k < fields.size(); ++k) {
    const std::optional<int> value = ReadNumber(fields[k], 2);
    if (!value) return std::nullopt;
    parts[k] = *value;
  }
  TDateTime result = 0;
  if (!TryEncodeTime(parts[0], parts[1], parts[2], msec, result)) return std::nullopt;
  return result;
}

// For dates before day zero the fraction still counts forward within the day, so it has to grow
// away from zero: day -2 at 6:00 is -2 - 0.25 = -2.25. Adding would give -1.75, which belongs to
// day -1.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// ---------------------------------------------------------------------------------------------
// Format.

class Formatter {
 public:
  // Upper limit for widths and precisions, whether written in the format or passed as an argument
  // for '*'.
  static constexpr int MaxWidth = 100000;

  // The arguments are copied but the format is held by reference, so it must outlive this object.
  Formatter(const QString& format, std::initializer_list<Variant> args)
      : format_(format), args_(args.begin(), args.end()) {}

  QString Run() {
    QString out;
    for (qsizetype i = 0; i < format_.size(); ++i) {
      if (format_[i] != u'%') {
        out += format_[i];
      } else {
        // Directive receives the index just after '%' and leaves it on the type letter; the loop's
        // own increment then steps past that letter.
        out += Directive(++i);
      }
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format_));
  }

  // Running off the end raises the error, so the scanning code needs no end tests of its own:
  // "%12" stops here while looking for more digits.
  QChar At(qsizetype i) const {
    if (i >= format_.size()) Invalid();
    return format_[i];
  }

  const Variant& NextArg() {
    if (next_ >= args_.size()) {
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format_));
    }
    return args_[next_++];
  }

  // Digits or '*' at i; -1 when there are none. Widths and precisions beyond any sensible text
  // are refused rather than allocated.
  int Number(qsizetype& i) {
    // A '*' takes its number from the argument list, before the value is fetched: "%*.*f" uses
    // width, precision and value in that order.
    if (At(i) == u'*') {
      ++i;
      const Variant& arg = NextArg();
      if (arg.VarType() != varInt64 || arg.ToInt64() > MaxWidth) Invalid();
      // A negative count from the arguments is no count, as a missing one.
      return static_cast<int>(std::max<int64_t>(arg.ToInt64(), -1));
    }
    int value = -1;
    while (IsDigit(At(i))) {
      // The -1 for "no digits" is lifted to 0 before the first digit is added. The limit is tested
      // per digit, so the product cannot overflow.
      value = std::max(value, 0) * 10 + (format_[i++].unicode() - u'0');
      if (value > MaxWidth) Invalid();
    }
    return value;
  }

  QString Directive(qsizetype& i) {
    // Tested before anything else is read, so only a directly doubled percent sign is a literal
    // one.
    if (At(i) == u'%') return QStringLiteral("%");
    bool leftAlign = false;
    int width = Number(i);
    if (At(i) == u':') {  // "%1:s" picks the argument
      // The number just read was a zero-based argument index and not a width. The position stays
      // moved: in "%1:s %s" the second directive takes argument 2. An index past the end is caught
      // by NextArg.
      next_ = static_cast<size_t>(std::max(width, 0));
      width = -1;
      ++i;
    }
    if (width < 0 && At(i) == u'-') {
      leftAlign = true;
      ++i;
    }
    // Skipped when the first number already was the width. In "%-8s" the first attempt finds none,
    // the '-' is taken and the 8 is read here.
    if (width < 0) width = Number(i);
    int precision = -1;
    if (At(i) == u'.') {
      ++i;
      // A '.' without digits means precision 0, whereas no '.' at all leaves -1 and lets Convert
      // choose its default.
      precision = std::max(Number(i), 0);
    }
    const QString text = Convert(At(i).toLower().unicode(), precision);
    // Width only pads and never cuts. A missing width is -1 and returns here too.
    if (text.size() >= width) return text;
    return leftAlign ? text.leftJustified(width) : text.rightJustified(width);
  }

  QString Convert(char16_t type, int precision) {
    switch (type) {
      case u'd': {
        const int64_t value = IntegerArg();
        // Negated as unsigned, since the lowest int64_t has no positive counterpart. Precision is
        // the least number of digits, not counting the sign: "%.3d" with -5 gives "-005".
        const QString digits =
            QString::number(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value))
                .rightJustified(precision, u'0');
        return value < 0 ? u'-' + digits : digits;
      }
      case u'x':
        return HexText(IntegerArg(), precision);
      case u'f':
      case u'n': {
        const double value = RealArg();
        if (!std::isfinite(value)) return SpecialText(value);
        // Goes to FixedText directly, so the number of decimals is not held to the 18 that
        // FloatToStrF allows. From 10^18 upwards the value changes to scientific form.
        return FixedText(ToDecimal(value), 18, precision < 0 ? 2 : precision, type == u'n');
      }
      case u'e':
        return FloatToStrF(RealArg(), ffExponent, precision < 0 ? 15 : precision, 3);
      case u'g':
        return FloatToStrF(RealArg(), ffGeneral, precision < 0 ? 15 : precision, 0);
      case u's': {
        const QString text = NextArg().ToString();
        // For text the precision is the greatest length, the opposite of its role for integers.
        return precision >= 0 ? text.left(precision) : text;
      }
      default:
        Invalid();
    }
  }

  // Does not convert: a real argument for a 'd' or 'x' directive raises the error instead of being
  // rounded.
  int64_t IntegerArg() {
    const Variant& arg = NextArg();
    if (arg.VarType() != varInt64) Invalid();
    return arg.ToInt64();
  }

  double RealArg() {
    const Variant& arg = NextArg();
    const TVarType type = arg.VarType();
    // Whole numbers, currency and dates are accepted as reals; numeric text is not.
    if (type != varInt64 && type != varDouble && type != varCurrency && type != varDate) Invalid();
    const double value = arg.ToDouble();
    return value;
  }

  const QString& format_;
  std::vector<Variant> args_;
  size_t next_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TextToFloat(const QString& text, double& value) {
  // The quick reading answers only for texts it fully understands. Its nullopt does not mean
  // invalid, so the general scan still has to decide. The output is written on success only.
  if (const std::optional<double> quick = ShortDecimalValue(text)) {
    value = *quick;
    return true;
  }
  const std::optional<NumberText> number = ScanNumber(text);
  if (!number) return false;
  const std::optional<double> result = ToDouble(*number);
  if (!result) return false;
  value = *result;
  return true;
}

bool TryStrToFloat(const QString& text, double& value) { return TextToFloat(text, value); }

double StrToFloat(const QString& text) {
  double value = 0;
  if (!TextToFloat(text, value)) RaiseNotValid(text, "floating point value");
  return value;
}

double StrToFloatDef(const QString& text, double defaultValue) {
  double value = 0;
  return TextToFloat(text, value) ? value : defaultValue;
}

// Fifteen digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and shown as "0.3".
QString FloatToStr(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

// What digits means depends on the format: decimals for ffFixed and ffNumber, the least number of
// exponent digits for ffExponent and ffGeneral. Precision is held to 1 to 18 significant digits.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (!std::isfinite(value)) return SpecialText(value);
  precision = std::clamp(precision, 1, 18);
  const Decimal d = ToDecimal(value);
  switch (format) {
    case ffExponent:
      return ScientificText(d, precision, precision, true, digits, true);
    case ffFixed:
      return FixedText(d, precision, std::clamp(digits, 0, 18), false);
    case ffNumber:
      return FixedText(d, precision, std::clamp(digits, 0, 18), true);
    case ffGeneral:
      break;
  }
  return GeneralText(d, precision, digits);
}

QString FormatFloat(const QString& format, double value) {
  if (!std::isfinite(value)) return SpecialText(value);
  const QStringList sections = Sections(format);
  // A section that is absent and one that is empty count the same, so "0.00;;zero" sends negative
  // values to the first section.
  auto present = [&](int k) { return sections.size() > k && !sections[k].isEmpty(); };
  // Without a first section, or from 10^18 upwards, the pattern is set aside and the general form
  // is used.
  if (!present(0) || ToDecimal(value).exponent > 18) return FloatToStr(value);
  if (value < 0 && present(1)) {
    // Whether a value counts as zero is judged by the section that would show it, so the same
    // value can be zero under one pattern and not under another.
    if (present(2) && RoundsToZero(sections[1], value)) return FormatSection(sections[2], 0, false);
    // No minus is added, as the section brings its own marking: -5 in "0.00;(0.00)" gives
    // "(5.00)".
    return FormatSection(sections[1], value, false);
  }
  // Reached by positive values, zero, and negative values without a section of their own.
  if (present(2) && RoundsToZero(sections[0], value)) return FormatSection(sections[2], 0, false);
  return FormatSection(sections[0], value, value < 0);
}

// ---------------------------------------------------------------------------------------------

QString CurrToStr(Currency value) {
  const int64_t scaled = value.Scaled();
  // Negated as unsigned so that the lowest scaled value keeps its magnitude. Whole-number
  // arithmetic from here on means nothing is rounded.
  const uint64_t magnitude = scaled < 0 ? -static_cast<uint64_t>(scaled) : scaled;
  QString text = QString::number(magnitude / Currency::Scale);
  if (const uint64_t fraction = magnitude % Currency::Scale; fraction != 0) {
    // Padding has to come before the trailing zeros are removed: 12.05 leaves 500, which becomes
    // "0500" and then "05". Unpadded it would read as 12.5.
    QString decimals = QString::number(fraction).rightJustified(4, u'0');
    while (decimals.endsWith(u'0')) decimals.chop(1);
    text += FormatSettings().DecimalSeparator + decimals;
  }
  return scaled < 0 ? u'-' + text : text;
}

// Accepts the same texts as TextToFloat, exponents included, but converts the digits directly. The
// output is untouched on failure.
bool TryStrToCurr(const QString& text, Currency& value) {
  const std::optional<NumberText> number = ScanNumber(text);
  if (!number) return false;
  const std::optional<int64_t> scaled = ToScaledCurrency(*number);
  if (!scaled) return false;
  value = Currency::FromScaled(*scaled);
  return true;
}

Currency StrToCurr(const QString& text) {
  Currency value;
  if (!TryStrToCurr(text, value)) RaiseNotValid(text, "floating point value");
  return value;
}

Currency StrToCurrDef(const QString& text, Currency defaultValue) {
  Currency value;
  return TryStrToCurr(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------------

QString IntToStr(int64_t value) { return QString::number(value); }

// Capitals, at least Digits of them; a negative value as its 64-bit two's complement.
QString IntToHex(int64_t value, int digits) {
  // Differs from HexText, which 'x' in Format uses: -1 gives 16 F's here and 8 there.
  return QString::number(static_cast<uint64_t>(value), 16).toUpper().rightJustified(digits, u'0');
}

bool TryStrToInt(const QString& text, int& value) {
  const std::optional<int> result = ScanInteger(text);
  if (result) value = *result;
  return result.has_value();
}

int StrToInt(const QString& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) RaiseNotValid(text, "integer value");
  return value;
}

// The default also covers an empty text and a number outside the range of int.
int StrToIntDef(const QString& text, int defaultValue) {
  int value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------------

QString FormatDateTime(const QString& format, TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  // The value is decoded once, and the walk below only picks fields from it, so a format may
  // repeat or omit any of them.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
  QString out;
  WalkDateFormat(format, [&](char letter, int run, const QString& literal) {
    // Runs of two or more pad to two digits. Longer runs of d or m add nothing more, so no day or
    // month names are written.
    const int width = run >= 2 ? 2 : 1;
    switch (letter) {
      case 'y':
        out += run <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
        break;
      case 'm': out += Padded(month, width); break;
      case 'd': out += Padded(day, width); break;
      case 'h': out += Padded(hour, width); break;
      case 'n': out += Padded(min, width); break;
      case 's': out += Padded(sec, width); break;
      // One or two z's write the milliseconds unpadded, so 5 ms shows as "5"; three pad it to
      // "005".
      case 'z': out += Padded(msec, run >= 3 ? 3 : 1); break;
      default: out += literal; break;
    }
  });
  return out;
}

QString DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }

QString TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }

QString DateTimeToStr(TDateTime value) {
  int hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(value, hour, min, sec, msec);
  // Midnight is written as the date alone; TryStrToDateTime accepts such a text and takes the time
  // as zero.
  if (hour == 0 && min == 0 && sec == 0 && msec == 0) return DateToStr(value);
  return DateToStr(value) + u' ' + TimeToStr(value);
}

bool TryStrToDate(const QString& text, TDateTime& value) {
  const std::optional<TDateTime> date = ParseDate(text.trimmed());
  if (date) value = *date;
  return date.has_value();
}

bool TryStrToDateTime(const QString& text, TDateTime& value) {
  const QString trimmed = text.trimmed();
  // The date separator decides what the text is: without one it is read as a time alone, and the
  // result has no day part.
  if (!trimmed.contains(FormatSettings().DateSeparator)) {
    const std::optional<TDateTime> time = ParseTime(trimmed);
    if (time) value = *time;
    return time.has_value();
  }
  const qsizetype blank = trimmed.indexOf(u' ');
  // Without a blank the index is -1, for which left() returns the whole text.
  const std::optional<TDateTime> date = ParseDate(trimmed.left(blank));
  if (!date) return false;
  if (blank < 0) {
    value = *date;
    return true;
  }
  // Trimmed again because several blanks may stand between date and time. The output is written
  // only when both parts have been read.
  const std::optional<TDateTime> time = ParseTime(trimmed.mid(blank + 1).trimmed());
  if (!time) return false;
  value = Combine(*date, *time);
  return true;
}

TDateTime StrToDate(const QString& text) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value)) RaiseNotValid(text, "date");
  return value;
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue) {
  TDateTime value = 0;
  return TryStrToDate(text, value) ? value : defaultValue;
}

TDateTime StrToDateTime(const QString& text) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value)) RaiseNotValid(text, "date and time");
  return value;
}

// ---------------------------------------------------------------------------------------------

QString Trim(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

namespace {

// Collators are not safe to share between threads; each thread keeps its own.
const QCollator& ChineseCollator() {
  // Built on a thread's first comparison and kept until that thread ends, since setting up a
  // collator is too costly to repeat for each call.
  thread_local const QCollator collator = [] {
    QCollator c(QLocale(QLocale::Chinese, QLocale::China));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  return collator;
}

}  // namespace

int AnsiCompareStr(const QString& a, const QString& b) { return ChineseCollator().compare(a, b); }

namespace {

using TCollatorHandle = std::unique_ptr<UCollator, void (*)(UCollator*)>;

// The collator above, opened on ICU directly with the settings QCollator gives it (canonical
// normalisation on, tertiary strength for case sensitivity, no numeric order, punctuation not
// ignored): QCollator's keys live in objects of their own, two allocations per key, and cannot
// be packed into one block.
TCollatorHandle OpenChineseKeyCollator() {
  UErrorCode status = U_ZERO_ERROR;
  // The handle owns the collator from the start, so it is closed when the throw below leaves the
  // function.
  TCollatorHandle collator(ucol_open("zh_CN", &status), ucol_close);
  ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_TERTIARY, &status);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  // ICU calls do nothing once the status holds a failure, so a single test after the last one
  // covers the opening and all the attributes.
  if (U_FAILURE(status)) throw EQelError(QStringLiteral("The Chinese collation is not available"));
  return collator;
}

UCollator* ChineseKeyCollator() {
  // Each thread owns its collator and callers only borrow the pointer, so they must not close it
  // or pass it to another thread. If opening throws, the next call tries again.
  thread_local const TCollatorHandle collator = OpenChineseKeyCollator();
  return collator.get();
}

}  // namespace

void AppendAnsiSortKey(const QString& text, std::string& Keys) {
  const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
  // ICU takes a 32-bit length; text beyond that bound would not take part in the key.
  const auto length = static_cast<int32_t>(std::min<qsizetype>(text.size(), INT32_MAX));
  std::array<uint8_t, 256> shortKey;
  // The returned size includes the closing zero byte and is the full size needed, even when the
  // buffer was too small. Short keys are thus finished in one call without touching the heap.
  const int32_t size = ucol_getSortKey(ChineseKeyCollator(), chars, length, shortKey.data(),
                                       static_cast<int32_t>(shortKey.size()));
  if (size <= 0) {  // ICU refused the text: an empty key, which still ends in its zero byte
    Keys.push_back('\0');
    return;
  }
  if (size <= static_cast<int32_t>(shortKey.size())) {
    Keys.append(reinterpret_cast<const char*>(shortKey.data()), static_cast<size_t>(size));
    return;
  }
  const size_t start = Keys.size();
  // The key is written straight into its place at the end of the block. The address is taken after
  // resizing, as growing may move the contents.
  Keys.resize(start + static_cast<size_t>(size));
  ucol_getSortKey(ChineseKeyCollator(), chars, length, reinterpret_cast<uint8_t*>(&Keys[start]),
                  size);
}

// Keys are meant to be compared byte by byte as unsigned values, which std::string's own
// comparison does. Building one pays off when a text is compared many times, as in a sort.
std::string AnsiSortKey(const QString& text) {
  std::string key;
  AppendAnsiSortKey(text, key);
  return key;
}

QString UpperCase(const QString& text) { return AnsiUpperCase(text); }
QString LowerCase(const QString& text) { return AnsiLowerCase(text); }

// The temporary Formatter lives only within this statement, so its reference to the format stays
// valid. "%-5s|%.2d" with "ab" and 7 gives "ab   |07".
QString Format(const QString& format, std::initializer_list<Variant> args) {
  return Formatter(format, args).Run();
}

}  // namespace qel
