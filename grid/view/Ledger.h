#pragma once
// A money amount as a ledger: one character per fixed-width digit column, filled from the right,
// with a rule left of every column: the rule after the decimals in one colour, every third
// further left in another, the others plain. The grid draws its ledger cells with it on screen
// and the print component on the page, so both show the same columns.
#include <functional>

#include "platform/core/AnsiText.h"
#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/core/Types.h"

namespace qel {

class TCanvas;

struct TLedger {
  // ---- placement: ledger x values become canvas x values as Round(x * ScaleX) + DestX ----
  int ColumnWidth = 1;  // one digit column, in ledger units
  int Right = 0;        // right edge of the rightmost column, in ledger units
  double ScaleX = 1.0;
  int DestX = 0;
  int RuleTop = 0, RuleBottom = 0;  // canvas
  // Canvas: characters are clipped to it; no rule is drawn left of its left edge.
  TRect TextRect;
  int TextTop = 0;  // canvas y of every character
  // Off: no rules; the decimal point is written one ledger unit left of its boundary.
  bool Rules = true;
  // Draws the rule at ledger x in the canvas pen; empty: a plain line from RuleTop to RuleBottom.
  std::function<void(TCanvas* Canvas, int X)> DrawRule;

  // ---- style ----
  int Digits = 2;  // decimals: the special rule lies this many columns from the right
  TColor SeparatorColor = 0;
  TColor DecimalSeparatorColor = 0;
  TColor ThousandSeparatorColor = 0;
  WideString Symbol;  // written in a column of its own left of the amount

  int MapX(int X) const;
};

// Draws Text (the amount formatted with its decimals; "," and "." take no column) of Value.
// Value 0 draws the rules alone. PasswordChar (#0: none) replaces every character; Chinese
// writes the capital digits. An amount with more digits than the columns from Right to the
// text rectangle's left edge is shown as "#" in every column, never cut to its low digits.
void DrawLedger(TCanvas* Canvas, const TLedger& Ledger, const WideString& Text, double Value,
                char PasswordChar, bool Chinese);

}  // namespace qel
