// Demo section: the invoice's item lines, each amount the formula quantity * price of its own
// line, sorted by amount from the largest down under a heading row that stays in place: each
// formula moves with its line and keeps reading it. Saved as sorted.png.
#include <memory>
#include <stdexcept>

#include "DemoItems.h"
#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {

using namespace qel;

namespace {

constexpr int kFirstItem = 3, kItems = 6, kItemCols = 4;

void FillItems(TQelGrid& grid, DemoContext& context) {
  TQelGrid invoice(nullptr);
  invoice.LoadFromFile(context.path(QStringLiteral("invoice.qld")));
  grid.SetRows(kItems + 1);
  grid.SetCols(kItemCols);
  for (int col = 0; col < kItemCols; ++col) {
    grid.SetColWidth(col, invoice.GetColWidth(col));
    TCellInfo* head = grid.Cells(0, col);
    head->SetText(invoice.Cells(kFirstItem - 1, col)->Text());
    head->SetBackColor(RGB(220, 230, 245));
    head->SetAlignment(taCenter);
  }
  for (int item = 0; item < kItems; ++item) {
    for (int col = 0; col < kAmountCol; ++col)
      grid.Cells(item + 1, col)->SetText(invoice.Cells(kFirstItem + item, col)->Text());
    grid.Cells(item + 1, kAmountCol)
        ->SetText(invoice.Cells(kFirstItem + item, kAmountCol)->FormulaValue().ToString());
  }
  grid.Columns(kAmountCol)->SetValueType(vtFloat);
  grid.Columns(kAmountCol)->SetThousandSeparators(true);
  for (int col = 1; col < kItemCols; ++col) grid.Columns(col)->SetAlignment(taRightJustify);
}

}  // namespace

std::unique_ptr<TForm> ItemsForm(const QString& caption, DemoContext& context, TQelGrid*& grid) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(caption);
  form->SetBounds(40, 40, 520, 260);
  grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  FillItems(*grid, context);
  return form;
}

namespace {

void WriteSorted(DemoContext& context) {
  TQelGrid* grid = nullptr;
  const std::unique_ptr<TForm> form = ItemsForm(QStringLiteral("QelLib sorting"), context, grid);
  for (int row = 1; row <= kItems; ++row)
    grid->Cells(row, kAmountCol)->SetText(QStringLiteral("=B%1*C%1").arg(row + 1));
  grid->SetSortBeginRow(1);
  if (!grid->Sort(kAmountCol, false)) throw std::runtime_error("the items did not sort");
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("sorted.png"),
                  QStringLiteral("the invoice's items sorted by amount, the largest first"));
}

const DemoSection section(67, "Sorting", WriteSorted);

}  // namespace
}  // namespace qeldemo
