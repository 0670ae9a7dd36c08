// Demo section: the invoice.xlsx that the export section wrote, imported into a second grid as
// the workbook holds it (numbers with the decimals and currency their formats show, the
// amounts' formulas computing again, the merged and framed total, fonts, fills and sizes),
// saved as invoice-imported.png.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

void ReadExcel(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib Excel import"));
  form->SetBounds(40, 40, 560, 300);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  if (!grid->ImportFromExcel(context.path(QStringLiteral("invoice.xlsx")), nullptr))
    throw std::runtime_error("cannot import invoice.xlsx");
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("invoice-imported.png"),
                  QStringLiteral("invoice.xlsx imported into a second grid: numbers as its "
                                 "formats show them, formulas computing, the merged and framed "
                                 "total, fonts, fills and sizes"));
}

const DemoSection section(72, "Excel import", ReadExcel);

}  // namespace
}  // namespace qeldemo
