#pragma once
// The database that the data-set cases run on. This program links a fresh SQLite file in the
// test's folder; the PostgreSQL program links the same cases with a fresh database on the tests'
// server instead.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/SqlExpr.h"

namespace qel::testing {

class TestDatabase {
 public:
  virtual ~TestDatabase() = default;
  // Sets the driver and the parameters that reach this database.
  virtual void Connect(TSqlConnection& Connection) = 0;
  // Runs one statement that sets up what a case needs (tables, rows).
  virtual void Exec(TSqlConnection& Connection, const QString& Statement) = 0;
  // What the database's own command-line client reads (sqlite3, psql), beside the data sets:
  // a row a line, the columns parted by '|', NULL as nothing.
  virtual QString ReadBack(const QString& Select) = 0;
  // Holder takes a lock that keeps Waiter from writing Table, and Waiter gives up at once
  // instead of waiting; Holder's COMMIT lets go.
  virtual void Lock(TSqlConnection& Holder, TSqlConnection& Waiter, const QString& Table) = 0;
};

std::unique_ptr<TestDatabase> MakeTestDatabase(const QTemporaryDir& Folder);

}  // namespace qel::testing
