/*
 * Lets code that depends on IGridServices run without a real control. A test sets the public
 * fields, calls the code under test, then reads back Log, Posted, MessageBoxes and the fields
 * themselves. Simple queries answer straight from those fields or from constants, while many of
 * the repaint and layout calls do nothing except add a line through Note. Cells sit in one store
 * under a key made from row and column, and data fields travel through the interface as TField
 * pointers that are really FakeField objects. RaisingOnDetach stands apart from the grid: it is an
 * adapter for testing how a failing hook is handled.
 */
#pragma once
// A recording stand-in for the grid control: it keeps a real cell store, columns and name
// tables, answers geometry from a fixed raster (cells 64 x 20 pixels from the client origin),
// logs every call that repaints, notifies or changes grid state, and lets a test script its
// state flags, editors, events and data fields.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/QelNameList.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellList.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "platform/drawing/Canvas.h"

namespace qel::testing {

// A data field the fake grid binds cells to.
struct FakeField {
  TFieldKind Kind = fkOther;
  bool CanModify = true;
  // Text, Boolean and Integer are independent: GetFieldText, FieldAsBoolean and FieldAsInteger
  // each read their own member without converting. With Text set to "5" and nothing else,
  // FieldAsInteger still answers 0, so a test must set the member that the code under test will
  // read.
  WideString Text;
  bool Boolean = false;
  int Integer = 0;
  WideString EditMask;
};

// One posted message.
struct PostedMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  // Compares all three members, so a test can check a whole Posted list against an expected one,
  // order included.
  friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

// The scripted fields are read at the moment of each call, so a test may change them between two
// calls and the next answer follows. Overrides that return a constant have no such field; a test
// that needs another answer there has to derive from this class.
class FakeGrid : public TObject, public IGridServices {
 public:
  static constexpr int CellWidth = 64;
  static constexpr int CellHeight = 20;

  // The size is given once; no method declared here takes a new one.
  FakeGrid(int Rows, int Cols);
  ~FakeGrid() override;

  // ---- scripting ----
  // The calls logged so far, e.g. "UpdateCell 2,3", "HideCustomCopyPanel"; ClearLog empties.
  QStringList Log;
  // Off, nothing is logged (for long runs that must not grow the log).
  bool Recording = true;
  // The inline logging overrides all go through here, so Recording switches them off together.
  // Entries made while it is off are dropped, not kept for later.
  void Note(const QString& Entry) {
    if (Recording) Log << Entry;
  }
  // Empties only the text log; Posted, MessageBoxes and the scripted state keep their contents.
  void ClearLog() { Log.clear(); }
  // Counts entries equal to the whole string, case included. Asking for "UpdateCell 2,3" does not
  // count "UpdateCell 2,30", and asking for "UpdateCell" alone does not count either of them.
  int CountLog(const QString& entry) const { return Log.count(entry); }
  std::vector<PostedMessage> Posted;
  std::vector<std::pair<QString, QString>> MessageBoxes;  // text, caption

