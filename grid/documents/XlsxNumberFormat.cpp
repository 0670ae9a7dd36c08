/*
 * Turns a cell's value into the text its XLSX number format code asks for, and reduces plain
 * number codes to a short description. A code is split into sections, the value's sign or type
 * picks one, and Tokenize cuts that section into tokens. The kinds of token present then choose
 * the path: dates go through MomentOf and DatePart, numbers through Shape, RoundedDigits and the
 * two Fill functions, and the rest is written out as it stands. Signs are settled at the entry, so
 * the number helpers expect non-negative values. Nothing is kept from one call to the next.
 */
#include "grid/documents/XlsxNumberFormat.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qel {

namespace {

// Elapsed is apart from Date because a bracketed unit counts the whole span: a day and a half is
// 36 under [h] but 12 under h.
enum class TKind { Literal, Digit, Point, Comma, Percent, Exponent, Date, Elapsed, AmPm, General, TextAt };

struct TToken {
  TKind Kind;
  QString Text;  // the literal, the digit placeholder, the date code ("mm"), the exponent sign
  bool Currency = false;  // a literal that a bracket names a currency symbol: [$€-407]
};

using TTokens = std::vector<TToken>;

// The sections of a code, split at ";" outside quotes, brackets and escapes.
QStringList SplitSections(const QString& code) {
  // The list starts with one empty section, so callers may take the first even of an empty code.
  // Quotes, brackets and backslashes stay in the text, because Tokenize has to read them again.
  QStringList sections{QString()};
  bool quoted = false, bracket = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    QChar c = code[i];
    if (c == u'\\' && !quoted && i + 1 < code.size()) {
      // The pair is copied whole, so an escaped semicolon does not split and an escaped quote does
      // not open a quotation. The i++ here and the loop's own step together pass both characters.
      sections.last() += code.mid(i++, 2);
      continue;
    }
    if (c == u'"') quoted = !quoted;
    else if (!quoted && c == u'[') bracket = true;
    else if (!quoted && c == u']') bracket = false;
    if (c == u';' && !quoted && !bracket) sections << QString();
    else sections.last() += c;
  }
  return sections;
}

// A bracketed item: [$s-409] gives the symbol s, [h] [mm] [ss] elapsed time; colours and
// conditions show nothing.
void BracketToken(const QString& inside, TTokens& tokens) {
  if (inside.startsWith(u'$')) {
    // For [$€-407] the text between the dollar sign and the hyphen is "€". [$-409] has nothing
    // there and gives an empty literal, which prints nothing.
    tokens.push_back({TKind::Literal, inside.mid(1).section(u'-', 0, 0), true});
    return;
  }
  QString lower = inside.toLower();
  // One unit letter must fill the whole bracket, so [hh] passes, while [Red] and [>100] leave no
  // token.
  if (!lower.isEmpty() && (lower.count(lower[0]) == lower.size()) &&
      (lower[0] == u'h' || lower[0] == u'm' || lower[0] == u's'))
    tokens.push_back({TKind::Elapsed, lower});
}

