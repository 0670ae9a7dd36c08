// The grid unit's free drawing routines shared by the painters, the editors and printing: a
// cell's barcode and wide text on a canvas.
#include <cmath>
#include <memory>

#include "graphics/QelBarcod.h"
#include "graphics/QelMetafile.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// Room beside the bars for the digits that EAN and UPC print outside the guard bars. Those
// digits stand a number of narrow modules away from the bars, so the room grows with the
// module width: a fixed room would cut the leading digit of a wider symbol.
int ExtraLeft(TzvbBarcodeType Typ, int Narrow) {
  return Typ == bcCodeEAN13 || Typ == bcCodeUPC_A ? 8 * Narrow : 0;
}
int ExtraRight(TzvbBarcodeType Typ, int Narrow) {
  return Typ == bcCodeUPC_A || Typ == bcCodeUPC_E0 || Typ == bcCodeUPC_E1 ? 9 * Narrow : 0;
}

std::unique_ptr<TQelBarcode> MakeBarcode(const TFont* Font, const TBarCodeInfo& Info) {
  auto barcode = std::make_unique<TQelBarcode>(nullptr);
  barcode->SetAngle(Info.Angle);
  barcode->SetRatio(Info.Ratio);
  barcode->SetModul(Info.Modul);
  barcode->SetChecksum(Info.Checksum);
  barcode->SetColor(Info.Color);
  barcode->SetTyp(Info.Typ);
  barcode->SetText(Info.Text);
  barcode->SetCheckSumMethod(Info.CheckSumMethod);
  barcode->SetColorBar(Info.ColorBar);
  if (Font) barcode->SetFont(*Font);
  return barcode;
}

// The rectangle the bars go into: the symbol's own width plus its side room along the bars,
// moved by the room its text needs on the side the angle turns it to.
TRect BarcodeTarget(TQelBarcode& Barcode, TCanvas& Canvas, const TBarCodeInfo& Info, int Length) {
  const int narrow = Barcode.Modules()[0];
  const bool horizontal = Info.Angle == 0 || Info.Angle == 180;
  const int w = horizontal ? Length : Info.Height;
  const int h = horizontal ? Info.Height : Length;
  int offA = 0, offB = 0;
  Barcode.GetOff(Canvas, Info.ShowText, offA, offB);
  TRect r(ExtraLeft(Info.Typ, narrow), 0, w - ExtraRight(Info.Typ, narrow), h);
  switch (static_cast<int>(Round(Info.Angle))) {
    case 0: r.Left += offA; r.Right += offA; break;
    case 90: r.Top += offB; r.Bottom += offB; break;
    case 180: r.Left += offB; r.Right += offB; break;
    case 270: r.Top += offA; r.Bottom += offA; break;
    default: break;
  }
  return r;
}

}  // namespace

bool DrawBarCodeEx(const TFont* Font, TGraphic* Graphic, TCanvas* Canvas, const TBarCodeInfo& Info) {
  // Without a canvas the barcode is recorded into Graphic, which only a metafile can hold.
  auto* metafile = dynamic_cast<TMetafileEn*>(Graphic);
  if (!Graphic || (!Canvas && !metafile)) return false;
  const TBarCodeInfo info = Info;
  const std::unique_ptr<TQelBarcode> barcode = MakeBarcode(Font, info);
  try {
    const int bars = barcode->Width();  // also settles the module widths
    const int narrow = barcode->Modules()[0];
    const int length = bars + ExtraLeft(info.Typ, narrow) + ExtraRight(info.Typ, narrow);
    const bool horizontal = info.Angle == 0 || info.Angle == 180;
    Graphic->SetWidth(horizontal ? info.Width : info.Height);
    Graphic->SetHeight(horizontal ? info.Height : info.Width);
    std::unique_ptr<TMetafileCanvasEn> recorder;
    if (!Canvas) {
      recorder = std::make_unique<TMetafileCanvasEn>(*metafile, nullptr);
      Canvas = recorder.get();
    }
    const TRect target = BarcodeTarget(*barcode, *Canvas, info, length);
    barcode->DrawBarcode(*Canvas, target, info.ShowText);
    return true;
  } catch (const std::exception&) {
    // Data the symbology cannot encode shows nothing; the caller learns it from the answer.
    return false;
  }
}

bool DrawBarCode(TCustomQelGrid* Grid, int Row, int Col, TGraphic* Graphic, TCanvas* Canvas,
                 const TBarCodeInfo& Info) {
  const TFont* font = Grid->Font();
  if (!Grid->ErrorRowCol(Row, Col)) {
    const TCellInfo* cell = Grid->CellList()->Get(Row * Grid->Cols() + Col);
    if (cell && cell->OwnFont()) font = cell->OwnFont();
  }
  return DrawBarCodeEx(font, Graphic, Canvas, Info);
}

int QelDrawText(TCanvas* DC, const WideString& Text, int Count, TRect& Rect, unsigned Format) {
  return DrawText(DC, Count < 0 ? Text : Text.left(Count), Rect, Format);
}

}  // namespace qel
