#pragma once
// The settings a printer's driver offers, as its properties dialog shows them: for a print
// queue those of its CUPS destination (paper source, two-sided printing, colour, quality,
// resolution and the driver's own settings), for a PDF printer its resolution and colour.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/printing/Printers.h"

namespace qel {

struct TPrinterOption {
  QString Name;     // the driver's name for it
  QString Caption;  // as the dialog shows it
  QStringList Values;
  QStringList Captions;  // one for each value
  QString Value;         // the choice made
};
using TPrinterOptions = std::vector<TPrinterOption>;

// The options of Printer with the choices Mode holds (the driver's defaults where it holds
// none). Raises EPrinter when the print queue cannot be asked.
TPrinterOptions PrinterOptions(const TPrinterInfo& Printer, const TDeviceMode& Mode);

// Mode with the options' choices. Raises EPrinter, changing nothing, for a value an option does
// not offer or for choices the driver cannot print together.
TDeviceMode WithPrinterOptions(const TPrinterInfo& Printer, const TPrinterOptions& Options,
                               const TDeviceMode& Mode);

}  // namespace qel
