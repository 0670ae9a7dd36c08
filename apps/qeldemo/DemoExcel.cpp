// Demo section: an invoice laid out as a table with column captions (gtGrid) exported as an
// Excel workbook, invoice.xlsx: a title row over the captions, items with quantities, prices
// in the currency and amounts computed by formulas, a merged and framed total, the firm's mark
// as a picture in a cell and a comment on the price column's head line.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

struct Item {
  const char* name;
  int quantity;
  double price;
};

constexpr Item kItems[] = {{"钢笔 Pen", 12, 3.5},
                           {"笔记本 Notebook", 5, 12.8},
                           {"计算器 Calculator", 1, 1289.0},
                           {"墨水 Ink", 6, 7.9}};
constexpr int kLines = static_cast<int>(std::size(kItems));

// A small round mark in the firm's colours.
std::unique_ptr<TPicture> FirmMark() {
  TBitmap bitmap;
  bitmap.SetSize(28, 28);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect(0, 0, 28, 28));
  canvas.Brush().SetColor(RGB(30, 90, 170));
  canvas.Pen().SetColor(RGB(200, 40, 40));
  canvas.Ellipse(2, 2, 26, 26);
  auto picture = std::make_unique<TPicture>();
  picture->Assign(&bitmap);
  return picture;
}

void SetCaptions(TQelGrid& grid) {
  const char* captions[] = {"品名 Item", "数量 Qty", "单价 Price", "金额 Amount"};
  for (int c = 0; c < 4; ++c) {
    TQelColumnTitle* title = grid.Columns(c)->Title();
    title->SetCaption(QString::fromUtf8(captions[c]));
    title->SetColor(RGB(220, 230, 245));
    title->Font()->SetStyle(FontStyleBit(fsBold));
  }
  grid.SetColWidth(0, 180);
  grid.SetColWidth(3, 110);
  grid.Columns(1)->SetValueType(vtInteger);
  grid.Columns(2)->SetValueType(vtCurrency);
  grid.Columns(2)->SetShowCurrencyLine(false);
  grid.Columns(3)->SetValueType(vtFloat);
  grid.Columns(3)->SetThousandSeparators(true);
  for (int c = 1; c < 4; ++c) grid.Columns(c)->SetAlignment(taRightJustify);
}

void FillItems(TQelGrid& grid) {
  for (int r = 0; r < kLines; ++r) {
    const Item& item = kItems[r];
    grid.Cells(r, 0)->SetText(QString::fromUtf8(item.name));
    grid.Cells(r, 1)->SetText(QString::number(item.quantity));
    grid.Cells(r, 2)->SetText(QString::number(item.price, 'f', 2));
    grid.Cells(r, 3)->SetText(QStringLiteral("=B%1*C%1").arg(r + 1));
  }
  grid.Cells(0, 2)->SetHint(QStringLiteral("Prices before tax"));
}

// The total's label spans three columns; the total row is framed all round, twice as wide below.
void FillTotal(TQelGrid& grid) {
  const int row = kLines;
  TCellInfo* label = grid.Cells(row, 0);
  label->SetText(QStringLiteral("合计 Total"));
  label->SetAlignment(taRightJustify);
  label->Font()->SetStyle(FontStyleBit(fsBold));
  grid.MergeCells(row, 0, row, 2);
  TCellInfo* sum = grid.Cells(row, 3);
  sum->SetText(QStringLiteral("=Sum(D1:D%1)").arg(kLines));
  sum->SetBackColor(RGB(255, 245, 200));
  for (int c = 0; c < 4; ++c) {
    TCellInfo* cell = grid.Cells(row, c);
    for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell->SetFrame(side, true);
    cell->SetFrameWidth(csBottom, 2);
  }
  TCellInfo* mark = grid.Cells(row + 1, 0);
  grid.SetRowHeight(row + 1, 36);
  mark->SetGraphic(FirmMark().get());
}

void WriteExcel(DemoContext& context) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 560, 300);
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetAlign(alClient);
  grid->SetGridType(gtGrid);
  grid->SetRows(kLines + 2);
  grid->SetCols(4);
  grid->SetCurrencySymbol(QStringLiteral("¥"));
  SetCaptions(*grid);
  FillItems(*grid);
  FillTotal(*grid);
  TFont titleFont;
  titleFont.SetName(QStringLiteral("Arial"));
  titleFont.SetSize(16);
  titleFont.SetStyle(FontStyleBit(fsBold));
  const QString name = QStringLiteral("invoice.xlsx");
  if (!grid->ExportToExcel(context.path(name), QStringLiteral("销售发票 Sales invoice"),
                           &titleFont, false, nullptr, true, 0, QStringLiteral("Invoice")))
    throw std::runtime_error("cannot write invoice.xlsx");
  context.wrote(name, QStringLiteral("an invoice with column captions exported as an Excel "
                                     "workbook: title, formats, formulas, a merged and framed "
                                     "total, a picture and a comment"));
}

const DemoSection section(71, "Excel export", WriteExcel);

}  // namespace
}  // namespace qeldemo
