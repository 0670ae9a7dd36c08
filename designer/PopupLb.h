#pragma once
// TPopupListBox: the inspector's drop-down list of a row's choices. Owner drawn: the selected
// item in the highlight colour, colour names with a swatch of their colour, other items through
// the inspector's OnDrawEnumItem. The selection follows the mouse; releasing the button over the
// list chooses.
#include <QString>

#include "grid/editing/PopupListBox.h"

namespace qel {

class TInspector;
class TProp;

class TPopupListBox : public TPopupListBase {
 public:
  explicit TPopupListBox(TComponent* AOwner);

  // Colour names with their swatches.
  bool ColorMode = false;
  // The row the list drops for, for OnDrawEnumItem (set for enumerations only).
  QString PropName;
  TProp* Prop = nullptr;
  TInspector* Inspector = nullptr;

 protected:
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;

 private:
  void DrawColorItem(TCanvas& Canvas, int Index, const TRect& Rect, bool Selected);
};

}  // namespace qel
