// Built outside the tree against the installed package: shows a grid and checks what only a
// whole package gives a program, that the picture formats of the graphics library registered
// (through the link options the package carries) and that the grid paints its cells.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"

namespace {

using namespace qel;

constexpr TColor CellColor = RGB(250, 200, 40);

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
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 300, 200);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  grid->SetCols(3);
  grid->SetRows(4);
  grid->Cells(1, 1)->SetText(QStringLiteral("42"));
  grid->Cells(1, 1)->SetBackColor(CellColor);
  form->Show();
  Application()->ProcessMessages();

  QImage image(form->Width(), form->Height(), QImage::Format_RGB32);
  form->PaintTo(image, 0, 0);
  const TRect cell = grid->GetCellRect(1, 1);
  // The cell's middle, well clear of the frames around the form and the grid.
  const QColor inside = image.pixelColor(grid->Left() + (cell.Left + cell.Right) / 2,
                                         grid->Top() + (cell.Top + cell.Bottom) / 2);
  return Check(inside == QColor(250, 200, 40), "the grid did not paint its cell");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool ok = FormatsRegistered() & ShowsGrid();
  return ok ? 0 : 1;
}
