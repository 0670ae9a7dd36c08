/*
 * Moves a cursor over records that a data set's Internal methods store, buffers one record while
 * it is edited or inserted, and reports changes to whatever displays them. Positions include a row
 * being inserted; StoredIndex translates them to stored records, and the count of known records
 * grows on demand. Moving, refreshing and inserting first pass CheckBrowseMode, which posts or
 * cancels a pending change. Events travel from TDataSet::DataEvent through each TDataSource to its
 * TDataLinks, and each link keeps a window of rows over the cursor. State, counts and cursor are
 * therefore set before the event that announces them.
 */
#include "platform/data/DB.h"

#include <algorithm>

#include "platform/core/Lists.h"

namespace qel {

namespace {

const QString SNotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString SDataSetClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString SDataSetEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString SDataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
const QString SDataSetUnidirectional = QStringLiteral("Operation not allowed on a unidirectional dataset");

bool Writing(TDataSetState State) { return State == dsEdit || State == dsInsert; }

}  // namespace

// The component's name goes in front of the message when it has one; a null Component is allowed.
void DatabaseError(const QString& Message, TComponent* Component) {
  if (Component && !Component->Name().isEmpty()) throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
  throw EDatabaseError(Message);
}

void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }

// The record being edited or inserted: its values, read from the database when first asked.
struct TDataSet::EditBuffer {
  // Counted like activePos_, with a row being inserted included.
  int Position = -1;
  std::vector<Variant> Values;
  // While an entry is false, its value is only a Null placeholder that GetFieldValue replaces on
  // first use.
  std::vector<bool> Loaded;
  // Set by SetFieldValue alone; tells InternalPost which values were really changed.
  std::vector<bool> Assigned;
};

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // The loops below end only because each source or field takes itself out of the list when its
  // data set is cleared.
  Destroying();
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  DestroyComponents();
  while (!fields_.empty()) fields_.back()->SetDataSet(nullptr);
}

// ---- opening ----

void TDataSet::Open() { SetActive(true); }

void TDataSet::Close() { SetActive(false); }

void TDataSet::SetActive(bool Value) {
  if (Value == Active()) return;
  if (Value) {
    Fire(BeforeOpen);
    // Runs before any member changes, so an error while opening leaves the data set closed.
    const TKnownRecords known = InternalOpen();
    recordCount_ = known.Count;
    allKnown_ = known.All;
    // Count and cursor must be right before SetState, because its event makes the links place
    // their windows by them.
    cursorPos_ = activePos_ = recordCount_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = recordCount_ == 0;
    SetState(dsBrowse);
    Fire(AfterOpen);
    if (recordCount_ > 0) Fire(AfterScroll);
    return;
  }
  Fire(BeforeClose);
  // A change not yet posted is dropped here, not saved.
  FreeEditBuffer();
  insertPos_ = -1;
  // Links go inactive before the records disappear, so they no longer ask for values while
  // InternalClose runs.
  SetState(dsInactive);
  InternalClose();
  ClearFields();
  recordCount_ = 0;
  // With nothing left to find, KnowRecords returns at once while closed.
  allKnown_ = true;
  cursorPos_ = activePos_ = -1;
  bof_ = eof_ = true;
  Fire(AfterClose);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, const_cast<TDataSet*>(this));
}

// ---- moving ----

void TDataSet::First() {
  // A pending change is posted or cancelled first; if that raises, the cursor has not moved.
  CheckBrowseMode();
  Fire(BeforeScroll);
  MoveCursorTo(recordCount_ > 0 ? 0 : -1);
  bof_ = true;
  eof_ = recordCount_ == 0;
  DataEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBidirectional();
  CheckBrowseMode();
  // The last position is unknown until the full count is, so this may read every record.
  KnowAllRecords();
  Fire(BeforeScroll);
  MoveCursorTo(recordCount_ - 1);
  eof_ = true;
  bof_ = recordCount_ == 0;
  DataEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int Distance) {
  if (Distance < 0) CheckBidirectional();
  CheckBrowseMode();
  // Asks for a count, which is one more than the target position: from position 4, a step of 1
  // needs 6 records. The sum is 64-bit so that a huge Distance cannot overflow.
  const bool found = Distance > 0 && KnowRecords(static_cast<int>(std::min<long long>(
                                         static_cast<long long>(cursorPos_) + Distance + 1, AllRecords)));
  if (Distance == 0 || recordCount_ == 0) {
    // A distance of 0 clears both flags on a data set that has records.
    bof_ = eof_ = recordCount_ == 0;
    return 0;
  }
  Fire(BeforeScroll);
  const int from = cursorPos_;
  // With 10 records and the cursor at 8, a distance of 5 wants 13, stops at 9, sets eof_ and
  // returns 1. A step of 1 reaches 9 with eof_ still false; only the next step, which cannot move,
  // sets it.
  const int target = std::clamp<long long>(static_cast<long long>(from) + Distance, 0, recordCount_ - 1);
  bof_ = Distance < 0 && static_cast<long long>(from) + Distance < 0;
  eof_ = Distance > 0 && static_cast<long long>(from) + Distance > recordCount_ - 1;
  MoveCursorTo(target);
  // Records found on the way change the links' windows, not only their place.
  if (found)
    DataEvent(deDataSetChange, 0);
  else if (target != from)
    DataEvent(deDataSetScroll, target - from);
  Fire(AfterScroll);
  return target - from;
}

