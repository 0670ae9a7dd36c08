// The grid's data binding: assigning the data sources, the links' notifications, the body's row
// count and the mapping of rows to records.
#include "grid/data/GridDataBinding.h"

#include <QScopeGuard>
#include <QStringList>
#include <algorithm>

#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/FormulaReferences.h"
#include "platform/core/Streams.h"
#include "platform/services/MessageBoxes.h"

namespace qel {

std::unique_ptr<IGridNeighbours> CreateGridDataBinding(TCustomQelGrid& Grid) {
  return std::make_unique<TGridDataBinding>(Grid);
}

// ---------------------------------------------------------------------------------------------
// Scopes

class TGridDataBinding::TUpdateScope {
 public:
  explicit TUpdateScope(TCustomQelGrid& Grid) : grid_(Grid) { grid_.IncUpdateCount(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;
  ~TUpdateScope() { grid_.InternalEndUpdate(); }

 private:
  TCustomQelGrid& grid_;
};

class TGridDataBinding::TQuietScope {
 public:
  TQuietScope(TGridDataBinding& Binding, TDataSet* DataSet) : binding_(Binding), dataSet_(DataSet) {
    binding_.suppress_ = true;
    if (dataSet_) dataSet_->DisableControls();
  }
  TQuietScope(const TQuietScope&) = delete;
  TQuietScope& operator=(const TQuietScope&) = delete;
  ~TQuietScope() {
    binding_.suppress_ = false;
    if (!dataSet_) return;
    try {
      dataSet_->EnableControls();
    } catch (...) {
      ApplicationHandleException(nullptr);
    }
  }

 private:
  TGridDataBinding& binding_;
  TDataSet* dataSet_;
};

// ---------------------------------------------------------------------------------------------
// The link

TQelGridDataLink::TQelGridDataLink(TGridDataBinding& Binding, bool Master)
    : binding_(Binding), master_(Master) {
  SetVisualControl(true);
}

TCustomQelGrid& TQelGridDataLink::Grid() const { return binding_.Grid(); }

void TQelGridDataLink::ActiveChanged() {
  if (Grid().Destroying()) return;
  if (Active() && DataSet()->IsUniDirectional()) DatabaseError(LoadResString(SDataSetUnidirectional));
  binding_.LinkActive(*this, Active());
}

void TQelGridDataLink::DataSetChanged() { binding_.DataChanged(*this); }
void TQelGridDataLink::DataSetScrolled(int) { binding_.DataScroll(*this); }
void TQelGridDataLink::EditingChanged() { binding_.EditingChanged(*this); }
void TQelGridDataLink::FocusControl(TField*& Field) { binding_.FocusControl(*this, Field); }
void TQelGridDataLink::LayoutChanged() { binding_.LayoutChanged(*this); }
void TQelGridDataLink::RecordChanged(TField* Field) { binding_.RecordChanged(*this, Field); }
void TQelGridDataLink::UpdateData() { binding_.UpdateData(*this); }

// ---------------------------------------------------------------------------------------------
// Assigning the data sources

TGridDataBinding::TGridDataBinding(TCustomQelGrid& Grid) : grid_(Grid) {}

TGridDataBinding::~TGridDataBinding() = default;

TDataSource* TGridDataBinding::DataSource() const {
  return bodyLink_ ? bodyLink_->DataSource() : nullptr;
}

TDataSource* TGridDataBinding::MasterDataSource() const {
  return masterLink_ ? masterLink_->DataSource() : nullptr;
}

TDataSet* TGridDataBinding::DataSetOf(const TQelGridDataLink* Link) {
  return Link ? Link->DataSet() : nullptr;
}

TQelGridDataLink& TGridDataBinding::CreateLink(std::unique_ptr<TQelGridDataLink>& Link,
                                               bool Master) {
  if (!Link) Link = std::make_unique<TQelGridDataLink>(*this, Master);
  return *Link;
}

void TGridDataBinding::SetDataSource(TDataSource* Value) { Bind(bodyLink_, Value, false); }

void TGridDataBinding::SetMasterDataSource(TDataSource* Value) { Bind(masterLink_, Value, true); }

void TGridDataBinding::Bind(std::unique_ptr<TQelGridDataLink>& Link, TDataSource* Value,
                            bool Master) {
  if (Link && Link->DataSource() == Value) return;
  if (Value && Value->DataSet() && Value->DataSet()->IsUniDirectional())
    DatabaseError(LoadResString(SDataSetUnidirectional));
  if (Link && Link->DataSource()) Link->DataSource()->RemoveFreeNotification(&grid_);
  TQelGridDataLink& link = CreateLink(Link, Master);
  {
    TUpdateScope update(grid_);
    if (!Master) {
      TQuietScope quiet(*this, link.DataSet());
      link.SetBufferCount(1);
    }
    link.SetDataSource(Value);
    if (Value) Value->FreeNotification(&grid_);
    if (!Master) UpdateFields();
  }
  // The records' rows were laid while the grid held its updates: their formulas are worked out
  // now, over the records they show.
  if (!Master) grid_.UpdateFormula(false);
}

void TGridDataBinding::ComponentRemoved(TComponent* Component) {
  if (Component == DataSource()) SetDataSource(nullptr);
  if (Component == MasterDataSource()) SetMasterDataSource(nullptr);
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    if (grid_.Columns(c)->Field() == Component) {
      UpdateFields();
      return;
    }
  }
}

// Each column takes the body data set's field of its name (none without one).
void TGridDataBinding::UpdateFields() {
  const bool designed = grid_.designedLayout_;
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    TQelColumn* column = grid_.Columns(c);
    column->SetFieldName(column->FieldName());
  }
  grid_.designedLayout_ = designed;
}

TField* TGridDataBinding::BindColumnField(const WideString& FieldName) {
  grid_.designedLayout_ = true;
  TField* field = FindField(FieldName);
  if (field) field->FreeNotification(&grid_);
  return field;
}

// A document was taken: its rows are the grid's own, the design among them.
void TGridDataBinding::RebindFields() {
  recordRows_ = false;
  UpdateFields();
  if (bodyLink_ && bodyLink_->Active()) LinkActive(*bodyLink_, true);
}

// A per-row formula a program wrote into all the records' rows of a column without one in the
// design, in one pattern, goes to the designer as part of it, so that the designer shows it and
// OK keeps it.
void TGridDataBinding::ShareDataSources(TCustomQelGrid& Copy) {
  if (recordRows_)
    AdoptUndesignedFormulas();
  else
    ReadDesign(grid_.TitleRows(), grid_.FooterRows());
  Copy.DataBinding().bodyFormulas_ = bodyFormulas_;
  Copy.SetDataSource(DataSource());
  Copy.SetMasterDataSource(MasterDataSource());
}

void TGridDataBinding::TakeBodyFormulas(TCustomQelGrid& Copy) {
  grid_.cellStore_.MakeDeferredCells();
  TGridDataBinding& designed = Copy.DataBinding();
  designed.ReadDesign(Copy.TitleRows(), Copy.FooterRows());
  bodyFormulas_ = designed.bodyFormulas_;
}

// ---------------------------------------------------------------------------------------------
// Availability and the row-to-record mapping

bool TGridDataBinding::BodyUsable() {
  const TDataSet* dataSet = BodyDataSet();
  return dataSet && dataSet->Active() &&
         (dataSet->State() == dsInsert || dataSet->KnownRecordCount() > 0);
}

bool TGridDataBinding::BoundToDataSet() {
  const TDataSet* dataSet = BodyDataSet();
  return dataSet && dataSet->Active();
}

bool TGridDataBinding::MasterDataSetActive() {
  const TDataSet* dataSet = DataSetOf(masterLink_.get());
  return dataSet && dataSet->Active();
}

int TGridDataBinding::BodyRecordCount() {
  const TDataSet* dataSet = BodyDataSet();
  if (!dataSet || !dataSet->Active()) return 0;
  return dataSet->KnownRecordCount() + (dataSet->State() == dsInsert ? 1 : 0);
}

// Every record on the way to the end (ToEnd); else the next block of records once the view's
// last row comes within a screen of the body's end.
bool TGridDataBinding::GrowBoundRows(bool ToEnd) {
  TDataSet* dataSet = BodyDataSet();
  // Not under an open editor: the rows, its own among them, are made afresh.
  if (growingRows_ || grid_.Editing() || grid_.rowMapped_ || !dataSet || !dataSet->Active())
    return false;
  const int body = grid_.Rows() - grid_.TitleRows() - grid_.FooterRows();
  if (!ToEnd) {
    const int screen = grid_.LastVisibleRow() - grid_.TopRow() + 1;
    if (grid_.LastVisibleRow() + screen < grid_.TitleRows() + body) return false;
  }
  constexpr int kBoundRowsPerGrowth = 1024;
  const bool found = Told([&] {
    if (ToEnd)
      dataSet->RecordCount();
    else
      dataSet->FindRecords(body + kBoundRowsPerGrowth);
  });
  if (!found || BodyRecordCount() <= body) return false;
  TCustomQelGrid::TFlagScope growing(growingRows_);
  const TGridRect selection = grid_.Selection();
  const TPoint anchor = grid_.SelectionAnchor(), end = grid_.SelectionEnd();
  const int rows = grid_.Rows();
  UpdateRows(RealRows(), grid_.TitleRows(), grid_.FooterRows());
  // The link's window follows the body; the view stays where the user took it.
  TCustomQelGrid::TFlagScope keepView(skipNextScroll_);
  FollowRecordCount();
  if (selection != TGridRect{}) SelectAfterGrowth(anchor, end, rows);
  return true;
}

// Growing adds rows between the body's last record and the footer: the selection keeps its
// cells, a corner in the footer moving down with the footer.
void TGridDataBinding::SelectAfterGrowth(TPoint Anchor, TPoint End, int RowsBefore) {
  const int firstFooterRow = RowsBefore - grid_.FooterRows();
  const int grown = grid_.Rows() - RowsBefore;
  const auto follow = [&](int Row) { return Row >= firstFooterRow ? Row + grown : Row; };
  grid_.SelectCells(follow(Anchor.Y), Anchor.X, follow(End.Y), End.X);
}

bool TGridDataBinding::BodyRow(int Row) const {
  return Row >= grid_.TitleRows() && Row <= grid_.Rows() - grid_.FooterRows() - 1;
}

bool TGridDataBinding::ColumnBound(int Col) {
  const TQelColumn* column = grid_.Columns(Col);
  return column && !column->FieldName().isEmpty() && column->Field();
}

int TGridDataBinding::GetDBNo(int Row, int Col) {
  if (!BodyUsable() || Row < 0 || Row >= grid_.Rows()) return -1;
  int index;
  if (grid_.rowMapped_) {
    index = grid_.RowRecord(Row).RecNo - 1;
    if (index < 0) return -1;
  } else {
    if (!BodyRow(Row)) return -1;
    index = Row - grid_.TitleRows();
  }
  if (Col < 0 || Col >= grid_.Cols() || !ColumnBound(Col)) return -1;
  if (!grid_.rowMapped_ && index > BodyRecordCount() - 1) return -1;
  return index;
}

bool TGridDataBinding::IsBodyDBCell(int Row, int Col) { return GetDBNo(Row, Col) != -1; }

bool TGridDataBinding::InDBBody(int Row) {
  if (Row < 0 || Row >= grid_.Rows()) return false;
  if (grid_.rowMapped_) return grid_.RowRecord(Row).RecNo >= 1;
  return DataSource() && BodyRow(Row) && BoundToDataSet() &&
         Row - grid_.TitleRows() <= BodyRecordCount() - 1;
}

int TGridDataBinding::GetActiveRow(int Row) {
  if (grid_.rowMapped_) return Row >= 0 && Row < grid_.Rows() ? grid_.RowRecord(Row).RecNo : 0;
  return Row - grid_.TitleRows() + 1;
}

int TGridDataBinding::GetRowByActiveRecord(int Index) {
  if (!grid_.rowMapped_) return grid_.TitleRows() + Index;
  for (int r = grid_.TitleRows(); r <= grid_.Rows() - grid_.FooterRows() - 1; ++r) {
    if (grid_.RowRecord(r).RecNo - 1 == Index) return r;
  }
  // No row shows the record (rows reordered and some dropped): stay where the user is.
  return grid_.Row();
}

// A grouped grid leaves out the rows that grouping added; the title and footer rows count, as
// they do for UpdateRows, so that a change of the data that keeps the record count keeps the
// grouping too.
int TGridDataBinding::RealRows() {
  if (!grid_.Grouped()) return grid_.Rows();
  int rows = grid_.TitleRows() + grid_.FooterRows();
  for (int r = 0; r < grid_.Rows(); ++r) rows += grid_.RowRecord(r).RecNo > 0;
  return rows;
}

TField* TGridDataBinding::MasterDBField(int Row, int Col) {
  if (!MasterDataSetActive() || grid_.ErrorRowCol(Row, Col) || !grid_.PeekCell(Row, Col))
    return nullptr;
  const WideString name = grid_.Cells(Row, Col)->FieldName();
  return name.isEmpty() ? nullptr : masterLink_->DataSet()->FindField(name);
}

TField* TGridDataBinding::FindField(const WideString& Name) {
  TDataSet* dataSet = BodyDataSet();
  return dataSet ? dataSet->FindField(Name) : nullptr;
}

TField* TGridDataBinding::ColumnField(int Col) {
  const TQelColumn* column = grid_.Columns(Col);
  return column ? column->Field() : nullptr;
}

void TGridDataBinding::SetActiveRecord(int Record) {
  if (bodyLink_) bodyLink_->SetActiveRecord(Record);
}

TQelGridDataLink* TGridDataBinding::LinkOf(TField* Field) const {
  if (!Field) return nullptr;
  if (DataSetOf(masterLink_.get()) == Field->DataSet()) return masterLink_.get();
  if (BodyDataSet() == Field->DataSet()) return bodyLink_.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Record movement

void TGridDataBinding::SetActiveRecNo(int RecNo) {
  grid_.HideEditor();
  TDataSet* dataSet = BodyDataSet();
  if (!dataSet || !dataSet->Active() || RecNo < 1) return;
  struct ClearSkip {
    bool& flag;
    ~ClearSkip() { flag = false; }
  } clearSkip{skipNextScroll_};
  if (dataSet->State() == dsInsert) {
    if (dataSet->Modified())
      dataSet->Post();
    else
      dataSet->Cancel();
  }
  // Posted with the record being left rather than lost.
  TakeCommittedEdit(*dataSet);
  skipNextScroll_ = true;
  const int current = bodyLink_->ActiveRecord() + 1;
  TQuietScope quiet(*this, dataSet);
  PostBodyDataSet();
  dataSet->MoveBy(RecNo - current);
  const int reached = bodyLink_->ActiveRecord() + 1;
  if (RecNo != reached) dataSet->MoveBy(RecNo - reached);
}

void TGridDataBinding::TakeCommittedEdit(TDataSet& DataSet) {
  if (!bodyLink_->Modified || DataSet.State() != dsBrowse) return;
  {
    TCustomQelGrid::TFlagScope editing(inDataSetEdit_);
    DataSet.Edit();
  }
  UpdateData(*bodyLink_);
}

bool TGridDataBinding::EndRecordEdit() {
  TDataSet* dataSet = BodyDataSet();
  if (!dataSet || !dataSet->Active()) return true;
  return Told([&] {
    TakeCommittedEdit(*dataSet);
    if (DataSetEditing(dataSet)) dataSet->CheckBrowseMode();
  });
}

bool TGridDataBinding::MakeRowRecordCurrent(int Row) {
  return Told([&] { SetActiveRecNo(GetActiveRow(Row)); });
}

// ---------------------------------------------------------------------------------------------
// The links' notifications

// A hidden grid still prints and previews: the change is noted whether or not it is painted.
void TGridDataBinding::Redraw() {
  grid_.NoteChange();
  if (grid_.UpdateCount() == 0 && grid_.Visible()) grid_.Invalidate();
}

void TGridDataBinding::LinkActive(TQelGridDataLink& Link, bool Value) {
  if (Link.Master()) {
    Redraw();
    return;
  }
  TDataSet* dataSet = Link.DataSet();
  if (Value) {
    grid_.IncUpdateCount();
    if (grid_.designedLayout_ || grid_.TitleRows() >= 1 || grid_.FooterRows() >= 1) {
      UpdateFields();
      grid_.designedLayout_ = true;
    } else if (dataSet) {
      BuildColumnsFromFields(*dataSet);
    }
    grid_.LowerUpdateCount();
  }
  // The viewer's data-aware memo and image may stand on a field of the old data.
  grid_.DetachBlobViewer();
  UpdateRows(grid_.Rows(), grid_.TitleRows(), grid_.FooterRows());
  if (!Value) {
    if (dataSet) {
      TQuietScope quiet(*this, dataSet);
      Link.SetBufferCount(1);
      dataSet->UpdateBufferCount();
    }
    grid_.UpdateFormula(false);
    return;
  }
  FollowRecordCount();
  const bool noCurrentCell = grid_.Col() == -1 || grid_.Row() == -1;
  if (dataSet && dataSet->Active() && !DataSetEditing(dataSet) && noCurrentCell) {
    grid_.SetCol(0);
    grid_.SetRow(dataSet->RecNo() + grid_.TitleRows() - 1);
    skipNextScroll_ = false;
  }
  grid_.UpdateFormula(false);
}

// One column per visible field, titled by its display label; the layout still counts as not
// set up by hand, so the next activation builds the columns again.
void TGridDataBinding::BuildColumnsFromFields(TDataSet& DataSet) {
  const bool designed = grid_.designedLayout_;
  std::vector<TField*> fields;
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    if (DataSet.Fields(i)->Visible()) fields.push_back(DataSet.Fields(i));
  }
  const int count = static_cast<int>(fields.size());
  if (count != grid_.Cols()) grid_.SetCols(count);
  for (size_t i = 0; i < fields.size(); ++i) {
    TQelColumn* column = grid_.Columns(static_cast<int>(i));
    column->SetFieldName(fields[i]->FieldName());
    column->Title()->SetCaption(fields[i]->DisplayLabel());
  }
  grid_.designedLayout_ = designed;
}

// The link's window covers the whole body, so that any record can be read by switching the
// link's active record.
void TGridDataBinding::FollowRecordCount() {
  const int body = grid_.Rows() - grid_.TitleRows() - grid_.FooterRows();
  if (body == bodyLink_->BufferCount()) return;
  TQuietScope quiet(*this, bodyLink_->DataSet());
  bodyLink_->SetBufferCount(body);
}

void TGridDataBinding::DataChanged(TQelGridDataLink& Link) {
  InternalDataChanged(Link, grid_.TitleRows(), grid_.FooterRows());
}

void TGridDataBinding::InternalDataChanged(int, int) {
  if (bodyLink_) InternalDataChanged(*bodyLink_, grid_.TitleRows(), grid_.FooterRows());
}

void TGridDataBinding::InternalDataChanged(TQelGridDataLink& Link, int TitleRows, int FooterRows) {
  if (suppress_) return;
  if (Link.Master()) {
    Redraw();
    return;
  }
  if (skipNextScroll_) {
    skipNextScroll_ = false;
    Redraw();
    return;
  }
  UpdateRows(RealRows(), TitleRows, FooterRows);
  FollowRecordCount();
  DataScroll(Link);
  if (grid_.UpdateCount() != 0) return;
  grid_.UpdateFormula(false);
  Redraw();
}

void TGridDataBinding::DataScroll(TQelGridDataLink& Link) {
  if (Link.Master()) {
    Redraw();
    return;
  }
  if (skipNextScroll_) {
    skipNextScroll_ = false;
    return;
  }
  TDataSet* dataSet = Link.DataSet();
  if (!dataSet || !dataSet->Active()) return;
  const int row = GetRowByActiveRecord(Link.ActiveRecord());
  if (dataSet->State() == dsInsert)
    grid_.PlaceFocus(row, std::max(grid_.Col(), 0));
  else
    grid_.SetRow(row);
  skipNextScroll_ = false;
  grid_.ShowCell(grid_.Row(), grid_.Col());
  if (!DataSetEditing(dataSet)) return;
  if (dataSet->State() == dsInsert) grid_.SelectRow();
  grid_.Edit();
}

void TGridDataBinding::LayoutChanged(TQelGridDataLink& Link) {
  TDataSet* dataSet = Link.DataSet();
  if (!dataSet || grid_.designedLayout_) return;
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    TQelColumn* column = grid_.Columns(c);
    if (column->FieldName().isEmpty()) continue;
    if (TField* field = dataSet->FindField(column->FieldName()))
      column->Title()->SetCaption(field->DisplayLabel());
  }
}

