#pragma once
// TQelFlatEdit: a single-line edit with a 3-pixel frame of its own: flat (two rings of the
// button face colour around one of the window colour) while idle, a sunken edge while it has
// the focus or the mouse, and always sunken when Flat is off. Its height follows its font.
#include "platform/controls/StdCtrls.h"

namespace qel {

class TQelFlatEdit : public TCustomEdit {
 public:
  explicit TQelFlatEdit(TComponent* AOwner);

  // Changing it takes effect at the next frame painting.
  bool Flat() const { return flat_; }
  void SetFlat(bool Value) { flat_ = Value; }
  void Loaded() override;
  // Height := the font's text height + 6.
  void NewAdjustHeight();
  // Paints the frame on Canvas, or on the window's own canvas when Canvas is nullptr.
  void DrawNCArea(TCanvas* Canvas);

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool Sunken();
  void PrintTo(TCanvas* Canvas, LPARAM Flags);
  bool mouseIn_ = false;
  bool flat_ = true;
};

}  // namespace qel
