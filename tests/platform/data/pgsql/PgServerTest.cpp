// The tests' PostgreSQL server as the QPSQL driver sees it: reached through its socket and over
// the loopback address, keeping wide text and arbitrary bytes, and telling a table's key.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <vector>

#include "PgTestServer.h"

namespace qel::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each one works in its own scratch database and
// leaves no tables to the next.
class PgServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs before the members are destroyed, so the connections are gone before database_ is. The
    // tests' own queries and handles have left scope by then, as Qt requires for removing a
    // connection.
    for (const QString& name : connections_) QSqlDatabase::removeDatabase(name);
  }

  QSqlDatabase Connect(bool overLoopback = false) {
    // The suffix keeps the two routes apart in Qt's global list of connections, so one test can
    // hold both.
    const QString& name = connections_.emplace_back(database_.Name() + (overLoopback ? "_tcp" : "_socket"));
    database_.Connect(name, overLoopback);
    return QSqlDatabase::database(name);
  }

  static void Exec(QSqlQuery& query, const QString& sql) {
    // A failed ASSERT leaves only this helper, so the callers still check next() themselves.
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
  }

  PgScratchDatabase database_;
  std::vector<QString> connections_;
};

TEST_F(PgServerTest, ReachedThroughItsSocketAndOverLoopback) {
  for (const bool overLoopback : {false, true}) {
    SCOPED_TRACE(overLoopback ? "loopback" : "socket");
    QSqlQuery query(Connect(overLoopback));
    Exec(query, "SELECT current_database(), current_user, inet_server_addr() IS NULL");
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), database_.Name());
    EXPECT_EQ(query.value(1).toString(), "qel");
    // PostgreSQL gives no server address for a Unix socket, so NULL tells the socket from
    // loopback.
    EXPECT_EQ(query.value(2).toBool(), !overLoopback);
  }
}

TEST_F(PgServerTest, KeepsWideTextAndEveryByteValue) {
  QSqlDatabase db = Connect();
  QSqlQuery query(db);
  Exec(query, "CREATE TABLE item (id serial PRIMARY KEY, name varchar(20), picture bytea)");
  QByteArray bytes;
  // Covers all 256 values, including the zero byte that would end a C string.
  for (int b = 0; b < 256; ++b) bytes.append(char(b));
  const QString name = QString::fromUtf8("发票 Ärger ✓");
  ASSERT_TRUE(query.prepare("INSERT INTO item (name, picture) VALUES (?, ?)"));
  query.addBindValue(name);
  query.addBindValue(bytes);
  ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();

  Exec(query, "SELECT id, name, picture FROM item");
  ASSERT_TRUE(query.next());
  EXPECT_EQ(query.value(0).toInt(), 1);
  EXPECT_EQ(query.value(1).toString(), name);
  EXPECT_EQ(query.value(2).toByteArray(), bytes);
  EXPECT_EQ(db.primaryIndex("item").fieldName(0), "id");
}

}  // namespace
}  // namespace qel::testing
