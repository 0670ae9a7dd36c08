/*
 * Turns a grid document into bytes and back: version and magic, a header with shape, row images,
 * column records and settings, then blocks of index, length and payload. The stored form is plain
 * or deflated, which LayoutOf tells from the last seven bytes or else the first int32. A writer
 * sends WriteHead, then WriteBlock for each block, through a TDocumentPacker and calls its Finish
 * last. A reader moves a TPlainDocumentStream forward only: ReadHead first, since its Rows and
 * Cols bound the later checks, then ReadBlock until it answers false. Lengths are checked against
 * the bytes left before they are used, and bad ones throw through Damaged.
 */
#include "grid/documents/GridDocument.h"

#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/QelObjList.h"
#include "foundation/QelZLib.h"
#include "grid/documents/DocumentReading.h"
#include "grid/documents/QelChart.h"
#include "grid/model/CellStream.h"
#include "grid/model/CurrencyFormat.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {

namespace docread {

// It never returns, so code behind a call can rely on the condition that was just tested.
[[noreturn]] void Damaged(const QString& Fault) {
  throw EReadError(QStringLiteral("Damaged grid document: %1").arg(Fault));
}

namespace {

// Runs before any allocation or skip, so a length taken from the document is neither negative nor
// larger than what the reader has left.
void CheckCount(TRecordReader& In, std::int32_t Count, const QString& What) {
  if (Count < 0 || Count > In.Left())
    Damaged(QStringLiteral("%1 of %2 bytes with %3 left").arg(What).arg(Count).arg(In.Left()));
}

}  // namespace

// CheckCount has already shown that the bytes are there, which is why the result of TryBytes is
// not looked at.
QByteArray TakeExactly(TRecordReader& In, std::int32_t Count, const QString& What) {
  CheckCount(In, Count, What);
  QByteArray bytes;
  In.TryBytes(Count, bytes);
  return bytes;
}

// Whole must be the bytes In's stream reads, from its position 0, because the stream position
// serves as the offset into it. The result points into Whole and lasts no longer than those bytes.
QByteArrayView TakeView(TRecordReader& In, QByteArrayView Whole, std::int32_t Count,
                        const QString& What) {
  CheckCount(In, Count, What);
  const std::int64_t at = In.Stream()->Position();
  In.Skip(Count);
  return Whole.sliced(at, Count);
}

std::int32_t TakeInt32(TRecordReader& In, const QString& What) {
  std::int32_t value;
  if (!In.TryInt32(value)) Damaged(QStringLiteral("it ends inside %1").arg(What));
  return value;
}

namespace {

// One value for the process, not one per thread, created at first use.
QString& LoadingFolder() {
  static QString folder;
  return folder;
}

}  // namespace

const QString& DocumentFolder() { return LoadingFolder(); }

// The scope swaps in the folder of DocumentFile and remembers the one before. Loading /a/x sets
// /a; a nested load of /a/b/y sets /a/b, and its end brings /a back.
TDocumentFolderScope::TDocumentFolderScope(const QString& DocumentFile)
    : outer_(std::exchange(LoadingFolder(), QFileInfo(DocumentFile).absolutePath())) {}

// Nested scopes must end in reverse order of their start, or an outer folder comes back too early.
TDocumentFolderScope::~TDocumentFolderScope() { LoadingFolder() = outer_; }

}  // namespace docread

using namespace docread;

