#pragma once
// The speed button: a windowless button with a glyph, alone or one of a radio group.
#include <memory>

#include "platform/windows/Controls.h"

namespace qel {

class TBitmap;

// A button drawn on its parent's surface with its glyph and caption in the middle. The buttons
// of one parent that share a non-zero GroupIndex form a radio group: a click presses the button
// (Down) and raises the one that was down; clicking the button that is down raises it only
// with AllowAllUp. A button outside a group only clicks. A flat button shows no frame while it
// is up; a button that is down looks sunken. Changing the glyph's pixels repaints the button.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value) { groupIndex_ = Value; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value) { allowAllUp_ = Value; }
  // Pressing a grouped button raises the others of its group; outside a group it stays up.
  bool Down() const { return down_; }
  void SetDown(bool Value);
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const TBitmap* Value);
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void RaiseGroup();
  void SetPressed(bool Value);
  std::unique_ptr<TBitmap> glyph_;
  bool flat_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool down_ = false;
  bool pressed_ = false;  // the mouse holds it
};

}  // namespace qel
