// The grid's side of storing an edited text: repainting the cell with the neighbours its thick
// frames reach over.
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {

// A position drawn at once: the owner of the merged area that covers it, else the position
// from its column's defaults.
void TCustomQelGrid::RepaintPosition(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return;
  GetRealRowCol(Row, Col);
  if (TCellInfo* cell = cellStore_.Get(Row * cols_ + Col))
    UpdateCell(cell);
  else
    UpdateEmptyCell(Row, Col, Selected(Row, Col));
}

// A frame of two pixels or more is drawn over the neighbour's edge, so that neighbour is
// repainted with the cell, and so is each corner neighbour that such a side reaches.
void TCustomQelGrid::UpdateRoundCell(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return;
  GetRealRowCol(Row, Col);
  RepaintPosition(Row, Col);
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (!cell) return;
  const TCellData* record = OverrideRecord(Row, Col, nullptr);
  const bool l = FrameOverlaps(csLeft, *cell, record), t = FrameOverlaps(csTop, *cell, record);
  const bool r = FrameOverlaps(csRight, *cell, record), b = FrameOverlaps(csBottom, *cell, record);
  const int left = Col - 1, top = Row - 1, right = Col + cell->Cols(), bottom = Row + cell->Rows();
  if (l) RepaintPosition(Row, left);
  if (t) RepaintPosition(top, Col);
  if (r) RepaintPosition(Row, right);
  if (b) RepaintPosition(bottom, Col);
  if (l || t) RepaintPosition(top, left);
  if (r || t) RepaintPosition(top, right);
  if (l || b) RepaintPosition(bottom, left);
  if (r || b) RepaintPosition(bottom, right);
}

}  // namespace qel
