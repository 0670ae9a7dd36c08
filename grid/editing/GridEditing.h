#pragma once
// TGridEditing: the grid's own editing side. It decides whether the focus cell may be edited
// (the read-only rule), chooses the editor kind from the cell type, creates the line editor on
// first use, fills it from the cell (text, colour, font, mask, password character, margins) and
// lays it over the cell, the owner of a merged area. It keeps what the cell held when the edit
// began, so that the edit can be committed or cancelled against it.
//
// The grid makes one when it is created (CreateGridEditing); a test may attach a subclass that
// answers the data and grouping questions (DataCellReadOnly, CellIsReadOnly, MasterDBField...)
// the way a bound or grouped grid would.
#include <functional>
#include <memory>

#include "grid/view/DataSideRelay.h"
#include "platform/core/Streams.h"

namespace qel {

class TBaseRichEdit;
class TCustomEdit;
class TInplaceMemo;
class TInplaceRichEdit;
class TInplaceEditor;
class TInplaceEditorList;
class TPopupEditListbox;
class TPopupDataList;
class TPopupListBase;
class TDataSource;
class TField;
class TPopupMonthCalendar;

class TGridEditing : public TDataSideRelay {
 public:
  explicit TGridEditing(TCustomQelGrid& Grid);
  ~TGridEditing() override;

  // ---- opening ----
  void ShowEditor() override;
  void InternalShowEditor() override;
  void ShowEditorChar(char16_t Key) override;
  void Edit() override;
  void UpdateEdit() override;
  // True while an editor is open, the grid is not being designed, its window exists and it is
  // the active control of its form (or qgoAlwaysShowEditor keeps the editor on).
  bool CanEditShow();

  // ---- the read-only rule ----
  bool CellReadOnly(TCellInfo* Cell) override;
  bool InternalCellReadOnly(int Row, int Col) override;
  bool CellCanEdit(int Row, int Col) override;
  // Whether a position may not be edited: an invalid one; a cell object by the rule above or
  // as a fixed cell; a position without one by qgoEditing, its field and group row, then
  // OnGetReadOnly.
  bool GetCellReadOnly(int Row, int Col) override;

  // ---- the open editor, as the cells and the grid see it ----
  void HideEditor() override;
  bool EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible) override;
  WideString EditorText(TGridEditorKind Kind) override;
  void SetEditorText(TGridEditorKind Kind, const WideString& Text) override;
  void SetEditorColor(TGridEditorKind Kind, TColor Color) override;
  void SetEditorFont(TGridEditorKind Kind, const TFont& Font) override;
  void SetEditorMaxLength(TGridEditorKind Kind, int MaxLength) override;
  void SetEditorWordWrap(TGridEditorKind Kind, bool WordWrap) override;
  void SetEditorMask(const WideString& Mask) override;
  void SetEditorPasswordChar(char PasswordChar) override;
  void UpdateEditorPos(TGridEditorKind Kind, const TRect& R) override;
  void SetSavedEditText(const WideString& Text) override { editStartText_ = Text; }
  TMemoryStream* EditStartRichText() override { return &editStartRich_; }
  TBaseRichEdit* RichEditor() override;
  // The edit starts from what the rich editor holds now.
  void SaveRichEditorStart() override;
  bool OwnsWindow(HWND Wnd) const override;
  void InsertFormulaReference(const WideString& Reference) override;
  void SetEditorsClickTime(DWORD Time) override;
  void SetEditorPickList(const TQelStrings& Items) override;
  TWinControl* EditorControl() override;
  void PressListButton(bool Down) override;
  void SpinStep(int Row, int Col, bool Up) override;

  // ---- the grid's own drop-downs over a cell without an editor ----
  // A combo cell's pick list, dropped below the cell (above it near the screen's bottom); a
  // pick, by the mouse, Enter or the arrows, is the cell's new text. Enter and Esc close it,
  // and the Enter that closed it goes no further. A cell bound to a lookup field drops the
  // records of its lookup data set instead; the one picked gives the field's key.
  void DropDownPickList(int Row, int Col) override;
  void CloseUp(bool Accept) override;
  void DoPopupListKeyDown(WORD& Key, TShiftState Shift) override;
  // A date cell's calendar at R (screen coordinates); the date picked is the cell's new text.
  void DropDownCalendar(int Row, int Col, const TRect& R) override;
  void HidePopupCalendar() override;
  // Made on first use.
  TPopupEditListbox* GetPickList(int Row, int Col);
  // The lookup list; null until a lookup cell first dropped it.
  TPopupDataList* DataList() const { return dataList_; }
  TPopupMonthCalendar* CreatePopupCalendar();