namespace {

// Four stored characters and a terminator. It follows the int32 version, so it lies in bytes 4 to
// 7 of the plain document, where IsDocument compares it.
constexpr char kMagic[5] = "QELG";
constexpr char kRowTag[5] = "RowD";
// Despite the words, the trailers tell a plain document (this one) from a deflated one (the next).
constexpr char kPlainTrailer[] = "Decrypt";
constexpr char kPackedTrailer[] = "Encrypt";
// Both trailers have this length without their terminators; the writing and the reading side count
// on it.
constexpr int kTrailerBytes = 7;
// The least a column record takes in the header: its length and its tag.
constexpr int kLeastColumnRecord = 8;
// Without a trailer, a first int32 above this is the length of a compressed document.
constexpr std::int32_t kLastUntrailedPlainVersion = 10;

// ---------------------------------------------------------------------------------------------
// Field kinds of the settings. Reserved fields are written empty and read past.

struct TReservedText {};
struct TReservedByte {};
// It holds a reference so that one entry in Fields gives Put the const bits and Take a place to
// store them. Being a type of its own, it selects the overloads that handle the byte count in
// front of the bits.
template <typename Bits>
struct TOptionSet {
  Bits& Set;
};

void Put(TRecordWriter& Out, std::uint8_t V) { Out.Byte(V); }
void Put(TRecordWriter& Out, bool V) { Out.Boolean(V); }
void Put(TRecordWriter& Out, std::int32_t V) { Out.Int32(V); }
void Put(TRecordWriter& Out, double V) { Out.Double(V); }
void Put(TRecordWriter& Out, const WideString& V) { Out.Text(V); }
void Put(TRecordWriter& Out, const QByteArray& V) { Out.Blob(V); }
void Put(TRecordWriter& Out, TReservedText) { Out.Text({}); }
void Put(TRecordWriter& Out, TReservedByte) { Out.Byte(0); }
void Put(TRecordWriter& Out, TOptionSet<const std::uint32_t> V) {
  Out.Int32(4);
  Out.Int32(static_cast<std::int32_t>(V.Set));
}
// The order and widths here must match the Take for TStoredFont; the styles go out as four raw
// bytes without a length.
void Put(TRecordWriter& Out, const TStoredFont& V) {
  Out.Text(V.Name);
  Out.Int32(V.Size);
  Out.Byte(V.Charset);
  Out.Int32(V.Color);
  Out.Bytes(V.Styles, 4);
}

// A false from any Take makes TGridSettings::Read stop taking fields; it does not refuse the
// document.
bool Take(TRecordReader& In, std::uint8_t& V) { return In.TryByte(V); }
bool Take(TRecordReader& In, bool& V) { return In.TryBoolean(V); }
bool Take(TRecordReader& In, std::int32_t& V) { return In.TryInt32(V); }
bool Take(TRecordReader& In, double& V) { return In.TryDouble(V); }
bool Take(TRecordReader& In, WideString& V) { return In.TryText(V); }
bool Take(TRecordReader& In, QByteArray& V) { return In.TryBlob(V); }
// The text has to be consumed although it is dropped, or the next field would start in the wrong
// place.
bool Take(TRecordReader& In, TReservedText) {
  WideString ignored;
  return In.TryText(ignored);
}
bool Take(TRecordReader& In, TReservedByte) {
  std::uint8_t ignored;
  return In.TryByte(ignored);
}
// Before version 7 the option set is two bytes, the first sixteen options.
constexpr int kFourByteOptionsVersion = 7;

bool Take(TRecordReader& In, TOptionSet<std::uint32_t> V) {
  if (In.Version() < kFourByteOptionsVersion) {
    std::int16_t bits;
    if (!In.TryInt16(bits)) return false;
    // Going through uint16 keeps the sign bit from spreading: stored bits 0x8000 become
    // 0x00008000, not 0xFFFF8000. The upper sixteen options end up clear.
    V.Set = static_cast<std::uint16_t>(bits);
    return true;
  }
  std::int32_t count;
  if (!In.TryInt32(count)) return false;
  // The count is fixed at 4 by Put; another one means that the fields behind it cannot be located
  // either.
  if (count != 4) Damaged(QStringLiteral("an option set of %1 bytes").arg(count));
  std::int32_t bits;
  if (!In.TryInt32(bits)) return false;
  V.Set = static_cast<std::uint32_t>(bits);
  return true;
}
bool Take(TRecordReader& In, TStoredFont& V) {
  // Read into a local first, so a font cut short leaves V as it was.
  TStoredFont read;
  QByteArray styles;
  if (!In.TryText(read.Name) || !In.TryInt32(read.Size) || !In.TryByte(read.Charset) ||
      !In.TryInt32(read.Color) || !In.TryBytes(4, styles))
    return false;
  for (int i = 0; i < 4; ++i) read.Styles[i] = static_cast<std::uint8_t>(styles[i]);
  V = read;
  return true;
}

// Valid values run from 0 to Count - 1: with a Count of 3, a stored 2 passes and a 3 is refused.
void CheckOrdinal(std::uint8_t Value, int Count, const char* Name) {
  if (Value >= Count) Damaged(QStringLiteral("%1 of %2").arg(QLatin1String(Name)).arg(Value));
}

// The caller makes sure that four bytes follow At; they need not be aligned.
std::int32_t Int32At(QByteArrayView Bytes, qsizetype At) {
  return qFromLittleEndian<std::int32_t>(Bytes.constData() + At);
}

// The length goes in front of the bytes, the form in which ReadHead takes the header back.
void WriteBlockBody(TRecordWriter& Out, const void* Payload, std::int64_t Size) {
  Out.Int32(static_cast<std::int32_t>(Size));
  Out.Bytes(Payload, Size);
}

// Deflate cannot pack more than this many bytes into one: a count beyond it for the packed
// bytes at hand is a lie, and refused before anything is read for it.
constexpr std::int64_t kMostInflation = 1032;
// How much of a compressed document is inflated at a time: enough to keep zlib's calls few,
// small enough to stay in the processor's cache while the records are taken from it.
constexpr std::int64_t kInflateWindow = 1 << 18;
// The most packed bytes N plain bytes may take: deflate's stored blocks, a sync flush for each
// piece a writer deflates apart and the stream's frame cost far less than a quarter more.
std::int64_t MostDeflated(std::int64_t Plain) { return Plain + Plain / 4 + (1 << 16); }
// How much of a stored document is read to recognise it before the rest.
constexpr std::int64_t kRecognisedBytes = 1 << 16;

// Where the parts of a stored document lie, told by its trailer or, without one, by its first
// int32. Start holds the document's first bytes (at least four, when it has that many), Trailer
// its last ones, Size its length.
struct TStoredLayout {
  bool Packed = false;
  // The plain bytes: the stored ones before the trailer, or as many as the packed ones give.
  std::int64_t PlainSize = 0;
  // The packed bytes behind the compressed length, before the trailer.
  std::int64_t PackedSize = 0;
};

// A trailer decides alone; the first int32 is consulted only without one. For a packed document
// that int32 is the plain length, for a plain one the version.
TStoredLayout LayoutOf(QByteArrayView Start, QByteArrayView Trailer, std::int64_t Size) {
  const bool trailed = Trailer == kPlainTrailer || Trailer == kPackedTrailer;
  const std::int64_t body = Size - (trailed ? kTrailerBytes : 0);
  TStoredLayout layout;
  layout.Packed = Trailer == kPackedTrailer;
  if (!trailed) {
    // Int32At below reads four bytes, so a shorter body has to be refused first.
    if (body < 4) Damaged(QStringLiteral("it holds only %1 bytes").arg(body));
    // A first int32 of 9 is taken as a plain document of version 9, one of 5000 as a packed
    // document of 5000 plain bytes.
    layout.Packed = Int32At(Start, 0) > kLastUntrailedPlainVersion;
  }
  if (!layout.Packed) {
    layout.PlainSize = body;
    return layout;
  }
  if (body < 4) Damaged(QStringLiteral("it ends before its compressed length"));
  layout.PlainSize = Int32At(Start, 0);
  layout.PackedSize = body - 4;
  // The announced length must be plausible in both directions. Ten packed bytes can announce at
  // most 10320 plain ones, and 1000 plain bytes may take at most 1000 + 250 + 65536 = 66786 packed
  // ones.
  if (layout.PlainSize < 0 || layout.PlainSize > kMostInflation * layout.PackedSize ||
      layout.PackedSize > MostDeflated(layout.PlainSize))
    Damaged(QStringLiteral("a compressed length of %1 for %2 bytes")
                .arg(layout.PlainSize)
                .arg(layout.PackedSize));
  return layout;
}

// Fewer than seven stored bytes are returned whole; they then match neither trailer.
QByteArrayView TrailerOf(QByteArrayView Stored) {
  return Stored.last(std::min<qsizetype>(kTrailerBytes, Stored.size()));
}

// The range must lie inside the stream. The stream's position is moved and not put back.
QByteArray ReadAt(TStream& Stream, std::int64_t Position, std::int64_t Count) {
  QByteArray bytes(static_cast<qsizetype>(Count), Qt::Uninitialized);
  Stream.SetPosition(Position);
  Stream.ReadBuffer(bytes.data(), Count);
  return bytes;
}

// The first Count plain bytes of a packed document whose first packed bytes are Packed.
QByteArray FirstInflated(QByteArrayView Packed, std::int64_t Count) {
  TByteViewStream source(Packed);
  // Declared after source because it reads through a pointer to it and so must be destroyed first.
  TDecompressionStream inflater(&source);
  QByteArray plain(static_cast<qsizetype>(Count), Qt::Uninitialized);
  try {
    // The data may end early; the result is then shorter than Count, and the caller has to look at
    // its size.
    plain.resize(static_cast<qsizetype>(inflater.ReadUpTo(plain.data(), Count)));
  } catch (const EDecompressionError& e) {
    Damaged(QStringLiteral("its compressed data does not start as such (%1)").arg(e.Message()));
  }
  return plain;
}

// An unsupported version is reported in words of its own, not as damage, though with the same
// exception class.
void CheckVersion(std::int32_t Version) {
  if (Version < TGridDocument::FirstVersion || Version > TGridDocument::CurrentVersion)
    throw EReadError(QStringLiteral("Grid documents of version %1 cannot be read").arg(Version));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

template <typename Self, typename Visit>
void TGridSettings::Fields(Self& S, Visit&& V) {
  // The comma operators call V strictly from left to right, and this order is the stored format
  // for both Write and Read. Moving or inserting an entry would shift every field behind it in
  // stored documents. Reserved entries count as fields in FieldsRead too.
  V(S.GridType), V(S.Color), V(S.Ctl3D), V(S.FixRowCount), V(S.FixColCount), V(S.LeftMargin),
      V(S.TopMargin), V(S.RightMargin), V(S.BottomMargin), V(S.BackColor), V(S.LineColor),
      V(S.BorderStyle), V(S.LeftSpace), V(S.TopSpace), V(S.RightSpace), V(S.BottomSpace),
      V(S.ShadowColor), V(S.ResizeColOnRow), V(S.ResizeRowOnCol),
      V(TOptionSet<std::remove_reference_t<decltype((S.Options))>>{S.Options}), V(S.ColumnTitles),
      V(S.ColumnTitleAlign), V(S.ColumnTitleFont), V(S.SortBeginRow), V(S.SortEndRow),
      V(S.ShowHint), V(S.Font), V(S.FooterRows), V(S.TitleRows), V(S.SortingColIndex),
      V(S.SortingColASC), V(TReservedText{}), V(TReservedText{}), V(TReservedByte{}),
      V(S.DefaultRowHeight), V(S.DefaultColWidth), V(S.RTFLineSpace), V(S.ShowGroupFooter),
      V(S.ShowPagesLine), V(S.AutoShowBlobField), V(S.BackGround), V(TReservedText{}),
      V(TReservedText{}), V(TReservedByte{}), V(S.KeepColumnCaptions), V(S.IncludeHiddenData),
      V(S.Grouped), V(S.GroupBeginRow), V(S.GroupEndRow), V(S.CurrencySymbol),
      V(S.CurrencyCellWidth), V(S.CurrencyDigits), V(S.CurrencyDecimalSeparatorColor),
      V(S.CurrencyThousandSeparatorColor), V(S.TitleColor), V(S.TitleHeight), V(S.TitleWidth),
      V(S.CurrencySeparatorColor), V(S.TileBackGround), V(S.FocusColor), V(S.LockBackGround),
      V(S.HorzScrollTracking), V(S.VertScrollTracking), V(S.MoveDirEnter), V(S.TitleLineColor),
      V(S.UnitType), V(S.PhyLeftMargin), V(S.PhyRightMargin), V(S.PhyTopMargin),
      V(S.PhyBottomMargin), V(S.ViewScale);
}

void TGridSettings::Write(TRecordWriter& Out) const {
  Fields(*this, [&Out](const auto& Value) { Put(Out, Value); });
}

void TGridSettings::Read(TRecordReader& In) {
  // After the first field that cannot be taken, whole stays false and the remaining fields keep
  // the values they had. Settings that end after three fields leave FieldsRead at 3, with
  // GridType, Color and Ctl3D read.
  bool whole = true;
  int read = 0;
  auto take = [&](auto&& Value) {
    if (whole && (whole = Take(In, Value))) ++read;
  };
  Fields(*this, take);
  FieldsRead = read;
  // Settings that end before this field count as keeping their captions.
  if (!Has(fKeepColumnCaptions)) KeepColumnCaptions = true;
  // The old system font stands for Arial, whatever the version.
  if (Has(fFont) && Font.Name == QStringLiteral("MS Sans Serif")) Font.Name = QStringLiteral("Arial");
  // A longer symbol, stored before the grid's symbol was bounded, is cut to what the grid keeps.
  CurrencySymbol = KeptCurrencySymbol(CurrencySymbol);
  // Runs before the range checks, so they also cover whatever it sets.
  if (In.Version() < TGridDocument::CurrentVersion) BringUpToDate(In.Version());
  CheckOrdinal(GridType, 3, "a grid type");
  CheckOrdinal(BorderStyle, 2, "a border style");
  CheckOrdinal(ColumnTitleAlign, 3, "a column title alignment");
  CheckOrdinal(MoveDirEnter, 5, "an Enter direction");
  CheckOrdinal(UnitType, 3, "a unit");
  // Any eight bytes read as a double, so NaN and the infinities can turn up here and are refused.
  for (double margin : {PhyLeftMargin, PhyRightMargin, PhyTopMargin, PhyBottomMargin, RTFLineSpace})
    if (!std::isfinite(margin)) Damaged(QStringLiteral("a margin or spacing that is no number"));
  // Widened to 64 bits first, because the absolute value of the smallest int32 does not fit in an
  // int32. Negative sizes pass up to the same magnitude.
  for (std::int32_t pixels : {LeftMargin, TopMargin, RightMargin, BottomMargin, LeftSpace, TopSpace,
                              RightSpace, BottomSpace, DefaultRowHeight, DefaultColWidth,
                              TitleHeight, TitleWidth, CurrencyCellWidth})
    if (std::abs(std::int64_t{pixels}) > TGridDocument::MaxMeasure)
      Damaged(QStringLiteral("a size of %1 pixels in its settings").arg(pixels));
  // Zero is refused as well: the smallest scale is 1 percent.
  if (ViewScale < 1 || ViewScale > TGridDocument::MaxViewScale)
    Damaged(QStringLiteral("a view scale of %1 %").arg(ViewScale));
}

// ---------------------------------------------------------------------------------------------
// Writing

void TGridDocument::WriteHead(TStream* Out) const {
  // The header is built in memory because its length has to be written in front of it.
  TMemoryStream header;
  TRecordWriter h(&header);
  h.Int32(Rows);
  h.Int32(Cols);
  // No count of row records is stored. The tag in each one lets ParseRows find where they end and
  // the column records begin.
  for (const TDocumentRow& row : RowImages) {
    h.Int32(row.Index);
    h.Tag(kRowTag);
    h.Bytes(row.Image.constData(), row.Image.size());
  }
  // Each record already starts with its own length, as ParseColumns leaves it, so the bytes go out
  // unchanged.
  for (const QByteArray& record : ColumnRecords) h.Bytes(record.constData(), record.size());
  Settings.Write(h);

  TRecordWriter out(Out);
  out.Int32(Version);
  out.Tag(kMagic);
  WriteBlockBody(out, header.Memory(), header.Size());
}

// Index and length go out in one write: a document has a block for every stored cell.
void TGridDocument::WriteBlock(TStream* Out, std::int32_t Index, const void* Payload,
                               std::int64_t Size) {
  // Both numbers are stored little-endian, whatever the machine's own order.
  const std::int32_t head[2] = {qToLittleEndian(Index),
                                qToLittleEndian(static_cast<std::int32_t>(Size))};
  Out->WriteBuffer(head, sizeof head);
  // A block without payload is just its eight bytes of index and length.
  if (Size > 0) Out->WriteBuffer(Payload, Size);
}

// ---------------------------------------------------------------------------------------------
// Packing

TDocumentPacker::TDocumentPacker(bool Compress) {
  // From here on an empty deflater_ is what marks a plain document in Write and Finish.
  if (!Compress) return;
  constexpr std::int32_t kLengthPlaceholder = 0;
  // The plain length is known only in Finish, so four bytes are kept for it ahead of the deflated
  // data.
  stored_.WriteBuffer(&kLengthPlaceholder, sizeof kLengthPlaceholder);
  deflater_ = std::make_unique<TParallelDeflate>(&stored_);
}

TDocumentPacker::~TDocumentPacker() = default;

// The packer only takes bytes; reading from it gives nothing.
std::int64_t TDocumentPacker::Read(void*, std::int64_t) { return 0; }

std::int64_t TDocumentPacker::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  // Counts plain bytes before deflating: Seek reports this number and Finish stores it as the
  // compressed document's length.
  taken_ += Count;
  if (!deflater_) return stored_.Write(Buffer, Count);
  deflater_->Write(Buffer, Count);
  return Count;
}

std::int64_t TDocumentPacker::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  // Only the question for the current position, an offset of 0 from soCurrent, is answered; bytes
  // already handed on cannot be revisited.
  if (Offset != 0 || Origin != soCurrent)
    throw EStreamError(QStringLiteral("Invalid stream operation"));
  return taken_;
}

