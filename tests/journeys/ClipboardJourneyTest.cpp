// Copying and cutting invoice lines with their formulas from one grid into another, with the
// mouse and the keyboard alone.
#include "JourneyWindow.h"

namespace qel::journeys {
namespace {

// Two grids side by side; the first holds an invoice: item, quantity, price and the amount
// that a formula computes (quantity x price) on each of its lines.
struct InvoiceWindow : JourneyWindow {
  InvoiceWindow() : JourneyWindow(2, 420, 260) {
    for (TQelGrid* grid : grids) {
      grid->SetRows(8);
      grid->SetCols(4);
    }
    const QString lines[][3] = {{"Tea", "12", "3.50"}, {"Cups", "4", "2.25"}, {"Pot", "1", "19"}};
    for (int line = 0; line < 3; ++line) {
      const int row = line + 1;
      for (int col = 0; col < 3; ++col) grid(0).Cells(row, col)->SetText(lines[line][col]);
      grid(0).Cells(row, 3)->SetText(QStringLiteral("=B%1*C%1").arg(row + 1));
    }
    settle();
  }
  QString shown(int Grid, int Row, int Col) { return grid(Grid).Cells(Row, Col)->GetDisplayText(); }
  QString text(int Grid, int Row, int Col) { return grid(Grid).Cells(Row, Col)->Text(); }
  // Selects from one cell to another as a person does: a click, then a click with Shift.
  void selectBlock(int Top, int Left, int Bottom, int Right) {
    clickCell(Top, Left);
    clickCell(Bottom, Right, 0, Qt::ShiftModifier);
  }
};

TEST(ClipboardJourney, CopiedInvoiceLinesComputeTheirOwnAmountsInTheSecondGrid) {
  InvoiceWindow w;
  ASSERT_EQ(w.shown(0, 1, 3), "42");
  w.selectBlock(1, 1, 2, 3);
  w.key(Qt::Key_C, Qt::ControlModifier);
  w.clickCell(6, 0);                      // elsewhere in the invoice first
  w.clickCell(4, 0, 1);                   // then a first click into the second grid
  w.key(Qt::Key_V, Qt::ControlModifier);

  EXPECT_EQ(w.grid(1).Row(), 4);
  EXPECT_EQ(w.text(1, 4, 0), "12");
  EXPECT_EQ(w.text(1, 4, 2), "=A5*B5");
  EXPECT_EQ(w.shown(1, 4, 2), "42");
  EXPECT_EQ(w.shown(1, 5, 2), "9");
  EXPECT_EQ(w.shown(0, 1, 3), "42");  // a copy leaves the invoice as it was

  // A change of a pasted quantity recomputes the pasted amount, not the invoice's.
  w.clickCell(5, 0, 1);
  w.type("10");
  w.key(Qt::Key_Return);
  EXPECT_EQ(w.shown(1, 5, 2), "22.5");
  EXPECT_EQ(w.shown(0, 2, 3), "9");
}

// A raised total, coloured and with a thick red side of its own, is pasted as it shows: the
// raised look does not paint its own face and sides over the ones copied with it.
TEST(ClipboardJourney, APastedRaisedTotalShowsTheColoursItWasCopiedWith) {
  InvoiceWindow w;
  TCellInfo& total = *w.grid(0).Cells(5, 3);
  total.SetText(QStringLiteral("70"));
  total.SetCtl3D(true);
  total.SetBackColor(clYellow);
  total.SetFrameColor(csRight, clRed);
  total.SetFrameWidth(csRight, 3);
  w.clickCell(5, 3);
  w.key(Qt::Key_C, Qt::ControlModifier);
  w.clickCell(5, 3, 1);
  w.key(Qt::Key_V, Qt::ControlModifier);
  w.clickCell(1, 0, 1);  // the focus leaves both totals, which show unselected
  w.clickCell(1, 0);

  const TRect r = w.grid(1).GetCellRect(5, 3);
  const QRect cell(w.hostPoint({r.Left, r.Top}, 1), w.hostPoint({r.Right - 1, r.Bottom - 1}, 1));
  const QRect withSides = cell.adjusted(-3, -3, 3, 3);
  const QImage source = w.shot(0), pasted = w.shot(1);
  EXPECT_GT(CountColor(pasted, withSides, Qt::yellow), cell.width() * cell.height() / 2);
  EXPECT_GE(CountColor(pasted, withSides, Qt::red), cell.height());
  for (const QColor colour : {QColor(Qt::yellow), QColor(Qt::red)})
    EXPECT_EQ(CountColor(pasted, withSides, colour), CountColor(source, withSides, colour)) << colour.name().toStdString();
  EXPECT_EQ(w.text(1, 5, 3), "70");
}

TEST(ClipboardJourney, CutInvoiceLinesMoveWithTheirAmounts) {
  InvoiceWindow w;
  w.selectBlock(2, 0, 3, 3);
  w.key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w.text(0, 2, 0), "Cups");  // nothing moves before the paste
  w.clickCell(6, 0);
  w.clickCell(1, 0, 1);
  w.key(Qt::Key_V, Qt::ControlModifier);

  EXPECT_EQ(w.text(1, 1, 0), "Cups");
  EXPECT_EQ(w.text(1, 2, 0), "Pot");
  EXPECT_EQ(w.text(1, 1, 3), "=B2*C2");
  EXPECT_EQ(w.shown(1, 1, 3), "9");
  EXPECT_EQ(w.shown(1, 2, 3), "19");
  EXPECT_EQ(w.text(0, 2, 0), "");  // the cut lines left the invoice
  EXPECT_EQ(w.text(0, 3, 3), "");
  EXPECT_EQ(w.shown(0, 1, 3), "42");

  // Cut once, pasted once: a second Ctrl+V finds nothing to move.
  w.clickCell(5, 0, 1);
  w.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.text(1, 5, 0), "");
}

}  // namespace
}  // namespace qel::journeys
