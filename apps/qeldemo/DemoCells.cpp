// Demo section: one sheet with every kind of cell content the grid paints (rotated, vertical,
// wrapped and shrunk text, ledger cells, a diagonal header, a barcode, hatched backgrounds and
// empty positions painted from their column's defaults), beside a grid drawn over a background
// picture, and below them check boxes, radio items, rich text and pictures (stretched, tiled,
// a GIF and a metafile), saved as cells.png.
#include <QImage>
#include <memory>

#include "DemoSection.h"
#include "graphics/QelMetafile.h"
#include "graphics/gif/GIFPicture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

TCellInfo* Put(TQelGrid& grid, int row, int col, const QString& text) {
  TCellInfo* cell = grid.Cells(row, col);
  cell->SetText(text);
  return cell;
}

void FillHeader(TQelGrid& grid) {
  TCellInfo* corner = grid.Cells(0, 0);
  corner->SetLeftText(QStringLiteral("项目"));
  corner->SetRightText(QStringLiteral("季度"));
  corner->SetBiasDirection(bdDown);
  const char* quarters[] = {"一季度", "二季度", "三季度"};
  for (int c = 1; c <= 3; ++c)
    Put(grid, 0, c, QString::fromUtf8(quarters[c - 1]))->SetAlignment(taCenter);
  grid.SetRowHeight(0, 36);
}

void FillTexts(TQelGrid& grid) {
  Put(grid, 1, 0, QStringLiteral("Rotated 30°"))->SetFontAngle(30);
  TCellInfo* vertical = Put(grid, 1, 1, QStringLiteral("竖排文字"));
  vertical->SetVerticalText(true);
  vertical->SetAlignment(taCenter);
  Put(grid, 1, 2, QStringLiteral("Wrapped text flows onto further lines inside its cell"))
      ->SetWordWrap(true);
  Put(grid, 1, 3, QStringLiteral("Shrunk to fit its narrow cell"))->SetShrinkToFit(true);
  grid.SetRowHeight(1, 90);
}

void FillNumbers(TQelGrid& grid) {
  TCellInfo* ledger = Put(grid, 2, 0, QStringLiteral("1234567.89"));
  ledger->SetValueType(vtCurrency);
  ledger->SetShowCurrencyLine(true);
  ledger->SetCols(2);
  Put(grid, 2, 2, QStringLiteral("8086.5"))->SetValueType(vtChineseCurrency);
  TCellInfo* amount = Put(grid, 2, 3, QStringLiteral("1234567.891"));
  amount->SetValueType(vtFloat);
  amount->SetThousandSeparators(true);
  amount->SetAlignment(taRightJustify);
  grid.SetRowHeight(2, 30);
}

void FillGraphics(TQelGrid& grid) {
  TCellInfo* code = Put(grid, 3, 0, QStringLiteral("6901234567892"));
  code->SetValueType(vtBarCode);
  code->SetBarCode_Typ(bcCodeEAN13);
  code->SetBarCode_Modul(2);
  code->SetCols(2);
  TCellInfo* hatched = Put(grid, 3, 2, QStringLiteral("Hatched"));
  hatched->SetBrushStyle(bsDiagCross);
  hatched->SetBiasColor(RGB(120, 160, 220));
  grid.SetRowHeight(3, 70);
}

// The last rows hold no cells: they show what their columns hold as defaults.
void SetColumnDefaults(TQelGrid& grid) {
  grid.Columns(1)->SetBackColor(RGB(235, 245, 225));
  grid.Columns(3)->SetBrushStyle(bsBDiagonal);
  grid.Columns(3)->SetBiasColor(RGB(230, 180, 120));
}

void SetUpSheet(TQelGrid& grid) {
  grid.SetCols(4);
  grid.SetRows(6);
  grid.SetColWidth(0, 130);
  for (int c = 1; c < 4; ++c) grid.SetColWidth(c, 120);
  SetColumnDefaults(grid);
  FillHeader(grid);
  FillTexts(grid);
  FillNumbers(grid);
  FillGraphics(grid);
}

// A soft diagonal gradient as the second grid's background picture.
void SetUpPictureGrid(TQelGrid& grid) {
  QImage image(240, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(200 + x / 8, 220, 255 - y / 6));
  TBitmap bitmap;
  bitmap.SetImage(image);
  TPicture picture;
  picture.Assign(&bitmap);
  grid.SetBackGround(&picture);
  grid.SetCols(2);
  grid.SetRows(5);
  Put(grid, 0, 0, QStringLiteral("Background"));
  Put(grid, 1, 1, QStringLiteral("picture"));
}

// A little landscape: sky, sun, hills and a caption. Drawn on a bitmap it becomes the bitmap and
// GIF pictures; recorded into a metafile it stays sharp at any size. Its colours are in the web
// palette a GIF is reduced to, so all three look alike.
void DrawLandscape(TCanvas& canvas, int width, int height, const QString& caption) {
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetColor(RGB(153, 204, 255));
  canvas.FillRect(Rect(0, 0, width, height));
  canvas.Brush().SetColor(RGB(255, 204, 51));
  canvas.Ellipse(width * 2 / 3, height / 8, width * 2 / 3 + height / 3, height / 8 + height / 3);
  canvas.Brush().SetColor(RGB(51, 153, 51));
  canvas.Polygon({Point(0, height), Point(0, height * 2 / 3), Point(width / 3, height / 2),
                  Point(width * 3 / 4, height * 3 / 4), Point(width, height * 3 / 5),
                  Point(width, height)});
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clNavy);
  canvas.TextOut(3, 2, caption);
  canvas.Brush().SetStyle(bsSolid);
}

