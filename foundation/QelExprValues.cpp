// The operators of the formula evaluator.
#include "foundation/QelExprValues.h"

#include <cmath>

#include "foundation/QelExpr.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

namespace qel::expr {

namespace {

// Strips the space character alone: tabs and line breaks count as content, so a text holding just
// a tab is not blank.
AnsiString Trimmed(const AnsiString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.mid(first, last - first);
}

// A text operand that is blank or a lone "-" takes part as `replacement`: so "-" and "" cells
// do not break a sum or a difference.
void ReplaceBlankText(Variant& operand, const char* replacement) {
  if (!operand.IsText()) return;
  const AnsiString text = Trimmed(operand.ToAnsiString());
  if (text.isEmpty() || text == "-") operand = Variant(AnsiString(replacement));
}

// One wide operand makes the result wide; otherwise the bytes are joined as they are.
Variant Concatenate(const Variant& left, const Variant& right) {
  if (left.VarType() == varOleStr || right.VarType() == varOleStr) {
    return Variant(left.ToString() + right.ToString());
  }
  return Variant(left.ToAnsiString() + right.ToAnsiString());
}

}  // namespace

void RaiseDivisionByZero(const Variant& left) {
  throw EQelError(
      QStringLiteral("Floating point division by zero \"%1 / 0\" 。").arg(left.ToString()));
}

QString CharacterAt(const AnsiString& text, int index) {
  // A lead byte that ends the text has no partner, so it is returned alone. The index itself is
  // not checked.
  const bool pair = IsAnsiLeadByte(text[index]) && index + 1 < text.size();
  return AnsiToWide(text.mid(index, pair ? 2 : 1));
}

bool NumericValue(const Variant& value, double& number) {
  if (!value.IsText() && value.IsNumeric()) {
    number = value.ToDouble();
    return true;
  }
  QString text = value.ToString();
  // "1,234" converts as 1234, and a lone "," becomes empty and so counts as 0.
  text.remove(u',');
  if (text.isEmpty()) {
    number = 0;
    return true;
  }
  return TextToFloat(text, number) && !std::isnan(number);
}

double ArgumentNumber(const Variant& value) {
  if (!value.IsText() && value.IsNumeric()) return value.ToDouble();
  double number = 0;
  return TextToFloat(value.ToString(), number) ? number : 0;
}

int64_t ArgumentInteger(const Variant& value) {
  if (value.VarType() == varInt64) return value.ToInt64();
  int integer = 0;
  // Integer texts are tried before the detour through double; those that do not fit an int go on
  // to ArgumentNumber.
  if (value.IsText() && TryStrToInt(value.ToString(), integer)) return integer;
  const double number = ArgumentNumber(value);
  // The bound lies just under 2^63 (about 9.22e18), and a comparison with NaN is false, so both
  // cases give 0 before any rounding.
  return std::fabs(number) < 9.2e18 ? Round(number) : 0;  // NaN included
}

Variant ApplyOperator(char op, Variant left, Variant right) {
  if (op == '+') {
    ReplaceBlankText(left, "");
    ReplaceBlankText(right, "");
    // A replaced blank is still text, so + joins: "1" + "2" gives "12", and 5 + "-" gives the text
    // "5".
    if (left.IsText() || right.IsText()) return Concatenate(left, right);
    return left + right;
  }
  if (op == '-') {
    // The "0" is text too, so "-" - 3 skips the Variant arithmetic below and reaches Arithmetic as
    // 0 - 3.
    ReplaceBlankText(left, "0");
    ReplaceBlankText(right, "0");
  }
  if (!left.IsText() && !right.IsText()) {
    switch (op) {
      case '-':
        return left - right;
      case '*':
        return left * right;
      case '/':
        if (right == Variant(0)) RaiseDivisionByZero(left);
        return left / right;
      default:
        return std::pow(left.ToDouble(), right.ToDouble());
    }
  }
  // Text takes part: numeric texts compute, anything else gives 0 (but never a quotient by 0).
  double l = 0;
  double r = 0;
  // The divisor is read first, so "abc" / 0 raises while "abc" / 2 gives 0. An empty divisor
  // counts as 0 and raises as well.
  const bool rightNumeric = NumericValue(right, r);
  if (op == '/' && rightNumeric && r == 0) RaiseDivisionByZero(left);
  if (!rightNumeric || !NumericValue(left, l)) return Variant(0);
  return Arithmetic(op, l, r);
}

Variant PostfixFactorial(const Variant& operand) {
  // Numeric text is not converted here: the text "5" gives 0, not 120.
  if (operand.IsText()) return Variant(0);
  return PostfixFactorial(operand.ToDouble());
}

double PostfixFactorial(double operand) {
  const double n = RoundFirstDecimal(operand);
  if (std::isnan(n)) return n;
  // 0! is 1 like every other factorial in the library; below 0 the value stays as it is.
  if (n < 0) return n;
  // The cap keeps the cast defined, since a double beyond the 64-bit range cannot be converted;
  // NaN has already left above.
  return FactorialOf(n > 1e9 ? int64_t{1000000000} : static_cast<int64_t>(n));
}

}  // namespace qel::expr
