#pragma once
// The grid designer as DesignCells reaches it: a modal window that edits a grid of its own.
// The designer registers how it is made; until it does, DesignCells answers false and changes
// nothing.
#include <functional>
#include <memory>

#include "platform/core/AnsiText.h"

namespace qel {

class TQelGrid;

class IGridDesignerForm {
 public:
  virtual ~IGridDesignerForm() = default;
  // In-program design (the grid takes the result back) or design of a file.
  virtual void SetInternalDesign(bool Value) = 0;
  virtual void SetFileName(const WideString& Value) = 0;
  // The designer's own grid, which it edits.
  virtual TQelGrid* Grid() = 0;
  // The cells of the calling grid's records' rows (named, up to five; empty when none) whose
  // formulas are lost when the calling grid takes the design back, as its design cannot give
  // them.
  virtual void SetDroppedFormulas(const WideString& Cells) = 0;
  // 1 when the user closed the designer with OK.
  virtual int ShowModal() = 0;
};

using TGridDesignerFactory = std::function<std::unique_ptr<IGridDesignerForm>()>;
// An empty factory takes the designer away again.
void SetGridDesignerFactory(TGridDesignerFactory Factory);

}  // namespace qel
