// A grid beside Qt widgets whose events update a QLabel: the cell under the mouse, the first
// row on screen as the grid scrolls (bars or wheel), and the zoom (Ctrl+wheel).
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/QelHostWidget.h"

using namespace qel;

namespace {

constexpr int Rows = 200;
constexpr int Cols = 12;

// A multiplication table, large enough to scroll.
void FillTable(TQelGrid& grid) {
  grid.SetRows(Rows);
  grid.SetCols(Cols);
  for (int row = 0; row < Rows; ++row)
    for (int col = 0; col < Cols; ++col) {
      TCellInfo* cell = grid.Cells(row, col);
      cell->SetText(QString::number((row + 1) * (col + 1)));
      cell->SetAlignment(taRightJustify);
    }
}

// What the label shows; each event changes its part and shows all again.
struct GridStatus {
  QLabel* label;
  TQelGrid* grid;
  QString pointed;

  void Show() const {
    label->setText(QStringLiteral("Under the mouse: %1    First row: %2    Zoom: %3 %")
                       .arg(pointed.isEmpty() ? QStringLiteral("-") : pointed)
                       .arg(grid->TopRow() + 1)
                       .arg(grid->ViewScale()));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("QelLib grid events"));
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel;
  layout->addWidget(label);
  auto* host = new TQelHostWidget;
  layout->addWidget(host, 1);

  auto* grid = new TQelGrid(nullptr);  // the host frees it
  host->SetControl(grid);
  FillTable(*grid);

  GridStatus status{label, grid, QString()};
  grid->OnMouseMove = [&status](TObject*, TShiftState, int X, int Y) {
    const TCellInfo* cell = status.grid->CellFromPoint(TPoint{X, Y});
    status.pointed =
        cell ? QStringLiteral("%1 = %2").arg(GetCellLabel(cell->Row(), cell->Col()), cell->Text())
             : QString();
    status.Show();
  };
  grid->OnLeftTopChange = [&status](TObject*) { status.Show(); };
  grid->OnViewScaleChange = [&status](TObject*) { status.Show(); };
  status.Show();

  window.resize(640, 420);
  window.show();
  return app.exec();
}
