#pragma once
// A database of the test's own (see TestDatabase.h) with a connection to it, and the helpers the
// data-set tests share: tables made and filled by SQL, a data set over a table or a query, values
// read back through a fresh query.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/data/SqlExpr.h"
#include "tests/platform/data/TestDatabase.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qel::testing {

class DataSetFixture : public ::testing::Test {
 protected:
  DataSetFixture() {
    connection = std::make_unique<TSqlConnection>(nullptr);
    database->Connect(*connection);
  }

  // Runs each statement in turn.
  void Exec(std::initializer_list<const char*> Statements) {
    for (const char* statement : Statements) database->Exec(*connection, QString::fromUtf8(statement));
  }

  // A data set over the table (or, with IsQuery, the SELECT), open.
  TSqlDataSet* OpenDataSet(const QString& Command, bool IsQuery = false) {
    auto* dataSet = new TSqlDataSet(nullptr);
    owned.emplace_back(dataSet);
    dataSet->SetSQLConnection(connection.get());
    dataSet->SetCommandType(IsQuery ? ctQuery : ctTable);
    dataSet->SetCommandText(Command);
    dataSet->Open();
    return dataSet;
  }

  // The first column of a query's rows, as their texts, read through a data set of its own.
  std::vector<QString> Column(const QString& Select) {
    TSqlDataSet check(nullptr);
    check.SetSQLConnection(connection.get());
    check.SetCommandType(ctQuery);
    check.SetCommandText(Select);
    check.Open();
    std::vector<QString> texts;
    for (; !check.Eof(); check.Next()) texts.push_back(check.Fields(0)->AsString());
    return texts;
  }

  QTemporaryDir folder;
  std::unique_ptr<TestDatabase> database = MakeTestDatabase(folder);
  std::unique_ptr<TSqlConnection> connection;
  std::vector<std::unique_ptr<TSqlDataSet>> owned;
};

}  // namespace qel::testing