  bool LoadingFlag = false;
  bool CellBlockLoadingFlag = false;
  bool DestroyingFlag = false;
  bool HoldOffFlag = false;
  bool KeepTextsFlag = false;
  bool PostEventsFlag = false;
  bool EditingFlag = false;
  bool EditorLoadingFlag = false;
  // Changed directly by IncUpdateCount and LowerUpdateCount. A test can also preset it to run code
  // as if an update were already open.
  int UpdateCountValue = 0;
  int CurrentRow = 0;
  int CurrentCol = 0;
  TGridRect SelectionRect;
  TQelGridOptions OptionsValue = 0;
  bool HasImagesValue = false;
  bool HasTitlePanel = true;
  // Starts at -1, which is no valid column index, so no column matches it until one is set.
  int SortedColValue = -1;
  TColor ColorValue = clWhite;
  TColor TitleColorValue = clBtnFace;
  TFont GridFont;
  // Per-position defaults; unset positions answer left alignment and the column's cell type.
  std::map<std::pair<int, int>, TAlignment> DefaultAlignments;
  // Editors: the position each kind shows, visibility and text.
  struct Editor {
    // Open and Visible are separate so that a test can script an editor that is open but hidden. A
    // fresh editor is closed, and its position of -1,-1 matches no cell.
    bool Open = false;
    bool Visible = true;
    int Row = -1;
    int Col = -1;
    WideString Text;
  };
  // Indexed directly by TGridEditorKind without a range check, so the kinds used must have the
  // values 0 to 2. A further kind needs a larger array.
  Editor Editors[3];
  void OpenEditor(TGridEditorKind Kind, int Row, int Col, const WideString& Text);
  WideString SavedEditText;
  // Data binding: master fields by position, the column's bound fields on body records.
  std::map<std::pair<int, int>, FakeField*> MasterFields;
  // The field maps hold plain pointers and own nothing. The test keeps each FakeField alive for as
  // long as the grid may answer with it.
  std::map<int, FakeField*> ColumnFields;
  std::map<std::pair<int, int>, int> BodyRecords;
  int ActiveRecordValue = 0;
  // Formulas registered and evaluated.
  std::vector<TCellInfo*> FormulaCells;
  Variant FormulaResult = Variant(42);
  // Events.
  TGridEvent OnChangeEvent;
  TGridEvent OnUpdateDataEvent;
  TTextEvent OnSetTextEvent;
  TTextEvent OnGetTextEvent;
  TGetCellDataEvent OnGetCellDataEvent;
  TChangeEvent OnColWidthChangedEvent;
  TChangeEvent OnColVisibleChangedEvent;
  // Plain pointers, not owners: an entry must be taken out before its cell is destroyed, or it
  // dangles.
  std::vector<TCellInfo*> MergeCells;

  // The existing cell at a position, never created.
  TCellInfo* Peek(int Row, int Col) { return store_.Get(Row * cols_ + Col); }
  int CellCount() const;