// Reads one token at i of a section and moves i past it.
void NextToken(const QString& s, qsizetype& i, TTokens& tokens) {
  // Every branch moves i by at least one, which is what ends the loop in Tokenize. The order of
  // the tests matters: AM/PM must come before the date letters, or its M would be read as a month.
  QChar c = s[i];
  QChar lower = c.toLower();
  auto startsHere = [&](const char* word) {
    return s.mid(i, qstrlen(word)).compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
  };
  if (c == u'"') {
    qsizetype end = s.indexOf(u'"', i + 1);
    // Without a closing quote the rest of the section is literal; i then ends one past the size,
    // which the loop in Tokenize accepts.
    if (end < 0) end = s.size();
    tokens.push_back({TKind::Literal, s.mid(i + 1, end - i - 1)});
    i = end + 1;
  } else if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < s.size()) {
    // "_x" leaves a single space, "*x" leaves nothing and "\x" leaves the x. One of these signs at
    // the very end has no partner and becomes a literal in the last branch.
    if (c != u'*') tokens.push_back({TKind::Literal, c == u'_' ? QStringLiteral(" ") : s.mid(i + 1, 1)});
    i += 2;
  } else if (c == u'[') {
    qsizetype end = s.indexOf(u']', i);
    if (end < 0) end = s.size();
    BracketToken(s.mid(i + 1, end - i - 1), tokens);
    i = end + 1;
  } else if (startsHere("General")) {
    tokens.push_back({TKind::General, {}});
    i += 7;
  } else if (startsHere("AM/PM") || startsHere("A/P")) {
    tokens.push_back({TKind::AmPm, s.mid(i, startsHere("AM/PM") ? 5 : 3)});
    i += startsHere("AM/PM") ? 5 : 3;
  } else if (lower == u'e' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
    // An E counts as an exponent only with a sign after it; any other E ends up as a literal.
    tokens.push_back({TKind::Exponent, s.mid(i + 1, 1)});
    i += 2;
  } else if (QStringLiteral("ymdhs").contains(lower)) {
    qsizetype end = i;
    while (end < s.size() && s[end].toLower() == lower) ++end;
    // A run of one letter is one token, since its length selects the form (m, mm, mmm). It is
    // lowered here because DatePart and IsMinutes compare with small letters.
    tokens.push_back({TKind::Date, s.mid(i, end - i).toLower()});
    i = end;
  } else {
    static const QString digits = QStringLiteral("0#?");
    TKind kind = digits.contains(c) ? TKind::Digit
                 : c == u'.'        ? TKind::Point
                 : c == u','        ? TKind::Comma
                 : c == u'%'        ? TKind::Percent
                 : c == u'@'        ? TKind::TextAt
                                    : TKind::Literal;
    tokens.push_back({kind, QString(c)});
    ++i;
  }
}

TTokens Tokenize(const QString& section) {
  TTokens tokens;
  for (qsizetype i = 0; i < section.size();) NextToken(section, i, tokens);
  return tokens;
}

bool Has(const TTokens& tokens, TKind kind) {
  return std::any_of(tokens.begin(), tokens.end(), [kind](const TToken& t) { return t.Kind == kind; });
}

// Asked before the section is treated as a number: in "ss.00" the digit placeholders are fractions
// of a second.
bool IsDateSection(const TTokens& tokens) {
  return Has(tokens, TKind::Date) || Has(tokens, TKind::Elapsed) || Has(tokens, TKind::AmPm);
}

// The decimal digits of a non-negative value rounded half away from zero to the given number
// of decimals, from its 15 significant digits: Int holds no leading zeros, Frac has exactly
// `decimals` digits.
struct TDigits {
  QString Int;
  QString Frac;
};

// Rounds the decimal text rather than the binary value: 1.005 to two decimals has the digits
// 1005..., keeps three, sees the 5 and gives 1.01, though the stored double lies slightly below
// 1.005. The value must not be negative, as a minus sign would take the place of the first digit.
TDigits RoundedDigits(double value, int decimals) {
  QString e = QString::number(value, 'e', 14);  // d.dddddddddddddde+XX
  QString digits = e.left(1) + e.mid(2, 14);
  int point = e.mid(e.indexOf(u'e') + 1).toInt() + 1;  // digits before the point
  if (value == 0) point = 1;
  int keep = point + decimals;
  // The first significant digit lies too far right for rounding to reach: 0.001 to one decimal has
  // point -2 and keep -1, so only zeros remain.
  if (keep < 0) return {QString(), QString(decimals, u'0')};
  bool up = keep < digits.size() && digits[keep] >= u'5';
  // Places past the 15 significant digits are filled with zeros.
  digits = digits.left(keep).leftJustified(keep, u'0');
  // Carries leftwards through nines. 9.99 to one decimal keeps "99", which becomes "00" with a
  // carry left over; the 1 put in front moves the point to 2, giving "10" and "0". With keep 0 the
  // loop does not run, and 0.06 to one decimal becomes .1 through that same added 1.
  for (int i = keep - 1; up && i >= 0; --i) {
    up = digits[i] == u'9';
    digits[i] = up ? u'0' : QChar(digits[i].unicode() + 1);
  }
  if (up) {
    digits.prepend(u'1');
    ++point;
  }
  QString whole = point > 0 ? digits.left(point) : QString();
  // A point left of the digits needs zeros between: 0.05 to two decimals has point -1 and digits
  // "5", which gives "05".
  QString frac = point > 0 ? digits.mid(point) : QString(-point, u'0') + digits;
  while (whole.startsWith(u'0')) whole.remove(0, 1);
  return {whole, frac.left(decimals)};
}

