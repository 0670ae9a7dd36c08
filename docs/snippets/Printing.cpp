// A report printed once per record: the grid is filled with each record before it is paged.
// Shown in docs/printing.md.
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

TEST(GuidePrinting, OneReportPerRecord) {
  const QTemporaryDir folder;
  Printer()->SetOutputFileName(folder.filePath(QStringLiteral("letters.pdf")));
  const QStringList customers{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
  TQelGrid grid(nullptr);
  grid.SetCols(2);

  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.ShowProgress = false;
  print.PageFooter().MiddleText = QStringLiteral("[OWNERPAGE#]/[OWNERTOTALPAGES]");  // the record's own
  print.OnGetRecordCount = [&](TObject*, int& Count) { Count = static_cast<int>(customers.size()); };
  print.OnPrintRecord = [&](TObject*, int Record) {   // fills the grid with record Record
    grid.SetRows(1);
    grid.Cells(0, 0)->SetText(customers[Record]);
  };
  print.PrintReport();                                 // one sheet a customer, each "1/1"

  EXPECT_EQ(print.GetPageCount(), 3);
  EXPECT_TRUE(print.LastError().isEmpty());
}

}  // namespace
}  // namespace qel
