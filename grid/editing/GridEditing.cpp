#include "grid/editing/GridEditing.h"

#include "grid/editing/InplaceMemo.h"
#include "grid/editing/InplaceSpinEditor.h"
#include "grid/editing/PopupListBox.h"
#include "grid/model/CellInfo.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

TEditControlType EditorKindOf(TCellType Type) {
  if (Type == ctRichEdit) return ectRichEdit;
  return Type == ctMemo ? ectMemo : ectEdit;
}

// Check boxes and radio buttons change by the mouse and the keyboard, never in an editor.
bool TogglesInPlace(TCellType Type) { return Type == ctCheckBox || Type == ctRadioButton; }

}  // namespace

std::unique_ptr<IGridNeighbours> CreateGridEditing(TCustomQelGrid& Grid) {
  return std::make_unique<TGridEditing>(Grid);
}

TGridEditing::TGridEditing(TCustomQelGrid& Grid) : TDataSideRelay(Grid), grid_(Grid) {}

// The editors are the grid's components: the grid frees them.
TGridEditing::~TGridEditing() = default;

// ---------------------------------------------------------------------------------------------
// The read-only rule

bool TGridEditing::AskReadOnly(int Row, int Col, bool ReadOnly) {
  if (grid_.OnGetReadOnly) grid_.OnGetReadOnly(&grid_, Row, Col, ReadOnly);
  return ReadOnly;
}

// A read-only field behind the position, a record's row showing its designed formula, or a row
// that grouping added.
bool TGridEditing::BoundOrGroupReadOnly(int Row, int Col) {
  return grid_.Side().DataCellReadOnly(Row, Col) || grid_.Side().DesignedFormulaCell(Row, Col) ||
         grid_.Side().CellIsReadOnly(Row, Col);
}

bool TGridEditing::CellReadOnly(TCellInfo* Cell) {
  if (!Cell) return true;
  const int row = Cell->Row(), col = Cell->Col();
  bool readOnly = true;
  if (!Cell->ReadOnly() && HasGridOption(grid_.Options(), qgoEditing))
    readOnly = BoundOrGroupReadOnly(row, col);
  return AskReadOnly(row, col, readOnly);
}

bool TGridEditing::InternalCellReadOnly(int Row, int Col) {
  if (grid_.ErrorRowCol(Row, Col)) return true;
  if (grid_.PeekCell(Row, Col)) return CellReadOnly(grid_.Cells(Row, Col));
  bool readOnly = true;
  if (!grid_.Columns(Col)->ReadOnly() && HasGridOption(grid_.Options(), qgoEditing))
    readOnly = BoundOrGroupReadOnly(Row, Col);
  return AskReadOnly(Row, Col, readOnly);
}

bool TGridEditing::GetCellReadOnly(int Row, int Col) {
  if (grid_.ErrorRowCol(Row, Col)) return true;
  if (grid_.PeekCell(Row, Col)) {
    TCellInfo* cell = grid_.Cells(Row, Col);
    return CellReadOnly(cell) || cell->FixCell();
  }
  if (!HasGridOption(grid_.Options(), qgoEditing)) return true;
  return AskReadOnly(Row, Col, BoundOrGroupReadOnly(Row, Col));
}

// A position without a cell object is decided from its column and field before a cell object
// is made for it; a refusal makes none.
bool TGridEditing::ColumnRefusesEdit(int Row, int Col) {
  const bool readOnly = AskReadOnly(Row, Col, BoundOrGroupReadOnly(Row, Col));
  const TCellType type = grid_.EmptyCellKind(Row, Col);
  return readOnly || !HasGridOption(grid_.Options(), qgoEditing) || TogglesInPlace(type) ||
         type == ctHyperLink;
}

// The cell object an edit of the position would open, made when missing; null when the
// position may not be edited.
TCellInfo* TGridEditing::EditableCell(int Row, int Col) {
  if (!grid_.PeekCell(Row, Col) && ColumnRefusesEdit(Row, Col)) return nullptr;
  TCellInfo* cell = grid_.Cells(Row, Col);
  if (CellReadOnly(cell) || TogglesInPlace(cell->CellType())) return nullptr;
  return cell;
}

