// TCustomQelGrid: the keyboard. Arrow keys and Tab move the focus cell through the finders,
// Shift with an arrow stretches the selection, the page and end keys scroll, Down past the last
// row appends one where the grid allows, Enter moves or edits, and the command keys hand their
// work to the editing, clipboard, find and data sides.
#include <algorithm>

#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool MultiLineEditor(const TCellInfo* Cell) {
  return Cell && (Cell->CellType() == ctRichEdit || Cell->CellType() == ctMemo);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Key events

void TCustomQelGrid::KeyDown(WORD& Key, TShiftState Shift) {
  if (popupListOpen_) {
    Side().DoPopupListKeyDown(Key, Shift);
    return;
  }
  TCustomControl::KeyDown(Key, Shift);
  TFlagScope handling(keyHandling_);
  TFlagScope navigating(navigating_);
  DoKeyDown(Key, Shift, false);
}

void TCustomQelGrid::KeyUp(WORD& Key, TShiftState Shift) {
  if (popupListOpen_)
    Side().DoPopupListKeyUp(Key, Shift);
  else
    TCustomControl::KeyUp(Key, Shift);
}

void TCustomQelGrid::KeyPress(char16_t& Key) {
  if (skipNextKeyPress_) {
    skipNextKeyPress_ = false;
    return;
  }
  TCustomControl::KeyPress(Key);
  TFlagScope handling(keyHandling_);
  if (Key != u'\r' || JumpByTab()) return;
  EnterByDirection(Key);
}

void TCustomQelGrid::DoKeyDown(WORD& Key, TShiftState Shift, bool ByEnter) {
  const bool valid = !ErrorRowCol(focusRow_, focusCol_);
  const bool shiftOnly = Shift == TShiftState{ssShift};
  const bool extends =
      shiftOnly && HasGridOption(options_, qgoMultiSelect) && !HasGridOption(options_, qgoAlwaysShowEditor);
  switch (Key) {
    case VK_TAB:
      if (shiftOnly) {
        if (valid) ArrowMove(VK_LEFT, ByEnter);
      } else if (!valid || !JumpByTab()) {
        SelectNext();
      }
      return;
    case VK_ESCAPE: CancelKey(); return;
    case VK_PRIOR: Perform(WM_VSCROLL, SB_PAGEUP, 0); return;
    case VK_NEXT: Perform(WM_VSCROLL, SB_PAGEDOWN, 0); return;
    case VK_HOME: Perform(WM_VSCROLL, SB_TOP, 0); return;
    case VK_END: Perform(WM_VSCROLL, SB_BOTTOM, 0); return;
    case VK_RIGHT:
    case VK_LEFT:
    case VK_UP:
    case VK_DOWN:
      if (!valid) return;
      if (extends)
        ExtendSelection(Key);
      else if (Key == VK_RIGHT)
        SelectNext();
      else
        ArrowMove(Key, ByEnter);
      return;
    case VK_INSERT:
      // Insert takes any modifiers.
      if ((HasGridOption(options_, qgoCanInsert) || HasGridOption(options_, qgoCanAppend)) && valid &&
          HasGridOption(options_, qgoEditing))
        NewRowKey();
      return;
    case VK_DELETE:
      if (Shift.Empty())
        Side().DeleteSelection();
      else if (Shift == TShiftState{ssCtrl} && HasGridOption(options_, qgoCanDelete) &&
               HasGridOption(options_, qgoEditing) && valid)
        DeleteRowKey();
      return;
    case VK_F2:
      if (valid && !editing_) Side().Edit();
      return;
    default:
      if (Shift == TShiftState{ssCtrl}) ControlKey(Key, valid);
      return;
  }
}

void TCustomQelGrid::ControlKey(WORD Key, bool Valid) {
  switch (Key) {
    case 'A':
      if (HasGridOption(options_, qgoCanSelectAll)) SelectCells(0, 0, rows_ - 1, cols_ - 1);
      return;
    case 'C':
      if (HasGridOption(options_, qgoCanCopy)) Side().CopyToClipBoard();
      return;
    case 'X':
      // A cut takes the cells away, so it needs the rights of a paste: a grid that cannot be
      // edited keeps its cells.
      if (HasGridOption(options_, qgoCanCut) && MayChangeCells()) Side().CutToClipBoard();
      return;
    case 'V':
      if (HasGridOption(options_, qgoCanPaste) && MayChangeCells()) Side().PasteFromClipBoard(false);
      return;
    case 'F':
      if (Valid) Side().ShowFindDialog();
      return;
    default: return;
  }
}

