// Grid documents: the stored bytes, saving and loading, and damaged documents.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>

#include "DocumentTestSupport.h"
#include "GridFixture.h"
#include "OleTestSupport.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Processors.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/ProcessorsLimit.h"
#include "platform/testing/ResourceLimits.h"
#include "platform/testing/Sanitizers.h"
#include "platform/testing/WatchedAllocations.h"

namespace qel::testing {
namespace {

QByteArray ColumnRecord(TCustomQelGrid& grid, int col) {
  TMemoryStream stream;
  grid.Columns(col)->SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), stream.Size());
}

QByteArray CellRecord(TCellInfo* cell) {
  TMemoryStream stream;
  cell->SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), stream.Size());
}

std::unique_ptr<TPicture> RedPicture(int width, int height) {
  auto picture = std::make_unique<TPicture>();
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas()->Brush().SetColor(clRed);
  bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
  picture->SetGraphic(&bitmap);
  return picture;
}

// While one lives, every allocation of operator new fails on the threads started meanwhile
// (those whose first allocation comes then), as it does once memory runs out there; see
// operator new at the end of this file.
std::atomic<bool> newThreadsOutOfMemory{false};
std::atomic<int> failedAllocations{0};
struct TNewThreadsOutOfMemory {
  TNewThreadsOutOfMemory() { newThreadsOutOfMemory = true; }
  ~TNewThreadsOutOfMemory() { newThreadsOutOfMemory = false; }
  TNewThreadsOutOfMemory(const TNewThreadsOutOfMemory&) = delete;
  TNewThreadsOutOfMemory& operator=(const TNewThreadsOutOfMemory&) = delete;
};

bool AllocationFailsOnThisThread() {
  thread_local const bool startedOutOfMemory = newThreadsOutOfMemory.load();
  if (!startedOutOfMemory || !newThreadsOutOfMemory.load()) return false;
  ++failedAllocations;
  return true;
}

// A small grid: 3 rows, 2 columns, a taller first row, one text cell.
struct SmallGrid {
  TQelGrid grid{nullptr};
  SmallGrid() {
    grid.SetRows(3);
    grid.SetCols(2);
    grid.SetRowHeight(0, 30);
    grid.Cells(1, 1)->SetText(QStringLiteral("a1"));
  }
};

TEST(GridDocument, PlainBytesFollowTheFieldTable) {
  SmallGrid s;
  TQelGrid& g = s.grid;
  Bytes row0;
  row0.i32(30)
      .i32(30)
      .i32(30)
      .u8(1)
      .u8(0)
      .u8(0)
      .u8(0)
      .i32(0)
      .i32(0)
      .i32(0)
      .i32(0)
      .i32(0)
      .i32(0)
      .f64(g.GetPhyRowHeight(0))
      .f64(g.RowRecord(0).SavedPhyHeight)
      .i32(0)
      .i32(0);
  ASSERT_EQ(row0.b.size(), 64);
  const TFont& font = *g.Font();
  // The grid properties, in stored order.
  Bytes props;
  props.u8(1)
      .i32(static_cast<std::int32_t>(clWhite))
      .u8(g.Ctl3D())
      .i32(0)
      .i32(0)
      .i32(30)
      .i32(30)
      .i32(30)
      .i32(30)  // margins
      .i32(static_cast<std::int32_t>(g.BackColor()))
      .i32(0xC0C0C0)
      .u8(1)
      .i32(10)
      .i32(10)
      .i32(10)
      .i32(10)  // spaces
      .i32(0)
      .i32(0)
      .i32(0)  // shadow, resize bands
      .i32(4)
      .i32(static_cast<std::int32_t>(g.Options()))
      .text({})
      .u8(2)
      .font(g.ColumnTitleFont()->Name(), g.ColumnTitleFont()->Size(),
            g.ColumnTitleFont()->Charset(), 0, 0)
      .i32(0)
      .i32(-1)
      .u8(g.ShowHint())
      .font(font.Name(), font.Size(), font.Charset(), 0, 0)
      .i32(0)
      .i32(0)
      .i32(-1)
      .u8(1)  // footer, title, sort column, ascending
      .text({})
      .text({})
      .u8(0)
      .i32(18)
      .i32(60)
      .f64(0)
      .u8(1)  // group footers shown
      .u8(0)
      .u8(0)
      .i32(0)  // no background
      .text({})
      .text({})
      .u8(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .i32(0)
      .i32(0)  // captions, hidden data, grouping
      .text({})
      .i32(12)
      .i32(2)
      .i32(0x0000FF)
      .i32(0x008000)
      .i32(static_cast<std::int32_t>(clBtnFace))
      .i32(g.TitleHeight())
      .i32(g.TitleWidth())
      .i32(0xC0C0C0)
      .u8(0)
      .i32(static_cast<std::int32_t>(clHighlight))
      .u8(1)
      .u8(0)
      .u8(0)
      .u8(4)
      .i32(static_cast<std::int32_t>(clBtnShadow))
      .u8(0)
      .f64(30)
      .f64(30)
      .f64(30)
      .f64(30)
      .i32(100);
  Bytes header;
  header.i32(3)
      .i32(2)
      .i32(0)
      .raw("RowD")
      .raw(row0.b)
      .raw(ColumnRecord(g, 0))
      .raw(ColumnRecord(g, 1))
      .raw(props.b);
  const QByteArray cell = CellRecord(g.Cells(1, 1));
  Bytes doc;
  doc.i32(15)
      .raw("QELG")
      .i32(static_cast<std::int32_t>(header.b.size()))
      .raw(header.b)
      .i32(3)
      .i32(static_cast<std::int32_t>(cell.size()))
      .raw(cell)
      .raw("Decrypt");
  EXPECT_EQ(Difference(Saved(g, false), doc.b).toStdString(), "");
}

TEST(GridDocument, CompressedFormInflatesToThePlainBytes) {
  SmallGrid s;
  const QByteArray plain = Saved(s.grid, false).chopped(7);
  const QByteArray packed = Saved(s.grid, true);
  ASSERT_TRUE(packed.endsWith("Encrypt"));
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(packed.constData()), plain.size());
  EXPECT_EQ(packed.mid(4, 2).toHex(), "78da");
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.qld"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(packed);
  file.close();
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                               "sys.stdout.buffer.write(zlib.decompress(d[4:-7]))"),
                path});
  ASSERT_TRUE(python.waitForFinished());
  EXPECT_EQ(python.exitCode(), 0);
  EXPECT_EQ(python.readAllStandardOutput(), plain);
}

