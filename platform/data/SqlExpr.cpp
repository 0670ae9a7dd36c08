#include "platform/data/SqlExpr.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/core/SysUtils.h"

namespace qel {

namespace {

QString ErrorText(const QSqlError& Error) {
  const QString text = Error.databaseText().trimmed();
  return text.isEmpty() ? Error.text().trimmed() : text;
}

bool IsLazy(TFieldType Type) { return Type == ftBlob || Type == ftMemo || Type == ftGraphic || Type == ftFmtMemo; }

bool IsSqlite(const QSqlDatabase& Db) { return Db.driverName() == QLatin1String("QSQLITE"); }

// The field class for a declared column type.
TFieldType TypeOfDeclared(const QString& Declared) {
  const QString t = Declared.toUpper();
  const auto has = [&t](const char* word) { return t.contains(QLatin1String(word)); };
  if (has("INTERVAL")) return ftWideString;
  if (has("BIGINT") || has("INT8")) return ftLargeint;
  if (has("SMALLINT") || has("TINYINT") || has("INT2")) return ftSmallint;
  if (has("INT")) return ftInteger;
  if (has("BOOL") || t == QLatin1String("BIT")) return ftBoolean;
  if (has("MONEY") || has("CURRENCY")) return ftCurrency;
  if (has("NUMERIC") || has("DECIMAL")) return ftBCD;
  if (has("DOUBLE") || has("REAL") || has("FLOAT")) return ftFloat;
  if (has("TIMESTAMP") || has("DATETIME")) return ftDateTime;
  if (has("DATE")) return ftDate;
  if (has("TIME")) return ftTime;
  if (has("MEMO") || has("CLOB")) return ftMemo;
  if (has("IMAGE") || has("GRAPHIC")) return ftGraphic;
  if (has("BLOB") || has("BYTEA") || has("BINARY")) return ftBlob;
  return ftWideString;
}

// The field class for a column of a query, where only the driver's value type is known.
TFieldType TypeOfMeta(QMetaType Type) {
  switch (Type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Short:
    case QMetaType::UShort: return ftSmallint;
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftWideString;
  }
}

int SizeOfDeclared(const QString& Declared) {
  static const QRegularExpression size(QStringLiteral("\\((\\d+)"));
  const QRegularExpressionMatch match = size.match(Declared);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

std::optional<TDateTime> ReadDateTime(const QString& Text) {
  const QString text = Text.trimmed();
  for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                             "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
    const QDateTime value = QDateTime::fromString(text, QLatin1String(format));
    if (value.isValid()) return QDateTimeToDateTime(value);
  }
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid()) return QDateToDateTime(date);
  for (const char* format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
    const QTime time = QTime::fromString(text, QLatin1String(format));
    if (time.isValid()) return QTimeToDateTime(time);
  }
  return std::nullopt;
}

// A money text as PostgreSQL writes it in the C locale ("-$1,234.50"), as a plain number.
QString MoneyText(QString Text) { return Text.remove(QLatin1Char('$')).remove(QLatin1Char(',')); }

// A database value as the field of that type holds it. A stored text that is no value of that
// type (SQLite keeps what it is given) stays a text, so that it shows as it is.
Variant FromSql(const QVariant& Value, TFieldType Type) {
  if (Value.isNull()) return Variant::Null();
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      bool ok = false;
      const qlonglong value = Value.toLongLong(&ok);
      return ok ? Variant(static_cast<int64_t>(value)) : Variant(Value.toString());
    }
    case ftBoolean: return Value.toBool();
    case ftFloat:
    case ftCurrency: {
      bool ok = false;
      const double value = Type == ftCurrency && Value.typeId() == QMetaType::QString ? MoneyText(Value.toString()).toDouble(&ok)
                                                                                      : Value.toDouble(&ok);
      return ok ? Variant(value) : Variant(Value.toString());
    }
    case ftBCD: {
      if (Value.typeId() != QMetaType::QString) return Currency::FromDouble(Value.toDouble());
      Currency value;
      return TryStrToCurr(Value.toString(), value) ? Variant(value) : Variant(Value.toString());
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (Value.typeId() == QMetaType::QDate) return Variant::FromDateTime(QDateToDateTime(Value.toDate()));
      if (Value.typeId() == QMetaType::QTime) return Variant::FromDateTime(QTimeToDateTime(Value.toTime()));
      if (Value.typeId() == QMetaType::QDateTime) return Variant::FromDateTime(QDateTimeToDateTime(Value.toDateTime()));
      const std::optional<TDateTime> value = ReadDateTime(Value.toString());
      return value ? Variant::FromDateTime(*value) : Variant(Value.toString());
    }
    case ftBlob:
    case ftGraphic: return Variant(AnsiString(Value.toByteArray()));
    case ftMemo:
    case ftFmtMemo:
      return Value.typeId() == QMetaType::QByteArray ? Variant(QString::fromUtf8(Value.toByteArray())) : Variant(Value.toString());
    default: return Value.toString();
  }
}

// A field value as it is bound to a statement. SQLite keeps dates as ISO texts.
QVariant ToSql(const Variant& Value, TFieldType Type, bool Sqlite) {
  if (Value.IsNull() || Value.IsEmpty()) return QVariant();
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return QVariant::fromValue<qlonglong>(Value.ToInt64());
    case ftBoolean: return Value.ToBoolean();
    case ftFloat:
    case ftCurrency: return Value.ToDouble();
    case ftBCD: return CurrToStr(Value.ToCurrency());
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (Value.IsText()) return Value.ToString();
      const TDateTime value = Value.ToDateTime();
      if (Type == ftDate) return Sqlite ? QVariant(DateTimeToQDate(value).toString(Qt::ISODate)) : QVariant(DateTimeToQDate(value));
      if (Type == ftTime) return Sqlite ? QVariant(DateTimeToQTime(value).toString(QStringLiteral("HH:mm:ss"))) : QVariant(DateTimeToQTime(value));
      const QDateTime dateTime = DateTimeToQDateTime(value);
      return Sqlite ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(dateTime);
    }
    case ftBlob:
    case ftGraphic: return Value.VarType() == varString ? Value.ToAnsiString() : Value.ToString().toUtf8();
    default: return Value.ToString();
  }
}

