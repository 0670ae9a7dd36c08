#pragma once
// The grid document (".qld") in memory: the plain bytes of a stored grid taken apart into its
// shape, row images, column records, grid settings and blocks, every count, length and index
// checked against the data. A grid is filled from a document only once the whole of it has
// been read, and a grid is saved by building its document and writing it out.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/ParallelDeflate.h"
#include "foundation/QelZLib.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"

namespace qel {

class TRecordReader;
class TRecordWriter;

// A font as the settings store it: name, size, charset, colour and the four style bytes.
struct TStoredFont {
  WideString Name;
  std::int32_t Size = 0;
  std::uint8_t Charset = 0;
  std::int32_t Color = 0;
  std::uint8_t Styles[4] = {};  // bold, italic, underline, strike-out
};

// The grid settings that close the header, in their stored order.
struct TGridSettings {
  // Field numbers in stored order, counted from 1; a header that ends early holds the fields
  // before the first one it could not hold whole.
  enum Field : int {
    fGridType = 1,
    fColor,
    fCtl3D,
    fFixRowCount,
    fFixColCount,
    fLeftMargin,
    fTopMargin,
    fRightMargin,
    fBottomMargin,
    fBackColor,
    fLineColor,
    fBorderStyle,
    fLeftSpace,
    fTopSpace,
    fRightSpace,
    fBottomSpace,
    fShadowColor,
    fResizeColOnRow,
    fResizeRowOnCol,
    fOptions,
    fColumnTitles,
    fColumnTitleAlign,
    fColumnTitleFont,
    fSortBeginRow,
    fSortEndRow,
    fShowHint,
    fFont,
    fFooterRows,
    fTitleRows,
    fSortingColIndex,
    fSortingColASC,
    fReservedText1,
    fReservedText2,
    fReservedByte1,
    fDefaultRowHeight,
    fDefaultColWidth,
    fRTFLineSpace,
    fShowGroupFooter,
    fShowPagesLine,
    fAutoShowBlobField,
    fBackGround,
    fReservedText3,
    fReservedText4,
    fReservedByte2,
    fKeepColumnCaptions,
    fIncludeHiddenData,
    fGrouped,
    fGroupBeginRow,
    fGroupEndRow,
    fCurrencySymbol,
    fCurrencyCellWidth,
    fCurrencyDigits,
    fCurrencyDecimalSeparatorColor,
    fCurrencyThousandSeparatorColor,
    fTitleColor,
    fTitleHeight,
    fTitleWidth,
    fCurrencySeparatorColor,
    fTileBackGround,
    fFocusColor,
    fLockBackGround,
    fHorzScrollTracking,
    fVertScrollTracking,
    fMoveDirEnter,
    fTitleLineColor,
    fUnitType,
    fPhyLeftMargin,
    fPhyRightMargin,
    fPhyTopMargin,
    fPhyBottomMargin,
    fViewScale,
  };

  std::uint8_t GridType = 0;
  std::int32_t Color = 0;
  bool Ctl3D = false;
  std::int32_t FixRowCount = 0, FixColCount = 0;
  std::int32_t LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  std::int32_t BackColor = 0, LineColor = 0;
  std::uint8_t BorderStyle = 0;
  std::int32_t LeftSpace = 0, TopSpace = 0, RightSpace = 0, BottomSpace = 0;
  std::int32_t ShadowColor = 0, ResizeColOnRow = 0, ResizeRowOnCol = 0;
  std::uint32_t Options = 0;
  WideString ColumnTitles;
  std::uint8_t ColumnTitleAlign = 0;
  TStoredFont ColumnTitleFont;
  std::int32_t SortBeginRow = 0, SortEndRow = 0;
  bool ShowHint = false;
  TStoredFont Font;
  std::int32_t FooterRows = 0, TitleRows = 0, SortingColIndex = -1;
  bool SortingColASC = true;
  std::int32_t DefaultRowHeight = 0, DefaultColWidth = 0;
  double RTFLineSpace = 0;
  bool ShowGroupFooter = false, ShowPagesLine = false, AutoShowBlobField = false;
  QByteArray BackGround;
  bool KeepColumnCaptions = true, IncludeHiddenData = false, Grouped = false;
  std::int32_t GroupBeginRow = 0, GroupEndRow = 0;
  WideString CurrencySymbol;
  std::int32_t CurrencyCellWidth = 0, CurrencyDigits = 0;
  std::int32_t CurrencyDecimalSeparatorColor = 0, CurrencyThousandSeparatorColor = 0;
  std::int32_t TitleColor = 0, TitleHeight = 0, TitleWidth = 0, CurrencySeparatorColor = 0;
  bool TileBackGround = false;
  std::int32_t FocusColor = 0;
  bool LockBackGround = false, HorzScrollTracking = false, VertScrollTracking = false;
  std::uint8_t MoveDirEnter = 0;
  std::int32_t TitleLineColor = 0;
  std::uint8_t UnitType = 0;
  double PhyLeftMargin = 0, PhyRightMargin = 0, PhyTopMargin = 0, PhyBottomMargin = 0;
  std::int32_t ViewScale = 100;

