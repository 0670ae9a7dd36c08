// TCustomQelGrid: the table's shape (rows, columns, cell store), index checks, row and column
// visibility, clearing, copying blocks of cells, title and footer rows.
#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Building rows and columns

// A new row of BaseHeight pixels at 100 %, shown at the current view scale, so that it never
// stands unscaled beside scaled rows.
TRowRecord TCustomQelGrid::NewRow(int BaseHeight) const {
  TRowRecord r;
  r.BaseHeight = BaseHeight;
  r.Height = Scaled(BaseHeight);
  r.PhyHeight = ToUnitY(BaseHeight);
  r.SavedPhyHeight = r.PhyHeight;
  return r;
}

std::unique_ptr<TQelColumn> TCustomQelGrid::NewColumn(int Index, int BaseWidth) {
  auto column = std::make_unique<TQelColumn>(this);
  column->SetIndex(Index);
  const double phy = ToUnitX(BaseWidth);
  column->StoreWidths(BaseWidth, Scaled(BaseWidth), phy, phy);
  return column;
}

void TCustomQelGrid::SizeCellStore() { cellStore_.SetCount(rows_ * cols_); }

void TCustomQelGrid::UpdatePageHeight() {
  layoutChanging_ = true;
  pageHeight_ = GetGridHeight();
  UpdateScrollRange();
  layoutChanging_ = false;
}

void TCustomQelGrid::UpdatePageWidth() {
  layoutChanging_ = true;
  pageWidth_ = GetGridWidth();
  UpdateScrollRange();
  layoutChanging_ = false;
  CalViewRegion();
  GetPages();
}

