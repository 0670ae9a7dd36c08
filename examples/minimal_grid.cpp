// The smallest complete program: a grid in a Qt main window.
#include <QApplication>
#include <QMainWindow>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/QelHostWidget.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* host = new qel::TQelHostWidget;       // a Qt widget that holds one control
  auto* grid = new qel::TQelGrid(nullptr);    // no owner: the host frees it
  host->SetControl(grid);
  window.setCentralWidget(host);
  grid->SetCols(4);
  grid->SetRows(10);
  grid->Cells(0, 0)->SetText(QStringLiteral("Title over four columns"));
  grid->Cells(0, 0)->SetCols(4);              // merge the first row
  grid->Cells(1, 3)->SetText(QStringLiteral("=6*7"));
  grid->OnClick = [&](qel::TObject*) { window.setWindowTitle(QStringLiteral("clicked")); };
  window.resize(640, 400);
  window.show();
  return app.exec();
}
