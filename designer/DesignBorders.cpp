// The three border commands: all borders, outside border and no border. Side setters of a cell
// also set the facing side of its neighbour, so the cells along a block's edges follow.
#include "designer/DesignGrid.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

void AllSidesOn(TCellInfo& Cell) {
  for (TCellSide side : {csLeft, csRight, csTop, csBottom}) Cell.SetFrame(side, true);
  for (TCellSide side : {csLeft, csRight, csTop, csBottom}) Cell.SetLine(side, true);
}

void FramesOff(TCellInfo& Cell) {
  for (TCellSide side : {csLeft, csRight, csTop, csBottom}) Cell.SetFrame(side, false);
}

}  // namespace

void TfrmDesign::btnAllFrameClick() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  SetModifiedTrue();
  ForSelectedAndBlock(AllSidesOn);
  QelGrid1AfterSelectCell(row, col);
}

void TfrmDesign::btnNoFrameClick() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  SetModifiedTrue();
  ForSelectedAndBlock(FramesOff);
  QelGrid1AfterSelectCell(row, col);
}

// A block gets the sides on its edges only; the Cell page keeps what it showed.
void TfrmDesign::btnFrameClick() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  const TRect block = QelGrid1->GetSelectionArea();
  if (block.Left < 0) {
    if (TCellInfo* cell = QelGrid1->GetSelCell()) {
      AllSidesOn(*cell);
      QelGrid1AfterSelectCell(row, col);
      SetModifiedTrue();
    }
    return;
  }
  SetModifiedTrue();
  QelGrid1->BeginUpdate();
  try {
    for (int r = block.Left; r <= block.Right; ++r) {
      for (int c = block.Top; c <= block.Bottom; ++c) {
        TCellInfo& cell = *QelGrid1->Cells(r, c);
        const std::pair<bool, TCellSide> edges[] = {
            {c == block.Top, csLeft}, {c == block.Bottom, csRight}, {r == block.Left, csTop}, {r == block.Right, csBottom}};
        for (const auto& [onEdge, side] : edges) {
          if (!onEdge) continue;
          cell.SetFrame(side, true);
          cell.SetLine(side, true);
        }
      }
    }
  } catch (...) {
    QelGrid1->EndUpdate();
    throw;
  }
  QelGrid1->EndUpdate();
}

}  // namespace qel
