// Demo section: the designer application with a grid and a print component placed from its
// palette, the grid selected in the inspector, saved as qeldesigner.png.
#include <QApplication>
#include <stdexcept>

#include "DemoSection.h"
#include "DesignerWindow.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qeldemo {
namespace {

using namespace qel;

void WriteDesignerApp(DemoContext& context) {
  qeldesigner::TDesignerWindow window;
  window.Place(0);
  window.Place(1);
  TQelGrid& grid = *window.Grid();
  grid.SetCols(5);
  grid.SetRows(8);
  const char* heads[] = {"Item", "Qty", "Price", "Amount", "Note"};
  for (int c = 0; c < 5; ++c) grid.Cells(0, c)->SetText(QString::fromLatin1(heads[c]));
  window.Select(&grid);
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (!window.grab().toImage().save(context.path("qeldesigner.png")))
    throw std::runtime_error("cannot write qeldesigner.png");
  context.wrote("qeldesigner.png", "the designer application: palette, form with its tray, inspector");
}

const DemoSection section(75, "Designer application", WriteDesignerApp);

}  // namespace
}  // namespace qeldemo
