// Demo section: the cell format dialog opened on a framed cell (a thick blue frame above and
// below, a dashed red one at the left, grid lines on every side), on its border page. Saved as
// format-dialog.png.
#include <memory>

#include "DemoSection.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/PageControls.h"

namespace qeldemo {
namespace {

using namespace qel;

void FrameCell(TCellInfo& cell) {
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell.SetLine(side, true);
  for (TCellSide side : {csTop, csBottom}) {
    cell.SetFrame(side, true);
    cell.SetFrameWidth(side, 3);
    cell.SetFrameColor(side, clBlue);
  }
  cell.SetFrame(csLeft, true);
  cell.SetFrameWidth(csLeft, 2);
  cell.SetFrameStyle(csLeft, psDash);
  cell.SetFrameColor(csLeft, clRed);
}

void WriteFormatDialog(DemoContext& context) {
  auto host = std::make_unique<TForm>(nullptr);
  auto* grid = new TQelGrid(host.get());
  grid->SetParent(host.get());
  grid->SetRows(5);
  grid->SetCols(5);
  FrameCell(*grid->Cells(2, 2));
  auto form = std::make_unique<TfrmEntityStyle>(nullptr);
  form->SetCell(2, 2, grid);
  form->PageControl1->SetActivePageIndex(3);
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("format-dialog.png"),
                  QStringLiteral("the cell format dialog's border page for a framed cell"));
}

const DemoSection section(72, "Format dialog", WriteFormatDialog);

}  // namespace
}  // namespace qeldemo
