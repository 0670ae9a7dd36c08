// The typing of exported cell texts and their number formats.
#include "grid/documents/ExcelValueTyping.h"

#include <QByteArrayView>
#include <QLocale>
#include <QStringBuilder>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "grid/documents/XlsxNumberFormat.h"
#include "platform/core/SysUtils.h"

namespace qel {
namespace {

bool IsAsciiDigit(char C) { return C >= '0' && C <= '9'; }

int HexDigit(char C) {
  if (IsAsciiDigit(C)) return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// The text after its leading blanks.
QByteArrayView SkipBlanks(QByteArrayView Text) {
  qsizetype i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  return Text.sliced(i);
}

bool AllDigits(QByteArrayView Text) { return std::all_of(Text.begin(), Text.end(), IsAsciiDigit); }

// Hexadecimal digits from Pos to the end; more than 16 significant ones do not fit.
bool ScanHex(QByteArrayView Text, qsizetype Pos, std::uint64_t& Value) {
  int significant = 0;
  for (; Pos < Text.size(); ++Pos) {
    const int digit = HexDigit(Text[Pos]);
    if (digit < 0) return false;
    if (Value != 0 || digit != 0) ++significant;
    if (significant > 16) return false;
    Value = (Value << 4) | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// Decimal digits from Pos to the end, at least one, up to Limit.
bool ScanDecimal(QByteArrayView Text, qsizetype Pos, std::uint64_t Limit, std::uint64_t& Value) {
  if (Pos >= Text.size()) return false;
  for (; Pos < Text.size(); ++Pos) {
    if (!IsAsciiDigit(Text[Pos])) return false;
    const auto digit = static_cast<std::uint64_t>(Text[Pos] - '0');
    if (Value > (Limit - digit) / 10) return false;
    Value = Value * 10 + digit;
  }
  return true;
}

// A text in the ANSI code page. An ASCII text reads the same there and is copied without an
// allocation: the export asks this of every position.
class TAnsiView {
 public:
  explicit TAnsiView(const WideString& Text)
      : ascii_(std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 0x80; })) {
    if (!ascii_) {
      converted_ = WideToAnsi(Text);
      return;
    }
    chars_.resize(Text.size());
    std::transform(Text.begin(), Text.end(), chars_.begin(),
                   [](QChar C) { return static_cast<char>(C.unicode()); });
  }
  bool Ascii() const { return ascii_; }
  QByteArrayView View() const {
    return ascii_ ? QByteArrayView(chars_.data(), chars_.size()) : QByteArrayView(converted_);
  }
  // The converted text, for a text that is not ASCII.
  const AnsiString& Converted() const { return converted_; }

 private:
  bool ascii_;
  QVarLengthArray<char, 64> chars_;
  AnsiString converted_;
};

bool IsThousandsType(TValueType Type) {
  switch (Type) {
    case vtWord: case vtInteger: case vtFloat: case vtNegInt: case vtPosFloat: case vtNegFloat:
    case vtCurrency:
      return true;
    default:
      return false;
  }
}

// Decimals shown for a float or currency cell; -1 when Digits hides them.
int ShownDecimals(const TExcelTypingInput& In, const TAnsiView& Text) {
  if (In.Digits <= 0) return -1;
  if (!In.TrimZero) return In.CellDigits;
  return SignificantDecimals(In.IsFormula ? TAnsiView(In.ValueText).View() : Text.View());
}

WideString MakeNumberFormat(bool Thousands, int Decimals, bool SignRoom) {
  WideString format = Thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (Decimals > 0) format += u'.' + WideString(Decimals, u'0');
  if (SignRoom) format += QLatin1StringView("_ ");
  return format;
}

// A number with Decimals decimals (none below 1), thousands separated when asked, with room
// for a minus sign when asked. The export asks one for nearly every position: the usual ones
// are made once per thread.
WideString NumberFormat(bool Thousands, int Decimals, bool SignRoom) {
  constexpr int kMade = 32;
  Decimals = std::max(Decimals, 0);
  if (Decimals >= kMade) return MakeNumberFormat(Thousands, Decimals, SignRoom);
  thread_local std::array<WideString, 4 * kMade> made;
  WideString& format = made[size_t((Thousands * 2 + SignRoom) * kMade + Decimals)];
  if (format.isNull()) format = MakeNumberFormat(Thousands, Decimals, SignRoom);
  return format;
}

bool ThousandsShown(const TExcelTypingInput& In) {
  return In.ThousandSeparators && IsThousandsType(In.ValueType);
}

WideString FloatFormat(const TExcelTypingInput& In, const TAnsiView& Text) {
  const int decimals = ShownDecimals(In, Text);
  // A trimmed value without decimals has no room kept for a minus sign either.
  return NumberFormat(ThousandsShown(In), decimals, !(In.TrimZero && decimals == 0));
}

// A cell's own currency: its positive and its negative form as the two sections, the symbol in
// brackets, so that the sheet shows the amount as the grid does.
WideString OwnCurrencyFormat(TCurrencyFormat Currency, const WideString& Format) {
  Currency.Symbol = QLatin1StringView("[$") % Currency.Symbol % QChar(u']');
  return CurrencyText(Currency, Format) % QChar(u';') % CurrencyText(Currency, u'-' + Format);
}

WideString CurrencyFormat(const TExcelTypingInput& In, const TAnsiView& Text) {
  const WideString format = NumberFormat(ThousandsShown(In), ShownDecimals(In, Text), false);
  if (!In.Currency.Symbol.isEmpty()) return OwnCurrencyFormat(In.Currency, format);
  if (In.CurrencySymbol.isEmpty()) return format;
  // The grid's one currency symbol makes the same few formats again and again.
  thread_local WideString lastSymbol, lastFormat, lastResult;
  if (lastSymbol == In.CurrencySymbol && lastFormat == format && !lastResult.isNull())
    return lastResult;
  const WideString symbol = QLatin1StringView("[$") % In.CurrencySymbol % QChar(u']');
  lastSymbol = In.CurrencySymbol;
  lastFormat = format;
  lastResult = symbol % format % QChar(u';') % symbol % QChar(u'-') % format;
  return lastResult;
}

WideString OtherFormat(const TExcelTypingInput& In, QByteArrayView Text) {
  const bool whole = IsCardinalText(Text) || IsIntegerText(Text);
  return NumberFormat(ThousandsShown(In), whole ? 0 : DecimalCount(Text), true);
}

// Whether the shown text reads as a real number. An ASCII text reads the same after the code
// page, so only other texts take the round trip through it; Number receives what an ASCII
// text reads as.
bool ReadsAsFloat(const WideString& Wide, const TAnsiView& Ansi, std::optional<double>& Number) {
  double value = 0;
  if (!Ansi.Ascii()) return IsFloatText(Ansi.Converted());
  if (!TextToFloat(Wide, value)) return false;
  Number = value;
  return true;
}

}  // namespace

bool IsFloatText(const AnsiString& Text) {
  double value = 0;
  return TextToFloat(AnsiToWide(Text), value);
}

bool ParseInt64Text(QByteArrayView Text, std::int64_t& Value) {
  const QByteArrayView rest = SkipBlanks(Text);
  qsizetype pos = 0;
  const bool negative = pos < rest.size() && rest[pos] == '-';
  if (pos < rest.size() && (rest[pos] == '-' || rest[pos] == '+')) ++pos;
  std::uint64_t magnitude = 0;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (pos < rest.size() && rest[pos] == '$') {
    if (!ScanHex(rest, pos + 1, magnitude)) return false;
    if (negative && magnitude == kMax + 1) return false;
  } else if (!ScanDecimal(rest, pos, negative ? kMax + 1 : kMax, magnitude)) {
    return false;
  }
  // Two's complement wraps: $FFFFFFFFFFFFFFFF is -1, and -9223372036854775808 fits.
  Value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

bool Int64TextInRange(QByteArrayView Text, std::int64_t Low, std::int64_t High) {
  std::int64_t value = 0;
  return ParseInt64Text(Text, value) && value >= Low && value <= High;
}

bool IsCardinalText(QByteArrayView Text) {
  const QByteArrayView rest = SkipBlanks(Text);
  if (rest.isEmpty()) return false;
  const qsizetype m = rest.size();
  const char first = rest[0];
  if ((m < 10 && IsAsciiDigit(first)) || (m == 10 && first >= '0' && first <= '3'))
    return AllDigits(rest);
  if (first == '$' || (m == 10 && first == '4')) return Int64TextInRange(Text, 0, 4294967295LL);
  return false;
}

bool IsIntegerText(QByteArrayView Text) {
  QByteArrayView rest = SkipBlanks(Text);
  if (rest.isEmpty()) return false;
  if (rest[0] == '+' || rest[0] == '-') rest = rest.sliced(1);
  if (rest.isEmpty()) return false;
  const qsizetype m = rest.size();
  const char first = rest[0];
  if ((m < 10 && IsAsciiDigit(first)) || (m == 10 && (first == '0' || first == '1')))
    return AllDigits(rest);
  if (m == 10 && first == '2')
    return Int64TextInRange(Text, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
  return false;
}

bool TooManyDigits(QByteArrayView Text) {
  if (Text.isEmpty()) return false;
  const bool signed_ = Text[0] == '-' || Text[0] == '+';
  return Text.size() > (signed_ ? 16 : 15);
}

int DecimalCount(QByteArrayView Text) {
  const qsizetype point = Text.indexOf('.');
  if (point < 0) return 2;
  return std::max<int>(2, static_cast<int>(Text.size() - point - 1));
}

int SignificantDecimals(QByteArrayView Text) {
  const qsizetype point = Text.indexOf('.');
  if (point < 0) return 0;
  qsizetype end = Text.size();
  while (end > point + 1 && Text[end - 1] == '0') --end;
  return static_cast<int>(end - point - 1);
}

WideString ExcelNumberFormat(const TExcelTypingInput& In, const std::function<bool()>& KeepAsText,
                             std::optional<double>* Number) {
  const TAnsiView text(In.Text);
  if (!In.IsFormula) {
    std::optional<double> read;
    const bool number = ReadsAsFloat(In.Text, text, read) || IsCardinalText(text.View()) ||
                        IsIntegerText(text.View());
    if (Number) *Number = read;
    // A sheet keeps 15 digits of a number: longer ones stay text to keep them all.
    if (!number || TooManyDigits(text.View())) return kExcelTextFormat;
  }
  if (KeepAsText && KeepAsText()) return kExcelTextFormat;
  switch (In.ValueType) {
    case vtFloat: case vtPosFloat: case vtNegFloat:
      return FloatFormat(In, text);
    case vtCurrency:
      return CurrencyFormat(In, text);
    default:
      return OtherFormat(In, text.View());
  }
}

TExcelNumberLook ExcelNumberLook(const TXlsxNumberShape& Shape, double Value) {
  TExcelNumberLook look;
  look.Digits = Shape.Decimals;
  look.ThousandSeparators = Shape.Thousands;
  const bool whole = std::nearbyint(Value) == Value &&
                     std::fabs(Value) <= std::numeric_limits<std::int32_t>::max();
  if (Shape.Percent) {
    look.ValueType = vtPercent;
    look.Digits += 2;  // the grid counts the decimals of the fraction, not of the percent
  } else if (!Shape.Prefix.isEmpty() || !Shape.Suffix.isEmpty()) {
    look.ValueType = vtCurrency;
    // What the grid keeps of it: the grid may take it as its own.
    look.CurrencySymbol = KeptCurrencySymbol(Shape.Prefix.isEmpty() ? Shape.Suffix : Shape.Prefix);
  } else if (Shape.Decimals == 0 && whole) {
    look.ValueType = vtInteger;
  }
  return look;
}

WideString ExcelNumberText(const TExcelNumberLook& Look, double Value) {
  if (Look.ValueType == vtInteger) return QString::number(static_cast<std::int64_t>(Value));
  const WideString fixed = QString::number(Value, 'f', Look.Digits);
  double back = 0;
  if (TextToFloat(fixed, back) && back == Value) return fixed;
  return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// The first of Count values of Form (the positive or the negative form) with which Currency
// shows Amount as Shown.
std::optional<std::uint8_t> FormShowing(TCurrencyFormat Currency, std::uint8_t TCurrencyFormat::*Form,
                                        int Count, const QString& Amount, const QString& Shown) {
  for (int form = 0; form < Count; ++form) {
    Currency.*Form = static_cast<std::uint8_t>(form);
    if (CurrencyText(Currency, Amount) == Shown) return Currency.*Form;
  }
  return std::nullopt;
}

}  // namespace

TCurrencyFormat ExcelCurrencyFormat(const TXlsxNumberShape& Shape, const QString& Code) {
  const bool before = !Shape.Prefix.isEmpty();
  TCurrencyFormat currency;
  currency.Symbol = before ? Shape.Prefix : Shape.Suffix;
  if (currency.Symbol.isEmpty()) return {};
  const QString one = FormatXlsxNumber(1, Code, false).trimmed();
  const QString minusOne = FormatXlsxNumber(-1, Code, false).trimmed();
  // The digits that show 1, without the symbol and the blanks beside it.
  QString amount = one;
  if (before && amount.startsWith(currency.Symbol)) amount.remove(0, currency.Symbol.size());
  if (!before && amount.endsWith(currency.Symbol)) amount.chop(currency.Symbol.size());
  amount = amount.trimmed();
  // The forms "$1", "1$", "$ 1", "1 $", each with "-" before it.
  static constexpr std::uint8_t kMinusBefore[kCurrencyPositiveForms] = {1, 5, 9, 8};
  currency.PositiveForm =
      FormShowing(currency, &TCurrencyFormat::PositiveForm, kCurrencyPositiveForms, amount, one)
          .value_or(before ? 0 : 3);
  currency.NegativeForm = FormShowing(currency, &TCurrencyFormat::NegativeForm, kCurrencyNegativeForms,
                                      u'-' + amount, minusOne)
                              .value_or(kMinusBefore[currency.PositiveForm]);
  // The forms are found with the whole symbol; the cell keeps what it can of it.
  currency.Symbol = KeptCurrencySymbol(currency.Symbol);
  return currency;
}

}  // namespace qel
