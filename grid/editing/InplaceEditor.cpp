#include "grid/editing/InplaceEditor.h"

#include "grid/model/CellInfo.h"
#include "grid/view/KeyFilter.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Shift, Ctrl and Alt of a shift state, without the mouse buttons.
TShiftState Modifiers(TShiftState Shift) { return Shift - TShiftState{ssLeft, ssRight, ssMiddle, ssDouble}; }

}  // namespace

TInplaceEditor::TInplaceEditor(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetVisible(false);
  SetHideSelection(false);
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
}

void TInplaceEditor::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TInplaceEditor::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

// Without a password the editor is a multi-line edit, whose formatting rectangle can be set;
// word wrap means no horizontal scrolling.
void TInplaceEditor::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  if (PasswordChar().isNull()) Params.Style |= ES_MULTILINE;
  Params.Style |= WS_CLIPCHILDREN;
  if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
  static constexpr DWORD aligns[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  Params.Style |= aligns[alignment_];
}

TCellInfo* TInplaceEditor::Cell() { return grid_->Cells(row_, col_); }

bool TInplaceEditor::EditCanModify() {
  const bool writable = !grid_->PeekCell(row_, col_) || !grid_->Side().CellReadOnly(Cell());
  return writable && MaxLength() >= 0;
}

void TInplaceEditor::BoundsChanged() {
  const TRect r{2 + leftMargin_, 2, Width() - 2 - rightMargin_, Height()};
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// The cell's text reads what the cell stores while the grid's loading flag is up, not what this
// editor shows.
void TInplaceEditor::UpdateContents() {
  TCellInfo* cell = Cell();
  TCustomQelGrid::TFlagScope loading(grid_->editorLoading_);
  SetText(grid_->GetEditText(cell, cell->Text()));
  SetMaxLength(cell->MaxLength());
}

// ---------------------------------------------------------------------------------------------
// Placing and hiding

void TInplaceEditor::InternalMove(const TRect& R, bool Redraw) {
  if (IsRectEmpty(R)) {
    Hide();
    return;
  }
  if (!PasswordChar().isNull() && HandleAllocated()) {
    const int selStart = SelStart();
    RecreateWnd();
    SetSelStart(selStart);
  }
  Redraw = Redraw || !IsWindowVisible(Handle());
  cellGuard_ = false;
  Invalidate();
  SetWindowPos(Handle(), HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  BoundsChanged();
  cellGuard_ = true;
  if (Redraw) Invalidate();
  if (grid_->Focused()) qel::SetFocus(Handle());
}

void TInplaceEditor::UpdatePos(const TRect& R) {
  TRect current;
  GetWindowRect(Handle(), &current);
  const TPoint topLeft = grid_->ClientToScreen({R.Left, R.Top});
  if (current == Bounds(topLeft.X, topLeft.Y, R.Width(), R.Height())) return;
  SetWindowPos(Handle(), HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
}

bool TInplaceEditor::PosEqual(const TRect& R) {
  TRect current;
  GetWindowRect(Handle(), &current);
  const TPoint topLeft = grid_->ScreenToClient({current.Left, current.Top});
  return Bounds(topLeft.X, topLeft.Y, current.Width(), current.Height()) == R;
}

// Hiding the window takes the keyboard from it, so whether it had the keyboard is asked first:
// the grid takes it over.
void TInplaceEditor::Hide() {
  if (!HandleAllocated()) return;
  const bool hadFocus = Focused();
  cellGuard_ = false;
  Invalidate();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  cellGuard_ = true;
  Invalidate();
  if (hadFocus && CanTakeFocus() && IsWindowEnabled(grid_->Handle()) &&
      IsWindowVisible(grid_->Handle()))
    qel::SetFocus(grid_->Handle());
}

void TInplaceEditor::Invalidate() {
  if (HandleAllocated()) {
    ValidateRect(Handle(), nullptr);
    InvalidateRect(Handle(), nullptr, true);
  }
  // The grid paints its focus cell from a cell object; make sure there is one.
  if (cellGuard_ && grid_ && !grid_->ErrorRowCol(grid_->Row(), grid_->Col()) &&
      !grid_->PeekCell(grid_->Row(), grid_->Col()))
    grid_->Cells(grid_->Row(), grid_->Col());
}

void TInplaceEditor::Deselect() { Perform(EM_SETSEL, 0x7FFFFFFF, -1); }

void TInplaceEditor::SetFocus() {
  if (CanTakeFocus() && IsWindowEnabled(Handle()) && IsWindowVisible(Handle())) qel::SetFocus(Handle());
}

// The grid shows and hides the editor's window itself and leaves its Visible property off, so
// the editor can take the focus whenever its grid can.
bool TInplaceEditor::CanTakeFocus() const { return grid_ && grid_->CanFocus() && Enabled(); }

// ---------------------------------------------------------------------------------------------
// Keys

void TInplaceEditor::SendToGrid(WORD& Key, TShiftState Shift) {
  grid_->KeyDown(Key, Shift);
  Key = 0;
}

TInplaceEditor::TCaretState TInplaceEditor::CaretState() {
  TCaretState state;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&state.Start), reinterpret_cast<LPARAM>(&state.End));
  const TPoint caret = CaretPos();
  state.At = LOWORD(std::uintptr_t(Perform(EM_CHARFROMPOS, 0, MAKELPARAM(caret.X, caret.Y))));
  state.Length = DWORD(EditText().size());
  return state;
}

// The caret at the text's start, with nothing or everything selected.
bool TInplaceEditor::AtLeftSide() {
  const TCaretState s = CaretState();
  return s.At == 0 && s.Start == 0 && (s.End == 0 || s.End == s.Length);
}

// The caret at the text's end, with nothing or everything selected.
bool TInplaceEditor::AtRightSide() {
  const TCaretState s = CaretState();
  return s.At == s.Length && (s.Start == 0 || s.Start == s.End) && s.End == s.Length;
}

bool TInplaceEditor::CellWordWrap() {
  if (grid_->PeekCell(row_, col_)) return Cell()->WordWrap();
  const TQelColumn* column = grid_->Columns(col_);
  return column && column->WordWrap();
}

// The key table: true when the key goes back to the grid.
bool TInplaceEditor::GridKey(WORD& Key, TShiftState Shift) {
  const bool forward = grid_->Options() & (1u << qgoAlwaysShowEditor);
  const bool typed = grid_->TypedEntry();
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_ESCAPE:
      return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      if (forward && (!CellWordWrap() || !EditText().contains(QStringLiteral("\r\n")))) return true;
      if (typed) return true;
      if (Key == VK_UP) SetSel(0, 0);
      else if (Key == VK_DOWN) SetSel(int(EditText().size()), int(EditText().size()));
      return false;
    case VK_LEFT:
      return (forward && (ctrl || AtLeftSide())) || typed;
    case VK_HOME:
      return forward && (ctrl || AtLeftSide());
    case VK_RIGHT:
      return (forward && (ctrl || AtRightSide())) || typed;
    case VK_END:
      return forward && (ctrl || AtRightSide());
    case VK_TAB:
      return !Shift.Contains(ssAlt);
    case VK_INSERT:
      if (Modifiers(Shift).Empty()) return true;
      if (Modifiers(Shift) == TShiftState{ssShift} && !EditCanModify()) Key = 0;
      return false;
    case VK_DELETE:
      if (ctrl) return true;
      if (!EditCanModify()) Key = 0;
      return false;
    default:
      return false;
  }
}