// A row being inserted counts, so an empty table is not empty during its first insert.
bool TDataSet::IsEmpty() const { return PositionCount() == 0; }

int TDataSet::RecordCount() const {
  if (!Active()) return 0;
  // Counting may have to find the remaining records, which changes bookkeeping but not data, hence
  // the cast. A row being inserted is not counted.
  const_cast<TDataSet*>(this)->KnowAllRecords();
  return recordCount_;
}

int TDataSet::FindRecords(int Count) {
  CheckActive();
  KnowRecords(Count);
  return recordCount_;
}

// True means that the known count grew. It never shrinks here, even if InternalFindRecords reports
// fewer than before.
bool TDataSet::KnowRecords(int Count) {
  if (allKnown_ || Count <= recordCount_) return false;
  const TKnownRecords known = InternalFindRecords(Count);
  const int before = recordCount_;
  recordCount_ = std::max(recordCount_, known.Count);
  allKnown_ = known.All;
  return recordCount_ != before;
}

void TDataSet::KnowAllRecords() { KnowRecords(AllRecords); }

// The base version declares the records already known to be all of them.
TDataSet::TKnownRecords TDataSet::InternalFindRecords(int) { return {recordCount_, true}; }

int TDataSet::RecNo() const { return Active() ? cursorPos_ + 1 : 0; }

void TDataSet::SetRecNo(int Value) {
  CheckActive();
  // Numbers below 1 or past the last record are ignored without an error.
  if (Value < 1) return;
  KnowRecords(Value);
  if (Value > recordCount_) return;
  MoveBy(Value - RecNo());
}

TBookmarkStr TDataSet::Bookmark() const {
  if (!Active() || cursorPos_ < 0) return {};
  // The row being inserted has no stored record and so gets an empty bookmark.
  const int stored = StoredIndex(cursorPos_);
  return stored < 0 ? TBookmarkStr() : const_cast<TDataSet*>(this)->BookmarkOf(stored);
}

void TDataSet::SetBookmark(const TBookmarkStr& Value) {
  CheckActive();
  CheckBrowseMode();
  // Looked up only after CheckBrowseMode, because posting a pending change may shift stored
  // records.
  const int stored = StoredIndexOf(Value);
  if (stored < 0) DatabaseError(QStringLiteral("Record not found"), this);
  KnowRecords(stored + 1);
  Fire(BeforeScroll);
  MoveCursorTo(stored);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  const TBookmarkStr mark = Bookmark();
  // As many records as were known before stay known: the links' rows stay.
  const TKnownRecords known = InternalRefresh(allKnown_ ? AllRecords : recordCount_);
  recordCount_ = known.Count;
  allKnown_ = known.All;
  const int stored = mark.isEmpty() ? -1 : StoredIndexOf(mark);
  if (stored >= 0) KnowRecords(stored + 1);
  // The cursor follows its record if that still exists. Otherwise it keeps its place as far as
  // possible: position 9 with 6 records left becomes 5.
  MoveCursorTo(stored >= 0 ? stored : std::min(cursorPos_, recordCount_ - 1));
  DataEvent(deDataSetChange, 0);
  Fire(AfterRefresh);
}

void TDataSet::MoveCursorTo(int Position) {
  cursorPos_ = activePos_ = Position;
  // A position of -1 is allowed only when there are no rows; otherwise the cursor goes to the
  // first. Events are left to the caller.
  if (cursorPos_ < 0 && PositionCount() > 0) cursorPos_ = activePos_ = 0;
  if (cursorPos_ < 0) bof_ = eof_ = true;
}

