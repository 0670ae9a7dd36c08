// The built-in functions of the formula evaluator. Each answers 0 for arguments outside its
// domain instead of failing, and reads text that is no number as 0 wherever a number or an
// integer is required (TEXT, FLOATTOSTR, INTTOSTR, the counts and start positions of the text
// functions included). Only MOD and LCM raise (an integer division by zero).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>

#include "foundation/QelExpr.h"
#include "foundation/QelExprValues.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

namespace qel::expr {

namespace {

using Args = std::span<const Variant>;
using Reals = std::span<const double>;

double Num(Args args, size_t i) { return ArgumentNumber(args[i]); }
int64_t Int(Args args, size_t i) { return ArgumentInteger(args[i]); }
AnsiString Text(Args args, size_t i) { return args[i].ToAnsiString(); }

bool InRange(double x, double low, double high) { return x >= low && x <= high; }

// An integer result: 32-bit where it fits (as the classic functions answer), else a real
// instead of a wrapped value.
Variant IntegerResult(double value) {
  if (value >= INT_MIN && value <= INT_MAX) return Variant(static_cast<int64_t>(value));
  return Variant(value);
}

// The whole part of x, held within a range where every loop over it ends early anyway.
int64_t ClampedInteger(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int64_t>(std::clamp(std::trunc(x), -1e15, 1e15));
}

// ---- math ------------------------------------------------------------------------------------

double Combination(int64_t n, int64_t k) {
  if (k >= 0 && k <= n) {
    // C(n, k) built up as C(n-m+i, i): every step is a whole number, exact while it fits.
    const int64_t m = std::min(k, n - k);
    double result = 1;
    for (int64_t i = 1; i <= m && std::isfinite(result); ++i) {
      result = result * static_cast<double>(n - m + i) / static_cast<double>(i);
    }
    return result;
  }
  // Outside 0..n one of the lower factorials is 1 (factorials below 2 are 1), so the result is
  // n! / j! for the larger j: 1 / ((n+1) * ... * j).
  const int64_t j = k > n ? k : n - k;
  double result = 1;
  for (int64_t i = std::max<int64_t>(n, 1) + 1; i <= j && result != 0; ++i) {
    result /= static_cast<double>(i);
  }
  return result;
}

// Euclid on whole numbers held exactly as doubles (fmod is exact); a and b must be finite, since
// fmod of an infinity is NaN and the loop would never reach 0.
double GreatestCommonDivisor(double a, double b) {
  while (b != 0) {
    const double remainder = std::fmod(a, b);
    a = b;
    b = remainder;
  }
  return a;
}

// The largest whole number that divides the whole part of every argument. Equal arguments
// answer the whole part of the first; any argument below 1, infinite or NaN answers 0.
Variant Gcd(Args args) {
  double result = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const double x = Num(args, i);
    if (!(x >= 1 && std::isfinite(x))) return 0.0;
    result = GreatestCommonDivisor(std::trunc(x), result);
  }
  return result;
}

// The least common multiple of the whole parts, with the sign of the first. An infinite or NaN
// argument answers 0; a multiple beyond the double range answers an infinity.
Variant Lcm(Args args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::trunc(Num(args, i)) == 0) throw EDivByZero(QStringLiteral("Division by zero"));
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (!std::isfinite(Num(args, i))) return 0.0;
  }
  const double first = std::trunc(Num(args, 0));
  double result = std::fabs(first);
  for (size_t i = 1; i < args.size() && result != 0 && std::isfinite(result); ++i) {
    const double x = std::fabs(std::trunc(Num(args, i)));
    result = result / GreatestCommonDivisor(result, x) * x;
  }
  return first < 0 ? -result : result;
}

Variant Mod(Args args) {
  const double b = std::trunc(Num(args, 1));
  if (b == 0) throw EDivByZero(QStringLiteral("Division by zero"));
  return std::fmod(std::trunc(Num(args, 0)), b);
}

// Factorial-like products of 32-bit results that go on as reals where 32 bits end.
Variant Fact(Args args) { return IntegerResult(FactorialOf(ClampedInteger(Num(args, 0)))); }

