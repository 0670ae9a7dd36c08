#pragma once
// Variant: one value of a small set of types, with the conversions and arithmetic that formulas,
// property inspectors and data fields expect.
//
// Conversion rules:
// - Empty reads as 0, False or "" ; Null refuses every conversion except to text ("") and
//   propagates through arithmetic (Null + 1 is Null).
// - Text converts to a number when it reads as one (leading and trailing blanks allowed);
//   otherwise the conversion raises EVariantError "Could not convert variant of type (String)
//   into type (Double)" (with the types at hand).
// - Booleans read as -1 (True) and 0 (False) when taken as numbers; numbers are True when not 0;
//   the texts "True" and "False" (any case) and numeric texts convert to Boolean.
// - Reals convert to integers with banker's rounding.
//
// Arithmetic: two texts concatenate under +; otherwise both sides convert to numbers. The result
// is an integer for integers (a real once it would overflow, and always for /), a currency when
// a currency meets integers or currencies, a real once a real takes part, and a date when a date
// is moved by a number (date - date is a real number of days).
// Comparisons: two texts compare ordinally; otherwise both sides compare as numbers. Null equals
// only Null and is neither less nor greater than anything.
#include <QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/core/Types.h"

namespace qel {

enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,  // wide string
  varBoolean = 0x000B,
  varInt64 = 0x0014,  // every integer
  varString = 0x0100,  // ANSI string
  varArray = 0x2000,   // one-dimensional array of variants, low bound 0
};

class Variant {
 public:
  Variant() = default;
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Variant(T value) : Variant(FromInteger(value)) {}
  Variant(double value) : type_(varDouble), value_(value) {}
  Variant(Currency value) : type_(varCurrency), value_(value) {}
  Variant(bool value) : type_(varBoolean), value_(value) {}
  Variant(const WideString& value) : type_(varOleStr), value_(value) {}
  Variant(const char* utf8) : Variant(WideString::fromUtf8(utf8)) {}
  // Any other pointer would silently become a Boolean.
  template <typename T>
  Variant(const T*) = delete;
  Variant(const AnsiString& value) : type_(varString), value_(value) {}

  static Variant Null();
  static Variant FromDateTime(TDateTime value);
  static Variant Array(std::vector<Variant> items);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return type_ == varArray; }
  bool IsNumeric() const;  // integer, real, currency or Boolean (not date, not text)
  bool IsText() const { return type_ == varOleStr || type_ == varString; }

  // Conversions; each raises EVariantError when the value cannot be taken as asked.
  int64_t ToInt64() const;
  int ToInteger() const;  // also raises when the value does not fit 32 bits
  double ToDouble() const;
  Currency ToCurrency() const;
  bool ToBoolean() const;
  TDateTime ToDateTime() const;
  WideString ToString() const;  // text form: FloatToStr, CurrToStr, "True"/"False", dates
  AnsiString ToAnsiString() const;

  // The items of an array; raises EVariantError for any other type.
  const std::vector<Variant>& Items() const;

  Variant operator-() const;
  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);
  Variant& operator+=(const Variant& other) { return *this = *this + other; }
  Variant& operator-=(const Variant& other) { return *this = *this - other; }

  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
  friend bool operator<=(const Variant& a, const Variant& b);
  friend bool operator>=(const Variant& a, const Variant& b) { return b <= a; }

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) = default;
  };
  using Items_ = std::shared_ptr<const std::vector<Variant>>;
  using Storage = std::variant<std::monostate, NullTag, int64_t, double, Currency, bool,
                               WideString, AnsiString, Items_>;

  template <std::integral T>
  static Variant FromInteger(T value);
  static Variant FromUnsigned(uint64_t value);
  Variant(TVarType type, Storage value) : type_(type), value_(std::move(value)) {}

  [[noreturn]] void RaiseCast(TVarType target) const;

  TVarType type_ = varEmpty;
  Storage value_;
};

template <std::integral T>
Variant Variant::FromInteger(T value) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
    return FromUnsigned(value);
  } else {
    return Variant(varInt64, static_cast<int64_t>(value));
  }
}

// The classic free-function spellings.
inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline Variant VarArrayOf(std::initializer_list<Variant> items) {
  return Variant::Array(std::vector<Variant>(items));
}
// Text form of any value; Null gives "".
inline WideString VarToStr(const Variant& v) { return v.ToString(); }
// The name of a type as error messages write it: "Integer"... "String", "OleStr".
QString VarTypeName(TVarType type);

}  // namespace qel