std::unique_ptr<TPicture> Holding(TGraphic& graphic) {
  auto picture = std::make_unique<TPicture>();
  picture->SetGraphic(&graphic);
  return picture;
}

// The landscape as a bitmap, as a one-frame GIF made from such a bitmap, and as a metafile,
// each 64 x 40 and captioned with its kind.
struct TLandscapes {
  std::unique_ptr<TPicture> Bitmap, Gif, Metafile;
};

TLandscapes MakeLandscapes() {
  constexpr int w = 64, h = 40;
  TLandscapes made;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  DrawLandscape(*bitmap.Canvas(), w, h, QStringLiteral("BMP"));
  made.Bitmap = Holding(bitmap);
  DrawLandscape(*bitmap.Canvas(), w, h, QStringLiteral("GIF"));
  TGIFPicture gif;
  gif.Add(&bitmap);
  made.Gif = Holding(gif);
  TMetafileEn metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    TMetafileCanvasEn recorder(metafile, nullptr);
    DrawLandscape(recorder, w, h, QStringLiteral("EMF"));
  }
  made.Metafile = Holding(metafile);
  return made;
}

void FillChoices(TQelGrid& grid) {
  const char* boxes[] = {"未审核 open", "已审核 approved"};
  for (int c = 0; c < 2; ++c) {
    TCellInfo* box = grid.Cells(0, c);
    box->SetCellType(ctCheckBox);
    box->SetText(QString::fromUtf8(boxes[c]));
    box->SetChecked(c == 1);
  }
  TCellInfo* payment = grid.Cells(0, 2);
  payment->SetCellType(ctRadioButton);
  payment->Items()->SetText(QStringLiteral("现金 cash\n转账 transfer\n支票 cheque"));
  payment->SetItemIndex(1);
  TCellInfo* rich = grid.Cells(0, 3);
  rich->SetCellType(ctRichEdit);
  TStringStream rtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;"
      "\\red0\\green110\\blue0;}\\f0\\fs18 Rich text: \\b bold\\b0 , \\i italic\\i0 , "
      "\\cf1 red\\cf0  and \\cf2\\ul green\\ulnone\\cf0\\par\\fs24 larger line\\par}");
  rich->LoadRichTextFromStream(&rtf);
  rich->SetWordWrap(true);
}

// Pictures, all 64 x 40 at their natural size: stretched to the cell, tiled over it, and a GIF
// and a metafile stretched in proportion.
void FillPictures(TQelGrid& grid, const TLandscapes& landscapes) {
  TCellInfo* stretched = grid.Cells(1, 0);
  stretched->SetGraphic(landscapes.Bitmap.get());
  stretched->SetStretch(true);
  TCellInfo* tiled = grid.Cells(1, 1);
  tiled->SetGraphic(landscapes.Bitmap.get());
  tiled->SetTileGraphic(true);
  for (const auto& [col, picture] :
       {std::pair{2, landscapes.Gif.get()}, std::pair{3, landscapes.Metafile.get()}}) {
    TCellInfo* cell = grid.Cells(1, col);
    cell->SetGraphic(picture);
    cell->SetStretch(true);
    cell->SetStretchFine(true);
    cell->SetGraphicHorAlignment(taCenter);
  }
}

void SetUpGraphicsGrid(TQelGrid& grid) {
  grid.SetCols(4);
  grid.SetRows(2);
  const int widths[] = {130, 150, 250, 220};
  for (int c = 0; c < 4; ++c) grid.SetColWidth(c, widths[c]);
  grid.SetRowHeight(0, 60);
  grid.SetRowHeight(1, 110);
  FillChoices(grid);
  FillPictures(grid, MakeLandscapes());
}

template <typename SetUp>
void AddGrid(TForm& form, const TRect& bounds, SetUp setUp) {
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  setUp(*grid);
}

void WriteCells(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib cells"));
  form->SetBounds(40, 40, 900, 700);
  AddGrid(*form, TRect(0, 0, 600, 380), SetUpSheet);
  AddGrid(*form, TRect(610, 0, 880, 380), SetUpPictureGrid);
  AddGrid(*form, TRect(0, 390, 880, 680), SetUpGraphicsGrid);
  form->Show();
  Application()->ProcessMessages();

  SaveFormPicture(*form, context, QStringLiteral("cells.png"),
                  QStringLiteral("every kind of cell content: rotated, vertical, wrapped and "
                                 "shrunk text, ledger cells, a diagonal header, a barcode, "
                                 "hatched and picture backgrounds, check boxes, radio items, "
                                 "rich text and pictures (stretched, tiled, GIF, metafile)"));
}

const DemoSection section(62, "Cells", WriteCells);

}  // namespace
}  // namespace qeldemo
