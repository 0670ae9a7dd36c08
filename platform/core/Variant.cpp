/*
 * Builds and destroys the union member that type_ names, converts between kinds, and does
 * arithmetic and comparison. Tag and live member must change together, because copying, moving and
 * destruction all pick the member by the tag. The operators funnel into Arithmetic and Compare,
 * which settle arrays, Null and text pairs first and then choose one number family for both sides.
 * Operands reach that family through the public conversions, so text that is no number raises the
 * same error there as in a direct conversion.
 */
#include "platform/core/Variant.h"

#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

namespace qel {

// Both text kinds share one name, so a cast error does not tell wide text from ANSI text.
QString VarTypeName(TVarType type) {
  switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr:
    case varString: return QStringLiteral("String");
    case varBoolean: return QStringLiteral("Boolean");
    case varInt64: return QStringLiteral("Int64");
    case varArray: return QStringLiteral("Array");
  }
  return QStringLiteral("Unknown");
}

Variant Variant::Null() { return OfType(varNull); }

Variant Variant::FromDateTime(TDateTime value) {
  Variant v = OfType(varDate);
  v.value_.plain.real = value;
  return v;
}

Variant Variant::Array(std::vector<Variant> items) {
  // The vector goes to the heap before any Variant carries the varArray tag. If the allocation
  // throws, no destructor runs on a pointer that was never built.
  Items_ shared = std::make_shared<const std::vector<Variant>>(std::move(items));
  Variant v = OfType(varArray);
  // The shared pointer must be constructed in place, since the storage so far holds only the plain
  // member. Later copies share this one constant vector.
  new (&v.value_.items) Items_(std::move(shared));
  return v;
}

// Values above 9223372036854775807 do not fit varInt64 and become a Double, which keeps 53
// significant bits.
Variant Variant::FromUnsigned(uint64_t value) {
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return Variant(static_cast<double>(value));
  }
  return FromInteger(static_cast<int64_t>(value));
}

// Expects type_ to equal other.type_ already and to be an owning kind, with no owning member alive
// in value_. The default case is varArray, where only the pointer is copied.
void Variant::CopyOwned(const Variant& other) {
  switch (type_) {
    case varOleStr: new (&value_.wide) WideString(other.value_.wide); break;
    case varString: new (&value_.ansi) AnsiString(other.value_.ansi); break;
    default: new (&value_.items) Items_(other.value_.items); break;
  }
}

// The source keeps its tag and a moved-from member, so its own destructor still has a valid object
// to destroy.
void Variant::MoveOwned(Variant&& other) noexcept {
  switch (type_) {
    case varOleStr: new (&value_.wide) WideString(std::move(other.value_.wide)); break;
    case varString: new (&value_.ansi) AnsiString(std::move(other.value_.ansi)); break;
    default: new (&value_.items) Items_(std::move(other.value_.items)); break;
  }
}

// Leaves type_ as it was. Outside the destructor the caller must build a new member or change the
// tag at once, or the same member would be destroyed twice.
void Variant::ReleaseOwned() noexcept {
  switch (type_) {
    case varOleStr: value_.wide.~WideString(); break;
    case varString: value_.ansi.~AnsiString(); break;
    default: value_.items.~Items_(); break;
  }
}

Variant& Variant::AssignOwned(Variant&& other) noexcept {
  if (this == &other) return *this;
  Variant taken(std::move(other));  // first, since other may be one of this value's items
  if (Owns(type_)) ReleaseOwned();
  // ReleaseOwned picked its member by the old tag and MoveOwned picks by the new one, so the tag
  // has to change between the two.
  type_ = taken.type_;
  if (Owns(type_)) {
    MoveOwned(std::move(taken));
  } else {
    value_.plain = taken.value_.plain;
  }
  return *this;
}

void Variant::RaiseCast(TVarType target) const {
  throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                          .arg(VarTypeName(type_), VarTypeName(target)));
}

bool Variant::IsNumeric() const {
  return type_ == varInt64 || type_ == varDouble || type_ == varCurrency || type_ == varBoolean;
}

// The reference stays valid only while some variant still shares this vector.
const std::vector<Variant>& Variant::Items() const {
  if (type_ != varArray) RaiseCast(varArray);
  return *value_.items;
}

// ---------------------------------------------------------------------------------------------
// Conversions.

double Variant::ConvertToDouble() const {
  switch (type_) {
    case varEmpty: return 0;
    case varInt64: return static_cast<double>(value_.plain.integer);
    case varDouble:
    case varDate: return value_.plain.real;
    case varCurrency: return Currency::FromScaled(value_.plain.integer).ToDouble();
    case varBoolean: return value_.plain.boolean ? -1 : 0;
    case varOleStr:
    case varString: {
      double value = 0;
      if (TextToFloat(ToString(), value)) return value;
      break;
    }
    default: break;
  }
  RaiseCast(varDouble);
}

