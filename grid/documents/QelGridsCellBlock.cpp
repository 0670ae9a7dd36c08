// Cell blocks: writing a rectangle of cells as one stream and laying a block into the grid.
#include <QtEndian>
#include <limits>

#include "grid/documents/CellBlock.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellStream.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {
namespace {

constexpr char kBlockTag[] = "Cells";
constexpr int kTagBytes = 5;
constexpr int kSmallestBlock = 22;  // tag, bounds and one size

[[noreturn]] void BlockDamaged(const QString& Fault) {
  throw EReadError(QStringLiteral("Damaged cell block: %1").arg(Fault));
}

// The next int32 of the block; Field names what was cut short.
std::int32_t ReadInt(TStream* Stream, const char* Field) {
  std::int32_t stored = 0;
  if (Stream->Read(&stored, sizeof stored) != sizeof stored)
    BlockDamaged(QStringLiteral("it ends inside %1").arg(QLatin1String(Field)));
  return qFromLittleEndian(stored);
}

TGridRect ReadBounds(TStream* Stream) {
  TGridRect r;
  r.Top = ReadInt(Stream, "its bounds");
  r.Left = ReadInt(Stream, "its bounds");
  r.Bottom = ReadInt(Stream, "its bounds");
  r.Right = ReadInt(Stream, "its bounds");
  if (r.Top < 0 || r.Left < 0 || r.Top > r.Bottom || r.Left > r.Right)
    BlockDamaged(QStringLiteral("rows %1 to %2, columns %3 to %4 are no rectangle")
                .arg(r.Top).arg(r.Bottom).arg(r.Left).arg(r.Right));
  return r;
}

// The next entry's record, read into Buffer first (kept for the entries that follow).
std::optional<TReadCellRecord> ReadRecord(TStream* Stream, const IGridServices& Grid, std::int64_t Entry,
                                          QByteArray& Buffer) {
  const std::int32_t size = ReadInt(Stream, "a cell's size");
  if (size < 0 || size > Stream->Size() - Stream->Position())
    BlockDamaged(QStringLiteral("cell %1 claims %2 bytes").arg(Entry).arg(size));
  if (size == 0) return std::nullopt;
  Buffer.resize(size);
  Stream->ReadBuffer(Buffer.data(), size);
  if (!Buffer.startsWith("Cell") && !Buffer.startsWith("Cel_"))
    BlockDamaged(QStringLiteral("cell %1 holds no cell record").arg(Entry));
  TStringStream record(Buffer);
  try {
    return TReadCellRecord(&record, Grid);
  } catch (const EReadError& e) {
    BlockDamaged(QStringLiteral("cell %1: %2").arg(Entry).arg(e.Message()));
  }
}

}  // namespace

bool TCellBlock::StartsAt(TStream* Stream) {
  const std::int64_t start = Stream->Position();
  char tag[kTagBytes];
  const bool tagged = Stream->Read(tag, kTagBytes) == kTagBytes && QByteArray(tag, kTagBytes) == kBlockTag;
  Stream->SetPosition(start);
  return tagged;
}

std::optional<TCellBlock> TCellBlock::Read(TStream* Stream, const IGridServices& Grid) {
  if (!StartsAt(Stream)) return std::nullopt;
  Stream->Seek(kTagBytes, soCurrent);
  TCellBlock block;
  block.Bounds = ReadBounds(Stream);
  const TGridRect& b = block.Bounds;
  const std::int64_t entries = (std::int64_t(b.Bottom) - b.Top + 1) * (std::int64_t(b.Right) - b.Left + 1);
  // Every entry takes at least its size field: a count the bytes cannot hold is refused before
  // anything is allocated for it.
  if (entries > (Stream->Size() - Stream->Position()) / 4)
    BlockDamaged(QStringLiteral("%1 cells do not fit in its %2 bytes").arg(entries).arg(Stream->Size()));
  block.Records.reserve(static_cast<size_t>(entries));
  QByteArray buffer;
  for (std::int64_t entry = 0; entry < entries; ++entry)
    block.Records.push_back(ReadRecord(Stream, Grid, entry, buffer));
  return block;
}

void TCustomQelGrid::SaveCellsToStream(int Row, int Col, int RowCount, int ColCount, TStream* Stream) {
  if (RowCount < 1 || ColCount < 1 || Row < 0 || Col < 0 || Row > rows_ - RowCount ||
      Col > cols_ - ColCount)
    return;
  Stream->SetSize(0);
  TRecordWriter block(Stream);
  block.Bytes(kBlockTag, kTagBytes);
  for (const int bound : {Row, Col, Row + RowCount - 1, Col + ColCount - 1}) block.Int32(bound);
  TRecordBytes record;  // one for every cell: a long record's memory serves the ones after it
  for (int row = Row; row < Row + RowCount; ++row) {
    for (int col = Col; col < Col + ColCount; ++col) {
      Cells(row, col)->SaveToRecord(record);
      block.Int32(static_cast<std::int32_t>(record.Size()));
      block.Bytes(record.Data(), record.Size());
    }
  }
  if (Stream->Size() < kSmallestBlock) Stream->SetSize(0);
  Stream->SetPosition(0);
}

