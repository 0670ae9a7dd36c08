#pragma once
// IGridServices: everything the cells, the columns and the column titles ask of the grid that
// owns them. The grid control implements it; the model never sees the control itself, so the
// model builds and is tested on its own.
//
// Conventions: rows and columns count from 0, -1 means none; rectangles are client pixels with
// exclusive right and bottom edges.
#include <QString>
#include <utility>

#include "grid/model/GridTypes.h"
#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/core/Variant.h"

namespace qel {

class TBaseRichEdit;
class TCellInfo;
class TCellList;
class TField;
class TFont;
class TMemoryStream;
class TNameList;
class TObject;
class TQelColumn;
class TQelStrings;

// The in-place editors of the grid.
enum TGridEditorKind : std::uint8_t {
  gekMask,  // the single-line mask editor
  gekMemo,  // the memo editor
  gekRich,  // the rich-text editor
};

// What the model needs to know of a data field.
enum TFieldKind : std::uint8_t {
  fkOther,
  fkBoolean,
  fkInteger,  // small integer, integer or word
  fkDate,     // date, time or date-time
  fkFloat,
  fkCurrency,
};

// Group bookkeeping of one row.
struct TRowGroup {
  int Kind = 0;     // 0 an ordinary row, 1 a group header, 2 a group footer
  int Level = 0;    // the group level
  int LastCol = 0;  // the last-column mark, 0 when none
};

class IGridServices {
 public:
  virtual ~IGridServices() = default;

  // The grid as the Sender of its events and as a component.
  virtual TObject* Sender() = 0;

  // ---- cells and columns ----
  virtual int Rows() const = 0;
  // The stride of the cell store: a position's index is Row * Cols() + Col.
  virtual int Cols() const = 0;
  virtual TCellList* CellList() = 0;
  // The cell at a position, created and stored on first use; null outside the grid.
  virtual TCellInfo* Cells(int Row, int Col) = 0;
  // Null outside the column list.
  virtual TQelColumn* Columns(int Index) = 0;
  // Named cells (key: the upper-cased name; value: a TCellNameBlock*) and named columns
  // (key: the upper-cased name; value: the TQelColumn*).
  virtual TNameList* CellNames() = 0;
  virtual TNameList* ColumnNames() = 0;
  virtual bool ErrorRowCol(int Row, int Col) const = 0;
  // Row and column of a store index; -1 for a negative index or a grid without columns.
  virtual int GetRowByIndex(int Index) const = 0;
  virtual int GetColByIndex(int Index) const = 0;
  // The current cell, and the owner of the merged area that covers it.
  virtual int Row() const = 0;
  virtual int Col() const = 0;
  virtual int GetRealRow() = 0;
  virtual int GetRealCol() = 0;
  virtual WideString CellDisplayText(int Row, int Col) = 0;

  // ---- shared settings ----
  virtual TFont* Font() = 0;
  virtual TColor Color() const = 0;
  virtual TColor TitleColor() const = 0;
  // Whether the grid's image list holds at least one image.
  virtual bool HasImages() const = 0;
  virtual TQelGridOptions Options() const = 0;
  virtual TGridType GridType() const = 0;
  // The sorted column, -1 when none.
  virtual int SortedCol() const = 0;
  virtual void SetSortedCol(int Col) = 0;

