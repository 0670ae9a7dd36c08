#pragma once
// TInplaceEditor: the single-line editor the grid lays over the cell being edited. It takes
// only what the cell's value type allows, typed or pasted, keeps the keys that belong to the
// text and hands the navigation keys, wheel turns and double clicks back to the grid, so that
// moving between cells works from inside the editor.
#include "grid/editing/InplaceControl.h"
#include "platform/controls/Mask.h"

namespace qel {

class TInplaceEditor : public TInplaceControl<TCustomMaskEdit> {
 public:
  explicit TInplaceEditor(TComponent* AOwner) : TInplaceControl<TCustomMaskEdit>(AOwner) {}

  // Insets of the text rectangle.
  int LeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int Value) { leftMargin_ = Value; }
  int RightMargin() const { return rightMargin_; }
  void SetRightMargin(int Value) { rightMargin_ = Value; }
  // Both take effect through the window style, so a change rebuilds the window. A right to
  // left editor puts a left-justified text at its right edge and the other way round.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

  // The text rectangle: 2 + LeftMargin, 2, Width - 2 - RightMargin, Height.
  void BoundsChanged() override;
  // Fills the editor from its cell (made when missing): the stored text as the grid's
  // GetEditText gives it, and the cell's maximum length.
  void UpdateContents() override;
  // Input methods deliver their text as WM_CHAR: nothing to switch.
  void SetIme() {}

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  // A password editor is rebuilt before it shows, as its window style asks.
  void PrepareMove() override;
  bool VerticalToGrid(WORD Key, bool Forward, bool Typed) override;
  // Makes R, less the margins, the text rectangle.
  void SetFormatRect(const TRect& R);

 private:
  bool CellWordWrap();
  TValueType InputValueType(TCellInfo* Cell);
  bool FilterAccepts(TCellInfo* Cell, char16_t& Key, bool Pasting);
  bool MayChange() { return EditCanModify() && DirectInput(); }
  void BiDiModeChanged();
  void PasteChecked(TMessage& Message);
  int leftMargin_ = 0;
  int rightMargin_ = 0;
  bool wordWrap_ = false;
  TAlignment alignment_ = taLeftJustify;
};

}  // namespace qel