// ---- changing ----

void TDataSet::Edit() {
  if (Writing(state_)) return;
  CheckActive();
  CheckCanModify();
  // With no record to edit, a new one is begun instead.
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  Fire(BeforeEdit);
  // Built before SetState, so that links reacting to the new state already read through the
  // buffer.
  edit_ = std::make_unique<EditBuffer>();
  edit_->Position = activePos_;
  LoadEditBuffer();
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  Fire(AfterEdit);
}

// The lower limit of 0 matters on an empty data set, because BeginInsert takes a negative position
// as an append.
void TDataSet::Insert() { BeginInsert(std::max(cursorPos_, 0)); }

void TDataSet::Append() { BeginInsert(-1); }

void TDataSet::BeginInsert(int Position) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  // An appended record goes after the last one.
  if (Position < 0) KnowAllRecords();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  priorCursor_ = cursorPos_;
  // The new row takes this position and the rows from there on shift by one. With 5 records and an
  // insert at 2, there are 6 positions and position 3 shows stored record 2.
  insertPos_ = Position < 0 ? recordCount_ : std::min(Position, recordCount_);
  cursorPos_ = activePos_ = insertPos_;
  edit_ = std::make_unique<EditBuffer>();
  edit_->Position = insertPos_;
  LoadEditBuffer();
  // There is no stored record to read from, so the Null placeholders count as the real values.
  std::fill(edit_->Loaded.begin(), edit_->Loaded.end(), true);
  bof_ = eof_ = false;
  // SetState also clears modified_, so a new row that nobody fills in is cancelled, not posted,
  // when the cursor moves on. Values set in AfterInsert count as changes.
  SetState(dsInsert);
  DataEvent(deDataSetChange, 0);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::LoadEditBuffer() {
  const size_t count = fields_.size();
  edit_->Values.assign(count, Variant::Null());
  edit_->Loaded.assign(count, false);
  edit_->Assigned.assign(count, false);
}

void TDataSet::FreeEditBuffer() { edit_.reset(); }

void TDataSet::Post() { RunPost(true); }

void TDataSet::PostWithoutResync() { RunPost(false); }

void TDataSet::RunPost(bool Resynchronise) {
  // Raises when nothing is being edited. The test after it covers a handler that ended the edit
  // while the controls handed over their values.
  UpdateRecord();
  if (!Writing(state_)) return;
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforePost);
  // If this raises, the buffer, the state and the inserted row are untouched, so the user can
  // correct the values and post again.
  RunWithErrorHandler(OnPostError, [this] { InternalPostRetried(); });
  // The inserted row becomes a stored one. Raising the count while clearing insertPos_ keeps the
  // number of positions the same: 5 + 1 becomes 6 + 0.
  if (insertPos_ >= 0) ++recordCount_;
  insertPos_ = -1;
  FreeEditBuffer();
  SetState(dsBrowse);
  if (Resynchronise) {
    activePos_ = cursorPos_;
    Resync();
    DataEvent(deDataSetChange, 0);
  }
  Fire(AfterPost);
}

void TDataSet::InternalPostRetried() {
  const bool inserting = state_ == dsInsert;
  const int stored = inserting ? insertPos_ : StoredIndex(edit_->Position);
  // Values not read yet stay unassigned and are not written; read ones go along for the key.
  InternalPost(stored, inserting, edit_->Values, edit_->Assigned);
}