bool TGridEditing::CellCanEdit(int Row, int Col) {
  if (grid_.ErrorRowCol(Row, Col)) return false;
  grid_.GetRealRowCol(Row, Col);
  return EditableCell(Row, Col) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TGridEditing::ShowEditor() {
  grid_.RestoreSelectionHotRect();
  grid_.RestoreSelectionFocusRect();
  if (grid_.KeyHandling())
    grid_.PostGridMessage(WM_QEL_SHOWEDITOR, 0, 0);
  else
    InternalShowEditor();
}

void TGridEditing::InternalShowEditor() {
  int row = grid_.Row(), col = grid_.Col();
  if (grid_.ErrorRowCol(row, col)) return;
  grid_.HideCustomCopyPanel();
  grid_.GetRealRowCol(row, col);
  TCellInfo* cell = EditableCell(row, col);
  if (!cell) return;
  grid_.SetEditing(true);
  editStartText_ = cell->Text();
  StartFieldEdit(row, col);
  editorKind_ = EditorKindOf(cell->CellType());
  if (editorKind_ == ectRichEdit) {
    editStartRich_.Clear();
    cell->SaveRichTextToStream(&editStartRich_);
  }
  {
    TCustomQelGrid::TFlagScope opening(editorOpening_);
    UpdateEdit();
  }
  // Rich text that cannot be read is not opened: what the cell holds stays as it is.
  if (!grid_.Editing()) return;
  // A rich-text cell without rich text starts from what its editor opened with, so that an
  // edit that changes nothing counts as none.
  if (editorKind_ == ectRichEdit && editStartRich_.Size() == 0) SaveRichEditorStart();
  grid_.SetTypedEntry(false);
  if (grid_.OnShowEditor) grid_.OnShowEditor(&grid_, row, col);
}

// A bound position puts its data set into edit mode as the edit begins.
void TGridEditing::StartFieldEdit(int Row, int Col) {
  TField* field = grid_.MasterDBField(Row, Col);
  if (!field && grid_.IsBodyDBCell(Row, Col)) field = grid_.ColumnField(Col);
  if (!field) {
    editStartFieldText_.clear();
    return;
  }
  editStartFieldText_ = grid_.GetFieldText(field);
  if (grid_.FieldCanModify(field) && !grid_.FieldIsBlob(field)) grid_.EditField(field);
}

void TGridEditing::ShowEditorChar(char16_t Key) {
  // An input method hands the grid a whole string, one character after another: once the first
  // has opened the editor, the rest follow it there instead of starting the edit again.
  if (TypingGoesOn()) {
    PostMessage(lineEditor_->Handle(), WM_CHAR, Key, 0);
    return;
  }
  ShowEditor();
  if (!grid_.Editing()) return;
  grid_.SetTypedEntry(true);
  TCellInfo* cell = MasterCell();
  // A combo cell without direct input takes its value from the list only.
  if (!cell || (cell->CellType() == ctCombo && !cell->DirectInput())) return;
  if (editorKind_ != ectEdit && CurrentEditor()) {
    // The text of a memo or rich text grows by what is typed.
    CurrentEditor()->Perform(EM_SETSEL, 0x7FFFFFFF, -1);
    PostMessage(CurrentEditor()->Handle(), WM_CHAR, Key, 0);
  } else if (editorKind_ == ectEdit && lineEditor_) {
    lineEditor_->SetText(WideString());
    PostMessage(lineEditor_->Handle(), WM_CHAR, Key, 0);
  } else {
    return;
  }
  grid_.FireGridEvent(grid_.OnChangeEvent, WM_QEL_CELLCHANGE, cell->Row(), cell->Col());
}

void TGridEditing::Edit() {
  int row = grid_.Row(), col = grid_.Col();
  if (grid_.Editing() || grid_.ErrorRowCol(row, col)) return;
  if (!grid_.PeekCell(row, col) && ColumnRefusesEdit(row, col)) return;
  if (grid_.Cells(row, col)->FixCell()) return;
  grid_.GetRealRowCol(row, col);
  TCellInfo* cell = grid_.Cells(row, col);
  if (CellReadOnly(cell) || TogglesInPlace(cell->CellType())) return;
  grid_.RestoreFocus();
  if (grid_.CanFocus() && IsWindowEnabled(grid_.Handle()) && IsWindowVisible(grid_.Handle()))
    SetFocus(grid_.Handle());
  ShowEditor();
}

// Whether an edit begun by typing is open on the focus cell, in the line editor.
bool TGridEditing::TypingGoesOn() {
  TCellInfo* cell = MasterCell();
  return grid_.Editing() && grid_.TypedEntry() && cell && editorKind_ == ectEdit &&
         EditorOn(gekMask, cell->Row(), cell->Col(), true);
}

// The focus cell, or the owner of the merged area that covers it; null without a focus cell.
TCellInfo* TGridEditing::MasterCell() {
  int row = grid_.Row(), col = grid_.Col();
  if (grid_.ErrorRowCol(row, col)) return nullptr;
  grid_.GetRealRowCol(row, col);
  return grid_.Cells(row, col);
}

bool TGridEditing::CanEditShow() {
  if (!grid_.Editing() || grid_.ComponentState().Contains(csDesigning) ||
      !grid_.TWinControl::HandleAllocated())
    return false;
  if (HasGridOption(grid_.Options(), qgoAlwaysShowEditor)) return true;
  const TCustomForm* form = GetParentForm(&grid_);
  return form ? form->ActiveControl() == &grid_ : grid_.Focused();
}

// ---------------------------------------------------------------------------------------------
// Filling and placing the line editor

void TGridEditing::UpdateEdit() {
  if (!CanEditShow()) return;
  if (editorKind_ == ectEdit) UpdateLineEditor();
  else if (editorKind_ == ectMemo) UpdateLinesEditor(memo_, &TGridEditing::FillMemoEditor);
  else UpdateLinesEditor(rich_, &TGridEditing::FillRichEditor);
}

void TGridEditing::UpdateLineEditor() {
  TCellInfo* cell = MasterCell();
  if (!cell) return;
  bool caretAtMouse = false;
  const bool spin = cell->CellType() == ctSpinEdit;
  if (lineEditor_ && spin != (dynamic_cast<TInplaceSpinEditor*>(lineEditor_) != nullptr)) {
    // The other kind of editor leaves its cell as any editor does, text stored, before it goes.
    HideEdit();
    delete lineEditor_;
    lineEditor_ = nullptr;
  }
  if (!lineEditor_) {
    lineEditor_ = spin ? CreateSpinEditor() : CreateEditor();
    lineEditor_->SetGrid(&grid_);
    grid_.HostControl(lineEditor_, &grid_);
    caretAtMouse = FillLineEditor(cell);
  } else if (lineEditor_->Row() != cell->Row() || lineEditor_->Col() != cell->Col()) {
    HideEdit();
    if (CanEditShow()) caretAtMouse = FillLineEditor(cell);
  }
  if (auto* spinEditor = dynamic_cast<TInplaceSpinEditor*>(lineEditor_))
    spinEditor->SetIncrement(cell->Increment());
  if (!CanEditShow()) return;
  {
    TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
    lineEditor_->Move(grid_.CellEditRect(cell->Row(), cell->Col()));
  }
  if (caretAtMouse) PlaceCaretAtMouse(lineEditor_);
}

template <typename Control>
void TGridEditing::UpdateLinesEditor(TEditorSlot<Control>& Slot, bool (TGridEditing::*Fill)(TCellInfo*)) {
  TCellInfo* cell = MasterCell();
  if (!cell) return;
  bool caretAtMouse = false;
  if (!Slot.Editor) {
    Slot.Editor = new Control(&grid_);
    Slot.Editor->SetGrid(&grid_);
    grid_.HostControl(Slot.Editor, &grid_);
    caretAtMouse = (this->*Fill)(cell);
  } else if (Slot.Row != cell->Row() || Slot.Col != cell->Col()) {
    HideEdit();
    if (CanEditShow()) caretAtMouse = (this->*Fill)(cell);
  }
  if (!CanEditShow()) return;
  Slot.Editor->Move(grid_.CellEditRect(cell->Row(), cell->Col()));
  if (caretAtMouse) PlaceCaretAtMouse(Slot.Editor);
}

template <typename Control>
void TGridEditing::FillLinesEditor(TEditorSlot<Control>& Slot, TCellInfo* Cell,
                                   const std::function<void()>& Content) {
  Control* editor = Slot.Editor;
  Slot.Row = Cell->Row();
  Slot.Col = Cell->Col();
  editor->SetRow(Cell->Row());
  editor->SetCol(Cell->Col());
  const bool readOnly = CellReadOnly(Cell);
  editor->SetReadOnly(readOnly);
  editor->SetEnabled(!readOnly);
  editor->SetWordWrap(Cell->WordWrap());
  editor->SetDirectInput(Cell->DirectInput());
  Content();
  editor->SetHideSelection(false);
  editor->SetScrollBars(Cell->WordWrap() ? ssVertical : ssBoth);
  editor->SetColor(grid_.GetCellDrawColor(Cell));
}

bool TGridEditing::FillMemoEditor(TCellInfo* Cell) {
  TInplaceMemo* memo = memo_.Editor;
  FillLinesEditor(memo_, Cell, [&] {
    memo->Font().Assign(Cell->PeekFont() ? Cell->OwnFont() : grid_.Font());
    memo->SetCharCase(Cell->CharCase());
    memo->UpdateContents();
  });
  const bool caretAtMouse = PlaceCaret(memo, Cell, false);
  memo->SetAlignment(Cell->Alignment());
  memo->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                MAKELPARAM(Cell->TextLMargin() - 3, Cell->TextRMargin() - 4));
  return caretAtMouse;
}

