#pragma once
// The data-access classes the components bind to: data sets with their records and states, data
// sources that pass a data set's events on, and data links through which controls follow a data
// set. Fields are in platform/data/Fields.h; the SQL data sets in platform/data/SqlExpr.h.
//
// Records and positions. A data set's records stand in an order; position 0 is the first. While
// a record is inserted it takes a position of its own (the current one for Insert, the end for
// Append), so there is one position more than RecordCount. The cursor is the current record
// (RecNo - 1). Field reads address the active record, which is the cursor except while a data
// link has switched it (TDataLink::SetActiveRecord) to read another record of its window.
//
// Events reach the data sources and through them the links, unless controls are disabled
// (DisableControls); EnableControls then sends one data-set change. Failures raise
// EDatabaseError (DatabaseError) with the message the user sees.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/data/Fields.h"

namespace qel {

class TDataLink;
class TDataSource;
class TStrings;

QEL_DECLARE_EXCEPTION(EDatabaseError, EQelError)
// The silent exception: an operation given up on purpose (a handler answered daAbort). Callers
// that show errors to the user let it pass without a message.
QEL_DECLARE_EXCEPTION(EAbort, EQelError)

// Raises EDatabaseError; with a component, its name leads the message ("Table1: ...").
[[noreturn]] void DatabaseError(const QString& Message, TComponent* Component = nullptr);
// Raises EAbort.
[[noreturn]] void Abort();

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What the data set tells its data sources and links.
enum TDataEvent {
  deFieldChange,      // Info: the TField* whose value changed
  deRecordChange,     // Info: null (the whole record)
  deDataSetChange,    // records or their order changed
  deDataSetScroll,    // the cursor moved; Info: the distance
  deLayoutChange,     // fields were added, removed or changed their display
  deUpdateRecord,     // the data set is about to take the record's values: links write theirs
  deUpdateState,      // State changed
  deCheckBrowseMode,  // the data set leaves the record: links finish their editing
  deFocusControl,     // Info: TField** to focus
};

// A handler's answer to a failed post or delete.
enum TDataAction { daFail, daAbort, daRetry };

// A bookmark: the bytes that name one record, whatever its position.
using TBookmarkStr = QByteArray;

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
// E is the failure; Action starts as daFail.
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // ---- opening ----
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool Value);
  TDataSetState State() const { return state_; }

  // ---- moving ----
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves the cursor Distance records on (negative: back); answers how far it moved. Eof or
  // Bof becomes true when it was stopped by the end or the start.
  int MoveBy(int Distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  // The stored records; an inserted record not yet posted is not counted. 0 when inactive. A
  // data set that knows only its first records counts them all first.
  int RecordCount() const;
  // The stored records known so far. A data set may know only its first records after opening
  // (an SQL data set does not count a table to open it): moving past them, RecNo or a bookmark
  // beyond them and FindRecords find more; RecordCount, Last and Append find them all.
  int KnownRecordCount() const { return Active() ? recordCount_ : 0; }
  bool AllRecordsKnown() const { return !Active() || allKnown_; }
  // Looks for records until Count of them are known or there are no more; answers the number
  // known. Links hear of the records found with the data set's next change.
  int FindRecords(int Count);
  // 1-based number of the current record; 0 when inactive or empty.
  int RecNo() const;
  void SetRecNo(int Value);
  // The current record's bookmark, empty when there is none. Assigning one moves there;
  // a bookmark of no record raises EDatabaseError "Record not found".
  TBookmarkStr Bookmark() const;
  void SetBookmark(const TBookmarkStr& Value);
  // Re-reads the records from the database; the cursor stays on its record when it still
  // exists. Then AfterRefresh.
  void Refresh();

  // ---- changing ----
  void Edit();
  void Insert();
  void Append();
  // Runs UpdateRecord, the check-browse-mode event and BeforePost, then the internal post,
  // retried or given up under OnPostError; then browse state, a resynchronisation of the links'
  // records (a data-set change) and AfterPost. A failure leaves the state and every value as
  // they were.
  void Post();
  // The same post without the resynchronisation: the links' windows stay as they are.
  void PostWithoutResync();
  void Cancel();
  void Delete();
  // Whether a field of the edited record was assigned since Edit or Insert.
  bool Modified() const { return modified_; }
  // Posts a pending edit or insert (Post), as done before the cursor leaves a record.
  void CheckBrowseMode();
  // Asks the links to write their pending values into the fields (their UpdateData).
  void UpdateRecord();
  virtual bool CanModify() const { return false; }
  virtual bool IsUniDirectional() const { return false; }

  // ---- controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // Recomputes the record windows of the links after one changed its buffer count.
  void UpdateBufferCount();

  // ---- fields ----
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Raises EListError for an index outside 0..FieldCount-1.
  TField* Fields(int Index) const;
  TField* FindField(const QString& FieldName) const;  // case-insensitive; null when absent
  // As FindField; raises EDatabaseError "Field 'X' not found" when absent.
  TField* FieldByName(const QString& FieldName) const;
  void GetFieldNames(TStrings* List) const;
  // The value of ResultField in the first record whose field KeyFields (one field) equals
  // KeyValues; Null when none. The cursor does not move.
  virtual Variant Lookup(const QString& KeyFields, const Variant& KeyValues, const QString& ResultField);

  // ---- events ----
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent AfterRefresh;
  TDataSetErrorEvent OnPostError;
  TDataSetErrorEvent OnDeleteError;

  // ---- for fields and links ----
  // The value of Field in the active record (Null when it has none).
  Variant GetFieldValue(const TField* Field);
  // Writes Field in the record being edited; raises EDatabaseError "Dataset not in edit or
  // insert mode" otherwise.
  void SetFieldValue(TField* Field, const Variant& Value);
  // The position field reads address, and its record count including an insert.
  int ActivePosition() const { return activePos_; }
  void SetActivePosition(int Position);
  int PositionCount() const;
  int CursorPosition() const { return cursorPos_; }
  void DataEvent(TDataEvent Event, std::intptr_t Info);

 protected:
  // ---- what a concrete data set supplies. Stored indexes count the stored records (the
  // inserted record has none). ----
  // The stored records a concrete data set knows: their number, and whether that is all.
  struct TKnownRecords {
    int Count = 0;
    bool All = true;
  };
  // Opens the cursor, creates the fields (AddField) and answers the records known.
  virtual TKnownRecords InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // The Wanted of the two below that asks for every record.
  static constexpr int AllRecords = std::numeric_limits<int>::max();
  // Re-reads the records, knowing at least Wanted of them when there are.
  virtual TKnownRecords InternalRefresh(int Wanted) = 0;
  // Looks for stored records until Wanted are known; a data set that
  // knows all its records at opening needs nothing more.
  virtual TKnownRecords InternalFindRecords(int Wanted);
  // A BLOB's bytes come as an AnsiString (QByteArray) value, a memo's text as a WideString.
  virtual Variant ReadValue(int StoredIndex, const TField* Field) = 0;
  // Stores the edited or inserted record. Values holds one entry per field; Assigned marks the
  // ones written since Edit or Insert. For an insert StoredIndex is where the new record goes
  // (it then has that index); answers nothing, raises EDatabaseError on failure and leaves
  // the data set's records as they were.
  virtual void InternalPost(int StoredIndex, bool Inserting, const std::vector<Variant>& Values,
                            const std::vector<bool>& Assigned) = 0;
  virtual void InternalDelete(int StoredIndex) = 0;
  virtual TBookmarkStr BookmarkOf(int StoredIndex) = 0;
  // -1 when no stored record carries the bookmark.
  virtual int StoredIndexOf(const TBookmarkStr& Bookmark) = 0;
  // Forgets cached values so that the next reads come from the database.
  virtual void Resync() {}

  // Creates a data field of the class for DataType, owned by this data set, and appends it.
  TField* AddField(const QString& FieldName, TFieldType DataType, int Size = 0);
  // Frees the data fields; fields of other kinds stay.
  void ClearFields();
  void CheckActive() const;

 private:
  friend class TDataSource;
  friend class TDataLink;
  friend class TField;
  struct EditBuffer;
  void SetState(TDataSetState Value);
  void CheckCanModify() const;
  void CheckBidirectional() const;
  int StoredIndex(int Position) const;
  void MoveCursorTo(int Position);
  void BeginInsert(int Position);
  void LoadEditBuffer();
  void FreeEditBuffer();
  void RunPost(bool Resynchronise);
  void InternalPostRetried();
  void RunWithErrorHandler(const TDataSetErrorEvent& Handler, const std::function<void()>& Action);
  void Fire(const TDataSetNotifyEvent& Event);
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  void UpdateLinkWindows();
  // FindRecords for the data set's own moves; true when records were found.
  bool KnowRecords(int Count);
  void KnowAllRecords();

  TDataSetState state_ = dsInactive;
  std::vector<TField*> fields_;
  std::vector<TDataSource*> dataSources_;
  int recordCount_ = 0;  // the stored records known
  bool allKnown_ = true;
  int cursorPos_ = -1;
  int activePos_ = -1;
  int insertPos_ = -1;  // the position of the record being inserted, -1 when none
  bool eof_ = true;
  bool bof_ = true;
  bool modified_ = false;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int priorCursor_ = -1;  // the record current before an insert, for Cancel
  std::unique_ptr<EditBuffer> edit_;
};

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

