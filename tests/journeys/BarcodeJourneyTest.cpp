// A barcode cell: the number typed into it is the number a scanner reads from the window.
#include "BarcodeDecoding.h"
#include "JourneyWindow.h"

namespace qel::journeys {
namespace {

// What a scanner reads from the window's picture of a cell.
std::string Scanned(JourneyWindow& W, int Row, int Col) {
  const TRect r = W.grid().GetCellRect(Row, Col);
  const QPoint topLeft = W.hostPoint({r.Left, r.Top});
  return testing::Decode(W.shot().copy(QRect(topLeft, QSize(r.Width(), r.Height()))));
}

TEST(BarcodeJourney, TheNumberTypedIsTheNumberScanned) {
  JourneyWindow w(1, 480, 320);
  TQelGrid& grid = w.grid();
  grid.SetRows(3);
  grid.SetCols(2);
  grid.SetColWidth(1, 320);
  grid.SetRowHeight(1, 130);
  TCellInfo* code = grid.Cells(1, 1);
  code->SetValueType(vtBarCode);
  code->SetBarCode_Typ(bcCodeEAN13);
  code->SetBarCode_Modul(2);
  code->SetText(QStringLiteral("5901234123457"));
  JourneyWindow::settle();
  EXPECT_EQ(Scanned(w, 1, 1), "5901234123457");

  w.clickCell(1, 1);
  w.type(QStringLiteral("4006381333931"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(grid.Cells(1, 1)->Text(), QStringLiteral("4006381333931"));
  EXPECT_EQ(Scanned(w, 1, 1), "4006381333931");
}

}  // namespace
}  // namespace qel::journeys
