// Names that a user or a database gives, as they are: tables, columns and keys holding dots,
// brackets and double quotes, and queries that end in a semicolon or a comment.
#include "tests/platform/data/DataSetFixture.h"

namespace qel::testing {
namespace {

class SqlNamesTest : public DataSetFixture {
 protected:
  static QString Q(const char* Name) { return TSqlConnection::QuoteName(QString::fromUtf8(Name)); }
  void Run(const QString& Statement) { database->Exec(*connection, Statement); }
};

TEST_F(SqlNamesTest, QuotingDoublesTheDoubleQuotesInside) {
  EXPECT_EQ(Q("a.b"), u"\"a.b\""_qs);
  EXPECT_EQ(Q("\""), u"\"\"\"\""_qs);
  EXPECT_EQ(Q("\"k\""), u"\"\"\"k\"\"\""_qs);
  EXPECT_EQ(Q("t[1]"), u"\"t[1]\""_qs);
}

// Each table has a key, a column of the case's name and a plain column: all three records read,
// an edit, an append and a delete reach the table, and a lookup finds the edited value.
TEST_F(SqlNamesTest, ATableReadsAndWritesWhateverItsNamesHold) {
  struct Case {
    const char *table, *key, *column;
  } cases[] = {
      {"a.b", "id", "v"},   {"t[1]", "id", "v"}, {"\"t", "id", "v"},   {"items", "id", "[x]"},
      {"items", "\"k\"", "v"}, {"items", "\"nb", "v"}, {"items", "id", "\""}, {"main.items", "id", "v"},
      {" ", "id", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " / " + c.key + " / " + c.column);
    const QString table = Q(c.table), key = Q(c.key), column = Q(c.column);
    Run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    Run(QStringLiteral("CREATE TABLE %1 (%2 INT PRIMARY KEY, %3 TEXT, other TEXT)").arg(table, key, column));
    Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'one', 'x'), (2, 'two', 'y'), (3, 'three', 'z')").arg(table));

    TSqlDataSet* data = OpenDataSet(QString::fromUtf8(c.table));
    ASSERT_EQ(data->RecordCount(), 3);
    ASSERT_EQ(data->FieldCount(), 3);
    EXPECT_EQ(data->Fields(0)->FieldName(), QString::fromUtf8(c.key));
    EXPECT_EQ(data->Fields(1)->FieldName(), QString::fromUtf8(c.column));
    EXPECT_TRUE(data->CanModify());
    TField* value = data->FieldByName(QString::fromUtf8(c.column));
    std::vector<QString> read;
    for (; !data->Eof(); data->Next()) read.push_back(data->Fields(0)->AsString() + u':' + value->AsString());
    EXPECT_EQ(read, (std::vector<QString>{u"1:one"_qs, u"2:two"_qs, u"3:three"_qs}));

    data->SetRecNo(2);
    data->Edit();
    value->SetAsString(u"zwei"_qs);
    data->Post();
    data->Append();
    data->Fields(0)->SetAsInteger(4);
    value->SetAsString(u"vier"_qs);
    data->Post();
    data->First();
    data->Delete();
    EXPECT_EQ(database->ReadBack(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY 1").arg(key, column, table)), u"2|zwei\n3|three\n4|vier"_qs);
    EXPECT_EQ(data->Lookup(QString::fromUtf8(c.key), Variant(int64_t{2}), QString::fromUtf8(c.column)).ToString(), u"zwei"_qs);
    data->Close();
  }
}

// A query stands inside the statements that read it: what ends it must not break them.
TEST_F(SqlNamesTest, AQueryMayEndInASemicolonOrAComment) {
  Exec({"CREATE TABLE items (id INT PRIMARY KEY, name TEXT)", "INSERT INTO items VALUES (1, 'a;b'), (2, '--'), (3, 'c')"});
  struct Case {
    const char* query;
    std::vector<QString> rows;
  } cases[] = {
      {"SELECT 1;", {u"1"_qs}},
      {"SELECT 1 --", {u"1"_qs}},
      {"SELECT 1; -- the end", {u"1"_qs}},
      {"SELECT 1 /* one */ ;;\n", {u"1"_qs}},
      {"SELECT name FROM items WHERE name <> ';' ORDER BY id -- ;", {u"a;b"_qs, u"--"_qs, u"c"_qs}},
      {"SELECT name AS \"a\"\"b\" FROM items WHERE name = '--';", {u"--"_qs}},
      {"SELECT 'x' AS \"\"\"\"", {u"x"_qs}},
      {"SELECT ':a?' AS \":b\" /* :c */ -- ?", {u":a?"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TSqlDataSet* query = OpenDataSet(QString::fromUtf8(c.query), true);
    ASSERT_EQ(query->FieldCount(), 1);
    std::vector<QString> rows;
    for (; !query->Eof(); query->Next()) rows.push_back(query->Fields(0)->AsString());
    EXPECT_EQ(rows, c.rows);
  }
  // The columns are found by their places, whatever names the driver tells for them.
  TSqlDataSet* named = OpenDataSet(u"SELECT id, name AS \"n\"\"m\" FROM items;"_qs, true);
  EXPECT_EQ(named->Lookup(named->Fields(0)->FieldName(), Variant(int64_t{2}), named->Fields(1)->FieldName()).ToString(), u"--"_qs);
}

TEST_F(SqlNamesTest, AMissingTableOrAnEmptyQuerySaysSo) {
  struct Case {
    const char* command;
    bool query;
    const char* message;
  } cases[] = {
      {"a.b", false, "Table 'a.b' not found"},
      {"", false, "No SQL statement available"},
      {" ; -- nothing", true, "No SQL statement available"},
      // A data set has no values for placeholders: refused before any record is read.
      {"SELECT:5;", true, "Query parameter ':5' has no value"},
      {"SELECT * FROM items WHERE id = ? -- :id", true, "Query parameter '?' has no value"},
      {"SELECT 'a' WHERE 1 = :one_1", true, "Query parameter ':one_1' has no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    try {
      OpenDataSet(QString::fromUtf8(c.command), c.query);
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
  }
}

}  // namespace
}  // namespace qel::testing
