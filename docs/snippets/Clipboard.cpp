// The clipboard, cell files and column layouts. Shown in docs/clipboard.md.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/services/Clipboard.h"

namespace qel {
namespace {

void FillItems(TQelGrid& grid) {
  grid.SetCols(3);
  grid.SetRows(6);
  grid.Cells(0, 0)->SetText(QStringLiteral("Pen"));
  grid.Cells(0, 1)->SetText(QStringLiteral("12"));
  grid.Cells(1, 0)->SetText(QStringLiteral("Ink"));
  grid.Cells(1, 1)->SetText(QStringLiteral("30"));
}

TEST(GuideClipboard, CopyPasteAndCellFiles) {
  const QTemporaryDir folder;
  TQelGrid source(nullptr);
  FillItems(source);
  source.SetColWidth(0, 140);
  TQelGrid target(nullptr);
  target.SetCols(3);
  target.SetRows(6);

  source.SelectCells(0, 0, 1, 1);     // rows 0-1, columns 0-1
  source.CopyToClipBoard();           // the cell block, CSV and text
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Pen\t12\r\nInk\t30\r\n"));
  target.SetFocusCell(2, 0);
  target.PasteFromClipBoard(false);   // false: whole cells, true: their texts only
  EXPECT_EQ(target.Cells(3, 1)->Text(), QStringLiteral("30"));

  const QString cells = folder.filePath(QStringLiteral("items.cells"));
  source.SaveCellsToFile(0, 0, 2, 2, cells);      // row, column, row count, column count
  target.LoadCellsFromFile(cells, 4, 0, false);
  EXPECT_EQ(target.Cells(4, 0)->Text(), QStringLiteral("Pen"));

  const QString ini = folder.filePath(QStringLiteral("layout.ini"));
  source.SaveLayout(ini, QStringLiteral("Items"), slIniFile);   // column widths only
  target.LoadLayout(ini, QStringLiteral("Items"), slIniFile);
  EXPECT_EQ(target.GetColWidth(0), 140);
}

}  // namespace
}  // namespace qel