  // False when the document's physical margins are not its own (before version 12): they
  // follow the pixel margins.
  bool PhyMarginsStored = true;

  // How many fields, from the first, the header held whole.
  int FieldsRead = 0;
  bool Has(Field F) const { return F <= FieldsRead; }

  void Write(TRecordWriter& Out) const;
  // Reads fields until the header ends, by the rules of the reader's document version; a
  // value out of its range raises EReadError.
  void Read(TRecordReader& In);

 private:
  template <typename Self, typename Visit>
  static void Fields(Self& S, Visit&& V);
  // Gives the settings of an older document what its version left out or meant otherwise.
  void BringUpToDate(int Version);
};

// One row the document carries: its index and its 64-byte image (an older, shorter image
// completed).
struct TDocumentRow {
  static constexpr int ImageBytes = 64;
  std::int32_t Index = 0;
  QByteArray Image;
};

// A column of a document before version 5, which stores only its sizes.
struct TDocumentColumn {
  static constexpr int ImageBytes = 16;
  std::int32_t Width = 0, BaseWidth = 0;
  bool Visible = true;
};

// A block after the header: its index and its payload, whose first four bytes are its tag. The
// payload is a view of the document's bytes, valid while the block is handed on.
struct TDocumentBlock {
  std::int32_t Index = 0;
  QByteArrayView Payload;
  bool HasTag(const char* Tag) const {
    return Payload.size() >= 4 && std::memcmp(Payload.data(), Tag, 4) == 0;
  }
  bool IsCell() const { return HasTag("Cell") || HasTag("Cel_"); }
};

// Takes the plain bytes of a document as they are written and gives its stored form: the plain
// bytes and "Decrypt", or int32 N, the zlib stream of the N plain bytes (highest level, header
// 78 DA) and "Encrypt". Compressed, the plain bytes are deflated as they come, a chunk at a time
// on every core, instead of being held whole.
class TDocumentPacker : public TStream {
 public:
  explicit TDocumentPacker(bool Compress);
  ~TDocumentPacker() override;

  // Reads nothing: the packer only takes bytes.
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  // Only Seek(0, soCurrent), answering the plain bytes taken so far.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // The stored form of what was written; raises EWriteError for more plain bytes than N can
  // count. Nothing may be written afterwards.
  QByteArray Finish();

 private:
  TMemoryStream stored_;
  std::unique_ptr<TParallelDeflate> deflater_;
  std::int64_t taken_ = 0;
};

// The plain bytes of a stored document, read front to back. The compressed form is inflated as
// it is read, a window at a time, so that a large document is never held inflated whole; it must
// give exactly the N bytes it announces, which the reads and CheckEnd make sure of.
class TPlainDocumentStream : public TStream {
 public:
  // Recognises the form by the trailer (or, without one, by the first int32). Stored must
  // outlive the stream; a form that cannot be one raises EReadError.
  explicit TPlainDocumentStream(QByteArrayView Stored);
  ~TPlainDocumentStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  // Forward only: the position, a move ahead, or the end.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return size_; }

