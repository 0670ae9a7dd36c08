#pragma once
// The print component a grid is linked to, as the grid reaches it: it answers the page
// rectangles of the page-break lines and keeps the print settings that the grid's documents
// carry as their "PrnD" block. Without a link the grid keeps a loaded block as it is and writes
// it back unchanged.
#include <QByteArrayView>
#include <vector>

#include "platform/core/Geometry.h"

namespace qel {

class TStream;

class IGridPrintLink {
 public:
  virtual ~IGridPrintLink() = default;
  // The grid pages in grid print units, measured from the page's margin origin; false when
  // there are none to show.
  virtual bool GetPagesRect(std::vector<TRect>& Pages) = 0;
  // Writes the "PrnD" block.
  virtual void SaveToStream(TStream* Stream) = 0;
  // Takes the settings of a "PrnD" block that a document of Version stored. A malformed block
  // raises EReadError and changes nothing.
  virtual void LoadPrintSettings(QByteArrayView Block, int Version) = 0;
};

}  // namespace qel
