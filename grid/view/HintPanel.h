#pragma once
// THintPanel: the small panel that reads out a size while a row or column line is dragged.
// It sits on a window of its own parent and never takes the focus.
#include "platform/windows/ExtCtrls.h"

namespace qel {

class THintPanel : public TPanel {
 public:
  explicit THintPanel(TComponent* AOwner);
  // Shows Text, the panel sized to fit it.
  void SetHintText(const QString& Text);
};

}  // namespace qel