// Inserts from the right, so earlier insertions do not shift later positions; stopping above 0
// avoids a leading comma.
QString Grouped(QString digits) {
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

// The integer placeholders filled from the right; the leftmost takes every digit left over.
QString FillInteger(const TTokens& part, const QString& digits, bool thousands) {
  // At least one digit placeholder is required, which FormatNumber checks first. Literals keep
  // their place among the digits: "000-0000" shows 5551234 as 555-1234.
  std::vector<qsizetype> places;
  for (qsizetype i = 0; i < qsizetype(part.size()); ++i)
    if (part[i].Kind == TKind::Digit) places.push_back(i);
  std::vector<QString> out(part.size());
  for (qsizetype i = 0; i < qsizetype(part.size()); ++i)
    if (part[i].Kind == TKind::Literal) out[i] = part[i].Text;
  if (thousands) {
    // With grouping, the whole number goes into the first placeholder and the others stay empty.
    // The count of "0" places is the minimum length: "0,000" pads 12 to 0012 and shows 0,012.
    qsizetype zeros = std::count_if(part.begin(), part.end(), [](const TToken& t) { return t.Text == u'0' && t.Kind == TKind::Digit; });
    out[places.front()] = Grouped(digits.rightJustified(zeros, u'0'));
  } else {
    qsizetype left = digits.size();
    for (auto slot = places.rbegin(); slot != places.rend(); ++slot) {
      bool first = std::next(slot) == places.rend();
      if (left > 0) {
        out[*slot] = first ? digits.left(left) : digits.mid(--left, 1);
        if (first) left = 0;
      } else {
        // The digits have run out: "0" still shows a zero, "?" holds the column with a space and
        // "#" shows nothing. The value zero arrives with no digits at all, so "#" alone shows it
        // as empty.
        QString p = part[*slot].Text;
        out[*slot] = p == u'0' ? QStringLiteral("0") : p == u'?' ? QStringLiteral(" ") : QString();
      }
    }
  }
  QString text;
  for (const QString& piece : out) text += piece;
  return text;
}

// The decimal placeholders: trailing zeros of "#" places vanish, of "?" places become spaces.
QString FillFraction(const TTokens& part, const QString& frac) {
  QString text;
  // keepUpTo is the place just after the last one that must show, either a "0" or a digit other
  // than zero. For "0.0##" and 1.5 the digits are "500" and keepUpTo is 1, so only the 5 is
  // written. frac must hold one digit for each placeholder.
  qsizetype digit = 0, keepUpTo = 0;
  for (const TToken& t : part)
    if (t.Kind == TKind::Digit) {
      if (t.Text == u'0' || frac[digit] != u'0') keepUpTo = digit + 1;
      ++digit;
    }
  digit = 0;
  for (const TToken& t : part) {
    if (t.Kind == TKind::Literal) text += t.Text;
    if (t.Kind != TKind::Digit) continue;
    text += digit < keepUpTo ? QString(frac[digit]) : t.Text == u'?' ? QStringLiteral(" ") : QString();
    ++digit;
  }
  return text;
}

struct TNumberShape {
  TTokens Int, Frac, Exp;  // placeholders and literals before the point, after it, after E
  bool Point = false, Thousands = false;
  // With "0.0,," the scale is 2, so 1234567 shows as 1.2.
  int Scale = 0;  // scaling commas, each dividing by 1000
  int Percent = 0;
  QString ExpSign;
  QString Prefix, Suffix;  // literals outside the placeholders
};

// Sorts the tokens by their position around the first and last digit or point; the exponent's
// digits count for the last. The caller makes sure that the section holds a digit.
TNumberShape Shape(const TTokens& tokens) {
  TNumberShape shape;
  auto firstDigit = std::find_if(tokens.begin(), tokens.end(), [](const TToken& t) { return t.Kind == TKind::Digit || t.Kind == TKind::Point; });
  auto lastDigit = std::find_if(tokens.rbegin(), tokens.rend(), [](const TToken& t) { return t.Kind == TKind::Digit || t.Kind == TKind::Point; });
  qsizetype first = firstDigit - tokens.begin(), last = tokens.rend() - lastDigit - 1;
  TTokens* into = &shape.Int;
  for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
    const TToken& t = tokens[i];
    if (t.Kind == TKind::Percent) ++shape.Percent;
    if (t.Kind == TKind::Comma && i > first) {
      // What follows decides the meaning of a comma: with a digit or point still to come it asks
      // for grouping, otherwise it scales. In both cases the comma itself is not written.
      bool digitsFollow = std::any_of(tokens.begin() + i + 1, tokens.end(), [](const TToken& n) {
        return n.Kind == TKind::Digit || n.Kind == TKind::Point;
      });
      if (!digitsFollow) ++shape.Scale;
      else if (into == &shape.Int) shape.Thousands = true;
      continue;
    }
    if (t.Kind == TKind::Point && into == &shape.Int) {
      shape.Point = true;
      into = &shape.Frac;
    } else if (t.Kind == TKind::Exponent) {
      shape.ExpSign = t.Text;
      into = &shape.Exp;
    } else if (i < first) {
      shape.Prefix += t.Text;
    } else if (i > last) {
      shape.Suffix += t.Text;
    } else if (t.Kind == TKind::Digit || t.Kind == TKind::Literal) {
      into->push_back(t);
    }
  }
  return shape;
}

