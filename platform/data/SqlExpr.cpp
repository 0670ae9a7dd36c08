#include "platform/data/SqlExpr.h"

namespace qel {

namespace {
[[noreturn]] void NotBuilt() { DatabaseError(QStringLiteral("not built yet")); }
}  // namespace

class TSqlDataSet::TCursor {};

TSqlConnection::TSqlConnection(TComponent* AOwner) : TComponent(AOwner) {}
TSqlConnection::~TSqlConnection() = default;
void TSqlConnection::SetDriverName(const QString& Value) { driverName_ = Value; }
void TSqlConnection::SetDatabaseName(const QString& Value) { databaseName_ = Value; }
void TSqlConnection::SetHostName(const QString& Value) { hostName_ = Value; }
void TSqlConnection::SetPort(int Value) { port_ = Value; }
void TSqlConnection::SetUserName(const QString& Value) { userName_ = Value; }
void TSqlConnection::SetPassword(const QString& Value) { password_ = Value; }
bool TSqlConnection::Connected() const { return false; }
void TSqlConnection::SetConnected(bool) { NotBuilt(); }
int TSqlConnection::ExecuteDirect(const QString&) { NotBuilt(); }
QString TSqlConnection::QuoteName(const QString& Name) const { return Name; }
void TSqlConnection::CheckConnected() { NotBuilt(); }
void TSqlConnection::CheckLost() {}
void TSqlConnection::CheckInactive() const {}
void TSqlConnection::RegisterDataSet(TSqlDataSet*) {}
void TSqlConnection::UnregisterDataSet(TSqlDataSet*) {}

TSqlDataSet::TSqlDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
TSqlDataSet::~TSqlDataSet() = default;
void TSqlDataSet::SetSQLConnection(TSqlConnection* Value) { connection_ = Value; }
void TSqlDataSet::SetCommandType(TSQLCommandType Value) { commandType_ = Value; }
void TSqlDataSet::SetCommandText(const QString& Value) { commandText_ = Value; }
void TSqlDataSet::SetUniDirectional(bool Value) { uniDirectional_ = Value; }
bool TSqlDataSet::CanModify() const { return false; }
Variant TSqlDataSet::Lookup(const QString&, const Variant&, const QString&) { NotBuilt(); }
int TSqlDataSet::CachedRecordCount() const { return 0; }
int TSqlDataSet::InternalOpen() { NotBuilt(); }
void TSqlDataSet::InternalClose() {}
int TSqlDataSet::InternalRefresh() { NotBuilt(); }
Variant TSqlDataSet::ReadValue(int, const TField*) { NotBuilt(); }
void TSqlDataSet::InternalPost(int, bool, const std::vector<Variant>&, const std::vector<bool>&) { NotBuilt(); }
void TSqlDataSet::InternalDelete(int) { NotBuilt(); }
TBookmarkStr TSqlDataSet::BookmarkOf(int) { NotBuilt(); }
int TSqlDataSet::StoredIndexOf(const TBookmarkStr&) { NotBuilt(); }
void TSqlDataSet::Resync() {}
void TSqlDataSet::Notification(TComponent* AComponent, TOperation Operation) { TDataSet::Notification(AComponent, Operation); }
void TSqlDataSet::CheckInactive() const {}

}  // namespace qel
