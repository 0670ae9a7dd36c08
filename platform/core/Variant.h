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
#include <new>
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
  Variant(double value) : type_(varDouble) { value_.plain.real = value; }
  Variant(Currency value) : type_(varCurrency) { value_.plain.integer = value.Scaled(); }
  Variant(bool value) : type_(varBoolean) { value_.plain.boolean = value; }
  Variant(const WideString& value) : type_(varOleStr) { new (&value_.wide) WideString(value); }
  Variant(const char* utf8) : Variant(WideString::fromUtf8(utf8)) {}
  // Any other pointer would silently become a Boolean.
  template <typename T>
  Variant(const T*) = delete;
  Variant(const AnsiString& value) : type_(varString) { new (&value_.ansi) AnsiString(value); }

  // A value without text or items is copied and dropped on the spot; only those that own
  // something go the long way.
  Variant(const Variant& other) : type_(other.type_) {
    if (Owns(type_)) {
      CopyOwned(other);
    } else {
      value_.plain = other.value_.plain;
    }
  }
  Variant(Variant&& other) noexcept : type_(other.type_) {
    if (Owns(type_)) {
      MoveOwned(std::move(other));
    } else {
      value_.plain = other.value_.plain;
    }
  }
  Variant& operator=(const Variant& other) {
    if (Owns(type_) || Owns(other.type_)) return AssignOwned(Variant(other));
    type_ = other.type_;
    value_.plain = other.value_.plain;
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (Owns(type_) || Owns(other.type_)) return AssignOwned(std::move(other));
    type_ = other.type_;
    value_.plain = other.value_.plain;
    return *this;
  }
  ~Variant() {
    if (Owns(type_)) ReleaseOwned();
  }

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
  double ToDouble() const {
    return type_ == varDouble ? value_.plain.real : ConvertToDouble();
  }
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
  using Items_ = std::shared_ptr<const std::vector<Variant>>;
  // The kinds without a destructor share one trivially copyable member.
  union Plain {
    int64_t integer = 0;  // varInt64, and the ten-thousandths of varCurrency
    double real;          // varDouble and varDate
    bool boolean;
  };
  // The member in use follows type_: wide for varOleStr, ansi for varString, items for
  // varArray, plain for every other type.
  union Storage {
    Storage() : plain() {}
    ~Storage() {}
    Plain plain;
    WideString wide;
    AnsiString ansi;
    Items_ items;
  };

  static constexpr bool Owns(TVarType type) {
    return type == varOleStr || type == varString || type == varArray;
  }
  template <std::integral T>
  static Variant FromInteger(T value);
  static Variant FromUnsigned(uint64_t value);
  static Variant OfType(TVarType type) {
    Variant v;
    v.type_ = type;
    return v;
  }
  double ConvertToDouble() const;
  void CopyOwned(const Variant& other);
  void MoveOwned(Variant&& other) noexcept;
  void ReleaseOwned() noexcept;
  // Assignment where either side owns something; Other may live inside this value's items.
  Variant& AssignOwned(Variant&& other) noexcept;

  [[noreturn]] void RaiseCast(TVarType target) const;

  TVarType type_ = varEmpty;
  Storage value_;
};

template <std::integral T>
Variant Variant::FromInteger(T value) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
    return FromUnsigned(value);
  } else {
    Variant v = OfType(varInt64);
    v.value_.plain.integer = static_cast<int64_t>(value);
    return v;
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