// The caret never goes to the mouse in rich text. Content that cannot be read ends the edit
// before the editor shows, and the editor is taken off the cell, so nothing is stored.
bool TGridEditing::FillRichEditor(TCellInfo* Cell) {
  TInplaceRichEdit* rich = rich_.Editor;
  rich->OnSelectionChange = [this](TObject* Sender) { grid_.RichEditSelectionChange(Sender); };
  try {
    FillLinesEditor(rich_, Cell, [rich] { rich->UpdateContents(); });
  } catch (const EOutOfResources&) {
    SetEditorCell(-1, -1);
    grid_.SetEditing(false);
    return false;
  }
  if (HasGridOption(grid_.Options(), qgoSelAllOnEdit)) rich->SelectAll();
  else rich->SetSelStart(rich->GetTextLen());
  return false;
}

// Fills the editor for Cell; true when the caret is to go where the mouse points.
bool TGridEditing::FillLineEditor(TCellInfo* Cell) {
  lineEditor_->SetRow(Cell->Row());
  lineEditor_->SetCol(Cell->Col());
  lineEditor_->SetColor(grid_.GetCellDrawColor(Cell));
  lineEditor_->SetMaxLength(Cell->MaxLength());
  const TQelStrings* items = ComboItems(Cell);
  if (TPopupEditListbox* list = lineEditor_->PickList(); list && items->Count() > 0) {
    PreparePickList(list, *items, Cell->ComboItemHeight());
    list->SetRow(Cell->Row());
    list->SetCol(Cell->Col());
  }
  {
    TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
    lineEditor_->SetText(WideString());
    lineEditor_->SetEditMask(Cell->Mask());
  }
  {
    TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
    lineEditor_->SetPasswordChar(QChar(static_cast<unsigned char>(Cell->PasswordChar())));
  }
  lineEditor_->SetCharCase(Cell->CharCase());
  lineEditor_->SetWordWrap(Cell->WordWrap());
  lineEditor_->SetAlignment(Cell->Alignment());
  lineEditor_->SetDirectInput(Cell->DirectInput());
  const bool readOnly = CellReadOnly(Cell);
  lineEditor_->SetReadOnly(readOnly);
  lineEditor_->SetEnabled(!readOnly);
  lineEditor_->Font().Assign(Cell->PeekFont() ? Cell->OwnFont() : grid_.Font());
  lineEditor_->UpdateContents();
  const bool caretAtMouse = PlaceCaret(lineEditor_, Cell, lineEditor_->IsMasked());
  lineEditor_->SetLeftMargin(Cell->TextLMargin() - 3);
  lineEditor_->SetRightMargin(Cell->TextRMargin() - 4);
  lineEditor_->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                       MAKELPARAM(Cell->TextLMargin(), Cell->TextRMargin()));
  return caretAtMouse;
}

