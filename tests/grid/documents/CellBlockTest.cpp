// Cell blocks: the stored bytes, laying a block into a grid, and damaged blocks.
#include <gtest/gtest.h>

#include <QtEndian>
#include <functional>
#include <limits>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

QByteArray Int32(std::int32_t v) {
  QByteArray raw(4, '\0');
  qToLittleEndian(v, raw.data());
  return raw;
}

QByteArray RecordOf(TCellInfo* Cell) {
  TMemoryStream record;
  Cell->SaveToStream(&record);
  return record.ToByteArray();
}

QByteArray Block(TQelGrid& Grid, int Row, int Col, int RowCount, int ColCount) {
  TMemoryStream stream;
  Grid.SaveCellsToStream(Row, Col, RowCount, ColCount, &stream);
  return stream.ToByteArray();
}

void Load(TQelGrid& Grid, const QByteArray& Bytes, int Row, int Col, bool VisibleOnly = false) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Grid.LoadCellsFromStream(&stream, Row, Col, VisibleOnly, false);
}

QByteArray Document(TQelGrid& Grid) {
  TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

// A 4 x 4 grid whose texts name their positions ("r1c2"), a coloured and a bold cell among them.
struct Sheet {
  TQelGrid grid{nullptr};
  explicit Sheet(int Rows = 4, int Cols = 4) {
    grid.SetRows(Rows);
    grid.SetCols(Cols);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Cols; ++c) grid.Cells(r, c)->SetText(QStringLiteral("r%1c%2").arg(r).arg(c));
    grid.Cells(1, 1)->SetBackColor(clYellow);
    grid.Cells(2, 2)->SetAlignment(taRightJustify);
  }
  QString Text(int r, int c) { return grid.Cells(r, c)->Text(); }
};

TEST(CellBlock, BytesAreTheTagTheBoundsAndEachRecordBehindItsSize) {
  Sheet s;
  QByteArray one = QByteArray("Cells") + Int32(0) + Int32(0) + Int32(0) + Int32(0);
  const QByteArray record = RecordOf(s.grid.Cells(0, 0));
  EXPECT_EQ(Block(s.grid, 0, 0, 1, 1), one + Int32(record.size()) + record);

  QByteArray four = QByteArray("Cells") + Int32(1) + Int32(2) + Int32(2) + Int32(3);
  for (const auto& [r, c] : {std::pair{1, 2}, {1, 3}, {2, 2}, {2, 3}}) {
    const QByteArray bytes = RecordOf(s.grid.Cells(r, c));
    four += Int32(bytes.size()) + bytes;
  }
  EXPECT_EQ(Block(s.grid, 1, 2, 2, 2), four);
}

// An integer formula value is stored as the nearest double, as its digits would read.
TEST(CellBlock, AnIntegerFormulaValueKeepsItsNearestNumber) {
  for (const auto& [value, stored] : {std::pair<std::int64_t, double>{0, 0.0},
                                      {-7, -7.0},
                                      {(std::int64_t(1) << 53) + 1, 9007199254740992.0},
                                      {std::numeric_limits<std::int64_t>::max(), 9223372036854775808.0}}) {
    Sheet source, target;
    source.grid.Cells(0, 0)->SetFormulaValue(Variant(value));
    Load(target.grid, Block(source.grid, 0, 0, 1, 1), 0, 0);
    EXPECT_EQ(target.grid.Cells(0, 0)->FormulaValue().ToDouble(), stored) << value;
  }
}

TEST(CellBlock, ARectangleNotWhollyInTheTableWritesNothing) {
  Sheet s;
  for (const auto& [row, col, rows, cols] :
       {std::tuple{3, 0, 2, 1}, {0, 3, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, -1}, {4, 0, 1, 1}}) {
    TMemoryStream stream;
    stream.WriteBuffer("kept", 4);
    s.grid.SaveCellsToStream(row, col, rows, cols, &stream);
    EXPECT_EQ(stream.ToByteArray(), QByteArray("kept")) << row << "," << col << " " << rows << "x" << cols;
  }
}

TEST(CellBlock, ABlockLaidElsewhereCarriesWholeCells) {
  Sheet source;
  Sheet target(5, 5);
  Load(target.grid, Block(source.grid, 1, 1, 2, 2), 2, 3);
  EXPECT_EQ(target.Text(2, 3), QStringLiteral("r1c1"));
  EXPECT_EQ(target.grid.Cells(2, 3)->BackColor(), clYellow);
  EXPECT_EQ(target.Text(3, 4), QStringLiteral("r2c2"));
  EXPECT_EQ(target.grid.Cells(3, 4)->Alignment(), taRightJustify);
  // The column past the table's edge drops its entries; the row below still lands in place.
  EXPECT_EQ(target.Text(2, 4), QStringLiteral("r1c2"));
  EXPECT_EQ(target.Text(3, 3), QStringLiteral("r2c1"));
  EXPECT_EQ(target.Text(2, 2), QStringLiteral("r2c2"));
}

