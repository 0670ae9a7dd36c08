#pragma once
// A cell's own currency: the symbol, the place it takes beside the amount and the place of a
// negative amount's sign, so that cells of several currencies each show their own. The forms
// are numbered as the framework numbers its CurrencyFormat and NegCurrFormat settings.
#include <QString>
#include <cstdint>

#include "platform/core/AnsiText.h"

namespace qel {

// "$1", "1$", "$ 1", "1 $".
inline constexpr int kCurrencyPositiveForms = 4;
// "($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-", "-1 $", "-$ 1", "1 $-", "$ 1-",
// "$ -1", "1- $", "($ 1)", "(1 $)".
inline constexpr int kCurrencyNegativeForms = 16;

// Without a symbol a cell has no currency of its own: it shows the grid's CurrencySymbol
// before its amount and sign.
struct TCurrencyFormat {
  WideString Symbol;
  std::uint8_t PositiveForm = 0;
  std::uint8_t NegativeForm = 1;
  bool operator==(const TCurrencyFormat&) const = default;
};

// Whether both forms are among those above.
bool ValidCurrencyForms(int PositiveForm, int NegativeForm);

// The longest currency symbol a cell's own currency or the grid's takes, in UTF-16 units: a
// sheet's number format carries it twice, and a workbook keeps 127 bytes of a format.
inline constexpr int kMostCurrencySymbol = 10;
// Symbol as a cell or the grid keeps it: cut to kMostCurrencySymbol units at most, between two
// characters as a person sees them, so that a read symbol never holds half a character.
WideString KeptCurrencySymbol(const WideString& Symbol);
// Raises EInvalidOperation for a symbol longer than kMostCurrencySymbol: a setter takes only
// what a reader of the symbol keeps whole.
void CheckCurrencySymbol(const WideString& Symbol);

// Amount (the digits as the cell shows them, a negative one after "-") with the symbol in its
// place; a negative amount takes the negative form, without its own "-".
WideString CurrencyText(const TCurrencyFormat& Format, const WideString& Amount);

}  // namespace qel