QString FormatNumber(double value, const TTokens& tokens) {
  TNumberShape shape = Shape(tokens);
  // Applied before rounding, so 0.125 under "0%" becomes 12.5 and then 13%. The product can
  // overflow, hence the check after it.
  value = value * std::pow(100.0, shape.Percent) / std::pow(1000.0, shape.Scale);
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  int decimals = static_cast<int>(std::count_if(shape.Frac.begin(), shape.Frac.end(), [](const TToken& t) { return t.Kind == TKind::Digit; }));
  QString exponent;
  if (!shape.ExpSign.isEmpty()) {
    int ints = static_cast<int>(std::count_if(shape.Int.begin(), shape.Int.end(), [](const TToken& t) { return t.Kind == TKind::Digit; }));
    int step = std::max(1, ints);
    bool engineering = std::any_of(shape.Int.begin(), shape.Int.end(), [](const TToken& t) { return t.Text == u'#'; });
    // Zero is kept out because its logarithm is minus infinity.
    int power = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(value)));
    // A "#" before the point asks for exponents in multiples of the place count: 12345 under
    // "##0.0E+0" has power 4, lowered to 3, and shows 12.3E+3. Without "#" all integer places are
    // filled, so "00.0E+0" shows 12.3E+3 because 4 is lowered by 1.
    power = engineering ? static_cast<int>(std::floor(power / double(step))) * step : power - (step - 1);
    value /= std::pow(10.0, power);
    // For the very smallest values the power of ten underflows to zero and the quotient is
    // infinite.
    if (!std::isfinite(value)) return QStringLiteral("#NUM!");
    // Rounding can add a digit: 9.999 under "0.00E+00" would show 10.00, so the power goes up by
    // one and the result is 1.00E+01.
    if (RoundedDigits(value, decimals).Int.size() > (engineering ? step : std::max(1, ints))) {
      power += engineering ? step : 1;
      value /= engineering ? std::pow(10.0, step) : 10.0;
    }
    QString expDigits = QString::number(std::abs(power));
    // "E+00" pads power 4 to E+04. A plus sign is written only when the code has "E+"; a minus is
    // written under either form.
    qsizetype zeros = std::count_if(shape.Exp.begin(), shape.Exp.end(), [](const TToken& t) { return t.Text == u'0'; });
    exponent = QStringLiteral("E") + (power < 0 ? QStringLiteral("-") : shape.ExpSign == u'+' ? QStringLiteral("+") : QString()) +
               expDigits.rightJustified(zeros, u'0');
  }
  TDigits digits = RoundedDigits(value, decimals);
  QString text = shape.Prefix;
  // A code such as ".00" has no integer placeholder, yet the whole part must not be lost: 12.5
  // shows as 12.50 and 0.5 as .50.
  bool noIntSlots = std::none_of(shape.Int.begin(), shape.Int.end(), [](const TToken& t) { return t.Kind == TKind::Digit; });
  text += noIntSlots ? digits.Int : FillInteger(shape.Int, digits.Int, shape.Thousands);
  if (shape.Point) text += u'.' + FillFraction(shape.Frac, digits.Frac);
  return text + exponent + shape.Suffix;
}

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Starts with Monday because QDate numbers the days 1 for Monday to 7 for Sunday, and DatePart
// subtracts one.
const char* const DayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The initial values spell 0 January 1900, the date that serial 0 shows in the 1900 system.
struct TMoment {
  int Year = 1900, Month = 1, Day = 0, DayOfWeek = 7;
  qint64 Seconds = 0;  // of the day, with fractions in Millis
  // Counts units of the last decimal shown, not necessarily thousandths: with one decimal it holds
  // tenths.
  int Millis = 0;
  qint64 Days = 0;
};

