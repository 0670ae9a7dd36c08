// Demo section: the invoice's item lines copied through the clipboard into a second grid that
// took the invoice's column widths from a layout file, and loaded once more below them from a
// cell file. Writes paste.png, the clipboard's text and CSV forms (clipboard.txt,
// clipboard.csv, in UTF-8), the layout (layout.ini) and the cell file (invoice-items.cells).
#include <QFile>
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int kFirstItem = 3, kItems = 6, kItemCols = 4;

void WriteUtf8(DemoContext& context, const QString& fileName, const QString& text, const QString& what) {
  QFile file(context.path(fileName));
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
    throw std::runtime_error("cannot write " + fileName.toStdString());
  context.wrote(fileName, what);
}

void WriteClipboard(DemoContext& context) {
  TQelGrid invoice(nullptr);
  invoice.LoadFromFile(context.path(QStringLiteral("invoice.qld")));
  invoice.SaveLayout(context.path(QStringLiteral("layout.ini")), QStringLiteral("Invoice"), slIniFile);
  context.wrote(QStringLiteral("layout.ini"), QStringLiteral("the invoice's column widths"));
  invoice.SelectCells(kFirstItem, 0, kFirstItem + kItems - 1, kItemCols - 1);
  invoice.CopyToClipBoard();
  WriteUtf8(context, QStringLiteral("clipboard.txt"), Clipboard()->AsText(),
            QStringLiteral("the copied item lines as the clipboard's text"));
  WriteUtf8(context, QStringLiteral("clipboard.csv"),
            Utf16LeToWide(Clipboard()->GetBuffer(RegisterClipboardFormat(QStringLiteral("CSV")))),
            QStringLiteral("the copied item lines as the clipboard's CSV"));
  const QString cells = context.path(QStringLiteral("invoice-items.cells"));
  invoice.SaveCellsToFile(kFirstItem, 0, kItems, kItemCols, cells);
  context.wrote(QStringLiteral("invoice-items.cells"), QStringLiteral("the item lines as a cell file"));

  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib clipboard"));
  form->SetBounds(40, 40, 420, 360);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  grid->SetRows(2 * kItems + 1);
  grid->SetCols(kItemCols);
  grid->LoadLayout(context.path(QStringLiteral("layout.ini")), QStringLiteral("Invoice"), slIniFile);
  grid->SetFocusCell(0, 0);
  grid->PasteFromClipBoard(false);
  grid->LoadCellsFromFile(cells, kItems + 1, 0, false);
  for (int row = 0; row < kItems; ++row)
    if (grid->Cells(row, 0)->Text() != grid->Cells(kItems + 1 + row, 0)->Text())
      throw std::runtime_error("the cell file does not give back the pasted items");
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("paste.png"),
                  QStringLiteral("the invoice's items pasted into a second grid with the invoice's "
                                 "column widths, and loaded again below from invoice-items.cells"));
}

const DemoSection section(66, "Clipboard and cell files", WriteClipboard);

}  // namespace
}  // namespace qeldemo
