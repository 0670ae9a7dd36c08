#pragma once
// Value rules shared by the operators and the built-in functions of the formula evaluator.
#include <span>
#include <string_view>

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

// l op r on reals for op one of + - * / ^ (a zero divisor must have been refused before).
double Arithmetic(char op, double l, double r);
// left op right for op one of + - * / ^, with the rules for text operands.
Variant ApplyOperator(char op, Variant left, Variant right);
// The postfix "!".
Variant PostfixFactorial(const Variant& operand);

// Computes the built-in function `name` (any letter case) into `value`. False when there is no
// such built-in or it needs more arguments than given; `value` is then untouched.
bool CallBuiltin(std::string_view name, std::span<const Variant> args, Variant& value);

}  // namespace qel::expr