void TGridDataBinding::EditingChanged(TQelGridDataLink& Link) {
  if (!Link.Master()) KeepPostedRecord();
  if (grid_.Destroying() || inDataSetEdit_ || !grid_.MouseCapture()) return;
  TCustomQelGrid::TFlagScope editing(inDataSetEdit_);
  TField* field = MasterDBField(grid_.Row(), grid_.Col());
  TDataSet* dataSet = Link.DataSet();
  if (!dataSet || (!field && (Link.Master() || !IsBodyDBCell(grid_.Row(), grid_.Col())))) return;
  if (dataSet->State() != dsEdit) {
    grid_.HideEditor();
    return;
  }
  if (!field) grid_.SetRow(GetRowByActiveRecord(Link.ActiveRecord()));
  grid_.ShowCell(grid_.Row(), grid_.Col());
  grid_.Edit();
}

void TGridDataBinding::RecordChanged(TQelGridDataLink& Link, TField* Field) {
  grid_.NoteChange();
  const int row = grid_.Row();
  for (int c = 0; c < grid_.Cols(); ++c) {
    // A whole-record change (no field) refreshes the first cell that names no master field.
    const bool body = !Link.Master() && IsBodyDBCell(row, c) && ColumnField(c) == Field;
    if (MasterDBField(row, c) == Field || body) {
      grid_.RefreshCell(row, c);
      return;
    }
  }
}

