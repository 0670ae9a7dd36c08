#pragma once
// What the text painters and the row-height measurer of the grid share: the text margins of a
// position and the characters of vertical text as they are measured.
#include <algorithm>
#include <vector>

#include "grid/model/CellData.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class TCanvas;

// The DrawText flag of a horizontal alignment.
inline unsigned HorizontalFlag(TAlignment Align) {
  return Align == taRightJustify ? DT_RIGHT : Align == taCenter ? DT_CENTER : DT_LEFT;
}

// R less the room of an in-cell button: ButtonWidth at the right edge, or at the left edge
// when ButtonWidth is negative (a grid laid out right to left).
inline TRect ClearOfButton(const TRect& R, int ButtonWidth) {
  return TRect(R.Left + std::max(0, -ButtonWidth), R.Top, R.Right - std::max(0, ButtonWidth),
               R.Bottom);
}

struct TTextMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  // R less the margins and the room of an in-cell button (see ClearOfButton).
  TRect Inside(const TRect& R, int ButtonWidth) const {
    const TRect inner(R.Left + Left, R.Top + Top, R.Right - Right, R.Bottom - Bottom);
    return ClearOfButton(inner, ButtonWidth);
  }
};

// The text margins of a cell or column; those Data set win.
template <typename Source>
TTextMargins TextMarginsOf(const Source& S, const TCellData& Data) {
  return {Data.TestSet(cdTextLMargin) ? Data.TextLMargin() : S.TextLMargin(),
          Data.TestSet(cdTextTMargin) ? Data.TextTMargin() : S.TextTMargin(),
          Data.TestSet(cdTextRMargin) ? Data.TextRMargin() : S.TextRMargin(),
          Data.TestSet(cdTextBMargin) ? Data.TextBMargin() : S.TextBMargin()};
}

// One character of vertical text. Brackets and colons are turned to run along the column:
// Size is then the box of the turned character and Origin where its text origin lies in that
// box. A space stands 1 pixel high.
struct TVerticalChar {
  WideString Text;
  TSize Size;
  TPoint Origin;
  bool Turned = false;
};
std::vector<TVerticalChar> VerticalChars(TCanvas* Canvas, const WideString& Text, int SpaceHeight = 1);

}  // namespace qel
