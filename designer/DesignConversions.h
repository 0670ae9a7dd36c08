#pragma once
// How the designer's pages turn a row's value into a setting and a setting into a row's value.
#include <QString>
#include <type_traits>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace qel {

// A whole number within First .. Last, refused with EConvertError outside.
inline int IntegerIn(const Variant& Value, int First, int Last) {
  const int number = Value.ToInteger();
  if (number < First || number > Last)
    throw EConvertError(QStringLiteral("'%1' is not a valid value").arg(Value.ToString()));
  return number;
}

// An enumeration's ordinal, refused when the enumeration of Count values has no such value.
inline int Ordinal(const Variant& Value, int Count) { return IntegerIn(Value, 0, Count - 1); }

// A row's value as the kind of a setting: Boolean, floating, text, an enumeration of Count
// values by its ordinal, or an integer (counts, sizes, colours).
template <typename T, typename V = std::remove_cvref_t<T>>
V RowValueAs(const Variant& Value, int Count) {
  if constexpr (std::is_same_v<V, bool>) return Value.ToBoolean();
  else if constexpr (std::is_floating_point_v<V>) return Value.ToDouble();
  else if constexpr (std::is_same_v<V, WideString>) return Value.ToString();
  else if constexpr (std::is_enum_v<V>) return V(Ordinal(Value, Count));
  else return V(Value.ToInteger());
}

// The value a row shows for a setting: enumerations as their ordinal.
template <typename R>
Variant RowValueOf(const R& Value) {
  if constexpr (std::is_enum_v<R>) return Variant(int(Value));
  else return Variant(Value);
}

}  // namespace qel
