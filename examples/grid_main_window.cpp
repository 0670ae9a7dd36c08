// A grid as the central widget of a QMainWindow, filled from code: column widths and row
// heights, a title merged across the columns, fonts, colours and alignment, and a click that
// shows the clicked cell in the status bar.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <iterator>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/QelHostWidget.h"

using namespace qel;

namespace {

struct OrderLine {
  const char* item;
  int quantity;
  double price;
};

const OrderLine Lines[] = {
    {"Fountain pen", 12, 3.5}, {"Notebook", 5, 12.8}, {"Folder", 20, 1.25}, {"Stapler", 2, 23.4}};

void FillTitle(TQelGrid& grid) {
  grid.SetRowHeight(0, 34);
  TCellInfo* title = grid.Cells(0, 0);
  title->SetCols(4);  // one cell across the four columns
  title->SetText(QStringLiteral("Stationery order"));
  title->SetAlignment(taCenter);
  title->Font()->SetSize(14);
  title->Font()->SetStyle(FontStyleBit(fsBold));
}

void FillHeader(TQelGrid& grid, int row) {
  const char* heads[] = {"Item", "Quantity", "Price", "Amount"};
  for (int col = 0; col < 4; ++col) {
    TCellInfo* head = grid.Cells(row, col);
    head->SetText(QString::fromLatin1(heads[col]));
    head->SetAlignment(taCenter);
    head->SetBackColor(RGB(220, 230, 245));
    head->Font()->SetStyle(FontStyleBit(fsBold));
  }
}

// Writes the lines from row First on and returns the sum of their amounts.
double FillLines(TQelGrid& grid, int first) {
  double total = 0;
  int row = first;
  for (const OrderLine& line : Lines) {
    const double amount = line.quantity * line.price;
    total += amount;
    grid.Cells(row, 0)->SetText(QString::fromLatin1(line.item));
    grid.Cells(row, 1)->SetText(QString::number(line.quantity));
    grid.Cells(row, 2)->SetText(QString::number(line.price, 'f', 2));
    grid.Cells(row, 3)->SetText(QString::number(amount, 'f', 2));
    for (int col = 1; col < 4; ++col) grid.Cells(row, col)->SetAlignment(taRightJustify);
    ++row;
  }
  return total;
}

void FillTotal(TQelGrid& grid, int row, double total) {
  TCellInfo* label = grid.Cells(row, 0);
  label->SetCols(3);
  label->SetText(QStringLiteral("Total"));
  label->SetAlignment(taRightJustify);
  TCellInfo* sum = grid.Cells(row, 3);
  sum->SetText(QString::number(total, 'f', 2));
  sum->SetAlignment(taRightJustify);
  sum->SetBackColor(RGB(255, 245, 200));
  sum->Font()->SetColor(RGB(160, 0, 0));
}

void FillOrder(TQelGrid& grid) {
  const int lineCount = static_cast<int>(std::size(Lines));
  grid.SetCols(4);
  grid.SetRows(2 + lineCount + 1);
  grid.SetColWidth(0, 160);
  for (int col = 1; col < 4; ++col) grid.SetColWidth(col, 90);
  FillTitle(grid);
  FillHeader(grid, 1);
  const double total = FillLines(grid, 2);
  FillTotal(grid, 2 + lineCount, total);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("QelLib grid"));

  // The host widget shows the grid among Qt widgets and frees it when the widget goes.
  auto* host = new TQelHostWidget;
  auto* grid = new TQelGrid(nullptr);
  host->SetControl(grid);
  window.setCentralWidget(host);

  FillOrder(*grid);
  grid->OnMouseDown = [grid, &window](TObject*, TMouseButton, TShiftState, int X, int Y) {
    const TCellInfo* cell = grid->CellFromPoint(TPoint{X, Y});
    if (cell == nullptr) return;  // beside the cells
    window.statusBar()->showMessage(
        QStringLiteral("%1: %2").arg(GetCellLabel(cell->Row(), cell->Col()), cell->Text()));
  };

  window.statusBar()->showMessage(QStringLiteral("Click a cell"));
  window.resize(560, 300);
  window.show();
  return app.exec();
}