void TGridEditing::PreparePickList(TPopupEditListbox* List, const TQelStrings& Items,
                                   int ItemHeight) {
  List->Items()->Assign(&Items);
  List->OnDrawItem = grid_.OnDrawComboItem;
  List->OnMeasureItem = grid_.OnMeasureComboItem;
  if (!grid_.OnDrawComboItem) List->SetStyle(lbStandard);
  else List->SetStyle(grid_.OnMeasureComboItem ? lbOwnerDrawVariable : lbOwnerDrawFixed);
  List->SetItemHeight(ItemHeight);
}

// Everything selected, the caret at the start of a mask or at the end of a text that runs over
// several lines; otherwise the caret goes where the mouse points (true).
bool TGridEditing::PlaceCaret(TCustomEdit* Editor, TCellInfo* Cell, bool Masked) {
  if (HasGridOption(grid_.Options(), qgoSelAllOnEdit)) {
    Editor->SelectAll();
  } else if (Masked) {
    Editor->SetSelStart(0);
  } else if (Cell->WordWrap() || Cell->VerticalText() || Cell->AutoHeight()) {
    Editor->SetSelStart(int(Editor->TControl::Text().size()));
  } else {
    return true;
  }
  return false;
}

void TGridEditing::PlaceCaretAtMouse(TWinControl* Editor) {
  TPoint mouse;
  GetCursorPos(&mouse);
  const TPoint p = Editor->ScreenToClient(mouse);
  const auto answer = std::uintptr_t(Editor->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y)));
  Editor->Perform(EM_SETSEL, LOWORD(answer), LOWORD(answer));
}