QByteArray TDocumentPacker::Finish() {
  // Lengths are stored as int32, so more than 2147483647 plain bytes are refused, for a plain
  // document as well as a packed one.
  if (taken_ > std::numeric_limits<std::int32_t>::max())
    throw EWriteError(
        QStringLiteral("A grid document of %1 bytes is too large to be stored").arg(taken_));
  if (!deflater_) {
    stored_.WriteBuffer(kPlainTrailer, kTrailerBytes);
    return stored_.TakeByteArray();
  }
  // Must come before the position is moved, since the deflater may still have output to add at the
  // end of stored_.
  deflater_->Finish();
  const std::int32_t length = qToLittleEndian(static_cast<std::int32_t>(taken_));
  stored_.SetPosition(0);
  stored_.WriteBuffer(&length, sizeof length);
  // Back behind the deflated data, or the trailer would overwrite its first bytes.
  stored_.Seek(0, soEnd);
  stored_.WriteBuffer(kPackedTrailer, kTrailerBytes);
  return stored_.TakeByteArray();
}

// ---------------------------------------------------------------------------------------------
// Reading

TPlainDocumentStream::TPlainDocumentStream(QByteArrayView Stored) {
  // Stored must outlive this stream, which refers to those bytes and does not copy them.
  const TStoredLayout layout = LayoutOf(Stored, TrailerOf(Stored), Stored.size());
  size_ = layout.PlainSize;
  if (!layout.Packed) {
    // The whole document is ahead at once, and no read goes past size_, so a plain document never
    // reaches Refill.
    ahead_ = Stored.first(static_cast<qsizetype>(size_));
    return;
  }
  packed_ = std::make_unique<TByteViewStream>(
      Stored.sliced(4, static_cast<qsizetype>(layout.PackedSize)));
  inflater_ = std::make_unique<TDecompressionStream>(packed_.get());
  // The one byte more lets a small document show its end in a single step: for 100 plain bytes the
  // window is 101, and getting only 100 proves that the data stops there.
  window_.resize(static_cast<qsizetype>(std::min(kInflateWindow, size_ + 1)));
}

