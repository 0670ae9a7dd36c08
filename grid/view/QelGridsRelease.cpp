// TCustomQelGrid: the release of a mouse button, and the buttons inside cells. The release ends
// what the press began: the size read-out, the auto-scroll timer, an in-cell button (drop-down
// arrow, ellipsis, spin buttons), line sizing, the selecting drag and the click; then the cell
// actions that happen on release: toggling check boxes, choosing radio items, opening
// hyperlinks and starting the editor on a second click.
#include "grid/model/CellInfo.h"
#include "grid/view/HintPanel.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Links.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool IsButtonType(TCellType Type) {
  return Type == ctCombo || Type == ctButton || Type == ctDate || Type == ctSpinEdit;
}

}  // namespace

void TCustomQelGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TPoint p{X, Y};
  if (mouse_.FillDragArmed) EndFillDrag();
  navigating_ = false;
  const bool clickPending = mouse_.ClickPending;
  mouse_.ClickPending = false;
  KillTimer(Handle(), SelectTimerId);
  HideSizeReadOut();
  mouse_.PanArmed = false;
  Canvas()->Pen().SetMode(pmCopy);
  // A released in-cell button ends the release, also when the pointer left the button.
  if (mouse_.ButtonPressed && !Shift.Contains(ssDouble) && ReleaseCellButton(p)) return;
  if (dragState_ == gsRowSizing || dragState_ == gsColSizing)
    CommitSizing(p);
  else if (clickPending)
    Click();
  EndSelecting(p, Button);
  if (!ReleaseOnPressedCell(Button, Shift, p)) ReleaseOnEnteredCell(Button, Shift, p);
  mouse_.LastPressedCell = {-1, -1};
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// A selecting drag released in its anchor cell selected nothing; released elsewhere the range
// stays selected.
void TCustomQelGrid::EndSelecting(const TPoint& P, TMouseButton Button) {
  const TPoint anchor = mouse_.SelAnchor;
  if ((dragState_ == gsSelecting || dragState_ == gsSelection) && !ErrorRowCol(anchor.Y, anchor.X)) {
    if (PtInRect(PositionRect(anchor.Y, anchor.X), P)) {
      dragState_ = gsNormal;
      selectionEnd_ = Point(-1, -1);
    } else {
      dragState_ = gsSelection;
    }
    mouse_.DragCell = anchor;
  } else if (Button == mbLeft) {
    mouse_.SizingCol = mouse_.SizingRow = -1;
    selectionEnd_ = anchor;
    mouse_.SizeStartPoint = mouse_.MovingLinePoint = {-1, -1};
    dragState_ = gsNormal;
  }
}

// ---------------------------------------------------------------------------------------------
// Cell actions on release

// A release on the cell that was already current when pressed acts on it; false when the press
// was not on the current cell.
bool TCustomQelGrid::ReleaseOnPressedCell(TMouseButton Button, TShiftState Shift,
                                          const TPoint& P) {
  const int index = mouse_.PressedCellIndex;
  if (index < 0 || index >= cellStore_.Count()) return false;
  mouse_.PressedCellIndex = -1;
  int row = GetRowByIndex(index), col = GetColByIndex(index);
  GetRealRowCol(row, col);
  if (!PtInRect(PositionRect(row, col), P) || MouseInTitle(row, col, P) ||
      !mouse_.PressedOnCurrent)
    return true;
  mouse_.PressedOnCurrent = false;
  if (Button == mbLeft) CurrentCellAction(Shift, P, row, col);
  return true;
}