Variant FactDouble(Args args) {
  const int64_t n = std::min<int64_t>(ClampedInteger(Num(args, 0)), 400);  // 301!! is INF
  double result = 1;
  for (int64_t i = n; i >= 2; i -= 2) result *= static_cast<double>(i);
  return IntegerResult(result);
}

Variant Log(Args args) {
  const long double x = Num(args, 0);
  if (x <= 0) return 0.0;
  if (args.size() < 2) return static_cast<double>(std::log10(x));
  const long double base = Num(args, 1);
  if (base <= 0 || base == 1) return 0.0;
  return static_cast<double>(std::log(x) / std::log(base));
}

// A random whole number lo + r with 0 <= r < limit - lo.
Variant RandomFrom(double lo, double limit) {
  const double range = limit - lo;
  if (!(range > 0)) return IntegerResult(lo);
  const double r =
      range <= INT_MAX ? Random(static_cast<int>(range)) : std::floor(Random() * range);
  return IntegerResult(lo + r);
}

Variant RandBetween(Args args) {
  const double a = Num(args, 0);
  const double b = Num(args, 1);
  return RandomFrom(std::trunc(std::min(a, b)), std::trunc(std::max(a, b) + 1));
}

Variant Sum(Args args) {
  Variant sum(0);
  for (size_t i = 0; i < args.size(); ++i) sum += Variant(Num(args, i));
  return sum;
}

// The variant sum above starts from the integer 0, which the first real turns into 0.0 + x.
double RealSum(Reals args) {
  double sum = 0;
  for (const double x : args) sum += x;
  return sum;
}

template <const double& (*Pick)(const double&, const double&)>
Variant Extreme(Args args) {
  double result = Num(args, 0);
  for (size_t i = 1; i < args.size(); ++i) result = Pick(result, Num(args, i));
  return result;
}

template <const double& (*Pick)(const double&, const double&)>
double RealExtreme(Reals args) {
  double result = args[0];
  for (size_t i = 1; i < args.size(); ++i) result = Pick(result, args[i]);
  return result;
}

// ---- text ------------------------------------------------------------------------------------
// Texts are ANSI bytes. Where a byte range cuts a double-byte character, the half that is left
// becomes "?" so that the result is still valid text.

bool IsSecondByte(const AnsiString& text, qsizetype index) {
  qsizetype i = 0;
  while (i < index) i += (IsAnsiLeadByte(text[i]) && i + 1 < text.size()) ? 2 : 1;
  return i > index;
}

// `count` bytes from the 1-based byte position `start`; a start below 1 counts from 1.
AnsiString CopyBytes(const AnsiString& text, int64_t start, int64_t count) {
  const qsizetype from = static_cast<qsizetype>(std::max<int64_t>(start, 1)) - 1;
  if (count <= 0 || from >= text.size()) return {};
  const qsizetype to = std::min<qsizetype>(text.size(), from + std::min<int64_t>(count, text.size()));
  AnsiString result = text.mid(from, to - from);
  if (IsSecondByte(text, from)) result[0] = '?';
  if (to < text.size() && IsSecondByte(text, to)) result[result.size() - 1] = '?';
  return result;
}

Variant Left(Args args) { return CopyBytes(Text(args, 0), 1, Int(args, 1)); }

Variant Right(Args args) {
  const AnsiString text = Text(args, 0);
  const int64_t count = Int(args, 1);
  return CopyBytes(text, text.size() - count + 1, count);
}

Variant Mid(Args args) {
  return CopyBytes(Text(args, 0), Int(args, 1), Int(args, 2));
}

// 1-based character position of `sub` in `text` from character `start`; 0 when absent, when
// `sub` is empty or when `start` lies outside the text.
Variant Position(const AnsiString& sub, const AnsiString& text, Args args) {
  const WideString needle = AnsiToWide(sub);
  const WideString haystack = AnsiToWide(text);
  const int64_t start = args.size() > 2 ? Int(args, 2) : 1;
  if (needle.isEmpty() || start < 1 || start > haystack.size()) return Variant(0);
  return Variant(haystack.indexOf(needle, start - 1, Qt::CaseSensitive) + 1);
}