TEST(CellBlock, VisibleOnlyStepsOverHiddenRowsAndEndsRowsAtTheTablesEdge) {
  Sheet source;
  {
    // Three columns at the last-but-one column: two land, the third of each row is passed over.
    Sheet target;
    Load(target.grid, Block(source.grid, 0, 0, 2, 3), 0, 2, true);
    EXPECT_EQ(target.Text(0, 2), QStringLiteral("r0c0"));
    EXPECT_EQ(target.Text(0, 3), QStringLiteral("r0c1"));
    EXPECT_EQ(target.Text(1, 2), QStringLiteral("r1c0"));
    EXPECT_EQ(target.Text(1, 3), QStringLiteral("r1c1"));
  }
  {
    // A hidden target row is stepped over: the block's second row lands one row lower.
    Sheet target;
    target.grid.SetRowHeight(2, 0);
    Load(target.grid, Block(source.grid, 0, 0, 2, 1), 1, 0, true);
    EXPECT_EQ(target.Text(1, 0), QStringLiteral("r0c0"));
    EXPECT_EQ(target.Text(2, 0), QStringLiteral("r2c0"));
    EXPECT_EQ(target.Text(3, 0), QStringLiteral("r1c0"));
  }
}

TEST(CellBlock, OnlyTextChangesTheTextsAndKeepsEveryAttribute) {
  Sheet source;
  Sheet target;
  target.grid.Cells(1, 1)->SetBackColor(clAqua);
  const QByteArray before = RecordOf(target.grid.Cells(2, 2));
  TMemoryStream stream;
  source.grid.SaveCellsToStream(2, 2, 1, 1, &stream);
  target.grid.LoadCellsFromStream_OnlyText(&stream, 1, 1);
  EXPECT_EQ(target.Text(1, 1), QStringLiteral("r2c2"));
  EXPECT_EQ(target.grid.Cells(1, 1)->BackColor(), clAqua);
  EXPECT_EQ(target.grid.Cells(1, 1)->Alignment(), taLeftJustify);
  EXPECT_EQ(RecordOf(target.grid.Cells(2, 2)), before);
}

TEST(CellBlock, AFileLoadLaysReadOnlyCellsToo) {
  Sheet source;
  Sheet target;
  target.grid.Cells(0, 0)->SetReadOnly(true);
  Load(target.grid, Block(source.grid, 3, 3, 1, 1), 0, 0);
  EXPECT_EQ(target.Text(0, 0), QStringLiteral("r3c3"));
}

TEST(CellBlock, StreamsWithoutABlockChangeNothing) {
  Sheet target;
  const QByteArray before = Document(target.grid);
  for (const QByteArray& bytes : {QByteArray(), QByteArray("Cell"), QByteArray("Celxs\0\0\0\0", 9),
                                  QByteArray("QelGridFormat")}) {
    Load(target.grid, bytes, 0, 0);
    EXPECT_EQ(Document(target.grid), before) << bytes.constData();
  }
}

// Each damaged block raises EReadError naming the fault and leaves the grid as it was.
TEST(CellBlock, DamagedBlocksRaiseAndChangeNothing) {
  Sheet source;
  const QByteArray good = Block(source.grid, 0, 0, 2, 2);
  const QByteArray head = QByteArray("Cells");
  const qsizetype firstSize = 21;
  auto withInt = [&](qsizetype at, std::int32_t v) { return good.left(at) + Int32(v) + good.mid(at + 4); };
  const std::pair<const char*, QByteArray> damages[] = {
      {"bounds cut short", head + Int32(0) + Int32(0)},
      {"negative row", withInt(5, -1)},
      {"last row before the first", withInt(13, -3) },
      {"last column before the first", withInt(9, 5)},
      {"more cells than bytes", withInt(13, 0x7FFFFFFF)},
      {"a cell claims more than is left", withInt(firstSize, 1 << 30)},
      {"a negative size", withInt(firstSize, -2)},
      {"the last cell cut", good.left(good.size() - 3)},
      {"a record with a damaged tag", good.left(firstSize + 4) + "Xxxx" + good.mid(firstSize + 8)},
  };
  for (const auto& [name, bytes] : damages) {
    Sheet target;
    const QByteArray before = Document(target.grid);
    EXPECT_THROW(Load(target.grid, bytes, 1, 1), EReadError) << name;
    EXPECT_EQ(Document(target.grid), before) << name;
  }
}

}  // namespace
}  // namespace qel::testing
