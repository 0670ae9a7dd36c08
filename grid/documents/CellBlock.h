#pragma once
// The cell block: a rectangle of cell records as one stream, as the clipboard and cell files
// carry it. The tag "Cells", the rectangle's first row, first column, last row and last column
// (int32, little-endian), then for each of its cells, row by row, an int32 size and that many
// bytes of the cell's record.
#include <optional>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/model/GridTypes.h"

namespace qel {

class TStream;
class IGridServices;

// Where one entry of a block was laid: the entry in block row I, block column J went to the
// cell at (Row, Col).
struct TCellBlockPlace {
  int I = 0, J = 0;
  int Row = 0, Col = 0;
};

struct TCellBlock {
  TGridRect Bounds;  // where the cells were taken from
  std::vector<std::optional<TReadCellRecord>> Records;  // row by row; none for an empty entry

  int RowCount() const { return Bounds.Bottom - Bounds.Top + 1; }
  int ColCount() const { return Bounds.Right - Bounds.Left + 1; }

  // Whether a block starts at Stream's position, which is kept.
  static bool StartsAt(TStream* Stream);
  // Reads a whole block from Stream's position and checks it, its records included (each read
  // once, into what is laid later), before anyone lays a cell of it. Nothing when the stream holds no block (it is empty or starts
  // with something else); a damaged block raises EReadError naming the fault.
  static std::optional<TCellBlock> Read(TStream* Stream, const IGridServices& Grid);
};

}  // namespace qel
