// TProgressBar.
#include <algorithm>

#include "platform/controls/ComCtrls.h"

namespace qel {

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 150, 16);
}

// An end moved past the other one drags it along, so min_ <= max_ holds before SetPosition clamps;
// std::clamp is undefined when its bounds are reversed.
void TProgressBar::SetMin(int Value) {
  min_ = Value;
  max_ = std::max(max_, min_);
  SetPosition(position_);
}

void TProgressBar::SetMax(int Value) {
  max_ = Value;
  min_ = std::min(min_, max_);
  SetPosition(position_);
}

void TProgressBar::SetPosition(int Value) {
  Value = std::clamp(Value, min_, max_);
  if (Value == position_) return;
  position_ = Value;
  Invalidate();
}

void TProgressBar::Paint() {
  TCanvas* canvas = Canvas();
  const TRect box = ClientRect();
  canvas->Brush().SetColor(clBtnFace);
  canvas->Pen().SetColor(clBtnShadow);
  canvas->Rectangle(box);
  if (max_ <= min_ || box.Width() <= 2) return;
  // Widened so that the product does not overflow an int. A 150-pixel box at position 50 of 0 to
  // 100 fills 148 * 50 / 100 = 74 pixels.
  const auto inner = static_cast<long long>(box.Width() - 2);
  const int filled = static_cast<int>(inner * (position_ - min_) / (max_ - min_));
  canvas->Brush().SetColor(clHighlight);
  canvas->FillRect(TRect(box.Left + 1, box.Top + 1, box.Left + 1 + filled, box.Bottom - 1));
}

}  // namespace qel