TPlainDocumentStream::~TPlainDocumentStream() = default;

std::int64_t TPlainDocumentStream::Read(void* Buffer, std::int64_t Count) {
  // A request past the end is shortened to what is left, down to 0.
  Count = std::clamp<std::int64_t>(Count, 0, size_ - position_);
  auto* out = static_cast<char*>(Buffer);
  for (std::int64_t left = Count; left > 0;) {
    // Refill either brings at least one byte or throws while bytes are still due, so the loop
    // always moves on.
    if (ahead_.isEmpty()) Refill();
    const qsizetype piece = static_cast<qsizetype>(std::min<std::int64_t>(left, ahead_.size()));
    std::memcpy(out, ahead_.data(), static_cast<size_t>(piece));
    ahead_ = ahead_.sliced(piece);
    position_ += piece;
    out += piece;
    left -= piece;
  }
  return Count;
}

std::int64_t TPlainDocumentStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : size_;
  std::int64_t target = 0;
  // Going back is refused because inflated bytes are not kept. A target beyond the end is cut to
  // the end below.
  if (__builtin_add_overflow(base, Offset, &target) || target < position_)
    throw EStreamError(QStringLiteral("Invalid stream position"));
  // Skipping in a packed document still inflates everything in between; moving to the end consumes
  // the document.
  for (target = std::min(target, size_); position_ < target;) {
    if (ahead_.isEmpty()) Refill();
    const qsizetype piece = static_cast<qsizetype>(std::min<std::int64_t>(target - position_, ahead_.size()));
    ahead_ = ahead_.sliced(piece);
    position_ += piece;
  }
  return position_;
}