  // ---- geometry and units ----
  virtual TRect ClientRect() const = 0;
  // Origin of the cells: the grid's margins and the page's origin.
  virtual int LeftMargin() const = 0;
  virtual int TopMargin() const = 0;
  virtual TPoint PageOrigin() const = 0;
  // One position, merges ignored.
  virtual TRect GetCellRect(int Row, int Col) = 0;
  virtual TRect GetCellPrintRect(int Row, int Col) = 0;
  // Right pixel edge of a column (0 outside the grid).
  virtual int GetColsW(int Col) = 0;
  // Left (top) edge of the leftmost column (topmost row) that merges covering Col (Row) reach.
  virtual int GetMinColsW(int Col) = 0;
  virtual int GetMinRowsH(int Row) = 0;
  // Base sizes in pixels (view scale 100).
  virtual int GetColWidth(int Col) = 0;
  virtual void SetColWidth(int Col, int Value) = 0;
  virtual int GetRowHeight(int Row) = 0;
  virtual void SetRowHeight(int Row, int Value) = 0;
  // Sizes in UnitType().
  virtual double GetPhyColWidth(int Col) = 0;
  virtual double GetPhyRowHeight(int Row) = 0;
  virtual void SetPhyColWidth(int Col, double Value) = 0;
  virtual void SetPhyRowHeight(int Row, double Value) = 0;
  virtual int XmmToPixel(double Value) const = 0;
  virtual int XInchToPixel(double Value) const = 0;
  virtual TUnitType UnitType() const = 0;
  // The view scale in percent (100 unzoomed).
  virtual int ViewScale() const = 0;
  // Recomputes column edges from Col on (Which 2) or row edges (Which 1).
  virtual void CalTotalWH(int Which, int From) = 0;
  // True when a row height changed.
  virtual bool CalAutoHeight_Col(int Col) = 0;
  // Whether column Col's new width waits for the batch of widths under way (SetColWidths),
  // which lays the edges out and reports the widths once at its end; Col is noted for it.
  virtual bool DeferColumnWidth(int Col) = 0;
  virtual int GetShadowWidth() = 0;
  virtual void UpdateScrollRange() = 0;
  virtual void CalViewRegion() = 0;
  virtual void GetPages() = 0;
  virtual void UpdateControlPos() = 0;
  // Frozen rows and columns: in effect, their counts, the first scrolled visible row and
  // column.
  virtual bool CheckFixRowCount() = 0;
  virtual bool CheckFixColCount() = 0;
  virtual int FixRowCount() const = 0;
  virtual int FixColCount() const = 0;
  virtual int TopRow() const = 0;
  virtual int LeftCol() const = 0;
  // The last row and column on screen.
  virtual int LastVisibleRow() const = 0;
  virtual int LastVisibleCol() const = 0;
  virtual void UpdateCrossFlag() = 0;
  // A cell of the row changed (every setter of a cell says so): the row's measured-height flag
  // is cleared so that its automatic height is measured again, and the grid counts the change.
  virtual void ClearRowMeasured(int Row) = 0;

  // ---- repaint, selection, focus ----
  // Paints one cell object, or a position without one, at once.
  virtual void UpdateCell(TCellInfo* Cell) = 0;
  virtual void UpdateEmptyCell(int Row, int Col, bool Selected) = 0;
  virtual bool Selected(int Row, int Col) = 0;
  virtual TGridRect Selection() const = 0;
  // Draws a grid line with a pen of the given colour and width; Side 1..4 names the left, top,
  // right or bottom outer edge.
  virtual void LineTo(TPoint P1, TPoint P2, int Side, TColor PenColor, int PenWidth) = 0;
  virtual void RestoreSelectionHotRect() = 0;
  virtual void RestoreSelectionFocusRect() = 0;
  virtual void DrawSelectionFocusRect() = 0;
  virtual void RestoreFocus() = 0;
  virtual void DrawFocusRect() = 0;
  virtual void InvalidateRect(const TRect& Rect, bool Erase) = 0;
  virtual void Invalidate() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Gives back an update lock that is left without EndUpdate (an exception unwinding): the count
  // goes down and the window may draw again, but no application code runs, so it never raises.
  // What EndUpdate would have done beyond that is left to the message queue.
  virtual void AbandonUpdate() noexcept = 0;
  virtual void UpdateTitlePanelSize() = 0;
  // Panel 1 the row titles, 2 the column titles.
  virtual void UpdatePanelRect(int Panel, const TRect& Rect) = 0;
  virtual bool HasColumnTitlePanel() const = 0;
  virtual void InvalidateColumnTitlePanel() = 0;
  virtual void HideCustomCopyPanel() = 0;

  // ---- merged areas ----
  // Registers a merge owner unless it is registered; either way what the grid keeps of its
  // area follows its span as it now stands.
  virtual void AddMergeCell(TCellInfo* Cell) = 0;
  virtual void DeleteMergeCell(TCellInfo* Cell) = 0;
  virtual void CalMergeCell() = 0;
  // The span of Cell changed: what the grid keeps of a registered owner's area follows it.
  virtual void MergeAreaChanged(TCellInfo* Cell) = 0;
  // The block spanned by two corners, grown until it holds every merged area it overlaps.
  virtual TGridRect InternalGetSelection2(int Row1, int Col1, int Row2, int Col2, bool Flag) = 0;

