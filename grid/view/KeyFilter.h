#pragma once
// Filtering a key typed into a cell's text by the cell's value type, and splitting a text at
// a separator: free routines of the grid unit that the in-place editors share.
#include "grid/model/GridTypes.h"
#include "platform/core/Lists.h"

namespace qel {

// Clears Key (sets it to 0) when typing it into Text, with the caret at SelStart and SelLength
// characters selected, would not give a value of ValueType with at most Digits decimals.
// Control characters always pass; "=" starts a formula, inside which every key passes.
void MxFormatKeyPress(const WideString& Text, int SelStart, int SelLength, char16_t& Key,
                      TValueType ValueType, int Digits, bool AllowLeadingPoint);

// Fills List with the pieces of Text between the Separators: "a,,b" gives a, "" and b; a
// trailing separator adds no empty piece; an empty Text gives no item, an empty Separator the
// whole Text as one.
void ParseString(const WideString& Text, const WideString& Separator, TStrings* List);

}  // namespace qel