// The view may point into window_ or spill_, which later calls refill, so it holds only until the
// next call that reads from this stream.
QByteArrayView TPlainDocumentStream::Take(std::int32_t Count, const QString& What) {
  if (Count < 0 || Count > size_ - position_)
    Damaged(QStringLiteral("%1 of %2 bytes with %3 left").arg(What).arg(Count).arg(size_ - position_));
  // Bytes that are already ahead are handed out without a copy.
  if (Count <= ahead_.size()) {
    const QByteArrayView taken = ahead_.first(Count);
    ahead_ = ahead_.sliced(Count);
    position_ += Count;
    return taken;
  }
  // The piece crosses the edge of the window: with 100 bytes ahead and 300 asked for, Read
  // collects the 100 and then 200 from the next refill.
  spill_.resize(Count);
  Read(spill_.data(), Count);
  return spill_;
}

std::int32_t TPlainDocumentStream::TakeInt32(const QString& What) {
  if (Left() < 4) Damaged(QStringLiteral("it ends inside %1").arg(What));
  return Int32At(Take(4, What), 0);
}

void TPlainDocumentStream::CheckEnd() {
  // A plain document has no end of its own to check, and a refill that came up short has already
  // seen a packed one's.
  if (!inflater_ || ended_) return;
  // Needed when the plain bytes fill the windows exactly: 262144 bytes come in one full window,
  // which does not show whether more follow. Asking for one more byte does.
  Inflate(1);
  if (!ended_) Damaged(QStringLiteral("its compressed data does not end after %1 bytes").arg(size_));
}

