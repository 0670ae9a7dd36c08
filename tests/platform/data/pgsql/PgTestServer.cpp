/*
 * Reads the address of the tests' PostgreSQL server from a file of key=value lines and gives each
 * scratch object a database of its own there. RequirePgServer yields the address or ends the
 * program, so PgScratchDatabase's constructor goes on only with a server to talk to. It creates
 * the database over an admin connection that stays in Qt's registry under its name until the
 * destructor drops the database through it.
 */
#include "PgTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qel::testing {

namespace {

// The first '=' splits a line, so "a=b=c" gives "a" the value "b=c". Lines without '=' or with
// nothing before it are skipped, and a repeated key keeps its last value.
QHash<QString, QString> ReadKeyValues(QFile& file) {
  QHash<QString, QString> values;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals > 0) values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
  }
  return values;
}

[[noreturn]] void Fail(const QString& what, const QSqlError& error) {
  throw std::runtime_error((what + ": " + error.text()).toStdString());
}

QSqlDatabase OpenConnection(const QString& connectionName, const PgServerAddress& server,
                            const QString& database, bool overLoopback) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connectionName);
  db.setHostName(overLoopback ? server.host : server.socketDir);
  db.setPort(server.port);
  db.setUserName(server.user);
  db.setDatabaseName(database);
  if (!db.open()) Fail("cannot connect to " + database, db.lastError());
  return db;
}

void Execute(const QString& connectionName, const QString& sql) {
  QSqlQuery query(QSqlDatabase::database(connectionName));
  if (!query.exec(sql)) Fail(sql, query.lastError());
}

}  // namespace

PgServerAddress RequirePgServer() {
  QFile file(QStringLiteral(QEL_PGSQL_SERVER_FILE));
  if (!file.open(QIODevice::ReadOnly)) {
    std::printf("Skipped: no PostgreSQL server runs for the tests (%s is missing): its binaries are not "
                "installed, or the program runs outside ctest, which starts the server.\n",
                qPrintable(file.fileName()));
    std::fflush(stdout);
    std::exit(77);
  }
  const QHash<QString, QString> values = ReadKeyValues(file);
  // A missing port, or one that is no number, becomes 0 and fails the check below.
  PgServerAddress server{values.value("socket"), values.value("host"), values.value("port").toInt(),
                         values.value("user")};
  if (server.socketDir.isEmpty() || server.port <= 0) {
    throw std::runtime_error(file.fileName().toStdString() + " names no server address");
  }
  return server;
}

PgScratchDatabase::PgScratchDatabase() : server_(RequirePgServer()) {
  // Test programs run side by side against the one server: the process id keeps them apart.
  static std::atomic<int> counter{0};
  // The counter separates several databases of one process: the first is "qel_test_<pid>_1". The
  // name has only lower-case letters, digits and underscores, so the SQL can use it unquoted.
  name_ = QString("qel_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
  adminConnection_ = name_ + "_admin";
  // PostgreSQL can't drop a database from a connection to that same database, so this one goes to
  // "postgres".
  OpenConnection(adminConnection_, server_, "postgres", false);
  Execute(adminConnection_, "CREATE DATABASE " + name_);
}

PgScratchDatabase::~PgScratchDatabase() {
  // FORCE ends the connections that a test left open, or that a failed test never closed.
  QSqlQuery(QSqlDatabase::database(adminConnection_)).exec("DROP DATABASE " + name_ + " WITH (FORCE)");
  // The query above was a temporary that ended with its statement, so no query still uses the
  // connection when it is removed.
  QSqlDatabase::removeDatabase(adminConnection_);
}

void PgScratchDatabase::Connect(const QString& connectionName, bool overLoopback) const {
  OpenConnection(connectionName, server_, name_, overLoopback);
}

}  // namespace qel::testing