// ---------------------------------------------------------------------------------------------
// The open editor as the cells see it

TCustomEdit* TGridEditing::EditorOf(TGridEditorKind Kind) const {
  if (Kind == gekMask) return lineEditor_;
  return Kind == gekMemo ? memo_.Editor : nullptr;
}

bool TGridEditing::EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible) {
  const TEditControlType kind = Kind == gekMask ? ectEdit : Kind == gekMemo ? ectMemo : ectRichEdit;
  TWinControl* editor = EditorFor(kind);
  if (!editor || EditorCell(kind) != TPoint{Col, Row}) return false;
  return !MustBeVisible || (editor->TWinControl::HandleAllocated() && IsWindowVisible(editor->Handle()));
}

WideString TGridEditing::EditorText(TGridEditorKind Kind) {
  if (Kind == gekMask) return lineEditor_ ? lineEditor_->Text() : WideString();
  if (Kind == gekRich) return rich_.Editor ? rich_.Editor->Text() : WideString();
  const TCustomEdit* editor = EditorOf(Kind);
  return editor ? editor->TControl::Text() : WideString();
}

void TGridEditing::SetEditorText(TGridEditorKind Kind, const WideString& Text) {
  TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
  if (Kind == gekMask && lineEditor_) lineEditor_->SetText(Text);
  else if (Kind == gekMemo && memo_.Editor) memo_.Editor->SetText(Text);
  else if (Kind == gekRich && rich_.Editor) rich_.Editor->SetText(Text);
}

void TGridEditing::SetEditorColor(TGridEditorKind Kind, TColor Color) {
  if (TCustomEdit* editor = EditorOf(Kind)) editor->SetColor(Color);
  else if (Kind == gekRich && rich_.Editor) rich_.Editor->SetColor(Color);
}

void TGridEditing::SetEditorFont(TGridEditorKind Kind, const TFont& Font) {
  if (TCustomEdit* editor = EditorOf(Kind)) editor->Font().Assign(&Font);
}

void TGridEditing::SetEditorMaxLength(TGridEditorKind Kind, int MaxLength) {
  if (TCustomEdit* editor = EditorOf(Kind)) editor->SetMaxLength(MaxLength);
  else if (Kind == gekRich && rich_.Editor) rich_.Editor->SetMaxLength(MaxLength);
}

void TGridEditing::SetEditorWordWrap(TGridEditorKind Kind, bool WordWrap) {
  if (Kind == gekMask && lineEditor_) lineEditor_->SetWordWrap(WordWrap);
  else if (Kind == gekMemo && memo_.Editor) memo_.Editor->SetWordWrap(WordWrap);
  else if (Kind == gekRich && rich_.Editor) rich_.Editor->SetWordWrap(WordWrap);
}

