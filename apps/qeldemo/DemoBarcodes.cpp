// Demo section: a sheet of all 25 barcode symbologies with their texts, drawn onto a bitmap
// saved as PNG and recorded into an enhanced metafile saved as EMF.
#include "DemoSection.h"

#include <QImage>
#include <stdexcept>

#include "graphics/QelBarcod.h"
#include "graphics/QelMetafile.h"
#include "graphics/barcode/BarcodeSamples.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Bitmap.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int Columns = 4;
constexpr int CellWidth = 450;
constexpr int CellHeight = 150;
// Two pixels per narrow module; the text grows with the module, so that a digit stays about as
// wide as the symbol character above it.
constexpr int Modul = 2;
constexpr int SheetWidth = Columns * CellWidth;
constexpr int SheetHeight = (BarcodeTypeCount + Columns - 1) / Columns * CellHeight;

// Each symbology in a cell: its name and text above, the barcode with its human-readable text
// below, clear of the room the text needs beside the bars. The bars are drawn at their own
// width (the module sets their size), so that they fill the height above their text.
void DrawSheet(TCanvas& canvas) {
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, SheetWidth, SheetHeight));
  TFont titleFont;
  titleFont.SetName(QStringLiteral("Arial"));
  titleFont.SetSize(9);
  for (int i = 0; i < BarcodeTypeCount; ++i) {
    const TBarcodeSample& sample = BarcodeSamples[i];
    const int left = i % Columns * CellWidth, top = i / Columns * CellHeight;
    TQelBarcode barcode(nullptr);
    barcode.SetTyp(sample.typ);
    barcode.SetText(sample.text);
    barcode.SetChecksum(true);
    barcode.SetModul(Modul);
    barcode.Font()->SetSize(8 * Modul);
    int right = 0, leftRoom = 0;
    barcode.GetOff(canvas, true, right, leftRoom);
    barcode.DrawBarcode(canvas, Bounds(left + 15 + leftRoom, top + 30, barcode.Width(), 110), true);
    // The barcode leaves its own font in the canvas.
    canvas.SetFont(titleFont);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetStyle(FontStyleBit(fsBold));
    canvas.TextOut(left + 15, top + 8, QString::fromLatin1(BCdata[sample.typ].Name));
    canvas.Font().SetStyle(0);
    canvas.TextOut(left + 150, top + 8, AnsiToWide(barcode.Text()));
    canvas.Brush().SetStyle(bsSolid);
  }
}

void WriteBarcodeSheets(DemoContext& context) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(SheetWidth, SheetHeight);
  DrawSheet(*bitmap.Canvas());
  const QString png = QStringLiteral("barcodes.png");
  if (!bitmap.ToImage().save(context.path(png), "PNG")) {
    throw std::runtime_error("cannot write barcodes.png");
  }
  context.wrote(png, QStringLiteral("all 25 barcode symbologies with their texts"));

  TMetafileEn metafile;
  metafile.SetWidth(SheetWidth);
  metafile.SetHeight(SheetHeight);
  {
    TMetafileCanvasEn canvas(metafile, nullptr, QStringLiteral("QelLib demo"),
                             QStringLiteral("Barcode symbologies"));
    DrawSheet(canvas);
  }
  const QString emf = QStringLiteral("barcodes.emf");
  metafile.SaveToFile(context.path(emf));
  context.wrote(emf, QStringLiteral("the same barcode sheet as an enhanced metafile"));
}

const DemoSection section(45, "Barcodes", WriteBarcodeSheets);

}  // namespace
}  // namespace qeldemo