// Where the quoted text (a string, a quoted name; PostgreSQL's dollar quotes) that begins at
// From ends; the text's end when it does not.
qsizetype QuotedEnd(const QString& Sql, qsizetype From, bool Sqlite) {
  const QChar open = Sql[From];
  if (open == u'$') {
    // Not within a name (PostgreSQL's names may hold "$").
    if (From > 0 && (Sql[From - 1].isLetterOrNumber() || Sql[From - 1] == u'_')) return From + 1;
    static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
    const QRegularExpressionMatch match = tag.match(Sql, From, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()) return From + 1;
    const qsizetype close = Sql.indexOf(match.captured(), match.capturedEnd());
    return close < 0 ? Sql.size() : close + match.capturedLength();
  }
  const QChar close = Sqlite && open == u'[' ? QChar(u']') : open;
  for (qsizetype at = From + 1;; at += 2) {
    at = Sql.indexOf(close, at);
    if (at < 0) return Sql.size();
    // A doubled quote stands for itself.
    if (close == u']' || at + 1 >= Sql.size() || Sql[at + 1] != close) return at + 1;
  }
}

// Walks the code of Sql, skipping its comments: Visit(From, To) is called for each character and
// for each quoted text (a string, a quoted name, a dollar-quoted body) as one piece.
template <class Visitor>
void WalkCode(const QString& Sql, bool Sqlite, Visitor Visit) {
  const QString quotes = Sqlite ? QStringLiteral("'\"`[") : QStringLiteral("'\"$");
  for (qsizetype at = 0; at < Sql.size();) {
    const QStringView rest = QStringView(Sql).mid(at);
    if (rest.startsWith(u"--")) {
      at = Sql.indexOf(u'\n', at);
      at = at < 0 ? Sql.size() : at;
    } else if (rest.startsWith(u"/*")) {
      at = Sql.indexOf(QStringLiteral("*/"), at + 2);
      at = at < 0 ? Sql.size() : at + 2;
    } else {
      const qsizetype end = quotes.contains(Sql[at]) ? QuotedEnd(Sql, at, Sqlite) : at + 1;
      Visit(at, end);
      at = end;
    }
  }
}

// A query without what may follow its last word: semicolons, white space and comments. These
// would break the query once it is put inside another statement.
QString QueryBody(const QString& Sql, bool Sqlite) {
  qsizetype end = 0;
  WalkCode(Sql, Sqlite, [&](qsizetype From, qsizetype To) {
    if (!Sql[From].isSpace() && Sql[From] != u';') end = To;
  });
  return Sql.left(end);
}

bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

// The first placeholder in the query's code ("?", ":name", SQLite's "@name" and "$name",
// PostgreSQL's "$1"), or nothing. A data set has no values to put in them; a "::" cast is none.
QString QueryParameter(const QString& Sql, bool Sqlite) {
  QString found;
  WalkCode(Sql, Sqlite, [&](qsizetype From, qsizetype To) {
    if (!found.isEmpty() || To != From + 1) return;
    const QChar c = Sql[From];
    const bool named = To < Sql.size() && IsNameChar(Sql[To]);
    const bool placeholder = c == u'?' || (c == u':' && named && (From == 0 || Sql[From - 1] != u':')) ||
                             (Sqlite && (c == u'@' || c == u'$') && named) || (!Sqlite && c == u'$' && named && Sql[To].isDigit());
    if (!placeholder) return;
    qsizetype end = To;
    while (end < Sql.size() && IsNameChar(Sql[end])) ++end;
    found = Sql.mid(From, end - From);
  });
  return found;
}

std::atomic<int> connectionCounter{0};

}  // namespace

// ---- TSqlConnection ----

TSqlConnection::TSqlConnection(TComponent* AOwner)
    : TComponent(AOwner), connectionName_(QStringLiteral("qel-connection-%1").arg(++connectionCounter)) {}

TSqlConnection::~TSqlConnection() {
  Destroying();
  while (!dataSets_.empty()) {
    dataSets_.back()->Close();
    dataSets_.back()->SetSQLConnection(nullptr);
  }
  if (QSqlDatabase::contains(connectionName_)) {
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
  }
}

void TSqlConnection::CheckInactive() const {
  if (Connected())
    DatabaseError(QStringLiteral("Cannot perform this operation on an open connection"), const_cast<TSqlConnection*>(this));
}

void TSqlConnection::SetDriverName(const QString& Value) {
  CheckInactive();
  driverName_ = Value;
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
}

void TSqlConnection::SetDatabaseName(const QString& Value) {
  CheckInactive();
  databaseName_ = Value;
}

void TSqlConnection::SetHostName(const QString& Value) {
  CheckInactive();
  hostName_ = Value;
}

void TSqlConnection::SetPort(int Value) {
  CheckInactive();
  port_ = Value;
}

void TSqlConnection::SetUserName(const QString& Value) {
  CheckInactive();
  userName_ = Value;
}

void TSqlConnection::SetPassword(const QString& Value) {
  CheckInactive();
  password_ = Value;
}

