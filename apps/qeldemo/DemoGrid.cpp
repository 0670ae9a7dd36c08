// Demo section: an invoice-look grid with title rows, formatted columns, numbers and Chinese
// text, saved as the window shows it. With --show (and a display) it then opens in a Qt main
// window, hosted there as an application would host it, and scrolls with the bars and the wheel
// and zooms with Ctrl+wheel until the window is closed.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <memory>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/QelHostWidget.h"

namespace qeldemo {
namespace {

using namespace qel;

struct Line {
  const char* item;
  int quantity;
  double price;
};

void FillInvoice(TQelGrid& grid) {
  const QStringList heads = {QStringLiteral("品名 Item"), QStringLiteral("数量 Qty"),
                             QStringLiteral("单价 Price"), QStringLiteral("金额 Amount")};
  const Line lines[] = {{"钢笔 Pen", 12, 3.5},       {"笔记本 Notebook", 5, 12.8},
                        {"文件夹 Folder", 20, 1.25}, {"计算器 Calculator", 1, 89.0},
                        {"订书机 Stapler", 2, 23.4}, {"墨水 Ink", 6, 7.9}};
  grid.SetCols(4);
  grid.SetRows(3 + static_cast<int>(std::size(lines)) + 1);
  grid.SetColWidth(0, 150);
  for (int c = 1; c < 4; ++c) grid.SetColWidth(c, 90);
  grid.SetRowHeight(0, 34);
  grid.SetTitleRows(2);
  TCellInfo* title = grid.Cells(0, 0);
  title->SetText(QStringLiteral("销售发票 Sales invoice"));
  title->Font()->SetSize(14);
  title->Font()->SetStyle(FontStyleBit(fsBold));
  title->SetCols(4);
  title->SetAlignment(taCenter);
  TCellInfo* number = grid.Cells(1, 0);
  number->SetText(QStringLiteral("No. 2026-0412   客户: 华东文具"));
  number->SetCols(4);
  for (int c = 0; c < 4; ++c) {
    TCellInfo* head = grid.Cells(2, c);
    head->SetText(heads[c]);
    head->SetBackColor(RGB(220, 230, 245));
    head->SetAlignment(taCenter);
  }
  double total = 0;
  int row = 3;
  for (const Line& line : lines) {
    const double amount = line.quantity * line.price;
    total += amount;
    grid.Cells(row, 0)->SetText(QString::fromUtf8(line.item));
    grid.Cells(row, 1)->SetText(QString::number(line.quantity));
    grid.Cells(row, 2)->SetText(QString::number(line.price, 'f', 2));
    grid.Cells(row, 3)->SetText(QString::number(amount, 'f', 2));
    for (int c = 1; c < 4; ++c) grid.Cells(row, c)->SetAlignment(taRightJustify);
    ++row;
  }
  grid.Cells(row, 0)->SetText(QStringLiteral("合计 Total"));
  TCellInfo* sum = grid.Cells(row, 3);
  sum->SetText(QString::number(total, 'f', 2));
  sum->SetAlignment(taRightJustify);
  sum->SetBackColor(RGB(255, 245, 200));
}

void SetUpGrid(TQelGrid& grid) {
  grid.SetOptions(grid.Options() | GridOptionBit(qgoShadow));
  FillInvoice(grid);
}

// Runs Qt's event loop until the user closes the window: it sleeps while nothing happens.
void ShowGrid() {
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("QelLib grid"));
  auto* host = new TQelHostWidget;
  auto* grid = new TQelGrid(nullptr);
  host->SetControl(grid);
  SetUpGrid(*grid);
  window.setCentralWidget(host);
  window.resize(560, 340);
  window.show();
  QApplication::exec();
}

void WriteGrid(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib grid"));
  form->SetBounds(40, 40, 560, 340);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  SetUpGrid(*grid);
  form->Show();
  Application()->ProcessMessages();

  QImage image(form->Width(), form->Height(), QImage::Format_RGB32);
  form->PaintTo(image, 0, 0);
  if (image.save(context.path("grid.png")))
    context.wrote("grid.png", "an invoice-look grid with title rows, numbers and Chinese text");

  form->Hide();
  if (context.show) ShowGrid();
}

const DemoSection section(60, "Grid", WriteGrid);

}  // namespace
}  // namespace qeldemo
