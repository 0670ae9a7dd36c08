// Printing seen in the window: a grid linked to a print component shows where its pages end;
// a person scrolls down with the wheel to the end of the first page and sees the page-break
// line just below the last row that page holds.
#include <gtest/gtest.h>

#include "JourneyWindow.h"
#include "platform/core/Colors.h"
#include "platform/drawing/QtBridge.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel::journeys {
namespace {

// The page-break lines' colour.
constexpr TColor PageLineColor = 0xFF0000;

int CountColour(const QImage& Image, TColor Colour) {
  const QRgb wanted = ColorToQRgb(Colour) & 0xFFFFFF;
  int count = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) count += (Image.pixel(x, y) & 0xFFFFFF) == wanted;
  return count;
}

TEST(PrintJourney, ScrollingToAPageEndShowsItsBreakLine) {
  Printer()->SetPrinterList({});  // the fixed A4 sheet
  JourneyWindow w(1, 480, 320);
  TQelGrid& grid = w.grid();
  grid.SetCols(3);
  grid.SetRows(120);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  grid.SetShowPagesLine(true);
  w.settle();
  ASSERT_GT(grid.PagesList().size(), 1u);
  EXPECT_EQ(CountColour(w.shot(), PageLineColor), 0) << "the first page's end is far below";

  // The last row of the first page: its bottom is the page's bottom.
  const int pageBottom = grid.PagesList()[0].Bottom;
  int lastRow = 0;
  while (grid.GetCellPrintRect(lastRow, 0).Bottom < pageBottom) ++lastRow;
  for (int notch = 0; notch < 60 && grid.TopRow() + 3 < lastRow; ++notch) w.wheel(w.cellPoint(grid.TopRow(), 1), -120);
  const QImage shot = w.shot();
  EXPECT_GT(CountColour(shot, PageLineColor), 100);
  // The line runs along the bottom of that row.
  const QPoint below = w.hostPoint({grid.GetCellRect(lastRow, 1).Left + 5, grid.GetCellRect(lastRow, 1).Bottom});
  bool found = false;
  for (int dy = -2; dy <= 2 && !found; ++dy)
    found = (shot.pixel(below.x(), below.y() + dy) & 0xFFFFFF) == (ColorToQRgb(PageLineColor) & 0xFFFFFF);
  EXPECT_TRUE(found);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

}  // namespace
}  // namespace qel::journeys