bool TSqlConnection::Connected() const {
  return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

void TSqlConnection::SetConnected(bool Value) {
  if (Value) {
    CheckConnected();
    return;
  }
  for (TSqlDataSet* dataSet : std::vector<TSqlDataSet*>(dataSets_)) dataSet->Close();
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::database(connectionName_, false).close();
}

void TSqlConnection::CheckConnected() {
  if (!QSqlDatabase::contains(connectionName_)) {
    if (!QSqlDatabase::isDriverAvailable(driverName_))
      DatabaseError(QStringLiteral("Database driver %1 is not available").arg(driverName_), this);
    QSqlDatabase::addDatabase(driverName_, connectionName_);
  }
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (db.isOpen()) return;
  if (databaseName_.isEmpty()) DatabaseError(QStringLiteral("No database name given"), this);
  db.setDatabaseName(databaseName_);
  db.setHostName(hostName_);
  db.setPort(port_);
  db.setUserName(userName_);
  db.setPassword(password_);
  // PostgreSQL's NUMERIC values come as their texts, not as doubles that lose digits; its money
  // values come as texts in the C locale's form ("-$1,234.50"), whatever the server's locale.
  db.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (driverName_ == QLatin1String("QPSQL")) db.setConnectOptions(QStringLiteral("options=-clc_monetary=C"));
  if (!db.open()) DatabaseError(ErrorText(db.lastError()), this);
}

void TSqlConnection::CheckLost() {
  if (!QSqlDatabase::contains(connectionName_)) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return;
  QSqlQuery probe(db);
  if (!probe.exec(QStringLiteral("SELECT 1"))) db.close();
}

int TSqlConnection::ExecuteDirect(const QString& SQL) {
  CheckConnected();
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  if (!query.exec(SQL)) {
    const QString message = ErrorText(query.lastError());
    CheckLost();
    DatabaseError(message, this);
  }
  return query.numRowsAffected();
}

// Our own rule, not the driver's escaping: that one returns unchanged a name it takes for quoted
// already (one starting or ending with a double quote, or holding "[" and "]"), and such a name
// then re-parses the statement.
QString TSqlConnection::QuoteName(const QString& Name) {
  QString quoted = Name;
  return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void TSqlConnection::RegisterDataSet(TSqlDataSet* DataSet) { dataSets_.push_back(DataSet); }

void TSqlConnection::UnregisterDataSet(TSqlDataSet* DataSet) { std::erase(dataSets_, DataSet); }

// ---- the cursor: keys, statements and the value cache ----

class TSqlDataSet::TCursor {
 public:
  struct Column {
    QString Name;  // quoted
    TFieldType Type = ftUnknown;
    int Slot = -1;  // the place in a cached row; -1 for BLOB and memo columns
  };

  TCursor(TSqlDataSet* Owner, TSqlConnection* Connection) : owner_(Owner), connection_(Connection) {}

  using TKnownRecords = TDataSet::TKnownRecords;
  TKnownRecords Open();
  TKnownRecords Refresh(int Wanted);
  // Finds records until Wanted are known, a block at a time (INT_MAX: counts them all).
  TKnownRecords FindRecords(int Wanted);
  Variant Read(int StoredIndex, const TField* Field);
  void Post(int StoredIndex, bool Inserting, const std::vector<Variant>& Values, const std::vector<bool>& Assigned);
  void Delete(int StoredIndex);
  TBookmarkStr Bookmark(int StoredIndex);
  int IndexOf(const TBookmarkStr& Bookmark);
  Variant Lookup(const QString& KeyField, const Variant& KeyValue, const QString& ResultField);
  void ForgetValues();
  bool Editable() const { return !keyColumn_.isEmpty(); }
  int CachedRecords() const { return static_cast<int>(rows_.size()); }

 private:
  QSqlDatabase Database();
  QSqlQuery Run(const QString& SQL, const QVariantList& Values);
  QSqlQuery TryRun(const QString& SQL, const QVariantList& Values);
  [[noreturn]] void Fail(const QSqlQuery& Query);
  static QString Quote(const QString& Name) { return TSqlConnection::QuoteName(Name); }
  // A column of the table as its catalog tells it.
  struct TableColumn {
    QString Name;
    QString Declared;  // the type as declared; empty where the driver does not tell
    TFieldType Type = ftUnknown;
    bool Required = false;
    bool PrimaryKey = false;
  };
  void NameColumns();
  void ReadQueryColumns(const QString& Body);
  void ReadTableColumns(const QSqlDatabase& Db);
  std::vector<TableColumn> TableColumns(const QSqlDatabase& Db);
  void ChooseKey(const QSqlDatabase& Db, TField* PrimaryKey);
  bool IsSqliteView(const QSqlDatabase& Db);
  TKnownRecords ReadKeys(int Wanted);
  // How many records follow the known ones, up to Limit.
  int CountFollowing(int Limit);
  // The key of a stored record; NoKey when the table no longer has as many records as it had.
  int64_t KeyOf(int StoredIndex);
  void FetchKeyBlock(int Block);
  std::vector<int64_t> ReadKeyRange(const QString& Where, bool Descending, int Count, int Offset, const QVariantList& Values);
  int FetchedIndexOf(int64_t Key) const;
  void ReadAllKeys();
  void FetchPage(int StoredIndex);
  void FetchTablePage(const std::vector<int64_t>& Keys);
  int ReadQueryRows(int First, int Count);
  void OpenReader(int Row);
  void Keep(int64_t Key, std::vector<QVariant> Row);
  // The column a data field reads; null for fields of other kinds.
  const Column* ColumnOf(const TField* Field) const;
  QString Select(const QString& Columns) const;
  QString CachedColumnList() const;
  int64_t NewKey(QSqlQuery& Query, const std::vector<Variant>& Values, const std::vector<bool>& Assigned);

  TSqlDataSet* owner_;
  TSqlConnection* connection_;
  bool table_ = true;
  QString head_;       // what precedes a SELECT on the rows: the query named qel_rows, or nothing
  QString source_;     // the quoted table name, or qel_rows
  QString keyColumn_;  // quoted; empty for a read-only cursor
  const TField* keyField_ = nullptr;  // the field that is the key; null for SQLite's hidden rowid
  std::unordered_map<const TField*, Column> columns_;
  int cachedColumns_ = 0;
  // A table's keys in key order. Opening finds the first records only; their keys are read a
  // block at a time as positions are asked for, found from a neighbouring block when there is
  // one (a seek), else by their offset from the start, or from the end once all are counted.
  // An insert or delete of the data set reads them all (allKeys_), since the records then stand
  // in an order of the data set's own.
  static constexpr int KeyBlockSize = 1024;
  static constexpr int64_t NoKey = std::numeric_limits<int64_t>::min();
  std::unordered_map<int, std::vector<int64_t>> keyBlocks_;
  std::vector<int64_t> keys_;
  bool allKeys_ = false;
  int count_ = 0;          // the records known
  bool counted_ = false;   // whether they are all
  std::unordered_map<int64_t, std::vector<QVariant>> rows_;
  std::deque<int64_t> fetchOrder_;
  // The statement that reads a query's rows on, standing before row readerRow_: reading every
  // row takes one pass, where a statement for each page would step again over all the rows
  // before it. Reading on from further back than ReaderSkip rows opens it afresh there.
  static constexpr int ReaderSkip = KeyBlockSize;
  std::optional<QSqlQuery> reader_;
  int readerRow_ = 0;
  // The one BLOB or memo value read last: painting asks for it again and again.
  struct LazyValue {
    int64_t Key = 0;
    const TField* Field = nullptr;
    Variant Value;
  };
  std::optional<LazyValue> lazy_;
};

QSqlDatabase TSqlDataSet::TCursor::Database() {
  connection_->CheckConnected();
  return QSqlDatabase::database(connection_->ConnectionName(), false);
}

QSqlQuery TSqlDataSet::TCursor::Run(const QString& SQL, const QVariantList& Values) {
  QSqlQuery query = TryRun(SQL, Values);
  // A read that met a connection the server had ended runs once more on a new one: reading
  // changes nothing, and the user browses on. A write fails, and OnPostError decides.
  if (!query.isActive() && (SQL.startsWith(QLatin1String("SELECT ")) || SQL.startsWith(QLatin1String("WITH ")))) {
    connection_->CheckLost();
    if (!connection_->Connected()) query = TryRun(SQL, Values);
  }
  if (!query.isActive()) Fail(query);
  return query;
}

QSqlQuery TSqlDataSet::TCursor::TryRun(const QString& SQL, const QVariantList& Values) {
  QSqlQuery query(Database());
  query.setForwardOnly(true);
  if (query.prepare(SQL)) {
    for (const QVariant& value : Values) query.addBindValue(value);
    query.exec();
  }
  return query;
}

void TSqlDataSet::TCursor::Fail(const QSqlQuery& Query) {
  const QString message = ErrorText(Query.lastError());
  connection_->CheckLost();
  DatabaseError(message, owner_);
}

QString TSqlDataSet::TCursor::Select(const QString& Columns) const {
  return head_ + QStringLiteral("SELECT %1 FROM %2").arg(Columns, source_);
}

TSqlDataSet::TCursor::TKnownRecords TSqlDataSet::TCursor::Open() {
  table_ = owner_->CommandType() == ctTable;
  // A table's name is taken as it is, blanks and all.
  const bool sqlite = connection_->DriverName() == QLatin1String("QSQLITE");
  const QString body = table_ ? owner_->CommandText() : QueryBody(owner_->CommandText(), sqlite);
  if (body.isEmpty()) DatabaseError(QStringLiteral("No SQL statement available"), owner_);
  if (const QString parameter = table_ ? QString() : QueryParameter(body, sqlite); !parameter.isEmpty())
    DatabaseError(QStringLiteral("Query parameter '%1' has no value").arg(parameter), owner_);
  if (table_) {
    source_ = Quote(owner_->CommandText());
    ReadTableColumns(Database());
  } else {
    source_ = QStringLiteral("qel_rows");
    ReadQueryColumns(body);
  }
  NameColumns();
  return ReadKeys(0);
}

// The cursor's columns: a table's by their quoted names, a query's by the names it was given.
void TSqlDataSet::TCursor::NameColumns() {
  int place = 0;  // among the data fields, which come in the columns' order
  for (int i = 0; i < owner_->FieldCount(); ++i) {
    TField* field = owner_->Fields(i);
    if (field->FieldKind() != fkData) continue;
    const bool lazy = IsLazy(field->DataType());
    const QString name = table_ ? Quote(field->FieldName()) : QStringLiteral("qel_%1").arg(place++);
    columns_[field] = {name, field->DataType(), lazy ? -1 : cachedColumns_};
    if (!lazy) ++cachedColumns_;
  }
}

// The query becomes the rows of a WITH clause (the line break ends a comment that its last line
// might hold), whose columns are read by names of our own given by their places (qel_0, qel_1,
// ...): the names the driver tells may differ from the query's own (SQLite's driver drops double
// quotes from them), and two columns may share a name.
void TSqlDataSet::TCursor::ReadQueryColumns(const QString& Body) {
  head_ = QStringLiteral("WITH qel_rows AS (%1\n) ").arg(Body);
  const QSqlRecord record = Run(Select(QStringLiteral("*")) + QStringLiteral(" LIMIT 0"), {}).record();
  QStringList names;
  for (int i = 0; i < record.count(); ++i) {
    owner_->AddField(record.fieldName(i), TypeOfMeta(record.field(i).metaType()));
    names << QStringLiteral("qel_%1").arg(i);
  }
  if (!names.isEmpty()) head_ = QStringLiteral("WITH qel_rows(%1) AS (%2\n) ").arg(names.join(u','), Body);
}

void TSqlDataSet::TCursor::ReadTableColumns(const QSqlDatabase& Db) {
  const std::vector<TableColumn> columns = TableColumns(Db);
  if (columns.empty()) DatabaseError(QStringLiteral("Table '%1' not found").arg(owner_->CommandText()), owner_);
  const bool oneKey = std::count_if(columns.begin(), columns.end(), [](const TableColumn& c) { return c.PrimaryKey; }) == 1;
  TField* primaryKey = nullptr;
  for (const TableColumn& column : columns) {
    TField* field = owner_->AddField(column.Name, column.Type, SizeOfDeclared(column.Declared));
    field->SetRequired(column.Required);
    if (oneKey && column.PrimaryKey) primaryKey = field;
  }
  ChooseKey(Db, primaryKey);
}

// The table's columns in their order. The catalog is asked with the table's name as a value
// (SQLite) or quoted (PostgreSQL), never through a call that parses the name: such calls split
// "a.b" into a schema and a table, and SQLite's drops double quotes from column names.
std::vector<TSqlDataSet::TCursor::TableColumn> TSqlDataSet::TCursor::TableColumns(const QSqlDatabase& Db) {
  std::vector<TableColumn> columns;
  if (IsSqlite(Db) || Db.driverName() == QLatin1String("QPSQL")) {
    // PostgreSQL tells a type as the table was created: with its length ("character
    // varying(20)"), and a column of a domain by the domain's name, which is how a kind it has no
    // type for is declared (CREATE DOMAIN image AS bytea).
    QSqlQuery query = IsSqlite(Db)
        ? Run(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"), {owner_->CommandText()})
        : Run(QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                             "COALESCE(a.attnum = ANY (i.indkey), false) FROM pg_attribute a "
                             "LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                             "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
              {Quote(owner_->CommandText())});
    while (query.next()) {
      const QString declared = query.value(1).toString();
      columns.push_back({query.value(0).toString(), declared, TypeOfDeclared(declared), query.value(2).toBool(), query.value(3).toInt() > 0});
    }
    return columns;
  }
  QSqlQuery probe(Db);
  if (!probe.exec(Select(QStringLiteral("*")) + QStringLiteral(" WHERE 1 = 0"))) return columns;
  const QSqlRecord record = probe.record();
  for (int i = 0; i < record.count(); ++i)
    columns.push_back({record.fieldName(i), {}, TypeOfMeta(record.field(i).metaType()), record.field(i).requiredStatus() == QSqlField::Required, false});
  return columns;
}

// An integer primary key of one column names the records; else SQLite's rowid does, in a table
// that has one. A view has no rowid that names its rows (SQLite answers NULL for each), and none
// is written through it: like a table with neither key, it is read-only, its rows read in order.
void TSqlDataSet::TCursor::ChooseKey(const QSqlDatabase& Db, TField* PrimaryKey) {
  const TFieldType type = PrimaryKey ? PrimaryKey->DataType() : ftUnknown;
  if (type == ftInteger || type == ftSmallint || type == ftLargeint || type == ftAutoInc) {
    keyColumn_ = Quote(PrimaryKey->FieldName());
    keyField_ = PrimaryKey;
    return;
  }
  if (IsSqlite(Db) && !IsSqliteView(Db)) {
    QSqlQuery probe(Db);
    if (probe.exec(Select(QStringLiteral("rowid")) + QStringLiteral(" LIMIT 0"))) keyColumn_ = QStringLiteral("rowid");
  }
}

// Whether the source is a view. The catalog is asked with the name as a value, as for its columns;
// of the schemas that hold the name, the one a statement reads first (temp, then main) counts.
bool TSqlDataSet::TCursor::IsSqliteView(const QSqlDatabase& Db) {
  QSqlQuery kind(Db);
  kind.setForwardOnly(true);
  kind.prepare(QStringLiteral("SELECT type FROM pragma_table_list(?) ORDER BY schema <> 'temp', schema <> 'main' LIMIT 1"));
  kind.addBindValue(owner_->CommandText());
  return kind.exec() && kind.next() && kind.value(0).toString() == QLatin1String("view");
}

// Forgets what was read, and finds the first records again: Wanted of them, at least a block.
TSqlDataSet::TCursor::TKnownRecords TSqlDataSet::TCursor::ReadKeys(int Wanted) {
  ForgetValues();
  keyBlocks_.clear();
  keys_.clear();
  allKeys_ = false;
  if (keyColumn_.isEmpty()) table_ = false;
  count_ = 0;
  counted_ = false;
  return FindRecords(std::max(Wanted, 1));
}

TSqlDataSet::TCursor::TKnownRecords TSqlDataSet::TCursor::FindRecords(int Wanted) {
  if (counted_ || Wanted <= count_) return {count_, counted_};
  const int before = count_;
  if (Wanted == AllRecords) {
    QSqlQuery query = Run(Select(QStringLiteral("COUNT(*)")), {});
    // Records another program deleted since leave empty places at the end: the known ones stay.
    count_ = std::max(count_, query.next() ? query.value(0).toInt() : 0);
    counted_ = true;
  } else {
    const long long blocks = (static_cast<long long>(Wanted) + KeyBlockSize - 1) / KeyBlockSize;
    const int limit = static_cast<int>(std::min<long long>(blocks * KeyBlockSize, AllRecords) - count_);
    const int found = CountFollowing(limit);
    count_ += found;
    counted_ = found < limit;
  }
  // The block that held the last known record may now hold more.
  if (count_ != before && before % KeyBlockSize != 0) keyBlocks_.erase(before / KeyBlockSize);
  return {count_, counted_};
}

// Counts the records after the known ones, up to Limit: past the last known key of a table, past
// as many rows as are known of a query.
int TSqlDataSet::TCursor::CountFollowing(int Limit) {
  if (!table_) return ReadQueryRows(count_, Limit);
  QString rows = QStringLiteral("SELECT 1 FROM ") + source_;
  QVariantList values;
  if (count_ > 0) {
    const int64_t last = KeyOf(count_ - 1);
    if (last == NoKey) return 0;
    rows += QStringLiteral(" WHERE %1 > ?").arg(keyColumn_);
    values << QVariant::fromValue<qlonglong>(last);
  }
  rows += QStringLiteral(" LIMIT ?");
  values << Limit;
  QSqlQuery query = Run(head_ + QStringLiteral("SELECT COUNT(*) FROM (%1) AS qel_known").arg(rows), values);
  return query.next() ? query.value(0).toInt() : 0;
}

int64_t TSqlDataSet::TCursor::KeyOf(int StoredIndex) {
  if (!table_) return StoredIndex;
  if (allKeys_) return keys_[static_cast<size_t>(StoredIndex)];
  const int block = StoredIndex / KeyBlockSize;
  auto found = keyBlocks_.find(block);
  if (found == keyBlocks_.end()) {
    FetchKeyBlock(block);
    found = keyBlocks_.find(block);
  }
  const size_t at = static_cast<size_t>(StoredIndex % KeyBlockSize);
  return at < found->second.size() ? found->second[at] : NoKey;
}

// Reads the keys of a block. A neighbour's last (or first) key finds them by a seek; otherwise
// they are counted off from the nearer end of the table.
void TSqlDataSet::TCursor::FetchKeyBlock(int Block) {
  const int first = Block * KeyBlockSize;
  const int count = std::min(KeyBlockSize, count_ - first);
  const auto before = keyBlocks_.find(Block - 1);
  const auto after = keyBlocks_.find(Block + 1);
  std::vector<int64_t> keys;
  if (before != keyBlocks_.end() && static_cast<int>(before->second.size()) == KeyBlockSize)
    keys = ReadKeyRange(QStringLiteral(" WHERE %1 > ?").arg(keyColumn_), false, count, 0, {QVariant::fromValue<qlonglong>(before->second.back())});
  else if (after != keyBlocks_.end() && !after->second.empty())
    keys = ReadKeyRange(QStringLiteral(" WHERE %1 < ?").arg(keyColumn_), true, count, 0, {QVariant::fromValue<qlonglong>(after->second.front())});
  else if (!counted_ || first <= count_ - first - count)
    keys = ReadKeyRange({}, false, count, first, {});
  else
    keys = ReadKeyRange({}, true, count, count_ - first - count, {});
  keyBlocks_[Block] = std::move(keys);
}

// Count keys in ascending order, read forwards or backwards after skipping Offset of them.
std::vector<int64_t> TSqlDataSet::TCursor::ReadKeyRange(const QString& Where, bool Descending, int Count, int Offset,
                                                        const QVariantList& Values) {
  QVariantList values = Values;
  values << Count << Offset;
  QSqlQuery query = Run(Select(keyColumn_) + Where + QStringLiteral(" ORDER BY %1%2 LIMIT ? OFFSET ?").arg(keyColumn_, Descending ? QStringLiteral(" DESC") : QString()),
                        values);
  std::vector<int64_t> keys;
  keys.reserve(static_cast<size_t>(Count));
  while (query.next()) keys.push_back(query.value(0).toLongLong());
  if (Descending) std::reverse(keys.begin(), keys.end());
  return keys;
}

// Reads every key, keeping the record count the data set knows: positions past the table's
// present end have no key.
void TSqlDataSet::TCursor::ReadAllKeys() {
  if (!table_ || allKeys_) return;
  FindRecords(AllRecords);
  keys_ = ReadKeyRange({}, false, count_, 0, {});
  keys_.resize(static_cast<size_t>(count_), NoKey);
  keyBlocks_.clear();
  allKeys_ = true;
}

// The position of a key among the blocks read so far; -1 when none holds it.
int TSqlDataSet::TCursor::FetchedIndexOf(int64_t Key) const {
  for (const auto& [block, keys] : keyBlocks_) {
    const auto found = std::lower_bound(keys.begin(), keys.end(), Key);
    if (found != keys.end() && *found == Key) return block * KeyBlockSize + static_cast<int>(found - keys.begin());
  }
  return -1;
}

TSqlDataSet::TCursor::TKnownRecords TSqlDataSet::TCursor::Refresh(int Wanted) { return ReadKeys(Wanted); }

void TSqlDataSet::TCursor::ForgetValues() {
  reader_.reset();
  rows_.clear();
  fetchOrder_.clear();
  lazy_.reset();
}

const TSqlDataSet::TCursor::Column* TSqlDataSet::TCursor::ColumnOf(const TField* Field) const {
  const auto found = columns_.find(Field);
  return found == columns_.end() ? nullptr : &found->second;
}

Variant TSqlDataSet::TCursor::Read(int StoredIndex, const TField* Field) {
  const Column* found = ColumnOf(Field);
  if (StoredIndex < 0 || StoredIndex >= count_ || !found) return Variant::Null();
  const Column& column = *found;
  const int64_t key = KeyOf(StoredIndex);
  if (key == NoKey) return Variant::Null();
  if (column.Slot < 0) {
    if (!lazy_ || lazy_->Key != key || lazy_->Field != Field) {
      QSqlQuery query = table_ ? Run(Select(column.Name) + QStringLiteral(" WHERE %1 = ?").arg(keyColumn_), {QVariant::fromValue<qlonglong>(key)})
                               : Run(Select(column.Name) + QStringLiteral(" LIMIT 1 OFFSET ?"), {QVariant::fromValue<qlonglong>(key)});
      lazy_ = LazyValue{key, Field, query.next() ? FromSql(query.value(0), column.Type) : Variant::Null()};
    }
    return lazy_->Value;
  }
  auto row = rows_.find(key);
  if (row == rows_.end()) {
    FetchPage(StoredIndex);
    row = rows_.find(key);
    if (row == rows_.end()) return Variant::Null();
  }
  return FromSql(row->second[static_cast<size_t>(column.Slot)], column.Type);
}

QString TSqlDataSet::TCursor::CachedColumnList() const {
  QStringList names(cachedColumns_);
  for (const auto& [field, column] : columns_)
    if (column.Slot >= 0) names[column.Slot] = column.Name;
  return names.isEmpty() ? QStringLiteral("NULL") : names.join(QStringLiteral(", "));
}

// Reads the page of neighbouring records around StoredIndex that are not cached yet.
void TSqlDataSet::TCursor::FetchPage(int StoredIndex) {
  const int first = StoredIndex / PageSize * PageSize;
  const int end = std::min(first + PageSize, count_);
  if (!table_) {
    ReadQueryRows(first, end - first);
    return;
  }
  std::vector<int64_t> wanted;
  for (int i = first; i < end; ++i)
    if (const int64_t key = KeyOf(i); key != NoKey && !rows_.contains(key)) wanted.push_back(key);
  FetchTablePage(wanted);
}

void TSqlDataSet::TCursor::FetchTablePage(const std::vector<int64_t>& Keys) {
  QStringList marks;
  QVariantList values;
  for (int64_t key : Keys) {
    marks << QStringLiteral("?");
    values << QVariant::fromValue<qlonglong>(key);
  }
  QSqlQuery query = Run(Select(keyColumn_ + QStringLiteral(", ") + CachedColumnList()) +
                            QStringLiteral(" WHERE %1 IN (%2)").arg(keyColumn_, marks.join(QLatin1Char(','))),
                        values);
  while (query.next()) {
    std::vector<QVariant> row;
    row.reserve(static_cast<size_t>(cachedColumns_));
    for (int i = 0; i < cachedColumns_; ++i) row.push_back(query.value(i + 1));
    Keep(query.value(0).toLongLong(), std::move(row));
  }
}

// Reads the rows of the query from First on, Count of them or up to its last, into the cache
// (and the rows the reader steps over on its way there); answers how many there were. The
// reader is opened afresh at First when it stands after it or far before it, and at the row it
// stands before when it was lost: PostgreSQL drops the rows a statement has not given yet when
// its connection runs another one. After the last row it lets go of its statement.
int TSqlDataSet::TCursor::ReadQueryRows(int First, int Count) {
  if (!reader_ || !reader_->isActive() || readerRow_ > First || First - readerRow_ > ReaderSkip) OpenReader(First);
  const long long end = static_cast<long long>(First) + Count;
  int read = 0;
  bool reopened = false;
  while (readerRow_ < end) {
    if (!reader_->next()) {
      if (!reader_->lastError().isValid()) {
        reader_.reset();
        break;
      }
      if (reopened) Fail(*reader_);
      reopened = true;
      OpenReader(readerRow_);
      continue;
    }
    std::vector<QVariant> row;
    row.reserve(static_cast<size_t>(cachedColumns_));
    for (int i = 0; i < cachedColumns_; ++i) row.push_back(reader_->value(i));
    Keep(readerRow_, std::move(row));
    read += readerRow_ >= First ? 1 : 0;
    ++readerRow_;
  }
  return read;
}

void TSqlDataSet::TCursor::OpenReader(int Row) {
  reader_.reset();  // PostgreSQL answers one statement of a connection at a time
  QString rows = Select(CachedColumnList());
  QVariantList values;
  if (Row > 0) {
    // SQLite takes an offset only after a limit, and PostgreSQL no negative limit.
    rows += IsSqlite(Database()) ? QStringLiteral(" LIMIT -1 OFFSET ?") : QStringLiteral(" OFFSET ?");
    values << Row;
  }
  reader_ = Run(rows, values);
  readerRow_ = Row;
}

// Keeps a row, dropping the rows read longest ago beyond the cache's bound.
void TSqlDataSet::TCursor::Keep(int64_t Key, std::vector<QVariant> Row) {
  if (rows_.insert_or_assign(Key, std::move(Row)).second) fetchOrder_.push_back(Key);
  while (static_cast<int>(rows_.size()) > CacheLimit && !fetchOrder_.empty()) {
    rows_.erase(fetchOrder_.front());
    fetchOrder_.pop_front();
  }
}

void TSqlDataSet::TCursor::Post(int StoredIndex, bool Inserting, const std::vector<Variant>& Values,
                                const std::vector<bool>& Assigned) {
  const bool sqlite = IsSqlite(Database());
  QStringList names;
  QVariantList values;
  for (size_t i = 0; i < Assigned.size(); ++i) {
    const Column* column = ColumnOf(owner_->Fields(static_cast<int>(i)));
    if (!Assigned[i] || !column) continue;
    names << column->Name;
    values << ToSql(Values[i], column->Type, sqlite);
  }
  const size_t keyIndex = keyField_ ? static_cast<size_t>(keyField_->Index()) : 0;
  // The record takes a place of the data set's choosing, or its key changes: from now on the
  // data set keeps the order of every key itself.
  if (Inserting || (keyField_ && Assigned[keyIndex])) ReadAllKeys();
  if (Inserting) {
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(source_)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(source_, names.join(QStringLiteral(", ")),
                                             QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // PostgreSQL's last insert id is the last number any sequence gave in the session, perhaps
    // to a row that a trigger inserted elsewhere: there the statement tells the key it wrote.
    const bool returning = !sqlite;
    if (returning) sql += QStringLiteral(" RETURNING ") + keyColumn_;
    QSqlQuery query = Run(sql, values);
    const int64_t key = NewKey(query, Values, Assigned);
    keys_.insert(keys_.begin() + StoredIndex, key);
    ++count_;
    return;
  }
  if (names.isEmpty()) return;
  const int64_t key = KeyOf(StoredIndex);
  for (QString& name : names) name += QStringLiteral(" = ?");
  values << QVariant::fromValue<qlonglong>(key);
  QSqlQuery query = Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(source_, names.join(QStringLiteral(", ")), keyColumn_), values);
  if (query.numRowsAffected() == 0) DatabaseError(QStringLiteral("Record not found or changed by another user"), owner_);
  rows_.erase(key);
  lazy_.reset();
  if (keyField_ && Assigned[keyIndex]) keys_[static_cast<size_t>(StoredIndex)] = Values[keyIndex].ToInt64();
}

int64_t TSqlDataSet::TCursor::NewKey(QSqlQuery& Query, const std::vector<Variant>& Values, const std::vector<bool>& Assigned) {
  const size_t keyIndex = keyField_ ? static_cast<size_t>(keyField_->Index()) : 0;
  if (keyField_ && Assigned[keyIndex]) return Values[keyIndex].ToInt64();
  if (Query.isSelect() && Query.next()) return Query.value(0).toLongLong();
  return Query.lastInsertId().toLongLong();
}

void TSqlDataSet::TCursor::Delete(int StoredIndex) {
  ReadAllKeys();
  const int64_t key = KeyOf(StoredIndex);
  QSqlQuery query = Run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(source_, keyColumn_), {QVariant::fromValue<qlonglong>(key)});
  if (query.numRowsAffected() == 0) DatabaseError(QStringLiteral("Record not found or changed by another user"), owner_);
  keys_.erase(keys_.begin() + StoredIndex);
  --count_;
  rows_.erase(key);
  lazy_.reset();
}

TBookmarkStr TSqlDataSet::TCursor::Bookmark(int StoredIndex) {
  TBookmarkStr mark(sizeof(int64_t), '\0');
  qToLittleEndian<qint64>(KeyOf(StoredIndex), mark.data());
  return mark;
}

// Without the whole key list, a key not among the blocks read stands after as many records as
// have smaller keys; the block read there confirms it.
int TSqlDataSet::TCursor::IndexOf(const TBookmarkStr& Bookmark) {
  if (Bookmark.size() != sizeof(int64_t)) return -1;
  const int64_t key = qFromLittleEndian<qint64>(Bookmark.constData());
  if (!table_) {
    if (key < 0 || key >= AllRecords) return -1;
    FindRecords(static_cast<int>(key) + 1);
    return key < count_ ? static_cast<int>(key) : -1;
  }
  if (allKeys_) {
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    return found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
  }
  if (const int fetched = FetchedIndexOf(key); fetched >= 0) return fetched;
  QSqlQuery query = Run(Select(QStringLiteral("COUNT(*)")) + QStringLiteral(" WHERE %1 < ?").arg(keyColumn_), {QVariant::fromValue<qlonglong>(key)});
  const int index = query.next() ? query.value(0).toInt() : -1;
  if (index >= 0) FindRecords(index + 1);
  return index >= 0 && index < count_ && KeyOf(index) == key ? index : -1;
}

Variant TSqlDataSet::TCursor::Lookup(const QString& KeyField, const Variant& KeyValue, const QString& ResultField) {
  const TField* key = owner_->FieldByName(KeyField);
  const TField* result = owner_->FieldByName(ResultField);
  const Column* keyColumn = ColumnOf(key);
  const Column* resultColumn = ColumnOf(result);
  if (!keyColumn || !resultColumn)
    DatabaseError(QStringLiteral("Field '%1' is no column of the data set").arg((keyColumn ? result : key)->FieldName()), owner_);
  QSqlQuery query = Run(Select(resultColumn->Name) + QStringLiteral(" WHERE %1 = ? LIMIT 1").arg(keyColumn->Name),
                        {ToSql(KeyValue, key->DataType(), IsSqlite(Database()))});
  return query.next() ? FromSql(query.value(0), result->DataType()) : Variant::Null();
}

// ---- TSqlDataSet ----

TSqlDataSet::TSqlDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TSqlDataSet::~TSqlDataSet() {
  Destroying();
  Close();
  SetSQLConnection(nullptr);
}

void TSqlDataSet::CheckInactive() const {
  if (Active()) DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), const_cast<TSqlDataSet*>(this));
}

