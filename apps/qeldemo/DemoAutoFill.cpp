// Demo section: drag auto-fill done with the mouse as a user does it: a numbered text and a pair
// of numbers are selected and their fill handles dragged down and right; the series are
// written with the sources' formats and the options button shows beside the last fill. Saved
// as autofill.png.
#include <memory>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"

namespace qeldemo {
namespace {

using namespace qel;

TPoint CellCentre(TQelGrid& grid, int row, int col) {
  const TRect r = grid.GetCellRect(row, col);
  return grid.ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// Selects the rectangle, then drags its fill handle to the middle of (row, col).
void DragFillHandle(TQelGrid& grid, const TGridRect& source, int row, int col) {
  grid.SetFocusCell(source.Top, source.Left);
  if (source.Bottom != source.Top || source.Right != source.Left)
    grid.SelectCells(source.Top, source.Left, source.Bottom, source.Right);
  grid.Repaint();
  const TRect frame = grid.SelectionFrameRect();
  const TPoint handle = grid.ClientToScreen({frame.Right, frame.Bottom});
  const TPoint target = CellCentre(grid, row, col);
  Input().MouseMove(handle);
  Input().MouseButton(handle, mbLeft, true);
  Input().MouseMove({(handle.X + target.X) / 2, (handle.Y + target.Y) / 2});
  Input().MouseMove(target);
  Input().MouseButton(target, mbLeft, false);
  Application()->ProcessMessages();
}

void WriteAutoFill(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib drag auto-fill"));
  form->SetBounds(40, 40, 560, 380);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 540, 340);
  grid->SetRows(10);
  grid->SetCols(6);
  TCellInfo* group = grid->Cells(1, 1);
  group->SetText(QStringLiteral("第3组"));
  group->SetBackColor(0xCCF2FF);
  grid->Cells(1, 3)->SetText(QStringLiteral("1"));
  grid->Cells(1, 4)->SetText(QStringLiteral("2"));
  form->Show();
  grid->SetFocus();
  Application()->ProcessMessages();
  DragFillHandle(*grid, TGridRect{1, 3, 1, 4}, 1, 5);
  DragFillHandle(*grid, TGridRect{1, 1, 1, 1}, 6, 1);
  Input().MouseMove(form->ClientToScreen({form->ClientWidth() - 5, form->ClientHeight() - 5}));
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("autofill.png"),
                  QStringLiteral("a numbered text and a pair of numbers filled by dragging "
                                 "their fill handles, with the fill options button"));
}

const DemoSection section(64, "Drag auto-fill", WriteAutoFill);

}  // namespace
}  // namespace qeldemo
