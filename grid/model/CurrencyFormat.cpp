/*
 * Joins a currency symbol and the text of an amount by one of the numbered forms, which
 * CurrencyText copies out character by character. A symbol longer than kMostCurrencySymbol UTF-16
 * units is shortened by KeptCurrencySymbol and refused by CheckCurrencySymbol.
 */
#include "grid/model/CurrencyFormat.h"

#include <QTextBoundaryFinder>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

// "$" stands for the symbol and "1" for the amount.
constexpr const char* kPositiveForms[kCurrencyPositiveForms] = {"$1", "1$", "$ 1", "1 $"};
constexpr const char* kNegativeForms[kCurrencyNegativeForms] = {
    "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

}  // namespace

bool ValidCurrencyForms(int PositiveForm, int NegativeForm) {
  return PositiveForm >= 0 && PositiveForm < kCurrencyPositiveForms && NegativeForm >= 0 &&
         NegativeForm < kCurrencyNegativeForms;
}

WideString KeptCurrencySymbol(const WideString& Symbol) {
  if (Symbol.size() <= kMostCurrencySymbol) return Symbol;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, Symbol);
  characters.setPosition(kMostCurrencySymbol);
  // A limit that falls inside a grapheme moves back to its start, so a surrogate pair or an
  // accented letter is dropped whole and the result can be shorter than the limit.
  if (!characters.isAtBoundary()) characters.toPreviousBoundary();
  return Symbol.first(characters.position());
}

void CheckCurrencySymbol(const WideString& Symbol) {
  if (Symbol.size() > kMostCurrencySymbol)
    throw EInvalidOperation(QStringLiteral("A currency symbol of %1 characters is longer than the %2 kept")
                                .arg(Symbol.size())
                                .arg(kMostCurrencySymbol));
}

WideString CurrencyText(const TCurrencyFormat& Format, const WideString& Amount) {
  // The minus only picks the form and is then left out, as the form brings its own sign or
  // parentheses: "-5" with "€" and form 8 gives "-5 €".
  const bool negative = Amount.startsWith(u'-');
  const char* form = negative ? kNegativeForms[Format.NegativeForm % kCurrencyNegativeForms]
                              : kPositiveForms[Format.PositiveForm % kCurrencyPositiveForms];
  WideString text;
  text.reserve(Amount.size() + Format.Symbol.size() + 3);
  for (const char* c = form; *c; ++c) {
    if (*c == '$')
      text += Format.Symbol;
    else if (*c == '1')
      text += negative ? QStringView(Amount).sliced(1) : QStringView(Amount);
    else
      text += QLatin1Char(*c);
  }
  return text;
}

}  // namespace qel