// Rounds the entire serial to the smallest unit shown before splitting it, so a time just short of
// midnight carries into the next day instead of showing 60 seconds. The serial must not be
// negative, or the remainders would be too.
TMoment MomentOf(double serial, bool date1904, int secondDecimals) {
  TMoment m;
  double scale = std::pow(10.0, secondDecimals);
  qint64 units = std::llround(serial * 86400.0 * scale);
  qint64 perDay = static_cast<qint64>(86400 * scale);
  m.Days = units / perDay;
  qint64 rest = units % perDay;
  m.Seconds = rest / static_cast<qint64>(scale);
  m.Millis = static_cast<int>(rest % static_cast<qint64>(scale));
  QDate date;
  // The 1900 system counts a 29 February that the calendar lacks. Day 59 is 28 February counted
  // from 31 December 1899; from day 61, which is 1 March, the base moves back to 30 December.
  if (date1904) date = QDate(1904, 1, 1).addDays(m.Days);
  else if (m.Days == 0) m.DayOfWeek = 6;  // the day before the first, as the 1900 system shows it
  else if (m.Days == 60) m.Month = 2, m.Day = 29, m.DayOfWeek = 3;  // the 1900 system's 29 February
  else date = QDate(1899, 12, m.Days < 60 ? 31 : 30).addDays(m.Days);
  // Days 0 and 60 have no QDate, so the fields set by hand are the answer.
  if (!date.isValid()) return m;
  m.Year = date.year();
  m.Month = date.month();
  m.Day = date.day();
  m.DayOfWeek = date.dayOfWeek();
  return m;
}

// Whether the "m" token at i stands for minutes: after hours or before seconds.
bool IsMinutes(const TTokens& tokens, qsizetype i) {
  // Only the nearest date token on the left counts. In "yyyy-mm-dd hh:mm" the first mm follows a
  // year and the second follows hours.
  for (qsizetype j = i - 1; j >= 0; --j)
    if (tokens[j].Kind == TKind::Date || tokens[j].Kind == TKind::Elapsed)
      { if (tokens[j].Text.startsWith(u'h')) return true; break; }
  for (qsizetype j = i + 1; j < qsizetype(tokens.size()); ++j)
    if (tokens[j].Kind == TKind::Date || tokens[j].Kind == TKind::Elapsed)
      return tokens[j].Text.startsWith(u's');
  return false;
}

// Pads but does not cut, so a code of one letter still shows 13 in full.
QString Padded(qint64 value, qsizetype width) { return QString::number(value).rightJustified(width, u'0'); }

QString DatePart(const TTokens& tokens, qsizetype i, const TMoment& m, bool twelveHour) {
  const QString& code = tokens[i].Text;
  qsizetype n = code.size();
  qint64 hour = m.Seconds / 3600, minute = m.Seconds / 60 % 60, second = m.Seconds % 60;
  switch (code[0].unicode()) {
    case 'y': return n <= 2 ? Padded(m.Year % 100, 2) : Padded(m.Year, 4);
    case 'd':
      if (n <= 2) return Padded(m.Day, n);
      return n == 3 ? QString::fromLatin1(DayNames[m.DayOfWeek - 1]).left(3) : QString::fromLatin1(DayNames[m.DayOfWeek - 1]);
    case 'h':
      // Hours 0 and 12 both give 12, and 13 gives 1.
      if (twelveHour) hour = (hour + 11) % 12 + 1;
      return Padded(hour, std::min<qsizetype>(n, 2));
    case 's': return Padded(second, std::min<qsizetype>(n, 2));
    default:
      if (IsMinutes(tokens, i)) return Padded(minute, std::min<qsizetype>(n, 2));
      if (n <= 2) return Padded(m.Month, n);
      QString name = QString::fromLatin1(MonthNames[m.Month - 1]);
      // Five letters ask for the initial only, so "mmmmm" shows March as M.
      return n == 3 ? name.left(3) : n == 5 ? name.left(1) : name;
  }
}

