#pragma once
// IGridNeighbours: what the grid view asks of the parts of the grid that live beside it (the
// in-place editors and the auto-fill button, the embedded objects of documents, formulas,
// grouping and data binding, pagination). Each side attaches itself to the grid; until one
// is attached, its operations have nothing to act on, so every default here does nothing and
// answers "none".
#include <QString>
#include <memory>
#include <vector>

#include "grid/model/GridServices.h"
#include "grid/view/FormulaReferences.h"
#include "platform/drawing/Graphics.h"
#include "platform/windows/Controls.h"

namespace qel {

class TCustomQelGrid;
class TFont;
class TMemoryStream;

// IGridFormulas: the formula side of the grid (evaluation, the dependants of each cell,
// recalculation and the rewriting of references). The grid makes its own when it is created;
// a test may attach another in its place.
class IGridFormulas {
 public:
  virtual ~IGridFormulas() = default;
  virtual void AddFormulaCell(TCellInfo*) {}
  virtual void DeleteFormulaCell(TCellInfo*) {}
  virtual void AddFormulaCellList(int, int, const WideString&) {}
  virtual void DeleteFormulaCellList(int, int, const WideString&) {}
  // Evaluates the cell's formula text into its formula value.
  virtual void EvaluateFormula(TCellInfo*) {}
  virtual void UpdateFormula(bool) {}
  virtual void UpdateFormulaFromCell(int, int) {}
  // Recalculates, in one pass of their own, the formulas that read a cell of the given rows
  // (Rows) or columns, and their dependants: the lines were shown, hidden or inserted. A formula
  // that cannot be computed keeps its value of 0, as in a full recalculation.
  virtual void UpdateFormulaFromLines(const std::vector<int>&, bool) {}
  // Computes every formula once now, whatever the update count and qgoAutoCalFormula say; a
  // formula that cannot be computed keeps its value of 0.
  virtual void ComputeAllFormulas() {}
  virtual void ClearVisitedCells() {}
  // Rewrites the cell references of every formula (ShiftFormulaReferences) after Count rows or
  // columns from Index on were inserted or deleted; ClampToBody keeps references inside the
  // bound body instead, Recalc recalculates when a reference moved.
  virtual void ResetFormula(int, int, TFormulaShift, bool, bool) {}
  // Forgets every registration and registers each formula cell again, after the table changed
  // shape: formula cells and the cells they read may stand elsewhere, whether their texts
  // changed or not.
  virtual void RegisterFormulas() {}
  // The value of an expression over this grid's cells, without storing anything.
  virtual Variant Evaluate(const WideString&) { return Variant(0); }
};

class IGridNeighbours {
 public:
  virtual ~IGridNeighbours() = default;

  // ---- editing: the in-place editors and the auto-fill options button ----
  virtual void HideEditor() {}
  virtual void HideCustomCopyPanel() {}
  virtual bool EditorOn(TGridEditorKind, int, int, bool) { return false; }
  virtual WideString EditorText(TGridEditorKind) { return {}; }
  virtual void SetEditorText(TGridEditorKind, const WideString&) {}
  virtual void SetEditorColor(TGridEditorKind, TColor) {}
  virtual void SetEditorFont(TGridEditorKind, const TFont&) {}
  virtual void SetEditorMaxLength(TGridEditorKind, int) {}
  virtual void SetEditorWordWrap(TGridEditorKind, bool) {}
  virtual void SetEditorMask(const WideString&) {}
  virtual void SetEditorPasswordChar(char) {}
  virtual void UpdateEditorPos(TGridEditorKind, const TRect&) {}
  virtual void SetSavedEditText(const WideString&) {}
  virtual TMemoryStream* EditStartRichText() { return nullptr; }
  virtual TBaseRichEdit* RichEditor() { return nullptr; }
  virtual void SetEditorPickList(const TQelStrings&) {}
  virtual void SaveRichEditorStart() {}
  // Opens the in-place editor on the focus cell; while the grid handles a key the opening
  // waits for InternalShowEditor, which the grid runs once the key has been handled.
  virtual void ShowEditor() {}
  virtual void InternalShowEditor() {}
  // Whether Wnd is one of the in-place editors (text, rich text, memo) or the auto-fill panel.
  virtual bool OwnsWindow(HWND) const { return false; }
  // The modal style dialog for one cell, or for a column's defaults.
  virtual void EditCellStyle(int, int) {}
  virtual void EditColumnStyle(TQelColumn*) {}
  // Starts editing the focus cell; ShowEditorChar opens the editor with a typed character.
  virtual void Edit() {}
  virtual void ShowEditorChar(char16_t) {}
  // Gives the open editor back the content it had when editing began.
  virtual void RestoreEditStart() {}
  // The text of the editor whose window is Wnd changed (EN_CHANGE): it is stored at once.
  virtual void EditorChanged(HWND) {}
  // The grid's CM_CANCELMODE, handed to the open editor and its drop-downs.
  virtual void CancelEditorMode(TMessage&) {}
  // A text picked from a list or a calendar, stored into the cell at (Row, Col) at once while
  // the edit stays open (Picked: chosen, not typed).
  virtual void SetEditTextFromList(int, int, const WideString&, bool) {}
  // The clock time of a left press on the grid, which each editor keeps: a press on the editor
  // that opened under it, soon after, completes a double click.
  virtual void SetEditorsClickTime(DWORD) {}
  // Re-creates, fills and places the editor of the focus cell.
  virtual void UpdateEdit() {}
  // Clears the selected cells.
  virtual void DeleteSelection() {}
  // Whether a cell may not be edited by typing into it; InternalCellReadOnly asks the same of
  // a position, which needs no cell object.
  virtual bool CellReadOnly(TCellInfo*) { return false; }
  virtual bool InternalCellReadOnly(int, int) { return false; }
  // Whether the cell at a position may be edited (a position that may gets its cell object).
  virtual bool CellCanEdit(int, int) { return false; }
  // The keys of the dropped-down pick list; CloseUp closes it, keeping its choice on Accept.
  virtual void DoPopupListKeyDown(WORD&, TShiftState) {}
  virtual void DoPopupListKeyUp(WORD&, TShiftState) {}
  virtual void CloseUp(bool) {}
  // Hides the date cell's calendar when it is dropped down.
  virtual void HidePopupCalendar() {}

