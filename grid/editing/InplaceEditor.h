#pragma once
// TInplaceEditor: the single-line editor the grid lays over the cell being edited. It takes
// only what the cell's value type allows, typed or pasted, keeps the keys that belong to the
// text and hands the navigation keys, wheel turns and double clicks back to the grid, so that
// moving between cells works from inside the editor. A second press that comes within the
// double-click time after the grid's own press (ClickTime) arrives as a double click.
#include "grid/view/QelGrids.h"
#include "platform/controls/Mask.h"

namespace qel {

class TInplaceEditor : public TCustomMaskEdit {
 public:
  explicit TInplaceEditor(TComponent* AOwner);

  TCustomQelGrid* Grid() const { return grid_; }
  void SetGrid(TCustomQelGrid* Value) { grid_ = Value; }
  // The clock time of the grid's last left press; 0 for none.
  DWORD ClickTime() const { return clickTime_; }
  void SetClickTime(DWORD Value) { clickTime_ = Value; }
  // The cell being edited.
  int Row() const { return row_; }
  void SetRow(int Value) { row_ = Value; }
  int Col() const { return col_; }
  void SetCol(int Value) { col_ = Value; }
  // When off, nothing can be typed, pasted, cut or cleared.
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool Value) { directInput_ = Value; }
  // While on, Invalidate makes sure the grid's focus cell has a cell object.
  bool CellGuard() const { return cellGuard_; }
  void SetCellGuard(bool Value) { cellGuard_ = Value; }
  // Insets of the text rectangle.
  int LeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int Value) { leftMargin_ = Value; }
  int RightMargin() const { return rightMargin_; }
  void SetRightMargin(int Value) { rightMargin_ = Value; }
  // Both take effect through the window style, so a change rebuilds the window.
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

  // Whether the cell may be changed: it has no cell object or is not read-only, and the
  // maximum length is not negative.
  bool EditCanModify();
  // The text rectangle: 2 + LeftMargin, 2, Width - 2 - RightMargin, Height.
  virtual void BoundsChanged();
  // Fills the editor from its cell (made when missing): the stored text as the grid's
  // GetEditText gives it, and the cell's maximum length.
  virtual void UpdateContents();
  // Places the editor at R (grid client coordinates), redrawing it (Move) or only where
  // needed (UpdateLoc); an empty R hides it.
  void Move(const TRect& R) { InternalMove(R, true); }
  void UpdateLoc(const TRect& R) { InternalMove(R, false); }
  // Places and shows it at R unless it stands there already.
  void UpdatePos(const TRect& R);
  bool PosEqual(const TRect& R);
  void Hide();
  void Invalidate() override;
  // The caret to the end, nothing selected.
  void Deselect();
  void SetFocus() override;
  // Input methods deliver their text as WM_CHAR: nothing to switch.
  void SetIme() {}
  void DblClick() override;

 protected:
  // The cell being edited, made when missing.
  TCellInfo* Cell();
  void SendToGrid(WORD& Key, TShiftState Shift);
  void WndProc(TMessage& Message) override;
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  void InternalMove(const TRect& R, bool Redraw);
  bool CanTakeFocus() const;
  bool CellWordWrap();
  TValueType InputValueType(TCellInfo* Cell);
  bool FilterAccepts(TCellInfo* Cell, char16_t& Key, bool Pasting);
  // The selection (EM_GETSEL), the character at the caret (EM_CHARFROMPOS) and the length.
  struct TCaretState {
    DWORD Start = 0, End = 0, At = 0, Length = 0;
  };
  TCaretState CaretState();
  bool AtLeftSide();
  bool AtRightSide();
  bool GridKey(WORD& Key, TShiftState Shift);
  bool MayChange() { return EditCanModify() && directInput_; }
  void PasteChecked(TMessage& Message);
  TCustomQelGrid* grid_ = nullptr;
  DWORD clickTime_ = 0;
  int row_ = -1;
  int col_ = -1;
  bool directInput_ = true;
  bool cellGuard_ = true;
  int leftMargin_ = 0;
  int rightMargin_ = 0;
  bool wordWrap_ = false;
  TAlignment alignment_ = taLeftJustify;
};

}  // namespace qel
