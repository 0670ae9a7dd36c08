// The lookup fields of a bound grid: which positions pick their value from a lookup list.
#include "grid/data/GridDataBinding.h"
#include "platform/data/DB.h"

namespace qel {

bool TGridDataBinding::EditsLookupField(int Row, int Col) {
  if (grid_.ErrorRowCol(Row, Col)) return false;
  TField* field = MasterDBField(Row, Col);
  if (!field && IsBodyDBCell(Row, Col)) field = ColumnField(Col);
  if (!field || field->FieldKind() != fkLookup || field->ReadOnly()) return false;
  TDataSet* dataSet = field->DataSet();
  TField* key = dataSet ? dataSet->FindField(field->KeyFields()) : nullptr;
  return key && dataSet->Active() && key->CanModify();
}

}  // namespace qel
