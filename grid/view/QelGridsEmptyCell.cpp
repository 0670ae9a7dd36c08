// TCustomQelGrid: the painter of positions without a cell object. Such a position shows what
// its column holds as defaults (and its bound field's value), with the overrides
// OnGetCellData sets, through the same layers as a cell object.
#include "grid/model/CellData.h"
#include "grid/view/CellPainting.h"
#include "grid/view/QelGrids.h"

namespace qel {

// A bound Boolean field (or a column with distinct checked and unchecked values) shows as a
// check box, a bound date as a date cell; elsewhere the column's type.
TCellType TCustomQelGrid::EmptyCellKind(int Row, int Col) {
  const TQelColumn* column = Columns(Col);
  if (!IsBodyDBCell(Row, Col)) return column->CellType();
  if (CheckBoxBodyPosition(Row, Col)) return ctCheckBox;
  TField* field = ColumnField(Col);
  if (field && FieldKind(field) == fkDate) return ctDate;
  return column->CellType();
}

// The column stands in for the cell; a hatch is black unless OnGetCellData sets its colour,
// and only OnGetCellData gives such a position the 3D look.
void TCustomQelGrid::ResolveEmptyLook(TCellLook& Look) {
  const TCellData& cd = *paintCellData_;
  const TQelColumn& column = *Columns(Look.Col);
  ResolveCommonLook(Look, column, cd);
  Look.CellType = EmptyCellKind(Look.Row, Look.Col);
  Look.BackColor = column.BackColor();
  if (OnDrawCellColor && RowRecord(Look.Row).Kind == 0)
    OnDrawCellColor(this, Look.Row, Look.Col, Look.BackColor);
  if (cd.TestSet(cdBackColor)) Look.BackColor = cd.BackColor();
  Look.HatchColor = cd.TestSet(cdBiasColor) ? cd.BiasColor() : clBlack;
  Look.BaseFont = &TControl::Font();
  Look.Ctl3D = cd.TestSet(cdCtl3D) && cd.Ctl3D();
  Look.ButtonWidth = CellButtonWidth(Look.CellType);
}

bool TCustomQelGrid::DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y,
                                   bool IsSelected, bool BlackWhite) {
  if (ErrorRowCol(Row, Col) || !Columns(Col)) return false;
  FetchPaintCellData(Row, Col);
  TCellLook look;
  look.Row = Row;
  look.Col = Col;
  PlaceLook(look, Canvas, GetCellRect(Row, Col), X, Y, BlackWhite);
  look.Focused = look.OnScreen && Row == focusRow_ && Col == focusCol_;
  look.Selected = IsSelected || look.Focused;
  ResolveEmptyLook(look);
  return PaintLayers(Canvas, look);
}

}  // namespace qel