  // ---- committing and cancelling ----
  // Stores a text into the cell at (Row, Col): OnSetText, the cell, the bound field, then for
  // a changed text (or any formula) the formulas, OnUpdateData and OnAfterEdit. Picked: the
  // text was chosen from a list or calendar, not typed. The events name the cell of the line
  // editor (SetEditText) or of the memo editor (SetMemoText).
  void SetEditText(int Col, int Row, const WideString& Value, bool Picked);
  void SetMemoText(int Col, int Row, const WideString& Value, bool Picked);
  // The same for a value picked from a list or calendar while the edit stays open: the text
  // is stored and OnChange raised, the commit's own events wait for the edit to end.
  void SetEditTextFromList(int Col, int Row, const WideString& Value, bool Picked) override;
  // Stores the rich-text editor's content into the cell at (Row, Col).
  void SetRichEditText(int Col, int Row);
  // Stores the open editor's text into the cell it edits.
  void UpdateText();
  // Stores the open editor's text, takes the editor off its cell and hides it.
  void HideEdit();
  void EditorChanged(HWND Wnd) override;
  void RestoreEditStart() override;
  // The grid's calendar closes (unless it just asked for its day states) and so does its pick
  // list unless it takes over; the open editor hears of it too.
  void CancelEditorMode(TMessage& Message) override;
  void DeleteSelection() override;

  // ---- the clipboard keys: the grid's own copy, cut and paste; the open editor's text ----
  void CopyToClipBoard() override { grid_.CopyToClipBoard(); }
  void CutToClipBoard() override { grid_.CutToClipBoard(); }
  void PasteFromClipBoard(bool TextOnly) override { grid_.PasteFromClipBoard(TextOnly); }
  void EditorClipboard(UINT Message) override;

  // ---- the grid's grouping, as the view asks it ----
  bool Grouped() const override { return grid_.Grouped(); }
  int FirstGroupedRow() const override { return grid_.GroupFirstRow(); }
  int LastGroupedRow() const override { return grid_.GroupLastRow(); }
  bool CellIsReadOnly(int Row, int Col) override { return grid_.CellIsReadOnly(Row, Col); }
  void SelectRow() override { grid_.SelectRow(); }

  // ---- find ----
  void ShowFindDialog() override { grid_.ShowFindDialog(); }

  // ---- the format dialog: made, shown modally and freed by each call ----
  void EditCellStyle(int Row, int Col) override;
  void EditColumnStyle(TQelColumn* Column) override;

  // ---- the grid's BLOB fields ----
  void ShowBlob() override { grid_.ShowBlob(); }
  std::unique_ptr<TGraphic> GetDBCellGraphic(int Row, int Col) override {
    return grid_.GetDBCellGraphic(Row, Col);
  }

  // ---- editing state ----
  TEditControlType EditorKind() const { return editorKind_; }
  // The line editor; null until the first edit of a line cell.
  TInplaceEditorList* LineEditor() const { return lineEditor_; }
  // The memo editor; null until the first edit of a memo cell.
  TInplaceMemo* MemoEditor() const { return memo_.Editor; }
  // The rich-text editor; null until the first edit of a rich-text cell.
  TInplaceRichEdit* InplaceRichEdit() const { return rich_.Editor; }
  // A new line editor, owned by the grid, with its pick list unless the grid is being designed.
  TInplaceEditorList* CreateEditor();
  // A new spin editor, owned by the grid.
  TInplaceEditorList* CreateSpinEditor();
  // What the cell and its bound field held when the edit began.
  const WideString& EditStartText() const { return editStartText_; }
  const WideString& EditStartFieldText() const { return editStartFieldText_; }
  // Up while UpdateEdit runs for a new edit: a rich editor's text is then not stored back.
  bool EditorOpening() const { return editorOpening_; }

 protected:
  TCustomQelGrid& Grid() const { return grid_; }

  // An editor of several lines (memo, rich text) and the cell it edits; Row and Col are -1
  // while it edits none. The code that makes such an editor places it here.
  template <typename Control>
  struct TEditorSlot {
    Control* Editor = nullptr;  // owned by the grid, as a component
    int Row = -1, Col = -1;
  };
  TEditorSlot<TInplaceMemo> memo_;
  TEditorSlot<TInplaceRichEdit> rich_;
  TEditControlType editorKind_ = ectEdit;
  WideString editStartText_;

