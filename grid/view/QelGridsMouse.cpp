// TCustomQelGrid: the press of a mouse button. A press closes what was dropped down, arms the
// fill handle, takes the focus, keeps a selection under a right click, extends the selection
// with Shift, starts sizing a line, and otherwise makes the pressed cell the current one
// (leave, before-enter and after-enter events, the edit decision, check boxes and radio items
// that the release will set). A left press in a cell starts a selecting drag, carried on by
// the auto-scroll timer and ended by the release.
#include <algorithm>
#include <cstdlib>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// How far from the selection frame's corner a press still takes the fill handle.
constexpr int kFillHandleReach = 2;

}  // namespace

bool TCustomQelGrid::IsEditorType(TCellType Type) {
  switch (Type) {
    case ctEdit:
    case ctCombo:
    case ctButton:
    case ctDate:
    case ctRichEdit:
    case ctSpinEdit:
    case ctMemo: return true;
    default: return false;
  }
}

void TCustomQelGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TPoint p{X, Y};
  navigating_ = true;
  mouse_.PendingChecked = false;
  mouse_.PendingRadioIndex = -1;
  mouse_.PendingToggle = {-1, -1};
  Side().HidePopupCalendar();
  if (popupListOpen_) Side().CloseUp(false);
  if (!Shift.Contains(ssDouble)) ArmPress(Shift, X, Y);
  mouse_.MouseDownPoint = p;
  mouse_.SavedVertPos = Position(SB_VERT);
  mouse_.SavedHorzPos = Position(SB_HORZ);
  const bool formula = FormulaPress();
  if (!formula && editing_) HideEditor();
  if (OnDisabledEditor(p) || !TakeFocusForPress()) return;
  if (Button == mbLeft && Shift.Contains(ssDouble)) DblClick();
  if (mouse_.FillDragArmed) return;
  if (dragState_ == gsSelection && Button != mbLeft) return;
  int row = -1, col = -1;
  InternalCellFromPoint(p, row, col);
  if (row != -1 && !CheckMouseDown(row, col, p)) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbRight && InSelection(row, col)) return;
  if (ShiftClick(Button, Shift, row, col, formula)) return;
  if (Button == mbLeft && !formula && StartSizing(p)) return;
  PressCell(Button, Shift, p, formula);
}

// A press that is no double click may end in OnClick, may pan, and may take the fill handle.
void TCustomQelGrid::ArmPress(TShiftState Shift, int X, int Y) {
  mouse_.ClickPending = true;
  mouse_.PanArmed = true;
  mouse_.FillDragArmed = Shift.Contains(ssLeft) && OnFillHandle(X, Y);
  if (mouse_.FillDragArmed) mouse_.FillDragStart = {X, Y};
}

// The fill handle: a small square on the selection frame's bottom-right corner.
bool TCustomQelGrid::OnFillHandle(int X, int Y) const {
  return !selectionFrameHidden_ && std::abs(X - selectionFrameRect_.Right) <= kFillHandleReach &&
         std::abs(Y - selectionFrameRect_.Bottom) <= kFillHandleReach;
}

// While a formula is being typed, a click names a cell instead of moving to it.
bool TCustomQelGrid::FormulaPress() {
  if (!editing_) return false;
  const TCellInfo* cell = GetSelCell();
  if (!cell || cell->CellType() == ctRichEdit) return false;
  const TGridEditorKind kind = cell->CellType() == ctMemo ? gekMemo : gekMask;
  return Side().EditorText(kind).startsWith(u'=');
}

// An editor that stays open while a formula is typed takes its own presses; a disabled one
// lets them through to the grid, which ignores them.
bool TCustomQelGrid::OnDisabledEditor(const TPoint& P) {
  TWinControl* editor = editing_ ? Side().EditorControl() : nullptr;
  if (!editor || editor->Enabled()) return false;
  const TPoint at = editor->ScreenToClient(ClientToScreen(P));
  return PtInRect(TRect(0, 0, editor->Width(), editor->Height()), at);
}

// A grid that cannot take the focus lets the press go.
bool TCustomQelGrid::TakeFocusForPress() {
  if (ComponentState().Contains(csDesigning)) return true;
  TCustomForm* form = GetParentForm(this);
  if (CanFocus() || !form) SetFocus();
  const bool active = form ? form->ActiveControl() == this : Focused();
  if (!active) ReleaseCapture();
  return active;
}

bool TCustomQelGrid::InSelection(int Row, int Col) const {
  return selection_.Top >= 0 && Row >= selection_.Top && Row <= selection_.Bottom &&
         Col >= selection_.Left && Col <= selection_.Right;
}

// Shift and a left click select from the current cell to the pressed one.
bool TCustomQelGrid::ShiftClick(TMouseButton Button, TShiftState Shift, int Row, int Col,
                                bool Formula) {
  if (!(options_ & GridOptionBit(qgoMultiSelect)) || Button != mbLeft ||
      !Shift.Contains(ssShift) || Formula || focusRow_ < 0 || focusCol_ < 0)
    return false;
  RemoveSelectionMarks();
  if (Row != -1) SelectCells(focusRow_, focusCol_, Row, Col);
  return true;
}

