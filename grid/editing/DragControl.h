#pragma once
// TDragControl: the arrow that floats over a title strip while a row or column title is
// dragged to another place. A borderless pop-up window shaped like its picture.
#include <memory>

#include "platform/windows/Controls.h"

namespace qel {

class TBitmap;
class TInnerPanel;

class TDragControl : public TCustomControl {
 public:
  // The arrow of the owner's kind: down over the column titles, right beside the row titles.
  // The window starts hidden above the screen.
  explicit TDragControl(TInnerPanel* AOwner);
  ~TDragControl() override;

 protected:
  bool IsTopLevel() const override { return true; }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  // A release over the arrow belongs to the drag the owner runs.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TInnerPanel* panel_;
  std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace qel
