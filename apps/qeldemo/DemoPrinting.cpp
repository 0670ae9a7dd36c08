// Demo section: the invoice (invoice.qld in the output folder) printed to a PDF file,
// invoice.pdf: at twice the size, so that it runs over several pages, with a report title, a
// page header, a page footer "[PAGE#]/[TOTALPAGES]" and the invoice's two title rows repeated
// on every page. The printer is the PDF printer "QelLib PDF".
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qeldemo {
namespace {

using namespace qel;

void PrintInvoice(DemoContext& context) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 520, 260);
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->LoadFromFile(context.path(QStringLiteral("invoice.qld")));

  TQelPrint print(nullptr);
  SelectPdfPrinter(context.path(QStringLiteral("invoice.pdf")));
  print.SetQelGrid(grid);
  print.SetPageSize(DMPAPER_A5);
  print.SetOrientation(poPrintLandscape);
  print.SetPrintZoom(200);
  print.TitleRows = 2;
  print.ShowProgress = false;
  print.DocumentName = QStringLiteral("QelLib invoice");
  print.ReportTitle().Text = QStringLiteral("销售发票 Sales invoice");
  print.PageHeader().LeftText = QStringLiteral("QelLib demo");
  print.PageHeader().RightText = QStringLiteral("2026-12-14");
  print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  print.Init();
  print.PrintReport();
  if (!print.LastError().isEmpty()) throw std::runtime_error(print.LastError().toStdString());
  context.wrote(QStringLiteral("invoice.pdf"),
                QStringLiteral("the invoice printed on A5 landscape at 200 %: report title, page "
                               "header, page numbers and the title rows repeated on every page"));
  print.SetQelGrid(nullptr);
}

const DemoSection section(61, "Printing", PrintInvoice);

}  // namespace
}  // namespace qeldemo