// Reads up to Count more inflated bytes into the window, one more than the N announced being
// the sign of a longer stream.
void TPlainDocumentStream::Inflate(std::int64_t Count) {
  std::int64_t given = 0;
  try {
    given = inflater_->ReadUpTo(window_.data(), Count);
  } catch (const EDecompressionError& e) {
    Damaged(QStringLiteral("its compressed data does not give %1 bytes (%2)").arg(size_).arg(e.Message()));
  }
  inflated_ += given;
  // Fewer bytes than asked for is the sign that the deflated data has ended.
  ended_ = given < Count;
  if (inflated_ > size_)
    Damaged(QStringLiteral("its compressed data does not end after %1 bytes").arg(size_));
  if (ended_ && inflated_ < size_)
    Damaged(QStringLiteral("its compressed data gives %1 bytes, not %2").arg(inflated_).arg(size_));
  // Replaces whatever was ahead, so this is called only once ahead_ has been used up.
  ahead_ = QByteArrayView(window_.constData(), static_cast<qsizetype>(given));
}

void TPlainDocumentStream::Refill() {
  // Asks for at most one byte beyond the announced size. For 300000 bytes the first refill takes
  // 262144, the second asks for 37857 and gets 37856, which sets ended_.
  Inflate(std::min<std::int64_t>(window_.size(), size_ + 1 - inflated_));
}

