// Demo section: the invoice's item lines filtered as a user's filter menu would: a custom
// numeric filter on the amount column, then a choice by text on the item column. Saved as
// filter.png.
#include <memory>
#include <stdexcept>

#include "DemoItems.h"
#include "DemoSection.h"
#include "grid/data/FilterTexts.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int kItemCol = 0;

// Every item shown but the one named.
void ChooseAllBut(TQelGrid& grid, const QString& item) {
  TFilterTexts texts = TFilterTexts::Collect(grid, kItemCol);
  texts.SetState(TFilterTexts::AllEntry, TFilterTexts::NotShown);
  const int hidden = texts.IndexOf(item);
  if (hidden < 0) throw std::runtime_error("the item to filter out is not listed");
  texts.SetState(hidden, TFilterTexts::NotShown);
  texts.AssignTo(*grid.Columns(kItemCol)->TextFilterList());
  grid.Columns(kItemCol)->SetFilterType(ftByText);
}

int VisibleRows(TQelGrid& grid) {
  int rows = 0;
  for (int row = 0; row < grid.Rows(); ++row) rows += grid.RowVisible(row) ? 1 : 0;
  return rows;
}

void WriteFiltered(DemoContext& context) {
  TQelGrid* grid = nullptr;
  const std::unique_ptr<TForm> form = ItemsForm(QStringLiteral("QelLib auto-filter"), context, grid);
  grid->SetFilterBeginRow(1);
  TQelColumn& amount = *grid->Columns(kAmountCol);
  amount.SetCustomFilter(fcIsGreaterThanOrEqual, QStringLiteral("40"), true);
  amount.SetFilterType(ftCustom);
  grid->DoFilter();
  const int afterAmount = VisibleRows(*grid);
  ChooseAllBut(*grid, QStringLiteral("墨水 Ink"));
  grid->DoFilter();
  if (afterAmount >= grid->Rows() || VisibleRows(*grid) != afterAmount - 1)
    throw std::runtime_error("the filters hid no item");
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("filter.png"),
                  QStringLiteral("the invoice's items filtered: amounts of 40 or more, then "
                                 "every item but the ink chosen by text"));
}

const DemoSection section(68, "Auto-filter", WriteFiltered);

}  // namespace
}  // namespace qeldemo
