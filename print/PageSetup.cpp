/*
 * Lets the user change the page set-up and carries the answer into the reports. The shown report
 * first puts its settings into the printer, and the dialog opens on what the printer then holds.
 * Margins are whole millimetres in the reports and hundredths in the dialog. An accepted choice is
 * selected as the printer before any report is touched, because the reports then write to and read
 * from it.
 */
#include "print/PageSetup.h"

#include "foundation/QelConsts.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/core/SysUtils.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

// Hundredths of a millimetre to the nearest whole millimetre.
int Millimetres(int Hundredths) { return RoundHalfAwayToInt(Hundredths / 100.0); }

}  // namespace

bool ExecutePageSetup(HWND Owner, TQelPrint* Shown, const std::vector<TQelPrint*>& Reports) {
  if (Printer()->Printers().isEmpty()) {
    Application()->MessageBox(Owner, LoadResString(SNoPrinter), LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (!Shown) return false;
  Shown->SettingPrinter();
  const TPageMargins& m = Shown->PageMargins();
  TDialogRequest request;
  request.Kind = cdkPageSetup;
  request.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  request.Printer = CurrentPrinterChoice();
  // A margin of 15 mm goes out as 1500; coming back, 1549 gives 15 and 1550 gives 16.
  request.Printer.Margins = TRect(m.Left * 100, m.Top * 100, m.Right * 100, m.Bottom * 100);
  const TDialogAnswer answer = CommonDialogService().Execute(request);
  if (!answer.Ok) return false;
  const TPrinterChoice& chosen = answer.Printer;
  SelectPrinterChoice(chosen);
  TPageMargins margins;
  margins.Left = Millimetres(chosen.Margins.Left);
  margins.Top = Millimetres(chosen.Margins.Top);
  margins.Right = Millimetres(chosen.Margins.Right);
  margins.Bottom = Millimetres(chosen.Margins.Bottom);
  bool first = true;
  for (TQelPrint* report : Reports) {
    report->SetPageMargins(margins);
    // Anything other than portrait counts as landscape.
    report->SetOrientation(chosen.Orientation == DMORIENT_PORTRAIT ? poPrintPortrait : poPrintLandscape);
    report->SetPageSize(chosen.PaperSize);
    // The device mode gives the paper in tenths of a millimetre.
    report->SetPageWidth(chosen.PaperWidth / 10);
    // Integer division drops the tenths, so 2794 becomes 279.
    report->SetPageHeight(chosen.PaperLength / 10);
    report->SetPaperBin(static_cast<std::uint16_t>(chosen.DefaultSource));
    // Reports printed in one job share the paper the first one puts into the printer.
    if (first) report->SettingPrinter();
    first = false;
    // Runs after the first report's SettingPrinter, so later reports read back that same paper.
    report->GetSettings();
    report->Init();
  }
  return true;
}

}  // namespace qel