// Toggles a check box, chooses a radio item, opens a link or the editor. A toggle reports its
// change once: the cell raises OnChange and OnUpdateData itself.
void TCustomQelGrid::CurrentCellAction(TShiftState Shift, const TPoint& P, int Row, int Col) {
  if (currentIndex_ >= 0 && currentIndex_ < cellStore_.Count()) RestoreFocus();
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  const bool noEdit = PressNoEdit(Row, Col, cell);
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool editing = options_ & GridOptionBit(qgoEditing);
  const TCellType type = cell ? cell->CellType() : EmptyCellKind(Row, Col);
  if (!cell && !noEdit && editing &&
      (type == ctCheckBox || type == ctRadioButton || (type == ctHyperLink && ctrl)))
    cell = Cells(Row, Col);
  if (!cell) {
    if (!noEdit && editing && IsEditorType(type) && !Side().GetCellReadOnly(Row, Col))
      Side().ShowEditor();
    else if (type == ctHyperLink && !ctrl)
      OpenCellLink(Row, Col, WideString());
    return;
  }
  if (type == ctCheckBox) {
    if (!noEdit) cell->SetChecked(!cell->Checked());
  } else if (type == ctRadioButton) {
    const int item = GetRadioButton(focusRow_, focusCol_, P);
    if (!noEdit && item != -1 && item != cell->ItemIndex()) cell->SetItemIndex(item);
  } else if (type == ctHyperLink && !ctrl) {
    OpenCellLink(Row, Col, cell->Text());
  } else if (!noEdit) {
    Side().ShowEditor();
  }
}

// The press entered this cell: the check box or radio item it prepared is set now, and a
// hyperlink opens.
void TCustomQelGrid::ReleaseOnEnteredCell(TMouseButton Button, TShiftState Shift,
                                          const TPoint& P) {
  const TPoint pending = mouse_.PendingToggle;
  mouse_.PendingToggle = {-1, -1};
  if (TCellInfo* cell = PeekCell(pending.Y, pending.X) ? Cells(pending.Y, pending.X) : nullptr;
      cell && PtInRect(PositionRect(pending.Y, pending.X), P)) {
    if (cell->CellType() == ctCheckBox) cell->SetChecked(mouse_.PendingChecked);
    if (cell->CellType() == ctRadioButton) cell->SetItemIndex(mouse_.PendingRadioIndex);
  }
  int row = mouse_.LastPressedCell.Y, col = mouse_.LastPressedCell.X;
  if (ErrorRowCol(row, col) || Button != mbLeft || Shift.Contains(ssCtrl)) return;
  GetRealRowCol(row, col);
  if (!PtInRect(PositionRect(row, col), P)) return;
  const TCellInfo* cell = cellStore_.Get(row * cols_ + col);
  if (cell && cell->CellType() == ctHyperLink)
    OpenCellLink(row, col, cell->Text());
  else if (!cell && Columns(col)->CellType() == ctHyperLink)
    OpenCellLink(row, col, WideString());
}

// OnGetText may supply or change the address. Only web and mail links are opened, through the
// platform's link service; a path or a program name from the data is never started.
void TCustomQelGrid::OpenCellLink(int Row, int Col, WideString Text) {
  if (OnGetTextEvent) OnGetTextEvent(this, Row, Col, Text);
  if (Text.isEmpty() || !TLinkService::IsAllowed(Text)) return;
  try {
    LinkService().Open(Text);
  } catch (const ELinkError&) {
    // The desktop could not open it; a click has nothing to report this to.
  }
}

// ---------------------------------------------------------------------------------------------
// In-cell buttons

TCellType TCustomQelGrid::TestCellType(int Row, int Col, TRect& R) {
  if (TCellInfo* cell = PeekCell(Row, Col) ? cellStore_.Get(Row * cols_ + Col) : nullptr) {
    cell->GetRect(R);
    return cell->CellType();
  }
  R = GetCellRect(Row, Col);
  return EmptyCellKind(Row, Col);
}

// The button strip at the right edge of R, or at its left edge right to left, as PaintButton
// draws it. Its outer column is no part of the face, so it may lie on the grid line.
TRect TCustomQelGrid::CellButtonRect(const TRect& R) const {
  if (UseRightToLeftAlignment())
    return TRect(R.Left, R.Top + 1, R.Left + vertScrollBarWidth_, R.Bottom);
  return TRect(R.Right - vertScrollBarWidth_ + 1, R.Top + 1, R.Right + 1, R.Bottom);
}