// A grid with something of everything the main road carries: row heights, a hidden row,
// title and footer rows, texts, fonts, a merged area, a cell picture and a background.
struct FullGrid {
  TQelGrid grid{nullptr};
  FullGrid() {
    grid.SetRows(6);
    grid.SetCols(3);
    grid.SetTitleRows(1);
    grid.SetFooterRows(1);
    grid.SetRowHeight(2, 40);
    grid.SetRowVisible(3, false);
    grid.SetColWidth(1, 90);
    grid.Cells(0, 0)->SetText(QStringLiteral("标题 title"));
    grid.Cells(0, 0)->Font()->SetSize(14);
    grid.Cells(2, 1)->SetText(QStringLiteral("12.5"));
    grid.Cells(2, 2)->SetBackColor(clYellow);
    grid.Cells(5, 2)->SetText(QStringLiteral("footer"));
    grid.MergeCells(4, 0, 4, 1);
    grid.Cells(1, 2)->SetGraphic(RedPicture(5, 4).get());
    grid.SetBackGround(RedPicture(8, 8).get());
    grid.SetLeftMargin(12);
    grid.SetCurrencySymbol(QStringLiteral("¥"));
  }
};

TEST(GridDocument, SaveLoadSaveGivesTheSameBytes) {
  for (bool compress : {false, true}) {
    for (bool saveData : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "compress " << compress << " saveData " << saveData);
      FullGrid source;
      const QByteArray first = Saved(source.grid, compress, saveData);
      TQelGrid copy(nullptr);
      Load(copy, first);
      EXPECT_EQ(copy.Rows(), saveData ? 6 : 2);
      EXPECT_EQ(Difference(Saved(copy, compress, saveData), first).toStdString(), "");
    }
  }
}

// Writes what it is given as any stream does, one piece at a time.
class TPieceStream : public TMemoryStream {
 public:
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    ++writes;
    return TMemoryStream::Write(Buffer, Count);
  }
  int writes = 0;
};

// A memory stream takes the saved bytes over whole; they must be the very bytes written to any
// other stream, replacing a longer content, with the position at their end.
TEST(GridDocument, SavingReplacesAMemoryStreamsContent) {
  for (bool compress : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "compress " << compress);
    FullGrid source;
    TPieceStream written;
    source.grid.SaveToStream(&written, compress, true);
    ASSERT_GT(written.writes, 0);
    const QByteArray expected = written.ToByteArray();

    TStringStream stream(QByteArray(expected.size() + 100, 'x'));
    stream.SetPosition(7);
    source.grid.SaveToStream(&stream, compress, true);
    EXPECT_EQ(Difference(stream.DataString(), expected).toStdString(), "");
    EXPECT_EQ(stream.Position(), expected.size());

    TQelGrid copy(nullptr);
    stream.SetPosition(0);
    copy.LoadFromStream(&stream);
    EXPECT_EQ(copy.Cells(5, 2)->Text(), QStringLiteral("footer"));
  }
}

TEST(GridDocument, LoadedGridShowsWhatWasSaved) {
  FullGrid source;
  TQelGrid copy(nullptr);
  Load(copy, Saved(source.grid, true));
  EXPECT_EQ(copy.Cols(), 3);
  EXPECT_EQ(copy.RowRecord(2).Height, 40);
  EXPECT_FALSE(copy.RowVisible(3));
  EXPECT_EQ(copy.GetColWidth(1), 90);
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("标题 title"));
  EXPECT_EQ(copy.Cells(0, 0)->Font()->Size(), 14);
  EXPECT_EQ(copy.Cells(2, 2)->BackColor(), clYellow);
  EXPECT_EQ(copy.Cells(4, 0)->Cols(), 2);
  ASSERT_TRUE(copy.Cells(1, 2)->PeekGraphic());
  EXPECT_EQ(copy.Cells(1, 2)->Graphic()->Graphic()->Width(), 5);
  ASSERT_NE(copy.BackGround()->Graphic(), nullptr);
  EXPECT_EQ(copy.BackGround()->Graphic()->Width(), 8);
  EXPECT_EQ(copy.LeftMargin(), 12);
  EXPECT_EQ(copy.CurrencySymbol(), QStringLiteral("¥"));
  EXPECT_EQ(copy.TitleRows(), 1);
  EXPECT_EQ(copy.FooterRows(), 1);
}

// Each cell's record holds its own sides. A row appended below a wide frame does not share it,
// and loading the cells one after another must not make either take the other's.
TEST(GridDocument, LoadedCellsKeepTheirOwnSides) {
  TQelGrid grid(nullptr);
  grid.SetRows(1);
  grid.SetCols(1);
  grid.Cells(0, 0)->SetFrame(csBottom, true);
  grid.Cells(0, 0)->SetFrameWidth(csBottom, 2);
  grid.AppendRow();
  grid.Cells(1, 0)->SetBackColor(clYellow);
  ASSERT_EQ(grid.Cells(1, 0)->TopFrameWidth(), 1);
  const QByteArray saved = Saved(grid, false);
  TQelGrid copy(nullptr);
  Load(copy, saved);
  EXPECT_EQ(copy.Cells(0, 0)->BottomFrameWidth(), 2);
  EXPECT_EQ(copy.Cells(1, 0)->TopFrameWidth(), 1);
  EXPECT_EQ(Difference(Saved(copy, false), saved).toStdString(), "");
}

