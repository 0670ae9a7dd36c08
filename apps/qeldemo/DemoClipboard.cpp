// Demo section: the invoice's item lines loaded from a cell file into a second grid that took
// the invoice's column widths from a layout file, and pasted once more below them through the
// clipboard. Writes paste.png, the clipboard's text and CSV forms (clipboard.txt,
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
constexpr int kPasteRow = kFirstItem + kItems + 1;  // the pasted lines, below the loaded ones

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
  form->SetBounds(40, 40, 480, 350);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetAlign(alClient);
  grid->SetRows(kPasteRow + kItems);
  grid->SetCols(kItemCols);
  grid->LoadLayout(context.path(QStringLiteral("layout.ini")), QStringLiteral("Invoice"), slIniFile);
  // A cell file keeps its formulas as they were written, so its lines go back to the rows they
  // were saved from, where each amount reads its own line; a paste moves its formulas with it.
  grid->LoadCellsFromFile(cells, kFirstItem, 0, false);
  for (int row = 0; row < kFirstItem; ++row) grid->SetRowVisible(row, false);
  grid->SetFocusCell(kPasteRow, 0);
  grid->PasteFromClipBoard(false);
  const auto shown = [&](int Row, int Col) { return grid->Cells(Row, Col)->GetDisplayText(); };
  for (int row = 0; row < kItems; ++row)
    for (const int col : {0, kItemCols - 1})
      if (shown(kFirstItem + row, col) != shown(kPasteRow + row, col))
        throw std::runtime_error("the pasted lines do not show the items and amounts of the loaded ones");
  form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("paste.png"),
                  QStringLiteral("the invoice's items loaded from invoice-items.cells into a second grid "
                                 "with the invoice's column widths, and pasted again below them"));
}

const DemoSection section(66, "Clipboard and cell files", WriteClipboard);

}  // namespace
}  // namespace qeldemo