  // ---- IGridServices ----
  TObject* Sender() override { return this; }
  int Rows() const override { return rows_; }
  int Cols() const override { return cols_; }
  // Hands out the live store, not a copy, so changes made through the pointer are seen by Peek at
  // once.
  TCellList* CellList() override { return &store_; }
  // Use Peek instead when a test checks that a cell was not created, since asking here can itself
  // bring the cell into being.
  TCellInfo* Cells(int Row, int Col) override;
  TQelColumn* Columns(int Index) override;
  TNameList* CellNames() override { return &cellNames_; }
  TNameList* ColumnNames() override { return &columnNames_; }
  bool ErrorRowCol(int Row, int Col) const override;
  int GetRowByIndex(int Index) const override;
  int GetColByIndex(int Index) const override;
  int Row() const override { return CurrentRow; }
  int Col() const override { return CurrentCol; }
  int GetRealRow() override;
  int GetRealCol() override;
  WideString CellDisplayText(int Row, int Col) override;
  TFont* Font() override { return &GridFont; }
  TColor Color() const override { return ColorValue; }
  TColor TitleColor() const override { return TitleColorValue; }
  bool HasImages() const override { return HasImagesValue; }
  TQelGridOptions Options() const override { return OptionsValue; }
  TGridType GridType() const override { return gtExcel; }
  int SortedCol() const override { return SortedColValue; }
  void SetSortedCol(int Col) override;
  // With cells of 64 x 20 pixels this area holds exactly 10 columns and 20 rows.
  TRect ClientRect() const override { return {0, 0, 640, 400}; }
  int LeftMargin() const override { return 0; }
  int TopMargin() const override { return 0; }
  TPoint PageOrigin() const override { return {}; }
  TRect GetCellRect(int Row, int Col) override;
  TRect GetCellPrintRect(int Row, int Col) override;
  int GetColsW(int Col) override;
  int GetMinColsW(int Col) override;
  int GetMinRowsH(int Row) override;
  // Ignores the column and answers the constant, so a width passed to SetColWidth does not show up
  // here. The same holds for GetRowHeight and SetRowHeight.
  int GetColWidth(int) override { return CellWidth; }
  void SetColWidth(int Col, int Value) override;
  int GetRowHeight(int) override { return CellHeight; }
  void SetRowHeight(int Row, int Value) override;
  // Physical sizes equal the pixel sizes, 64.0 by 20.0, in keeping with the utPixel unit answered
  // below.
  double GetPhyColWidth(int) override { return CellWidth; }
  double GetPhyRowHeight(int) override { return CellHeight; }
  void SetPhyColWidth(int Col, double Value) override;
  void SetPhyRowHeight(int Row, double Value) override;
  int XmmToPixel(double Value) const override;
  int XInchToPixel(double Value) const override;
  TUnitType UnitType() const override { return utPixel; }
  int ViewScale() const override { return 100; }
  void CalTotalWH(int Which, int From) override;
  bool CalAutoHeight_Col(int Col) override;
  bool DeferColumnWidth(int) override { return false; }
  int GetShadowWidth() override { return 0; }
  void UpdateScrollRange() override { Note("UpdateScrollRange"); }
  void CalViewRegion() override { Note("CalViewRegion"); }
  void GetPages() override { Note("GetPages"); }
  void UpdateControlPos() override { Note("UpdateControlPos"); }
  int FixRowCountValue = 0;
  int FixColCountValue = 0;
  int TopRowValue = 0;
  int LeftColValue = 0;
  // Derived from the count, so the check and FixRowCount cannot disagree: 0 means no fixed rows, 1
  // or more means there are some. The column pair works the same way.
  bool CheckFixRowCount() override { return FixRowCountValue > 0; }
  bool CheckFixColCount() override { return FixColCountValue > 0; }
  int FixRowCount() const override { return FixRowCountValue; }
  int FixColCount() const override { return FixColCountValue; }
  int TopRow() const override { return TopRowValue; }
  int LeftCol() const override { return LeftColValue; }
  int LastVisibleRow() const override;
  int LastVisibleCol() const override;
  void UpdateCrossFlag() override { Note("UpdateCrossFlag"); }
  void ClearRowMeasured(int Row) override;
  void UpdateCell(TCellInfo* Cell) override;
  void UpdateEmptyCell(int Row, int Col, bool Selected) override;
  bool Selected(int Row, int Col) override;
  TGridRect Selection() const override { return SelectionRect; }
  void LineTo(TPoint P1, TPoint P2, int Side, TColor PenColor, int PenWidth) override;
  void RestoreSelectionHotRect() override { Note("RestoreSelectionHotRect"); }
  void RestoreSelectionFocusRect() override { Note("RestoreSelectionFocusRect"); }
  void DrawSelectionFocusRect() override { Note("DrawSelectionFocusRect"); }
  void RestoreFocus() override { Note("RestoreFocus"); }
  void DrawFocusRect() override { Note("DrawFocusRect"); }
  void InvalidateRect(const TRect& Rect, bool Erase) override;
  void Invalidate() override { Note("Invalidate"); }
  void BeginUpdate() override;
  void EndUpdate() override;
  // Being noexcept, it can be called while another exception is unwinding. An exception that
  // escaped it would end the program through std::terminate, so its body must let none out.
  void AbandonUpdate() noexcept override;
  void UpdateTitlePanelSize() override { Note("UpdateTitlePanelSize"); }
  void UpdatePanelRect(int Panel, const TRect&) override;
  bool HasColumnTitlePanel() const override { return HasTitlePanel; }
  void InvalidateColumnTitlePanel() override { Note("InvalidateColumnTitlePanel"); }
  void HideCustomCopyPanel() override { Note("HideCustomCopyPanel"); }
  void AddMergeCell(TCellInfo* Cell) override;
  void DeleteMergeCell(TCellInfo* Cell) override;
  void CalMergeCell() override;
  // The fake's walk reads every owner's span as it stands: nothing to follow.
  void MergeAreaChanged(TCellInfo*) override {}
  TGridRect InternalGetSelection2(int Row1, int Col1, int Row2, int Col2, bool Flag) override;
  int UpdateCount() const override { return UpdateCountValue; }
  void IncUpdateCount() override { ++UpdateCountValue; }
  void DecUpdateCount() override;
  // Only subtracts: it logs nothing and has no lower bound, so each call needs an earlier
  // increment. From 0, a single call leaves -1.
  void LowerUpdateCount() override { --UpdateCountValue; }
  bool IsLoading() const override { return LoadingFlag; }
  bool CellBlockLoading() const override { return CellBlockLoadingFlag; }
  bool Destroying() const override { return DestroyingFlag; }
  bool HoldOff() const override { return HoldOffFlag; }
  bool KeepTexts() const override { return KeepTextsFlag; }
  bool LayingRecordRows() const override { return false; }
  bool PostEvents() const override { return PostEventsFlag; }
  void PostGridMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  // Fixed at 15, the same number RecordRoundTrip.cpp uses as its current version.
  int DocumentVersion() const override { return 15; }
  // The event getters return references to the public fields. A test can install or replace a
  // handler at any time, and code holding the reference sees the new one.
  const TGridEvent& OnChange() const override { return OnChangeEvent; }
  const TGridEvent& OnUpdateData() const override { return OnUpdateDataEvent; }
  const TTextEvent& OnSetText() const override { return OnSetTextEvent; }
  const TTextEvent& OnGetText() const override { return OnGetTextEvent; }
  const TGetCellDataEvent& OnGetCellData() const override { return OnGetCellDataEvent; }
  const TChangeEvent& OnColWidthChanged() const override { return OnColWidthChangedEvent; }
  const TChangeEvent& OnColVisibleChanged() const override { return OnColVisibleChangedEvent; }
  int MessageBox(const QString& Text, const QString& Caption, int Flags) override;
  bool Editing() const override { return EditingFlag; }
  bool EditorLoading() const override { return EditorLoadingFlag; }
  bool EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible) override;
  // Answers the stored text whether or not the editor is open or visible; callers that care ask
  // EditorOn first.
  WideString EditorText(TGridEditorKind Kind) override { return Editors[Kind].Text; }
  void SetEditorText(TGridEditorKind Kind, const WideString& Text) override;
  void SetEditorColor(TGridEditorKind Kind, TColor Color) override;
  void SetEditorFont(TGridEditorKind Kind, const TFont& Font) override;
  void SetEditorMaxLength(TGridEditorKind Kind, int MaxLength) override;
  void SetEditorWordWrap(TGridEditorKind Kind, bool WordWrap) override;
  void SetEditorMask(const WideString& Mask) override;
  void SetEditorPasswordChar(char PasswordChar) override;
  void UpdateEditorPos(TGridEditorKind Kind, const TRect& Rect) override;
  void SetSavedEditText(const WideString& Text) override { SavedEditText = Text; }
  // The fake has no rich edit session: both this and RichEditor answer null, so code under test
  // has to cope with a null pointer here.
  TMemoryStream* EditStartRichText() override { return nullptr; }
  TBaseRichEdit* RichEditor() override { return nullptr; }
  void SetEditorPickList(const TQelStrings& Items) override;
  void HideEditor() override;
  TRect CellEditRect(int Row, int Col) override;
  // Forwards to GetCellRect so that the two rectangles always agree.
  TRect CellRect(int Row, int Col) override { return GetCellRect(Row, Col); }
  TBaseRichEdit* GetRichEdt(int Limit) override;
  void ReleaseRichEdt(TBaseRichEdit* RichEdit) override;
  WideString RichEditText(TBaseRichEdit* RichEdit) override;
  void SaveRichEditorStart() override { Note("SaveRichEditorStart"); }
  void AddFormulaCell(TCellInfo* Cell) override;
  void DeleteFormulaCell(TCellInfo* Cell) override;
  void AddFormulaCellList(int Row, int Col, const WideString& Text) override;
  void DeleteFormulaCellList(int Row, int Col, const WideString& Text) override;
  void EvaluateFormula(TCellInfo* Cell) override;
  void UpdateFormula(bool All) override;
  void UpdateFormulaFromCell(int Row, int Col) override;
  void RecalculateLine(int Index, bool Rows) override;
  void ClearVisitedCells() override {}
  TAlignment GetDefaultAlignment(int Row, int Col) override;
  TCellType GetDefaultCellType(int Row, int Col) override;
  TField* MasterDBField(int Row, int Col) override;
  bool IsBodyDBCell(int Row, int Col) override;
  int GetDBNo(int Row, int Col) override;
  TField* ColumnField(int Col) override;
  // The field accessors cast and dereference at once, without a null check. Callers must pass a
  // pointer that stands for a live FakeField, so they test for a missing field before asking about
  // it.
  TFieldKind FieldKind(TField* Field) override { return Fake(Field)->Kind; }
  bool FieldCanModify(TField* Field) override { return Fake(Field)->CanModify; }
  // Goes with the empty LoadFieldFromStream and SaveFieldToStream below: no field claims to be a
  // blob, and those two transfer no data.
  bool FieldIsBlob(TField*) override { return false; }
  WideString GetFieldText(TField* Field) override { return Fake(Field)->Text; }
  void SetFieldText(TField* Field, const WideString& Text) override;
  bool FieldAsBoolean(TField* Field) override { return Fake(Field)->Boolean; }
  void SetFieldAsBoolean(TField* Field, bool Value) override;
  int FieldAsInteger(TField* Field) override { return Fake(Field)->Integer; }
  void SetFieldAsInteger(TField* Field, int Value) override;
  WideString FieldEditMask(TField* Field) override { return Fake(Field)->EditMask; }
  void SetFieldEditMask(TField* Field, const WideString& Mask) override;
  void LoadFieldFromStream(TField*, TMemoryStream*) override {}
  void SaveFieldToStream(TField*, TMemoryStream*) override {}
  void EditField(TField*) override { Note("EditField"); }
  void PostField(TField*) override { Note("PostField"); }
  int ActiveRecord() override { return ActiveRecordValue; }
  // Not logged; a test sees a move to another record only by reading ActiveRecordValue.
  void SetActiveRecord(int Record) override { ActiveRecordValue = Record; }
  int FirstGroupedRow() const override { return FirstGroupedRowValue; }
  int LastGroupedRow() const override { return LastGroupedRowValue; }
  TRowGroup RowGroup(int Row) override;
  bool Expanded(int Row) override;
  void ReGroup() override { Note("ReGroup"); }
  // Both bounds start at -1, which matches no row, so a fresh grid reports no grouped rows.
  int FirstGroupedRowValue = -1;
  int LastGroupedRowValue = -1;
  std::map<int, TRowGroup> RowGroups;
  std::map<int, bool> ExpandedRows;

