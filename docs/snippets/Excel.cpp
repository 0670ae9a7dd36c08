// Excel exchange: a grid written into an .xlsx workbook and read back. Shown in docs/excel.md.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

TEST(GuideExcel, ExportAndImport) {
  const QTemporaryDir folder;
  const QString book = folder.filePath(QStringLiteral("order.xlsx"));
  TQelGrid grid(nullptr);
  grid.SetCols(3);
  grid.SetRows(2);
  grid.Cells(0, 0)->SetText(QStringLiteral("Pen"));
  grid.Cells(0, 1)->SetText(QStringLiteral("12"));
  grid.Cells(0, 2)->SetText(QStringLiteral("=B1*3.5"));

  ASSERT_TRUE(grid.ExportToExcel(book, nullptr));   // false, file untouched, on any failure
  TQelGrid imported(nullptr);
  ASSERT_TRUE(imported.ImportFromExcel(book, nullptr));  // the first sheet's used range
  EXPECT_EQ(imported.Cells(0, 0)->Text(), QStringLiteral("Pen"));
  EXPECT_EQ(imported.Cells(0, 2)->Text(), QStringLiteral("=B1*3.5"));
  EXPECT_DOUBLE_EQ(imported.Cells(0, 2)->FormulaValue().ToDouble(), 42.0);

  // The long forms: a title row, grid lines, pictures, the sheet and its name; and a
  // rectangle of a given sheet.
  ASSERT_TRUE(grid.ExportToExcel(book, QStringLiteral("Order"), nullptr, true, nullptr, true, 1,
                                 QStringLiteral("Second")));
  ASSERT_TRUE(imported.ImportFromExcel(book, 0, 0, -1, -1, 1, nullptr));
  EXPECT_EQ(imported.Cells(0, 0)->Text(), QStringLiteral("Order"));
}

}  // namespace
}  // namespace qel
