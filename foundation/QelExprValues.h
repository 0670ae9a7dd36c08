#pragma once
// Value rules shared by the operators and the built-in functions of the formula evaluator.
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/core/Variant.h"

namespace qel::expr {

// The character that starts at byte `index`, a double-byte character taken whole, for messages.
QString CharacterAt(const AnsiString& text, int index);

// The number a value stands for when an operator meets text: text converts once every ","
// is removed (the empty text is 0); numbers are themselves. False for anything else.
bool NumericValue(const Variant& value, double& number);

// The number of a function argument: numbers are themselves, text converts, anything that does
// not convert is 0.
double ArgumentNumber(const Variant& value);
// The integer of a function argument: integers are themselves, an integer text converts as
// such, anything else is its number (ArgumentNumber) rounded half to even; 0 when that lies
// beyond the 64-bit integers.
int64_t ArgumentInteger(const Variant& value);

// l op r on reals for op one of + - * / ^ (a zero divisor must have been refused before).
inline double Arithmetic(char op, double l, double r) {
  switch (op) {
    case '+':
      return l + r;
    case '-':
      return l - r;
    case '*':
      return l * r;
    case '/':
      return l / r;
    default:
      return std::pow(l, r);
  }
}
// left op right for op one of + - * / ^, with the rules for text operands.
Variant ApplyOperator(char op, Variant left, Variant right);
// The error of a quotient by zero.
[[noreturn]] void RaiseDivisionByZero(const Variant& left);
// The postfix "!".
Variant PostfixFactorial(const Variant& operand);
double PostfixFactorial(double operand);

// A built-in function. Real, where given, is the same computation for arguments that are all
// reals when it answers a real, so that a parsed tree computes such a call on doubles alone.
struct TBuiltin {
  std::string_view name;  // upper case
  size_t minArgs;
  Variant (*function)(std::span<const Variant> args);
  double (*real)(std::span<const double> args) = nullptr;
};

// The built-in function `name` (any letter case) for a call with argCount arguments; null when
// there is no such built-in or it needs more arguments.
const TBuiltin* FindBuiltin(std::string_view name, size_t argCount);
// The names of every built-in function, upper case, in name order.
std::vector<std::string_view> BuiltinNames();

}  // namespace qel::expr