// False means only that the magic is not there. An impossible layout, packed data that does not
// inflate or an unsupported version behind the magic throws instead, so callers must expect both.
// The stream's position is left changed.
bool TGridDocument::IsDocument(TStream& Stored) {
  const std::int64_t size = Stored.Size();
  const QByteArray start = ReadAt(Stored, 0, std::min(size, kRecognisedBytes));
  const QByteArray trailer =
      size > kRecognisedBytes ? ReadAt(Stored, size - kTrailerBytes, kTrailerBytes) : TrailerOf(start).toByteArray();
  const TStoredLayout layout = LayoutOf(start, trailer, size);
  constexpr int kHeadBytes = 8;
  // Only the version and the magic are needed, so a packed document is inflated for just its first
  // eight bytes.
  const QByteArray head =
      layout.Packed ? FirstInflated(QByteArrayView(start).sliced(4), std::min<std::int64_t>(kHeadBytes, layout.PlainSize))
                    : start.first(static_cast<qsizetype>(std::min<std::int64_t>(kHeadBytes, layout.PlainSize)));
  if (head.size() < kHeadBytes || std::memcmp(head.constData() + 4, kMagic, 4) != 0) return false;
  CheckVersion(Int32At(head, 0));
  return true;
}

TGridDocument TGridDocument::ReadHead(TPlainDocumentStream& Plain) {
  TGridDocument doc;
  {
    // The version is not known yet, so these two fields are taken with a reader of the current
    // version; the reader below then follows the document's own.
    TRecordReader first(&Plain, CurrentVersion);
    doc.Version = TakeInt32(first, QStringLiteral("the version"));
    TRecordTag magic;
    if (!first.TryTag(magic) || !magic.Is(kMagic)) Damaged(QStringLiteral("it has no document magic"));
  }
  CheckVersion(doc.Version);
  TRecordReader in(&Plain, doc.Version);
  if (doc.Version < HeaderVersion) {
    // The oldest documents have no header of their own: the shape follows the magic.
    doc.ParseHeader(in);
  } else {
    // The header is a view into Plain, so nothing more may be taken from Plain until it is parsed.
    // Plain already stands behind it, and header bytes that the parsing leaves over do not disturb
    // the blocks.
    TByteViewStream header(
        Plain.Take(TakeInt32(in, QStringLiteral("the header length")), QStringLiteral("a header")));
    TRecordReader h(&header, doc.Version);
    doc.ParseHeader(h);
  }
  return doc;
}

void TGridDocument::ParseHeader(TRecordReader& In) {
  // The shape comes first because the row and column parsing check against Rows and Cols.
  ParseShape(In);
  if (Version < ColumnRecordVersion) {
    ParseRowSizes(In);
    ParseColumnSizes(In);
  } else {
    ParseRows(In);
    ParseColumns(In);
  }
  if (Version >= HeaderVersion) Settings.Read(In);
}

void TGridDocument::ParseShape(TRecordReader& In) {
  Rows = TakeInt32(In, QStringLiteral("the row count"));
  Cols = TakeInt32(In, QStringLiteral("the column count"));
  // The product is taken in 64 bits: 100000 rows by 100000 columns would overflow an int32.
  if (Rows < 0 || Cols < 0 || Rows > MaxRows || std::int64_t{Rows} * Cols > MaxListSize)
    Damaged(QStringLiteral("a table of %1 rows and %2 columns").arg(Rows).arg(Cols));
}

