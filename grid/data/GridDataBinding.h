#pragma once
// The grid's data binding. Two bindings live side by side:
// - the body binding (the grid's DataSource): every record of the data set is one body row
//   between the TitleRows and the FooterRows, each column showing the field its FieldName
//   names;
// - the master binding (the grid's MasterDataSource): a cell whose own FieldName names a field
//   of the master data set shows that field of the master's current record (an invoice head
//   above the items of the body).
//
// TGridDataBinding is the grid's data side: it answers the data questions the view, the cells
// and the editing side ask (IGridNeighbours), maps rows to records, reads and writes cell texts
// through fields, follows the data links' notifications and keeps the body as long as the
// record count. The body link buffers every record (its BufferCount is the body row count), so
// a record other than the current one is read by switching the link's ActiveRecord, never by
// moving the data set.
//
// Operations that a user's key or move starts (posting, inserting, moving to another record)
// never let a database failure escape into the message loop: the database's message is shown
// in the grid's message box and the record stays as typed, in edit or insert state, for the
// user to correct or cancel.
#include <memory>
#include <vector>

#include "grid/view/QelGrids.h"
#include "platform/data/DB.h"

namespace qel {

class TGridDataBinding;

// Whether DataSet is editing or inserting a record.
inline bool DataSetEditing(const TDataSet* DataSet) {
  return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// The link of one binding. Modified marks an edited text that has not yet reached its field
// (set by the editing side, cleared when the field is written and by UpdateData).
class TQelGridDataLink : public TDataLink {
 public:
  TQelGridDataLink(TGridDataBinding& Binding, bool Master);

  TCustomQelGrid& Grid() const;
  bool Master() const { return master_; }
  bool Modified = false;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  TGridDataBinding& binding_;
  bool master_;
};

class TGridDataBinding : public IGridNeighbours, private TDeferredCells {
 public:
  explicit TGridDataBinding(TCustomQelGrid& Grid);
  ~TGridDataBinding() override;

  TCustomQelGrid& Grid() const { return grid_; }

  // ---- the two bindings ----
  TDataSource* DataSource() const;
  TDataSource* MasterDataSource() const;
  // A data source whose data set is unidirectional raises EDatabaseError and changes nothing.
  void SetDataSource(TDataSource* Value);
  void SetMasterDataSource(TDataSource* Value);
  // Null until a data source was first assigned.
  TQelGridDataLink* DataLink() const { return bodyLink_.get(); }
  TQelGridDataLink* MasterDataLink() const { return masterLink_.get(); }
  // A component going away: a data source clears its binding, a field its columns.
  void ComponentRemoved(TComponent* Component);

  // ---- rows and records ----
  // Whether the body (master) binding can be read: an active data set (with records or an
  // insert, for the body).
  bool BodyUsable();
  bool MasterDataSetActive();
  // The records the body shows: those the data set knows, one more while inserting.
  int BodyRecordCount();
  // The record (0-based link buffer index) shown at a position, -1 when none.
  int GetDBNo(int Row, int Col) override;
  // The 1-based record number of a body row, and the row that shows buffer index Index (on
  // reordered rows without such a row, the current row).
  int GetActiveRow(int Row);
  int GetRowByActiveRecord(int Index);
  bool InDBBody(int Row) override;
  bool GrowBoundRows(bool ToEnd) override;
  bool IsBodyDBCell(int Row, int Col) override;
  TField* MasterDBField(int Row, int Col) override;
  bool IsMasterDBCell(int Row, int Col) { return MasterDBField(Row, Col) != nullptr; }
  bool IsDBCell(int Row, int Col) { return IsMasterDBCell(Row, Col) || IsBodyDBCell(Row, Col); }
  // The body data set's field of that name, null when none.
  TField* FindField(const WideString& Name);
  // The rows that show records with the title and footer rows: Rows, or on a grouped grid
  // every row but those that grouping added.
  int RealRows();
  // Makes record RecNo (1-based) the current one, posting a pending edit (an insert nobody
  // changed is dropped). Failures pass on as EDatabaseError with the database's message.
  void SetActiveRecNo(int RecNo);
  // Ends the body data set's edit or insert where the record stands: posts it, or drops an
  // insert nobody changed; the rows follow the data set. False when the post failed (the user
  // has been told; the record keeps what was typed).
  bool EndRecordEdit() override;

  // ---- texts ----
  WideString GetFieldText(TField* Field) override;
  void SetFieldText(TField* Field, const WideString& Text) override;
  WideString BoundCellText(int Row, int Col) override;
  // Stores a text, writing a bound position through to its field at once; a record that is not
  // the current one is posted at once.
  void SetCellText(int Row, int Col, const WideString& Text);
  bool DataCellReadOnly(int Row, int Col) override;
  // A record's row holding its designed formula in an unbound column: typing is refused there,
  // since the value comes from the design (not in the designer's copy, whose first body row is
  // where the design is edited).
  bool DesignedFormulaCell(int Row, int Col) override;
  // Whether a position shows a lookup field whose list may be picked from (its master field,
  // else its body column's): the field is not read-only, and the key field it names in its open
  // data set may be changed (GridDataLookup.cpp).
  bool EditsLookupField(int Row, int Col) override;
  // The framework's post steps on the body data set, without resynchronising its records (the
  // grid's record window stays); failures pass on.
  void PostBodyDataSet();
  // The field of the current column; setting one makes the first column bound to it current.
  TField* SelectedField();
  void SetSelectedField(TField* Field);

  // ---- the links' notifications ----
  void LinkActive(TQelGridDataLink& Link, bool Value);
  void DataChanged(TQelGridDataLink& Link);
  void InternalDataChanged(TQelGridDataLink& Link, int TitleRows, int FooterRows);
  void DataScroll(TQelGridDataLink& Link);
  void LayoutChanged(TQelGridDataLink& Link);
  void EditingChanged(TQelGridDataLink& Link);
  void RecordChanged(TQelGridDataLink& Link, TField* Field);
  void FocusControl(TQelGridDataLink& Link, TField*& Field);
  void UpdateData(TQelGridDataLink& Link);
  // Scrolls so that Line, a row (Vertical) or a column, stands right after the frozen rows
  // (columns); the grid's SetTopRow and SetLeftCol.
  void ScrollToFrozenEdge(bool Vertical, int Line);
  // Makes the body as long as the record count (4 rows without an active data set);
  // title and footer cells keep their places. True when the row count changed.
  bool UpdateRows(int OldRows, int TitleRows, int FooterRows);

  // ---- IGridNeighbours: the data questions of the view, the cells and the editing side ----
  bool BoundToRecords() override { return BodyUsable(); }
  bool BoundToDataSet() override;
  bool DataSetCanModify() override;
  bool UnmodifiedInsert() override;
  // False when the post failed (the user has been told).
  bool PostDataSet() override;
  void InsertRecord() override;
  void AppendRecord() override;
  void DeleteRecord() override;
  void CancelDataSet() override;
  bool LinkKeepsInsert() override { return bodyLink_ && bodyLink_->Modified; }
  bool LinkEOF() override;
  bool CancelCellDataSet(int Row, int Col) override;
  void CancelDataSourceEdit() override;
  void InternalDataChanged(int TitleRows, int FooterRows) override;
  void RebindFields() override;
  void UpdateFields() override;
  // The copy gets the designed body row too, so that its records show their formulas.
  void ShareDataSources(TCustomQelGrid& Copy) override;
  // After the designer's OK: the first body row of the copy is the design.
  void TakeBodyFormulas(TCustomQelGrid& Copy) override;
  // Before the records' rows are left out: formulas written into them in one pattern become the
  // design; the cells of any other formula or value there are named.
  WideString LostRecordRowCells() override;
  TField* ColumnField(int Col) override;
  TField* BindColumnField(const WideString& FieldName) override;
  TFieldKind FieldKind(TField* Field) override;
  bool FieldCanModify(TField* Field) override { return Field && Field->CanModify(); }
  bool FieldIsBlob(TField* Field) override;
  bool FieldDataSetEditing(TField* Field) override;
  void SetFieldLinkModified(TField* Field, bool Value) override;
  bool FieldAsBoolean(TField* Field) override { return Field->AsBoolean(); }
  void SetFieldAsBoolean(TField* Field, bool Value) override { Field->SetAsBoolean(Value); }
  int FieldAsInteger(TField* Field) override { return Field->AsInteger(); }
  void SetFieldAsInteger(TField* Field, int Value) override { Field->SetAsInteger(Value); }
  WideString FieldEditMask(TField* Field) override { return Field->EditMask(); }
  void SetFieldEditMask(TField* Field, const WideString& Mask) override {
    Field->SetEditMask(Mask);
  }
  void LoadFieldFromStream(TField* Field, TMemoryStream* Stream) override;
  void SaveFieldToStream(TField* Field, TMemoryStream* Stream) override;
  void EditField(TField* Field) override;
  void PostField(TField* Field) override;
  // False when the record could not be made current (the user has been told).
  bool MakeRowRecordCurrent(int Row) override;
  int ActiveRecord() override { return bodyLink_ ? bodyLink_->ActiveRecord() : 0; }
  void SetActiveRecord(int Record) override;

 private:
  // Raises the grid's update count while it lives.
  class TUpdateScope;
  // Sets the suppress flag and disables the data set's controls while it lives.
  class TQuietScope;
  // A formula of the designed body row (see bodyFormulas_).
  struct TDesignedFormula;

  TQelGridDataLink& CreateLink(std::unique_ptr<TQelGridDataLink>& Link, bool Master);
  void Bind(std::unique_ptr<TQelGridDataLink>& Link, TDataSource* Value, bool Master);
  static TDataSet* DataSetOf(const TQelGridDataLink* Link);
  TDataSet* BodyDataSet() const { return DataSetOf(bodyLink_.get()); }
  TQelGridDataLink* LinkOf(TField* Field) const;
  bool BodyRow(int Row) const;
  bool ColumnBound(int Col);
  void BuildColumnsFromFields(TDataSet& DataSet);
  void FollowRecordCount();
  void Redraw();
  void SpreadTitleMerges(int First, int Last);
  void SelectAfterGrowth(TPoint Anchor, TPoint End, int RowsBefore);
  // Whether a cell of the title or footer rows holds a formula; whether a cell does.
  bool FrameHoldsFormula(int TitleRows, int FooterRows) const;
  bool HoldsFormula(int Row, int Col) const;
  void FormulaEntered(int Row, int Col);
  // The formulas of the first body row become the design, when the grid has a body between
  // TitleRows and FooterRows; else the design stays.
  void ReadDesign(int TitleRows, int FooterRows);
  // A column without a field and without a designed formula whose records' rows all hold the
  // formula of the first of them, moved to their row, takes that formula as its design.
  void AdoptUndesignedFormulas();
  const TDesignedFormula* DesignOf(int Col) const;
  // Formula as the binding lays it into Row.
  WideString MovedTo(const TDesignedFormula& Formula, int Row) const;
  // A body row that shows a record, or showed one before the records' rows were given up as
  // they stood (see recordRows_).
  bool RecordRow(int Row);
  // Whether Test holds for every record's row.
  bool EveryRecordRow(const std::function<bool(int Row)>& Test);
  // Whether a record's row holds at Col, a column without a field designed as Design (null for
  // none), what the design does not give it back: a formula of its own, or a value.
  bool HoldsUndesigned(int Row, int Col, const TDesignedFormula* Design);
  // Rows First to Last, new records' rows, get the design: the title's merges and, with
  // Formulas, the designed formulas, each moved to its row.
  void LayDesign(int First, int Last, bool Formulas = true);
  void LayFormulas(int First, int Last);
  // Whether rows added to the body may get their designed formulas only when a formula cell of
  // theirs is first read (shown, saved, read by a program): each designed formula reads its own
  // row alone and is computed as soon as it is laid, no formula above or below the body reads
  // the records' rows, and a row's height does not follow its formulas' texts.
  bool DefersDesign(int TitleRows, int FooterRows) const;
  static bool ReadsOwnRowOnly(const TDesignedFormula& Formula);
  // Rows First to Last wait for their formulas, which the grid's cell store has made
  // (TDeferredCells) when their entries are first read.
  void DeferDesign(int First, int Last);
  bool Unlaid(int Row) const;
  // Lays and computes the designed formulas of a row that waits for them.
  void LayRow(int Row);
  void MakeCellsAt(int Index) override;
  void MakeAllCells() override;
  void DropDeferred() override;
  // Works out the formula at (Row, Col), and with Dependants what reads it.
  void WorkOut(int Row, int Col, bool Dependants);
  // The rows are made afresh (every cell but the title's and the footer's goes), or, growing
  // records' rows, only the new ones are added before the footer.
  void RemakeRows(int TitleRows, int Records, int FooterRows);
  void AddRecordRows(int Count, bool Defer);
  bool GrowsInPlace(int OldRows, int NewRows, int TitleRows, int FooterRows) const;
  bool DropsNewRecord(int OldRows, int NewRows, int TitleRows, int FooterRows);
  // Whether the records' rows stand as the binding laid them, with the same title and footer.
  bool SameRecordRows(int OldRows, int TitleRows, int FooterRows) const;
  // A record being inserted into rows of the user's order (see newRecord_).
  void NumberNewRecord(int Row);
  void DropNewRecordRow();
  void KeepPostedRecord();
  // Whether the body data set is inserting a record.
  bool Inserting() const;
  void SettleRows(int Row, int Col, int RowsBefore, bool ResetFormulas);
  void WorkOutAddedRows(int First, int Last);
  void WriteRecordText(int Row, int Col, int Record, const WideString& Text);
  // An edit committed while the data set browsed belongs to the current record: it is written
  // to its field, the data set editing.
  void TakeCommittedEdit(TDataSet& DataSet);
  void PostAtCursor(TDataSet& DataSet);
  // Runs Action; a database failure is shown in the grid's message box instead of raised.
  // False when Action failed.
  bool Told(const std::function<void()>& Action);

  TCustomQelGrid& grid_;
  std::unique_ptr<TQelGridDataLink> bodyLink_;
  std::unique_ptr<TQelGridDataLink> masterLink_;
  // Re-entrancy guards against the notifications the binding's own data-set calls cause.
  bool suppress_ = false;
  bool skipNextScroll_ = false;
  bool inDataSetEdit_ = false;
  bool growingRows_ = false;
  // The designed body row, the row each record's row is laid from: a formula per column (columns
  // bound to a field hold none), as written for the row it was read from. It is read from the
  // first body row while the body rows are the grid's own (unbound, a document just taken, the
  // data set closed) and from the designer's copy, never from a record's row: what a program or
  // a person writes into a record's row stays that row's. Only a formula that every records' row
  // of an undesigned column holds, in one pattern, becomes the design once those rows are made
  // afresh, given up or saved, so that it comes back with the records.
  struct TDesignedFormula {
    int Col;
    int Row;
    WideString Text;
  };
  std::vector<TDesignedFormula> bodyFormulas_;
  // Whether the body rows are records' rows, laid by the binding from the design; they stay so
  // after the data set goes when they hold what the design cannot give back, kept as they stood.
  bool recordRows_ = false;
  // The number of the record being inserted into rows of the user's order, whose row was added
  // after theirs; 0 when none, or once it is posted.
  int newRecord_ = 0;
  // The rows from unlaidFirst_ on whose designed formulas wait to be laid (DeferDesign), and
  // how many of them still wait.
  int unlaidFirst_ = 0;
  std::vector<bool> unlaid_;
  int unlaidCount_ = 0;
};

}  // namespace qel
