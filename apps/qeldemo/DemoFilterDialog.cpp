// Demo section: the custom filter dialog as the user sees it with two conditions filled in
// (amounts from 100 up to below 1,000, compared as numbers). Saved as filter-dialog.png.
#include <memory>

#include "DemoSection.h"
#include "grid/data/CustomFilter.h"
#include "grid/model/GridTypes.h"
#include "platform/controls/StdCtrls.h"

namespace qeldemo {
namespace {

using namespace qel;

void WriteFilterDialog(DemoContext& context) {
  auto form = std::make_unique<TfrmCustomFilter>(nullptr);
  form->cbbOption1()->SetItemIndex(fcIsGreaterThanOrEqual);
  form->edtValue1()->SetText(QStringLiteral("100"));
  form->cbbOption2()->SetItemIndex(fcIsLessThan);
  form->edtValue2()->SetText(QStringLiteral("1000"));
  form->chbNumber()->SetChecked(true);
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("filter-dialog.png"),
                  QStringLiteral("the custom filter dialog with two conditions filled in"));
}

const DemoSection section(71, "Filter dialog", WriteFilterDialog);

}  // namespace
}  // namespace qeldemo
