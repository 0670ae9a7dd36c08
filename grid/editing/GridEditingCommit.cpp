// Ending an edit: the open editor's text goes into its cell, finally when the editor closes and
// live on every change of the text while it stays open; a cancel first puts back what the cell
// held when the edit began. The text events, the bound field, the formulas and the
// notifications then follow in a fixed order.
#include <QByteArray>

#include "foundation/QelUtils.h"
#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/editing/InplaceMemo.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

QByteArray StreamBytes(TMemoryStream* Stream) {
  if (!Stream) return {};
  return QByteArray(static_cast<const char*>(Stream->Memory()), qsizetype(Stream->Size()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Closing

void TGridEditing::HideEditor() {
  if (!grid_.Editing()) return;
  grid_.SetEditing(false);
  HideEdit();
  // The editor may have painted over the objects on its cell.
  grid_.UpdateOle();
  grid_.UpdateUserControl();
  grid_.UpdateChart();
  editStartText_.clear();
  editStartFieldText_.clear();
  if (grid_.Options() & GridOptionBit(qgoRowSelect))
    grid_.Side().SelectRow();
  else if (!grid_.KeyHandling())
    grid_.DrawFocusRect();
  grid_.DrawSelectionFocusRect();
  if (grid_.TWinControl::HandleAllocated()) grid_.DrawPagesLine(grid_.Canvas());
}

void TGridEditing::HideEdit() {
  TWinControl* editor = CurrentEditor();
  if (!editor) return;
  UpdateText();
  SetEditorCell(-1, -1);
  if (editor == lineEditor_) {
    lineEditor_->CloseUp(false);
    lineEditor_->Hide();
  }
  else if (editor->TWinControl::HandleAllocated())
    ShowWindow(editor->Handle(), SW_HIDE);
}

void TGridEditing::UpdateText() {
  const TPoint at = EditorCell();
  if (!CurrentEditor() || at.X < 0 || at.Y < 0) return;
  grid_.ClearRowMeasured(at.Y);
  switch (editorKind_) {
    case ectEdit: SetEditText(at.X, at.Y, lineEditor_->Text(), false); break;
    case ectMemo: SetMemoText(at.X, at.Y, memo_.Editor->Text(), false); break;
    case ectRichEdit: SetRichEditText(at.X, at.Y); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Storing a text

void TGridEditing::SetEditText(int Col, int Row, const WideString& Value, bool Picked) {
  const TPoint at = lineEditor_ ? TPoint{lineEditor_->Col(), lineEditor_->Row()} : TPoint{-1, -1};
  StoreText(Col, Row, Value, Picked, at);
}

void TGridEditing::SetMemoText(int Col, int Row, const WideString& Value, bool Picked) {
  StoreText(Col, Row, Value, Picked, {memo_.Col, memo_.Row});
}

void TGridEditing::SetEditTextFromList(int Col, int Row, const WideString& Value, bool Picked) {
  TCustomQelGrid::TFlagScope live(fromList_);
  SetEditText(Col, Row, Value, Picked);
}

// The events go to EventCell (column, row): the cell of the editor the text came from.
void TGridEditing::StoreText(int Col, int Row, WideString Value, bool Picked, TPoint EventCell) {
  if (grid_.ErrorRowCol(Row, Col)) return;
  TCellInfo* cell = grid_.Cells(Row, Col);
  if (!CellReadOnly(cell)) StoreIntoCell(cell, Value);
  if (fromList_)
    grid_.FireGridEvent(grid_.OnChangeEvent, WM_QEL_CELLCHANGE, EventCell.Y, EventCell.X);
  else
    grid_.UpdateRoundCell(Row, Col);
  editStartFieldText_ = Value;
  if (TField* field = CellField(Row, Col)) WriteField(field, Value, Picked);
  if (fromList_) return;
  // An unchanged plain text needs nothing more; an unchanged formula is worked out again.
  if (Value == editStartText_ && !IsFormulaText(Value)) return;
  Recalculate(cell, Value);
  FireCommitted(EventCell);
}

// OnSetText may change the text of the final commit. The text is stored as it stands, with no
// cell events, field write or formula work: the commit does those in its own order.
void TGridEditing::StoreIntoCell(TCellInfo* Cell, WideString& Value) {
  if (!fromList_ && grid_.OnSetTextEvent) grid_.OnSetTextEvent(&grid_, Cell->Row(), Cell->Col(), Value);
  Cell->CheckNil();
  Cell->SetStoredText(Value);
  // The rows are no longer in the order of the sorted column once one of its values changed.
  if (Cell->Col() == grid_.SortedCol() && Value != editStartText_) {
    grid_.SetSortedCol(-1);
    if (grid_.HasColumnTitlePanel()) grid_.InvalidateColumnTitlePanel();
  }
}

// The field of a bound position: its master field, else its body column's; null when unbound.
TField* TGridEditing::CellField(int Row, int Col) {
  if (TField* field = grid_.MasterDBField(Row, Col)) return field;
  return grid_.IsBodyDBCell(Row, Col) ? grid_.ColumnField(Col) : nullptr;
}

// Text typed into a list only filters it: the field takes the final text or a pick. A data
// set that is not editing leaves the field to its link, marked modified.
void TGridEditing::WriteField(TField* Field, const WideString& Value, bool Picked) {
  if (grid_.GetFieldText(Field) == Value) return;
  grid_.Side().SetFieldLinkModified(Field, true);
  if ((fromList_ && !Picked) || !grid_.Side().FieldDataSetEditing(Field)) return;
  grid_.SetFieldText(Field, Value);
  grid_.Side().SetFieldLinkModified(Field, false);
}

void TGridEditing::Recalculate(TCellInfo* Cell, const WideString& Value) {
  const int row = Cell->Row(), col = Cell->Col();
  if (IsFormulaText(editStartText_)) {
    grid_.DeleteFormulaCell(Cell);
    grid_.DeleteFormulaCellList(row, col, editStartText_);
  }
  if (IsFormulaText(Value)) {
    grid_.AddFormulaCell(Cell);
    grid_.AddFormulaCellList(row, col, Value);
    grid_.EvaluateFormula(Cell);
  }
  grid_.ClearVisitedCells();
  grid_.UpdateFormulaFromCell(row, col);
  grid_.ClearVisitedCells();
}

void TGridEditing::FireCommitted(TPoint EventCell) {
  grid_.FireGridEvent(grid_.OnUpdateDataEvent, WM_QEL_CELLUPDATEDATA, EventCell.Y, EventCell.X);
  grid_.FireGridEvent(grid_.OnAfterEdit, WM_QEL_AFTEREDIT, EventCell.Y, EventCell.X);
}

// Rich text has no OnSetText and no formulas: the cell takes the editor's content, and the edit
// counts as made only when the stored bytes changed.
void TGridEditing::SetRichEditText(int Col, int Row) {
  if (grid_.ErrorRowCol(Row, Col) || editorOpening_ || !rich_.Editor) return;
  TCellInfo* cell = grid_.Cells(Row, Col);
  if (!CellReadOnly(cell) && !fromList_) StoreRichText(cell);
  const TPoint at{rich_.Col, rich_.Row};
  if (fromList_)
    grid_.FireGridEvent(grid_.OnChangeEvent, WM_QEL_CELLCHANGE, at.Y, at.X);
  else
    grid_.UpdateRoundCell(Row, Col);
  TField* field = CellField(Row, Col);
  if (field && grid_.FieldIsBlob(field)) WriteRichField(field);
  if (fromList_) return;
  if (StreamBytes(cell->RichTextStream()) != StreamBytes(&editStartRich_)) FireCommitted(at);
}

void TGridEditing::StoreRichText(TCellInfo* Cell) {
  TMemoryStream* stored = Cell->NeedRichTextStream();
  stored->Clear();
  rich_.Editor->Lines()->SaveToStream(stored);
}

void TGridEditing::WriteRichField(TField* Field) {
  grid_.Side().SetFieldLinkModified(Field, true);
  if (fromList_ || !grid_.Side().FieldDataSetEditing(Field)) return;
  TMemoryStream content;
  rich_.Editor->Lines()->SaveToStream(&content);
  grid_.LoadFieldFromStream(Field, &content);
  grid_.Side().SetFieldLinkModified(Field, false);
}

// ---------------------------------------------------------------------------------------------
// Live update, cancel and clearing

void TGridEditing::EditorChanged(HWND Wnd) {
  if (!Wnd || !IsWindowVisible(Wnd)) return;
  const auto is = [Wnd](TWinControl* Editor) {
    return Editor && Editor->TWinControl::HandleAllocated() && Editor->Handle() == Wnd;
  };
  if (!is(lineEditor_) && !is(memo_.Editor) && !is(rich_.Editor)) return;
  TCustomQelGrid::TFlagScope live(fromList_);
  UpdateText();
}

void TGridEditing::RestoreEditStart() {
  if (!grid_.Editing()) return;
  switch (editorKind_) {
    case ectEdit:
      if (lineEditor_) lineEditor_->SetText(editStartText_);
      break;
    case ectMemo:
      if (memo_.Editor) memo_.Editor->SetText(editStartText_);
      break;
    case ectRichEdit:
      if (!rich_.Editor) break;
      editStartRich_.SetPosition(0);
      rich_.Editor->Lines()->LoadFromStream(&editStartRich_);
      break;
  }
}

void TGridEditing::CancelEditorMode(TMessage& Message) {
  CancelPopups(reinterpret_cast<TControl*>(Message.LParam));
  if (!grid_.Editing()) return;
  if (TWinControl* editor = CurrentEditor()) editor->Perform(Message.Msg, Message.WParam, Message.LParam);
}

// Only a cell's own ReadOnly keeps its content here; positions without a cell object are
// empty already.
void TGridEditing::DeleteSelection() {
  if (!(grid_.Options() & GridOptionBit(qgoEditing))) return;
  TGridRect area = grid_.Selection();
  if (area.Top < 0 || area.Left < 0 || area.Bottom < 0 || area.Right < 0) {
    int row = grid_.Row(), col = grid_.Col();
    if (grid_.Editing() || grid_.ErrorRowCol(row, col) || !grid_.PeekCell(row, col)) return;
    grid_.GetRealRowCol(row, col);
    area = {row, col, row, col};
  }
  TUpdateLock lock(grid_);
  for (int r = area.Top; r <= area.Bottom; ++r)
    for (int c = area.Left; c <= area.Right; ++c) ClearCell(r, c);
  lock.End();
}

void TGridEditing::ClearCell(int Row, int Col) {
  if (!grid_.PeekCell(Row, Col)) return;
  TCellInfo* cell = grid_.Cells(Row, Col);
  if (cell->ReadOnly()) return;
  cell->SetText(WideString());
  cell->SetChecked(false);
  grid_.FireGridEvent(grid_.OnChangeEvent, WM_QEL_CELLCHANGE, Row, Col);
}

// ---------------------------------------------------------------------------------------------
// The editor of the current kind

TWinControl* TGridEditing::EditorFor(TEditControlType Kind) const {
  switch (Kind) {
    case ectEdit: return lineEditor_;
    case ectMemo: return memo_.Editor;
    case ectRichEdit: return rich_.Editor;
  }
  return nullptr;
}

TPoint TGridEditing::EditorCell(TEditControlType Kind) const {
  switch (Kind) {
    case ectEdit: return lineEditor_ ? TPoint{lineEditor_->Col(), lineEditor_->Row()} : TPoint{-1, -1};
    case ectMemo: return {memo_.Col, memo_.Row};
    case ectRichEdit: return {rich_.Col, rich_.Row};
  }
  return {-1, -1};
}

void TGridEditing::SetEditorCell(int Row, int Col) {
  switch (editorKind_) {
    case ectEdit:
      lineEditor_->SetRow(Row);
      lineEditor_->SetCol(Col);
      break;
    case ectMemo: memo_.Row = Row, memo_.Col = Col; break;
    case ectRichEdit: rich_.Row = Row, rich_.Col = Col; break;
  }
}

}  // namespace qel