void TCustomQelGrid::AfterShapeChange() {
  UpdateTitlePanelSize();
  CalViewRegion();
  GetPages();
  Invalidate();
  UpdateControlPos();
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

void TCustomQelGrid::SetRows(int Value) {
  if (Value < 0 || Side().BoundToRecords()) return;
  InterSetRows(Value);
}

// A shape the cell store cannot hold is refused before anything changes, so that the table
// stays as it was; new rows and columns are built before the old ones go for the same reason.
void TCustomQelGrid::CheckTableShape(qint64 Rows, qint64 Cols) const {
  if (Rows <= 0 || Cols <= 0 || Rows <= MaxCells / Cols) return;
  throw EListError(QStringLiteral("A table of %1 rows and %2 columns is too large: a table holds "
                                  "at most %3 cells")
                       .arg(Rows)
                       .arg(Cols)
                       .arg(MaxCells));
}

void TCustomQelGrid::InterSetRows(int Value) {
  if (Value < 0 || Value == rows_) return;
  CheckTableShape(Value, cols_);
  const TRowRecord record = NewRow(defaultRowHeight_);
  // Every cell goes: those made when first read are not made.
  cellStore_.DropDeferral();
  HideCustomCopyPanel();
  rowMapped_ = false;
  SetGroupedFalse();
  if (editing_) HideEditor();
  ClearSelection();
  ClearRow();
  rows_ = Value;
  rowRecords_.Assign(Value, record);
  CalTotalWH(1, 0);
  UpdatePageHeight();
  ClearItem();
  SizeCellStore();
  AfterShapeChange();
}

void TCustomQelGrid::InternalSetRows(int Value) {
  if (Value < 0) return;
  CheckTableShape(Value, cols_);
  const TRowRecord record = NewRow(defaultRowHeight_);
  rows_ = Value;
  rowRecords_.Assign(Value, record);
  pageHeight_ = GetGridHeight();
  UpdateControlPos();
}

void TCustomQelGrid::SetCols(int Value) {
  if (Value < 0 || Value == cols_) return;
  CheckTableShape(rows_, Value);
  std::vector<std::unique_ptr<TQelColumn>> columns;
  columns.reserve(static_cast<size_t>(Value));
  for (int i = 0; i < Value; ++i) columns.push_back(NewColumn(i, defaultColWidth_));
  cellStore_.DropDeferral();
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  ClearSelection();
  ClearCol();
  Init();
  cols_ = Value;
  designedLayout_ = false;
  columnList_.SetCapacity(Value);
  for (auto& column : columns) columnList_.Add(column.release());
  CalTotalWH(2, 0);
  layoutChanging_ = true;
  pageWidth_ = GetGridWidth();
  UpdateScrollRange();
  layoutChanging_ = false;
  ClearItem();
  SizeCellStore();
  AfterShapeChange();
}

void TCustomQelGrid::InternalSetCols(int Value) {
  if (Value < 0) return;
  CheckTableShape(rows_, Value);
  ClearSelection();
  Init();
  cols_ = Value;
  for (int i = 0; i < Value; ++i) columnList_.Add(NewColumn(i, defaultColWidth_).release());
  pageWidth_ = GetGridWidth();
  UpdateControlPos();
}

// ---------------------------------------------------------------------------------------------
// Index checks and reads

bool TCustomQelGrid::ErrorRow(int Row) const {
  return rows_ < 1 || cols_ < 1 || Row < 0 || Row > rows_ - 1;
}

bool TCustomQelGrid::ErrorCol(int Col) const {
  return rows_ < 1 || cols_ < 1 || Col < 0 || Col > cols_ - 1;
}

bool TCustomQelGrid::ErrorRowCol(int Row, int Col) const { return ErrorRow(Row) || ErrorCol(Col); }

bool TCustomQelGrid::PeekCell(int Row, int Col) const {
  return !ErrorRowCol(Row, Col) && cellStore_.Get(Row * cols_ + Col) != nullptr;
}

bool TCustomQelGrid::PeekCell(const TPoint& P) {
  int row = -1, col = -1;
  return InternalCellFromPoint(P, row, col) != nullptr;
}

int TCustomQelGrid::GetRowByIndex(int Index) const {
  return Index < 0 || cols_ == 0 ? -1 : Index / cols_;
}

int TCustomQelGrid::GetColByIndex(int Index) const {
  return Index < 0 || cols_ == 0 ? -1 : Index % cols_;
}

int TCustomQelGrid::Row() const {
  const int row = GetRowByIndex(currentIndex_);
  if (row < 0 || row > rows_ - 1) {
    const_cast<TCustomQelGrid*>(this)->focusRow_ = -1;
    return -1;
  }
  return row;
}

int TCustomQelGrid::Col() const { return GetColByIndex(currentIndex_); }

int TCustomQelGrid::GetRealRow() {
  if (focusRow_ < 0 || focusRow_ > rows_ - 1) focusRow_ = -1;
  return focusRow_;
}

int TCustomQelGrid::GetRealCol() {
  if (focusCol_ < 0 || focusCol_ > cols_ - 1) focusCol_ = -1;
  return focusCol_;
}

// ---------------------------------------------------------------------------------------------
// Visibility

bool TCustomQelGrid::RowVisible(int Row) const {
  return Row < 0 || Row >= rows_ || rowRecords_.Get(Row).Visible;
}

void TCustomQelGrid::SetRowVisible(int Row, bool Value) {
  if (Row < 0 || Row >= rows_) return;
  TRowRecord& r = rowRecords_.Hold(Row);
  if (r.Visible == Value) return;
  HideCustomCopyPanel();
  const bool wasHidden = r.Height == 0;
  if (editing_) HideEditor();
  r.Visible = Value;
  if (unitType_ != utPixel) {
    r.PhyHeight = Value ? r.SavedPhyHeight : 0;
    // The pixel height is kept while the row is hidden; it comes back unless the physical
    // height was set to something else meanwhile. Taking it from the whole millimetres would
    // make a row shrink a little on every hide and show.
    if (Value && ToUnitY(r.BaseHeight) != r.SavedPhyHeight) r.BaseHeight = FromUnitY(r.SavedPhyHeight);
  }
  r.Height = Value ? Scaled(r.BaseHeight) : 0;
  CalTotalWH(1, Row);
  CalHeight(Row);
  if (wasHidden != (r.Height == 0)) RecalculateLine(Row, true);
  if (OnRowVisibleChanged && !silentSizing_) OnRowVisibleChanged(this, Row);
}

bool TCustomQelGrid::ColVisible(int Col) const {
  if (Col < 0 || Col >= columnList_.Count()) return true;
  return static_cast<TQelColumn*>(columnList_.Get(Col))->Visible();
}

void TCustomQelGrid::SetColVisible(int Col, bool Value) {
  if (Col < 0 || Col >= cols_) return;
  Columns(Col)->SetVisible(Value);
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TCustomQelGrid::ClearRow() {
  ClearAxis(true);
}

void TCustomQelGrid::ClearCol() {
  ClearAxis(false);
  designedLayout_ = false;
}

// Empties the grid's rows (Rows) or columns: no cells, no focus, scrolled home, unsorted.
void TCustomQelGrid::ClearAxis(bool Rows) {
  if (editing_) HideEditor();
  (Rows ? rows_ : cols_) = 0;
  focusRow_ = focusCol_ = -1;
  ClearItem();
  pageOriginX_ = leftSpace_;
  pageOriginY_ = topSpace_;
  SetPosition(0, SB_HORZ);
  SetPosition(0, SB_VERT);
  if (Rows)
    rowRecords_.Clear();
  else
    ClearColumnObj();
  CalTotalWH(Rows ? 1 : 2, 0);
  Init();
  UpdateTitlePanelSize();
  if (sortColumn_ != -1) UpdatePanel(2);
  sortColumn_ = -1;
  GetPages();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Copying a block of cells

namespace {

constexpr char kCellsTag[] = "Cells";
constexpr int kCellsTagLength = 5;

void WriteInt(TStream& s, std::int32_t v) { s.Write(&v, sizeof v); }

std::int32_t ReadInt(TStream& s) {
  std::int32_t v = 0;
  if (s.Read(&v, sizeof v) != sizeof v) throw EReadError(QStringLiteral("Cell block is truncated"));
  return v;
}

}  // namespace

void TCustomQelGrid::CopyStructure(int FromRow, int FromCol, int RowCount, int ColCount,
                                   int ToRow, int ToCol, bool CopyText) {
  if (RowCount < 1 || ColCount < 1) return;
  const int lastRow = RowCount - 1, lastCol = ColCount - 1;
  if (ErrorRowCol(FromRow, FromCol) || ErrorRowCol(FromRow + lastRow, FromCol + lastCol) ||
      ErrorRowCol(ToRow, ToCol) || ErrorRowCol(ToRow + lastRow, ToCol + lastCol))
    return;
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  TUpdateLock lock(*this);

  // The whole source is written before anything is read back, so an overlapping destination
  // receives the source as it was.
  TMemoryStream block;
  block.Write(kCellsTag, kCellsTagLength);
  for (int v : {FromRow, FromCol, FromRow + lastRow, FromCol + lastCol}) WriteInt(block, v);
  for (int r = FromRow; r <= FromRow + lastRow; ++r) {
    for (int c = FromCol; c <= FromCol + lastCol; ++c) {
      TCellInfo* cell = Cells(r, c);
      TMemoryStream record;
      cell->SaveToStream(&record);
      WriteInt(block, static_cast<std::int32_t>(record.Size()));
      block.Write(record.Memory(), record.Size());
      cell->SetName(WideString());
    }
  }

  block.Seek(kCellsTagLength, soBeginning);
  const int top = ReadInt(block), left = ReadInt(block);
  const int bottom = ReadInt(block), right = ReadInt(block);
  for (int r = 0; r <= bottom - top; ++r) {
    for (int c = 0; c <= right - left; ++c) {
      const int count = ReadInt(block);
      TCellInfo* cell = Cells(ToRow + r, ToCol + c);
      if (count <= 0) continue;
      TMemoryStream record;
      record.SetSize(count);
      if (block.Read(record.Memory(), count) != count)
        throw EReadError(QStringLiteral("Cell block is truncated"));
      record.Seek(0, soBeginning);
      cell->LoadFromStream(&record, true);
      if (!CopyText) cell->SetText(WideString());
    }
  }
  lock.End();
}

// ---------------------------------------------------------------------------------------------
// Titles and footers

TQelStrings* TCustomQelGrid::ColumnTitles() {
  columnTitleList_->Clear();
  bool anyCaption = false;
  for (int c = 0; c < columnList_.Count(); ++c) {
    const WideString& caption = Columns(c)->Title()->Caption();
    anyCaption = anyCaption || !caption.isEmpty();
    columnTitleList_->Add(caption);
  }
  if (!anyCaption) columnTitleList_->Clear();
  return columnTitleList_.get();
}

void TCustomQelGrid::SetColumnTitles(const TStrings& Value) {
  columnTitleList_->Assign(&Value);
  UpdatePanel(2);
}

// On a bound grid the body follows the records between the title and footer rows. A document
// being loaded brings rows of its own shape, and its cells are placed by that shape: the body
// is rebuilt only once the document is in (TakeDocument binds the grid again).
void TCustomQelGrid::SetTitleRows(int Value) {
  const int old = titleRows_;
  titleRows_ = std::clamp(Value, 0, std::max(0, rows_ - footerRows_));
  if (!documentLoading_ && Side().BoundToRecords()) Side().InternalDataChanged(old, footerRows_);
  designedLayout_ = designedLayout_ || titleRows_ >= 1;
}

void TCustomQelGrid::SetFooterRows(int Value) {
  const int old = footerRows_;
  footerRows_ = std::clamp(Value, 0, std::max(0, rows_ - titleRows_));
  if (!documentLoading_ && Side().BoundToRecords()) Side().InternalDataChanged(titleRows_, old);
  designedLayout_ = designedLayout_ || footerRows_ >= 1;
}

}  // namespace qel
