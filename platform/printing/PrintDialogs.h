#pragma once
// The page set-up and print dialogs over the current printer: its name, paper, orientation and
// source as those common dialogs show and answer them.
#include "platform/controls/CommonDialogs.h"

namespace qel {

// The current printer as the page set-up and print dialogs show it.
TPrinterChoice CurrentPrinterChoice();
// Makes a choice those dialogs answered the current printer and its settings; an unknown
// printer name changes nothing.
void SelectPrinterChoice(const TPrinterChoice& Choice);
// Makes Qt's page set-up and print dialogs answer those common dialogs.
void InstallPrintDialogs();

}  // namespace qel
