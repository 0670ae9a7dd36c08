// Saving and loading a whole grid as a document: the grid's side of TGridDocument.
#include <QFileInfo>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/QelConsts.h"
#include "grid/documents/DocumentReadAhead.h"
#include "grid/documents/DocumentReading.h"
#include "grid/documents/GridDocument.h"
#include "grid/documents/GridPrintLink.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellStream.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/services/MessageBoxes.h"

namespace qel {
namespace {

using F = TGridSettings::Field;

// Offsets of the fields of a stored row image.
enum RowImage : int {
  riHeight = 0,
  riBottom = 4,
  riBaseHeight = 8,
  riVisible = 12,
  riRecNo = 16,
  riKind = 20,
  riLevel = 24,
  riFlags = 28,
  riNodeEnd = 32,
  riPhyHeight = 40,
  riSavedPhyHeight = 48,
};

template <typename T>
void PutAt(QByteArray& Image, int At, T Value) {
  qToLittleEndian(Value, Image.data() + At);
}
template <typename T>
T GetAt(const QByteArray& Image, int At) {
  return qFromLittleEndian<T>(Image.constData() + At);
}
void PutDouble(QByteArray& Image, int At, double Value) {
  std::uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  PutAt(Image, At, bits);
}
double GetDouble(const QByteArray& Image, int At) {
  const auto bits = GetAt<std::uint64_t>(Image, At);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The objects that a grid takes over from a staged load keep their names, which must be free
// where the grid is, as they must for objects inserted by name: taken by a component of the grid
// or of its owners (other than the objects the load replaces), a name refuses the document before
// the grid changes, where it would fail half way through the take-over or leave two alike.
void CheckObjectNames(const TCustomQelGrid& Grid, const TCustomQelGrid& Loaded) {
  for (int i = 0; i < Loaded.GetOleObjectCount(); ++i) {
    const WideString name = Loaded.GetOleObject(i)->Name();
    for (const TComponent* at = &Grid; at && !name.isEmpty(); at = at->Owner()) {
      const TComponent* taken = at->FindComponent(name);
      if (taken && Grid.FindOleObject(dynamic_cast<const TControl*>(taken)) < 0)
        throw EReadError(QStringLiteral("Cannot load the document: its embedded object %1 has the name of a component here").arg(name));
    }
  }
}

QByteArray RowImageOf(const TRowRecord& R) {
  QByteArray image(TDocumentRow::ImageBytes, '\0');
  PutAt<std::int32_t>(image, riHeight, R.Height);
  PutAt<std::int32_t>(image, riBottom, R.Bottom);
  PutAt<std::int32_t>(image, riBaseHeight, R.BaseHeight);
  image[riVisible] = R.Visible ? 1 : 0;
  PutAt<std::int32_t>(image, riKind, R.Kind);
  PutAt<std::int32_t>(image, riLevel, R.GroupLevel);
  PutAt<std::int32_t>(image, riFlags, R.GroupFlags);
  PutAt<std::int32_t>(image, riNodeEnd, R.CloseLevel);
  PutDouble(image, riPhyHeight, R.PhyHeight);
  PutDouble(image, riSavedPhyHeight, R.SavedPhyHeight);
  return image;
}

// A plain data row of the default height, which documents leave out.
bool LeftOutOnSave(const TRowRecord& R, TUnitType Unit, int DefaultRowHeight) {
  return Unit == utPixel && R.Height == DefaultRowHeight && R.Kind == 0;
}

// A run of rows or columns must fit the page's coordinates.
void CheckExtent(std::int64_t Pixels, const char* What) {
  if (Pixels > TGridDocument::MaxExtent)
    throw EReadError(
        QStringLiteral("Damaged grid document: its %1 take %2 pixels").arg(What).arg(Pixels));
}

[[noreturn]] void BadRow(int Row, const QString& Fault) {
  throw EReadError(QStringLiteral("Damaged grid document: row %1 has %2").arg(Row).arg(Fault));
}

// The row record a stored image describes, checked field by field.
TRowRecord RowRecordOf(const TDocumentRow& Row, TUnitType Unit) {
  const QByteArray& image = Row.Image;
  TRowRecord r;
  r.Height = GetAt<std::int32_t>(image, riHeight);
  r.BaseHeight = GetAt<std::int32_t>(image, riBaseHeight);
  r.Visible = image[riVisible] != 0;
  const int kind = GetAt<std::int32_t>(image, riKind);
  r.GroupLevel = GetAt<std::int32_t>(image, riLevel);
  r.GroupFlags = GetAt<std::int32_t>(image, riFlags);
  r.CloseLevel = GetAt<std::int32_t>(image, riNodeEnd);
  r.PhyHeight = GetDouble(image, riPhyHeight);
  r.SavedPhyHeight = GetDouble(image, riSavedPhyHeight);
  if (r.Height < 0 || r.BaseHeight < 0)
    BadRow(Row.Index, QStringLiteral("a height of %1 (%2 as set)").arg(r.Height).arg(r.BaseHeight));
  if (kind < 0 || kind > 3) BadRow(Row.Index, QStringLiteral("a kind of %1").arg(kind));
  r.Kind = static_cast<std::uint8_t>(kind);
  try {
    CheckStoredPhysicalSize(r.PhyHeight, Unit);
    CheckStoredPhysicalSize(r.SavedPhyHeight, Unit);
  } catch (const EReadError&) {
    BadRow(Row.Index, QStringLiteral("a physical height that cannot be"));
  }
  return r;
}

TStoredFont StoredFontOf(const TFont& Font) {
  TStoredFont f;
  f.Name = Font.Name();
  f.Size = Font.Size();
  f.Charset = Font.Charset();
  f.Color = static_cast<std::int32_t>(Font.Color());
  static constexpr TFontStyle kStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (int i = 0; i < 4; ++i) f.Styles[i] = (Font.Style() & FontStyleBit(kStyles[i])) ? 1 : 0;
  return f;
}

void ApplyStoredFont(TFont& Font, const TStoredFont& Stored) {
  Font.SetName(Stored.Name);
  Font.SetSize(Stored.Size);
  Font.SetCharset(Stored.Charset);
  Font.SetColor(static_cast<TColor>(Stored.Color));
  static constexpr TFontStyle kStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  TFontStyles styles = 0;
  for (int i = 0; i < 4; ++i)
    if (Stored.Styles[i]) styles |= FontStyleBit(kStyles[i]);
  Font.SetStyle(styles);
}

QByteArray StreamBytes(TMemoryStream& Stream) {
  return QByteArray(static_cast<const char*>(Stream.Memory()), Stream.Size());
}

void LoadFromBytes(QByteArrayView Bytes, const std::function<void(TStream*)>& Load) {
  TByteViewStream stream(Bytes);
  Load(&stream);
}

QByteArray ReadWhole(TStream* Stream) {
  const std::int64_t size = Stream->Size();
  if (size > std::numeric_limits<int>::max())
    throw EReadError(QStringLiteral("A grid document of %1 bytes is too large").arg(size));
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes.data(), size);
  return bytes;
}

// Reaches for cells a document may make beyond what its stored cells account for: older writers
// left out covered cells that carried nothing of their own.
constexpr std::int64_t kUnstoredCellAllowance = 1 << 16;
constexpr std::int64_t kReachesPerStoredCell = 4;
// The least a stored cell takes: its index, its length and its tag.
constexpr std::int64_t kLeastCellBlock = 12;

std::int64_t CellBudget(std::int64_t StoredCells) {
  return kReachesPerStoredCell * StoredCells + kUnstoredCellAllowance;
}

[[noreturn]] void TooManyReaches() {
  throw EReadError(
      QStringLiteral("Damaged grid document: its merged areas cover far more cells than it stores"));
}

// The document version published to the nested readers and the document-loading flag, for
// as long as one load runs.
class TLoadScope {
 public:
  TLoadScope(int& Version, bool& Loading, int DocumentVersion)
      : version_(Version), loading_(Loading), oldVersion_(Version), oldLoading_(Loading) {
    version_ = DocumentVersion;
    loading_ = true;
  }
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;
  ~TLoadScope() {
    version_ = oldVersion_;
    loading_ = oldLoading_;
  }