void TSqlDataSet::SetSQLConnection(TSqlConnection* Value) {
  if (connection_ == Value) return;
  CheckInactive();
  if (connection_) {
    connection_->UnregisterDataSet(this);
    RemoveFreeNotification(connection_);
  }
  connection_ = Value;
  if (connection_) {
    connection_->RegisterDataSet(this);
    FreeNotification(connection_);
  }
}

void TSqlDataSet::SetCommandType(TSQLCommandType Value) {
  CheckInactive();
  commandType_ = Value;
}

void TSqlDataSet::SetCommandText(const QString& Value) {
  CheckInactive();
  commandText_ = Value;
}

void TSqlDataSet::SetUniDirectional(bool Value) {
  CheckInactive();
  uniDirectional_ = Value;
}

bool TSqlDataSet::CanModify() const { return cursor_ && cursor_->Editable(); }

Variant TSqlDataSet::Lookup(const QString& KeyFields, const Variant& KeyValues, const QString& ResultField) {
  CheckActive();
  return cursor_->Lookup(KeyFields, KeyValues, ResultField);
}

int TSqlDataSet::CachedRecordCount() const { return cursor_ ? cursor_->CachedRecords() : 0; }

TDataSet::TKnownRecords TSqlDataSet::InternalOpen() {
  if (!connection_) DatabaseError(QStringLiteral("Missing SQLConnection property"), this);
  cursor_ = std::make_unique<TCursor>(this, connection_);
  try {
    return cursor_->Open();
  } catch (...) {
    cursor_.reset();
    ClearFields();
    throw;
  }
}

