#pragma once
// TBaseRichEdit: a rich edit control that works for a grid. The grid lends such controls from
// a small pool to cells that measure, draw, print or read their rich text; a control can
// render its whole content into any canvas.
#include "platform/core/Geometry.h"
#include "platform/richtext/RichEdit.h"

namespace qel {

class IGridServices;
class TMemoryStream;

class TBaseRichEdit : public TRichEdit {
 public:
  explicit TBaseRichEdit(TComponent* AOwner);

  IGridServices* Grid() const { return grid_; }
  void SetGrid(IGridServices* Grid) { grid_ = Grid; }
  // Set while a borrower holds the control.
  bool InUse() const { return inUse_; }
  void SetInUse(bool Value) { inUse_ = Value; }
  // A control made beyond the pool's capacity: the borrower frees it instead of giving it back.
  bool FreeAfterUse() const { return freeAfterUse_; }
  void SetFreeAfterUse(bool Value) { freeAfterUse_ = Value; }
  // Set on every control that the grid's pool made.
  bool PoolMade() const { return poolMade_; }
  void SetPoolMade(bool Value) { poolMade_ = Value; }

  // Renders the whole content into rectangle R of Canvas, pass after pass into the same
  // rectangle until every character has been formatted.
  void PaintToCanvas(TCanvas* Canvas, const TRect& R);

 private:
  IGridServices* grid_ = nullptr;
  bool inUse_ = false;
  bool freeAfterUse_ = false;
  bool poolMade_ = false;
};

// Reads the bytes of the BLOB field bound to a position (the master cell's field, else the
// field of the record the body position shows) into Into, from its start; false when the
// position has no such field.
bool ReadRichTextField(IGridServices& Grid, int Row, int Col, TMemoryStream& Into);

// A control lent by a pool of the grid (by default its measuring pool), given back however the
// work ends.
class TLentRichEdit {
 public:
  static constexpr int MeasureLimit = 3;
  explicit TLentRichEdit(IGridServices& Grid);
  TLentRichEdit(IGridServices& Grid, TBaseRichEdit* Edit) : grid_(Grid), edit_(Edit) {}
  ~TLentRichEdit();
  TLentRichEdit(const TLentRichEdit&) = delete;
  TLentRichEdit& operator=(const TLentRichEdit&) = delete;
  TBaseRichEdit* operator->() const { return edit_; }
  TBaseRichEdit* get() const { return edit_; }

 private:
  IGridServices& grid_;
  TBaseRichEdit* edit_;
};

}  // namespace qel
