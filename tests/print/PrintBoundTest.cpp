// A grid bound to a table prints its records' field texts in their rows, as the grid shows
// them, between its own title and footer rows.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"
#include "print/QelPrint.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class PrintBound : public BindingFixture {
 protected:
  PrintBound() {
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
    Printer()->SetOutputFileName(output.filePath(QStringLiteral("bound.pdf")));
  }
  ~PrintBound() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  QTemporaryDir output;
};

TEST_F(PrintBound, RecordsPrintTheirFieldTexts) {
  Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)",
        "INSERT INTO items VALUES (1, 'apples', 12)", "INSERT INTO items VALUES (2, 'pears', 7)",
        "INSERT INTO items VALUES (3, '梨子', 30)"});
  grid->SetRows(3);
  grid->SetCols(2);
  grid->SetTitleRows(1);
  grid->SetFooterRows(1);
  grid->Cells(0, 0)->SetText(QStringLiteral("Name"));
  grid->Cells(2, 0)->SetText(QStringLiteral("End"));
  grid->Columns(0)->SetFieldName(QStringLiteral("name"));
  grid->Columns(1)->SetFieldName(QStringLiteral("qty"));
  Bind(QStringLiteral("items"));
  ASSERT_EQ(grid->Rows(), 5);
  TQelPrint print(nullptr);
  print.SetQelGrid(grid);
  print.ShowProgress = false;
  print.PrintReport();
  EXPECT_TRUE(print.LastError().isEmpty()) << print.LastError().toStdString();
  print.SetQelGrid(nullptr);
  EXPECT_EQ(PdfPageText(Printer()->LastFileName(), 1), QStringLiteral("Name apples 12 pears 7 梨子 30 End"));
}

}  // namespace
}  // namespace qel::testing