 private:
  // The interface speaks of TField, but the object behind the pointer is a FakeField. The cast is
  // valid only for pointers made by AsField; a pointer to a real TField would be read as the wrong
  // type.
  static FakeField* Fake(TField* Field) { return reinterpret_cast<FakeField*>(Field); }
  static TField* AsField(FakeField* Field) { return reinterpret_cast<TField*>(Field); }
  // Writes a position the way log entries spell it: row 2, column 3 gives "2,3", as in "UpdateCell
  // 2,3".
  static QString Pos(int Row, int Col) { return QStringLiteral("%1,%2").arg(Row).arg(Col); }

  int rows_;
  int cols_;
  // Keyed by Row * cols_ + Col. In a grid of 4 columns, row 2, column 3 has key 11. The key alone
  // cannot reveal a column out of range: row 1, column 4 gives 8, the key of row 2, column 0.
  TCellList store_;
  // Each column is a separate heap object, so its address stays valid when the vector grows.
  // Members are destroyed in reverse order, so any columns still here go before store_ does.
  std::vector<std::unique_ptr<TQelColumn>> columns_;
  TNameList cellNames_;
  TNameList columnNames_;
};

// An application's adapter whose hook raises when told its object goes; Told records that it
// was told.
template <typename Interface, typename Object>
struct RaisingOnDetach : Interface {
  // Points to a flag owned by the test, because the adapter may be gone when the test looks. The
  // flag must outlive the adapter.
  bool* Told;
  explicit RaisingOnDetach(bool* told) : Told(told) {}
  void Attach(Object*) override {}
  // Sets the flag before raising; after the throw nothing more in this body would run.
  void Detach() override {
    *Told = true;
    throw std::runtime_error("the application's hook failed");
  }
};

}  // namespace qel::testing