// The cells may be changed by the keyboard: the grid is editable, and a body row of bound
// records only when the data set may be modified.
bool TCustomQelGrid::MayChangeCells() {
  if (!HasGridOption(options_, qgoEditing)) return false;
  return !Side().BoundToRecords() || !BodyRow(focusRow_) || Side().DataSetCanModify();
}

bool TCustomQelGrid::BodyRow(int Row) const { return Row >= titleRows_ && Row < rows_ - footerRows_; }

TCellInfo* TCustomQelGrid::FocusObject() const {
  return ErrorRowCol(focusRow_, focusCol_) ? nullptr : cellStore_.Get(focusRow_ * cols_ + focusCol_);
}

// Tab follows the focus cell's own TabNextRow and TabNextCol when they name a cell that can
// take the focus; true when it did.
bool TCustomQelGrid::JumpByTab() {
  const TCellInfo* cell = FocusObject();
  if (!cell || cell->TabNextRow() == -1 || cell->TabNextCol() == -1) return false;
  const int row = cell->TabNextRow(), col = cell->TabNextCol();
  if (ErrorRowCol(row, col)) return false;
  const TCellInfo* target = cellStore_.Get(row * cols_ + col);
  const int index = row * cols_ + col;
  if ((target && target->FixCell()) || EqualCellRect(focusRow_ * cols_ + focusCol_, index) ||
      !CellCanSetFocus(index, true))
    return false;
  SetFocusCell(row, col);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Arrow moves

void TCustomQelGrid::ArrowMove(WORD Key, bool ByEnter) {
  const bool vertical = Key == VK_UP || Key == VK_DOWN;
  if (vertical && skipNextArrow_) {
    skipNextArrow_ = false;
    return;
  }
  if (vertical && !ByEnter && StepRadioItem(Key)) return;
  if (Key == VK_DOWN && !ByEnter && DownPastTheEnd()) return;
  const int oldRow = focusRow_, oldCol = focusCol_;
  int row = focusRow_, col = focusCol_;
  const bool found = Key == VK_LEFT ? FindLeftEnterCell(row, col)
                     : Key == VK_UP ? FindTopEnterCell(row, col)
                                    : FindBottomEnterCell(row, col);
  if (found && !EnterCell(row, col, Key)) return;
  GetNearSelectCell(false);
  Side().SelectRow();
  if (focusRow_ == oldRow && focusCol_ == oldCol) return;
  ShowCell(focusRow_, focusCol_);
  InternalSetRow(true);
  UpdateNow();
  LineScrollAfterMove(Key);
  if (found) EnteredCell();
}

// Up and Down on a radio cell choose the item above or below instead of moving; true when the
// key was spent so. A cell that may not be edited keeps its choice, as it does under the mouse,
// and the key moves on.
bool TCustomQelGrid::StepRadioItem(WORD Key) {
  TCellInfo* cell = FocusObject();
  if (!cell || cell->CellType() != ctRadioButton || cell->Items()->Count() == 0 ||
      Side().CellReadOnly(cell))
    return false;
  const int index = cell->ItemIndex();
  if (Key == VK_DOWN && index + 1 < cell->Items()->Count())
    cell->SetItemIndex(index + 1);
  else if (Key == VK_UP && index != 0)
    cell->SetItemIndex(std::max(0, index - 1));
  return true;
}

// Down on the last row: on the last record of bound data it drops an insert nobody filled in or
// appends a record; on the last row of the table it appends a row. True when the key was spent.
bool TCustomQelGrid::DownPastTheEnd() {
  const bool mayAppend = HasGridOption(options_, qgoCanAppend) && HasGridOption(options_, qgoEditing);
  if (Side().InDBBody(focusRow_) && !Side().MasterDBField(focusRow_, focusCol_) &&
      focusRow_ == rows_ - footerRows_ - 1) {
    // More records than the body shows so far: Down moves on to the next one.
    if (Side().GrowBoundRows(false)) return false;
    if (Side().UnmodifiedInsert() && !Side().LinkKeepsInsert()) {
      if (!Side().LinkEOF()) CancelEditor();
      return true;
    }
    if (!mayAppend || !Side().DataSetCanModify()) return false;
    HideEditor();
    if (Side().PostDataSet()) Side().AppendRecord();
    return true;
  }
  if (focusRow_ != rows_ - 1 || !mayAppend) return false;
  AppendRow();
  SetRow(rows_ - 1);
  return true;
}

// Moving off an inserted record that nobody filled in drops it: Down always, Up only when the
// link is at the end of the data and does not keep such inserts.
void TCustomQelGrid::CancelUnmodifiedInsert(WORD Key) {
  if (!Side().UnmodifiedInsert()) return;
  if (Key == VK_DOWN || (Key == VK_UP && !Side().LinkKeepsInsert() && Side().LinkEOF()))
    Side().CancelDataSet();
}

// A cell that ShowCell left under an edge gets one more line step.
void TCustomQelGrid::LineScrollAfterMove(WORD Key) {
  const TRect r = GetCellRect(focusRow_, focusCol_);
  if (Key == VK_DOWN && r.Bottom >= ClientHeight())
    Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  else if (Key == VK_UP && r.Bottom <= GetTopFixSpace())
    Perform(WM_VSCROLL, SB_LINEUP, 0);
  else if (Key == VK_LEFT && !(fixColCount_ > 0 && focusCol_ < fixColCount_) &&
           r.Right <= GetLeftFixSpace())
    Perform(WM_HSCROLL, SB_LINELEFT, 0);
}

// ---------------------------------------------------------------------------------------------
// Shift with an arrow: the selection's moving corner steps away from the focus cell. It steps
// on until the selection grows, so one press always takes a whole merged area in.

void TCustomQelGrid::ExtendSelection(WORD Key) {
  int row = selection_.Top >= 0 ? selectionEnd_.Y : focusRow_;
  int col = selection_.Left >= 0 ? selectionEnd_.X : focusCol_;
  const bool vertical = Key == VK_UP || Key == VK_DOWN;
  const bool forward = Key == VK_DOWN || Key == VK_RIGHT;
  int& pos = vertical ? row : col;
  const int last = (vertical ? rows_ : cols_) - 1;
  // The corner starts from the far side of its merged area.
  if (forward) {
    const TCellInfo* cell = cellStore_.Get(row * cols_ + col);
    if (cell && cell->NeedDraw())
      pos = vertical ? cell->Row() + std::max(1, cell->Rows()) - 1
                     : cell->Col() + std::max(1, cell->Cols()) - 1;
  } else if (const TCellInfo* owner = AreaOwner(row, col)) {
    pos = vertical ? owner->Row() : owner->Col();
  }
  const auto canMove = [&] { return forward ? pos < last : pos > 0; };
  if (!canMove()) return;
  do {
    pos += forward ? 1 : -1;
  } while (InternalGetSelection(focusRow_, focusCol_, row, col) == selection_ && canMove());
  InternalClearSelection();
  SelectCells(focusRow_, focusCol_, row, col);
}

// ---------------------------------------------------------------------------------------------
// Enter, Esc, Insert and Ctrl+Delete

void TCustomQelGrid::EnterByDirection(char16_t& Key) {
  TCellInfo* cell = FocusObject();
  if (moveDirEnter_ == mdNone) {
    // Enter in a memo or rich-text editor stays a line break.
    if (editing_) {
      if (!MultiLineEditor(cell)) HideEditor();
    } else if (!cell || !cell->FixCell()) {
      Side().Edit();
    }
    if (cell && cell->CellType() == ctCheckBox && !Side().CellReadOnly(cell))
      cell->SetChecked(!cell->Checked());
    Key = 0;
    return;
  }
  if (editing_ && MultiLineEditor(cell)) return;
  if (editing_) HideEditor();
  static constexpr WORD kArrows[] = {0, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
  WORD arrow = kArrows[moveDirEnter_];
  TFlagScope navigating(navigating_);
  DoKeyDown(arrow, {}, true);
}

void TCustomQelGrid::CancelKey() {
  if (editing_) {
    CancelEditor();
    Side().CancelCellDataSet(focusRow_, focusCol_);
  } else if (!Side().CancelCellDataSet(focusRow_, focusCol_)) {
    Side().CancelDataSourceEdit();
  }
  if (dragState_ == gsRowSizing || dragState_ == gsColSizing)
    CancelMode();
  else
    ShowCell(focusRow_, focusCol_);
}

// Closes the editor with the content it had when editing began.
void TCustomQelGrid::CancelEditor() {
  if (!editing_) return;
  Side().RestoreEditStart();
  HideEditor();
}

void TCustomQelGrid::NewRowKey() {
  const bool insert = HasGridOption(options_, qgoCanInsert);
  if (Side().BoundToDataSet()) {
    if (!BodyRow(focusRow_) || !Side().DataSetCanModify()) return;
    if (insert)
      Side().InsertRecord();
    else
      Side().AppendRecord();
  } else if (insert) {
    InsertRow(focusRow_, 1, true);
  } else {
    AppendRow();
    SetRow(rows_ - 1);
  }
}

void TCustomQelGrid::DeleteRowKey() {
  if (Side().BoundToRecords()) {
    if (BodyRow(focusRow_) && Side().DataSetCanModify() && ConfirmRowDelete())
      Side().DeleteRecord();
  } else if (ConfirmRowDelete()) {
    DeleteRow(focusRow_);
  }
}

bool TCustomQelGrid::ConfirmRowDelete() {
  if (!HasGridOption(options_, qgoConfirmDelete)) return true;
  return MessageBox(LoadResString(SDeleteRecordQuestion), LoadResString(SErrorCaption),
                    MB_OKCANCEL | MB_ICONINFORMATION) != IDCANCEL;
}

// ---------------------------------------------------------------------------------------------
// Typing and the focus messages

// A typed character opens the editor on the focus cell; what cannot be typed into a cell goes
// on to KeyPress (and OnKeyPress) instead.
void TCustomQelGrid::WMChar(TMessage& Message) {
  const auto ch = static_cast<char16_t>(Message.WParam);
  const bool typed = ch >= u' ' || ch == u'\b';
  TCellInfo* cell = typed ? TypingCell() : nullptr;
  if (!cell) {
    // A value typed over a record's designed formula would lose the row's formula: the user is
    // told why the cell takes nothing.
    if (typed && Side().DesignedFormulaCell(Row(), Col()))
      MessageBox(LoadResString(SDesignedFormulaCell), LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
    TCustomControl::WndProc(Message);
    return;
  }
  if (currentIndex_ >= 0) RestoreFocus();
  ShowCell(cell->Row(), cell->Col());
  Side().ShowEditorChar(ch);
}

// The cell typing goes into: the focus cell's object (made when missing) or its merged area's
// owner; null when that cell takes no typing.
TCellInfo* TCustomQelGrid::TypingCell() {
  const int row = Row(), col = Col();
  if (ErrorRowCol(row, col)) return nullptr;
  TCellInfo* cell = AreaOwner(row, col);
  if (!cell) cell = Cells(row, col);
  const TCellType type = cell->CellType();
  if (type == ctCheckBox || type == ctRadioButton || (cell->FixCell() && !designerCopy_) ||
      Side().CellReadOnly(cell))
    return nullptr;
  return cell;
}

void TCustomQelGrid::WMSetFocus(HWND Previous) {
  if (editing_ && !Side().OwnsWindow(Previous)) Side().UpdateEdit();
  // A grid nested in a cell and the grid around it share the screen: only one shows an editor.
  if (auto* parent = dynamic_cast<TCustomQelGrid*>(Parent())) parent->HideEditorForNestedGrid();
  HideOtherGridEditors(this);
  UpdateSelection();
}

void TCustomQelGrid::WMKillFocus(HWND Next) {
  TFlagScope killing(killingFocus_);
  Side().HidePopupCalendar();
  if (popupListOpen_) Side().CloseUp(false);
  const TCustomForm* form = GetParentForm(this);
  if (form && form->ActiveControl() && form->ActiveControl()->Parent() == this) RestoreFocus();
  if (editing_ && !Side().OwnsWindow(Next)) HideEditor();
  UpdateSelection();
}

void TCustomQelGrid::HideEditorForNestedGrid() {
  HideEditor();
  if (Row() >= 0 && Col() >= 0) RefreshCell(Row(), Col());
  UpdateSelection();
}

void TCustomQelGrid::HideOtherGridEditors(TWinControl* Container) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Container->Controls(i));
    if (!child) continue;
    if (auto* grid = dynamic_cast<TCustomQelGrid*>(child)) grid->HideEditorForNestedGrid();
    HideOtherGridEditors(child);
  }
}

// ---------------------------------------------------------------------------------------------

bool TCustomQelGrid::IsLastTabCell(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return false;
  const TCellInfo* owner = AreaOwner(Row, Col);
  if (!owner) owner = cellStore_.Get(Row * cols_ + Col);
  if (owner && owner->TabNextRow() != -1 && owner->TabNextCol() != -1) return false;
  const int ownerCol = owner ? owner->Col() : Col;
  const int span = owner ? std::max(1, owner->Cols()) : 1;
  if (Row == rows_ - 1 && ownerCol + span == cols_) return true;
  for (int r = Row + 1; r < rows_; ++r)
    if (rowRecords_.Height(r) != 0) return false;
  for (int c = ownerCol + span; c < cols_; ++c)
    if (Columns(c)->Width() != 0) return false;
  return true;
}

}  // namespace qel