void TGridDocument::ParseRows(TRecordReader& In) {
  // A record needs at least its index and tag, eight bytes; fewer left means that no row record
  // follows.
  while (In.Left() >= 8) {
    const std::int64_t at = In.Stream()->Position();
    const std::int32_t index = TakeInt32(In, QStringLiteral("a row record"));
    TRecordTag tag;
    if (!In.TryTag(tag) || !tag.Is(kRowTag)) {
      // The int32 just read was not a row index but belongs to what follows, the length of the
      // first column record, so it is put back.
      In.Stream()->SetPosition(at);
      return;
    }
    if (index < 0 || index >= Rows)
      Damaged(QStringLiteral("a row record for row %1 of %2").arg(index).arg(Rows));
    RowImages.push_back({index, CompleteRowImage(TakeExactly(In, RowImageBytes(),
                                                             QStringLiteral("a row image")))});
  }
}

void TGridDocument::ParseColumns(TRecordReader& In) {
  // With no rows, ParseShape lets any column count through; here the header bounds it before the
  // reserve. 800 bytes left allow at most 100 columns.
  if (Cols > In.Left() / kLeastColumnRecord)
    Damaged(QStringLiteral("%1 columns in a header of %2 bytes").arg(Cols).arg(In.Left()));
  ColumnRecords.reserve(static_cast<size_t>(Cols));
  for (int col = 0; col < Cols; ++col) {
    const std::int32_t length = TakeInt32(In, QStringLiteral("a column record"));
    // The length does not count its own four bytes. It is put back in front so that WriteHead can
    // write the record as it is.
    QByteArray record(reinterpret_cast<const char*>(&length), 4);
    record += TakeExactly(In, length, QStringLiteral("the record of column %1").arg(col));
    ColumnRecords.push_back(record);
  }
}

bool TGridDocument::ReadBlock(TPlainDocumentStream& Plain, TDocumentBlock& Block) const {
  if (Plain.Left() == 0) {
    // All announced bytes are taken; this also makes sure that the compressed data ends with them.
    Plain.CheckEnd();
    return false;
  }
  Block.Index = Plain.TakeInt32(QStringLiteral("a block index"));
  // The payload is a view that the next read from Plain may overwrite, so a block must be used or
  // copied before the next ReadBlock.
  Block.Payload = Plain.Take(Plain.TakeInt32(QStringLiteral("a block length")), QStringLiteral("a block"));
  CheckBlock(Block);
  return true;
}

void TGridDocument::CheckBlock(const TDocumentBlock& Block) const {
  if (Block.IsCell()) {
    // A cell's index counts through the whole table: for 3 rows and 4 columns it runs from 0 to
    // 11.
    if (Block.Index < 0 || std::int64_t{Block.Index} >= std::int64_t{Rows} * Cols)
      Damaged(QStringLiteral("a cell at index %1 of a %2 x %3 table")
                  .arg(Block.Index)
                  .arg(Rows)
                  .arg(Cols));
  } else if (Block.HasTag("OleD") || Block.HasTag("ChtD")) {
    CheckObjectBlock(Block);
  }
}

// An embedded object: tag, its own stream, fixed flag, two offsets, name, then size and anchor
// cell. Fields may be missing at the end, but no length may run past the payload, a chart's
// size is one its chart stream holds (the chart saves it there), and the anchor is a cell of
// the table or (-1, -1).
void TGridDocument::CheckObjectBlock(const TDocumentBlock& Block) const {
  TByteViewStream stream(Block.Payload);
  TRecordReader in(&stream, Version);
  in.Skip(4);
  const QString what = QStringLiteral("an embedded object's data");
  TakeView(in, Block.Payload, TakeInt32(in, what), what);
  std::int32_t nameBytes, width, height, row, col;
  // Nine bytes are the flag and the two int32 offsets. Running out here or at a later field ends
  // the check without a fault.
  if (!in.Skip(9) || !in.TryInt32(nameBytes)) return;
  TakeView(in, Block.Payload, nameBytes, QStringLiteral("an embedded object's name"));
  if (!in.TryInt32(width) || !in.TryInt32(height)) return;
  if (Block.HasTag("ChtD") && !(ChartStreamHolds(width) && ChartStreamHolds(height)))
    Damaged(QStringLiteral("a chart of %1 x %2 pixels").arg(width).arg(height));
  if (!in.TryInt32(row) || !in.TryInt32(col)) return;
  // Both must be -1 to mean no anchor; a row of -1 with a column of 3 is refused.
  const bool none = row == -1 && col == -1;
  if (!none && (row < 0 || row >= Rows || col < 0 || col >= Cols))
    Damaged(QStringLiteral("an embedded object anchored at row %1, column %2").arg(row).arg(col));
}

}  // namespace qel
