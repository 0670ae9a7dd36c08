// The sides of printed positions: the line primitive's device widths and pulled-in ends, frames,
// clear frames, painted-over sides, merged areas, column titles, black and white output, the
// corner joints judged over the page's printed range at device widths, and a frame in the PDF.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "PrintTestCanvas.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"

namespace qel::testing {
namespace {

TEST(PrintLines, SquareEndsAreKeptWithinTheSegment) {
  struct Case {
    double Scale;
    int Width;
    int From, To, DeviceWidth;
  };
  const Case cases[] = {{1, 1, 10, 30, 1}, {1, 2, 11, 30, 2}, {1, 3, 11, 29, 3}, {2, 3, 23, 58, 6}};
  for (const Case& c : cases) {
    PrintFixture f(2, 2);
    RecordingCanvas canvas(100, 40);
    TPrintRenderer renderer(f.print, &canvas, f.Region(c.Scale));
    canvas.Pen().SetWidth(c.Width);
    renderer.LineTo(TPoint(10, 5), TPoint(30, 5), 2, 0, 0, 0, 0);
    ASSERT_EQ(canvas.Lines.size(), 1u);
    EXPECT_EQ(canvas.Lines[0].From.X, c.From) << c.Scale << " " << c.Width;
    EXPECT_EQ(canvas.Lines[0].To.X, c.To) << c.Scale << " " << c.Width;
    EXPECT_EQ(canvas.Lines[0].Width, c.DeviceWidth);
    EXPECT_EQ(canvas.Pen().Width(), c.Width);  // the caller's pen is left as it was
    // Painted, square ends and all, the line covers the segment's pixels and no more.
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x)
      for (int y = 0; y < 40; ++y)
        if (canvas.At(x, y) == clBlack) {
          if (first < 0) first = x;
          last = x;
        }
    EXPECT_EQ(first, int(10 * c.Scale)) << c.Scale << " " << c.Width;
    EXPECT_EQ(last, int(30 * c.Scale)) << c.Scale << " " << c.Width;
  }
}

// The lines drawn at a device x (vertical) or y (horizontal).
int CountAt(const RecordingCanvas& canvas, bool Vertical, int At) {
  int n = 0;
  for (const auto& l : canvas.Lines)
    n += Vertical ? (l.From.X == At && l.To.X == At && l.From.Y != l.To.Y)
                  : (l.From.Y == At && l.To.Y == At && l.From.X != l.To.X);
  return n;
}

TEST(PrintFrames, MergedAreaDrawsItsOuterSidesPiecewiseAndNoInnerLines) {
  PrintFixture f(3, 4);
  f.grid.MergeCells(0, 0, 1, 2);
  RecordingCanvas canvas(200, 80);
  TPrintRenderer renderer(f.print, &canvas, f.Region());
  renderer.DrawCellFrame(f.Cell(0, 0));
  EXPECT_EQ(CountAt(canvas, true, 0), 2);   // left: one piece per row
  EXPECT_EQ(CountAt(canvas, false, 0), 3);  // top: one piece per column
  EXPECT_EQ(CountAt(canvas, true, 120), 2);
  EXPECT_EQ(CountAt(canvas, false, 40), 3);
  EXPECT_EQ(CountAt(canvas, true, 40) + CountAt(canvas, true, 80) + CountAt(canvas, false, 20), 0);
}

TEST(PrintFrames, FramesHiddenSidesTitlesAndBlackAndWhite) {
  PrintFixture f(3, 3);
  f.grid.SetLineColor(clGray);
  TCellInfo* framed = f.Cell(1, 1);
  framed->SetFrame(csTop, true);
  framed->SetFrameWidth(csTop, 2);
  framed->SetFrameColor(csTop, clRed);
  framed->SetFrame(csBottom, true);
  framed->SetFrameStyle(csBottom, psClear);
  framed->SetFrameColor(csBottom, clRed);
  f.Cell(1, 0)->SetBackColor(clLime);
  framed->SetLine(csLeft, false);
  const auto sides = [&](bool Mono) {
    RecordingCanvas canvas(200, 80);
    TPrintRenderer renderer(f.print, &canvas, f.Region(1.0, Mono));
    renderer.DrawCellFrame(framed);
    return canvas.Lines;
  };
  const auto find = [](const std::vector<RecordingCanvas::Line>& lines, bool Vertical, int At) {
    for (const auto& l : lines)
      if (Vertical ? l.From.X == At && l.To.X == At : l.From.Y == At && l.To.Y == At) return l;
    ADD_FAILURE() << "no line at " << At;
    return RecordingCanvas::Line{};
  };
  const auto color = sides(false);
  EXPECT_EQ(find(color, false, 20).Color, clRed);    // the frame in its colour and width
  EXPECT_EQ(find(color, false, 20).Width, 2);
  EXPECT_EQ(find(color, false, 40).Color, clGray);   // a clear frame prints solid in the line colour
  EXPECT_EQ(find(color, true, 40).Color, clLime);   // a hidden side in the neighbour's colour
  EXPECT_EQ(find(color, true, 40).Width, 1);
  const auto mono = sides(true);
  EXPECT_EQ(find(mono, false, 20).Color, clBlack);
  EXPECT_EQ(find(mono, true, 40).Color, clLime);    // hidden sides keep their background

  f.print.PrintGridLine = false;
  EXPECT_TRUE(sides(false).empty());
  f.print.PrintGridLine = true;

  // Printed column titles close the first row's top edge.
  f.grid.SetGridType(gtGrid);
  f.grid.SetTitleHeight(20);
  RecordingCanvas canvas(200, 80);
  TPrintRenderer renderer(f.print, &canvas, f.Region());
  renderer.DrawCellFrame(f.Cell(0, 2));
  renderer.DrawEmptyCellFrame(0, 0);
  EXPECT_EQ(CountAt(canvas, false, 0), 0);
  EXPECT_EQ(CountAt(canvas, false, 20), 2);
}

TEST(PrintCorners, CrossingsAtDeviceWidthsOverThePrintedRange) {
  PrintFixture f(3, 4);
  TCustomQelGrid& g = f.grid;
  const TCrossScope page{TGridRect{0, 0, 2, 3}, 1.0, 1.0};
  // Four plain lines: the bottom side runs through, its continuation starts one pixel on.
  EXPECT_EQ(g.BottomLine_RightOff(0, 0, nullptr, &page), 0);
  EXPECT_EQ(g.BottomLine_LeftOff(0, 1, nullptr, &page), 1);
  // A 3-wide frame on the right side of (0, 0) runs through; the bottom lines stop at it.
  f.Cell(0, 0)->SetFrame(csRight, true);
  f.Cell(0, 0)->SetFrameWidth(csRight, 3);
  EXPECT_EQ(g.RightLine_BottomOff(0, 0, nullptr, &page), 0);
  EXPECT_EQ(g.BottomLine_RightOff(0, 0, nullptr, &page), -2);
  EXPECT_EQ(g.BottomLine_LeftOff(0, 1, nullptr, &page), 2);
  // On a 600 dpi page the frame is 18 device pixels wide.
  const TCrossScope fine{TGridRect{0, 0, 2, 3}, 6.25, 6.25};
  EXPECT_EQ(g.BottomLine_RightOff(0, 0, nullptr, &fine), -10);
  EXPECT_EQ(g.BottomLine_LeftOff(0, 1, nullptr, &fine), 9);
  // A wider line beyond the page's last printed column never wins the crossing.
  f.Cell(0, 3)->SetFrame(csBottom, true);
  f.Cell(0, 3)->SetFrameWidth(csBottom, 3);
  EXPECT_EQ(g.BottomLine_RightOff(0, 2, nullptr, &page), -1);
  const TCrossScope cut{TGridRect{0, 0, 2, 2}, 1.0, 1.0};
  EXPECT_EQ(g.BottomLine_RightOff(0, 2, nullptr, &cut), 0);
}

// A 2-wide frame at 600 dpi: 12 device pixels, black, in the PDF.
TEST(PrintFramesPdf, FrameWidthScalesToThePrinter) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
  const QString file = dir.filePath(QStringLiteral("frame.pdf"));
  Printer()->SetOutputFileName(file);
  {
    PrintFixture f(3, 3);
    f.print.HorzAutoCenter = false;
    f.print.SetPageSize(DMPAPER_USER);  // a small sheet keeps the 600 dpi picture small
    f.print.SetPageWidth(80);
    f.print.SetPageHeight(60);
    TCellInfo* cell = f.Cell(1, 1);
    cell->SetFrame(csTop, true);
    cell->SetFrameWidth(csTop, 2);
    f.print.PrintReport();
    ASSERT_TRUE(f.print.LastError().isEmpty()) << f.print.LastError().toStdString();
  }
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
  const QImage page = PdfPageImage(file, 1, 600);
  // Horizontal lines are short black runs down a pixel column (vertical lines make long ones):
  // the grid lines' runs are 6 pixels, the frame's 12.
  int bestRun = 0;
  for (int x = 0; x < page.width(); x += 7) {
    int run = 0;
    for (int y = 0; y <= page.height(); ++y) {
      if (y < page.height() && qGray(page.pixel(x, y)) < 128) {
        ++run;
        continue;
      }
      if (run <= 40) bestRun = std::max(bestRun, run);
      run = 0;
    }
  }
  EXPECT_EQ(bestRun, 12);
}

}  // namespace
}  // namespace qel::testing