// Passes a data set's events on to the data links that name it.
class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  // The data set's state; dsInactive without an enabled, active data set.
  TDataSetState State() const;

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, std::intptr_t Info);
  void NotifyLinks(TDataEvent Event, std::intptr_t Info);

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

// How a control follows a data set: through a data source, over a window of BufferCount
// records that holds the current one. ActiveRecord counts within the window; assigning it
// switches which record field reads address, without moving the data set.
class TDataLink : public TPersistent {
 public:
  TDataLink();
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const;
  // A data source with an active data set.
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int Value);
  // The records in the window (at most BufferCount).
  int RecordCount() const;
  // Puts the data set into edit state unless it is editing; answers whether it is.
  bool Edit();
  // Asks the link to write its pending value (UpdateData) when it is editing.
  void UpdateRecord();
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  // A link of a visual control (a grid, an edit) rather than of another data set.
  bool VisualControl() const { return visualControl_; }
  void SetVisualControl(bool Value) { visualControl_ = Value; }

 protected:
  // The notifications; each base does what is written beside it.
  virtual void ActiveChanged() {}
  virtual void DataSetChanged();  // RecordChanged(nullptr)
  virtual void DataSetScrolled(int Distance);  // DataSetChanged()
  virtual void EditingChanged() {}
  // Field names the field to focus; an override that focuses it sets Field to nullptr.
  virtual void FocusControl(TField*& Field);
  virtual void LayoutChanged();  // DataSetChanged()
  virtual void RecordChanged(TField* Field);
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}
  int FirstRecord() const { return firstRecord_; }

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent Event, std::intptr_t Info);
  void UpdateState();
  // Keeps the window over the cursor; answers how far it moved (forward positive).
  int UpdateWindow() const;

  TDataSource* dataSource_ = nullptr;
  int bufferCount_ = 1;
  mutable int firstRecord_ = 0;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool visualControl_ = false;
  bool updating_ = false;
};

}  // namespace qel
