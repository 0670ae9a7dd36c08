// The grid's editing members: where an editor lies over a cell, the text it shows and the
// button it carries.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {

// The editor lies inside the cell's grid lines and never starts left of or above the window.
TRect TCustomQelGrid::CellEditRect(int Row, int Col) {
  TRect r = CellRect(Row, Col);
  if (ErrorRowCol(Row, Col)) return r;
  r.Left = std::max(r.Left, 0) + 1;
  r.Top = std::max(r.Top, 0) + 1;
  return r;
}

WideString TCustomQelGrid::GetEditText(TCellInfo* Cell, WideString Text) {
  if (!Cell) return Text;
  if (OnGetTextEvent) OnGetTextEvent(this, Cell->Row(), Cell->Col(), Text);
  DeleteThousandSept(Cell, Text);
  if (OnEditText) OnEditText(this, Cell->Row(), Cell->Col(), Text);
  return Text;
}

TEditStyle TCustomQelGrid::GetEditStyle(int Col, int Row) {
  if (ErrorRowCol(Row, Col)) return esSimple;
  if (Side().EditsLookupField(Row, Col)) return esPickList;
  switch (Cells(Row, Col)->CellType()) {
    case ctButton:
      return esEllipsis;
    case ctCombo:
    case ctDate:
      return esPickList;
    default:
      return esSimple;
  }
}

}  // namespace qel
