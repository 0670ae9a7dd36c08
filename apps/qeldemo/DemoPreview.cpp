// Demo section: the print preview of the invoice on page 1 at 100 % (preview.png), and a
// composite print of the invoice and a ledger report, both on A4 portrait, in one job
// (composite.pdf). With --show the preview stays open until the user closes it.
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "print/QelPreview.h"
#include "print/QelPrint.h"

namespace qeldemo {
namespace {

using namespace qel;

// Gives both reports the same paper and footer, so that they fit together in one composite job.
// Init comes last, once the grid, the paper and the texts are set; a new setting belongs above it.
void SetUpReport(TQelPrint& Print, TCustomQelGrid* Grid, const QString& Title) {
  Print.SetQelGrid(Grid);
  Print.SetPageSize(DMPAPER_A4);
  Print.SetOrientation(poPrintPortrait);
  Print.ShowProgress = false;
  Print.ReportTitle().Text = Title;
  Print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  Print.Init();
}

// A ledger of a year's bookings: date, account, debit and credit.
void FillLedger(TQelGrid& Grid) {
  Grid.SetCols(4);
  // One heading row and 60 bookings, five for each month.
  Grid.SetRows(61);
  const char* titles[] = {"Date", "Account", "Debit", "Credit"};
  for (int c = 0; c < 4; ++c) {
    Grid.SetColWidth(c, c == 1 ? 220 : 110);
    Grid.Cells(0, c)->SetText(QString::fromLatin1(titles[c]));
  }
  for (int r = 1; r < 61; ++r) {
    // The month goes up every five rows: row 5 gives 4 / 5 + 1 = 1, row 6 gives 2 and row 60 gives
    // 12. The day is 1, 8, 15 or 22, so it exists in every month; row 13 becomes 2026-03-08.
    Grid.Cells(r, 0)->SetText(QStringLiteral("2026-%1-%2").arg((r - 1) / 5 + 1, 2, 10, QLatin1Char('0')).arg((r * 7) % 28 + 1, 2, 10, QLatin1Char('0')));
    Grid.Cells(r, 1)->SetText(r % 3 == 0 ? QStringLiteral("Sales") : r % 3 == 1 ? QStringLiteral("Purchases") : QStringLiteral("Bank"));
    // Even rows are debits and odd rows credits, and the other cell stays empty: row 2 puts 275.00
    // under Debit, row 3 puts 412.50 under Credit.
    Grid.Cells(r, r % 2 == 0 ? 2 : 3)->SetText(QString::number(r * 137.5, 'f', 2));
  }
}

void PreviewAndComposite(DemoContext& context) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 520, 260);
  auto* invoice = new TQelGrid(&form);
  invoice->SetParent(&form);
  // Reads the invoice from the output folder, so the file must be there before this section runs.
  invoice->LoadFromFile(context.path(QStringLiteral("invoice.qld")));
  auto* ledger = new TQelGrid(&form);
  ledger->SetParent(&form);
  ledger->SetVisible(false);
  FillLedger(*ledger);

  TQelPrint invoicePrint(nullptr), ledgerPrint(nullptr);
  SetUpReport(invoicePrint, invoice, QStringLiteral("销售发票 Sales invoice"));
  SetUpReport(ledgerPrint, ledger, QStringLiteral("Ledger 2026"));
  SelectPdfPrinter();

  // Not modal, so that ShowReport returns while the preview is open and the loop below can find it
  // among the print's components.
  invoicePrint.ModalPreview = false;
  invoicePrint.ShowReport();
  for (int i = 0; i < invoicePrint.ComponentCount(); ++i) {
    auto* preview = dynamic_cast<TfrmQelPreview*>(invoicePrint.Components(i));
    if (!preview) continue;
    preview->SetBounds(0, 0, 900, 700);
    // Lets the preview handle its new size before its picture is taken.
    Application()->ProcessMessages();
    SaveFormPicture(*preview, context, QStringLiteral("preview.png"),
                    QStringLiteral("the print preview on page 1 of the invoice at 100 %"));
    delete preview;
    // Deleting the preview can change the component list being walked, so the loop ends here.
    break;
  }

  TQelCompositePrint composite(nullptr);
  // The composite is a print component too, so the printer is chosen again after it is made, this
  // time with the file for the job.
  SelectPdfPrinter(context.path(QStringLiteral("composite.pdf")));
  composite.ShowProgress = false;
  composite.DocumentName = QStringLiteral("QelLib invoice and ledger");
  composite.AddReport(&invoicePrint);
  composite.AddReport(&ledgerPrint);
  composite.PrintReport();
  context.wrote(QStringLiteral("composite.pdf"),
                QStringLiteral("the invoice and the ledger printed as one job, each with its own page numbers"));

  if (context.show) {
    invoicePrint.ModalPreview = true;
    // Modal this time: the call holds the section until the user closes the preview.
    invoicePrint.ShowReport();
  }
  // Both prints let go of their grids while the form that owns the grids still exists.
  invoicePrint.SetQelGrid(nullptr);
  ledgerPrint.SetQelGrid(nullptr);
}

const DemoSection section(62, "Print preview and composite print", PreviewAndComposite);

}  // namespace
}  // namespace qeldemo
