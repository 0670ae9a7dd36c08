// The grid options by name, for the Grid page's rows.
#include "designer/DesignGrid.h"

namespace qel {

// Supplies the table that ties each grid option to the text it goes by. Code that walks the table
// gets the option for its bit in the grid's option set and the name for the matching inspector
// row, so both come from one entry and cannot drift apart. An option left out here would be passed
// over by a loop that relies on the table.
const std::vector<TGridOptionName>& GridOptionNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const std::vector<TGridOptionName> names = {
      {qgoShadow, "qgoShadow"},
      {qgoAlwaysShowEditor, "qgoAlwaysShowEditor"},
      {qgoRowSizing, "qgoRowSizing"},
      {qgoColSizing, "qgoColSizing"},
      {qgoHiddenSizing, "qgoHiddenSizing"},
      {qgoMultiSelect, "qgoMultiSelect"},
      {qgoShowColIndex, "qgoShowColIndex"},
      {qgoShowExcelTitle, "qgoShowExcelTitle"},
      {qgoEditing, "qgoEditing"},
      {qgoRowMoving, "qgoRowMoving"},
      {qgoColMoving, "qgoColMoving"},
      {qgoSorting, "qgoSorting"},
      {qgoShowFilter, "qgoShowFilter"},
      {qgoRowSelect, "qgoRowSelect"},
      {qgoCanCopy, "qgoCanCopy"},
      {qgoCanPaste, "qgoCanPaste"},
      {qgoCanSelectAll, "qgoCanSelectAll"},
      {qgoCanInsert, "qgoCanInsert"},
      {qgoCanAppend, "qgoCanAppend"},
      {qgoCanDelete, "qgoCanDelete"},
      {qgoConfirmDelete, "qgoConfirmDelete"},
      {qgoCanCut, "qgoCanCut"},
      {qgoAutoCalFormula, "qgoAutoCalFormula"},
      {qgoAutoSelectRow, "qgoAutoSelectRow"},
      {qgoAutoSelectCol, "qgoAutoSelectCol"},
      {qgoSelAllOnEdit, "qgoSelAllOnEdit"},
      {qgoShowHintSymbol, "qgoShowHintSymbol"},
      {qgoQuickShowHint, "qgoQuickShowHint"},
      {qgoShowSizeInfo, "qgoShowSizeInfo"},
      {qgoAutoNextRowCol, "qgoAutoNextRowCol"},
      {qgoAutoMerge, "qgoAutoMerge"},
      {qgoAlwaysShowButton, "qgoAlwaysShowButton"},
  };
  return names;
}

}  // namespace qel
