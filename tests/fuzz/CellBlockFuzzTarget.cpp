// Fuzz target of the cell block reader. The first byte chooses how the block is laid (modulo 4:
// whole records, whole records on visible positions only, whole records with their sizes,
// texts only), the second where (row: high nibble, column: low nibble, modulo the grid's 6);
// the rest is the block. Whatever the bytes, the load either refuses them with EReadError,
// leaving the grid exactly as it was, or what it laid copies out as a block that lays into
// other grids to the same cells.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace {

constexpr int kSize = 6;

void Prepare(qel::TQelGrid& Grid) {
  Grid.SetRows(kSize);
  Grid.SetCols(kSize);
  Grid.SetRowHeight(2, 0);
  Grid.SetColWidth(4, 0);
  Grid.Cells(1, 1)->SetText(QStringLiteral("before"));
}

QByteArray Document(qel::TQelGrid& Grid) {
  qel::TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

QByteArray Block(qel::TQelGrid& Grid) {
  qel::TMemoryStream stream;
  Grid.SaveCellsToStream(0, 0, kSize, kSize, &stream);
  return stream.ToByteArray();
}

void Lay(qel::TQelGrid& Grid, const QByteArray& Bytes, int Mode, int Row, int Col) {
  qel::TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  if (Mode == 3)
    Grid.LoadCellsFromStream_OnlyText(&stream, Row, Col);
  else
    Grid.LoadCellsFromStream(&stream, Row, Col, Mode == 1, Mode == 2);
}

// The block of a fresh grid after Bytes were laid into it whole.
QByteArray Relaid(const QByteArray& Bytes) {
  qel::TQelGrid grid(nullptr);
  Prepare(grid);
  Lay(grid, Bytes, 0, 0, 0);
  return Block(grid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  if (size < 2) return 0;
  const int mode = data[0] % 4, row = (data[1] >> 4) % kSize, col = (data[1] & 15) % kSize;
  const QByteArray block(reinterpret_cast<const char*>(data) + 2, static_cast<qsizetype>(size - 2));
  qel::TQelGrid grid(nullptr);
  Prepare(grid);
  const QByteArray before = Document(grid);
  try {
    Lay(grid, block, mode, row, col);
  } catch (const qel::EReadError&) {
    if (Document(grid) != before) throw std::logic_error("a refused block changed the grid");
    return 0;
  }
  // A record without attributes of its own takes its column's on the way in, so a copied block
  // may differ from the one laid; from the second copy on, laying changes nothing.
  const QByteArray first = Relaid(Block(grid));
  if (Relaid(first) != first) throw std::logic_error("a copied block lays other cells");
  return 0;
}
