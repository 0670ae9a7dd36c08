#pragma once
// The page set-up dialog over the current printer, as the preview and the designer run it.
#include <vector>

#include "platform/windows/Messages.h"

namespace qel {

class TQelPrint;

// Shows the page set-up dialog owned by Owner on the current printer, set to Shown's paper and
// margins; without a report to show, no dialog. On OK the chosen printer becomes current and
// every report of Reports takes the chosen margins, paper, orientation and source: the first
// writes them into the printer, each reads the printer back and is repaginated. Without an
// installed printer it says so and shows nothing. False when nothing changed.
bool ExecutePageSetup(HWND Owner, TQelPrint* Shown, const std::vector<TQelPrint*>& Reports);

}  // namespace qel
