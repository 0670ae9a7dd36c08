/*
 * Gives the data-set tests a SQLite database in a file of the test's folder. Connections and the
 * sqlite3 client share one path, so what is read back is what was committed to the file.
 */
#include <QProcess>

#include "tests/platform/data/TestDatabase.h"

namespace qel::testing {

namespace {

class SqliteTestDatabase : public TestDatabase {
 public:
  explicit SqliteTestDatabase(const QTemporaryDir& Folder) : file_(Folder.filePath(QStringLiteral("test.sqlite"))) {}
  void Connect(TSqlConnection& Connection) override { Connection.SetDatabaseName(file_); }
  void Exec(TSqlConnection& Connection, const QString& Statement) override { Connection.ExecuteDirect(Statement); }
  QString ReadBack(const QString& Select) override {
    QProcess sqlite;
    // The statement travels as one argument without a shell, so its quotes need no escaping.
    sqlite.start(QStringLiteral("sqlite3"), {file_, Select});
    sqlite.waitForFinished();
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
  }
  // SQLite locks the whole file.
  void Lock(TSqlConnection& Holder, TSqlConnection& Waiter, const QString&) override {
    Waiter.ExecuteDirect(QStringLiteral("PRAGMA busy_timeout = 0"));
    // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write.
    Holder.ExecuteDirect(QStringLiteral("BEGIN IMMEDIATE"));
  }

 private:
  QString file_;
};

}  // namespace

std::unique_ptr<TestDatabase> MakeTestDatabase(const QTemporaryDir& Folder) {
  return std::make_unique<SqliteTestDatabase>(Folder);
}

}  // namespace qel::testing
