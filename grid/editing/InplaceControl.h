#pragma once
// TInplaceControl: what every in-place editor of the grid shares, whatever edit control it is
// built on (a line, a memo, a rich edit): the cell it edits, placing and hiding it over that
// cell, the focus going back and forth with the grid, and the navigation keys, wheel turns and
// double clicks handed back to the grid. A second press that comes within the double-click time after the
// grid's own press (ClickTime) arrives as a double click.
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

template <typename Base>
class TInplaceControl : public Base {
 public:
  explicit TInplaceControl(TComponent* AOwner) : Base(AOwner) {
    this->SetVisible(false);
    this->SetHideSelection(false);
    this->SetParentCtl3D(false);
    this->SetCtl3D(false);
    this->SetTabStop(false);
    this->SetBorderStyle(bsNone);
    this->SetDoubleBuffered(false);
  }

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

  // Whether the cell may be changed: it has no cell object or is not read-only, and the
  // maximum length is not negative.
  bool EditCanModify() {
    const bool writable = !grid_->PeekCell(row_, col_) || !grid_->Side().CellReadOnly(Cell());
    return writable && this->MaxLength() >= 0;
  }
  virtual void BoundsChanged() = 0;
  // Fills the editor from its cell (made when missing).
  virtual void UpdateContents() = 0;
  // Places the editor at R (grid client coordinates), redrawing it (Move) or only where
  // needed (UpdateLoc); an empty R hides it.
  void Move(const TRect& R) { InternalMove(R, true); }
  void UpdateLoc(const TRect& R) { InternalMove(R, false); }
  // Places and shows it at R unless it stands there already.
  void UpdatePos(const TRect& R) {
    TRect current;
    GetWindowRect(this->Handle(), &current);
    const TPoint topLeft = grid_->ClientToScreen({R.Left, R.Top});
    if (current == Bounds(topLeft.X, topLeft.Y, R.Width(), R.Height())) return;
    SetWindowPos(this->Handle(), HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  }
  bool PosEqual(const TRect& R) {
    TRect current;
    GetWindowRect(this->Handle(), &current);
    const TPoint topLeft = grid_->ScreenToClient({current.Left, current.Top});
    return Bounds(topLeft.X, topLeft.Y, current.Width(), current.Height()) == R;
  }
  // Hiding the window takes the keyboard from it, so whether it had the keyboard is asked
  // first: the grid takes it over.
  void Hide() {
    if (!this->HandleAllocated()) return;
    const bool hadFocus = this->Focused();
    cellGuard_ = false;
    Invalidate();
    SetWindowPos(this->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
    cellGuard_ = true;
    Invalidate();
    if (hadFocus && CanTakeFocus() && IsWindowEnabled(grid_->Handle()) && IsWindowVisible(grid_->Handle()))
      qel::SetFocus(grid_->Handle());
  }
  void Invalidate() override {
    if (this->HandleAllocated()) {
      ValidateRect(this->Handle(), nullptr);
      InvalidateRect(this->Handle(), nullptr, true);
    }
    // The grid paints its focus cell from a cell object; make sure there is one.
    if (cellGuard_ && grid_ && !grid_->ErrorRowCol(grid_->Row(), grid_->Col()) &&
        !grid_->PeekCell(grid_->Row(), grid_->Col()))
      grid_->Cells(grid_->Row(), grid_->Col());
  }
  // The caret to the end, nothing selected.
  void Deselect() { this->Perform(EM_SETSEL, 0x7FFFFFFF, -1); }
  void SetFocus() override {
    if (CanTakeFocus() && IsWindowEnabled(this->Handle()) && IsWindowVisible(this->Handle()))
      qel::SetFocus(this->Handle());
  }
  void DblClick() override { grid_->DblClick(); }

 protected:
  // The cell being edited, made when missing.
  TCellInfo* Cell() { return grid_->Cells(row_, col_); }
  // Runs before the window is moved into place, and once it stands there.
  virtual void PrepareMove() {}
  virtual void Placed() {}
  void SendToGrid(WORD& Key, TShiftState Shift) {
    grid_->KeyDown(Key, Shift);
    Key = 0;
  }
  // Keys that stay in the editor or go to the grid by the arrows, Home and End at either end
  // of the text, Tab, Insert and Delete; Up, Down and the page keys as VerticalToGrid says.
  // True when the key goes to the grid.
  bool GridKey(WORD& Key, TShiftState Shift) {
    const bool forward = grid_->Options() & (1u << qgoAlwaysShowEditor);
    const bool typed = grid_->TypedEntry();
    const bool ctrl = Shift.Contains(ssCtrl);
    const TShiftState modifiers = Shift - TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    switch (Key) {
      case VK_ESCAPE: return true;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: return VerticalToGrid(Key, forward, typed);
      case VK_LEFT: return (forward && (ctrl || AtLeftSide())) || typed;
      case VK_HOME: return forward && (ctrl || AtLeftSide());
      case VK_RIGHT: return (forward && (ctrl || AtRightSide())) || typed;
      case VK_END: return forward && (ctrl || AtRightSide());
      case VK_TAB: return !Shift.Contains(ssAlt);
      case VK_INSERT:
        if (modifiers.Empty()) return true;
        if (modifiers == TShiftState{ssShift} && !EditCanModify()) Key = 0;
        return false;
      case VK_DELETE:
        if (ctrl) return true;
        if (!EditCanModify()) Key = 0;
        return false;
      default: return false;
    }
  }
  virtual bool VerticalToGrid(WORD Key, bool Forward, bool Typed) = 0;
  // The key table, F2 and the grid's OnKeyDown, then the edit control's own handling.
  void GridKeyDown(WORD& Key, TShiftState Shift) {
    if (Key == VK_F2) {
      if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
      if (Key == VK_F2) {
        Deselect();
        return;
      }
    } else if (GridKey(Key, Shift)) {
      SendToGrid(Key, Shift);
    }
    if (Key == 0) return;
    if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
    Base::KeyDown(Key, Shift);
  }
  // A character that would change the text of a cell that may not change becomes #0, and so
  // do Tab and Esc, which belong to the grid.
  void RefuseChar(char16_t& Key) {
    switch (Key) {
      case 0x16:  // Ctrl+V
      case 0x18:  // Ctrl+X
      case VK_BACK:
        if (!EditCanModify()) Key = 0;
        break;
      case VK_TAB:
      case VK_ESCAPE:
        Key = 0;
        break;
      default:
        if (Key >= 0x20 && !EditCanModify()) Key = 0;
    }
  }
  // The grid has its say on every character first.
  void GridKeyPress(char16_t& Key) { grid_->KeyPress(Key); }
  void KeyUp(WORD& Key, TShiftState Shift) override { grid_->KeyUp(Key, Shift); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    grid_->SetTypedEntry(false);
    Base::MouseDown(Button, Shift, X, Y);
  }
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
    return grid_->DoMouseWheel(Shift, WheelDelta, MousePos);
  }
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override {
    return grid_->DoMouseWheelDown(Shift, MousePos);
  }
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override {
    return grid_->DoMouseWheelUp(Shift, MousePos);
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_SHOWINGCHANGED) return;  // the grid shows and hides the window itself
    Base::Dispatch(Message);
  }
  void WndProc(TMessage& Message) override {
    switch (Message.Msg) {
      case WM_SETFOCUS: {
        // The grid stays the form's focused control while its editor has the keyboard.
        TCustomForm* form = GetParentForm(this);
        if (form && !form->SetFocusedControl(grid_)) return;
        this->Dispatch(Message);
        return;
      }
      case WM_LBUTTONDOWN:
        // The second press of a double click whose first press opened the editor on the grid.
        // No press recorded (0) is no first click, however early the clock is.
        if (clickTime_ != 0 && DWORD(GetTickCount() - clickTime_) < GetDoubleClickTime())
          Message.Msg = WM_LBUTTONDBLCLK;
        clickTime_ = 0;
        break;
      default:
        break;
    }
    Base::WndProc(Message);
  }

