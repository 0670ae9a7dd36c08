// Cell blocks: the stored bytes, laying a block into a grid, and damaged blocks.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <functional>
#include <limits>
#include <random>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

// Fixes the byte order to little-endian whatever the host, so the blocks assembled by hand below
// compare equal on any machine.
QByteArray Int32(std::int32_t v) {
  QByteArray raw(4, '\0');
  qToLittleEndian(v, raw.data());
  return raw;
}

// The record alone, without the size that goes in front of it inside a block. Comparing two of
// these compares everything a cell stores, not just the attributes a test thinks to ask for.
QByteArray RecordOf(TCellInfo* Cell) {
  TMemoryStream record;
  Cell->SaveToStream(&record);
  return record.ToByteArray();
}

// Takes the first row and column, then counts, while the stored bounds name the last row and
// column. A 2 x 2 block from (1, 2) is therefore stored with 1, 2, 2, 3.
QByteArray Block(TQelGrid& Grid, int Row, int Col, int RowCount, int ColCount) {
  TMemoryStream stream;
  Grid.SaveCellsToStream(Row, Col, RowCount, ColCount, &stream);
  return stream.ToByteArray();
}

// Row and Col are where the block's top left cell lands; they need not match the position it was
// copied from. Exceptions from the grid pass straight through, which the damaged-block test relies
// on.
void Load(TQelGrid& Grid, const QByteArray& Bytes, int Row, int Col, bool VisibleOnly = false) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  // Writing leaves the position behind the last byte, so without this the load would start at the
  // end and find nothing.
  stream.SetPosition(0);
  Grid.LoadCellsFromStream(&stream, Row, Col, VisibleOnly, false);
}

