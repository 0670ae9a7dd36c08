#pragma once
// What the title panels' painting and mouse code share: the bitmaps a panel loads and the
// description of one title cell for the painter.
#include <memory>

#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"

namespace qel {

// The filter buttons (up and pressed, with and without a filter set) and the sort marks, each
// set to draw transparently.
struct TTitleBitmaps {
  TTitleBitmaps();
  std::unique_ptr<TBitmap> FilterUp, FilterDown, FilteredUp, FilteredDown, SortUp, SortDown;
};

// One title as DrawTitleCell paints it.
struct TInnerPanel::TTitleCell {
  TRect Rect;
  TColor Color = clBtnFace;
  TColor LineColor = clBtnShadow;
  bool Vertical = true;        // a column or the corner: the pressed look whitens the right edge
  bool Pressed = false;
  TBitmap* Filter = nullptr;
  TBitmap* Sort = nullptr;
  TFont* Font = nullptr;       // null keeps the canvas's font
  TAlignment Alignment = taCenter;
  bool BottomAlign = false;
  WideString Text;
};

}  // namespace qel
