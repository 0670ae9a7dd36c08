/*
 * Reads the cell's text as a number, moves it by the increment and writes it back as text. The
 * buttons, through OnStep, and the Up and Down keys meet in Step, which holds back Change while
 * the text is rewritten and reports the result once at the end. Mouse, paint and cancel messages
 * reach the inherited list editor as well as buttons_, whose place BoundsChanged sets.
 */
#include "grid/editing/InplaceSpinEditor.h"

#include "grid/model/CellInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool IntegerType(TValueType Type) { return Type == vtWord || Type == vtInteger || Type == vtNegInt; }

}  // namespace

double SpinValue(const WideString& Text, TValueType Type) {
  if (IntegerType(Type)) {
    int value = 0;
    // In an integer cell "2.5" is no integer and counts as 0, so a step up by 1 gives 1.
    return TryStrToInt(Text, value) ? value : 0;
  }
  double value = 0;
  return TryStrToFloat(Text, value) ? value : 0;
}

WideString SpinText(double Value, TValueType Type) {
  return IntegerType(Type) ? IntToStr(Round(Value)) : FloatToStr(Value);
}

TInplaceSpinEditor::TInplaceSpinEditor(TComponent* AOwner)
    : TInplaceEditorList(AOwner), buttons_(this, FirstRepeat, NextRepeats) {
  buttons_.OnStep = [this](bool Up) { Step(Up); };
}

TValueType TInplaceSpinEditor::ValueType() { return Cell()->ValueType(); }

double TInplaceSpinEditor::GetValue() { return SpinValue(Text(), ValueType()); }

void TInplaceSpinEditor::SetValue(double Value) { SetText(SpinText(Value, ValueType())); }

// The text written by a step is no change of the user's until the step is done. The grid
// stores the new text as it stores every change of the editor's text, OnChange with it.
void TInplaceSpinEditor::Step(bool Up) {
  const WideString old = Text();
  spinning_ = true;
  try {
    SetValue(GetValue() + (Up ? increment_ : -increment_));
  } catch (...) {
    // Left set, the flag would keep Change from reporting any later edit.
    spinning_ = false;
    throw;
  }
  spinning_ = false;
  // Rounding can swallow a step: in an integer cell 2 plus 0.5 is written as 2 again, and no
  // change is reported.
  if (Text().compare(old, Qt::CaseInsensitive) == 0) return;
  SetModified(true);
  Change();
}

void TInplaceSpinEditor::Change() {
  if (!spinning_) TInplaceEditorList::Change();
}

void TInplaceSpinEditor::BoundsChanged() {
  // With a width of 100 and buttons 17 wide, the buttons span 83 to 100 and the text ends at 81.
  const int left = ButtonsLeft() ? 0 : Width() - ButtonWidth();
  buttons_.SetBoundsRect(TRect(left, 0, left + ButtonWidth(), Height()));
  SetFormatRect(ClearOfButtons(TRect(2, 2, Width() - 2, Height())));
}

// Up and Down step the number of a cell that may change; otherwise they move as in any editor.
void TInplaceSpinEditor::KeyDown(WORD& Key, TShiftState Shift) {
  if ((Key == VK_UP || Key == VK_DOWN) && Row() >= 0 && Col() >= 0 &&
      !Grid()->CellReadOnly(Cell())) {
    Step(Key == VK_UP);
    Key = 0;
    return;
  }
  TInplaceEditorList::KeyDown(Key, Shift);
}

void TInplaceSpinEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TInplaceEditorList::MouseDown(Button, Shift, X, Y);
  if (Row() >= 0 && Col() >= 0) buttons_.MouseDown(Button, X, Y);
}

void TInplaceSpinEditor::MouseMove(TShiftState Shift, int X, int Y) {
  buttons_.MouseMove(X, Y);
  TInplaceEditorList::MouseMove(Shift, X, Y);
}

void TInplaceSpinEditor::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TInplaceEditorList::MouseUp(Button, Shift, X, Y);
  // Passed on without the cell check of MouseDown, so a held button is released even if the cell
  // has gone.
  buttons_.MouseUp(X, Y);
}

void TInplaceSpinEditor::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CANCELMODE:
      // Breaks rather than returns: the list editor must see the message too.
      buttons_.StopTracking();
      break;
    case WM_SETCURSOR:
      if (ArrowCursorOver(buttons_.BoundsRect(), Message)) return;
      break;
    default:
      break;
  }
  TInplaceEditorList::Dispatch(Message);
}

void TInplaceSpinEditor::Paint() {
  TInplaceEditorList::Paint();
  buttons_.Paint(Canvas());
}

}  // namespace qel
