// Demo section: the title strips of the spreadsheet look over a small price list: column letters
// under their small numbers, the list sorted by price (the sort mark), a filter set on the unit
// column (its button turns blue) and the quantity column selected whole by its title. Saved as
// titles.png.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int kPriceCol = 2, kUnitCol = 1, kQuantityCol = 3;

void FillPriceList(TQelGrid& grid) {
  const char16_t* names[] = {u"钢笔", u"笔记本", u"文件夹", u"订书机", u"铅笔", u"橡皮", u"尺子"};
  const char16_t* units[] = {u"支", u"本", u"个", u"台", u"支", u"块", u"把"};
  const char* prices[] = {"12.50", "6.80", "3.20", "25.00", "1.50", "0.80", "2.40"};
  const char* quantities[] = {"24", "40", "60", "5", "120", "80", "30"};
  grid.SetRows(12);
  grid.SetCols(6);
  for (int row = 0; row < 7; ++row) {
    grid.Cells(row, 0)->SetText(QString::fromUtf16(names[row]));
    grid.Cells(row, kUnitCol)->SetText(QString::fromUtf16(units[row]));
    grid.Cells(row, kPriceCol)->SetText(QString::fromLatin1(prices[row]));
    grid.Cells(row, kQuantityCol)->SetText(QString::fromLatin1(quantities[row]));
  }
  grid.Columns(kPriceCol)->SetAlignment(taRightJustify);
  grid.Columns(kQuantityCol)->SetAlignment(taRightJustify);
}

void WriteTitles(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib title strips"));
  form->SetBounds(40, 40, 520, 300);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  grid->SetGridType(gtExcel);
  grid->SetOptions(grid->Options() | GridOptionBit(qgoShowColIndex) | GridOptionBit(qgoSorting) |
                   GridOptionBit(qgoShowFilter) | GridOptionBit(qgoAutoSelectCol) |
                   GridOptionBit(qgoMultiSelect));
  FillPriceList(*grid);
  grid->SetSortEndRow(6);
  if (!grid->Sort(kPriceCol, true)) throw std::runtime_error("the price list did not sort");
  grid->Columns(kUnitCol)->SetFilterType(ftNonBlanks);
  form->Show();
  Application()->ProcessMessages();
  grid->SelectCells(0, kQuantityCol, grid->Rows() - 1, kQuantityCol);
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("titles.png"),
                  QStringLiteral("column letters with their numbers, a sort mark, a filtered "
                                 "column's button and a whole column selected"));
}

const DemoSection section(67, "Title strips", WriteTitles);

}  // namespace
}  // namespace qeldemo
