// The grid's formula members: its own formula side, expressions evaluated for the
// application, the evaluator's callback and the lookups of named cells and columns.
#include <QScopeGuard>

#include "grid/data/GridFormulas.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"

namespace qel {

std::unique_ptr<IGridFormulas> CreateGridFormulas(TCustomQelGrid& Grid) {
  return std::make_unique<TGridFormulas>(Grid);
}

void TCustomQelGrid::SetIncludeHiddenData(bool Value) {
  if (Value == includeHiddenData_) return;
  includeHiddenData_ = Value;
  UpdateFormula(false);
}

// A formula reads a hidden row or column as empty (a total sums the rows a filter shows, an
// amount in a hidden row shows 0). What is written out holds what each formula computes with
// nothing hidden, as the unfiltered grid, or the workbook itself, computes it: a hidden line's
// amount is its amount. Once written, or when writing fails, the same walk computes them again
// as the grid shows them. Both walks run under a raised update count, which paints none of the
// values on the way.
void TCustomQelGrid::WriteWithHiddenLinesRead(const std::function<void()>& Write) {
  const std::vector<int> rows = LinesReadAsEmpty(true), cols = LinesReadAsEmpty(false);
  if (rows.empty() && cols.empty()) return Write();
  // Rows whose formulas wait to be laid are laid first, so that the walk finds them.
  cellStore_.MakeDeferredCells();
  if (formulaCells_.Count() == 0) return Write();
  const auto recompute = [&](bool ReadHidden) {
    IncUpdateCount();
    includeHiddenData_ = ReadHidden;
    const auto settle = qScopeGuard([this] {
      includeHiddenData_ = false;
      LowerUpdateCount();
    });
    Formulas().UpdateFormulaFromLines(rows, true);
    Formulas().UpdateFormulaFromLines(cols, false);
  };
  try {
    recompute(true);
    Write();
  } catch (...) {
    recompute(false);
    throw;
  }
  recompute(false);
}

std::vector<int> TCustomQelGrid::LinesReadAsEmpty(bool Rows) {
  std::vector<int> lines;
  if (includeHiddenData_ || Grouped()) return lines;
  if (Rows) {
    for (int row = 0; row < rows_; ++row) {
      const TRowRecord& record = RowLook(row);
      if (record.Kind == 0 && !(record.Visible && record.BaseHeight > 0)) lines.push_back(row);
    }
  } else {
    for (int col = 0; col < cols_; ++col) {
      const TQelColumn* column = Columns(col);
      if (!column || !column->Visible() || column->BaseWidth() <= 0) lines.push_back(col);
    }
  }
  return lines;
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