  // ---- update count and state flags ----
  virtual int UpdateCount() const = 0;
  // Raises the update count by one (no repaint while it is above 0).
  virtual void IncUpdateCount() = 0;
  // Lowers it by one; at 0 the formulas are recalculated.
  virtual void DecUpdateCount() = 0;
  // Lowers it by one without any recalculation.
  virtual void LowerUpdateCount() = 0;
  // While the grid's own properties are being read (its csLoading state).
  virtual bool IsLoading() const = 0;
  virtual bool CellBlockLoading() const = 0;
  virtual bool Destroying() const = 0;
  // Set for the whole of a drag auto-fill.
  virtual bool HoldOff() const = 0;
  virtual bool KeepTexts() const = 0;
  // While the data binding lays the records' rows from its design: the texts it writes there are
  // the binding's, no change of content, and fire no OnChange or OnUpdateData.
  virtual bool LayingRecordRows() const = 0;
  // The deferred-event flag: OnChange and OnUpdateData are posted instead of called.
  virtual bool PostEvents() const = 0;
  // Posts a message to the grid's own window.
  virtual void PostGridMessage(UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
  // The document version in force while a document is read, else the current version.
  virtual int DocumentVersion() const = 0;

  // ---- events ----
  virtual const TGridEvent& OnChange() const = 0;
  virtual const TGridEvent& OnUpdateData() const = 0;
  virtual const TTextEvent& OnSetText() const = 0;
  virtual const TTextEvent& OnGetText() const = 0;
  virtual const TGetCellDataEvent& OnGetCellData() const = 0;
  virtual const TChangeEvent& OnColWidthChanged() const = 0;
  virtual const TChangeEvent& OnColVisibleChanged() const = 0;
  // A modal message box owned by the application; answers the button pressed.
  virtual int MessageBox(const QString& Text, const QString& Caption, int Flags) = 0;

  // ---- editing ----
  virtual bool Editing() const = 0;
  // True while the grid fills an editor with a cell's content.
  virtual bool EditorLoading() const = 0;
  // Whether an editor of that kind records (Row, Col) as the cell it shows; with
  // MustBeVisible its window must be shown as well.
  virtual bool EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible = false) = 0;
  virtual WideString EditorText(TGridEditorKind Kind) = 0;
  virtual void SetEditorText(TGridEditorKind Kind, const WideString& Text) = 0;
  virtual void SetEditorColor(TGridEditorKind Kind, TColor Color) = 0;
  virtual void SetEditorFont(TGridEditorKind Kind, const TFont& Font) = 0;
  virtual void SetEditorMaxLength(TGridEditorKind Kind, int MaxLength) = 0;
  virtual void SetEditorWordWrap(TGridEditorKind Kind, bool WordWrap) = 0;
  virtual void SetEditorMask(const WideString& Mask) = 0;
  virtual void SetEditorPasswordChar(char PasswordChar) = 0;
  virtual void UpdateEditorPos(TGridEditorKind Kind, const TRect& Rect) = 0;
  // The text the editor started with.
  virtual void SetSavedEditText(const WideString& Text) = 0;
  // The rich text the rich editor started with.
  virtual TMemoryStream* EditStartRichText() = 0;
  // The rich-text in-place editor.
  virtual TBaseRichEdit* RichEditor() = 0;
  virtual void SetEditorPickList(const TQelStrings& Items) = 0;
  virtual void HideEditor() = 0;
  virtual TRect CellEditRect(int Row, int Col) = 0;
  virtual TRect CellRect(int Row, int Col) = 0;

  // ---- rich edit lending ----
  // Lends a rich edit from the grid's measuring pool: the first free pooled control, or a new
  // one (pooled while fewer than Limit are, else temporary and freed after use).
  virtual TBaseRichEdit* GetRichEdt(int Limit) = 0;
  // Gives a lent control back: a temporary one is freed, a pooled one marked free.
  virtual void ReleaseRichEdt(TBaseRichEdit* RichEdit) = 0;
  // The plain text of a control's content.
  virtual WideString RichEditText(TBaseRichEdit* RichEdit) = 0;
  // Empties the edit-start buffer and saves the rich editor's current content into it.
  virtual void SaveRichEditorStart() = 0;

