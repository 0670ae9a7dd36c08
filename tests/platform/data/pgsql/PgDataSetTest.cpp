// Data sets over PostgreSQL tables where the server differs from SQLite: its own column types,
// the keys it numbers, the tables it can edit, and a connection that the server ends.
#include <QStringList>
#include <functional>

#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

class PgDataSetTest : public DataSetFixture {
 protected:
  // What a server restart, an administrator or a network fault does to the test's connection.
  void EndTheConnectionsOnTheServer() {
    TSqlConnection other(nullptr);
    database->Connect(other);
    other.ExecuteDirect(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"_qs);
  }
};

TEST_F(PgDataSetTest, EachServerTypeChoosesItsFieldClassShowsItsValueAndWritesTypedText) {
  const struct {
    const char* Declared;
    const char* Stored;  // SQL literal
    TFieldType Type;
    QString Display;
    QString Typed;     // assigned to EditText
    QString ReadBack;  // the stored value afterwards, as the server writes it as text
  } cases[] = {
      {"text", "'一二三'", ftWideString, u"一二三"_qs, u"四五"_qs, u"四五"_qs},
      {"varchar(20)", "'abc'", ftWideString, u"abc"_qs, u"xyz"_qs, u"xyz"_qs},
      {"integer", "42", ftInteger, u"42"_qs, u"-7"_qs, u"-7"_qs},
      {"smallint", "12", ftSmallint, u"12"_qs, u"300"_qs, u"300"_qs},
      {"bigint", "5000000000", ftLargeint, u"5000000000"_qs, u"6000000000"_qs, u"6000000000"_qs},
      {"double precision", "1234.5", ftFloat, u"1234.5"_qs, u"0.25"_qs, u"0.25"_qs},
      {"money", "-1234.5", ftCurrency, u"-1234.50"_qs, u"3.1"_qs, u"$3.10"_qs},
      {"numeric(10,2)", "12.25", ftBCD, u"12.25"_qs, u"99.5"_qs, u"99.50"_qs},
      // More digits than a double holds: the value stays exact both ways.
      {"numeric(19,4)", "123456789012345.6789", ftBCD, u"123456789012345.6789"_qs, u"98765432109876.5432"_qs,
       u"98765432109876.5432"_qs},
      {"boolean", "TRUE", ftBoolean, u"True"_qs, u"f"_qs, u"false"_qs},
      {"date", "'2024-03-01'", ftDate, u"2024-03-01"_qs, u"2025-12-31"_qs, u"2025-12-31"_qs},
      {"time", "'08:30:00'", ftTime, u"08:30:00"_qs, u"17:05:09"_qs, u"17:05:09"_qs},
      {"timestamp", "'2024-03-01 08:30:00'", ftDateTime, u"2024-03-01 08:30:00"_qs, u"2024-03-02"_qs,
       u"2024-03-02 00:00:00"_qs},
      {"memo", "'line 1\nline 2'", ftMemo, u"(MEMO)"_qs, u"备注"_qs, u"备注"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Declared);
    Exec({"DROP TABLE IF EXISTS t"});
    Exec({QStringLiteral("CREATE TABLE t (id serial PRIMARY KEY, v %1)").arg(QLatin1String(c.Declared)).toUtf8().constData()});
    Exec({QStringLiteral("INSERT INTO t (v) VALUES (%1)").arg(QString::fromUtf8(c.Stored)).toUtf8().constData()});
    TSqlDataSet* t = OpenDataSet(u"t"_qs);
    TField* v = t->FieldByName(u"v"_qs);
    EXPECT_EQ(v->DataType(), c.Type);
    EXPECT_EQ(v->DisplayText(), c.Display);
    t->Edit();
    v->SetEditText(c.Typed);
    t->Post();
    EXPECT_EQ(Column(u"SELECT v::text FROM t"_qs), std::vector<QString>{c.ReadBack});
    t->Close();
  }
}

// A connection reaches the server through the folder of its socket or over the network; a
// wrong address or name fails with the server's or the driver's own words, and the connection
// stays closed.
TEST_F(PgDataSetTest, TheConnectionsParametersReachTheServerOrFailClearly) {
  Exec({"CREATE TABLE items (id serial PRIMARY KEY, name text)", "INSERT INTO items (name) VALUES ('a')"});
  const struct {
    const char* What;
    std::function<void(TSqlConnection&)> Change;
    const char* Error;  // a part of the message; empty where the connection works
  } cases[] = {
      {"socket folder", [](TSqlConnection&) {}, ""},
      {"loopback", [](TSqlConnection& c) { c.SetHostName(u"127.0.0.1"_qs); }, ""},
      {"no server at the port", [](TSqlConnection& c) { c.SetPort(c.Port() == 1 ? 2 : 1); }, "connect"},
      {"no such database", [](TSqlConnection& c) { c.SetDatabaseName(u"nowhere"_qs); }, "nowhere"},
      {"no such user", [](TSqlConnection& c) { c.SetUserName(u"nobody_here"_qs); }, "nobody_here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TSqlConnection other(nullptr);
    database->Connect(other);
    c.Change(other);
    TSqlDataSet items(nullptr);
    items.SetSQLConnection(&other);
    items.SetCommandText(u"items"_qs);
    if (*c.Error == '\0') {
      items.Open();
      EXPECT_EQ(items.FieldByName(u"name"_qs)->AsString(), u"a"_qs);
      continue;
    }
    try {
      items.Open();
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.Error))) << e.Message().toStdString();
    }
    EXPECT_FALSE(other.Connected());
    EXPECT_FALSE(items.Active());
  }
}