void TInplaceEditor::KeyDown(WORD& Key, TShiftState Shift) {
  if (grid_->EditorLoading()) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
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
  TCustomMaskEdit::KeyDown(Key, Shift);
}

// A cell bound to a field takes what the field's type takes.
TValueType TInplaceEditor::InputValueType(TCellInfo* Cell) {
  IGridNeighbours& side = grid_->Side();
  TField* field = side.MasterDBField(row_, col_);
  if (!field) {
    if (!side.IsBodyDBCell(row_, col_)) return Cell->ValueType();
    field = side.ColumnField(col_);
  }
  switch (side.FieldKind(field)) {
    case fkInteger:
      return vtInteger;
    case fkFloat:
      return vtFloat;
    case fkCurrency:
      return vtCurrency;
    default:
      return vtString;
  }
}

bool TInplaceEditor::FilterAccepts(TCellInfo* Cell, char16_t& Key, bool Pasting) {
  MxFormatKeyPress(EditText(), SelStart(), SelLength(), Key, InputValueType(Cell), Cell->Digits(), Pasting);
  return Key != 0;
}

void TInplaceEditor::KeyPress(char16_t& Key) {
  if (grid_->ErrorRowCol(row_, col_)) return;
  TCellInfo* cell = Cell();
  grid_->KeyPress(Key);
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
    case VK_RETURN: {
      const bool all = SelStart() == 0 && SelLength() == EditText().size();
      if (all) Deselect();
      else SelectAll();
      Key = 0;
      break;
    }
    default:
      if (Key >= 0x20 && !EditCanModify()) Key = 0;
  }
  if (Key != 0) {
    if (!directInput_) Key = 0;
    else FilterAccepts(cell, Key, false);
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEditor::KeyUp(WORD& Key, TShiftState Shift) { grid_->KeyUp(Key, Shift); }

// ---------------------------------------------------------------------------------------------
// Mouse

void TInplaceEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  grid_->SetTypedEntry(false);
  TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
}

void TInplaceEditor::DblClick() { grid_->DblClick(); }

bool TInplaceEditor::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return grid_->DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TInplaceEditor::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return grid_->DoMouseWheelDown(Shift, MousePos);
}

bool TInplaceEditor::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return grid_->DoMouseWheelUp(Shift, MousePos);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TInplaceEditor::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      // The grid stays the form's focused control while its editor has the keyboard.
      TCustomForm* form = GetParentForm(this);
      if (form && !form->SetFocusedControl(grid_)) return;
      Dispatch(Message);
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
  TCustomMaskEdit::WndProc(Message);
}

// All or nothing: one character the cell refuses keeps the whole clipboard text out.
void TInplaceEditor::PasteChecked(TMessage& Message) {
  if (!MayChange() || grid_->Side().CellReadOnly(Cell())) return;
  TCellInfo* cell = Cell();
  for (QChar c : Clipboard()->AsText()) {
    char16_t key = c.unicode();
    if (!FilterAccepts(cell, key, true)) return;
  }
  TCustomMaskEdit::Dispatch(Message);
}

void TInplaceEditor::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_SHOWINGCHANGED:
      return;  // the grid shows and hides the window itself
    case WM_PASTE:
      PasteChecked(Message);
      return;
    case WM_CUT:
    case WM_CLEAR:
      if (MayChange()) TCustomMaskEdit::Dispatch(Message);
      return;
    case WM_GETDLGCODE:
      TCustomMaskEdit::Dispatch(Message);
      // On the last tab cell Tab is left to the dialog, so the focus can leave the grid.
      if (!(GetKeyState(VK_TAB) < 0 && grid_->IsLastTabCell(row_, col_))) Message.Result |= DLGC_WANTTAB;
      return;
    default:
      TCustomMaskEdit::Dispatch(Message);
  }
}

}  // namespace qel
