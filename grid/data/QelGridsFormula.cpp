// The grid's formula members: its own formula side, expressions evaluated for the
// application, the evaluator's callback and the lookups of named cells and columns.
#include "grid/data/GridFormulas.h"
#include "grid/model/CellInfo.h"

namespace qel {

std::unique_ptr<IGridFormulas> CreateGridFormulas(TCustomQelGrid& Grid) {
  return std::make_unique<TGridFormulas>(Grid);
}

void TCustomQelGrid::SetIncludeHiddenData(bool Value) {
  if (Value == includeHiddenData_) return;
  includeHiddenData_ = Value;
  UpdateFormula(false);
}

Variant TCustomQelGrid::Evaluate(const WideString& Text) { return Formulas().Evaluate(Text); }

void TCustomQelGrid::DoEvaluate(TObject* Sender, const WideString& Eval,
                                std::span<const Variant> Args, int ArgCount, Variant& Value,
                                bool& Done) {
  Done = false;
  if (OnEvaluate) OnEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
}

TCellInfo* TCustomQelGrid::CellByName(const WideString& Name) {
  void* block = nullptr;
  if (!cellNames_.Find(CellNameKey(Name), block)) return nullptr;
  return static_cast<TCellNameBlock*>(block)->Cell;
}

TQelColumn* TCustomQelGrid::ColumnByName(const WideString& Name) {
  void* column = nullptr;
  return columnNames_.Find(ColumnNameKey(Name), column) ? static_cast<TQelColumn*>(column) : nullptr;
}

WideString TCustomQelGrid::GetCellText(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return {};
  if (PeekCell(Row, Col)) return Cells(Row, Col)->Text();
  WideString text = Side().BoundCellText(Row, Col);
  if (OnGetTextEvent) OnGetTextEvent(this, Row, Col, text);
  return text;
}

}  // namespace qel