void TGridEditing::SetEditorMask(const WideString& Mask) {
  if (!lineEditor_) return;
  TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
  lineEditor_->SetEditMask(Mask);
}

void TGridEditing::SetEditorPasswordChar(char PasswordChar) {
  if (!lineEditor_) return;
  TCustomQelGrid::TFlagScope loading(grid_.editorLoading_);
  lineEditor_->SetPasswordChar(QChar(static_cast<unsigned char>(PasswordChar)));
}

void TGridEditing::UpdateEditorPos(TGridEditorKind Kind, const TRect& R) {
  if (Kind == gekMask && lineEditor_) lineEditor_->UpdatePos(R);
  else if (Kind == gekMemo && memo_.Editor) memo_.Editor->UpdatePos(R);
  else if (Kind == gekRich && rich_.Editor) rich_.Editor->UpdatePos(R);
}

TBaseRichEdit* TGridEditing::RichEditor() { return rich_.Editor; }

void TGridEditing::SaveRichEditorStart() {
  if (!rich_.Editor) return;
  editStartRich_.Clear();
  rich_.Editor->Lines()->SaveToStream(&editStartRich_);
}

bool TGridEditing::OwnsWindow(HWND Wnd) const {
  if (!Wnd) return false;
  const auto owns = [Wnd](TWinControl* Control) {
    return Control && Control->TWinControl::HandleAllocated() && Control->Handle() == Wnd;
  };
  return owns(lineEditor_) || owns(memo_.Editor) || owns(rich_.Editor) || owns(grid_.CustomCopyPanel());
}

// The reference replaces the operand before the caret, back to the operator that precedes it,
// as typed backspaces would.
void TGridEditing::InsertFormulaReference(const WideString& Reference) {
  TCustomEdit* editor = editorKind_ == ectEdit ? static_cast<TCustomEdit*>(lineEditor_)
                        : editorKind_ == ectMemo ? memo_.Editor
                                                 : nullptr;
  if (!grid_.Editing() || !editor) return;
  static const QString operators = QStringLiteral("!%()*+,-/:=^");
  for (int at = editor->SelStart(); at > 0 && !operators.contains(editor->Text()[at - 1]);) {
    editor->Perform(WM_CHAR, VK_BACK, 0);
    // An editor that refuses the backspace keeps its text: nothing more would go either.
    if (editor->SelStart() >= at) return;
    at = editor->SelStart();
  }
  editor->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&Reference));
}

TInplaceEditorList* TGridEditing::CreateEditor() {
  auto* editor = new TInplaceEditorList(&grid_);
  if (!grid_.ComponentState().Contains(csDesigning)) editor->GetPickList();
  return editor;
}

TInplaceEditorList* TGridEditing::CreateSpinEditor() { return new TInplaceSpinEditor(&grid_); }

// One step of a spin cell's in-cell buttons, stored as any change of the cell's text.
void TGridEditing::SpinStep(int Row, int Col, bool Up) {
  if (grid_.ErrorRowCol(Row, Col)) return;
  TCellInfo* cell = grid_.Cells(Row, Col);
  const double step = Up ? cell->Increment() : -cell->Increment();
  cell->SetText(SpinText(SpinValue(cell->Text(), cell->ValueType()) + step, cell->ValueType()));
}

void TGridEditing::SetEditorPickList(const TQelStrings& Items) {
  if (lineEditor_ && lineEditor_->PickList()) lineEditor_->PickList()->Items()->Assign(&Items);
}

TWinControl* TGridEditing::EditorControl() { return grid_.Editing() ? CurrentEditor() : nullptr; }

void TGridEditing::PressListButton(bool Down) {
  if (lineEditor_) lineEditor_->SetPressed(Down);
}

void TGridEditing::SetEditorsClickTime(DWORD Time) {
  if (lineEditor_) lineEditor_->SetClickTime(Time);
  if (memo_.Editor) memo_.Editor->SetClickTime(Time);
  if (rich_.Editor) rich_.Editor->SetClickTime(Time);
}

void TGridEditing::EditorClipboard(UINT Message) {
  if (grid_.Editing() && lineEditor_ && lineEditor_->Visible()) lineEditor_->Perform(Message, 0, 0);
}

}  // namespace qel
