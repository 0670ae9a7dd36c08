#pragma once
// What holders of objects (the grid's OLE container, the rich text memo) take from the
// clipboard through the paste special dialog (the dialogs themselves are graphics/ObjectDialogs).
#include <memory>
#include <vector>

#include "graphics/ObjectDialogs.h"
#include "graphics/OleDataObject.h"

namespace qel {

// The objects the clipboard offers, in this order: an embedded object (as a holder of objects
// copied it), the files it names as packages (the first one, or with EveryFile each of them),
// and a link, to the one file it names or to the source of the linked object it holds.
std::vector<TPasteOffer> ClipboardObjectOffers(bool EveryFile = false);
// Those, then a picture (embedded as a static picture).
std::vector<TPasteOffer> ClipboardPasteOffers();
// How the object of that form of the clipboard's content is made: from ClipboardData's embedded
// object or link source, or from a data object over the first file's package or the picture,
// made here and kept in Made. Content that cannot be read raises an error that says what is
// wrong; the clipboard is left as it is.
TCreateInfo PasteCreateInfo(TPasteKind Kind, const TClipboardDataObject& ClipboardData, std::unique_ptr<IDataObject>& Made);

}  // namespace qel
