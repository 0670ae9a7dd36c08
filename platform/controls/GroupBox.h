#pragma once
// The group box: a frame that gathers controls under a caption.
#include "platform/windows/Controls.h"

namespace qel {

// A group of controls in an etched frame, its caption on the frame's top line 8 pixels in.
class TGroupBox : public TCustomControl {
 public:
  explicit TGroupBox(TComponent* AOwner);

 protected:
  void Paint() override;
};

}  // namespace qel