Variant Find(Args args) { return Position(Text(args, 0), Text(args, 1), args); }

Variant Search(Args args) {
  return Position(AnsiUpperCase(Text(args, 0)), AnsiUpperCase(Text(args, 1)), args);
}

Variant Trim(Args args) {
  const AnsiString text = Text(args, 0);
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.mid(first, last - first);
}

Variant FloatText(Args args) { return WideToAnsi(FloatToStr(Num(args, 0))); }

Variant Concatenate(Args args) {
  AnsiString result;
  for (size_t i = 0; i < args.size(); ++i) result += Text(args, i);
  return result;
}

// ---- the table -------------------------------------------------------------------------------

using Builtin = TBuiltin;

constexpr double kPi = std::numbers::pi;

#define QEL_MATH1(expr) [](Args args) -> Variant { const double x = Num(args, 0); return expr; }
// A function of one real that answers a real: the expression serves both versions.
#define QEL_REAL1(name, expr)                                                                 \
  Builtin {                                                                                   \
    name, 1, [](Args args) -> Variant { const double x = Num(args, 0); return (expr); },      \
        [](Reals args) -> double { const double x = args[0]; return (expr); }                 \
  }
#define QEL_REAL2(name, expr)                                                                 \
  Builtin {                                                                                   \
    name, 2, [](Args args) -> Variant { const double x = Num(args, 0), y = Num(args, 1); return (expr); }, \
        [](Reals args) -> double { const double x = args[0], y = args[1]; return (expr); }    \
  }

