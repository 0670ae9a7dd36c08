// The font editors of the Report page's band rows: each opens the designer's font dialog on one
// band font of the print component and, confirmed, gives the band the chosen font.
#include "designer/DesignGrid.h"
#include "graphics/QelDialogs.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

void EditFont(TfrmDesign& D, TFont& Font) {
  D.FontDialog->SetFont(&Font);
  if (D.FontDialog->Execute()) {
    D.Modified = true;
    Font.Assign(D.FontDialog->Font());
    D.DesignPrint->Changed = true;
  }
  D.FocusGrid();
}

}  // namespace

void TfrmDesign::SelReportTitleFont() { EditFont(*this, DesignPrint->ReportTitle().Font()); }
void TfrmDesign::SelPageHeaderFont() { EditFont(*this, DesignPrint->PageHeader().Font()); }
void TfrmDesign::SelPageHeaderDetailFont() { EditFont(*this, DesignPrint->PageHeader().DetailFont()); }
void TfrmDesign::SelPageFooterFont() { EditFont(*this, DesignPrint->PageFooter().Font()); }
void TfrmDesign::SelFooterFont() { EditFont(*this, DesignPrint->Footer().Font()); }
void TfrmDesign::SelSummaryFont() { EditFont(*this, DesignPrint->Summary().Font()); }

}  // namespace qel