void TGridDataBinding::FocusControl(TQelGridDataLink& Link, TField*& Field) {
  if (Link.Master() || !Field) return;
  SetSelectedField(Field);
  Field = nullptr;
  grid_.ShowEditor();
}

TField* TGridDataBinding::SelectedField() {
  const TQelColumn* column = grid_.Columns(grid_.GetRealCol());
  return column ? FindField(column->FieldName()) : nullptr;
}

void TGridDataBinding::SetSelectedField(TField* Field) {
  if (!Field) {
    grid_.SetCol(-1);
    return;
  }
  for (int c = 0; c < grid_.ColumnCount(); ++c) {
    if (FindField(grid_.Columns(c)->FieldName()) == Field) {
      grid_.SetCol(c);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The body's row count

bool TGridDataBinding::UpdateRows(int OldRows, int TitleRows, int FooterRows) {
  // A formula above or below the body (a total) reads every record.
  TDataSet* dataSet = BodyDataSet();
  if (dataSet && dataSet->Active() && !dataSet->AllRecordsKnown() &&
      FrameHoldsFormula(TitleRows, FooterRows))
    Told([&] { dataSet->RecordCount(); });
  if (!recordRows_) ReadDesign(TitleRows, FooterRows);
  // Records' rows given up (the grid unbound, the data set closed) that hold what the design
  // cannot give back stay as they stand, the grid's own rows now, and still the records' rows to
  // a save that leaves them out, which names those cells in its refusal; rows are made afresh
  // when the records come back in another number, or a document is taken.
  if (recordRows_ && !BoundToDataSet() && !LostRecordRowCells().isEmpty()) {
    grid_.cellStore_.MakeDeferredCells();
    return false;
  }
  // With or without a window: an application that binds a grid and then writes its rows before
  // showing it must find one row per record.
  const int records = BoundToDataSet() ? std::max(BodyRecordCount(), 1) : 4;
  const int rows = TitleRows + records + FooterRows;
  const bool changed = rows != OldRows;
  const bool growsInPlace = changed && GrowsInPlace(OldRows, rows, TitleRows, FooterRows);
  const bool dropsNewRecord = changed && !growsInPlace && DropsNewRecord(OldRows, rows, TitleRows, FooterRows);
  // Rows that wait for their designed formulas: let go when the rows are made afresh, made
  // when the records' rows become the grid's own as they stand.
  if (changed && !growsInPlace && !dropsNewRecord)
    grid_.cellStore_.DropDeferral();
  else if (recordRows_ && !BoundToDataSet())
    grid_.cellStore_.MakeDeferredCells();
  // The records' rows are made afresh, grow or become the grid's own: a formula a program wrote
  // into all of them in one pattern stays, as the design, and the rows added get it too.
  if (recordRows_ && (changed || !BoundToDataSet())) AdoptUndesignedFormulas();
  if (changed) {
    const int rowsBefore = grid_.Rows();
    const int row = grid_.Row(), col = grid_.Col();
    grid_.SaveBookmark();
    if (growsInPlace) {
      const int first = OldRows - FooterRows;
      const bool defer = DefersDesign(TitleRows, FooterRows);
      {
        TUpdateScope update(grid_);
        AddRecordRows(rows - OldRows, defer);
        if (grid_.rowMapped_) NumberNewRecord(first);
        SettleRows(row, col, rowsBefore, FrameHoldsFormula(TitleRows, FooterRows));
      }
      if (!defer) WorkOutAddedRows(first, first + rows - OldRows - 1);
    } else if (dropsNewRecord) {
      DropNewRecordRow();
    } else {
      newRecord_ = 0;
      TUpdateLock lock(grid_);
      RemakeRows(TitleRows, records, FooterRows);
      SettleRows(row, col, rowsBefore, true);
      lock.End();
    }
  }
  recordRows_ = BoundToDataSet();
  return changed;
}

// The focus and the view back where the user had them (a focus in the footer stays on its cell
// there); the formulas follow the rows (ResetFormulas: those of the title and footer, which move
// or read the body, when only rows were added).
void TGridDataBinding::SettleRows(int Row, int Col, int RowsBefore, bool ResetFormulas) {
  const int footerRows = grid_.FooterRows();
  const bool inFooter = footerRows > 0 && Row >= RowsBefore - footerRows;
  const int followed = inFooter ? Row + grid_.Rows() - RowsBefore : Row;
  const int clamped = std::min(followed, grid_.Rows() - 1);
  if (clamped >= 0 && Col >= 0 && Col < grid_.Cols()) grid_.PlaceFocus(clamped, Col);
  grid_.RestoreBookmark();
  if (ResetFormulas) grid_.ResetFormula(grid_.TitleRows(), 1, TFormulaShift{}, true, true);
}

// The rows a growth added are worked out, and then the title's and footer's formulas (a total
// reads the body) with what depends on them; the rows there before keep their values, so the
// work follows the rows added, not the whole body. Held while an outer update runs, which works
// out every formula at its end.
void TGridDataBinding::WorkOutAddedRows(int First, int Last) {
  if (grid_.UpdateCount() > 0 || !(grid_.Options() & GridOptionBit(qgoAutoCalFormula))) return;
  for (int r = First; r <= Last; ++r)
    for (const TDesignedFormula& formula : bodyFormulas_)
      if (formula.Col < grid_.Cols()) WorkOut(r, formula.Col, false);
  const auto workOutRows = [&](int From, int To) {
    for (int r = From; r < To; ++r)
      for (int c = 0; c < grid_.Cols(); ++c) WorkOut(r, c, true);
  };
  workOutRows(0, grid_.TitleRows());
  workOutRows(grid_.Rows() - grid_.FooterRows(), grid_.Rows());
}

void TGridDataBinding::WorkOut(int Row, int Col, bool Dependants) {
  if (!HoldsFormula(Row, Col)) return;
  try {
    grid_.EvaluateFormula(grid_.Cells(Row, Col));
    grid_.ClearVisitedCells();
    if (Dependants) grid_.UpdateFormulaFromCell(Row, Col);
  } catch (const EQelError&) {
    // A formula that cannot be worked out keeps its value of 0, as in a whole recalculation.
  }
  grid_.ClearVisitedCells();
}

// More records for a body of records' rows in their own order, with the same title and footer:
// the rows that show records already keep what they hold. Rows in an order of the user's own
// (sorted, moved) take only a record being inserted, after them, and keep that order.
bool TGridDataBinding::GrowsInPlace(int OldRows, int NewRows, int TitleRows, int FooterRows) const {
  if (!SameRecordRows(OldRows, TitleRows, FooterRows)) return false;
  if (grid_.rowMapped_) return NewRows == OldRows + 1 && Inserting();
  return NewRows > OldRows;
}

// A record that was being inserted into rows of the user's order and was dropped: its row goes,
// and the others keep their order.
bool TGridDataBinding::DropsNewRecord(int OldRows, int NewRows, int TitleRows, int FooterRows) {
  return newRecord_ > 0 && grid_.rowMapped_ && NewRows == OldRows - 1 && BoundToDataSet() &&
         SameRecordRows(OldRows, TitleRows, FooterRows) && !Inserting();
}

bool TGridDataBinding::Inserting() const {
  const TDataSet* dataSet = BodyDataSet();
  return dataSet && dataSet->Active() && dataSet->State() == dsInsert;
}

bool TGridDataBinding::SameRecordRows(int OldRows, int TitleRows, int FooterRows) const {
  return recordRows_ && OldRows == grid_.Rows() && !grid_.Grouped() && TitleRows == grid_.TitleRows() &&
         FooterRows == grid_.FooterRows() && OldRows - TitleRows - FooterRows >= 1;
}

// The new record takes its place among the records' numbers: those from its place on move up
// one, and Row, after the rows already there, shows it.
void TGridDataBinding::NumberNewRecord(int Row) {
  newRecord_ = BodyDataSet()->RecNo();
  for (int r = grid_.TitleRows(); r < grid_.Rows() - grid_.FooterRows(); ++r) {
    int& record = grid_.rowRecords_.Hold(r).RecNo;
    if (record >= newRecord_) ++record;
  }
  grid_.rowRecords_.Hold(Row).RecNo = newRecord_;
}

void TGridDataBinding::DropNewRecordRow() {
  int row = -1;
  for (int r = grid_.TitleRows(); r < grid_.Rows() - grid_.FooterRows(); ++r) {
    int& record = grid_.rowRecords_.Hold(r).RecNo;
    if (record == newRecord_) {
      row = r;
      record = 0;
    } else if (record > newRecord_) {
      --record;
    }
  }
  newRecord_ = 0;
  if (row >= 0) grid_.DeleteRow(row);
}

// Once the record being inserted is posted its row is a record's row like any other; dropped,
// its row goes with the change of the rows that follows.
void TGridDataBinding::KeepPostedRecord() {
  if (newRecord_ > 0 && !Inserting() && BodyRecordCount() == grid_.Rows() - grid_.TitleRows() - grid_.FooterRows())
    newRecord_ = 0;
}

void TGridDataBinding::AddRecordRows(int Count, bool Defer) {
  const int first = grid_.Rows() - grid_.FooterRows();
  grid_.OpenBlankRows(first, Count);
  LayDesign(first, first + Count - 1, !Defer);
  if (Defer) DeferDesign(first, first + Count - 1);
}

void TGridDataBinding::RemakeRows(int TitleRows, int Records, int FooterRows) {
  const int cols = grid_.Cols();
  TMemoryStream titles, footers;
  if (TitleRows >= 1) grid_.SaveCellsToStream(0, 0, TitleRows, cols, &titles);
  if (FooterRows >= 1)
    grid_.SaveCellsToStream(grid_.Rows() - FooterRows, 0, FooterRows, cols, &footers);
  grid_.InterSetRows(TitleRows + Records + FooterRows);
  grid_.rowMapped_ = false;
  titles.SetPosition(0);
  grid_.LoadCellsFromStream(&titles, 0, 0, false, true);
  footers.SetPosition(0);
  grid_.LoadCellsFromStream(&footers, grid_.Rows() - FooterRows, 0, false, true);
  LayDesign(grid_.TitleRows(), grid_.Rows() - grid_.FooterRows() - 1);
}

bool TGridDataBinding::FrameHoldsFormula(int TitleRows, int FooterRows) const {
  const auto holds = [this](int Row) {
    for (int c = 0; c < grid_.Cols(); ++c)
      if (HoldsFormula(Row, c)) return true;
    return false;
  };
  for (int r = 0; r < std::min(TitleRows, grid_.Rows()); ++r)
    if (holds(r)) return true;
  for (int r = std::max(0, grid_.Rows() - FooterRows); r < grid_.Rows(); ++r)
    if (holds(r)) return true;
  return false;
}

bool TGridDataBinding::HoldsFormula(int Row, int Col) const {
  if (!grid_.PeekCell(Row, Col)) return false;
  const TCellInfo* cell = grid_.Cells(Row, Col);
  return cell->CellType() != ctRichEdit && TCustomQelGrid::IsFormulaText(cell->StoredText());
}

void TGridDataBinding::ReadDesign(int TitleRows, int FooterRows) {
  if (grid_.Rows() - TitleRows - FooterRows < 1) return;
  bodyFormulas_.clear();
  for (int c = 0; c < grid_.Cols(); ++c)
    if (grid_.Columns(c)->FieldName().isEmpty() && HoldsFormula(TitleRows, c))
      bodyFormulas_.push_back({c, TitleRows, grid_.Cells(TitleRows, c)->StoredText()});
}

void TGridDataBinding::AdoptUndesignedFormulas() {
  const int first = grid_.TitleRows();
  if (grid_.Rows() - first - grid_.FooterRows() < 1) return;
  for (int c = 0; c < grid_.Cols(); ++c) {
    if (!grid_.Columns(c)->FieldName().isEmpty() || DesignOf(c) || !HoldsFormula(first, c)) continue;
    TDesignedFormula formula{c, first, grid_.Cells(first, c)->StoredText()};
    const bool onePattern = EveryRecordRow(
        [&](int Row) { return HoldsFormula(Row, c) && grid_.Cells(Row, c)->StoredText() == MovedTo(formula, Row); });
    if (onePattern) bodyFormulas_.push_back(std::move(formula));
  }
}

const TGridDataBinding::TDesignedFormula* TGridDataBinding::DesignOf(int Col) const {
  const auto found = std::find_if(bodyFormulas_.begin(), bodyFormulas_.end(),
                                  [Col](const TDesignedFormula& F) { return F.Col == Col; });
  return found == bodyFormulas_.end() ? nullptr : &*found;
}

WideString TGridDataBinding::MovedTo(const TDesignedFormula& Formula, int Row) const {
  return OffsetFormulaReferences(Formula.Text, Row - Formula.Row, 0, grid_.Rows(), grid_.Cols());
}

bool TGridDataBinding::RecordRow(int Row) {
  if (!recordRows_) return false;
  return BoundToDataSet() || grid_.rowMapped_ ? InDBBody(Row) : BodyRow(Row);
}

bool TGridDataBinding::EveryRecordRow(const std::function<bool(int Row)>& Test) {
  for (int r = grid_.TitleRows(); r < grid_.Rows() - grid_.FooterRows(); ++r)
    if (RecordRow(r) && !Test(r)) return false;
  return true;
}

// A row still waiting for its designed formulas holds the design there: it is laid before
// anything is written into those cells.
bool TGridDataBinding::HoldsUndesigned(int Row, int Col, const TDesignedFormula* Design) {
  if ((Design && Unlaid(Row)) || !grid_.PeekCell(Row, Col)) return false;
  const WideString& text = grid_.Cells(Row, Col)->StoredText();
  if (!HoldsFormula(Row, Col)) return !text.isEmpty();
  return !Design || text != MovedTo(*Design, Row);
}

WideString TGridDataBinding::LostRecordRowCells() {
  if (!recordRows_) return {};
  AdoptUndesignedFormulas();
  QStringList lost;
  for (int c = 0; c < grid_.Cols(); ++c) {
    if (!grid_.Columns(c)->FieldName().isEmpty()) continue;
    const TDesignedFormula* design = DesignOf(c);
    EveryRecordRow([&](int Row) {
      if (HoldsUndesigned(Row, c, design)) lost << ColToText(c) + QString::number(Row + 1);
      return true;
    });
  }
  constexpr int kNamed = 5;
  const QString more = lost.size() > kNamed ? QStringLiteral(", …") : QString();
  return lost.mid(0, kNamed).join(QStringLiteral(", ")) + more;
}

void TGridDataBinding::LayDesign(int First, int Last, bool Formulas) {
  TCustomQelGrid::TFlagScope laying(grid_.layingRecordRows_);
  if (grid_.TitleRows() > 0 && (grid_.Options() & GridOptionBit(qgoAutoMerge)))
    SpreadTitleMerges(First, Last);
  if (Formulas) LayFormulas(First, Last);
}

void TGridDataBinding::LayFormulas(int First, int Last) {
  TCustomQelGrid::TFlagScope laying(grid_.layingRecordRows_);
  for (const TDesignedFormula& formula : bodyFormulas_) {
    if (formula.Col >= grid_.Cols() || !grid_.Columns(formula.Col)->FieldName().isEmpty()) continue;
    for (int r = First; r <= Last; ++r)
      grid_.Cells(r, formula.Col)
          ->SetText(OffsetFormulaReferences(formula.Text, r - formula.Row, 0, grid_.Rows(), grid_.Cols()));
  }
}

// ---------------------------------------------------------------------------------------------
// Rows whose formulas wait until they are read

bool TGridDataBinding::DefersDesign(int TitleRows, int FooterRows) const {
  if (bodyFormulas_.empty() || grid_.UpdateCount() > 0 || grid_.DesignerCopy() ||
      !(grid_.Options() & GridOptionBit(qgoAutoCalFormula)) || FrameHoldsFormula(TitleRows, FooterRows))
    return false;
  return std::all_of(bodyFormulas_.begin(), bodyFormulas_.end(), [this](const TDesignedFormula& F) {
    const TQelColumn* column = grid_.Columns(F.Col);
    return column && !column->AutoHeight() && ReadsOwnRowOnly(F);
  });
}

// Every reference lies in the formula's own row: moving the references of that row alone
// moves them all.
bool TGridDataBinding::ReadsOwnRowOnly(const TDesignedFormula& Formula) {
  return !ReadsWholeLines(Formula.Text, true) && !ReadsWholeLines(Formula.Text, false) &&
         FollowOwnRow(Formula.Text, Formula.Row, Formula.Row + 1) == IncFormulaRow(Formula.Text, 1);
}

void TGridDataBinding::DeferDesign(int First, int Last) {
  if (unlaidCount_ == 0) {
    unlaid_.clear();
    unlaidFirst_ = First;
  }
  unlaid_.resize(static_cast<size_t>(Last + 1 - unlaidFirst_), false);
  std::fill(unlaid_.begin() + (First - unlaidFirst_), unlaid_.end(), true);
  unlaidCount_ += Last + 1 - First;
  const int cols = grid_.Cols();
  grid_.cellStore_.Defer(this, First * cols, (Last + 1) * cols);
}

bool TGridDataBinding::Unlaid(int Row) const {
  const int at = Row - unlaidFirst_;
  return unlaidCount_ > 0 && at >= 0 && at < static_cast<int>(unlaid_.size()) && unlaid_[static_cast<size_t>(at)];
}

// The row counts as laid before its cells are made: making them reads its entries again.
// Laid and computed under a raised update count, which neither repaints nor recalculates: the
// row is laid as it is first read, and the one who reads it sees it as laid already. So nothing
// anyone has seen or kept a drawing of changes, and the grid's change count stays as it was.
void TGridDataBinding::LayRow(int Row) {
  unlaid_[static_cast<size_t>(Row - unlaidFirst_)] = false;
  if (--unlaidCount_ == 0) grid_.cellStore_.EndDeferral();
  const std::uint64_t changes = grid_.changeCount_;
  grid_.IncUpdateCount();
  const auto settle = qScopeGuard([this, changes] {
    grid_.LowerUpdateCount();
    grid_.changeCount_ = changes;
  });
  LayFormulas(Row, Row);
  for (const TDesignedFormula& formula : bodyFormulas_)
    if (formula.Col < grid_.Cols()) WorkOut(Row, formula.Col, false);
}

void TGridDataBinding::MakeCellsAt(int Index) {
  if (grid_.Destroying() || grid_.Cols() <= 0) return grid_.cellStore_.DropDeferral();
  const int row = Index / grid_.Cols();
  if (Unlaid(row) && DesignOf(Index % grid_.Cols())) LayRow(row);
}

void TGridDataBinding::MakeAllCells() {
  for (size_t at = 0; unlaidCount_ > 0 && at < unlaid_.size(); ++at)
    if (unlaid_[at]) LayRow(unlaidFirst_ + static_cast<int>(at));
}

void TGridDataBinding::DropDeferred() {
  unlaid_.clear();
  unlaidCount_ = 0;
}

bool TGridDataBinding::DesignedFormulaCell(int Row, int Col) {
  if (grid_.DesignerCopy() || !recordRows_ || !InDBBody(Row) || !HoldsFormula(Row, Col)) return false;
  return std::any_of(bodyFormulas_.begin(), bodyFormulas_.end(),
                     [Col](const TDesignedFormula& F) { return F.Col == Col; });
}

// A formula entered above or below the body, typed or set, reads every record, as one found
// there when the rows are made (UpdateRows).
void TGridDataBinding::FormulaEntered(int Row, int Col) {
  if (BodyRow(Row) || !HoldsFormula(Row, Col)) return;
  grid_.cellStore_.MakeDeferredCells();
  GrowBoundRows(true);
}

// A title cell spanning several columns lays the same span over the body rows First to Last,
// so that the records line up under the merged title.
void TGridDataBinding::SpreadTitleMerges(int First, int Last) {
  const int titleRow = grid_.TitleRows() - 1;
  for (int c = 0; c < grid_.Cols(); ++c) {
    if (!grid_.PeekCell(titleRow, c)) continue;
    const TCellInfo* title = grid_.Cells(titleRow, c);
    if (!title->NeedDraw() || title->Cols() <= 1) continue;
    for (int r = First; r <= Last; ++r)
      grid_.MergeCells(r, c, r, c + title->Cols() - 1);
  }
}

void TGridDataBinding::ScrollToFrozenEdge(bool Vertical, int Line) {
  const int row = Vertical ? Line : grid_.TopRow(), col = Vertical ? grid_.LeftCol() : Line;
  if (grid_.ErrorRowCol(row, col)) return;
  const int frozen = Vertical ? grid_.FixRowCount() : grid_.FixColCount();
  const int lastFrozen = Vertical ? grid_.LastFrozenRow() : grid_.LastFrozenCol();
  if (frozen == 0 || Line > lastFrozen) grid_.RestoreFocus();
  const TRect cell = grid_.GetCellRect(row, col);
  const int bar = Vertical ? SB_VERT : SB_HORZ;
  const int edge = Vertical ? cell.Top - grid_.GetTopFixSpace() : cell.Left - grid_.GetLeftFixSpace();
  grid_.ScrollToPosition(bar, grid_.Position(bar) + edge);
}

// ---------------------------------------------------------------------------------------------
// User operations on the body data set

bool TGridDataBinding::Told(const std::function<void()>& Action) {
  try {
    Action();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const EQelError& E) {
    grid_.MessageBox(E.Message(), QStringLiteral("提示"), MB_OK | MB_ICONERROR);
    return false;
  }
}

bool TGridDataBinding::DataSetCanModify() {
  const TDataSet* dataSet = BodyDataSet();
  return dataSet && dataSet->CanModify();
}

bool TGridDataBinding::UnmodifiedInsert() {
  const TDataSet* dataSet = BodyDataSet();
  return dataSet && dataSet->State() == dsInsert && !dataSet->Modified();
}

bool TGridDataBinding::LinkEOF() {
  const TDataSet* dataSet = BodyDataSet();
  return !dataSet || dataSet->Eof();
}

bool TGridDataBinding::PostDataSet() { return Told([&] { PostBodyDataSet(); }); }

void TGridDataBinding::PostBodyDataSet() {
  TDataSet* dataSet = BodyDataSet();
  if (DataSetEditing(dataSet)) dataSet->PostWithoutResync();
}

void TGridDataBinding::InsertRecord() {
  if (TDataSet* dataSet = BodyDataSet()) Told([&] { dataSet->Insert(); });
}

void TGridDataBinding::AppendRecord() {
  if (TDataSet* dataSet = BodyDataSet()) Told([&] { dataSet->Append(); });
}

void TGridDataBinding::DeleteRecord() {
  if (TDataSet* dataSet = BodyDataSet()) Told([&] { dataSet->Delete(); });
}

void TGridDataBinding::CancelDataSet() {
  if (TDataSet* dataSet = BodyDataSet()) dataSet->Cancel();
}

bool TGridDataBinding::CancelCellDataSet(int Row, int Col) {
  TField* field = MasterDBField(Row, Col);
  if (!field && IsBodyDBCell(Row, Col)) field = ColumnField(Col);
  if (!field) return false;
  field->DataSet()->Cancel();
  return true;
}

void TGridDataBinding::CancelDataSourceEdit() {
  TDataSet* dataSet = BodyDataSet();
  if (DataSetEditing(dataSet)) dataSet->Cancel();
}

}  // namespace qel
