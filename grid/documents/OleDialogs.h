#pragma once
// What the OLE container takes from the clipboard through the paste special dialog (the
// dialogs themselves are graphics/ObjectDialogs).
#include <memory>
#include <vector>

#include "graphics/ObjectDialogs.h"

namespace qel {

class TOleObject;

// What the clipboard offers, in this order: an embedded object (the grid's own format), the
// first file it names (embedded as a package) and, when it names one file only, a link to that
// file, a picture (embedded as a static picture).
std::vector<TPasteOffer> ClipboardPasteOffers();
// The object of that form of the clipboard's content. Content that cannot be read raises an
// error that says what is wrong; the clipboard is left as it is.
std::unique_ptr<TOleObject> PastedObject(TPasteKind Kind);

}  // namespace qel
