// The tests' own PostgreSQL server (tests/pgsql-server.sh, which ctest starts before the tests
// that need it and stops after them): where it listens, and a database of their own per test.
#pragma once

#include <QString>

namespace qel::testing {

struct PgServerAddress {
  QString socketDir;  // the folder of its Unix socket: a host name that starts with '/'
  QString host;       // its loopback address
  int port = 0;
  QString user;
};

// The address that the server fixture wrote down. When no server runs (its binaries are missing,
// or the program runs outside ctest), it says why and ends the program with 77, which ctest
// counts as skipped.
PgServerAddress RequirePgServer();

// An empty database made for one test and dropped after it, whatever connections are still open.
class PgScratchDatabase {
 public:
  PgScratchDatabase();
  ~PgScratchDatabase();
  PgScratchDatabase(const PgScratchDatabase&) = delete;
  PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

  const PgServerAddress& Server() const { return server_; }
  const QString& Name() const { return name_; }
  // Opens a QSqlDatabase connection of that name to this database, through the socket or over
  // the loopback address; it throws when the connection fails.
  void Connect(const QString& connectionName, bool overLoopback = false) const;

 private:
  PgServerAddress server_;
  QString name_;
  QString adminConnection_;
};

}  // namespace qel::testing