 private:
  void InternalMove(const TRect& R, bool Redraw) {
    if (IsRectEmpty(R)) {
      Hide();
      return;
    }
    PrepareMove();
    Redraw = Redraw || !IsWindowVisible(this->Handle());
    cellGuard_ = false;
    Invalidate();
    SetWindowPos(this->Handle(), HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
    BoundsChanged();
    Placed();
    cellGuard_ = true;
    if (Redraw) Invalidate();
    if (grid_->Focused()) qel::SetFocus(this->Handle());
  }
  // The grid shows and hides the editor's window itself and leaves its Visible property off,
  // so the editor can take the focus whenever its grid can.
  bool CanTakeFocus() const { return grid_ && grid_->CanFocus() && this->Enabled(); }
  // The selection (EM_GETSEL), the character at the caret (EM_CHARFROMPOS) and the length.
  struct TCaretState {
    DWORD Start = 0, End = 0, At = 0, Length = 0;
  };
  TCaretState CaretState() {
    TCaretState state;
    this->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&state.Start), reinterpret_cast<LPARAM>(&state.End));
    const TPoint caret = this->CaretPos();
    state.At = LOWORD(std::uintptr_t(this->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(caret.X, caret.Y))));
    state.Length = DWORD(this->GetTextLen());
    return state;
  }
  // The caret at the text's start, with nothing or everything selected.
  bool AtLeftSide() {
    const TCaretState s = CaretState();
    return s.At == 0 && s.Start == 0 && (s.End == 0 || s.End == s.Length);
  }
  // The caret at the text's end, with nothing or everything selected.
  bool AtRightSide() {
    const TCaretState s = CaretState();
    return s.At == s.Length && (s.Start == 0 || s.Start == s.End) && s.End == s.Length;
  }
  TCustomQelGrid* grid_ = nullptr;
  DWORD clickTime_ = 0;
  int row_ = -1;
  int col_ = -1;
  bool directInput_ = true;
  bool cellGuard_ = true;
};

}  // namespace qel