// A table is editable when one integer column is its primary key, whatever its width or however
// it is numbered; a table without one has no other name for its records here.
TEST_F(PgDataSetTest, ATableWithAnIntegerPrimaryKeyIsEditableAndOthersAreReadOnly) {
  const struct {
    const char* Columns;
    bool Editable;
  } cases[] = {
      {"id integer PRIMARY KEY, name text", true},
      {"id bigserial PRIMARY KEY, name text", true},
      {"id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text", true},
      {"id integer, name text", false},
      {"id integer, name text, PRIMARY KEY (id, name)", false},
      {"id numeric PRIMARY KEY, name text", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Columns);
    Exec({"DROP TABLE IF EXISTS t"});
    Exec({QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(c.Columns)).toUtf8().constData(),
          "INSERT INTO t (id, name) OVERRIDING SYSTEM VALUE VALUES (7, 'seven')"});
    TSqlDataSet* t = OpenDataSet(u"t"_qs);
    EXPECT_EQ(t->CanModify(), c.Editable);
    EXPECT_EQ(t->FieldByName(u"name"_qs)->AsString(), u"seven"_qs);
    t->Close();
  }
}

// The key of an appended record is the one the server gave it, even when a trigger numbered a
// row of another table in the same statement.
TEST_F(PgDataSetTest, AnAppendedRecordKeepsTheKeyTheServerGaveIt) {
  Exec({"CREATE TABLE log (id serial PRIMARY KEY, what text)",
        "INSERT INTO log (what) SELECT 'old' FROM generate_series(1, 40)",
        "CREATE TABLE items (id serial PRIMARY KEY, name text)",
        "CREATE FUNCTION log_insert() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN INSERT INTO log (what) VALUES (NEW.name); RETURN NEW; END $$",
        "CREATE TRIGGER items_log AFTER INSERT ON items FOR EACH ROW EXECUTE FUNCTION log_insert()"});
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  for (const QString& name : {u"first"_qs, u"second"_qs}) {
    items->Append();
    items->FieldByName(u"name"_qs)->SetAsString(name);
    items->Post();
    EXPECT_EQ(items->FieldByName(u"name"_qs)->AsString(), name);
    items->Edit();
    items->FieldByName(u"name"_qs)->SetAsString(name + u" edited"_qs);
    items->Post();
  }
  EXPECT_EQ(Column(u"SELECT id || name FROM items ORDER BY id"_qs),
            (std::vector<QString>{u"1first edited"_qs, u"2second edited"_qs}));
  EXPECT_EQ(Column(u"SELECT count(*) FROM log WHERE what LIKE '%edited'"_qs), std::vector<QString>{u"0"_qs});
}

// The server ends the connection: the post that meets the dead connection fails through
// OnPostError and keeps the typed value; the retry connects again and posts it.
TEST_F(PgDataSetTest, APostOnAConnectionTheServerEndedIsRetriedOnANewOne) {
  Exec({"CREATE TABLE items (id serial PRIMARY KEY, name text)", "INSERT INTO items (name) VALUES ('a'), ('b')"});
  TSqlDataSet* items = OpenDataSet(u"items"_qs);
  EXPECT_EQ(items->FieldByName(u"name"_qs)->AsString(), u"a"_qs);

  EndTheConnectionsOnTheServer();

  items->Edit();
  items->FieldByName(u"name"_qs)->SetAsString(u"typed"_qs);
  QStringList messages;
  items->OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction& a) {
    messages << e.Message();
    a = daRetry;
  };
  items->Post();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(items->State(), dsBrowse);
  EXPECT_TRUE(connection->Connected());
  EXPECT_EQ(Column(u"SELECT name FROM items ORDER BY id"_qs), (std::vector<QString>{u"typed"_qs, u"b"_qs}));
}

// Reading changes nothing, so a read that meets a connection the server ended runs again on a
// new one: browsing goes on without an error.
TEST_F(PgDataSetTest, AReadOnAConnectionTheServerEndedGoesOnOnANewOne) {
  Exec({"CREATE TABLE notes (id serial PRIMARY KEY, body memo)", "INSERT INTO notes (body) VALUES ('one'), ('two')"});
  TSqlDataSet* notes = OpenDataSet(u"notes"_qs);
  EXPECT_EQ(notes->RecordCount(), 2);
  EXPECT_EQ(notes->FieldByName(u"body"_qs)->AsString(), u"one"_qs);
  const struct {
    const char* What;
    std::function<void()> Read;
  } reads[] = {
      {"a value read when asked", [&] { EXPECT_EQ(notes->FieldByName(u"body"_qs)->AsString(), u"two"_qs); }},
      {"the keys read again", [&] { notes->Refresh(); }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.What);
    notes->Last();
    EndTheConnectionsOnTheServer();
    read.Read();
    EXPECT_TRUE(connection->Connected());
  }
}

}  // namespace
}  // namespace qel::testing
