// A person drags a cell's text from one grid to another in the same window, and thinks better
// of a second drag with Esc.
#include <QTest>
#include <gtest/gtest.h>

#include "JourneyWindow.h"

namespace qel::journeys {
namespace {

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

  // The press on the first grid's cell and the moves over the second one all go to the widget
  // pressed, as Qt delivers them while the button is held.
  QWidget* pressed = w.host(0);
  const QPoint start = w.cellPoint(1, 1, 0);
  const QPoint over = pressed->mapFromGlobal(w.host(1)->mapToGlobal(w.cellPoint(2, 3, 1)));
  QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, start);
  for (int i = 1; i <= 4; ++i) {
    const QPoint p = start + (over - start) * i / 4;
    QMouseEvent move(QEvent::MouseMove, p, pressed->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &move);
    JourneyWindow::settle();
  }
  EXPECT_EQ(pressed->cursor().shape(), Qt::DragCopyCursor) << "the second grid accepts the drag";
  QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, over);
  JourneyWindow::pause();
  EXPECT_EQ(to.GetCellText(2, 3), QStringLiteral("苹果"));
  EXPECT_NE(CellShot(w, 1, 2, 3), emptyCell) << "the cell shows the text dropped";
  EXPECT_EQ(ends, std::vector<bool>{true});

  // A second drag, cancelled with Esc over the second grid's next cell, changes nothing.
  const QPoint next = pressed->mapFromGlobal(w.host(1)->mapToGlobal(w.cellPoint(3, 3, 1)));
  QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, start);
  QMouseEvent move(QEvent::MouseMove, next, pressed->mapToGlobal(next), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pressed, &move);
  JourneyWindow::settle();
  w.key(Qt::Key_Escape);
  QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, next);
  JourneyWindow::pause();
  EXPECT_EQ(to.GetCellText(3, 3), QString());
  EXPECT_EQ(ends, (std::vector<bool>{true, false}));
  EXPECT_NE(pressed->cursor().shape(), Qt::ForbiddenCursor);
}

}  // namespace
}  // namespace qel::journeys
