#pragma once
// THintPanel: the small panel that reads out a size while a row or column line is dragged.
// It sits on a window of its own parent and never takes the focus.
#include "platform/windows/Controls.h"

namespace qel {

class THintPanel : public TCustomControl {
 public:
  explicit THintPanel(TComponent* AOwner);
  // Keeps Text and sizes the panel around it (20 px wider, 4 px taller), repainting when shown.
  void SetText(const QString& Text);
  // Shows the panel with its top-left corner at P (in its parent's coordinates), above its
  // siblings, without taking the focus.
  void ShowAt(const TPoint& P);

 protected:
  // The info colour inside a raised frame, the text at 10, 2.
  void Paint() override;
};

}  // namespace qel
