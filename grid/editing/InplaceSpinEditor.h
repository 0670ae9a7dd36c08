#pragma once
// TInplaceSpinEditor: the in-place editor of spin cells. An up and a down button at its right edge
// (left edge right to left) step the cell's number by the increment: once per click, again 400 ms
// after the press and then every 100 ms while the mouse holds the button; Up and Down step it from
// the keys.
#include "grid/editing/InplaceEditorList.h"
#include "platform/controls/SpinButtons.h"

namespace qel {

// The number a spin text stands for: an integer for the integer value types, else a floating
// number; 0 for a text that is none. SpinText writes a value back (integers rounded half to
// even).
double SpinValue(const WideString& Text, TValueType Type);
WideString SpinText(double Value, TValueType Type);

class TInplaceSpinEditor : public TInplaceEditorList {
 public:
  static constexpr unsigned FirstRepeat = 400;
  static constexpr unsigned NextRepeats = 100;

  explicit TInplaceSpinEditor(TComponent* AOwner);

  double Increment() const { return increment_; }
  void SetIncrement(double Value) { increment_ = Value; }
  // The text as the cell's number, and a number written into the text.
  double GetValue();
  void SetValue(double Value);
  // One step up or down.
  void ButtonUp() { Step(true); }
  void ButtonDown() { Step(false); }
  const TSpinButtons& Buttons() const { return buttons_; }

  void BoundsChanged() override;

 protected:
  void Change() override;
  void Dispatch(TMessage& Message) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void Step(bool Up);
  TValueType ValueType();
  TSpinButtons buttons_;
  double increment_ = 1.0;
  bool spinning_ = false;
};

}  // namespace qel