bool TCustomQelGrid::OverCellButton(const TRect& R, const TPoint& P) const {
  return PtInRect(CellButtonRect(R), P);
}

bool TCustomQelGrid::OverCellSpinButton(const TRect& R, const TPoint& P, bool& InLower,
                                        bool& InUpper) const {
  const TRect button = CellButtonRect(R);
  InLower = InUpper = false;
  if (!PtInRect(button, P)) return false;
  InUpper = P.Y <= button.Top + button.Height() / 2;
  InLower = !InUpper;
  return true;
}

void TCustomQelGrid::PaintCellButton(TCellType Type, const TRect& R, bool Pressed) {
  RemoveSelectionMarks();
  if (Type == ctSpinEdit)
    PaintSpinButton(Canvas(), R, Pressed && mouse_.SpinUpPressed, Pressed && mouse_.SpinDownPressed);
  else
    PaintButton(Canvas(), R, Type == ctButton ? esEllipsis : esPickList, Pressed);
  DrawSelectionFocusRect();
  if (editing_) Side().PressListButton(Pressed);
}

void TCustomQelGrid::PressCellButton(const TPoint& P) {
  int row = -1, col = -1;
  InternalCellFromPoint(P, row, col);
  if (ErrorRowCol(row, col)) return;
  TRect r;
  const TCellType type = TestCellType(row, col, r);
  if (!IsButtonType(type) || !OverCellButton(r, P)) return;
  if (type == ctSpinEdit) OverCellSpinButton(r, P, mouse_.SpinDownPressed, mouse_.SpinUpPressed);
  PaintCellButton(type, r, true);
  mouse_.ButtonPressed = true;
  mouse_.ButtonCell = {col, row};
  if (type != ctSpinEdit || !CellCanEdit(row, col)) return;
  const bool up = mouse_.SpinUpPressed;
  Side().SpinStep(row, col, up);
  spinTimer_->OnTimer = [this, row, col, up](TObject*) { Side().SpinStep(row, col, up); };
  spinTimer_->SetEnabled(true);
}

// Raises the button back; over the button a combo cell drops its list down, a date cell its
// calendar, and an ellipsis button raises OnButtonClick. True for the cells with buttons.
bool TCustomQelGrid::ReleaseCellButton(const TPoint& P) {
  mouse_.ButtonPressed = false;
  const int row = mouse_.ButtonCell.Y, col = mouse_.ButtonCell.X;
  TRect r;
  const TCellType type = ErrorRowCol(row, col) ? ctEdit : TestCellType(row, col, r);
  if (!IsButtonType(type)) return false;
  PaintCellButton(type, r, false);
  mouse_.SpinUpPressed = mouse_.SpinDownPressed = false;
  spinTimer_->SetEnabled(false);
  if (!OverCellButton(r, P) || !CellCanEdit(row, col)) return true;
  if (type == ctCombo) {
    Side().DropDownPickList(row, col);
    TCellInfo* cell = cellStore_.Get(row * cols_ + col);
    if (!cell || !cell->PeekItems() || cell->Items()->Count() == 0)
      RaiseButtonClick(row, col);
  } else if (type == ctButton) {
    RaiseButtonClick(row, col);
  } else if (type == ctDate) {
    const TPoint topLeft = ClientToScreen({r.Left, r.Top});
    Side().DropDownCalendar(row, col, TRect(topLeft.X, topLeft.Y, topLeft.X + r.Width(),
                                            topLeft.Y + r.Height()));
  }
  return true;
}

void TCustomQelGrid::RaiseButtonClick(int Row, int Col) {
  FireGridEvent(OnButtonClick, WM_QEL_BUTTONCLICK, Row, Col);
}

}  // namespace qel