  // ---- documents: objects anchored to cells ----
  // Puts the objects anchored to cells back on their cells (the grid places its own options
  // button itself).
  virtual void UpdateControlPos() {}
  virtual void ClearOleObject() {}
  // Whether OLE objects, hosted controls or charts sit on the grid: a scroll then repaints
  // the whole window, since they are not part of the cells' pixels.
  virtual bool HasEmbeddedObjects() const { return false; }
  // The clipboard: copy or cut the selection, paste at the focus cell.
  virtual void CopyToClipBoard() {}
  virtual void CutToClipBoard() {}
  virtual void PasteFromClipBoard(bool) {}
  // The open editor answers a clipboard message (WM_COPY, WM_PASTE) with its own text.
  virtual void EditorClipboard(UINT) {}

  // ---- grouping: the grid's own side answers from the grid's grouping ----
  virtual bool Grouped() const { return false; }
  // Selects the current row whole (row selection mode).
  virtual void SelectRow() {}
  // Whether a position lies on a row that grouping added (a header or footer), which is never
  // edited.
  virtual bool CellIsReadOnly(int, int) { return false; }
  virtual int FirstGroupedRow() const { return -1; }
  virtual int LastGroupedRow() const { return -1; }

  // ---- find ----
  virtual void ShowFindDialog() {}

