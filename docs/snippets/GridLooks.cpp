// The grid and its looks: a table filled from code, with merges, sizes, fonts, colours, frames,
// number formats and the spreadsheet look. Shown in docs/grid.md.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

TEST(GuideGrid, FillsAndFormatsATable) {
  TQelGrid grid(nullptr);
  grid.SetCols(4);
  grid.SetRows(6);
  grid.SetColWidth(0, 160);      // pixels at 100 %
  grid.SetRowHeight(0, 34);

  TCellInfo* title = grid.Cells(0, 0);
  title->SetText(QStringLiteral("Stationery order"));
  title->SetCols(4);             // one cell across the four columns
  title->SetAlignment(taCenter);
  title->Font()->SetSize(14);
  title->Font()->SetStyle(FontStyleBit(fsBold));

  TCellInfo* price = grid.Cells(1, 2);
  price->SetText(QStringLiteral("1234.5"));
  price->SetValueType(vtCurrency);    // shown as an amount: two digits, separators
  price->SetDigits(2);
  price->SetThousandSeparators(true);
  price->SetAlignment(taRightJustify);
  price->SetBackColor(RGB(255, 245, 200));
  price->SetBottomFrame(true);        // a frame below, in the cell's frame colour

  grid.Columns(1)->SetAlignment(taRightJustify);  // every cell of column 1 without its own
  grid.SetGridType(gtExcel);          // the spreadsheet look: letters and numbers in title strips
  grid.SetViewScale(150);             // zoom the view; sizes stay those at 100 %

  EXPECT_EQ(price->GetDisplayText(), QStringLiteral("1,234.50"));
  EXPECT_EQ(grid.Cells(6, 0), nullptr);  // outside the table
}

// An invoice whose first row is one merged title: its columns are sized on the row below.
TEST(GuideGrid, ColumnsOfAnInvoiceAreSizedOnARowWithoutAMergedTitle) {
  TQelGrid invoice(nullptr);
  invoice.SetCols(4);
  invoice.SetRows(5);
  invoice.Cells(0, 0)->SetCols(4);   // the title across the four columns of row 0
  invoice.SetResizeColOnRow(1);      // columns are sized on the headings in row 1
  EXPECT_EQ(invoice.ResizeColOnRow(), 1);
  EXPECT_EQ(invoice.GridType(), gtInvoice);
}

// The table look: each column's caption is set on its title and read back by ColumnTitles.
TEST(GuideGrid, CaptionsOfTheTableLookAreSetOnTheColumnsTitles) {
  TQelGrid table(nullptr);
  table.SetCols(2);
  table.SetGridType(gtGrid);
  table.Columns(0)->Title()->SetCaption(QStringLiteral("Product"));
  table.Columns(1)->Title()->SetCaption(QStringLiteral("Price"));
  EXPECT_EQ(table.ColumnTitles()->Text(), QStringLiteral("Product\r\nPrice\r\n"));
  table.ColumnTitles()->Add(QStringLiteral("Qty"));  // no column takes it
  EXPECT_EQ(table.ColumnTitles()->Count(), 2);
}

}  // namespace
}  // namespace qel