  // ---- formulas ----
  virtual void AddFormulaCell(TCellInfo* Cell) = 0;
  virtual void DeleteFormulaCell(TCellInfo* Cell) = 0;
  virtual void AddFormulaCellList(int Row, int Col, const WideString& Text) = 0;
  virtual void DeleteFormulaCellList(int Row, int Col, const WideString& Text) = 0;
  // Evaluates the formula text of Cell into its formula value and number mark.
  virtual void EvaluateFormula(TCellInfo* Cell) = 0;
  virtual void UpdateFormula(bool All) = 0;
  virtual void UpdateFormulaFromCell(int Row, int Col) = 0;
  // Recalculates, in one walk, the formulas that read a cell of row (Rows) or column Index, and
  // theirs in turn: the line was shown or hidden. A formula that cannot be computed (a circular
  // one) keeps its value of 0 and stops no other; nothing is raised.
  virtual void RecalculateLine(int Index, bool Rows) = 0;
  virtual void ClearVisitedCells() = 0;

  // ---- per-position defaults ----
  virtual TAlignment GetDefaultAlignment(int Row, int Col) = 0;
  // The column's type; a position bound to a field may take a check box or date type instead.
  virtual TCellType GetDefaultCellType(int Row, int Col) = 0;

  // ---- data binding ----
  // The master data set's field named by the cell; null when none.
  virtual TField* MasterDBField(int Row, int Col) = 0;
  virtual bool IsBodyDBCell(int Row, int Col) = 0;
  // The record a body cell shows, -1 when none.
  virtual int GetDBNo(int Row, int Col) = 0;
  // The bound field of a column; null when none.
  virtual TField* ColumnField(int Col) = 0;
  virtual TFieldKind FieldKind(TField* Field) = 0;
  virtual bool FieldCanModify(TField* Field) = 0;
  virtual bool FieldIsBlob(TField* Field) = 0;
  virtual WideString GetFieldText(TField* Field) = 0;
  virtual void SetFieldText(TField* Field, const WideString& Text) = 0;
  virtual bool FieldAsBoolean(TField* Field) = 0;
  virtual void SetFieldAsBoolean(TField* Field, bool Value) = 0;
  virtual int FieldAsInteger(TField* Field) = 0;
  virtual void SetFieldAsInteger(TField* Field, int Value) = 0;
  virtual WideString FieldEditMask(TField* Field) = 0;
  virtual void SetFieldEditMask(TField* Field, const WideString& Mask) = 0;
  virtual void LoadFieldFromStream(TField* Field, TMemoryStream* Stream) = 0;
  virtual void SaveFieldToStream(TField* Field, TMemoryStream* Stream) = 0;
  // Puts the field's data set into edit state unless it is editing or inserting.
  virtual void EditField(TField* Field) = 0;
  // Saves the pending edit of the field's data set.
  virtual void PostField(TField* Field) = 0;
  // The data link's active record.
  virtual int ActiveRecord() = 0;
  virtual void SetActiveRecord(int Record) = 0;

  // ---- grouping ----
  virtual int FirstGroupedRow() const = 0;
  virtual int LastGroupedRow() const = 0;
  virtual TRowGroup RowGroup(int Row) = 0;
  virtual bool Expanded(int Row) = 0;
  virtual void ReGroup() = 0;
};

// The grid's updates locked for a scope: every batch of the library holds one. End() ends the
// update with all its work (layout, repaint, formulas), where the application's events run and
// may raise; a scope left without End() gives the lock back through AbandonUpdate, since a
// destructor must run no application code.
class TUpdateLock {
 public:
  explicit TUpdateLock(IGridServices& Grid) : grid_(&Grid) { grid_->BeginUpdate(); }
  TUpdateLock(const TUpdateLock&) = delete;
  TUpdateLock& operator=(const TUpdateLock&) = delete;
  ~TUpdateLock() {
    if (grid_) grid_->AbandonUpdate();
  }
  void End() { std::exchange(grid_, nullptr)->EndUpdate(); }

 private:
  IGridServices* grid_;
};

// Runs Access with the grid's active data record moved to Record, and moves it back after,
// also when Access raises.
template <typename Access>
auto OnRecord(IGridServices& Grid, int Record, Access access) {
  const int active = Grid.ActiveRecord();
  Grid.SetActiveRecord(Record);
  struct Restore {
    IGridServices& grid;
    int active;
    ~Restore() { grid.SetActiveRecord(active); }
  } restore{Grid, active};
  return access();
}

// Runs Write, which writes Field, with the grid's active data record moved to Record. A record
// other than the current one is posted at once: its edit must not wait on a record the user
// is not on.
template <typename Write>
void WriteOnRecord(IGridServices& Grid, int Record, TField* Field, Write write) {
  const int active = Grid.ActiveRecord();
  OnRecord(Grid, Record, [&] {
    write();
    if (Record != active) Grid.PostField(Field);
  });
}

}  // namespace qel