void TCustomQelGrid::SaveSelectionToStream(TStream* Stream) {
  const TGridRect s = selection_;
  if (s.Top != -1 && s.Left != -1 && s.Bottom != -1 && s.Right != -1)
    SaveCellsToStream(s.Top, s.Left, s.Bottom - s.Top + 1, s.Right - s.Left + 1, Stream);
  else
    SaveCellsToStream(Row(), Col(), 1, 1, Stream);
}

void TCustomQelGrid::LoadCellsFromStream(TStream* Stream, int Row, int Col, bool VisibleOnly,
                                         bool ApplySizes) {
  if (const std::optional<TCellBlock> block = ReadCellBlock(Stream, Row, Col)) {
    HideCustomCopyPanel();
    LayCellBlock(*block, Row, Col, VisibleOnly, ApplySizes);
  }
}

void TCustomQelGrid::LoadCellsFromStream_OnlyText(TStream* Stream, int Row, int Col) {
  if (const std::optional<TCellBlock> block = ReadCellBlock(Stream, Row, Col)) LayCellBlockTexts(*block, Row, Col);
}

// The block at Stream's position, read and checked whole before the grid changes; none when
// the stream holds none or (Row, Col) lies outside the table.
std::optional<TCellBlock> TCustomQelGrid::ReadCellBlock(TStream* Stream, int Row, int Col) {
  if (Row < 0 || Row >= rows_ || Col < 0 || Col >= cols_ || Stream->Size() == 0) return std::nullopt;
  return TCellBlock::Read(Stream, *this);
}

// Cells are laid inside one update with the loading flags up; the editor closes first.
void TCustomQelGrid::LayCells(const std::function<void()>& Lay) {
  if (editing_) HideEditor();
  cellBlockLoading_ = true;
  TUpdateLock lock(*this);
  try {
    Lay();
  } catch (...) {
    cellBlockLoading_ = false;
    lock.End();
    throw;
  }
  cellBlockLoading_ = false;
  lock.End();
  if (showPagesLine_) GetPages();
}

void TCustomQelGrid::LayCellBlockTexts(const TCellBlock& Block, int Row, int Col) {
  LayCells([&] { LayCellTexts(Block, Row, Col); });
}

std::vector<TCellBlockPlace> TCustomQelGrid::LayCellTexts(const TCellBlock& Block, int Row, int Col) {
  std::vector<TCellBlockPlace> places;
  for (int i = 0; i < Block.RowCount(); ++i)
    for (int j = 0; j < Block.ColCount(); ++j)
      if (CellBlockTarget(Row + i, Col + j))
        LayCellRecord(Block, {i, j, Row + i, Col + j}, places,
                      [&](TCellInfo& Cell, const TReadCellRecord& R) { Cell.CopyTextFromRecord(R); });
  return places;
}

void TCustomQelGrid::LayCellBlock(const TCellBlock& Block, int Row, int Col, bool VisibleOnly,
                                  bool ApplySizes) {
  LayCells([&] { LayCellRows(Block, Row, Col, VisibleOnly, ApplySizes); });
}

// Each block row goes to the next row with a height, each block column to the next column with
// a width; a row or column without one ends the block or its row. Entries that find no place
// are passed over, so the others keep their own positions.
std::vector<TCellBlockPlace> TCustomQelGrid::LayCellRows(const TCellBlock& Block, int Row, int Col,
                                                         bool VisibleOnly, bool ApplySizes) {
  std::vector<TCellBlockPlace> places;
  int row = Row;
  for (int i = 0; i < Block.RowCount(); ++i, ++row) {
    if (VisibleOnly) {
      row = GetNextVisibleRow(row);
      if (row >= rows_ || !RowVisible(row) || GetRowHeight(row) == 0) return places;
    }
    int col = Col;
    for (int j = 0; j < Block.ColCount(); ++j, ++col) {
      if (VisibleOnly) {
        col = GetNextVisibleCol(col);
        if (col >= cols_) continue;
        if (!ColVisible(col) || GetColWidth(col) == 0) break;
      }
      if (CellBlockTarget(row, col))
        LayCellRecord(Block, {i, j, row, col}, places,
                      [&](TCellInfo& Cell, const TReadCellRecord& R) { Cell.LoadFromRecord(R, ApplySizes); });
    }
  }
  return places;
}

bool TCustomQelGrid::CellBlockTarget(int Row, int Col) {
  if (Row < 0 || Row >= rows_ || Col < 0 || Col >= cols_) return false;
  return !pastingBlock_ || !InternalCellReadOnly(Row, Col);
}

// Lays the entry at its place, which Places then lists; an empty entry lays nothing.
void TCustomQelGrid::LayCellRecord(const TCellBlock& Block, const TCellBlockPlace& Place,
                                   std::vector<TCellBlockPlace>& Places,
                                   const std::function<void(TCellInfo&, const TReadCellRecord&)>& Load) {
  const auto& record = Block.Records[static_cast<size_t>(Place.I) * Block.ColCount() + Place.J];
  if (!record) return;
  Load(*Cells(Place.Row, Place.Col), *record);
  Places.push_back(Place);
}

}  // namespace qel
