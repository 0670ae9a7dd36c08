// The data-set cases on a fresh database of the tests' PostgreSQL server. The cases set their
// tables up in SQLite's words; the few that PostgreSQL says otherwise are translated here, and
// the database has the declared kinds (domains) and the functions the cases read back with.
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include "PgTestServer.h"
#include "tests/platform/data/TestDatabase.h"

namespace qel::testing {

namespace {

// Column kinds that PostgreSQL has no type for are declared through domains of that name, so
// the declared name still tells the data set the field class; "number" takes any text in SQLite,
// here an integer: a text that is none fails the post as a wrong type.
const char* const kPreparation[] = {
    "CREATE DOMAIN blob AS bytea",
    "CREATE DOMAIN image AS bytea",
    "CREATE DOMAIN memo AS text",
    "CREATE DOMAIN number AS integer",
    "CREATE FUNCTION ifnull(integer, text) RETURNS text LANGUAGE sql AS 'SELECT coalesce($1::text, $2)'",
    "CREATE FUNCTION hex(bytea) RETURNS text LANGUAGE sql AS 'SELECT upper(encode($1, ''hex''))'",
};

struct Phrase {
  QRegularExpression Sqlite;
  QString Postgres;
};

const std::vector<Phrase>& Phrases() {
  static const std::vector<Phrase> phrases = [] {
    const auto phrase = [](const char* sqlite, const char* postgres) {
      return Phrase{QRegularExpression(QString::fromUtf8(sqlite), QRegularExpression::CaseInsensitiveOption),
                    QString::fromUtf8(postgres)};
    };
    return std::vector<Phrase>{
        // A key that the database numbers when an insert leaves it out.
        phrase(R"(\bINTEGER PRIMARY KEY\b)", "serial PRIMARY KEY"),
        phrase(R"(\bX'([0-9A-F]*)')", R"('\x\1'::bytea)"),
        phrase(R"(\bchar\()", "chr("),
        phrase(R"(\bNUMBER CHECK \(typeof\(\w+\) IN \('integer', 'null'\)\))", "number"),
        phrase(R"(\s+WITHOUT ROWID\b)", ""),
    };
  }();
  return phrases;
}

// SQLite numbers a new key past the largest one; a serial column's sequence knows nothing of the
// keys that the set-up inserted, so it is moved past them.
const char* const kSequencesPastKeys = R"(DO $$
DECLARE c record;
BEGIN
  FOR c IN SELECT table_name, column_name FROM information_schema.columns
           WHERE table_schema = current_schema() AND column_default LIKE 'nextval(%' LOOP
    EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                   quote_ident(c.table_name), c.column_name, c.column_name, c.table_name);
  END LOOP;
END $$)";

class PgTestDatabase : public TestDatabase {
 public:
  PgTestDatabase() {
    const QString name = scratch_.Name() + QStringLiteral("_preparation");
    scratch_.Connect(name);
    {
      QSqlQuery query(QSqlDatabase::database(name));
      for (const char* statement : kPreparation) {
        if (!query.exec(QString::fromUtf8(statement))) {
          throw std::runtime_error(statement + (": " + query.lastError().text().toStdString()));
        }
      }
    }
    QSqlDatabase::removeDatabase(name);
  }

  void Connect(TSqlConnection& Connection) override {
    const PgServerAddress& server = scratch_.Server();
    Connection.SetDriverName(QStringLiteral("QPSQL"));
    Connection.SetHostName(server.socketDir);
    Connection.SetPort(server.port);
    Connection.SetUserName(server.user);
    Connection.SetDatabaseName(scratch_.Name());
  }

  void Exec(TSqlConnection& Connection, const QString& Statement) override {
    QString statement = Statement;
    for (const Phrase& phrase : Phrases()) statement.replace(phrase.Sqlite, phrase.Postgres);
    Connection.ExecuteDirect(statement);
    Connection.ExecuteDirect(QString::fromUtf8(kSequencesPastKeys));
  }

  QString ReadBack(const QString& Select) override {
    const PgServerAddress& server = scratch_.Server();
    QProcess psql;
    psql.start(QStringLiteral("psql"), {u"--no-psqlrc"_qs, u"--no-align"_qs, u"--tuples-only"_qs, u"--field-separator=|"_qs,
                                        u"--host"_qs, server.socketDir, u"--port"_qs, QString::number(server.port),
                                        u"--username"_qs, server.user, u"--dbname"_qs, scratch_.Name(),
                                        u"--command"_qs, Select});
    psql.waitForFinished();
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
  }
  void Lock(TSqlConnection& Holder, TSqlConnection& Waiter, const QString& Table) override {
    Waiter.ExecuteDirect(QStringLiteral("SET lock_timeout = '100ms'"));
    Holder.ExecuteDirect(QStringLiteral("BEGIN"));
    Holder.ExecuteDirect(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(TSqlConnection::QuoteName(Table)));
  }

 private:
  PgScratchDatabase scratch_;
};

}  // namespace

std::unique_ptr<TestDatabase> MakeTestDatabase(const QTemporaryDir&) { return std::make_unique<PgTestDatabase>(); }

}  // namespace qel::testing
