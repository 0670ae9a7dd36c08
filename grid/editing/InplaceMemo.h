#pragma once
// TBaseMemo: a memo bound to a grid. TInplaceMemo: the editor of memo cells, laid over the
// cell like the line editor, whose keys it shares but for the lines: Enter breaks the line,
// Up, Down and the page keys move between the lines, Tab always leaves the cell.
#include "grid/editing/InplaceControl.h"
#include "platform/controls/StdCtrls.h"

namespace qel {

class TBaseMemo : public TCustomMemo {
 public:
  explicit TBaseMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

class TInplaceMemo : public TInplaceControl<TBaseMemo> {
 public:
  explicit TInplaceMemo(TComponent* AOwner) : TInplaceControl<TBaseMemo>(AOwner) {}

  // The memo lays its lines out itself: no formatting rectangle.
  void BoundsChanged() override {}
  // The cell's text, as the grid's GetEditText gives it, in the lines.
  void UpdateContents() override;
  // Its own double click first (a word selected), then the grid's.
  void DblClick() override;

 protected:
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override { GridKeyDown(Key, Shift); }
  void KeyPress(char16_t& Key) override;
  bool VerticalToGrid(WORD, bool, bool) override { return false; }
};

}  // namespace qel
