/*
 * Works out a popup's place and a drop-down list's height, keeping no state.
 */
#include "platform/controls/Popups.h"

#include <algorithm>

#include "platform/windows/Forms.h"

namespace qel {

TPoint PopupPosition(const TRect& Anchor, int PopupHeight) {
  if (Anchor.Bottom + PopupHeight > Screen()->Height()) return {Anchor.Left, Anchor.Top - PopupHeight};
  return {Anchor.Left, Anchor.Bottom};
}

int DropDownListHeight(int ItemHeight, int ItemCount, int Rows) {
  if (Rows < 1) Rows = 7;
  // Twenty 16-pixel items with Rows 0 give 16 * 7 + 4 = 116.
  return ItemHeight * std::min(ItemCount, Rows) + 4;
}

}  // namespace qel
