// The grid's background picture under the printed cells: laid in tiles or once from the grid's
// corner when it moves with the cells (an invoice, or an unlocked picture), each cell's own part
// stretched over it when locked, at the print zoom and at the printer's scale, and left out in
// black and white.
#include <QImage>
#include <gtest/gtest.h>

#include "PrintPageFixture.h"
#include "PrintTestCanvas.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Pdf.h"

namespace qel::testing {
namespace {

// A picture of 30 x 20 in four quarters: red, blue above; green, yellow below.
TColor Quarter(int X, int Y) {
  if (Y < 10) return X < 15 ? clRed : clBlue;
  return X < 15 ? clLime : clYellow;
}

void SetPicture(TQelGrid& Grid) {
  QImage image(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const TColor c = Quarter(x, y);
      image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  TBitmap bitmap;
  bitmap.SetImage(image);
  TPicture picture;
  picture.Assign(&bitmap);
  Grid.SetBackGround(&picture);
}

// Three columns of 40 and two rows of 20, grey cells, the picture behind them.
void SetUpGrid(PrintFixture& f) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) f.Cell(r, c)->SetBackColor(clSilver);
  SetPicture(f.grid);
  f.print.HorzAutoCenter = false;
}

// Points of the grid (print units at zoom 100) clear of the grid lines and the picture's
// quarter edges.
const TPoint kPoints[] = {{5, 4}, {22, 4}, {35, 4}, {52, 6}, {65, 14}, {95, 25}, {112, 33}};

struct Case {
  const char* name;
  TGridType type;
  bool lock, tile, color;
  int zoom;
  // The colour expected at a grid point at zoom 100.
  TColor (*expected)(TPoint P);
};

TColor Tiled(TPoint P) { return Quarter(P.X % 30, P.Y % 20); }
TColor Once(TPoint P) { return P.X < 30 && P.Y < 20 ? Quarter(P.X, P.Y) : clSilver; }
TColor NoPicture(TPoint) { return clWhite; }
// Locked, each cell gets the part of the picture under its own rectangle.
TColor CellParts(TPoint P) { return Once(P); }

const Case kCases[] = {
    {"unlocked, tiled", gtExcel, false, true, true, 100, Tiled},
    {"an invoice tiles even when locked", gtInvoice, true, true, true, 100, Tiled},
    {"unlocked, once", gtExcel, false, false, true, 100, Once},
    {"locked", gtExcel, true, true, true, 100, CellParts},
    {"tiled at zoom 200", gtExcel, false, true, true, 200, Tiled},
    {"locked at zoom 200", gtExcel, true, false, true, 200, CellParts},
    {"black and white", gtExcel, false, true, false, 100, NoPicture},
};

TEST(PrintBackground, ThePictureLiesUnderTheCellsAsTheGridLaysIt) {
  Printer()->SetPrinterList({});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintFixture f(2, 3);
    SetUpGrid(f);
    f.grid.SetGridType(c.type);
    f.grid.SetLockBackGround(c.lock);
    f.grid.SetTileBackGround(c.tile);
    f.print.ColorPrinter = c.color;
    f.print.SetPrintZoom(c.zoom);
    RecordingCanvas sheet(400, 200);
    f.print.DrawPage(1, &sheet, TRect(0, 0, 400, 200));
    const double zoom = c.zoom / 100.0;
    for (const TPoint p : kPoints) {
      const int x = static_cast<int>(p.X * zoom), y = static_cast<int>(p.Y * zoom);
      EXPECT_EQ(sheet.At(x, y), c.expected(p)) << "at " << p.X << "," << p.Y;
    }
    ASSERT_GT(f.print.BackgroundBitmap()->Width(), 0);
    EXPECT_EQ(f.print.BackgroundBitmap()->Width(), static_cast<int>(30 * zoom));
  }
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// On a 600 dpi printer the tiles grow with the cells: the page at 96 dpi shows the picture as
// the grid does, its tiles joining across cells.
TEST(PrintBackground, TilesGrowWithThePrintersScale) {
  QTemporaryDir dir;
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
  Printer()->SetOutputFileName(dir.filePath(QStringLiteral("background.pdf")));
  PrintFixture f(2, 3);
  SetUpGrid(f);
  f.grid.SetLockBackGround(false);
  f.grid.SetTileBackGround(true);
  f.print.PrintReport();
  EXPECT_TRUE(f.print.LastError().isEmpty()) << f.print.LastError().toStdString();
  const QImage page = PdfPageImage(Printer()->LastFileName(), 1, 96);
  const TRect red = BoxNear(page, clRed);
  ASSERT_FALSE(IsRectEmpty(red));
  for (const TPoint p : kPoints) {
    const TColor shown = PixelColor(page, red.Left + p.X, red.Top + p.Y);
    EXPECT_TRUE(Near(shown, Tiled(p))) << "at " << p.X << "," << p.Y << ": " << std::hex << shown;
  }
  if (HasFailure()) page.save(QStringLiteral("/tmp/print-background.png"));
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

}  // namespace
}  // namespace qel::testing
