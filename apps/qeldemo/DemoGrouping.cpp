// Demo section: a small sales table grouped by region and then by product, with subtotal
// footers summing the amounts and a grand total, and one region collapsed to its header.
// Saved as grouped.png.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

// Fills a plain four-column grid from a fixed table, groups it by two of those columns and closes
// one region's node before the form is shown and saved as a picture. The column types and the sum
// are set while the rows are still plain, so they are in place when the grouping runs. Grouping
// and collapsing change what a row index refers to, so later code finds its row by content.
struct Sale {
  const char* region;
  const char* product;
  const char* month;
  double amount;
};

// The grid's columns run month, product, region, amount, unlike the struct's fields. The grouping
// key "2;1" and the sort column 0 are these column numbers, so moving a column here means changing
// them too.
void FillSales(TQelGrid& grid) {
  const Sale sales[] = {{"华东 East", "钢笔 Pen", "1月", 420},    {"华北 North", "墨水 Ink", "1月", 96},
                        {"华东 East", "墨水 Ink", "1月", 150},    {"华南 South", "钢笔 Pen", "2月", 310},
                        {"华北 North", "钢笔 Pen", "2月", 275},   {"华东 East", "钢笔 Pen", "2月", 380},
                        {"华南 South", "订书机 Stapler", "2月", 188}, {"华北 North", "墨水 Ink", "3月", 120}};
  const int rows = static_cast<int>(std::size(sales));
  grid.SetRows(rows);
  grid.SetCols(4);
  const int widths[] = {150, 150, 60, 90};
  for (int col = 0; col < 4; ++col) grid.SetColWidth(col, widths[col]);
  for (int row = 0; row < rows; ++row) {
    const Sale& sale = sales[row];
    grid.Cells(row, 0)->SetText(QString::fromUtf8(sale.month));
    grid.Cells(row, 1)->SetText(QString::fromUtf8(sale.product));
    grid.Cells(row, 2)->SetText(QString::fromUtf8(sale.region));
    grid.Cells(row, 3)->SetText(QString::number(sale.amount));
  }
  grid.Columns(3)->SetValueType(vtFloat);
  grid.Columns(3)->SetThousandSeparators(true);
  grid.Columns(3)->SetAlignment(taRightJustify);
  // The sum is taken per group: East gives 420 + 150 + 380 = 950, North 491 and South 498, 1939 in
  // all.
  grid.Columns(3)->SetFormulaType(ftSum);
}

void WriteGrouped(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib grouping"));
  form->SetBounds(40, 40, 560, 560);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  FillSales(*grid);
  // By region, then by product; the months sorted within each product.
  if (!grid->Group(QStringLiteral("2;1"), 0, true)) throw std::runtime_error("the sales did not group");
  grid->ExpandAllNode();
  // Header rows are found by their record kind and the region's text in column 0. If none matches,
  // nothing is collapsed and the picture is still saved.
  for (int row = 0; row < grid->Rows(); ++row) {
    if (grid->RowRecord(row).Kind == 1 && grid->Cells(row, 0)->Text().startsWith(QStringLiteral("华北"))) {
      // The loop ends right after closing the node, so it never walks on over rows the collapse
      // has changed.
      grid->CloseNode(row);
      break;
    }
  }
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("grouped.png"),
                  QStringLiteral("sales grouped by region and product with subtotals and a grand "
                                 "total, the North region collapsed"));
}

const DemoSection section(68, "Grouping", WriteGrouped);

}  // namespace
}  // namespace qeldemo