// The pressed cell, then the in-cell button under the pointer.
void TCustomQelGrid::PressCell(TMouseButton Button, TShiftState Shift, const TPoint& P,
                               bool Formula) {
  InternalClearSelection();
  mouse_.ButtonPressed = mouse_.SpinUpPressed = mouse_.SpinDownPressed = false;
  bool hit = true;
  if (Formula || !PressCurrentCell(Button, Shift, P)) {
    int row = -1, col = -1;
    InternalCellFromPoint(P, row, col);
    hit = row != -1 && CheckMouseDown(row, col, P);
    if (hit) {
      mouse_.LastPressedCell = {col, row};
      MouseDownInCell(Button, Shift, P, row, col, Formula);
    }
  }
  if (Button == mbLeft && (options_ & GridOptionBit(qgoAlwaysShowButton))) PressCellButton(P);
  if (!hit) TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
}

// A fixed cell takes no press, except on the cell designer's copy.
bool TCustomQelGrid::IsFixedPress(TCellInfo* Cell) const {
  return Cell && Cell->FixCell() && !designerCopy_;
}

bool TCustomQelGrid::PressCurrentCell(TMouseButton Button, TShiftState Shift, const TPoint& P) {
  if (currentIndex_ < 0 || currentIndex_ >= cellStore_.Count()) return false;
  if (!PtInRect(PositionRect(focusRow_, focusCol_), P)) return false;
  if (IsFixedPress(cellStore_.Get(currentIndex_))) {
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    Side().SelectRow();
    return true;
  }
  if (Button == mbLeft && Shift.Contains(ssLeft)) StartSelecting(focusRow_, focusCol_, P);
  mouse_.PressedOnCurrent = true;
  mouse_.PressedCellIndex = currentIndex_;
  TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
  Side().SelectRow();
  StartSelectTimer(Button, Shift);
  return true;
}

void TCustomQelGrid::MouseDownInCell(TMouseButton Button, TShiftState Shift, const TPoint& P,
                                     int Row, int Col, bool Formula) {
  if (Formula) {
    const TCellInfo* current = GetSelCell();
    if (current && (current->CellType() == ctEdit || current->CellType() == ctMemo))
      Side().InsertFormulaReference(GetCellLabel(Row, Col));
    return;
  }
  if (IsFixedPress(cellStore_.Get(Row * cols_ + Col))) {
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
    Side().SelectRow();
    return;
  }
  if (Button == mbLeft && Shift.Contains(ssLeft)) StartSelecting(Row, Col, P);
  mouse_.PressedOnCurrent = false;
  if (Row == focusRow_ && Col == focusCol_) {
    mouse_.PressedOnCurrent = true;
    mouse_.PressedCellIndex = Row * cols_ + Col;
    TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
  } else {
    EnterPressedCell(Button, Shift, P, Row, Col);
  }
  StartSelectTimer(Button, Shift);
}

// Leave the old cell, ask the new one, move, decide on editing, then announce the entry. A
// refusal keeps the current cell and still announces it, without OnClick or OnMouseDown.
void TCustomQelGrid::EnterPressedCell(TMouseButton Button, TShiftState Shift, const TPoint& P,
                                      int Row, int Col) {
  RemoveSelectionMarks();
  const bool entered = EnterCell(Row, Col);
  if (entered) {
    GetNearSelectCell(true);
    EditDecision(Button, Shift, P, Row, Col);
  } else {
    Side().SelectRow();
  }
  if (focusRow_ >= 0 && focusCol_ >= 0) {
    FireAfterEnterCell();
    Side().ShowBlob();
  }
  if (!entered) return;
  if (options_ & GridOptionBit(qgoAlwaysShowEditor)) Click();
  TCustomControl::MouseDown(Button, Shift, P.X, P.Y);
}

// A cell that may not be edited by the mouse.
bool TCustomQelGrid::PressNoEdit(int Row, int Col, TCellInfo* Cell) {
  const bool buttonsOnly = options_ & GridOptionBit(qgoAlwaysShowButton);
  if (Cell)
    return Side().CellReadOnly(Cell) ||
           (!Cell->DirectInput() && Cell->CellType() != ctCheckBox && buttonsOnly);
  const TQelColumn* column = Columns(Col);
  bool noEdit = (!column->DirectInput() && column->CellType() != ctCheckBox && buttonsOnly) ||
                column->ReadOnly() || Side().DataCellReadOnly(Row, Col) ||
                Side().CellIsReadOnly(Row, Col);
  if (OnGetReadOnly) OnGetReadOnly(this, Row, Col, noEdit);
  return noEdit;
}