int64_t Variant::ToInt64() const {
  switch (type_) {
    case varInt64: return value_.plain.integer;
    case varCurrency: {
      // Banker's rounding of the ten-thousandths to whole units.
      const int64_t scaled = value_.plain.integer;
      // Division truncates toward zero, so rest has the sign of scaled and at most one adjustment
      // applies. 25000 gives 2 rest 5000 and stays 2 (even); 35000 gives 3 rest 5000 and becomes
      // 4; -35000 becomes -4.
      int64_t units = scaled / Currency::Scale;
      const int64_t rest = scaled % Currency::Scale;
      const int64_t half = Currency::Scale / 2;
      if (rest > half || (rest == half && units % 2 != 0)) ++units;
      if (rest < -half || (rest == -half && units % 2 != 0)) --units;
      return units;
    }
    case varOleStr:
    case varString: {
      int integer = 0;
      // Text that does not read as an int gets a second chance below as a real, rounded half to
      // even.
      if (TryStrToInt(ToString(), integer)) return integer;
      break;
    }
    default: break;
  }
  if (type_ == varNull || type_ == varArray) RaiseCast(varInt64);
  try {
    return Round(ToDouble());
  } catch (const EQelError&) {
    RaiseCast(varInt64);
  }
}

int Variant::ToInteger() const {
  const int64_t value = ToInt64();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    // No type tag stands for a 32-bit integer, so the message spells the name out instead of using
    // RaiseCast.
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (Integer)")
                            .arg(VarTypeName(type_)));
  }
  return static_cast<int>(value);
}

Currency Variant::ToCurrency() const {
  try {
    switch (type_) {
      case varCurrency: return Currency::FromScaled(value_.plain.integer);
      case varInt64: {
        const int64_t value = value_.plain.integer;
        // Tested before multiplying, because signed overflow is undefined. The largest whole
        // amount that passes is 922337203685477.
        if (value > std::numeric_limits<int64_t>::max() / Currency::Scale ||
            value < std::numeric_limits<int64_t>::min() / Currency::Scale) {
          RaiseCast(varCurrency);
        }
        return Currency::FromScaled(value * Currency::Scale);
      }
      case varOleStr:
      case varString: {
        Currency value;
        if (TryStrToCurr(ToString(), value)) return value;
        RaiseCast(varCurrency);
      }
      default: return Currency::FromDouble(ToDouble());
    }
  } catch (const EMathError&) {
    RaiseCast(varCurrency);
  }
}

bool Variant::ToBoolean() const {
  if (IsText()) {
    // The two words are tried before the number, with blanks trimmed, so " true " reads as True.
    const QString text = Trim(ToString());
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    double value = 0;
    if (TextToFloat(text, value)) return value != 0;
    RaiseCast(varBoolean);
  }
  if (type_ == varBoolean) return value_.plain.boolean;
  if (type_ == varNull || type_ == varArray) RaiseCast(varBoolean);
  return ToDouble() != 0;
}

TDateTime Variant::ToDateTime() const {
  // Text goes to the date parser alone and is not tried as a day count. Other values are day
  // counts: the integer 2 is 1900-01-01.
  if (IsText()) {
    TDateTime value = 0;
    if (TryStrToDateTime(ToString(), value)) return value;
    RaiseCast(varDate);
  }
  if (type_ == varNull || type_ == varArray) RaiseCast(varDate);
  return ToDouble();
}

WideString Variant::ToString() const {
  switch (type_) {
    case varEmpty:
    case varNull: return {};
    case varInt64: return IntToStr(value_.plain.integer);
    case varDouble: return FloatToStr(value_.plain.real);
    case varCurrency: return CurrToStr(Currency::FromScaled(value_.plain.integer));
    case varDate: return DateTimeToStr(value_.plain.real);
    case varBoolean: return value_.plain.boolean ? QStringLiteral("True") : QStringLiteral("False");
    case varOleStr: return value_.wide;
    case varString: return AnsiToWide(value_.ansi);
    case varArray: break;
  }
  RaiseCast(varOleStr);
}

AnsiString Variant::ToAnsiString() const {
  // ANSI text is returned as stored, without a round trip through wide text.
  if (type_ == varString) return value_.ansi;
  return WideToAnsi(ToString());
}

// ---------------------------------------------------------------------------------------------
// Arithmetic.

namespace {

enum class Op { Add, Subtract, Multiply, Divide };

// The numeric family a value takes part in arithmetic as.
enum class Family { Integer, Currency, Real, Date };

// Text falls under Real, so adding the text "3" to 1 gives the Double 4, while Empty counts as the
// integer 0. Null and arrays must be dealt with before the call.
Family FamilyOf(const Variant& v) {
  switch (v.VarType()) {
    case varEmpty:
    case varBoolean:
    case varInt64: return Family::Integer;
    case varCurrency: return Family::Currency;
    case varDate: return Family::Date;
    default: return Family::Real;
  }
}

[[noreturn]] void RaiseInvalidOperation() {
  throw EVariantError(QStringLiteral("Invalid variant operation"));
}

Variant IntegerResult(Op op, int64_t a, int64_t b) {
  int64_t result = 0;
  bool overflow = false;
  switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(a, b, &result); break;
    case Op::Subtract: overflow = __builtin_sub_overflow(a, b, &result); break;
    case Op::Multiply: overflow = __builtin_mul_overflow(a, b, &result); break;
    // Marking the quotient as an overflow sends it down the real path below: 7 / 2 is 3.5 and 6 /
    // 2 is the Double 3.
    case Op::Divide: overflow = true; break;  // a quotient is always real
  }
  if (!overflow) return Variant(result);
  const double x = static_cast<double>(a);
  const double y = static_cast<double>(b);
  switch (op) {
    case Op::Add: return Variant(x + y);
    case Op::Subtract: return Variant(x - y);
    case Op::Multiply: return Variant(x * y);
    case Op::Divide: break;
  }
  if (b == 0) throw EZeroDivide(QStringLiteral("Division by zero"));
  return Variant(x / y);
}