  // The next Count bytes, valid until the next read; EReadError naming What when they are not
  // there.
  QByteArrayView Take(std::int32_t Count, const QString& What);
  // The next int32; EReadError naming What when the bytes end inside it.
  std::int32_t TakeInt32(const QString& What);
  std::int64_t Left() const { return size_ - position_; }
  // Raises EReadError unless the compressed data ends exactly behind the plain bytes read.
  void CheckEnd();

 private:
  void Inflate(std::int64_t Count);
  void Refill();

  std::unique_ptr<TStream> packed_;
  std::unique_ptr<TDecompressionStream> inflater_;
  QByteArray window_;
  // The bytes read ahead and not yet taken: the whole plain form, or what is left of the window.
  QByteArrayView ahead_;
  // A Take longer than what is ahead is gathered here.
  QByteArray spill_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  std::int64_t inflated_ = 0;
  bool ended_ = false;
};

class TGridDocument {
 public:
  static constexpr std::int32_t CurrentVersion = 15;
  static constexpr std::int32_t FirstVersion = 1;
  // Where the layout changed: the header got its length and the grid settings (4); rows got
  // an index and a tag, columns their own records (5); rows their grouping fields and
  // physical heights, and cell fonts stopped naming the old system font (6); physical sizes
  // became values of their own (12).
  static constexpr std::int32_t HeaderVersion = 4;
  static constexpr std::int32_t ColumnRecordVersion = 5;
  static constexpr std::int32_t RowImageVersion = 6;
  static constexpr std::int32_t PhysicalSizeVersion = 12;
  // The most rows a document may carry. Rows are few bytes each in a document but a row
  // record each in the grid, so the count is bounded before anything is allocated.
  static constexpr std::int32_t MaxRows = 1 << 22;
  // The page's coordinates are ints: the rows' and the columns' extents, the margins, spaces
  // and title sizes, and the view scale are bounded so that no sum of them can overflow.
  static constexpr std::int64_t MaxExtent = 1 << 30;
  static constexpr std::int32_t MaxMeasure = 1 << 20;
  static constexpr std::int32_t MaxViewScale = 10000;

  std::int32_t Version = CurrentVersion;
  std::int32_t Rows = 0, Cols = 0;
  std::vector<TDocumentRow> RowImages;
  // Each column's record as stored: int32 length, then the record.
  std::vector<QByteArray> ColumnRecords;
  // Before version 5, each column's sizes instead of its record.
  std::vector<TDocumentColumn> ColumnSizes;
  TGridSettings Settings;

  // The plain document up to its blocks: version, magic and header.
  void WriteHead(TStream* Out) const;
  // One block behind the head: its index, then its payload as int32 length and bytes.
  static void WriteBlock(TStream* Out, std::int32_t Index, const void* Payload, std::int64_t Size);
  // Whether Stored holds a grid document: its plain bytes start with a version and the magic
  // "QELG". Reads only Stored's first bytes and its trailer, so that whatever is no document,
  // or is longer than its compressed length allows, is told before the whole is read. Raises
  // EReadError for a damaged form or a version that cannot be read.
  static bool IsDocument(TStream& Stored);
  // Reads the version, magic and header of a plain document of any version from the first to
  // the current one, leaving Plain at the first block. Anything malformed raises EReadError
  // naming the fault.
  static TGridDocument ReadHead(TPlainDocumentStream& Plain);
  // Reads the next of the blocks behind the head, in stored order (print settings, cells,
  // embedded objects), into Block, valid until the next read; false after the last, once the
  // document is checked to end with it.
  bool ReadBlock(TPlainDocumentStream& Plain, TDocumentBlock& Block) const;

 private:
  void ParseHeader(TRecordReader& In);
  void ParseShape(TRecordReader& In);
  void ParseRows(TRecordReader& In);
  void ParseColumns(TRecordReader& In);
  // The layouts of older documents: every row and column as 16 bytes of sizes (before
  // version 5), and row images shorter than the current one.
  void ParseRowSizes(TRecordReader& In);
  void ParseColumnSizes(TRecordReader& In);
  int RowImageBytes() const;
  QByteArray CompleteRowImage(const QByteArray& Stored) const;
  void CheckBlock(const TDocumentBlock& Block) const;
  void CheckObjectBlock(const TDocumentBlock& Block) const;
};

}  // namespace qel