// A snapshot of the whole grid as bytes. Taken before and after a load, it shows whether anything
// the grid stores has changed.
QByteArray Document(TQelGrid& Grid) {
  TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

// A 4 x 4 grid whose texts name their positions ("r1c2"), a coloured and a bold cell among them.
struct Sheet {
  TQelGrid grid{nullptr};
  // Needs at least 3 rows and 3 columns, because cells (1, 1) and (2, 2) are given their
  // attributes whatever the size.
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
  // The bounds are first row, first column, last row, last column, so a single cell at the origin
  // has four zeros.
  QByteArray one = QByteArray("Cells") + Int32(0) + Int32(0) + Int32(0) + Int32(0);
  const QByteArray record = RecordOf(s.grid.Cells(0, 0));
  EXPECT_EQ(Block(s.grid, 0, 0, 1, 1), one + Int32(record.size()) + record);

  QByteArray four = QByteArray("Cells") + Int32(1) + Int32(2) + Int32(2) + Int32(3);
  // Cells follow row by row, left to right within a row. Only the first pair spells out its type;
  // the others take it from there.
  for (const auto& [r, c] : {std::pair{1, 2}, {1, 3}, {2, 2}, {2, 3}}) {
    const QByteArray bytes = RecordOf(s.grid.Cells(r, c));
    four += Int32(bytes.size()) + bytes;
  }
  EXPECT_EQ(Block(s.grid, 1, 2, 2, 2), four);
}

// An integer formula value is stored as the nearest double, as its digits would read.
TEST(CellBlock, AnIntegerFormulaValueKeepsItsNearestNumber) {
  // 2^53 + 1 lies halfway between two doubles and goes to the even one, 9007199254740992. The
  // largest 64-bit integer, 2^63 - 1, rounds up to 2^63.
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

// Gives a cell or a column attributes of its own, each set or left alone as the sequence of
// Seed says, with values from that sequence.
template <class CellOrColumn>
void Vary(CellOrColumn& c, std::uint32_t Seed) {
  // The standard fixes this generator's output for a given seed, but not that of its
  // distributions. Taking plain remainders keeps the values, and so the stored fixture, the same
  // with every standard library.
  std::mt19937 next(Seed);
  const auto pick = [&](unsigned Count) { return static_cast<int>(next() % Count); };
  // A skipped attribute uses one draw and a set one uses two. Adding, removing or reordering a
  // call therefore shifts the values of everything after it and changes the bytes the fixture is
  // compared with.
  const auto maybe = [&](auto Set) {
    if (pick(2)) Set(pick(1000));
  };
  using C = CellOrColumn;
  // Member pointers let one list serve cells and columns alike, so both types must offer each
  // setter with exactly this signature. The order of the list is also the order of the draws.
  for (void (C::*flag)(bool) : {&C::SetReadOnly, &C::SetWordWrap, &C::SetAutoHeight, &C::SetFixCell,
                                &C::SetThousandSeparators, &C::SetDirectInput, &C::SetTileGraphic, &C::SetStretch,
                                &C::SetStretchFine, &C::SetVerticalText, &C::SetTransparent, &C::SetTrimZero,
                                &C::SetShrinkToFit, &C::SetPrintable, &C::SetPrintCurrencyLine,
                                &C::SetShowCurrencyLine, &C::SetBarCode_Checksum, &C::SetBarCode_ShowText})
    maybe([&](int v) { (c.*flag)(v % 2); });
  for (void (C::*number)(int) : {&C::SetDigits, &C::SetMaxLength, &C::SetImageIndex, &C::SetComboItemHeight,
                                 &C::SetBiasWidth, &C::SetFontAngle, &C::SetVerticalTextSpace, &C::SetDropDownCount,
                                 &C::SetBarCode_Modul})
    maybe([&](int v) { (c.*number)(v % 9); });
  // The largest draw, 999, gives 999 * 16411 = 16394589, which still fits in 24 bits.
  for (void (C::*color)(TColor) : {&C::SetBackColor, &C::SetBiasColor, &C::SetTransparentColor,
                                   &C::SetBarCode_Color, &C::SetBarCode_ColorBar})
    maybe([&](int v) { (c.*color)(TColor(v * 16411)); });
  for (void (C::*margin)(std::uint16_t) : {&C::SetGraphicLMargin, &C::SetGraphicTMargin, &C::SetGraphicRMargin,
                                           &C::SetGraphicBMargin, &C::SetTextLMargin, &C::SetTextTMargin,
                                           &C::SetTextRMargin, &C::SetTextBMargin})
    maybe([&](int v) { (c.*margin)(std::uint16_t(v % 7)); });
  // The character outside ASCII makes these texts depend on how wide text is encoded, not just on
  // its length.
  for (void (C::*text)(const WideString&) : {&C::SetHint, &C::SetTag, &C::SetMask, &C::SetValueChecked,
                                             &C::SetValueUnChecked})
    maybe([&](int v) { (c.*text)(QStringLiteral("t%1 文").arg(v)); });
  maybe([&](int v) { c.SetAlignment(TAlignment(v % 3)); });
  maybe([&](int v) { c.SetVerAlignment(TVerAlignment(v % 3)); });
  maybe([&](int v) { c.SetGraphicHorAlignment(TAlignment(v % 3)); });
  maybe([&](int v) { c.SetGraphicVerAlignment(TVerAlignment(v % 3)); });
  maybe([&](int v) { c.SetValueType(TValueType(v % 4)); });
  maybe([&](int v) { c.SetPasswordChar(v % 2 ? '*' : '\0'); });
  maybe([&](int v) { c.SetBiasDirection(TBiasDirection(v % 2)); });
  maybe([&](int v) { c.SetBiasStyle(TPenStyle(v % 5)); });
  maybe([&](int v) { c.SetBrushStyle(TBrushStyle(v % 4)); });
  maybe([&](int v) { c.SetCharCase(TEditCharCase(v % 3)); });
  // Cursor values run downwards from zero: the draws give 0, -1, -2 or -3.
  maybe([&](int v) { c.SetCursor(TCellCursor(-(v % 4))); });
  // Sevenths mostly have no exact binary form, so a value shortened on its way to the stream would
  // show up in the bytes.
  maybe([&](int v) { c.SetIncrement(v / 7.0); });
  maybe([&](int v) { c.SetBarCode_Ratio(v / 3.0); });
  // Quarter turns only: a draw of 7 gives 7 % 4 = 3, then 270 degrees.
  maybe([&](int v) { c.SetBarCode_Angle(v % 4 * 90.0); });
  maybe([&](int v) { c.SetBarCode_Typ(TzvbBarcodeType(v % 5)); });
  maybe([&](int v) { c.SetBarCode_CheckSumMethod(TzvbCheckSumMethod(v % 2)); });
  static constexpr TCellType kTypes[] = {ctEdit, ctCombo, ctButton, ctCheckBox, ctDate, ctSpinEdit, ctMemo};
  // The 7 must stay equal to the number of entries in kTypes; a larger divisor would read past the
  // table.
  maybe([&](int v) { c.SetCellType(kTypes[v % 7]); });
}

// What only a cell has: side texts, a name, borders, a merged area, an own font, items, a
// check state and numbers.
void VaryCell(TCellInfo& c, std::uint32_t Seed) {
  Vary(c, Seed);
  // A sequence of its own, so a change to the draws in Vary leaves the values chosen here as they
  // were.
  std::mt19937 next(Seed + 1);
  const auto pick = [&](unsigned Count) { return static_cast<int>(next() % Count); };
  if (pick(2)) c.SetLeftText(QStringLiteral("¥"));
  if (pick(2)) c.SetRightText(QStringLiteral("元%1").arg(Seed));
  if (pick(3) == 0) c.SetName(QStringLiteral("N%1").arg(Seed));
  for (const TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    if (pick(2)) c.SetFrame(side, true);
    // The width is drawn only when the one-in-three test passes, giving 1 to 3.
    if (pick(3) == 0) c.SetFrameWidth(side, 1 + pick(3));
    if (pick(3) == 0) c.SetFrameColor(side, TColor(pick(0xFFFFFF)));
    if (pick(3) == 0) c.SetFrameStyle(side, TPenStyle(pick(5)));
    if (pick(4) == 0) c.SetLine(side, false);
  }
  // Raised after its sides were set, the reverse of the order in
  // APastedCellKeepsTheSidesItWasCopiedWith.
  if (pick(4) == 0) c.SetCtl3D(true);
  if (pick(3) == 0) c.SetTabNextRow(pick(5));
  if (pick(3) == 0) c.SetTabNextCol(pick(5));
  if (pick(3) == 0) c.SetFieldName(QStringLiteral("F%1").arg(Seed));
  // Eighths are exact in binary, for example 37 / 8.0 = 4.625, so no rounding enters the stored
  // value.
  if (pick(3) == 0) c.SetFormulaValue(Variant(pick(100) / 8.0));
  if (pick(3) == 0) c.Font()->SetStyle(FontStyleBit(fsItalic));
  if (pick(3) == 0) c.Items()->SetText(QStringLiteral("一\r\ntwo\r\n"));
  if (pick(4) == 0) c.SetChecked(true);
}

// A grid of many kinds of positions: never touched, a text only, a text asked of the grid,
// columns with defaults of their own, cells with attributes of their own, a merged area.
struct VariedSheet {
  TQelGrid grid{nullptr};
  static constexpr int kRows = 9, kCols = 7;
  VariedSheet() {
    grid.SetRows(kRows);
    grid.SetCols(kCols);
    for (int c = 0; c < kCols; ++c) {
      // Column seeds are 100 to 106, while the cells below use row * 7 + column, at most 62, so no
      // column repeats a cell's sequence.
      Vary(*grid.Columns(c), 100 + c);
      grid.SetColWidth(c, 40 + 9 * c);
    }
    grid.SetRowHeight(3, 31);
    // Odd rows get their text from here; for even rows the handler leaves the text it was passed
    // as it is.
    grid.OnGetTextEvent = [](TObject*, int row, int col, WideString& text) {
      if (row % 2) text = QStringLiteral("asked %1,%2").arg(row).arg(col);
    };
    // Borders reach the neighbours' records: the upper rows keep cells without one.
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        // A checkerboard: (0, 1) gets a text, (0, 0) is left untouched, and from row 5 on the even
        // squares, such as (5, 1), get attributes of their own. The quotes and the wide character
        // are part of the stored text.
        if ((r + c) % 2)
          grid.Cells(r, c)->SetText(QStringLiteral("\"%1\" 项 %2").arg(r).arg(c));
        else if (r >= 5)
          VaryCell(*grid.Cells(r, c), r * kCols + c);
      }
    }
    // Done after the loop, so the area covers cells that already have content: (6, 2) and (7, 1)
    // were varied and (7, 2) has a text.
    grid.Cells(6, 1)->SetCols(2);
    grid.Cells(6, 1)->SetRows(2);
  }
};