double RealResult(Op op, double a, double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: break;
  }
  if (b == 0) throw EZeroDivide(QStringLiteral("Division by zero"));
  return a / b;
}

// Unlike IntegerResult, nothing widens to a Double here; a sum or product beyond the range raises
// from Currency itself.
Currency CurrencyResult(Op op, Currency a, Currency b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: break;
  }
  return a / b;
}

Variant Concatenate(const Variant& a, const Variant& b) {
  if (a.VarType() == varString && b.VarType() == varString) {
    return Variant(a.ToAnsiString() + b.ToAnsiString());
  }
  return Variant(a.ToString() + b.ToString());
}

Variant Arithmetic(Op op, const Variant& a, const Variant& b) {
  // The order of these tests sets the rules: an array raises even beside Null, and Null beside
  // text gives Null instead of joining.
  if (a.IsArray() || b.IsArray()) RaiseInvalidOperation();
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  if (op == Op::Add && a.IsText() && b.IsText()) return Concatenate(a, b);
  const Family fa = FamilyOf(a);
  const Family fb = FamilyOf(b);
  if (fa == Family::Date || fb == Family::Date) {
    const double value = RealResult(op, a.ToDouble(), b.ToDouble());
    // Adding to a date, or subtracting across a date and a number, keeps a date. Date minus date
    // is a plain count, 45000.5 - 44999 = 1.5, and products and quotients are plain reals too.
    const bool moved = (op == Op::Add || op == Op::Subtract) && !(fa == fb && op == Op::Subtract);
    return moved ? Variant::FromDateTime(value) : Variant(value);
  }
  if (fa == Family::Real || fb == Family::Real) return Variant(RealResult(op, a.ToDouble(), b.ToDouble()));
  if (fa == Family::Currency || fb == Family::Currency) {
    return Variant(CurrencyResult(op, a.ToCurrency(), b.ToCurrency()));
  }
  // Only Empty, Boolean and Int64 are left here, so True + True is -2.
  return IntegerResult(op, a.ToInt64(), b.ToInt64());
}

template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// -1, 0 or 1; 2 when Null makes the pair unordered.
int Compare(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) RaiseInvalidOperation();
  // The answer 2 matches none of the values the operators test for, so ==, < and <= are all false
  // for Null beside anything else.
  if (a.IsNull() || b.IsNull()) return (a.IsNull() && b.IsNull()) ? 0 : 2;
  // Empty sides with text as "", but beside a number it takes the numeric path, so it equals both
  // "" and 0.
  const bool textA = a.IsText() || a.IsEmpty();
  const bool textB = b.IsText() || b.IsEmpty();
  if (textA && textB) {
    if (a.VarType() == varString && b.VarType() == varString) {
      return Order(a.ToAnsiString(), b.ToAnsiString());
    }
    // QString may answer any negative or positive number, while operator< tests for exactly -1.
    const int result = a.ToString().compare(b.ToString());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
  }
  const Family fa = FamilyOf(a);
  const Family fb = FamilyOf(b);
  // Compared as integers because doubles merge neighbours beyond 2^53, such as 9007199254740992
  // and 9007199254740993.
  if (fa == Family::Integer && fb == Family::Integer) return Order(a.ToInt64(), b.ToInt64());
  if ((fa == Family::Currency || fa == Family::Integer) &&
      (fb == Family::Currency || fb == Family::Integer)) {
    return Order(a.ToCurrency(), b.ToCurrency());
  }
  return Order(a.ToDouble(), b.ToDouble());
}

}  // namespace

// Computed as 0 - value, so True gives 1, a date stays a date, and the lowest Int64 overflows into
// a Double.
Variant Variant::operator-() const {
  if (type_ == varNull) return *this;
  return Arithmetic(Op::Subtract, Variant(0), *this);
}

Variant operator+(const Variant& a, const Variant& b) { return Arithmetic(Op::Add, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Arithmetic(Op::Subtract, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Arithmetic(Op::Multiply, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return Arithmetic(Op::Divide, a, b); }

bool operator==(const Variant& a, const Variant& b) { return Compare(a, b) == 0; }
bool operator<(const Variant& a, const Variant& b) { return Compare(a, b) == -1; }
// Not written as !(b < a), which would be true for a Null pair that has no order.
bool operator<=(const Variant& a, const Variant& b) {
  const int order = Compare(a, b);
  return order == -1 || order == 0;
}

}  // namespace qel
