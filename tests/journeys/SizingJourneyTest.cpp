// Sizing columns and rows by dragging their lines, in each look of the grid.
#include "JourneyWindow.h"
#include "platform/windows/WindowSystem.h"

namespace qel::journeys {
namespace {

struct Look {
  TGridType type;
  const char* name;
};

// What the window shows once the application is idle again (an application's idle time paints
// what was invalidated outside input).
QImage Shown(JourneyWindow& W, int Grid) {
  WindowSystem().Pump();
  return W.shot(Grid);
}

// The second grid is sized from code to what the drags give the first: both show the same.
TEST(SizingJourney, DraggedLinesResizeAtOnceAndTheStripsFollow) {
  for (const Look look : {Look{gtInvoice, "invoice"}, Look{gtExcel, "spreadsheet"}, Look{gtGrid, "grid"}}) {
    JourneyWindow w(2, 360, 240);
    for (TQelGrid* grid : w.grids) {
      grid->SetGridType(look.type);
      grid->SetRows(10);
      grid->SetCols(5);
    }
    TQelGrid& grid = w.grid();
    const int width = grid.GetColWidth(1), height = grid.GetRowHeight(1);
    w.grid(1).SetColWidth(1, width + 30);
    w.grid(1).SetRowHeight(1, height + 15);
    Shown(w, 1);

    // A column line is grabbed in its title (in the page's first row without titles), a row
    // line likewise.
    const bool strips = look.type != gtInvoice;
    const TRect cell = grid.GetCellRect(2, 2), first = grid.GetCellRect(0, 0);
    const int titleY = strips ? grid.TitleHeight() / 2 : (first.Top + first.Bottom) / 2;
    const int titleX = strips ? grid.TitleWidth() / 2 : (first.Left + first.Right) / 2;
    const QPoint colLine = w.hostPoint({cell.Left, titleY});
    w.drag(colLine, colLine + QPoint(30, 0));
    EXPECT_EQ(grid.GetColWidth(1), width + 30) << look.name;
    const QPoint rowLine = w.hostPoint({titleX, cell.Top});
    w.drag(rowLine, rowLine + QPoint(0, 15));
    EXPECT_EQ(grid.GetRowHeight(1), height + 15) << look.name;
    EXPECT_EQ(Shown(w, 0), Shown(w, 1)) << look.name;
  }
}

}  // namespace
}  // namespace qel::journeys