constexpr std::array kBuiltins = {
    QEL_REAL1("ABS", std::fabs(x)),
    QEL_REAL1("ACOS", InRange(x, -1, 1) ? std::acos(x) : 0.0),
    QEL_REAL1("ACOSH", x < 1 ? 0.0 : std::acosh(x)),
    QEL_REAL1("ASIN", InRange(x, -1, 1) ? std::asin(x) : 0.0),
    QEL_REAL1("ASINH", std::asinh(x)),
    QEL_REAL1("ATAN", std::atan(x)),
    QEL_REAL2("ATAN2", std::atan2(x, y)),
    QEL_REAL1("ATANH", InRange(x, -1, 1) ? std::atanh(x) : 0.0),
    Builtin{"AVG", 1,
            [](Args args) -> Variant {
              return Sum(args).ToDouble() / static_cast<double>(args.size());
            },
            [](Reals args) { return RealSum(args) / static_cast<double>(args.size()); }},
    Builtin{"CEILING", 1,
            QEL_MATH1(std::fabs(x) < INT_MAX ? IntegerResult(std::ceil(x)) : Variant(0.0))},
    Builtin{"COMBIN", 2,
            [](Args args) -> Variant {
              return Combination(ClampedInteger(Num(args, 0)), ClampedInteger(Num(args, 1)));
            }},
    Builtin{"CONCATENATE", 1, Concatenate},
    Builtin{"COPY", 3, Mid},
    QEL_REAL1("COS", InRange(x, -9e18, 9e18) ? std::cos(x) : 0.0),
    QEL_REAL1("COSH", InRange(x, -11356, 11356) ? std::cosh(x) : 0.0),
    QEL_REAL1("DEGREES", x * 180 / kPi),
    QEL_REAL1("EXP", InRange(x, -11356, 11356) ? std::exp(x) : 0.0),
    Builtin{"FACT", 1, Fact},
    Builtin{"FACTDOUBLE", 1, FactDouble},
    Builtin{"FIND", 2, Find},
    Builtin{"FLOATTOSTR", 1, FloatText},
    Builtin{"FLOOR", 1,
            QEL_MATH1(std::fabs(x) <= INT_MAX ? IntegerResult(std::floor(x)) : Variant(0.0))},
    QEL_REAL1("FRAC", x - std::trunc(x)),
    Builtin{"GCD", 1, Gcd},
    QEL_REAL1("INT", std::trunc(x)),
    Builtin{"INTTOSTR", 1,
            [](Args args) -> Variant { return WideToAnsi(IntToStr(Int(args, 0))); }},
    Builtin{"LCM", 1, Lcm},
    Builtin{"LEFT", 2, Left},
    Builtin{"LEN", 1, [](Args args) -> Variant { return Variant(Text(args, 0).size()); }},
    Builtin{"LENGTH", 1, [](Args args) -> Variant { return Variant(Text(args, 0).size()); }},
    QEL_REAL1("LN", x <= 0 ? 0.0 : std::log(x)),
    Builtin{"LOG", 1, Log},
    QEL_REAL1("LOG10", x <= 0 ? 0.0 : std::log10(x)),
    Builtin{"LOWER", 1, [](Args args) -> Variant { return AnsiLowerCase(Text(args, 0)); }},
    Builtin{"MAX", 1, Extreme<std::max<double>>, RealExtreme<std::max<double>>},
    Builtin{"MID", 3, Mid},
    Builtin{"MIN", 1, Extreme<std::min<double>>, RealExtreme<std::min<double>>},
    Builtin{"MOD", 2, Mod},
    Builtin{"PI", 0, [](Args) -> Variant { return kPi; }, [](Reals) { return kPi; }},
    Builtin{"POS", 2, Find},
    QEL_REAL2("POWER", std::pow(x, y)),
    QEL_REAL1("RADIANS", x * kPi / 180),
    Builtin{"RAND", 1, QEL_MATH1(RandomFrom(0, std::trunc(x + 1)))},
    Builtin{"RANDBETWEEN", 2, RandBetween},
    Builtin{"RIGHT", 2, Right},
    QEL_REAL1("ROUND", InRange(x, -1e9, 1e9) ? RoundFirstDecimal(x) : 0.0),
    Builtin{"SEARCH", 2, Search},
    QEL_REAL1("SIN", InRange(x, -9e18, 9e18) ? std::sin(x) : 0.0),
    QEL_REAL1("SINH", InRange(x, -11356, 11356) ? std::sinh(x) : 0.0),
    QEL_REAL1("SQR", x * x),  // every double lies within the classic +-1E2466
    QEL_REAL1("SQRT", x < 0 ? 0.0 : std::sqrt(x)),
    QEL_REAL1("STRTOFLOAT", x),
    Builtin{"STRTOINT", 1,
            [](Args args) -> Variant { return Variant(StrToIntDef(args[0].ToString(), 0)); }},
    Builtin{"SUM", 1, Sum, RealSum},
    QEL_REAL1("TAN", std::tan(x)),
    QEL_REAL1("TANH", std::tanh(x)),
    Builtin{"TEXT", 1, FloatText},
    Builtin{"TRIM", 1, Trim},
    QEL_REAL1("TRUNC", InRange(x, -1e9, 1e9) ? std::trunc(x) : 0.0),
    Builtin{"UPPER", 1, [](Args args) -> Variant { return AnsiUpperCase(Text(args, 0)); }},
    QEL_REAL1("VALUE", x),
};

#undef QEL_MATH1
#undef QEL_REAL1
#undef QEL_REAL2

constexpr bool NameLess(const Builtin& a, const Builtin& b) { return a.name < b.name; }
static_assert(std::ranges::is_sorted(kBuiltins, NameLess), "keep the table in name order");

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares a name as written (any case) with a table name (upper case).
int CompareName(std::string_view written, std::string_view upper) {
  const size_t common = std::min(written.size(), upper.size());
  for (size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(AsciiUpper(written[i]));
    const auto b = static_cast<unsigned char>(upper[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return written.size() == upper.size() ? 0 : (written.size() < upper.size() ? -1 : 1);
}

}  // namespace

const TBuiltin* FindBuiltin(std::string_view name, size_t argCount) {
  const auto it = std::lower_bound(
      kBuiltins.begin(), kBuiltins.end(), name,
      [](const Builtin& entry, std::string_view key) { return CompareName(key, entry.name) > 0; });
  if (it == kBuiltins.end() || CompareName(name, it->name) != 0) return nullptr;
  return argCount < it->minArgs ? nullptr : &*it;
}

std::vector<std::string_view> BuiltinNames() {
  std::vector<std::string_view> names;
  for (const Builtin& entry : kBuiltins) names.push_back(entry.name);
  return names;
}

}  // namespace qel::expr