QString FormatDate(double serial, const TTokens& tokens, bool date1904) {
  // Before the first day or after the last (31 December 9999) no date can be shown.
  if (serial < 0 || serial >= 2958466) return QStringLiteral("########");
  auto point = std::find_if(tokens.begin(), tokens.end(), [](const TToken& t) { return t.Kind == TKind::Point; });
  int secondDecimals = 0;
  // Placeholders directly after the point are decimals of the second. The point in "dd.mm.yyyy"
  // has none and stays an ordinary separator.
  for (auto it = point == tokens.end() ? point : point + 1; it != tokens.end() && it->Kind == TKind::Digit; ++it) ++secondDecimals;
  // Precision ends at milliseconds: "ss.0000" shows three decimals, and the loop that writes them
  // skips the spare placeholder.
  secondDecimals = std::min(secondDecimals, 3);
  TMoment m = MomentOf(serial, date1904, secondDecimals);
  bool twelveHour = Has(tokens, TKind::AmPm);
  QString text;
  for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
    const TToken& t = tokens[i];
    switch (t.Kind) {
      case TKind::Date: text += DatePart(tokens, i, m, twelveHour); break;
      case TKind::Elapsed: {
        // Whole days are included, so serial 1.5 under "[h]:mm" shows 36:00.
        qint64 total = m.Days * 86400 + m.Seconds;
        qint64 value = t.Text[0] == u'h' ? total / 3600 : t.Text[0] == u'm' ? total / 60 : total;
        text += Padded(value, t.Text.size());
        break;
      }
      case TKind::AmPm: {
        bool pm = m.Seconds >= 12 * 3600;
        text += t.Text.size() == 5 ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : (pm ? QStringLiteral("P") : QStringLiteral("A"));
        break;
      }
      case TKind::Point:
        if (secondDecimals > 0) {
          text += u'.' + Padded(m.Millis, secondDecimals);
          while (i + 1 < qsizetype(tokens.size()) && tokens[i + 1].Kind == TKind::Digit) ++i;
        } else {
          text += t.Text;
        }
        break;
      case TKind::Digit: case TKind::Literal: case TKind::Comma: case TKind::Percent: text += t.Text; break;
      default: break;
    }
  }
  return text;
}

// Without a digit placeholder there is nothing to fill, so the tokens are written as text and the
// number appears only where General or "@" stands. An empty section gives an empty text, which is
// how "0;;" hides negative numbers and zero.
QString FormatSection(double value, const TTokens& tokens) {
  if (Has(tokens, TKind::General) || !Has(tokens, TKind::Digit)) {
    QString text;
    for (const TToken& t : tokens)
      text += t.Kind == TKind::General ? XlsxGeneralNumber(value) : t.Kind == TKind::TextAt ? XlsxGeneralNumber(value) : t.Text;
    return text;
  }
  return FormatNumber(value, tokens);
}

}  // namespace

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows 0.3; the upper case turns 1e+20
// into 1E+20.
QString XlsxGeneralNumber(double value) {
  return QString::number(value, 'g', 15).toUpper();
}

namespace {

// Whether a literal written after the digits is a currency's: named so by a bracket, or made
// of currency signs only (€, $, ¥, ...), quoted, escaped or as they stand.
bool IsCurrencyLiteral(const TToken& token) {
  // The bracket matters for symbols made of letters: kr passes from [$kr-414] but not from a
  // quoted "kr".
  const QString text = token.Text.trimmed();
  return !text.isEmpty() &&
         (token.Currency || std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.category() == QChar::Symbol_Currency;
          }));
}