  // ---- data binding ----
  // Whether the grid is bound to an active data set that has records: its rows then come
  // from the data.
  virtual bool BoundToRecords() { return false; }
  // Whether the grid is bound to an active data set, with records or without.
  virtual bool BoundToDataSet() { return false; }
  // Whether a row shows a record of the body data set.
  virtual bool InDBBody(int) { return false; }
  // A data set may know only its first records: the body shows those, and grows as the view
  // nears its end (ToEnd false) or before a scroll to the end (ToEnd: every record). True when
  // rows were added.
  virtual bool GrowBoundRows(bool) { return false; }
  // The body data set: whether it may be changed; whether it holds an inserted record that
  // nobody has changed yet; what the keys do to it. A post that fails answers false, once the
  // user has been told; the record keeps what was typed.
  virtual bool DataSetCanModify() { return false; }
  virtual bool UnmodifiedInsert() { return false; }
  virtual bool PostDataSet() { return true; }
  virtual void InsertRecord() {}
  virtual void AppendRecord() {}
  virtual void DeleteRecord() {}
  virtual void CancelDataSet() {}
  // The data link's flag that keeps Down on the last body row from cancelling an unmodified
  // insert, and its end-of-data answer.
  virtual bool LinkKeepsInsert() { return false; }
  virtual bool LinkEOF() { return false; }
  // Cancels the data set behind a cell: the master field's, or the column field's for a body
  // cell; false when the cell has none.
  virtual bool CancelCellDataSet(int, int) { return false; }
  // Cancels the data source's data set while it edits or inserts.
  virtual void CancelDataSourceEdit() {}
  // Lays the bound data out again after TitleRows or FooterRows changed.
  virtual void InternalDataChanged(int, int) {}
  virtual TField* MasterDBField(int, int) { return nullptr; }
  virtual bool IsBodyDBCell(int, int) { return false; }
  // After a document replaced the grid's content: binds the columns to the data set's fields
  // again and, when the data set is active, tells the data link so.
  virtual void RebindFields() {}
  // Binds each column to the body data set's field that its FieldName names (none without one).
  virtual void UpdateFields() {}
  // Gives the designer's copy of the grid this grid's data source and master data source.
  virtual void ShareDataSources(TCustomQelGrid&) {}
  // After the designer's copy was accepted: the copy's designed body row becomes this grid's.
  virtual void TakeBodyFormulas(TCustomQelGrid&) {}
  // Before the records' rows are left out (a save, the designer's copy), bound or given up:
  // formulas written into them in one pattern become the design; the cells of any other formula
  // or value there, which would be lost, are answered by name (up to five), empty when none.
  virtual WideString LostRecordRowCells() { return {}; }
  // The text a position without a cell object shows from its bound field, empty when none.
  virtual WideString BoundCellText(int, int) { return {}; }
  virtual int GetDBNo(int, int) { return -1; }
  virtual TField* ColumnField(int) { return nullptr; }
  virtual TField* BindColumnField(const WideString&) { return nullptr; }
  virtual TFieldKind FieldKind(TField*) { return fkOther; }
  virtual bool FieldCanModify(TField*) { return false; }
  virtual bool FieldIsBlob(TField*) { return false; }
  virtual WideString GetFieldText(TField*) { return {}; }
  // Whether the data set of a field is in edit or insert state (a field is written only then);
  // the Modified mark of the data link a field belongs to.
  virtual bool FieldDataSetEditing(TField*) { return false; }
  virtual void SetFieldLinkModified(TField*, bool) {}
  virtual void SetFieldText(TField*, const WideString&) {}
  virtual bool FieldAsBoolean(TField*) { return false; }
  virtual void SetFieldAsBoolean(TField*, bool) {}
  virtual int FieldAsInteger(TField*) { return 0; }
  virtual void SetFieldAsInteger(TField*, int) {}
  virtual WideString FieldEditMask(TField*) { return {}; }
  virtual void SetFieldEditMask(TField*, const WideString&) {}
  virtual void LoadFieldFromStream(TField*, TMemoryStream*) {}
  virtual void SaveFieldToStream(TField*, TMemoryStream*) {}
  virtual void EditField(TField*) {}
  virtual void PostField(TField*) {}
  // Makes the record that a body row shows the data set's current one; false when the record
  // being left could not be posted (the user has been told, and stays on it).
  virtual bool MakeRowRecordCurrent(int) { return true; }
  // Ends the body data set's edit or insert where the record stands: what was typed is stored
  // and posted, an insert nobody changed is dropped. False when the post failed (the user has
  // been told; the record keeps what was typed).
  virtual bool EndRecordEdit() { return true; }
  virtual int ActiveRecord() { return 0; }
  virtual void SetActiveRecord(int) {}
  // Whether the field a position shows (its master field, else its body column's) may not be
  // changed.
  virtual bool DataCellReadOnly(int, int) { return false; }
  // A record's row holding the bound body's designed formula: it takes no typing.
  virtual bool DesignedFormulaCell(int, int) { return false; }
  // Whether the field a position shows is a lookup field whose list may be chosen from: its
  // key field and the data link may be changed.
  virtual bool EditsLookupField(int, int) { return false; }
  // Whether a cell may not be edited: fixed, read-only, a read-only field, a group row.
  virtual bool GetCellReadOnly(int, int) { return false; }
  // Shows the focus cell's BLOB field in the viewer when the grid asks for that.
  virtual void ShowBlob() {}
  // The picture of the graphic field bound to a position, made for the caller; null when the
  // position shows none. It may raise while the field is read.
  virtual std::unique_ptr<TGraphic> GetDBCellGraphic(int, int) { return nullptr; }

  // ---- printing ----
  // Fills Pages with the page rectangles of the linked print component, measured from the
  // page's margin origin; false when no print component is linked.
  virtual bool GetPagesRect(std::vector<TRect>&) { return false; }

  // ---- editing, reached by the mouse ----
  // While a formula is typed, a click on a cell hands its label (such as "B3") here: the
  // editor takes back what follows the last operator before the caret and puts it there.
  virtual void InsertFormulaReference(const WideString&) {}
  // The in-cell buttons: the pick list of a combo cell dropped down; the calendar of a date
  // cell, below the cell's screen rectangle (above it where the screen ends); one step of a
  // spin cell up or down.
  virtual void DropDownPickList(int, int) {}
  // The open in-place editor's window (line, rich text or memo editor); null when none.
  virtual TWinControl* EditorControl() { return nullptr; }
  // While the list editor is open, its drop-down button drawn down or up with an in-cell
  // button under the mouse.
  virtual void PressListButton(bool) {}
  virtual void DropDownCalendar(int, int, const TRect&) {}
  virtual void SpinStep(int, int, bool) {}
};

}  // namespace qel
