// Dragging a cell's text from one grid to another, and the grid's context popup.
#include <gtest/gtest.h>

#include <memory>

#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

// Two grids side by side on a shown form; the left one drags its focus cell's text, the right
// one takes it into the cell it is dropped on. Every drag event is logged.
struct TwoGrids {
  TwoGrids() {
    form->SetBounds(40, 40, 660, 260);
    for (int i = 0; i < 2; ++i) {
      auto* grid = new TQelGrid(form.get());
      grid->SetParent(form.get());
      grid->SetBounds(i * 330, 0, 320, 240);
      grid->SetRows(6);
      grid->SetCols(4);
      grids[i] = grid;
    }
    source()->SetCellText(1, 1, QStringLiteral("苹果"));
    source()->SetFocusCell(1, 1);
    source()->SetDragMode(dmAutomatic);
    source()->OnStartDrag = [this](TObject*, TDragObject*&) { log << "start"; };
    source()->OnEndDrag = [this](TObject*, TObject* to, int, int) {
      log << (to == target() ? "end on target" : to ? "end elsewhere" : "end nil");
    };
    target()->OnDragOver = [this](TObject*, TObject* from, int, int, TDragState state, bool& accept) {
      static const char* states[] = {"enter", "leave", "move"};
      log << QStringLiteral("over %1").arg(QLatin1String(states[state]));
      accept = from == source();
    };
    target()->OnDragDrop = [this](TObject*, TObject* from, int x, int y) {
      int row = -1, col = -1;
      target()->RealCellFromPoint({x, y}, row, col);
      auto* grid = static_cast<TQelGrid*>(from);
      target()->SetCellText(row, col, grid->GetCellText(grid->FocusRow(), grid->FocusCol()));
      log << QStringLiteral("drop %1,%2").arg(row).arg(col);
    };
    form->Show();
    driver.pump();
  }

  TQelGrid* source() { return grids[0]; }
  TQelGrid* target() { return grids[1]; }
  TPoint CellCentre(TQelGrid* grid, int row, int col) {
    const TRect r = grid->GetCellRect(row, col);
    return grid->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  // Presses on the source's focus cell, moves a little inside the source, then onto the
  // target's cell: first just left of its centre, then to the centre.
  void DragTo(int row, int col) {
    const TPoint from = CellCentre(source(), 1, 1);
    const TPoint to = CellCentre(target(), row, col);
    driver.pressScreen(from);
    driver.moveScreen({from.X + 10, from.Y});
    driver.moveScreen({to.X - 5, to.Y});
    driver.moveScreen(to);
  }

  Driver driver;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQelGrid* grids[2] = {};
  QStringList log;
};

TEST(GridDragDrop, ACellDraggedToAnotherGridFiresTheEventsInOrderAndDrops) {
  TwoGrids g;
  g.DragTo(2, 3);
  EXPECT_EQ(g.driver.cursor(), Screen()->Cursors(crDrag));
  g.driver.releaseScreen(g.CellCentre(g.target(), 2, 3));
  g.driver.pump();
  EXPECT_EQ(g.log, (QStringList{"start", "over enter", "over move", "over leave", "drop 2,3", "end on target"}));
  EXPECT_EQ(g.target()->GetCellText(2, 3), QStringLiteral("苹果"));
  EXPECT_EQ(g.source()->GetCellText(1, 1), QStringLiteral("苹果"));
  EXPECT_EQ(Input().Capture(), nullptr);
}

// With dmAutomatic a press on a column's line still sizes the column: it drags nothing.
TEST(GridDragDrop, APressOnAColumnLineSizesItAndDragsNothing) {
  TwoGrids g;
  TQelGrid* grid = g.source();
  const int width = grid->GetColWidth(1);
  const TRect heading = grid->GetCellRect(0, 1);
  const TPoint line = grid->ClientToScreen({heading.Right, (heading.Top + heading.Bottom) / 2});
  g.driver.pressScreen(line);
  EXPECT_EQ(grid->DragState(), gsColSizing);
  g.driver.moveScreen({line.X + 15, line.Y});
  g.driver.moveScreen({line.X + 30, line.Y});
  EXPECT_FALSE(grid->Dragging());
  g.driver.releaseScreen({line.X + 30, line.Y});
  EXPECT_EQ(grid->GetColWidth(1), width + 30);
  EXPECT_TRUE(g.log.isEmpty()) << g.log.join(" | ").toStdString();
}

TEST(GridDragDrop, EscCancelsTheDragWithNoTarget) {
  TwoGrids g;
  g.DragTo(2, 3);
  g.driver.key(VK_ESCAPE);
  EXPECT_FALSE(g.source()->Dragging());
  g.driver.releaseScreen(g.CellCentre(g.target(), 2, 3));
  g.driver.pump();
  EXPECT_EQ(g.log, (QStringList{"start", "over enter", "over move", "over leave", "end nil"}));
  EXPECT_EQ(g.target()->GetCellText(2, 3), QString());
}

TEST(GridDragDrop, TheContextPopupOfTheGridMayKeepItsMenuShut) {
  TwoGrids g;
  TQelGrid* grid = g.target();
  TPopupMenu menu(g.form.get());
  grid->SetPopupMenu(&menu);
  for (const bool handled : {true, false}) {
    SCOPED_TRACE(handled);
    OpenedPopups().clear();
    TPoint seen{-9, -9};
    grid->OnContextPopup = [&](TObject*, TPoint at, bool& h) {
      seen = at;
      h = handled;
    };
    const TPoint at = g.CellCentre(grid, 2, 2);
    g.driver.clickScreen(at, mbRight);
    EXPECT_EQ(seen, grid->ScreenToClient(at));
    EXPECT_EQ(OpenedPopups().size(), handled ? 0u : 1u);
  }
  OpenedPopups().clear();
}

}  // namespace
}  // namespace qel::testing
