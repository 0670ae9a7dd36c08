// Cell text on the page in its two special layouts, through the grid's own layout routines at
// the device's scale: word-wrapped text and text stacked in columns.
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintRenderer.h"

namespace qel {

// Nothing is drawn unless the cell wraps or fits its height; the text starts above a box it
// overflows when centred, and is clipped at both ends.
void TPrintRenderer::DrawAutoText(TCellInfo* Cell) {
  const int row = Cell->Row(), col = Cell->Col();
  TPrintCellData* data = &report_.FrameData;
  if (!Cell->AutoHeight() && !report_.CellWordWrap(row, col, data)) return;
  const WideString text = grid_.PrepareCellText(Cell, TCustomQelGrid::ctuPaint, data);
  const TRect box = MapRelative(TextRect(row, col, Cell->GetPrintRect()));
  TAlignment align = report_.CellHorAlignment(row, col, data);
  TVerAlignment valign = report_.CellVerAlignment(row, col, data);
  if (grid_.OnGetAlignment) grid_.OnGetAlignment(&grid_, row, col, align, valign);
  grid_.WrappedText(canvas_, row, col, text, box, align, valign, Cell->AutoHeight());
}

void TPrintRenderer::DrawVerticalText(int Space, const TRect& R, const WideString& Text,
                                      TAlignment HAlign, TVerAlignment VAlign) {
  grid_.DrawVerticalText(Space, canvas_, MapRelative(R), Text, HAlign, VAlign, page_.ScaleX, page_.ScaleY);
}

}  // namespace qel
