// Demo section: one sheet with every kind of cell content the grid paints (rotated, vertical,
// wrapped and shrunk text, ledger cells, a diagonal header, a barcode, hatched backgrounds and
// empty positions painted from their column's defaults), beside a grid drawn over a background
// picture, saved as cells.png.
#include <QImage>
#include <memory>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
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
  form->SetBounds(40, 40, 900, 420);
  AddGrid(*form, TRect(0, 0, 600, 380), SetUpSheet);
  AddGrid(*form, TRect(610, 0, 880, 380), SetUpPictureGrid);
  form->Show();
  Application()->ProcessMessages();

  SaveFormPicture(*form, context, QStringLiteral("cells.png"),
                  QStringLiteral("every kind of cell content: rotated, vertical, wrapped and "
                                 "shrunk text, ledger cells, a diagonal header, a barcode, "
                                 "hatched and picture backgrounds"));
}

const DemoSection section(62, "Cells", WriteCells);

}  // namespace
}  // namespace qeldemo
