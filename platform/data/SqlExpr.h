#pragma once
// Data sets over SQL databases.
//
// TSqlConnection opens one database: an SQLite file (driver "QSQLITE", the default: the file
// name in DatabaseName is all it needs) or a PostgreSQL server ("QPSQL": HostName, a socket
// folder or a host, Port, DatabaseName, UserName, Password). A connection lost between two
// operations is opened again by the next one.
//
// TSqlDataSet reads a table (CommandType ctTable, CommandText the table's name) or the rows of
// a query (ctQuery, CommandText the SELECT). A table whose records are named by an integer key
// (an integer primary key, else SQLite's rowid) can be edited; a query is read-only. A table's
// name is one name, whatever it holds ("a.b" is no schema and table); a query may end in
// semicolons and comments.
//
// Fetching: opening does not count the records; it finds the first block of them, and more are
// found as positions past them are asked for (FindRecords, moving on), a block at a time, or
// all at once when they are counted (RecordCount, Last, Append). Their keys (8 bytes a record)
// come in key order a block at a time as positions are read, and all at once when the data set
// first inserts or deletes a record, or changes a key. The other values come when read, a page
// of neighbouring records at a time, kept in a cache of bounded size; BLOB and memo values come
// one at a time, only when read. A query's rows are found and read by one statement that reads
// on, so that reading all of them takes one pass: it stays open from the first row read until
// the last one has been read or the data set closes or refreshes (on SQLite it holds the
// database's read lock meanwhile), and is opened afresh at a row before the one it stands at. Changing the active record only changes which record reads
// address. Records another connection adds or deletes after opening may shift, by their
// number, the records whose keys are read after the change; past the records known there is
// nothing (empty records at the end when records went away). Refresh reads afresh, knowing as
// many records as it knew before.
//
// Declared column types choose the field class: INT/INTEGER TIntegerField, SMALLINT
// TSmallintField, BIGINT TLargeintField, BOOL/BOOLEAN TBooleanField, REAL/FLOAT/DOUBLE
// TFloatField, MONEY/CURRENCY TCurrencyField, NUMERIC/DECIMAL TBCDField, DATE TDateField, TIME
// TTimeField, DATETIME/TIMESTAMP TDateTimeField, MEMO/CLOB TMemoField, BLOB/BYTEA TBlobField,
// IMAGE/GRAPHIC TGraphicField, anything else (TEXT, VARCHAR, CHAR, none) TWideStringField.
// SQLite keeps dates as ISO texts ("2024-03-01", "08:30:00", "2024-03-01 08:30:00").
// PostgreSQL declares the kinds it has no type for through domains of those names
// (CREATE DOMAIN image AS bytea; CREATE DOMAIN memo AS text).
#include <QString>
#include <memory>
#include <vector>

#include "platform/data/DB.h"

namespace qel {

class TSqlDataSet;

class TSqlConnection : public TComponent {
 public:
  explicit TSqlConnection(TComponent* AOwner);
  ~TSqlConnection() override;

  const QString& DriverName() const { return driverName_; }
  void SetDriverName(const QString& Value);
  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& Value);
  const QString& HostName() const { return hostName_; }
  void SetHostName(const QString& Value);
  int Port() const { return port_; }
  void SetPort(int Value);
  const QString& UserName() const { return userName_; }
  void SetUserName(const QString& Value);
  const QString& Password() const { return password_; }
  void SetPassword(const QString& Value);

  bool Connected() const;
  // Raises EDatabaseError with the driver's message when the database cannot be opened.
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  // Closes the data sets of the connection first.
  void Close() { SetConnected(false); }

  // Runs one statement that returns no rows; answers the rows it changed. Raises
  // EDatabaseError with the database's message on failure.
  int ExecuteDirect(const QString& SQL);
  // A name (of a table, a column) as a statement writes it: in double quotes, each double quote
  // inside doubled, for SQLite and PostgreSQL alike.
  static QString QuoteName(const QString& Name);

  // The name under which the connection is registered with the SQL layer (unique per object).
  const QString& ConnectionName() const { return connectionName_; }
  // Opens the database when it is closed, also after it was lost.
  void CheckConnected();
  // After a failed statement: when the database no longer answers, it is closed, so that
  // CheckConnected opens it again.
  void CheckLost();

 private:
  friend class TSqlDataSet;
  void CheckInactive() const;
  void RegisterDataSet(TSqlDataSet* DataSet);
  void UnregisterDataSet(TSqlDataSet* DataSet);

  QString driverName_ = QStringLiteral("QSQLITE");
  QString databaseName_;
  QString hostName_;
  int port_ = -1;
  QString userName_;
  QString password_;
  QString connectionName_;
  std::vector<TSqlDataSet*> dataSets_;
};

enum TSQLCommandType { ctQuery, ctTable };

class TSqlDataSet : public TDataSet {
 public:
  explicit TSqlDataSet(TComponent* AOwner);
  ~TSqlDataSet() override;

  TSqlConnection* SQLConnection() const { return connection_; }
  void SetSQLConnection(TSqlConnection* Value);
  TSQLCommandType CommandType() const { return commandType_; }
  void SetCommandType(TSQLCommandType Value);
  const QString& CommandText() const { return commandText_; }
  void SetCommandText(const QString& Value);
  // Forward only: moving back (Prior, First after moving, MoveBy < 0) raises EDatabaseError.
  bool UniDirectional() const { return uniDirectional_; }
  void SetUniDirectional(bool Value);

  bool CanModify() const override;
  bool IsUniDirectional() const override { return uniDirectional_; }
  Variant Lookup(const QString& KeyFields, const Variant& KeyValues, const QString& ResultField) override;

  // The records whose values are held in the cache now (for tests and benchmarks), and the
  // cache's bound.
  int CachedRecordCount() const;
  static constexpr int PageSize = 64;
  static constexpr int CacheLimit = 64 * PageSize;

 protected:
  TKnownRecords InternalOpen() override;
  void InternalClose() override;
  TKnownRecords InternalRefresh(int Wanted) override;
  TKnownRecords InternalFindRecords(int Wanted) override;
  Variant ReadValue(int StoredIndex, const TField* Field) override;
  void InternalPost(int StoredIndex, bool Inserting, const std::vector<Variant>& Values,
                    const std::vector<bool>& Assigned) override;
  void InternalDelete(int StoredIndex) override;
  TBookmarkStr BookmarkOf(int StoredIndex) override;
  int StoredIndexOf(const TBookmarkStr& Bookmark) override;
  void Resync() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TCursor;  // the QtSql side: statements, keys and the value cache
  void CheckInactive() const;

  TSqlConnection* connection_ = nullptr;
  TSQLCommandType commandType_ = ctTable;
  QString commandText_;
  bool uniDirectional_ = false;
  std::unique_ptr<TCursor> cursor_;
};

}  // namespace qel
