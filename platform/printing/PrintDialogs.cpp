// Page set-up and print dialogs: the current printer as a dialog's choice and back, and Qt's
// dialogs as the common dialog service's presenter for them.
#include <cups/cups.h>

#include <QByteArray>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSizeF>
#include <cmath>

#include "platform/printing/PrintDialogs.h"
#include "platform/printing/Printers.h"

namespace qel {

TPrinterChoice CurrentPrinterChoice() {
  TPrinterChoice choice;
  choice.PrinterNames = Printer()->Printers();
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  choice.PrinterName = device;
  if (!mode) return choice;
  choice.PaperSize = mode->dmPaperSize;
  choice.PaperLength = mode->dmPaperLength;
  choice.PaperWidth = mode->dmPaperWidth;
  choice.Orientation = mode->dmOrientation;
  choice.DefaultSource = mode->dmDefaultSource;
  return choice;
}

void SelectPrinterChoice(const TPrinterChoice& Choice) {
  const int index = static_cast<int>(Printer()->Printers().indexOf(Choice.PrinterName));
  if (index < 0) return;
  Printer()->SetPrinterIndex(index);
  TDeviceMode mode = *Printer()->DeviceMode();
  mode.dmPaperSize = Choice.PaperSize;
  mode.dmPaperLength = Choice.PaperLength;
  mode.dmPaperWidth = Choice.PaperWidth;
  mode.dmOrientation = Choice.Orientation;
  mode.dmDefaultSource = Choice.DefaultSource;
  mode.dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_DEFAULTSOURCE;
  if (Choice.PaperSize == DMPAPER_USER) mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  Printer()->SetPrinter(Choice.PrinterName, QString(), QString(), &mode);
}

namespace {

// The paper code of a size in millimetres: a known paper of that size, else custom.
std::int16_t CodeOfSize(const QSizeF& Mm) {
  for (int code : {DMPAPER_A4, DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A3, DMPAPER_A5, DMPAPER_B5}) {
    double w = 0, h = 0;
    if (PaperCodeSize(code, w, h) && std::abs(w - Mm.width()) < 1 && std::abs(h - Mm.height()) < 1)
      return static_cast<std::int16_t>(code);
  }
  return DMPAPER_USER;
}

// Qt's printer and its dialogs ask the print server, on this thread and with no bound in time,
// for the system's printers and their papers: a server that does not answer would hang them for
// minutes. They need nothing of it (the printers and the papers are ours), so while they live Qt
// is sent to a server that cannot be there, and finds none at once.
class TPrintServerHiddenFromQt {
 public:
  TPrintServerHiddenFromQt() : server_(cupsServer()) { cupsSetServer("/dev/null/no-print-server"); }
  ~TPrintServerHiddenFromQt() { cupsSetServer(server_.constData()); }
  TPrintServerHiddenFromQt(const TPrintServerHiddenFromQt&) = delete;
  TPrintServerHiddenFromQt& operator=(const TPrintServerHiddenFromQt&) = delete;

 private:
  const QByteArray server_;
};

// Qt's dialogs on a QPrinter that stands for the choice: paper, orientation and margins go in,
// and what the user set comes out.
TDialogAnswer AskPrinter(const TDialogRequest& Request) {
  const TPrinterChoice& in = Request.Printer;
  const TPrintServerHiddenFromQt hidden;
  QPrinter printer(QPrinter::HighResolution);
  double w = in.PaperWidth / 10.0, h = in.PaperLength / 10.0;
  if (in.PaperSize != DMPAPER_USER) PaperCodeSize(in.PaperSize, w, h);
  printer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
  printer.setPageOrientation(in.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
  const TRect& m = in.Margins;
  printer.setPageMargins(QMarginsF(m.Left / 100.0, m.Top / 100.0, m.Right / 100.0, m.Bottom / 100.0),
                         QPageLayout::Millimeter);
  int result = 0;
  if (Request.Kind == cdkPageSetup) {
    QPageSetupDialog dialog(&printer);
    result = dialog.exec();
  } else {
    QPrintDialog dialog(&printer);
    result = dialog.exec();
  }
  TDialogAnswer answer;
  answer.Ok = result == QDialog::Accepted;
  if (!answer.Ok) return answer;
  TPrinterChoice& out = answer.Printer;
  out = in;
  const QPageLayout layout = printer.pageLayout();
  const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
  out.PaperSize = CodeOfSize(size);
  out.PaperWidth = static_cast<std::int16_t>(std::lround(size.width() * 10));
  out.PaperLength = static_cast<std::int16_t>(std::lround(size.height() * 10));
  out.Orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  out.Margins = TRect(static_cast<int>(std::lround(margins.left() * 100)), static_cast<int>(std::lround(margins.top() * 100)),
                      static_cast<int>(std::lround(margins.right() * 100)),
                      static_cast<int>(std::lround(margins.bottom() * 100)));
  return answer;
}

}  // namespace

void InstallPrintDialogs() { CommonDialogService().PrintPresenter = AskPrinter; }

}  // namespace qel
