// A grid bound to a table prints its records' field texts in their rows, as the grid shows
// them, between its own title and footer rows; its preview shows the records as they are now.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"
#include "print/QelPreview.h"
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
  // Three items between a title row and a footer row: the name and the quantity of each.
  TSqlDataSet* BindItems() {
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
    return Bind(QStringLiteral("items"));
  }

  QTemporaryDir output;
};

TEST_F(PrintBound, RecordsPrintTheirFieldTexts) {
  BindItems();
  ASSERT_EQ(grid->Rows(), 5);
  TQelPrint print(nullptr);
  print.SetQelGrid(grid);
  print.ShowProgress = false;
  print.PrintReport();
  EXPECT_TRUE(print.LastError().isEmpty()) << print.LastError().toStdString();
  print.SetQelGrid(nullptr);
  EXPECT_EQ(PdfPageText(Printer()->LastFileName(), 1), QStringLiteral("Name apples 12 pears 7 梨子 30 End"));
}

// A grid kept hidden to print from, its preview open: a record changed in the data set shows on
// the page as soon as the page is drawn again, as on a page drawn afresh.
TEST_F(PrintBound, TheOpenPreviewOfAHiddenGridShowsARecordChangedInTheDataSet) {
  TSqlDataSet* items = BindItems();
  grid->SetVisible(false);
  TQelPrint print(nullptr);
  print.SetQelGrid(grid);
  print.ModalPreview = false;
  print.ShowReport();
  TfrmQelPreview* preview = nullptr;
  for (int i = 0; i < print.ComponentCount() && !preview; ++i)
    preview = dynamic_cast<TfrmQelPreview*>(print.Components(i));
  ASSERT_NE(preview, nullptr);
  driver.pump();
  TPagePaint* page = preview->PagePaint;
  const QImage& surface = driver.surface(page);
  const QImage before = surface.copy();
  ASSERT_TRUE(page->Keeps(1));

  items->Edit();
  items->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("plums"));
  items->Post();
  ASSERT_EQ(grid->GetCellText(1, 0), QStringLiteral("plums"));
  EXPECT_FALSE(page->Keeps(1));
  page->Invalidate();
  driver.pump();
  const QImage shown = surface.copy();
  EXPECT_FALSE(shown == before);
  page->ForgetPages();
  page->Invalidate();
  driver.pump();
  EXPECT_TRUE(surface == shown);
  print.SetQelGrid(nullptr);
}

}  // namespace
}  // namespace qel::testing
