#include "tests/platform/data/TestDatabase.h"

namespace qel::testing {

namespace {

class SqliteTestDatabase : public TestDatabase {
 public:
  explicit SqliteTestDatabase(const QTemporaryDir& Folder) : file_(Folder.filePath(QStringLiteral("test.sqlite"))) {}
  void Connect(TSqlConnection& Connection) override { Connection.SetDatabaseName(file_); }
  void Exec(TSqlConnection& Connection, const QString& Statement) override { Connection.ExecuteDirect(Statement); }

 private:
  QString file_;
};

}  // namespace

std::unique_ptr<TestDatabase> MakeTestDatabase(const QTemporaryDir& Folder) {
  return std::make_unique<SqliteTestDatabase>(Folder);
}

}  // namespace qel::testing