// Repeats Action until it succeeds or the handler chooses to fail or abort. Without a handler the
// action stays daFail and the original error goes on; errors other than EDatabaseError pass
// straight through.
void TDataSet::RunWithErrorHandler(const TDataSetErrorEvent& Handler, const std::function<void()>& Action) {
  for (;;) {
    try {
      Action();
      return;
    } catch (EDatabaseError& E) {
      TDataAction action = daFail;
      if (Handler) Handler(this, E, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::Cancel() {
  if (!Writing(state_)) return;
  Fire(BeforeCancel);
  const bool inserting = state_ == dsInsert;
  FreeEditBuffer();
  if (inserting) {
    // Cleared before the cursor moves, because PositionCount would still include the abandoned
    // row. After a cancelled insert into an empty table the cursor must return to -1.
    insertPos_ = -1;
    MoveCursorTo(std::min(priorCursor_, recordCount_ - 1));
  }
  activePos_ = cursorPos_;
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A row being inserted was never stored, so deleting it only cancels the insert.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(SDataSetEmpty, this);
  CheckCanModify();
  const int position = edit_ ? edit_->Position : cursorPos_;
  // Links are told, but nothing is posted: changes to a record about to be deleted are dropped
  // with the buffer.
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  RunWithErrorHandler(OnDeleteError, [this, position] { InternalDelete(StoredIndex(position)); });
  FreeEditBuffer();
  --recordCount_;
  // The cursor keeps its position and so lands on the following record, or on the new last one if
  // the last was deleted.
  MoveCursorTo(std::min(cursorPos_, recordCount_ - 1));
  SetState(dsBrowse);
  Resync();
  DataEvent(deDataSetChange, 0);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Sent first, since a link may end the edit itself; the state is therefore read only afterwards.
  DataEvent(deCheckBrowseMode, 0);
  if (state_ == dsEdit || state_ == dsInsert) {
    UpdateRecord();
    // Asked after UpdateRecord, so text still sitting in a control counts as a change. An
    // untouched record is released by Cancel without a write.
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::UpdateRecord() {
  if (!Writing(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, const_cast<TDataSet*>(this));
}

void TDataSet::CheckBidirectional() const {
  if (IsUniDirectional()) DatabaseError(SDataSetUnidirectional, const_cast<TDataSet*>(this));
}

// ---- positions and values ----

int TDataSet::PositionCount() const { return Active() ? recordCount_ + (insertPos_ >= 0 ? 1 : 0) : 0; }

// With an insert at position 2, positions 0 and 1 map to themselves, 2 gives -1 and 3 gives 2.
int TDataSet::StoredIndex(int Position) const {
  if (insertPos_ < 0 || Position < insertPos_) return Position;
  return Position == insertPos_ ? -1 : Position - 1;
}

void TDataSet::SetActivePosition(int Position) {
  if (Position < 0 || Position >= PositionCount())
    DatabaseError(QStringLiteral("Record %1 out of range").arg(Position), this);
  // Only the row that values are read from changes. The cursor stays and no event is sent, so
  // links can read other rows.
  activePos_ = Position;
}

Variant TDataSet::GetFieldValue(const TField* Field) {
  if (!Active() || activePos_ < 0) return Variant::Null();
  const int index = Field->Index();
  if (index < 0) return Variant::Null();
  // A field that joined after editing began has no place in the edit buffer: read it through.
  if (edit_ && edit_->Position == activePos_ && index < static_cast<int>(edit_->Values.size())) {
    // Read on first use only. During an insert the flags set by BeginInsert keep the stored index
    // -1 from reaching ReadValue.
    if (!edit_->Loaded[index]) {
      edit_->Values[index] = ReadValue(StoredIndex(activePos_), Field);
      edit_->Loaded[index] = true;
    }
    return edit_->Values[index];
  }
  const int stored = StoredIndex(activePos_);
  // Null here is for a field added during an insert, which has neither a buffer place nor a stored
  // record.
  return stored < 0 ? Variant::Null() : ReadValue(stored, Field);
}

void TDataSet::SetFieldValue(TField* Field, const Variant& Value) {
  if (!Writing(state_) || !edit_ || edit_->Position != activePos_) DatabaseError(SNotEditing, this);
  if (Field->ReadOnly()) DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayLabel()), this);
  const int index = Field->Index();
  if (index < 0 || index >= static_cast<int>(edit_->Values.size()))
    DatabaseError(QStringLiteral("Field '%1' joined after editing began").arg(Field->DisplayLabel()), this);
  edit_->Values[index] = Value;
  // Marked as loaded so that a later read does not fetch the stored value over the new one.
  edit_->Loaded[index] = true;
  edit_->Assigned[index] = true;
  DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// ---- controls and events ----

void TDataSet::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  state_ = Value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::DisableControls() {
  // Calls nest; only the outermost one remembers the state to compare against later.
  if (disableCount_++ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  // However many events were held back, one is sent. It is deLayoutChange if the data set was
  // closed in between, since the fields may differ even when the state is the same again.
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

void TDataSet::UpdateBufferCount() {
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->links_) link->UpdateWindow();
}

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deFieldChange) {
    const auto* field = reinterpret_cast<const TField*>(Info);
    // Recorded before the test for disabled controls, so changes made with controls off are still
    // posted. Other field kinds do not make the record modified.
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
  }
  if (disableCount_ == 0) {
    // A copy, because a handler may attach or detach a source during the loop.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) source->DataEvent(Event, Info);
  } else if ((Event == deUpdateState && state_ == dsInactive) || Event == deLayoutChange) {
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::Fire(const TDataSetNotifyEvent& Event) {
  if (Event) Event(this);
}

void TDataSet::AddDataSource(TDataSource* Source) { dataSources_.push_back(Source); }

void TDataSet::RemoveDataSource(TDataSource* Source) { std::erase(dataSources_, Source); }

// ---- fields ----

TField* TDataSet::AddField(const QString& FieldName, TFieldType DataType, int Size) {
  TField* field = nullptr;
  switch (DataType) {
    case ftString: field = new TStringField(this); break;
    case ftSmallint: field = new TSmallintField(this); break;
    case ftInteger: field = new TIntegerField(this); break;
    case ftWord: field = new TWordField(this); break;
    case ftAutoInc: field = new TAutoIncField(this); break;
    case ftLargeint: field = new TLargeintField(this); break;
    case ftBoolean: field = new TBooleanField(this); break;
    case ftFloat: field = new TFloatField(this); break;
    case ftCurrency: field = new TCurrencyField(this); break;
    case ftBCD: field = new TBCDField(this); break;
    case ftDate: field = new TDateField(this); break;
    case ftTime: field = new TTimeField(this); break;
    case ftDateTime: field = new TDateTimeField(this); break;
    case ftBlob: field = new TBlobField(this); break;
    case ftMemo: field = new TMemoField(this); break;
    case ftGraphic: field = new TGraphicField(this); break;
    // Types without a case of their own are held as wide text.
    default: field = new TWideStringField(this); break;
  }
  field->SetFieldName(FieldName);
  field->SetSize(Size);
  field->SetDataSet(this);
  return field;
}

void TDataSet::ClearFields() {
  // Walks a copy, so that a field leaving fields_ cannot disturb the loop. Fields of other kinds
  // survive closing.
  const std::vector<TField*> fields = fields_;
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if ((*it)->FieldKind() == fkData) delete *it;
}

TField* TDataSet::Fields(int Index) const {
  if (Index < 0 || Index >= FieldCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return fields_[static_cast<size_t>(Index)];
}

// Ignores case and answers null for an unknown name, where FieldByName raises.
TField* TDataSet::FindField(const QString& FieldName) const {
  for (TField* field : fields_)
    if (field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) return field;
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) DatabaseError(QStringLiteral("Field '%1' not found").arg(FieldName), const_cast<TDataSet*>(this));
  return field;
}

void TDataSet::GetFieldNames(TStrings* List) const {
  List->Clear();
  for (TField* field : fields_) List->Add(field->FieldName());
}

Variant TDataSet::Lookup(const QString& KeyFields, const Variant& KeyValues, const QString& ResultField) {
  CheckActive();
  // The whole KeyFields text is taken as one field name. The search reads stored records in order,
  // so it leaves the cursor alone, does not see unposted values and may have to find all records.
  TField* key = FieldByName(KeyFields);
  TField* result = FieldByName(ResultField);
  for (int stored = 0; stored < RecordCount(); ++stored)
    if (ReadValue(stored, key) == KeyValues) return ReadValue(stored, result);
  return Variant::Null();
}

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  Destroying();
  // Done while the links are still attached, so they hear that the source went inactive before
  // they are let go.
  SetDataSet(nullptr);
  while (!links_.empty()) links_.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = Value;
  if (dataSet_) {
    dataSet_->AddDataSource(this);
    // Lets Notification clear the pointer when the data set is destroyed first.
    FreeNotification(dataSet_);
  }
  DataEvent(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool Value) {
  // A disabled source reports dsInactive, so its links behave as if the data set were closed.
  enabled_ = Value;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSource::State() const { return state_; }

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    const TDataSetState state = enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
    if (state == state_) return;
    const TDataSetState prior = state_;
    // Stored before the links are told, because they read it back through State().
    state_ = state;
    NotifyLinks(deUpdateState, 0);
    if (ComponentState().Contains(csDestroying)) return;
    if (OnStateChange) OnStateChange(this);
    if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
    return;
  }
  if (state_ == dsInactive) return;
  NotifyLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // Info carries a field only for deFieldChange; a null field tells the handler that the whole
      // record may differ.
      if (OnDataChange) OnDataChange(this, Event == deFieldChange ? reinterpret_cast<TField*>(Info) : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

// Links of other data sets hear of a change before the controls do.
void TDataSource::NotifyLinks(TDataEvent Event, std::intptr_t Info) {
  // The list is copied anew for each pass, so a link attached during the first can still be
  // reached in the second. A link that has detached meanwhile is not told.
  for (bool visual : {false, true}) {
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
      if (link->VisualControl() == visual && std::find(links_.begin(), links_.end(), link) != links_.end())
        link->DataEvent(Event, Info);
  }
}

// ---- TDataLink ----

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // Only unhooks, without UpdateState, so no ActiveChanged or EditingChanged call comes during
  // destruction.
  if (dataSource_) std::erase(dataSource_->links_, this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (dataSource_ == Value) return;
  if (dataSource_) std::erase(dataSource_->links_, this);
  dataSource_ = Value;
  if (dataSource_) dataSource_->links_.push_back(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

int TDataLink::ActiveRecord() const {
  if (!active_) return 0;
  UpdateWindow();
  // Counted from the top of the link's window, not from the start of the data.
  return DataSet()->ActivePosition() - firstRecord_;
}

void TDataLink::SetActiveRecord(int Value) {
  if (!active_) return;
  UpdateWindow();
  DataSet()->SetActivePosition(firstRecord_ + Value);
}

void TDataLink::SetBufferCount(int Value) {
  // A window has at least one row, which the limits in UpdateWindow depend on.
  bufferCount_ = std::max(1, Value);
  if (active_) UpdateWindow();
}

int TDataLink::RecordCount() const {
  if (!active_) return 0;
  UpdateWindow();
  return std::clamp(DataSet()->PositionCount() - firstRecord_, 0, bufferCount_);
}

// Keeps the window over the cursor, moving it as little as possible; answers how far it moved
// (forward positive).
int TDataLink::UpdateWindow() const {
  TDataSet* dataSet = DataSet();
  if (!active_ || !dataSet) return 0;
  const int cursor = std::max(dataSet->CursorPosition(), 0);
  // These are the lowest and highest top rows that show the cursor without needless blank lines.
  // With 5 rows of 20 and the top at 0, a cursor at 7 gives limits 3 and 7, so the top moves to 3.
  // Going back to cursor 1 gives 0 and 1, so it moves by -2.
  const int low = std::max(0, cursor - bufferCount_ + 1);
  const int high = std::max(0, std::min(cursor, dataSet->PositionCount() - bufferCount_));
  const int prior = firstRecord_;
  // The inner max keeps the limits in order, as std::clamp requires, even if the cursor is past
  // the last position.
  firstRecord_ = std::clamp(firstRecord_, low, std::max(low, high));
  return firstRecord_ - prior;
}

bool TDataLink::Edit() {
  TDataSet* dataSet = DataSet();
  if (!readOnly_ && dataSource_ && dataSource_->State() == dsBrowse && dataSet) dataSet->Edit();
  // Not a result of the call above but the state as the link last heard it, so it is also true
  // when an edit was already under way.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While set, field changes caused by UpdateData do not come back as RecordChanged. It must be
  // reset on an error too, or the link would stay deaf to later changes.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

// By default layout changes and scrolling end up here and then in RecordChanged with a null field,
// meaning the whole record. A link that handles only RecordChanged still hears of them all.
void TDataLink::DataSetChanged() { RecordChanged(nullptr); }

void TDataLink::DataSetScrolled(int) { DataSetChanged(); }

void TDataLink::FocusControl(TField*&) {}

void TDataLink::LayoutChanged() { DataSetChanged(); }

void TDataLink::RecordChanged(TField*) {}

void TDataLink::UpdateState() {
  const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
  const bool active = state != dsInactive;
  if (active != active_) {
    active_ = active;
    // The window starts afresh before ActiveChanged runs, so handlers there see valid rows.
    firstRecord_ = 0;
    if (active_) UpdateWindow();
    ActiveChanged();
  }
  const bool editing = state == dsEdit || state == dsInsert;
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
  // Handled before the test for active_, because this event is what makes an inactive link active.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
      // The window moves first, so that DataSetChanged already works with the new rows.
      UpdateWindow();
      DataSetChanged();
      break;
    case deDataSetScroll:
      // Passes how far the window moved, which is 0 when the cursor stayed within the visible
      // rows, not how far the cursor went.
      DataSetScrolled(UpdateWindow());
      break;
    case deLayoutChange:
      UpdateWindow();
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      // Info is the address of a field pointer, handed on by reference so that the link can change
      // the sender's pointer.
      FocusControl(*reinterpret_cast<TField**>(Info));
      break;
    default:
      break;
  }
}

}  // namespace qel