 private:
  int& version_;
  bool& loading_;
  int oldVersion_;
  bool oldLoading_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Saving

void TCustomQelGrid::SaveToStream(TStream* Stream, bool Compress, bool SaveData) {
  PrepareSave(SaveData);
  WriteDocument(Stream, Compress, SaveData);
}

// With the records' rows, a record left editing or inserting is ended first, as a sort ends it:
// posted, or dropped when nobody filled it in, so that the document holds no row of its own for
// it. A post the database refuses has been shown to the user; the save is given up. Without
// them, the formulas of the records' rows are checked.
void TCustomQelGrid::PrepareSave(bool SaveData) {
  if (!SaveData) return KeepRecordRowCells();
  if (Side().BoundToRecords() && !SettleAllRecords()) Abort();
}

// A document without the records' rows brings their formulas back only as the design.
void TCustomQelGrid::KeepRecordRowCells() {
  if (const WideString lost = Side().LostRecordRowCells(); !lost.isEmpty())
    throw EQelError(Format(LoadResString(SRecordRowFormulasLost), {lost}));
}

void TCustomQelGrid::WriteDocument(TStream* Stream, bool Compress, bool SaveData) {
  TGridDocument doc;
  CaptureDocument(doc, SaveData);
  TDocumentPacker packer(Compress);
  doc.WriteHead(&packer);
  WriteWithHiddenLinesRead([&] { WriteBlocks(&packer, SaveData); });
  QByteArray stored = packer.Finish();
  // A plain memory stream takes the bytes as they are: a document of hundreds of megabytes is
  // not copied into fresh memory once more. A stream of a kind derived from it may write in
  // its own way and is written to.
  if (typeid(*Stream) == typeid(TMemoryStream) || typeid(*Stream) == typeid(TStringStream)) {
    static_cast<TMemoryStream*>(Stream)->TakeBytes(std::move(stored));
    return;
  }
  Stream->SetPosition(0);
  Stream->WriteBuffer(stored.constData(), stored.size());
  Stream->SetSize(stored.size());
}

// Refused before the old file is touched.
void TCustomQelGrid::SaveToFile(const WideString& FileName, bool SaveData) {
  PrepareSave(SaveData);
  AtomicReplaceFile(FileName, [&](TStream& Stream) { WriteDocument(&Stream, true, SaveData); });
}

void TCustomQelGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  Invalidate();
}

void TCustomQelGrid::CaptureDocument(TGridDocument& Doc, bool SaveData) {
  titleRows_ = std::clamp(titleRows_, 0, rows_);
  footerRows_ = std::clamp(footerRows_, 0, rows_ - titleRows_);
  Doc.Rows = SaveData ? rows_ : titleRows_ + footerRows_;
  Doc.Cols = cols_;
  CaptureRows(Doc, SaveData);
  for (int col = 0; col < cols_; ++col) {
    TMemoryStream record;
    Columns(col)->SaveToStream(&record);
    Doc.ColumnRecords.push_back(StreamBytes(record));
  }
  CaptureSettings(Doc.Settings);
}

// The print settings, the cells, then the embedded objects, numbered by kind.
void TCustomQelGrid::WriteBlocks(TStream* Out, bool SaveData) {
  if (printLink_) {
    TMemoryStream block;
    printLink_->SaveToStream(&block);
    const QByteArray bytes = StreamBytes(block);
    TGridDocument::WriteBlock(Out, 0, bytes.constData(), bytes.size());
  } else {
    for (const QByteArray& kept : keptBlocks_)
      if (kept.startsWith("PrnD")) TGridDocument::WriteBlock(Out, 0, kept.constData(), kept.size());
  }
  WriteCellBlocks(Out, SaveData);
  WriteObjectBlocks(Out);
}

// The rows saved: the title rows, the body rows with SaveData, then the footer rows, which
// follow the title rows directly when the body is left out.
void TCustomQelGrid::CaptureRows(TGridDocument& Doc, bool SaveData) {
  const int footerStart = rows_ - footerRows_;
  const int footerShift = SaveData ? 0 : footerStart - titleRows_;
  for (int row = 0; row < rows_; ++row) {
    const bool body = row >= titleRows_ && row < footerStart;
    if (body && !SaveData) continue;
    const TRowRecord r = rowRecords_.Get(row);
    if (LeftOutOnSave(r, unitType_, defaultRowHeight_)) continue;
    Doc.RowImages.push_back({row >= footerStart ? row - footerShift : row, RowImageOf(r)});
  }
}

void TCustomQelGrid::WriteCellBlocks(TStream* Out, bool SaveData) {
  const int count = rows_ * cols_;
  const int bodyStart = titleRows_ * cols_;
  const int footerStart = count - footerRows_ * cols_;
  const int footerShift = SaveData ? 0 : footerStart - bodyStart;
  // A cell's record is put together in memory reused from cell to cell; a position without a
  // cell object goes the longer way of SaveCellToStream.
  TRecordBytes record;
  TMemoryStream standIn;
  for (int index = 0; index < count; ++index) {
    if (!SaveData && index >= bodyStart && index < footerStart) continue;
    if (OnSaveProgress) OnSaveProgress(this, count - 1, index);
    const int row = GetRowByIndex(index), col = GetColByIndex(index);
    TCellInfo* cell = cellStore_.Get(index);
    if (!CellChanged(cell, row, col)) continue;
    const int stored = index >= footerStart ? index - footerShift : index;
    if (cell) {
      cell->SaveToRecord(record);
      TGridDocument::WriteBlock(Out, stored, record.Data(), record.Size());
    } else {
      SaveCellToStream(row, col, &standIn);
      TGridDocument::WriteBlock(Out, stored, standIn.Memory(), standIn.Size());
    }
  }
}

// The settings kept as plain values, without side effects when they are loaded.
template <typename Settings, typename Visit>
void TCustomQelGrid::VisitStoredSettings(Settings& S, Visit&& V) {
  V(F::fSortBeginRow, S.SortBeginRow, sortBeginRow_);
  V(F::fSortEndRow, S.SortEndRow, sortEndRow_);
  V(F::fSortingColIndex, S.SortingColIndex, sortColumn_);
  V(F::fDefaultColWidth, S.DefaultColWidth, defaultColWidth_);
  V(F::fShowGroupFooter, S.ShowGroupFooter, showGroupFooter_);
  V(F::fShowPagesLine, S.ShowPagesLine, showPagesLine_);
  V(F::fAutoShowBlobField, S.AutoShowBlobField, autoShowBlobField_);
  V(F::fIncludeHiddenData, S.IncludeHiddenData, includeHiddenData_);
  V(F::fGrouped, S.Grouped, groupedSetting_);
  V(F::fGroupBeginRow, S.GroupBeginRow, groupBeginRow_);
  V(F::fGroupEndRow, S.GroupEndRow, groupEndRow_);
  V(F::fCurrencySymbol, S.CurrencySymbol, currencySymbol_);
  V(F::fCurrencyCellWidth, S.CurrencyCellWidth, currencyCellWidth_);
  V(F::fCurrencyDigits, S.CurrencyDigits, currencyDigits_);
  V(F::fCurrencyDecimalSeparatorColor, S.CurrencyDecimalSeparatorColor,
    currencyDecimalSeparatorColor_);
  V(F::fCurrencyThousandSeparatorColor, S.CurrencyThousandSeparatorColor,
    currencyThousandSeparatorColor_);
  V(F::fTitleColor, S.TitleColor, titleColor_);
  V(F::fTitleHeight, S.TitleHeight, titleHeight_);
  V(F::fTitleWidth, S.TitleWidth, titleWidth_);
  V(F::fCurrencySeparatorColor, S.CurrencySeparatorColor, currencySeparatorColor_);
  V(F::fTileBackGround, S.TileBackGround, tileBackGround_);
  V(F::fFocusColor, S.FocusColor, focusColor_);
  V(F::fLockBackGround, S.LockBackGround, lockBackGround_);
  V(F::fHorzScrollTracking, S.HorzScrollTracking, horzScrollTracking_);
  V(F::fVertScrollTracking, S.VertScrollTracking, vertScrollTracking_);
  V(F::fMoveDirEnter, S.MoveDirEnter, moveDirEnter_);
  V(F::fTitleLineColor, S.TitleLineColor, titleLineColor_);
  V(F::fUnitType, S.UnitType, unitType_);
  V(F::fPhyLeftMargin, S.PhyLeftMargin, phyLeftMargin_);
  V(F::fPhyRightMargin, S.PhyRightMargin, phyRightMargin_);
  V(F::fPhyTopMargin, S.PhyTopMargin, phyTopMargin_);
  V(F::fPhyBottomMargin, S.PhyBottomMargin, phyBottomMargin_);
  V(F::fViewScale, S.ViewScale, viewScale_);
}

void TCustomQelGrid::CaptureSettings(TGridSettings& S) {
  VisitStoredSettings(S, [](F, auto& Stored, auto& Own) {
    Stored = static_cast<std::remove_reference_t<decltype(Stored)>>(Own);
  });
  S.GridType = gridType_;
  S.Color = static_cast<std::int32_t>(TControl::Color());
  S.Ctl3D = Ctl3D();
  S.FixRowCount = fixRowCount_;
  S.FixColCount = fixColCount_;
  S.LeftMargin = leftMargin_;
  S.TopMargin = topMargin_;
  S.RightMargin = rightMargin_;
  S.BottomMargin = bottomMargin_;
  S.BackColor = static_cast<std::int32_t>(backColor_);
  S.LineColor = static_cast<std::int32_t>(lineColor_);
  S.BorderStyle = borderStyle_ == bsSingle ? 1 : 0;
  S.LeftSpace = leftSpace_;
  S.TopSpace = topSpace_;
  S.RightSpace = rightSpace_;
  S.BottomSpace = bottomSpace_;
  S.ShadowColor = static_cast<std::int32_t>(shadowColor_);
  S.ResizeColOnRow = resizeColOnRow_;
  S.ResizeRowOnCol = resizeRowOnCol_;
  S.Options = options_;
  S.ColumnTitles.clear();
  for (int i = 0; i < ColumnTitles()->Count(); ++i)
    S.ColumnTitles += ColumnTitles()->Strings(i) + QStringLiteral("\r\n");
  S.ColumnTitleAlign = columnTitleAlign_;
  S.ColumnTitleFont = StoredFontOf(columnTitleFont_);
  S.ShowHint = ShowHint();
  S.Font = StoredFontOf(TControl::Font());
  S.FooterRows = footerRows_;
  S.TitleRows = titleRows_;
  S.SortingColASC = SortingColASC();
  S.DefaultRowHeight = defaultRowHeight_;
  S.RTFLineSpace = rtfLineSpace_;
  S.BackGround = StoredPictureBytes(*backGround_);
  S.KeepColumnCaptions = keepColumnCaptions_;
}

// ---------------------------------------------------------------------------------------------
// Loading

// A missing file is passed over; anything else that is there and cannot be read (a folder)
// raises with the system's reason.
void TCustomQelGrid::LoadFromFile(const WideString& FileName) {
  if (!QFileInfo::exists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  const docread::TDocumentFolderScope folder(FileName);
  LoadFromStream(&file);
}

void TCustomQelGrid::LoadFromStream(TStream* Stream) {
  HideCustomCopyPanel();
  if (Side().BoundToRecords()) {
    MessageBox(LoadResString(SLinkDataError), LoadResString(SErrorCaption), MB_ICONINFORMATION);
    return;
  }
  LoadDocument(Stream);
}

void TCustomQelGrid::LoadDocument(TStream* Stream) {
  if (!TGridDocument::IsDocument(*Stream)) {
    MessageBox(LoadResString(SInvalidDataType), LoadResString(SErrorCaption), MB_ICONINFORMATION);
    return;
  }
  const QByteArray stored = ReadWhole(Stream);
  // The whole document goes into a grid of its own first: whatever it holds that the records'
  // readers refuse is found there, before this grid loses anything. This grid then reads the
  // head again and takes the cells over, so that no cell is read twice. Each grid reads the
  // document as it inflates, so that it is never held whole beside them.
  TQelGrid staging(nullptr);
  try {
    staging.SetUnitType(unitType_);
    staging.SetViewScale(viewScale_);
    staging.ApplyDocument(stored, nullptr);
  } catch (const EReadError&) {
    throw;
  } catch (const EQelError& e) {
    throw EReadError(QStringLiteral("Damaged grid document: %1").arg(e.Message()));
  }
  CheckObjectNames(*this, staging);
  // The linked print component takes the document's print settings before this grid changes:
  // a block it refuses leaves both as they were.
  if (printLink_) {
    TPlainDocumentStream again(stored);
    const int version = TGridDocument::ReadHead(again).Version;
    for (const QByteArray& kept : staging.keptBlocks_)
      if (kept.startsWith("PrnD")) printLink_->LoadPrintSettings(kept, version);
  }
  ApplyDocument(stored, &staging);
}

void TCustomQelGrid::ApplyDocument(QByteArrayView Stored, TCustomQelGrid* Loaded) {
  TPlainDocumentStream in(Stored);
  const TGridDocument doc = TGridDocument::ReadHead(in);
  if (editing_) HideEditor();
  TLoadScope scope(documentVersion_, documentLoading_, doc.Version);
  // The stored cells are counted only as they come: until then the reaches are bounded by the
  // most cells the document's length can hold.
  const std::int64_t budget = CellBudget(in.Size() / kLeastCellBlock);
  documentCellBudget_ = budget;
  cellNames_.Clear();
  columnNames_.Clear();
  TUpdateLock lock(*this);
  Clear();
  InternalSetRows(doc.Rows);
  InternalSetCols(doc.Cols);
  ClearItem();
  SizeCellStore();
  if (doc.Version < TGridDocument::ColumnRecordVersion) {
    ApplyColumnSizes(doc);
  } else {
    for (int col = 0; col < doc.Cols; ++col)
      LoadFromBytes(doc.ColumnRecords[static_cast<size_t>(col)],
                    [&](TStream* S) { Columns(col)->LoadFromStream(S); });
  }
  // The stored right edges are not taken on trust: they follow from the widths.
  std::int64_t width = 0;
  for (int col = 0; col < doc.Cols; ++col) width += std::abs(std::int64_t{Columns(col)->Width()});
  CheckExtent(width, "columns");
  CalTotalWH(2, 0);
  ApplySettings(doc.Settings);
  if (doc.Version == TGridDocument::HeaderVersion) ApplyColumnTitleList(doc.Settings);
  ApplyRows(doc);
  if (Loaded) {
    TakeCells(*Loaded);
  } else {
    const std::int64_t cells = ApplyBlocks(doc, in);
    if (budget - documentCellBudget_ > CellBudget(cells)) TooManyReaches();
  }
  documentLoading_ = false;
  ApplyFinish();
  lock.End();
  UpdatePanel(1);
  UpdatePanel(2);
  if (OnLeftTopChange) OnLeftTopChange(this);
}

// The cells of a grid that loaded the same document, with what it keeps of them: their merged
// areas, formulas and names, its objects, and the blocks kept to be written back. The cells stay the same
// objects; the loaded grid is left without any.
void TCustomQelGrid::TakeCells(TCustomQelGrid& Loaded) {
  FreeCells();
  std::swap(cellStore_, Loaded.cellStore_);
  for (int index = 0; index < cellStore_.Count(); ++index)
    if (TCellInfo* cell = cellStore_.Get(index)) cell->SetGrid(this);
  cellNames_.Swap(Loaded.cellNames_);
  keptBlocks_.swap(Loaded.keptBlocks_);
  TakeOleObjects(Loaded);
  TakeCharts(Loaded);
  for (int i = 0; i < Loaded.mergeList_.Count(); ++i) AddMergeCell(Loaded.MergeCellAt(i));
  Loaded.ClearMergeCells();
  for (TCellInfo* cell : Loaded.formulaCells_.Cells()) {
    AddFormulaCell(cell);
    AddFormulaCellList(cell->Row(), cell->Col(), cell->StoredText());
  }
  Loaded.formulaCells_.Clear();
}

// Loading a cell reaches for it once, and its merged area reaches for every position it
// covers, twice. Documents store the cells their merged areas cover, so a few stored cells
// that reach for millions of positions are damage, refused before they cost minutes and
// gigabytes.
void TCustomQelGrid::CountDocumentCell() {
  if (--documentCellBudget_ < 0) TooManyReaches();
}

void TCustomQelGrid::ApplyRows(const TGridDocument& Doc) {
  const TUnitType unit = unitType_;
  std::int64_t total = 0;
  for (const TDocumentRow& row : Doc.RowImages) {
    TRowRecord& held = rowRecords_.Hold(row.Index);
    TRowRecord r = RowRecordOf(row, unit);
    // A row the writer leaves out stays as a new row: whatever else its record holds would be
    // gone after the next save, and a reload must give what the first load gave.
    if (LeftOutOnSave(r, unit, defaultRowHeight_)) continue;
    // Rows of the oldest documents carry no physical heights: they keep those they have.
    if (Doc.Version < TGridDocument::RowImageVersion) {
      r.PhyHeight = held.PhyHeight;
      r.SavedPhyHeight = held.SavedPhyHeight;
    }
    r.Bottom = 0;
    held = r;
  }
  for (int r = 0; r < rowRecords_.Count(); ++r) total += rowRecords_.Height(r);
  CheckExtent(total, "rows");
  CalTotalWH(1, 0);
}

// The cells in stored order, and the blocks kept to be written back; answers how many cells the
// document stores. A cell's sides do not reach its neighbours while a document loads, so the
// order of the cells does not matter. The blocks are read ahead on threads of their own.
std::int64_t TCustomQelGrid::ApplyBlocks(const TGridDocument& Doc, TPlainDocumentStream& In) {
  keptBlocks_.clear();
  std::int64_t cells = 0;
  TDocumentReadAhead::ForEachRun(Doc, In, unitType_, [&](TDocumentReadAhead::TRun& Run) {
    int laid = 0;
    const auto layCells = [&](int UpTo) {
      for (; laid < UpTo; ++laid, ++cells) {
        const std::int32_t index = Run.CellIndexes[static_cast<size_t>(laid)];
        TCellInfo* cell = Cells(GetRowByIndex(index), GetColByIndex(index));
        Run.Cells.Load(laid, *cell);
        if (Doc.Version < TGridDocument::RowImageVersion) RenameOldCellFont(*cell);
      }
    };
    for (const TDocumentReadAhead::TOtherBlock& other : Run.Others) {
      layCells(other.CellsBefore);
      ApplyOtherBlock(other.Payload);
    }
    layCells(Run.Cells.Count());
  });
  return cells;
}

void TCustomQelGrid::ApplyOtherBlock(const QByteArray& Payload) {
  const TDocumentBlock block{0, Payload};
  if (block.HasTag("OleD"))
    LoadOleBlock(block.Payload);
  else if (block.HasTag("ChtD"))
    LoadChartBlock(block.Payload);
  else if (block.HasTag("PrnD"))
    keptBlocks_.push_back(Payload);
}

void TCustomQelGrid::ApplySettings(const TGridSettings& S) {
  auto has = [&S](F Field) { return S.Has(Field); };
  if (has(F::fGridType)) SetGridType(static_cast<TGridType>(S.GridType));
  if (has(F::fColor)) SetColor(static_cast<TColor>(S.Color));
  if (has(F::fCtl3D)) SetCtl3D(S.Ctl3D);
  if (has(F::fFixRowCount)) SetFixRowCount(S.FixRowCount);
  if (has(F::fFixColCount)) SetFixColCount(S.FixColCount);
  if (has(F::fLeftMargin)) SetLeftMargin(S.LeftMargin);
  if (has(F::fTopMargin)) SetTopMargin(S.TopMargin);
  if (has(F::fRightMargin)) SetRightMargin(S.RightMargin);
  if (has(F::fBottomMargin)) SetBottomMargin(S.BottomMargin);
  if (has(F::fBackColor)) SetBackColor(static_cast<TColor>(S.BackColor));
  if (has(F::fLineColor)) SetLineColor(static_cast<TColor>(S.LineColor));
  if (has(F::fBorderStyle)) SetBorderStyle(S.BorderStyle ? bsSingle : bsNone);
  if (has(F::fLeftSpace)) SetLeftSpace(S.LeftSpace);
  if (has(F::fTopSpace)) SetTopSpace(S.TopSpace);
  if (has(F::fRightSpace)) SetRightSpace(S.RightSpace);
  if (has(F::fBottomSpace)) SetBottomSpace(S.BottomSpace);
  if (has(F::fShadowColor)) SetShadowColor(static_cast<TColor>(S.ShadowColor));
  if (has(F::fResizeColOnRow)) SetResizeColOnRow(S.ResizeColOnRow);
  if (has(F::fResizeRowOnCol)) SetResizeRowOnCol(S.ResizeRowOnCol);
  if (has(F::fOptions)) SetOptions(S.Options);
  if (has(F::fColumnTitles)) {
    ColumnTitles()->Clear();
    ColumnTitles()->SetText(S.ColumnTitles);
  }
  if (has(F::fColumnTitleAlign)) SetColumnTitleAlign(static_cast<TAlignment>(S.ColumnTitleAlign));
  if (has(F::fColumnTitleFont)) ApplyStoredFont(columnTitleFont_, S.ColumnTitleFont);
  if (has(F::fShowHint)) SetShowHint(S.ShowHint);
  if (has(F::fFont)) ApplyStoredFont(TControl::Font(), S.Font);
  if (has(F::fFooterRows)) SetFooterRows(S.FooterRows);
  if (has(F::fTitleRows)) SetTitleRows(S.TitleRows);
  if (has(F::fSortingColASC)) sortDirection_ = S.SortingColASC ? 1 : -1;
  if (has(F::fDefaultRowHeight)) {
    CheckExtent(std::int64_t{rows_} * Scaled(S.DefaultRowHeight), "rows");
    SetDefaultRowHeight(S.DefaultRowHeight);
  }
  if (has(F::fRTFLineSpace)) SetRTFLineSpace(S.RTFLineSpace);
  if (has(F::fBackGround) && !S.BackGround.isEmpty()) LoadStoredPicture(*backGround_, S.BackGround);
  keepColumnCaptions_ = S.KeepColumnCaptions;
  VisitStoredSettings(S, [&S](F Field, auto& Stored, auto& Own) {
    if (S.Has(Field)) Own = static_cast<std::remove_reference_t<decltype(Own)>>(Stored);
  });
  if (!has(F::fCurrencySymbol)) return;
  ChangeTitleWH();
  if (!S.PhyMarginsStored) PhyMarginsFromPixels();
  if (unitType_ != utPixel) {
    SetPhyLeftMargin(phyLeftMargin_);
    SetPhyTopMargin(phyTopMargin_);
    SetPhyRightMargin(phyRightMargin_);
    SetPhyBottomMargin(phyBottomMargin_);
  }
  BackGroundChange(this);
}

void TCustomQelGrid::ApplyFinish() {
  pageWidth_ = GetColsW(cols_ - 1) + leftMargin_ + rightMargin_ + GetShadowWidth();
  pageHeight_ = GetRowsH(rows_ - 1) + topMargin_ + bottomMargin_ + GetShadowWidth();
  pageOriginX_ = leftSpace_;
  pageOriginY_ = topSpace_;
  CalMergeCell();
  UpdateTitlePanelSize();
  UpdateScrollRange();
  CalViewRegion();
  if (showPagesLine_) GetPages();
}

// ---------------------------------------------------------------------------------------------
// Which cells are saved

void TCustomQelGrid::SaveCellToStream(int Row, int Col, TStream* Stream) {
  if (ErrorRowCol(Row, Col))
    throw EListError(QStringLiteral("Cell (%1, %2) is outside the grid").arg(Row).arg(Col));
  if (TCellInfo* cell = cellStore_.Get(Row * cols_ + Col)) {
    cell->SaveToStream(Stream);
    return;
  }
  TCellInfo standIn(this, Row, Col);
  standIn.SavePositionToStream(
      Stream, {GetCellText(Row, Col), EmptyCellKind(Row, Col), EmptyCellItemIndex(Row, Col)});
}

bool TCustomQelGrid::CellChanged(TCellInfo* Cell, int Row, int Col) {
  if (!Cell) return MasterDBField(Row, Col) || IsBodyDBCell(Row, Col) || OnGetTextEvent;
  const TCellInfo& c = *Cell;
  // Whatever a cell holds of its own is kept, even where it equals a default below.
  if (c.HasRecord() || (c.RichTextStream() && c.RichTextStream()->Size() > 0)) return true;
  const TPicture* picture = c.OwnGraphic();
  const TGraphic* graphic = picture ? picture->Graphic() : nullptr;
  if (c.PeekFont() || (c.OwnItems() && c.OwnItems()->Count() > 0) ||
      (graphic && (graphic->Width() != 0 || graphic->Height() != 0)))
    return true;
  if (c.ReadOnly() || !CellDisplayText(Row, Col).isEmpty() || c.Alignment() != taLeftJustify ||
      c.BackColor() != TControl::Color() || c.Rows() != 1 || c.Cols() != 1 || c.FixCell())
    return true;
  if (!c.LeftText().isEmpty() || !c.RightText().isEmpty() || c.WordWrap() || !c.Name().isEmpty() ||
      !c.Mask().isEmpty() || c.AutoHeight() || c.CellType() != ctEdit || c.BiasColor() != 0 ||
      c.Checked())
    return true;
  if (!c.InternalBottomLine() || !c.InternalTopLine() || !c.LeftLine() || !c.RightLine() ||
      c.ValueType() != vtString || c.Digits() != 2 || !c.ThousandSeparators() ||
      c.PasswordChar() != 0 || c.MaxLength() != 0 || !c.DirectInput())
    return true;
  for (TCellSide side : {csLeft, csTop, csRight, csBottom})
    if (c.Frame(side) || c.FrameWidth(side) != 1 || c.FrameColor(side) != 0 ||
        c.FrameStyle(side) != 0)
      return true;
  if (c.TileGraphic() || c.Stretch() || c.StretchFine() || !c.Tag().isEmpty() || c.VerticalText() ||
      c.BiasDirection() != bdDown || c.BiasWidth() != 1 || c.BiasStyle() != 0)
    return true;
  if (c.VerAlignment() != vtaCenter || c.TransparentColor() != 0 || c.Transparent() ||
      c.ComboItemHeight() != 13 || c.GraphicHorAlignment() != 0 || c.GraphicVerAlignment() != 2)
    return true;
  if (c.TextLMargin() != 3 || c.TextTMargin() != 2 || c.TextRMargin() != 4 ||
      c.TextBMargin() != 2 || c.GraphicLMargin() != 4 || c.GraphicTMargin() != 4 ||
      c.GraphicRMargin() != 4 || c.GraphicBMargin() != 4)
    return true;
  if (c.ImageIndex() != -1 || c.Ctl3D() || c.Cursor() != 0 || !c.Hint().isEmpty() ||
      c.ItemIndex() != -1 || c.Increment() != 1.0 || c.BrushStyle() != 0 ||
      !c.ValueChecked().isEmpty() || !c.ValueUnChecked().isEmpty() || c.FontAngle() != 0 ||
      c.TrimZero())
    return true;
  return c.BarCode_Modul() != 1 || c.BarCode_Ratio() != 2.0 || c.BarCode_Typ() != 15 ||
         c.BarCode_Checksum() || c.BarCode_CheckSumMethod() != 1 || c.BarCode_Angle() != 0.0 ||
         c.BarCode_Color() != 0xFFFFFF || c.BarCode_ColorBar() != 0 || !c.BarCode_ShowText();
}

}  // namespace qel