// The cells are read into a grid of their own and then moved over: they belong to the grid
// loaded into, with their merged areas, names and formulas, and nothing of what that grid held
// before stays.
TEST(GridDocument, LoadedCellsBelongToTheGridLoadedInto) {
  TQelGrid source(nullptr);
  source.SetRows(3);
  source.SetCols(3);
  source.MergeCells(0, 0, 0, 1);
  source.Cells(1, 0)->SetText(QStringLiteral("2"));
  source.Cells(1, 1)->SetText(QStringLiteral("=A2*3"));
  source.Cells(2, 2)->SetName(QStringLiteral("Total"));
  const QByteArray saved = Saved(source, true);
  TQelGrid copy(nullptr);
  copy.SetRows(4);
  copy.SetCols(4);
  copy.MergeCells(2, 2, 3, 3);
  copy.Cells(3, 0)->SetName(QStringLiteral("Total"));
  copy.Cells(3, 1)->SetText(QStringLiteral("=A2"));
  Load(copy, saved);
  EXPECT_EQ(Difference(Saved(copy, true), saved).toStdString(), "");
  for (int row = 0; row < copy.Rows(); ++row) {
    for (int col = 0; col < copy.Cols(); ++col) {
      if (!copy.PeekCell(row, col)) continue;
      EXPECT_EQ(copy.Cells(row, col)->Grid(), &copy) << row << "," << col;
    }
  }
  ASSERT_EQ(copy.MergeCellCount(), 1);
  EXPECT_EQ(copy.MergeCellAt(0), copy.Cells(0, 0));
  EXPECT_EQ(copy.Cells(0, 0)->Cols(), 2);
  EXPECT_EQ(copy.CellByName(QStringLiteral("total")), copy.Cells(2, 2));
  copy.Cells(1, 0)->SetText(QStringLiteral("5"));
  EXPECT_EQ(copy.Cells(1, 1)->FormulaValue().ToString(), QStringLiteral("15"));
}

// A cell with its own record keeps the texts it emptied; loading must not hand it the column's
// defaults, whether the cell or the column comes first, so the reload saves the same bytes.
TEST(GridDocument, CellsKeepTextsTheyEmptiedOverTheColumnDefaults) {
  TQelGrid grid(nullptr);
  grid.SetRows(2);
  grid.SetCols(1);
  grid.Columns(0)->SetTag(QStringLiteral("0"));
  grid.Columns(0)->SetMask(QStringLiteral("999"));
  grid.Cells(1, 0)->SetBackColor(clYellow);
  grid.Cells(1, 0)->SetTag(WideString());
  grid.Cells(1, 0)->SetMask(WideString());
  const QByteArray saved = Saved(grid, false);
  TQelGrid copy(nullptr);
  Load(copy, saved);
  EXPECT_EQ(Difference(Saved(copy, false), saved).toStdString(), "");
  EXPECT_EQ(copy.Cells(1, 0)->Tag(), WideString());
  EXPECT_EQ(copy.Cells(1, 0)->Mask(), WideString());
  EXPECT_EQ(copy.Cells(0, 0)->Tag(), QStringLiteral("0"));
}

// A column's right edge follows from the widths; a stored edge far off the page must not
// become the table's width.
TEST(GridDocument, ColumnRightEdgesFollowTheWidths) {
  TQelGrid grid(nullptr);
  grid.SetCols(2);
  const QByteArray edge = Bytes().i32(grid.GetColWidth(0)).u8(1).i32(grid.Columns(1)->RightEdge()).b;
  QByteArray saved = Saved(grid, false);
  const qsizetype at = saved.lastIndexOf(edge);
  ASSERT_GT(at, 0);
  qToLittleEndian<std::int32_t>(0x7FFFFFF0, saved.data() + at + 5);
  TQelGrid copy(nullptr);
  Load(copy, saved);
  EXPECT_EQ(copy.Columns(1)->RightEdge(), grid.Columns(1)->RightEdge());
}

// A column's default diagonal width is one a cell can hold: cells copy it into their records.
TEST(GridDocument, ColumnDiagonalWidthsFitTheCells) {
  for (int width : {-1, 0, 3, 129}) {
    SCOPED_TRACE(width);
    TQelGrid grid(nullptr);
    grid.Columns(1)->SetBiasWidth(width);
    EXPECT_EQ(grid.Columns(1)->BiasWidth(), width < 0 ? 1 : std::min(width, 3));
    grid.Cells(0, 1)->SetBackColor(clYellow);
    const QByteArray saved = Saved(grid, false);
    TQelGrid copy(nullptr);
    Load(copy, saved);
    EXPECT_EQ(copy.Cells(0, 1)->BiasWidth(), grid.Columns(1)->BiasWidth());
    EXPECT_EQ(Difference(Saved(copy, false), saved).toStdString(), "");
  }
}

// Which positions are saved. A position without a cell object is saved only when its text
// comes from elsewhere; a cell with a record of its own always, even one at the defaults.
TEST(GridDocument, ChangedCellsAreTheOnesThatCarrySomething) {
  struct Case {
    const char* name;
    std::function<void(TQelGrid&)> arrange;
    bool saved;
  } cases[] = {
      {"no cell object", [](TQelGrid&) {}, false},
      {"no cell object, texts from an event",
       [](TQelGrid& g) { g.OnGetTextEvent = [](TObject*, int, int, WideString&) {}; },
       true},
      {"cell with a text", [](TQelGrid& g) { g.Cells(1, 1)->SetText("x"); }, true},
      {"cell with its own record at the defaults",
       [](TQelGrid& g) {
         g.Cells(1, 1)->SetBackColor(clYellow);
         g.Cells(1, 1)->SetBackColor(g.Columns(1)->BackColor());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQelGrid grid(nullptr);
    c.arrange(grid);
    TCellInfo* cell = grid.PeekCell(1, 1) ? grid.Cells(1, 1) : nullptr;
    EXPECT_EQ(grid.CellChanged(cell, 1, 1), c.saved);
  }
}

// A position whose text an event gives, in a formatted column, is saved as a record of what it
// shows, and comes back as a cell that looks the same without the event.
TEST(GridDocument, PositionsWithoutCellObjectComeBackAsTheyShowed) {
  TQelGrid grid(nullptr);
  grid.SetRows(3);
  grid.SetCols(2);
  TQelColumn& column = *grid.Columns(1);
  column.SetAlignment(taRightJustify);
  column.SetBackColor(clYellow);
  column.SetCharCase(ecUpperCase);
  column.SetBarCode_Typ(bcCode128);
  column.SetVerticalTextSpace(5);
  grid.OnGetTextEvent = [](TObject*, int row, int col, WideString& text) {
    text = QStringLiteral("r%1c%2").arg(row).arg(col);
  };
  grid.Font()->SetSize(13);
  const QByteArray saved = Saved(grid, true);
  ASSERT_FALSE(grid.PeekCell(2, 1));

  TQelGrid copy(nullptr);
  Load(copy, saved);
  ASSERT_TRUE(copy.PeekCell(2, 1));
  const TCellInfo& cell = *copy.Cells(2, 1);
  EXPECT_EQ(cell.Text(), QStringLiteral("r2c1"));
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("r0c0"));
  EXPECT_EQ(cell.Alignment(), taRightJustify);
  EXPECT_EQ(cell.BackColor(), clYellow);
  EXPECT_EQ(cell.CharCase(), ecUpperCase);
  EXPECT_EQ(cell.BarCode_Typ(), bcCode128);
  EXPECT_EQ(cell.VerticalTextSpace(), 5);
  EXPECT_EQ(copy.Cells(2, 1)->Font()->Size(), 13);
  EXPECT_EQ(Difference(Saved(copy, true), saved).toStdString(), "");
}

TEST(GridDocument, WithoutDataRowsFootersFollowTheTitles) {
  FullGrid source;
  TQelGrid copy(nullptr);
  Load(copy, Saved(source.grid, false, false));
  EXPECT_EQ(copy.Rows(), 2);
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("标题 title"));
  EXPECT_EQ(copy.Cells(1, 2)->Text(), QStringLiteral("footer"));
}

