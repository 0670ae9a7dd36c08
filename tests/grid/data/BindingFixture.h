#pragma once
// A shown grid on a form bound to tables of a database of the test's own (see
// tests/platform/data/TestDatabase.h).
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

#include "grid/data/GridDataBinding.h"
#include "grid/documents/GridDesigner.h"
#include "platform/data/SqlExpr.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "tests/platform/data/TestDatabase.h"

inline void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace qel::testing {

// A designer that closes with OK at once: the grid takes back its own design. Dropped, when
// given, gets the cells it was told applying drops.
struct OkDesigner : IGridDesignerForm {
  TQelGrid copy{nullptr};
  WideString* dropped = nullptr;
  void SetInternalDesign(bool) override {}
  void SetFileName(const WideString&) override {}
  TQelGrid* Grid() override { return &copy; }
  void SetDroppedFormulas(const WideString& Cells) override {
    if (dropped) *dropped = Cells;
  }
  int ShowModal() override { return 1; }
};

class BindingFixture : public ::testing::Test {
 protected:
  BindingFixture() {
    database->Connect(connection);
    form.SetBounds(0, 0, 700, 500);
    grid = new TQelGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 600, 400);
    form.Show();
    driver.pump();
    MessageBoxService().Reset();
  }
  ~BindingFixture() override { MessageBoxService().Reset(); }

  void Exec(std::initializer_list<const char*> Statements) {
    for (const char* statement : Statements) database->Exec(connection, QString::fromUtf8(statement));
  }

  // A data set over the table, open, with a data source of its own.
  TSqlDataSet* Open(const QString& Table) {
    auto* dataSet = new TSqlDataSet(&owner);
    dataSet->SetSQLConnection(&connection);
    dataSet->SetCommandType(ctTable);
    dataSet->SetCommandText(Table);
    dataSet->Open();
    return dataSet;
  }
  TDataSource* SourceOf(TDataSet* DataSet) {
    auto* source = new TDataSource(&owner);
    source->SetDataSet(DataSet);
    return source;
  }
  // Binds the grid's body to the table; answers its data set.
  TSqlDataSet* Bind(const QString& Table) {
    TSqlDataSet* dataSet = Open(Table);
    grid->SetDataSource(SourceOf(dataSet));
    return dataSet;
  }

  // What the database's own command-line client reads.
  QString ReadBack(const QString& Select) { return database->ReadBack(Select); }

  // The grid goes to a designer that closes with OK at once (see OkDesigner).
  bool DesignWithOk(WideString* Dropped = nullptr) {
    SetGridDesignerFactory([Dropped] {
      auto designer = std::make_unique<OkDesigner>();
      designer->dropped = Dropped;
      return designer;
    });
    const bool designed = grid->DesignCells(true, QString());
    SetGridDesignerFactory({});
    return designed;
  }

  TGridDataBinding& Binding() { return grid->DataBinding(); }
  int MessageBoxes() const { return static_cast<int>(MessageBoxService().Log().size()); }

  QTemporaryDir folder;
  std::unique_ptr<TestDatabase> database = MakeTestDatabase(folder);
  TSqlConnection connection{nullptr};
  TComponent owner{nullptr};  // the data sets and data sources
  Driver driver;
  TForm form{nullptr};
  TQelGrid* grid = nullptr;
};

}  // namespace qel::testing
