// Built outside the tree against the installed package: shows a grid in a QMainWindow and checks
// what only a whole package gives a program, that the picture formats of the graphics library
// registered (through the link options the package carries), that the grid paints its cells
// into the window, that the print component prints a grid to a PDF file, and that the
// designer's layer links and works.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <cstdio>

#include "designer/PropertyList.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"
#include "platform/printing/Printers.h"
#include "platform/windows/QelHostWidget.h"
#include "print/QelPrint.h"

namespace {

using namespace qel;

bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "qel_consumer: %s\n", what);
  return condition;
}

bool FormatsRegistered() {
  bool ok = true;
  for (const char* extension : {"gif", "emf", "wmf"})
    ok &= Check(TPicture::FindExtension(QString::fromLatin1(extension)) != nullptr,
                "a picture format of the graphics library is not registered");
  return ok;
}

bool ShowsGrid() {
  QMainWindow window;
  auto* host = new TQelHostWidget;
  auto* grid = new TQelGrid(nullptr);
  host->SetControl(grid);
  window.setCentralWidget(host);
  grid->SetCols(3);
  grid->SetRows(4);
  grid->Cells(1, 1)->SetText(QStringLiteral("42"));
  grid->Cells(1, 1)->SetBackColor(RGB(250, 200, 40));
  window.resize(300, 200);
  window.show();
  Application()->ProcessMessages();

  const QImage image = window.grab().toImage();
  // The cell's middle, well clear of the frames around the grid.
  const TRect cell = grid->GetCellRect(1, 1);
  const QPoint middle((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  const QColor inside = image.pixelColor(host->mapTo(&window, middle));
  return Check(inside == QColor(250, 200, 40), "the grid did not paint its cell in the window");
}

bool PrintsGrid() {
  TQelGrid grid(nullptr);
  grid.SetCols(3);
  grid.SetRows(40);
  grid.Cells(0, 0)->SetText(QStringLiteral("Printed"));
  const QString file = QDir::temp().filePath(QStringLiteral("qel_consumer_print.pdf"));
  QFile::remove(file);
  const int pdf = static_cast<int>(Printer()->Printers().indexOf(QStringLiteral("QelLib PDF")));
  if (!Check(pdf >= 0, "the PDF printer is missing")) return false;
  Printer()->SetPrinterIndex(pdf);
  Printer()->SetOutputFileName(file);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.ShowProgress = false;
  print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  print.PrintReport();
  const bool ok = Check(print.LastError().isEmpty() && QFile::exists(file), "the grid did not print to PDF");
  QFile::remove(file);
  return ok;
}

// The designer's inspector, the top layer: a row's colour comes back by name.
bool InspectsProperties() {
  TInspector inspector(nullptr);
  inspector.AddProperty(QStringLiteral("Color"), Variant(255), {dtColor});
  return Check(inspector.GetItemValue(0) == QStringLiteral("clRed") &&
                   inspector.GetPropValueByName(QStringLiteral("color")) == Variant(255),
               "the inspector did not name or read back a colour");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool ok = FormatsRegistered() & ShowsGrid() & PrintsGrid() & InspectsProperties();
  return ok ? 0 : 1;
}