// Damage done to a saved plain document: each must raise EReadError and change nothing.
struct Damage {
  const char* name;
  std::function<QByteArray(QByteArray)> apply;
};

QByteArray SetInt32(QByteArray doc, qsizetype at, std::int32_t value) {
  qToLittleEndian(value, doc.data() + at);
  return doc;
}

// An object block that holds nothing but Stream as the object's stream.
QByteArray ObjectBlock(std::int32_t Index, const QByteArray& Stream) {
  const auto size = static_cast<std::int32_t>(Stream.size());
  return Bytes().i32(Index).i32(size + 8).raw("OleD").i32(size).raw(Stream).b;
}

// Where the parts of a saved FullGrid document begin.
struct Layout {
  qsizetype header = 12, headerEnd = 0, firstBlock = 0;
};
Layout LayoutOf(const QByteArray& doc) {
  Layout l;
  l.headerEnd = l.header + qFromLittleEndian<std::int32_t>(doc.constData() + 8);
  l.firstBlock = l.headerEnd;
  return l;
}

TEST(GridDocument, DamagedDocumentsRaiseAndLeaveTheGridAsItWas) {
  FullGrid source;
  const QByteArray good = Saved(source.grid, false);
  const Layout l = LayoutOf(good);
  const qsizetype blockLength = l.firstBlock + 4;
  const std::vector<Damage> damages = {
      {"cut in the header", [&](QByteArray d) { return d.left(l.header + 20) + "Decrypt"; }},
      {"cut in the settings", [&](QByteArray d) { return d.left(l.headerEnd - 30) + "Decrypt"; }},
      {"cut in a block", [&](QByteArray d) { return d.left(l.firstBlock + 20) + "Decrypt"; }},
      {"cut inside a block's index",
       [&](QByteArray d) { return d.left(l.firstBlock + 2) + "Decrypt"; }},
      {"cut without trailer", [&](QByteArray d) { return d.left(d.size() - 30); }},
      {"header longer than the document", [&](QByteArray d) { return SetInt32(d, 8, 1 << 30); }},
      {"negative header length", [&](QByteArray d) { return SetInt32(d, 8, -5); }},
      {"negative rows", [&](QByteArray d) { return SetInt32(d, l.header, -1); }},
      {"huge rows", [&](QByteArray d) { return SetInt32(d, l.header, 0x7FFFFFFF); }},
      {"huge columns", [&](QByteArray d) { return SetInt32(d, l.header + 4, 0x7FFFFFFF); }},
      {"rows times columns too large",
       [&](QByteArray d) {
         return SetInt32(SetInt32(d, l.header, 1 << 20), l.header + 4, 1 << 10);
       }},
      {"row index outside", [&](QByteArray d) { return SetInt32(d, l.header + 8, 6); }},
      {"block longer than the rest",
       [&](QByteArray d) { return SetInt32(d, blockLength, 1 << 28); }},
      {"negative block length", [&](QByteArray d) { return SetInt32(d, blockLength, -1); }},
      {"cell index outside", [&](QByteArray d) { return SetInt32(d, l.firstBlock, 18); }},
      {"negative cell index", [&](QByteArray d) { return SetInt32(d, l.firstBlock, -1); }},
      {"cell text longer than its record",
       [&](QByteArray d) { return SetInt32(d, l.firstBlock + 12, 0x10000000); }},
      {"object data longer than its block",
       [&](QByteArray d) {
         return d.chopped(7) + Bytes().i32(0).i32(8).raw("OleD").i32(50).b + "Decrypt";
       }},
      {"object name longer than its block",
       [&](QByteArray d) {
         return d.chopped(7) +
                Bytes().i32(0).i32(21).raw("ChtD").i32(0).u8(0).i32(0).i32(0).i32(9).b + "Decrypt";
       }},
      {"object stream without signature",
       [&](QByteArray d) { return d.chopped(7) + ObjectBlock(0, OleStream(0x12345678, 1, PictureStorage())) + "Decrypt"; }},
      {"object storage longer than its stream",
       [&](QByteArray d) { return d.chopped(7) + ObjectBlock(0, OleStream(OleStreamSignature, 1, PictureStorage()).chopped(10)) + "Decrypt"; }},
      {"object storage no compound file",
       [&](QByteArray d) { return d.chopped(7) + ObjectBlock(0, OleStream(OleStreamSignature, 1, QByteArray(600, 'x'))) + "Decrypt"; }},
      {"two objects of one name",
       [&](QByteArray d) {
         const QByteArray named = Bytes().u8(0).i32(0).i32(0).ansi("Twice").b;
         QByteArray object = ObjectBlock(0, OleStream(OleStreamSignature, 1, PictureStorage())) + named;
         object = SetInt32(object, 4, static_cast<std::int32_t>(object.size() - 8));
         return d.chopped(7) + object + SetInt32(object, 0, 1) + "Decrypt";
       }},
      {"object anchored outside the table",
       [&](QByteArray d) {
         Bytes object;
         object.raw("OleD").i32(0).u8(0).i32(0).i32(0).i32(0).i32(10).i32(10).i32(6).i32(0);
         return d.chopped(7) + Bytes().i32(0).i32(static_cast<std::int32_t>(object.b.size())).b +
                object.b + "Decrypt";
       }},
      {"corrupt zlib",
       [&](QByteArray) {
         QByteArray packed = Saved(source.grid, true);
         packed[12] = static_cast<char>(packed[12] ^ 0x55);
         packed[20] = static_cast<char>(packed[20] ^ 0x55);
         return packed;
       }},
      {"compressed length lying high",
       [&](QByteArray) { return SetInt32(Saved(source.grid, true), 0, good.size() + 100); }},
      {"compressed length lying low",
       [&](QByteArray) { return SetInt32(Saved(source.grid, true), 0, good.size() - 100); }},
      {"compressed length one short",  // the plain bytes less their trailer, less one
       [&](QByteArray) { return SetInt32(Saved(source.grid, true), 0, good.size() - 7 - 1); }},
      {"compressed data cut short",
       [&](QByteArray) { return Saved(source.grid, true).chopped(7 + 20) + "Encrypt"; }},
      {"compressed length huge",
       [&](QByteArray) { return SetInt32(Saved(source.grid, true), 0, 0x7FFFFFF0); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    FullGrid target;
    target.grid.Cells(0, 1)->SetText(QStringLiteral("kept"));
    const QByteArray before = Saved(target.grid, false);
    const QByteArray bad = damage.apply(good);
    EXPECT_THROW(Load(target.grid, bad), EReadError);
    EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
  }
}

TEST(GridDocument, RefusedLoadsShowWhyAndChangeNothing) {
  FullGrid source;
  const QByteArray good = Saved(source.grid, false);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool bound;
    QString message;
  } cases[] = {
      {"not a grid document", SetInt32(good, 4, 0x47474747), false,
       QStringLiteral("无效的数据格式")},
      {"bound to records", good, true, QStringLiteral("连接数据库时不可以加载数据。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(false);
    f.grid->Cells(0, 0)->SetText(QStringLiteral("kept"));
    f.side.Bound = c.bound;
    const QByteArray before = Saved(*f.grid, false);
    MessageBoxService().Reset();
    Load(*f.grid, c.bytes);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, c.message);
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(Difference(Saved(*f.grid, false), before).toStdString(), "");
  }
}

// A grid on no form has no window to own a box: it tells why it refuses a document all the
// same, without making one, and keeps what it had. A document that names two cells alike loads
// there without a word, the later cell keeping the name.
TEST(GridDocument, GridOnNoFormLoadsWithoutAWindow) {
  SmallGrid source;
  source.grid.Cells(1, 0)->SetName(QStringLiteral("First"));
  source.grid.Cells(2, 1)->SetName(QStringLiteral("Other"));
  QByteArray twice = Saved(source.grid, false);
  const QByteArray other = QByteArray(reinterpret_cast<const char*>(u"Other"), 10);
  ASSERT_EQ(twice.count(other), 1);
  twice.replace(other, QByteArray(reinterpret_cast<const char*>(u"First"), 10));
  TQelGrid grid(nullptr);
  grid.Cells(0, 0)->SetText(QStringLiteral("kept"));
  const QByteArray before = Saved(grid, false);
  MessageBoxService().Reset();
  Load(grid, SetInt32(twice, 4, 0x47474747));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Owner, nullptr);
  EXPECT_FALSE(grid.TWinControl::HandleAllocated());
  EXPECT_EQ(Difference(Saved(grid, false), before).toStdString(), "");
  MessageBoxService().Reset();
  Load(grid, twice);
  EXPECT_EQ(MessageBoxService().Log().size(), 0u);
  EXPECT_EQ(grid.Cells(2, 1)->Name(), QStringLiteral("First"));
  EXPECT_EQ(grid.Cells(1, 0)->Name(), QString());
}

// The writer leaves out a row of the default height whatever else its record holds. Loaded,
// such a row must be a new row too: its cells save their row's set height, and a reload would
// otherwise give other bytes.
TEST(GridDocument, RowsOfTheDefaultHeightLoadAsNewRows) {
  TQelGrid grid(nullptr);
  grid.SetRows(2);
  grid.SetCols(1);
  grid.SetRowHeight(0, 30);
  grid.Cells(0, 0)->SetText(QStringLiteral("a"));
  // The first row record's displayed height, behind the shape, the row index and "RowD".
  constexpr qsizetype kFirstRowHeight = 12 + 8 + 8;
  const QByteArray doc = SetInt32(Saved(grid, false), kFirstRowHeight, grid.DefaultRowHeight());
  TQelGrid copy(nullptr);
  Load(copy, doc);
  EXPECT_EQ(copy.RowRecord(0).BaseHeight, copy.DefaultRowHeight());
  const QByteArray first = Saved(copy, false);
  TQelGrid again(nullptr);
  Load(again, first);
  EXPECT_EQ(Difference(Saved(again, false), first).toStdString(), "");
}

// A merged area makes the grid reach for every cell it covers. A saved grid stores those cells,
// and loads; the same document stripped down to the area's owner claims far more work than its
// bytes and is refused, changing nothing.
TEST(GridDocument, MergedAreasFarBeyondTheStoredCellsAreRefused) {
  constexpr int kRows = 34000;
  TQelGrid grid(nullptr);
  grid.SetRows(kRows);
  grid.SetCols(1);
  grid.Cells(0, 0)->SetText(QStringLiteral("owner"));
  grid.MergeCells(0, 0, kRows - 1, 0);
  const QByteArray whole = Saved(grid, false);
  TQelGrid copy(nullptr);
  Load(copy, whole);
  EXPECT_EQ(copy.Cells(0, 0)->Rows(), kRows);

  const Layout l = LayoutOf(whole);
  const qsizetype ownerBytes = 8 + qFromLittleEndian<std::int32_t>(whole.constData() + l.firstBlock + 4);
  const QByteArray ownerOnly = whole.left(l.firstBlock + ownerBytes) + "Decrypt";
  TQelGrid target(nullptr);
  target.Cells(0, 0)->SetText(QStringLiteral("kept"));
  const QByteArray before = Saved(target, false);
  EXPECT_THROW(Load(target, ownerOnly), EReadError);
  EXPECT_EQ(Difference(Saved(target, false), before).toStdString(), "");
}

// A compressed document is read as it inflates, a piece at a time: one of many pieces, with
// blocks across their seams and a block longer than a piece, loads whole, and damage found only
// near its end (its check value, its last bytes, one plain byte more than announced) still
// leaves the grid as it was.
TEST(GridDocument, LargeCompressedDocumentsLoadAsTheyInflate) {
  TQelGrid source(nullptr);
  source.SetRows(2000);
  source.SetCols(4);
  for (int row = 0; row < source.Rows(); ++row)
    for (int col = 0; col < source.Cols(); ++col)
      source.Cells(row, col)->SetText(QStringLiteral("货物 %1-%2").arg(row).arg(col));
  source.Cells(1000, 2)->SetText(QString(200000, QLatin1Char('x')));
  const QByteArray packed = Saved(source, true);
  const QByteArray plain = Saved(source, false);
  ASSERT_GT(plain.size(), 10 * packed.size());

  TQelGrid copy(nullptr);
  Load(copy, packed);
  EXPECT_EQ(Difference(Saved(copy, true), packed).toStdString(), "");

  const qsizetype checkValue = packed.size() - 7 - 4;
  const std::vector<Damage> damages = {
      {"check value changed",
       [&](QByteArray d) {
         d[checkValue] = static_cast<char>(d[checkValue] ^ 1);
         return d;
       }},
      {"cut in the last piece", [&](QByteArray d) { return d.chopped(7 + 40) + "Encrypt"; }},
      {"one plain byte more than announced",
       [&](QByteArray d) { return SetInt32(d, 0, static_cast<std::int32_t>(plain.size() - 7 - 1)); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    FullGrid target;
    const QByteArray before = Saved(target.grid, false);
    EXPECT_THROW(Load(target.grid, damage.apply(packed)), EReadError);
    EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
  }
}

// Where block Number of a plain document begins: its index, then its length and payload.
qsizetype BlockAt(const QByteArray& doc, int Number) {
  qsizetype at = LayoutOf(doc).firstBlock;
  for (int i = 0; i < Number; ++i) at += 8 + qFromLittleEndian<std::int32_t>(doc.constData() + at + 4);
  return at;
}

// Turning the 3-D look on frames a cell all round; the sides its owner changed afterwards are
// what the document stores, and loading must not put the look's frames back over them, nor
// when the document stores the cell twice.
TEST(GridDocument, RaisedCellsKeepTheSidesTheyWereGiven) {
  TQelGrid grid(nullptr);
  grid.SetRows(1);
  grid.SetCols(1);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetCtl3D(true);
  cell.SetFrame(csLeft, false);
  cell.SetFrame(csTop, false);
  cell.SetFrameColor(csBottom, clRed);
  cell.SetFrameWidth(csRight, 3);
  cell.SetLeftLine(false);
  cell.SetBrushStyle(bsClear);
  const QByteArray saved = Saved(grid, false);
  const qsizetype block = BlockAt(saved, 0);
  const QByteArray twice = saved.chopped(7) + saved.mid(block).chopped(7) + "Decrypt";
  for (const QByteArray& doc : {saved, twice}) {
    TQelGrid copy(nullptr);
    Load(copy, doc);
    const TCellInfo& loaded = *copy.Cells(0, 0);
    EXPECT_TRUE(loaded.Ctl3D());
    EXPECT_FALSE(loaded.LeftFrame());
    EXPECT_TRUE(loaded.RightFrame());
    EXPECT_EQ(loaded.BottomFrameColor(), clRed);
    EXPECT_EQ(loaded.RightFrameWidth(), 3);
    EXPECT_EQ(Difference(Saved(copy, false), saved).toStdString(), "");
  }
}

// A document of many thousands of cells is read ahead of the grid, part by part, on as many
// threads as the processors allow (none with one): wherever a block falls, the blocks count in
// stored order (a cell stored twice keeps its later record, an object block among the cells
// loads), and damage in any record, early or late, raises with the grid left as it was.
TEST(GridDocument, LongDocumentsLoadInStoredOrderAndRefuseDamageAnywhere) {
  TQelGrid source(nullptr);
  source.SetRows(7000);
  source.SetCols(3);
  for (int row = 0; row < source.Rows(); ++row)
    for (int col = 0; col < source.Cols(); ++col) source.Cells(row, col)->SetText(QStringLiteral("r%1c%2").arg(row).arg(col));
  const QByteArray plain = Saved(source, false).chopped(7);
  const qsizetype first = BlockAt(plain, 0);
  const qsizetype second = BlockAt(plain, 1);
  QByteArray again = plain.mid(first, second - first);
  ASSERT_TRUE(again.contains(QByteArray(reinterpret_cast<const char*>(u"r0c0"), 8)));
  again.replace(QByteArray(reinterpret_cast<const char*>(u"r0c0"), 8), QByteArray(reinterpret_cast<const char*>(u"late"), 8));
  const qsizetype middle = BlockAt(plain, 10000);
  const QByteArray object = ObjectBlock(0, OleStream(OleStreamSignature, 1, PictureStorage()));
  const QByteArray reordered = plain.left(middle) + object + plain.mid(middle) + again + "Decrypt";

  for (const int processors : {1, 2, CPU_SETSIZE}) {
    SCOPED_TRACE(processors);
    const ProcessorsLimit limit(processors);
    TQelGrid copy(nullptr);
    Load(copy, reordered);
    EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("late"));
    EXPECT_EQ(copy.Cells(6999, 2)->Text(), QStringLiteral("r6999c2"));
    EXPECT_EQ(copy.GetOleObjectCount(), 1);

    for (const int damaged : {3, 9000, 20999}) {
      SCOPED_TRACE(damaged);
      FullGrid target;
      const QByteArray before = Saved(target.grid, false);
      const QByteArray bad = SetInt32(plain, BlockAt(plain, damaged) + 12, 0x10000000) + "Decrypt";
      EXPECT_THROW(Load(target.grid, bad), EReadError);
      EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
    }
  }
}

// Memory that runs out on a thread reading the document ahead of the grid fails the load as it
// would on the grid's own thread, where it used to end the program: the load raises
// std::bad_alloc and the grid stays as it was. Every allocation of the threads the load starts
// fails; a load whose reading threads got no turn to allocate anything succeeds, and is tried
// again.
TEST(GridDocument, MemoryRunningOutWhileReadingAheadFailsTheLoad) {
  if (UsableProcessors() < 2) GTEST_SKIP() << "one processor: the grid's thread reads alone";
  TQelGrid source(nullptr);
  source.SetRows(7000);
  source.SetCols(3);
  for (int row = 0; row < source.Rows(); ++row)
    for (int col = 0; col < source.Cols(); ++col) source.Cells(row, col)->SetText(QStringLiteral("r%1c%2").arg(row).arg(col));
  const QByteArray doc = Saved(source, true);
  failedAllocations = 0;
  for (int attempt = 0; attempt < 20 && failedAllocations == 0; ++attempt) {
    FullGrid target;
    const QByteArray before = Saved(target.grid, false);
    bool failed = false;
    {
      const TNewThreadsOutOfMemory outOfMemory;
      try {
        Load(target.grid, doc);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    EXPECT_EQ(failed, failedAllocations > 0);
    if (failed) {
      EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
    }
  }
  EXPECT_GT(failedAllocations, 0);
  TQelGrid copy(nullptr);
  Load(copy, doc);
  EXPECT_EQ(copy.Cells(6999, 2)->Text(), QStringLiteral("r6999c2"));
}

// Memory that runs out while a long document loads (an address-space limit, in a child process)
// fails the load with std::bad_alloc and leaves the grid as it was, on whichever thread it ran
// out: the grid's own, or one of those reading ahead of it, which used to end the program (each
// record that failed kept its exception, and the reserve for exceptions ran out). The limit
// grows by steps from where nothing can be read to where the whole document loads, with one
// processor and with several.
TEST(GridDocument, ALoadThatRunsOutOfMemoryFailsWhicheverThreadRanOut) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's shadow memory takes any address-space limit";
  TMemoryStream doc;
  {
    TQelGrid source(nullptr);
    source.SetRows(10000);
    source.SetCols(10);
    for (int row = 0; row < source.Rows(); ++row)
      for (int col = 0; col < source.Cols(); ++col) source.Cells(row, col)->SetText(QStringLiteral("r%1c%2").arg(row).arg(col));
    source.SaveToStream(&doc, false, true);
  }
  FullGrid target;  // the child loads into its own copy
  const QByteArray before = Saved(target.grid, false);
  constexpr std::int64_t kStep = 16 << 20;
  for (const int processors : {1, 2, CPU_SETSIZE}) {
    const ProcessorsLimit limit(processors);
    bool loaded = false;
    for (std::int64_t bytes = kStep; !loaded && bytes <= (std::int64_t{4} << 30); bytes += kStep) {
      SCOPED_TRACE(::testing::Message() << processors << " processors, " << (bytes >> 20) << " MiB");
      const std::string failure = FailureUnderMemoryLimit(bytes, [&] {
        try {
          doc.SetPosition(0);
          target.grid.LoadFromStream(&doc);
        } catch (const std::bad_alloc&) {
          if (Saved(target.grid, false) != before) throw std::runtime_error("the grid changed");
          throw;
        }
      });
      loaded = failure.empty();
      if (!loaded) {
        EXPECT_EQ(failure, "std::bad_alloc");
      }
    }
    EXPECT_TRUE(loaded);
  }
}

TEST(GridDocument, BlocksOfUnknownKindsAreSkipped) {
  FullGrid source;
  QByteArray doc = Saved(source.grid, false).chopped(7);
  doc += Bytes().i32(0).i32(6).raw("Xtra").u8(1).u8(2).b;
  // An object whose block ends before its fields: they are written as the object has them.
  const QByteArray stream = OleStream(OleStreamSignature, 1, PictureStorage());
  doc += ObjectBlock(2, stream);
  TQelGrid copy(nullptr);
  Load(copy, doc + "Decrypt");
  EXPECT_EQ(copy.Cells(5, 2)->Text(), QStringLiteral("footer"));
  EXPECT_EQ(copy.GetOleObjectCount(), 1);
  const QByteArray resaved = Saved(copy, false);
  EXPECT_FALSE(resaved.contains("Xtra"));
  const QByteArray written = ObjectBlock(0, stream);
  EXPECT_TRUE(resaved.contains(SetInt32(written, 4, static_cast<std::int32_t>(written.size() - 8 + 29))));
}

// The check value that closes compressed data is verified in a document of any size, with or
// without its trailer: any of its bytes damaged, the document is refused and the grid kept.
TEST(GridDocument, ADamagedCheckValueIsRefused) {
  FullGrid source;
  const QByteArray packed = Saved(source.grid, true);
  const qsizetype checkValue = packed.size() - 7 - 4;
  for (bool trailed : {true, false}) {
    for (int byte = 0; byte < 4; ++byte) {
      SCOPED_TRACE(::testing::Message() << "trailed " << trailed << " byte " << byte);
      QByteArray bad = packed;
      bad[checkValue + byte] = static_cast<char>(bad[checkValue + byte] ^ 0x40);
      if (!trailed) bad.chop(7);
      FullGrid target;
      const QByteArray before = Saved(target.grid, false);
      EXPECT_THROW(Load(target.grid, bad), EReadError);
      EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
    }
  }
}

// A stream of 2 GiB - 1 bytes that holds Start at its start, Trailer at its end and zeros
// between, and counts the bytes read from it.
class TVastStream : public TStream {
 public:
  TVastStream(QByteArray Start, QByteArray Trailer) : start_(std::move(Start)), trailer_(std::move(Trailer)) {}
  std::int64_t Read(void* Buffer, std::int64_t Count) override {
    Count = std::clamp<std::int64_t>(Count, 0, kSize - position_);
    auto* out = static_cast<char*>(Buffer);
    for (std::int64_t i = 0; i < Count; ++i, ++position_) out[i] = ByteAt(position_);
    read += Count;
    return Count;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
    position_ = (Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : kSize) + Offset;
    return position_;
  }
  std::int64_t read = 0;

 private:
  static constexpr std::int64_t kSize = (std::int64_t{1} << 31) - 1;
  char ByteAt(std::int64_t At) const {
    if (At < start_.size()) return start_[qsizetype(At)];
    const std::int64_t fromEnd = kSize - At;
    return fromEnd <= trailer_.size() ? trailer_[qsizetype(trailer_.size() - fromEnd)] : '\0';
  }
  QByteArray start_, trailer_;
  std::int64_t position_ = 0;
};

// A document of 2 GiB is told from its first bytes and its trailer, before the rest is read:
// no document magic, a compressed length far too short for the stored bytes, compressed data
// that is no such thing, a version that cannot be read. Each is refused as a whole document
// would be, having read no more than a small piece.
TEST(GridDocument, VastDocumentsAreRefusedFromTheirHeaderBeforeTheWholeIsRead) {
  FullGrid source;
  const QByteArray plain = Saved(source.grid, false);
  const QByteArray packed = Saved(source.grid, true);
  struct Case {
    const char* name;
    QByteArray start, trailer;
    const char* message;  // the start of the error's, or nothing for the message box
  } cases[] = {
      {"not a grid document", SetInt32(plain, 4, 0x47474747), "Decrypt", nullptr},
      {"compressed length too short", packed.chopped(7), "Encrypt",
       "Damaged grid document: a compressed length of"},
      {"no compressed data", Bytes().i32(1800000000).raw("not zlib").b, "Encrypt",
       "Damaged grid document: its compressed data"},
      {"untrailed, no compressed data", Bytes().i32(1800000000).raw("not zlib").b, "",
       "Damaged grid document: its compressed data"},
      {"version too new", SetInt32(plain, 0, 99), "Decrypt",
       "Grid documents of version 99 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FullGrid target;
    const QByteArray before = Saved(target.grid, false);
    MessageBoxService().Reset();
    TVastStream vast(c.start, c.trailer);
    if (c.message) {
      try {
        target.grid.LoadFromStream(&vast);
        ADD_FAILURE() << "loaded";
      } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.what();
      }
    } else {
      target.grid.LoadFromStream(&vast);
      EXPECT_EQ(MessageBoxService().Log().size(), 1u);
    }
    EXPECT_LE(vast.read, 1 << 20);
    EXPECT_EQ(Difference(Saved(target.grid, false), before).toStdString(), "");
  }
}

// A folder is no document: loading one raises with the system's reason, where a missing file
// is passed over.
TEST(GridDocument, LoadingAFolderRaisesWhy) {
  QTemporaryDir dir;
  FullGrid target;
  try {
    target.grid.LoadFromFile(dir.path());
    ADD_FAILURE() << "a folder loaded";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(dir.path(), QString::fromLocal8Bit(std::strerror(EISDIR))));
  }
  EXPECT_EQ(target.grid.Cells(5, 2)->Text(), QStringLiteral("footer"));
}

// A document saved before a save that is to fail: the failed save must leave its bytes, and
// nothing beside them.
struct SavedDocument {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("grid.qld"));
  QByteArray old;
  explicit SavedDocument(TQelGrid& Grid) {
    Grid.SaveToFile(path, true);
    old = Bytes();
  }
  QByteArray Bytes() const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void ExpectKept() const {
    EXPECT_EQ(Bytes(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("grid.qld")});
  }
};

TEST(GridDocument, FailingSaveToFileKeepsTheOldFile) {
  FullGrid source;
  const SavedDocument saved(source.grid);
  const QString& path = saved.path;
  source.grid.OnSaveProgress = [](TObject*, int, int Pos) {
    if (Pos == 5) throw EWriteError(QStringLiteral("disk full"));
  };
  EXPECT_THROW(source.grid.SaveToFile(path, true), EWriteError);
  saved.ExpectKept();

  TQelGrid copy(nullptr);
  copy.LoadFromFile(path);
  EXPECT_EQ(copy.Cells(5, 2)->Text(), QStringLiteral("footer"));
  copy.LoadFromFile(saved.dir.filePath(QStringLiteral("missing.qld")));
  EXPECT_EQ(copy.Rows(), 6);
}

// A save onto a disk that fills up (a file-size limit in a child process) is raised naming
// the document and the system's reason, and the old document stays as it was.
TEST(GridDocument, SaveOntoAFullDiskSaysWhichFileAndWhy) {
  FullGrid source;
  const SavedDocument saved(source.grid);
  const QString& path = saved.path;
  // Text that packs poorly, so that the new document outgrows the old one.
  std::mt19937 random(5);
  QString noise;
  for (int i = 0; i < 60000; ++i) noise += QChar(u'a' + static_cast<char16_t>(random() % 26));
  source.grid.Cells(3, 1)->SetText(noise);
  const std::string failure = qel::testing::FailureUnderFileSizeLimit(saved.old.size(), [&] {
    source.grid.SaveToFile(path, true);
  });
  EXPECT_EQ(QString::fromStdString(failure), QStringLiteral("Cannot write file \"%1\". %2")
                                                 .arg(path, QString::fromLocal8Bit(std::strerror(EFBIG))));
  saved.ExpectKept();
}

// A save that runs out of memory (an address-space limit in a child process) is raised naming
// the document and why, as a full disk is, and the old document stays as it was.
TEST(GridDocument, SaveOutOfMemorySaysWhichFileAndWhy) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's shadow memory takes any address-space limit";
  FullGrid source;
  const SavedDocument saved(source.grid);
  // Text that packs poorly, more of it than the memory left to the save.
  std::mt19937 random(11);
  TQelGrid noisy(nullptr);
  noisy.SetRows(4);
  noisy.SetCols(1);
  for (int row = 0; row < noisy.Rows(); ++row) {
    QString noise(1 << 20, Qt::Uninitialized);
    for (QChar& c : noise) c = QChar(u'a' + static_cast<char16_t>(random() % 26));
    noisy.Cells(row, 0)->SetText(noise);
  }
  const std::string failure = FailureUnderMemoryLimit(4 << 20, [&] { noisy.SaveToFile(saved.path, true); });
  EXPECT_EQ(failure, QStringLiteral("Cannot write file \"%1\". Out of memory").arg(saved.path).toStdString());
  saved.ExpectKept();
}

}  // namespace
}  // namespace qel::testing

// Allocates as usual, but for the threads that TNewThreadsOutOfMemory makes run out of memory.
bool qel::testing::AllocationGiven(std::size_t) { return !qel::testing::AllocationFailsOnThisThread(); }
