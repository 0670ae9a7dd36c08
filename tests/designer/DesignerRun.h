#pragma once
// The grid designer as DesignCells opens it on a calling grid of 6 x 5 with a linked print
// component. Modal windows go to the modal-form service; message boxes and common dialogs
// answer from their scripts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/data/DB.h"
#include "platform/data/SqlExpr.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qel::testing {

inline TDialogAnswer FileAnswer(const QString& Name) {
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Buffer = Name;
  return answer;
}

// Two SQLite tables for a grid's DataSource (goods, three records) and MasterDataSource
// (customers, one record).
struct TwoTables {
  TwoTables() {
    connection.SetDatabaseName(folder.filePath(QStringLiteral("shop.sqlite")));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER)"));
    connection.ExecuteDirect(QStringLiteral("INSERT INTO goods VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7)"));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE customers (cno INTEGER PRIMARY KEY, cname TEXT)"));
    connection.ExecuteDirect(QStringLiteral("INSERT INTO customers VALUES (7, 'Wang')"));
    Bind(goods, goodsSource, QStringLiteral("goods"));
    Bind(customers, customerSource, QStringLiteral("customers"));
  }
  void Bind(TSqlDataSet& Table, TDataSource& Source, const QString& Name) {
    Table.SetSQLConnection(&connection);
    Table.SetCommandText(Name);
    Table.Open();
    Source.SetDataSet(&Table);
  }
  QTemporaryDir folder;
  TSqlConnection connection{nullptr};
  TSqlDataSet goods{nullptr}, customers{nullptr};
  TDataSource goodsSource{nullptr}, customerSource{nullptr};
};

// A calling grid of 6 x 5 with a linked print component, and the designer registered. Open
// runs DesignCells; Work gets the designer once it is on the screen and started.
struct DesignerRun : ::testing::Test {
  DesignerRun() {
    // The inspector window keeps its bounds in a settings file: here, in the test's folder.
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    RegisterGridDesigner();
    CommonDialogService().Reset();
    MessageBoxService().Reset();
    ModalFormService().Reset();
    caller = std::make_unique<TQelGrid>(nullptr);
    caller->SetRows(6);
    caller->SetCols(5);
    caller->Cells(0, 0)->SetText("first");
    print = std::make_unique<TQelPrint>(nullptr);
    print->SetQelGrid(caller.get());
  }
  ~DesignerRun() override {
    qputenv("XDG_CONFIG_HOME", savedConfig);
    SetGridDesignerFactory({});
    CommonDialogService().Reset();
    MessageBoxService().Reset();
    ModalFormService().Reset();
  }
  // The designer goes to Work; the dialogs it opens go to Dialogs (cancelled when it is empty).
  // One handler serves both, as a handler must not be replaced while it runs.
  bool Open(const std::function<void(TfrmDesign&)>& Work, bool Internal = true, const QString& File = {}) {
    ModalFormService().Handler = [this, &Work](TCustomForm* form) {
      if (auto* designer = dynamic_cast<TfrmDesign*>(form)) {
        driver.pump();
        Work(*designer);
      } else if (Dialogs) {
        Dialogs(form);
      }
    };
    return caller->DesignCells(Internal, File);
  }
  // Commits Text to a row of a page (the Cell page when none is named) as a person does in
  // the inspector; the row is found by its name without the blanks of a sub-row.
  static void SetRow(TInspector* Page, const QString& Name, const QString& Text) {
    for (int i = 0; i < Page->GetCount(); ++i) {
      if (Page->PropName(i).trimmed() != Name) continue;
      Page->SetItemIndex(i);
      Page->SetItemValue(Text);
      return;
    }
    FAIL() << "no row " << Name.toStdString();
  }
  static void SetRow(TfrmDesign& D, const QString& Name, const QString& Text) { SetRow(D.CellPage(), Name, Text); }
  static QString RowText(TInspector* Page, const QString& Name) {
    for (int i = 0; i < Page->GetCount(); ++i)
      if (Page->PropName(i).trimmed() == Name) return Page->GetItemValue(i);
    return QStringLiteral("<none>");
  }
  static QString RowText(TfrmDesign& D, const QString& Name) { return RowText(D.CellPage(), Name); }

  QTemporaryDir folder;
  QByteArray savedConfig;
  Driver driver;
  std::function<void(TCustomForm*)> Dialogs;
  std::unique_ptr<TQelGrid> caller;
  std::unique_ptr<TQelPrint> print;
};

}  // namespace qel::testing
