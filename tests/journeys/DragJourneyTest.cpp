// A person drags a cell's text from one grid to another in the same window, and thinks better
// of a second drag with Esc.
#include <gtest/gtest.h>

#include "JourneyWindow.h"
#include "ScreenInput.h"

namespace qel::journeys {
namespace {

namespace screen = qel::journeys::screen;

// The middle of a grid's cell on the screen.
QPoint CellOnScreen(TQelGrid& Grid, int Row, int Col) {
  const TRect r = Grid.GetCellRect(Row, Col);
  return screen::PointOf(&Grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// The pixels of a grid's cell as the window shows it.
QImage CellShot(JourneyWindow& w, int Grid, int Row, int Col) {
  const TRect r = w.grid(Grid).GetCellRect(Row, Col);
  const QPoint topLeft = w.hostPoint({r.Left, r.Top}, Grid);
  return w.shot(Grid).copy(QRect(topLeft, QSize(r.Width(), r.Height())));
}

TEST(DragJourney, ACellsTextDraggedToTheOtherGridLandsInTheCellDroppedOn) {
  JourneyWindow w(2, 360, 240);
  TQelGrid& from = w.grid(0);
  TQelGrid& to = w.grid(1);
  for (TQelGrid* g : {&from, &to}) {
    g->SetRows(6);
    g->SetCols(4);
  }
  from.SetCellText(1, 1, QStringLiteral("苹果"));
  from.SetFocusCell(1, 1);
  from.SetDragMode(dmAutomatic);
  to.OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) { Accept = Source == &from; };
  to.OnDragDrop = [&](TObject*, TObject*, int X, int Y) {
    int row = -1, col = -1;
    to.RealCellFromPoint({X, Y}, row, col);
    to.SetCellText(row, col, from.GetCellText(from.FocusRow(), from.FocusCol()));
  };
  std::vector<bool> ends;
  from.OnEndDrag = [&](TObject*, TObject* Target, int, int) { ends.push_back(Target == &to); };
  JourneyWindow::settle();
  const QImage emptyCell = CellShot(w, 1, 2, 3);

  // Pressed on the first grid's cell, the mouse moves over the second grid's cell; the first
  // grid's widget keeps the mouse while the button is down, and shows the drag cursor.
  const QPoint start = CellOnScreen(from, 1, 1);
  const QPoint over = CellOnScreen(to, 2, 3);
  screen::MoveTo(start);
  screen::Press(start);
  for (int i = 1; i <= 4; ++i) screen::MoveTo(start + (over - start) * i / 4);
  EXPECT_EQ(w.host(0)->cursor().shape(), Qt::DragCopyCursor) << "the second grid accepts the drag";
  screen::Release(over);
  JourneyWindow::pause();
  EXPECT_EQ(to.GetCellText(2, 3), QStringLiteral("苹果"));
  EXPECT_NE(CellShot(w, 1, 2, 3), emptyCell) << "the cell shows the text dropped";
  EXPECT_EQ(ends, std::vector<bool>{true});

  // A second drag, cancelled with Esc over the second grid's next cell, changes nothing.
  const QPoint next = CellOnScreen(to, 3, 3);
  screen::Press(start);
  screen::MoveTo((start + next) / 2);
  screen::MoveTo(next);
  screen::Key(Qt::Key_Escape);
  screen::Release(next);
  JourneyWindow::pause();
  EXPECT_EQ(to.GetCellText(3, 3), QString());
  EXPECT_EQ(ends, (std::vector<bool>{true, false}));
  EXPECT_NE(w.host(0)->cursor().shape(), Qt::DragCopyCursor);
}

// The example of docs/grid.md: a product list whose current cell is "Item 1", an order grid
// beside it. The person drags "Item 3" over, then clicks "Item 2".
TEST(DragJourney, ThePressedCellIsTheOneDraggedAndAClickWithoutMovingIsAClick) {
  JourneyWindow w(2, 360, 240);
  TQelGrid* left = &w.grid(0);
  TQelGrid* right = &w.grid(1);
  for (TQelGrid* g : {left, right}) {
    g->SetRows(6);
    g->SetCols(3);
  }
  for (int r = 0; r < 5; ++r) left->SetCellText(r, 0, QStringLiteral("Item %1").arg(r + 1));
  left->SetFocusCell(0, 0);
  left->SetDragMode(dmAutomatic);
  right->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) { Accept = Source == left; };
  right->OnDragDrop = [&](TObject*, TObject*, int X, int Y) {
    int row, col;
    right->RealCellFromPoint({X, Y}, row, col);
    right->SetCellText(row, col, left->GetCellText(left->FocusRow(), left->FocusCol()));
  };
  int starts = 0, clicks = 0;
  left->OnStartDrag = [&](TObject*, TDragObject*&) { ++starts; };
  left->OnClick = [&](TObject*) { ++clicks; };
  JourneyWindow::settle();

  screen::Drag(CellOnScreen(*left, 2, 0), CellOnScreen(*right, 1, 1));
  JourneyWindow::pause();
  EXPECT_EQ(right->GetCellText(1, 1), QStringLiteral("Item 3"));
  EXPECT_EQ(left->FocusRow(), 2) << "the press made the dragged cell current";
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(clicks, 0) << "a drag is no click";
  EXPECT_FALSE(left->Editing());
  // The order grid shows the product dragged, not the one that was current before.
  const QImage dropped = CellShot(w, 1, 1, 1);
  right->SetCellText(1, 1, QStringLiteral("Item 1"));
  EXPECT_NE(CellShot(w, 1, 1, 1), dropped);
  right->SetCellText(1, 1, QStringLiteral("Item 3"));
  EXPECT_EQ(CellShot(w, 1, 1, 1), dropped);

  // A click that does not move is a click: it moves the current cell and starts no drag.
  screen::Click(CellOnScreen(*left, 1, 0));
  JourneyWindow::pause();
  EXPECT_EQ(left->FocusRow(), 1);
  EXPECT_EQ(left->FocusCol(), 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(left->Dragging());
}

}  // namespace
}  // namespace qel::journeys
