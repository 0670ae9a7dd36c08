#pragma once
// The values that drag auto-fill writes into new cells: one line of source texts (farthest
// from the new cells first) is continued by repeating it, counting numbers up, continuing
// Chinese weekday names, or following the straight line through its numbers, whether they
// stand alone or inside texts such as 第3组.
#include <QString>

#include "platform/core/AnsiText.h"

namespace qel {

class TStrings;

// The fill modes of the auto-fill options menu, as kept in the grid's CustomCopyMode.
inline constexpr int cfmNotChosen = -1;
inline constexpr int cfmCopyCells = 0;
inline constexpr int cfmFillSeries = 1;
inline constexpr int cfmFormatsOnly = 2;
inline constexpr int cfmWithoutFormats = 3;

// Whether the whole text reads as a floating-point value ("." the decimal separator).
bool IsFillNumber(const WideString& Text);
// Splits Text around its last run of ASCII digits: 第3组 gives 第, 3 and 组. False when the
// text holds no digit.
bool SplitNumberText(const WideString& Text, WideString& Prefix, WideString& Suffix,
                     WideString& Number);
// 1 for 一 (Monday) to 7 for 日; -1 for any other character.
int WeekDayIndex(QChar Character);
// A series value as text: at most six decimals, without trailing zeros or a bare point.
WideString FormatFillNumber(double Value);

// Appends to List (the source texts of one line) the texts of the new cells, until the line
// holds Count texts. False, with nothing appended, when List is empty or already holds Count
// texts. CustomCopyMode steers the choice; a first fill (not chosen yet) becomes fill series,
// and a fill that ends up copying its sources becomes copy cells, unless the mode is fill
// without formats. A run of numbered texts is always appended whole, so List may end up
// longer than Count; fill formats only appends nothing. Numbered texts keep their leading
// zeros (第001号 continues as 第002号) and count on past any integer width.
bool GetAutoCellValueList(TStrings* List, int Count, int& CustomCopyMode);

}  // namespace qel