void TSqlDataSet::InternalClose() { cursor_.reset(); }

TDataSet::TKnownRecords TSqlDataSet::InternalRefresh(int Wanted) { return cursor_->Refresh(Wanted); }

TDataSet::TKnownRecords TSqlDataSet::InternalFindRecords(int Wanted) { return cursor_->FindRecords(Wanted); }

Variant TSqlDataSet::ReadValue(int StoredIndex, const TField* Field) { return cursor_->Read(StoredIndex, Field); }

void TSqlDataSet::InternalPost(int StoredIndex, bool Inserting, const std::vector<Variant>& Values,
                               const std::vector<bool>& Assigned) {
  cursor_->Post(StoredIndex, Inserting, Values, Assigned);
}

void TSqlDataSet::InternalDelete(int StoredIndex) { cursor_->Delete(StoredIndex); }

TBookmarkStr TSqlDataSet::BookmarkOf(int StoredIndex) { return cursor_->Bookmark(StoredIndex); }

int TSqlDataSet::StoredIndexOf(const TBookmarkStr& Bookmark) { return cursor_->IndexOf(Bookmark); }

void TSqlDataSet::Resync() {
  if (cursor_) cursor_->ForgetValues();
}

void TSqlDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == connection_) {
    Close();
    connection_ = nullptr;
  }
}

}  // namespace qel