// With an editor or buttons always shown, a left press opens the editor at once or prepares
// the check box or radio item that the release sets.
void TCustomQelGrid::EditDecision(TMouseButton Button, TShiftState Shift, const TPoint& P,
                                  int Row, int Col) {
  const bool alwaysEditor = options_ & GridOptionBit(qgoAlwaysShowEditor);
  const bool alwaysButton = options_ & GridOptionBit(qgoAlwaysShowButton);
  const bool editing = options_ & GridOptionBit(qgoEditing);
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (!(alwaysEditor || alwaysButton) || Button != mbLeft || PressNoEdit(Row, Col, cell)) {
    DrawSelectionFocusRect();
    return;
  }
  const TCellType type = cell ? cell->CellType() : EmptyCellKind(Row, Col);
  const bool ctrl = Shift.Contains(ssCtrl);
  if (!cell && editing &&
      (type == ctCheckBox || type == ctRadioButton || (type == ctHyperLink && ctrl)))
    cell = Cells(Row, Col);
  const auto openEditor = [&] {
    RestoreFocus();
    RefreshCell(focusRow_, focusCol_);
    Side().ShowEditor();
  };
  if (cell && type == ctCheckBox) {
    mouse_.PendingToggle = {Col, Row};
    mouse_.PendingChecked = !cell->Checked();
    DrawSelectionFocusRect();
  } else if (cell && type == ctRadioButton) {
    const int item = GetRadioButton(cell->Row(), cell->Col(), P);
    if (item != -1 && item != cell->ItemIndex()) {
      mouse_.PendingToggle = {Col, Row};
      mouse_.PendingRadioIndex = item;
    }
    DrawSelectionFocusRect();
  } else if (cell && alwaysEditor && (type != ctHyperLink || ctrl)) {
    openEditor();
  } else if (!cell && alwaysEditor && editing && IsEditorType(type)) {
    openEditor();
  } else {
    DrawSelectionFocusRect();
  }
  if (alwaysEditor) focusMarkIndex_ = focusRow_ * cols_ + focusCol_;
}

void TCustomQelGrid::StartSelecting(int Row, int Col, const TPoint& P) {
  mouse_.SelAnchor = mouse_.DragCell = {Col, Row};
  StartSelection(Row, Col);
  dragState_ = gsSelecting;
  mouse_.TimerStartPoint = mouse_.DragPoint = P;
}

void TCustomQelGrid::StartSelectTimer(TMouseButton Button, TShiftState Shift) {
  if (Button != mbLeft || !Shift.Contains(ssLeft) || !(options_ & GridOptionBit(qgoMultiSelect)))
    return;
  SetTimer(Handle(), SelectTimerId, SelectTimerInterval, nullptr);
}

bool TCustomQelGrid::CheckMouseDown(int Row, int Col, const TPoint& P) {
  return PtInRect(CellRect(Row, Col), P) || MouseInTitle(Row, Col, P);
}

bool TCustomQelGrid::MouseInTitle(int, int, const TPoint& P) {
  if (gridType_ == gtInvoice || rows_ <= 0 || cols_ <= 0) return false;
  const int titleHeight = Scaled(titleHeight_), titleWidth = Scaled(titleWidth_);
  if (titleHeight_ > 0 &&
      PtInRect(TRect(0, 0, std::min(ClientWidth(), CellRect(0, cols_ - 1).Right), titleHeight), P))
    return true;
  return titleWidth > 0 &&
         PtInRect(TRect(0, 0, titleWidth, std::min(ClientHeight(), CellRect(rows_ - 1, 0).Bottom)), P);
}

// With DragMode dmAutomatic a press in a cell has made it current; moving on drags the grid's
// data, and the press ends as no click: no cell action on its release (editor, check box,
// link) and no selection. A press on a line, the fill handle or an in-cell button keeps its
// own meaning and drags nothing.
void TCustomQelGrid::BeginAutoDrag() {
  if (dragState_ == gsRowSizing || dragState_ == gsColSizing || mouse_.FillDragArmed || mouse_.ButtonPressed)
    return;
  CancelMode();
  mouse_.ClickPending = mouse_.PressedOnCurrent = false;
  mouse_.PressedCellIndex = -1;
  mouse_.PendingToggle = mouse_.LastPressedCell = {-1, -1};
  TCustomControl::BeginAutoDrag();
}

// ---------------------------------------------------------------------------------------------
// Moving

void TCustomQelGrid::MouseMove(TShiftState Shift, int X, int Y) {
  const TPoint p{X, Y};
  if (OnFillHandle(X, Y)) qel::SetCursor(BlackCrossCursor());
  if (dragState_ == gsRowSizing || dragState_ == gsColSizing)
    FollowSizingDrag(p);
  else if (mouse_.FillDragArmed && Shift.Contains(ssLeft))
    SetCopyArea();
  else if (mouse_.PanArmed && Shift.Contains(ssLeft) && !editing_ &&
           !(options_ & GridOptionBit(qgoMultiSelect)))
    Pan(p);
  TCustomControl::MouseMove(Shift, X, Y);
}

}  // namespace qel