 private:
  bool ColumnRefusesEdit(int Row, int Col);
  bool AskReadOnly(int Row, int Col, bool ReadOnly);
  bool BoundOrGroupReadOnly(int Row, int Col);
  TCellInfo* EditableCell(int Row, int Col);
  void StartFieldEdit(int Row, int Col);
  TCellInfo* MasterCell();
  bool TypingGoesOn();
  // The line or memo editor, as the cells name them; null for another kind.
  TCustomEdit* EditorOf(TGridEditorKind Kind) const;
  void UpdateLineEditor();
  // Makes the memo or rich editor on first use, fills it for the focus cell when it comes to
  // another cell and lays it over the cell; Fill answers whether the caret goes to the mouse.
  template <typename Control>
  void UpdateLinesEditor(TEditorSlot<Control>& Slot, bool (TGridEditing::*Fill)(TCellInfo*));
  // The fill steps the memo and rich editor share; Content fills in the editor's text.
  template <typename Control>
  void FillLinesEditor(TEditorSlot<Control>& Slot, TCellInfo* Cell, const std::function<void()>& Content);
  bool FillMemoEditor(TCellInfo* Cell);
  bool FillRichEditor(TCellInfo* Cell);
  bool FillLineEditor(TCellInfo* Cell);
  bool PlaceCaret(TCustomEdit* Editor, TCellInfo* Cell, bool Masked);
  void PlaceCaretAtMouse(TWinControl* Editor);
  bool InitPopupList(int Row, int Col);
  void DropDownPopupList();
  TCellInfo* PickListCell();
  // The lookup field that the list's cell shows: its master field, else its column's.
  TField* ListField();
  TPopupDataList* GetDataList();
  void UpdateDataList(const WideString& Value);
  void CalendarPicked();
  // The cancel mode's part for the grid's own drop-downs; Taker takes over.
  void CancelPopups(const TControl* Taker);
  // The list takes a copy of Items, drawn through the grid's combo item events when assigned.
  void PreparePickList(TPopupEditListbox* List, const TQelStrings& Items, int ItemHeight);
  void StoreText(int Col, int Row, WideString Value, bool Picked, TPoint EventCell);
  void StoreIntoCell(TCellInfo* Cell, WideString& Value);
  TField* CellField(int Row, int Col);
  void WriteField(TField* Field, const WideString& Value, bool Picked);
  void Recalculate(TCellInfo* Cell, const WideString& Value);
  void KnowFormula(TCellInfo* Cell, const WideString& Text, bool Known);
  void StoreRichText(TCellInfo* Cell);
  void WriteRichField(TField* Field);
  void FireCommitted(TPoint EventCell);
  void ClearCell(int Row, int Col);
  // The editor of a kind, and the cell it edits as (column, row); by default the current kind.
  TWinControl* EditorFor(TEditControlType Kind) const;
  TWinControl* CurrentEditor() const { return EditorFor(editorKind_); }
  TPoint EditorCell(TEditControlType Kind) const;
  TPoint EditorCell() const { return EditorCell(editorKind_); }
  void SetEditorCell(int Row, int Col);

  TCustomQelGrid& grid_;
  TInplaceEditorList* lineEditor_ = nullptr;  // owned by the grid, as a component
  WideString editStartFieldText_;
  TMemoryStream editStartRich_;
  bool editorOpening_ = false;
  // Up while the text of an edit that stays open is stored (each change of the editor's text,
  // a pick from a list): no OnSetText and no commit events then, OnChange instead.
  bool fromList_ = false;
  TPopupEditListbox* pickList_ = nullptr;     // the grid's own, owned by the grid
  TPopupDataList* dataList_ = nullptr;        // the grid's own, owned by the grid
  TDataSource* lookupSource_ = nullptr;       // the lookup list's records; owned by the grid
  // The list the next drop-down shows: the pick list when its cell has items to pick, the
  // lookup list for a lookup field, else none.
  TPopupListBase* activeList_ = nullptr;
  TPopupMonthCalendar* calendar_ = nullptr;  // the grid's own, owned by the grid
  // Up once the calendar asked for its day states (it showed or turned its page): the cancel
  // mode that follows leaves it open.
  bool keepPopup_ = false;
};

}  // namespace qel
