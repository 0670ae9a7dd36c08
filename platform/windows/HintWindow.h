#pragma once
// The small top-level window that shows a control's hint. It never takes the focus, and the
// mouse passes through it to the window beneath.
#include "platform/windows/Controls.h"

namespace qel {

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The rectangle at (0, 0) that Hint needs when wrapped at MaxWidth pixels.
  virtual TRect CalcHintRect(int MaxWidth, const QString& Hint);
  // Shows Hint in Rect (screen coordinates), kept on the screen, without taking the focus.
  virtual void ActivateHint(const TRect& Rect, const QString& Hint);
  // Hides the window.
  void ReleaseHandle();

 protected:
  bool IsTopLevel() const override { return Parent() == nullptr; }
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
};

}  // namespace qel