// One token of a plain number section taken into its shape; false for what no plain number has.
bool TakeShapeToken(const TToken& token, bool& digits, bool& point, TXlsxNumberShape& shape) {
  // On false the shape may be half filled, so the caller must drop it.
  switch (token.Kind) {
    case TKind::Digit:
      // The space that "?" pads with has no counterpart in the shape.
      if (token.Text == u'?') return false;
      digits = true;
      if (point) ++shape.Decimals;
      return true;
    case TKind::Point: point = true; return true;
    // Grouping is accepted only between integer digits, not before the first one or after the
    // point.
    case TKind::Comma: shape.Thousands = true; return digits && !point;
    case TKind::Percent: shape.Percent = true; return true;
    case TKind::Literal:
      // Blank literals are dropped on either side of the number, so "0 €" and "0€" give the same
      // shape.
      if (token.Text.trimmed().isEmpty()) return true;
      if (!digits) {
        shape.Prefix += token.Text;
        return true;
      }
      // One currency after the number, nothing else.
      if (!shape.Suffix.isEmpty() || !IsCurrencyLiteral(token)) return false;
      shape.Suffix = token.Text.trimmed();
      return true;
    default: return false;
  }
}

}  // namespace

std::optional<TXlsxNumberShape> XlsxNumberShape(const QString& code) {
  TXlsxNumberShape shape;
  bool digits = false, point = false;
  const TTokens tokens = Tokenize(SplitSections(code).first());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!TakeShapeToken(tokens[i], digits, point, shape)) return std::nullopt;
    // Nothing of the number comes after its currency.
    if (!shape.Suffix.isEmpty() && tokens[i].Kind != TKind::Literal) return std::nullopt;
    // A comma that ends the digits scales the number by a thousand.
    if (tokens[i].Kind == TKind::Comma && (i + 1 == tokens.size() || tokens[i + 1].Kind != TKind::Digit))
      return std::nullopt;
  }
  // Text alone, or an empty code, is not a number format.
  if (!digits) return std::nullopt;
  shape.Prefix = shape.Prefix.trimmed();
  return shape;
}

QString FormatXlsxNumber(double value, const QString& code, bool date1904) {
  QStringList sections = SplitSections(code);
  // A section for text must not be picked for a number. It is the fourth, or a third one holding
  // "@", in which case zero falls back to the first section.
  if (sections.size() > 3 || (sections.size() == 3 && sections[2].contains(u'@'))) sections.removeLast();
  qsizetype index = 0;
  // With two sections zero uses the first; only a third section gives it a format of its own.
  if (value < 0 && sections.size() >= 2) index = 1;
  else if (value == 0 && sections.size() >= 3) index = 2;
  TTokens tokens = Tokenize(sections[index]);
  // Dates get the signed value, because FormatDate has to recognise a negative serial to refuse
  // it.
  if (IsDateSection(tokens)) return FormatDate(value, tokens, date1904);
  // A section of its own for negative numbers shows no minus sign unless it writes one.
  QString text = FormatSection(std::fabs(value), tokens);
  // -5 shows as -5 under "0" but as (5) under "0;(0)", where the second section marks the sign
  // itself.
  return value < 0 && index == 0 ? u'-' + text : text;
}

QString XlsxDisplayText(const TXlsxCell& cell, const QString& code, bool date1904) {
  switch (cell.Type) {
    case TXlsxValueType::Number: return FormatXlsxNumber(cell.Number, code, date1904);
    case TXlsxValueType::Boolean: return cell.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TXlsxValueType::Text: {
      QStringList sections = SplitSections(code);
      // Text uses the fourth section, or the only section when that one holds "@"; under any other
      // code the cell's text is shown unchanged.
      QString textSection = sections.size() >= 4 ? sections[3] : sections.size() == 1 && sections[0].contains(u'@') ? sections[0] : QString();
      if (textSection.isEmpty()) return cell.Text;
      QString text;
      // Each "@" is replaced by the cell's text and the other tokens are copied, so digit
      // placeholders here are plain characters.
      for (const TToken& t : Tokenize(textSection)) text += t.Kind == TKind::TextAt ? cell.Text : t.Text;
      return text;
    }
    default: return cell.Text;
  }
}

}  // namespace qel