// The block's bytes are fixed: a varied grid writes exactly the stored fixture. A mismatch
// leaves the bytes written beside the test for a look.
TEST(CellBlock, AVariedGridWritesTheStoredBytes) {
  VariedSheet s;
  QFile fixture(QStringLiteral(QEL_TEST_DATA "/cellblock/varied-grid.cells"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray expected = fixture.readAll();
  const QByteArray actual = Block(s.grid, 0, 0, VariedSheet::kRows, VariedSheet::kCols);
  // Finds the first differing byte, or the length of the shorter array when one is the start of
  // the other.
  qsizetype at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (actual != expected) {
    QFile written(QStringLiteral("varied-grid.actual.cells"));
    if (written.open(QIODevice::WriteOnly)) written.write(actual);
  }
  // Needed beside the position check: if the grid wrote the whole fixture and then some extra
  // bytes, the position would still equal the expected size.
  EXPECT_EQ(actual.size(), expected.size());
  EXPECT_EQ(at, expected.size()) << "first difference at byte " << at;
}

TEST(CellBlock, ARectangleNotWhollyInTheTableWritesNothing) {
  Sheet s;
  // In a 4 x 4 grid these are: past the bottom, past the right edge, a negative row, no rows, a
  // negative column count, and a start below the last row.
  for (const auto& [row, col, rows, cols] :
       {std::tuple{3, 0, 2, 1}, {0, 3, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, -1}, {4, 0, 1, 1}}) {
    TMemoryStream stream;
    // Bytes already in the stream show that a refused save neither appends anything nor clears
    // what was there.
    stream.WriteBuffer("kept", 4);
    s.grid.SaveCellsToStream(row, col, rows, cols, &stream);
    EXPECT_EQ(stream.ToByteArray(), QByteArray("kept")) << row << "," << col << " " << rows << "x" << cols;
  }
}

TEST(CellBlock, ABlockLaidElsewhereCarriesWholeCells) {
  Sheet source;
  Sheet target(5, 5);
  // Source rows and columns 1 to 2 move down by one and right by two, so (1, 1) lands on (2, 3)
  // and (2, 2) on (3, 4). Neither target cell has the colour or alignment beforehand, so both must
  // come from the block.
  Load(target.grid, Block(source.grid, 1, 1, 2, 2), 2, 3);
  EXPECT_EQ(target.Text(2, 3), QStringLiteral("r1c1"));
  EXPECT_EQ(target.grid.Cells(2, 3)->BackColor(), clYellow);
  EXPECT_EQ(target.Text(3, 4), QStringLiteral("r2c2"));
  EXPECT_EQ(target.grid.Cells(3, 4)->Alignment(), taRightJustify);
  // The column past the table's edge drops its entries; the row below still lands in place.
  EXPECT_EQ(target.Text(2, 4), QStringLiteral("r1c2"));
  EXPECT_EQ(target.Text(3, 3), QStringLiteral("r2c1"));
  // Just left of the laid area, this cell keeps the target's own text.
  EXPECT_EQ(target.Text(2, 2), QStringLiteral("r2c2"));
}

// A raised cell whose sides and colour were changed after it was raised is pasted as it looks,
// onto a plain cell and onto a raised one, and a plain cell onto a raised one drops the look.
TEST(CellBlock, APastedCellKeepsTheSidesItWasCopiedWith) {
  Sheet source;
  TCellInfo& raised = *source.grid.Cells(0, 0);
  // Raising comes first, so the changes below override sides the raised look has already set; a
  // paste that merely raised the target again would lose them.
  raised.SetCtl3D(true);
  raised.SetFrameColor(csRight, clRed);
  raised.SetFrameWidth(csBottom, 3);
  raised.SetLine(csTop, false);
  raised.SetBackColor(clYellow);
  const QByteArray raisedRecord = RecordOf(&raised);
  const QByteArray plainRecord = RecordOf(source.grid.Cells(0, 1));
  struct Case {
    const char* Name;
    int SourceCol;
    bool TargetRaised;
    // A reference, which is sound because both records are declared before the loop and outlive
    // the cases.
    const QByteArray& Expected;
  };
  for (const Case& c : {Case{"raised onto plain", 0, false, raisedRecord},
                        Case{"raised onto raised", 0, true, raisedRecord},
                        Case{"plain onto raised", 1, true, plainRecord}}) {
    SCOPED_TRACE(c.Name);
    Sheet target;
    if (c.TargetRaised) target.grid.Cells(0, 0)->SetCtl3D(true);
    Load(target.grid, Block(source.grid, 0, c.SourceCol, 1, 1), 0, 0);
    TCellInfo& pasted = *target.grid.Cells(0, 0);
    EXPECT_EQ(pasted.Ctl3D(), c.SourceCol == 0);
    // Comparing whole records also shows leftovers of the target's earlier look. The plain case
    // compares column 1 with column 0, so a record must not depend on the cell's position.
    EXPECT_EQ(RecordOf(&pasted), c.Expected);
  }
}

TEST(CellBlock, VisibleOnlyStepsOverHiddenRowsAndEndsRowsAtTheTablesEdge) {
  Sheet source;
  {
    // Three columns at the last-but-one column: two land, the third of each row is passed over.
    Sheet target;
    // The third entry of the first row has to be read past by its size; otherwise the second row
    // would start at the wrong bytes.
    Load(target.grid, Block(source.grid, 0, 0, 2, 3), 0, 2, true);
    EXPECT_EQ(target.Text(0, 2), QStringLiteral("r0c0"));
    EXPECT_EQ(target.Text(0, 3), QStringLiteral("r0c1"));
    EXPECT_EQ(target.Text(1, 2), QStringLiteral("r1c0"));
    EXPECT_EQ(target.Text(1, 3), QStringLiteral("r1c1"));
  }
  {
    // A hidden target row is stepped over: the block's second row lands one row lower.
    Sheet target;
    // A height of zero is what makes the row hidden.
    target.grid.SetRowHeight(2, 0);
    Load(target.grid, Block(source.grid, 0, 0, 2, 1), 1, 0, true);
    EXPECT_EQ(target.Text(1, 0), QStringLiteral("r0c0"));
    // The hidden row keeps its own text, and the block's row meant for it goes to row 3 instead of
    // being lost.
    EXPECT_EQ(target.Text(2, 0), QStringLiteral("r2c0"));
    EXPECT_EQ(target.Text(3, 0), QStringLiteral("r1c0"));
  }
}

TEST(CellBlock, OnlyTextChangesTheTextsAndKeepsEveryAttribute) {
  Sheet source;
  Sheet target;
  // Differs from the yellow that Sheet gives this cell and from the source cell's colour, so the
  // check below can tell a kept colour from a copied one.
  target.grid.Cells(1, 1)->SetBackColor(clAqua);
  // The cell at the source's own coordinates, watched in case the text were laid there instead of
  // at (1, 1).
  const QByteArray before = RecordOf(target.grid.Cells(2, 2));
  TMemoryStream stream;
  source.grid.SaveCellsToStream(2, 2, 1, 1, &stream);
  target.grid.LoadCellsFromStream_OnlyText(&stream, 1, 1);
  EXPECT_EQ(target.Text(1, 1), QStringLiteral("r2c2"));
  EXPECT_EQ(target.grid.Cells(1, 1)->BackColor(), clAqua);
  // The source cell is right-aligned, so a left-aligned result shows that its alignment was not
  // carried over.
  EXPECT_EQ(target.grid.Cells(1, 1)->Alignment(), taLeftJustify);
  EXPECT_EQ(RecordOf(target.grid.Cells(2, 2)), before);
}

TEST(CellBlock, AFileLoadLaysReadOnlyCellsToo) {
  Sheet source;
  Sheet target;
  target.grid.Cells(0, 0)->SetReadOnly(true);
  // The load is not refused by the read-only flag, and the target's own text r0c0 is replaced.
  Load(target.grid, Block(source.grid, 3, 3, 1, 1), 0, 0);
  EXPECT_EQ(target.Text(0, 0), QStringLiteral("r3c3"));
}

TEST(CellBlock, StreamsWithoutABlockChangeNothing) {
  Sheet target;
  const QByteArray before = Document(target.grid);
  // Nothing at all, a tag one byte short, a wrong tag of full length and another format's opening:
  // each is passed over without an exception, unlike a damaged block. The explicit length 9 keeps
  // the zero bytes, at which the array would otherwise end.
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
  // Five bytes of tag and four bounds of four bytes each: 5 + 16 = 21, where the first record's
  // size begins.
  const qsizetype firstSize = 21;
  // Overwrites four bytes in place, so the length and everything behind them stay as in the good
  // block.
  auto withInt = [&](qsizetype at, std::int32_t v) { return good.left(at) + Int32(v) + good.mid(at + 4); };
  // The bounds sit at offsets 5, 9, 13 and 17: first row, first column, last row, last column. A
  // last row of 0x7FFFFFFF makes the row count 2^31, one more than a 32-bit int holds, so the size
  // check must not overflow. With the last cell cut, three records before it are intact, and still
  // none of them may remain in the grid.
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
    // Laid at (1, 1), a 2 x 2 block fits the grid entirely, so cells laid before the fault was
    // found would show in the comparison that follows.
    EXPECT_THROW(Load(target.grid, bytes, 1, 1), EReadError) << name;
    EXPECT_EQ(Document(target.grid), before) << name;
  }
}

}  // namespace
}  // namespace qel::testing
