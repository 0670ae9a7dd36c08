// Copying, cutting and pasting cells through the clipboard: the grid's private cell block, CSV
// and Unicode text side by side.
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/QelConsts.h"
#include "grid/documents/CellBlock.h"
#include "grid/model/CellInfo.h"
#include "grid/view/FormulaReferences.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/HugePages.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"
#include "platform/services/MessageBoxes.h"

namespace qel {
namespace {

constexpr char kCopyMark = 0, kCutMark = 1;

TClipboardFormat GridFormat() {
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("QelGridFormat"));
  return format;
}

TClipboardFormat CsvFormat() {
  static const TClipboardFormat format = RegisterClipboardFormat(QStringLiteral("CSV"));
  return format;
}

// The block cut last in this process, with the grid and rectangle it came from. The block on
// the clipboard carries no source, so only this record can tell a paste which cells to empty;
// a block that is not this one (copied, from another process) pastes as a copy. The record
// forgets itself as soon as its grid's table changes or the grid goes: the rectangle would then
// name other cells, or none. Cells edited since the cut hold what nobody cut, so such a block
// pastes as a copy too.
class TCutSource {
 public:
  TCutSource() = default;
  TCutSource(const TCutSource&) = delete;
  TCutSource& operator=(const TCutSource&) = delete;
  ~TCutSource() { Forget(); }
  void Remember(TCustomQelGrid* Grid, const TGridRect& Rect, const QByteArray& Data) {
    Forget();
    grid_ = Grid;
    rect_ = Rect;
    data_ = Data;
    key_ = Grid->AddTableChangedHandler([this] { Forget(); });
  }
  void Forget() {
    if (grid_) grid_->RemoveTableChangedHandler(key_);
    grid_ = nullptr;
    data_.clear();
  }
  // The cut's grid when Data is the block it put on the clipboard and its cells still hold what
  // was cut; null otherwise.
  TCustomQelGrid* GridOf(const QByteArray& Data) const {
    if (!grid_ || Data != data_) return nullptr;
    TMemoryStream now;
    grid_->SaveCellsToStream(rect_.Top, rect_.Left, rect_.Bottom - rect_.Top + 1, rect_.Right - rect_.Left + 1, &now);
    return data_.chopped(1) == now.ToByteArray() ? grid_ : nullptr;
  }
  const TGridRect& Rect() const { return rect_; }

 private:
  TCustomQelGrid* grid_ = nullptr;
  TGridRect rect_;
  QByteArray data_;
  int key_ = 0;
};

TCutSource& CutSource() {
  static TCutSource source;
  return source;
}

bool AllSet(const TGridRect& R) { return R.Top != -1 && R.Left != -1 && R.Bottom != -1 && R.Right != -1; }

// A text of known length written piece by piece into memory taken once: a copy of many cells
// joins hundreds of thousands of pieces.
class TTextJoin {
 public:
  explicit TTextJoin(void* Memory) : at_(static_cast<char*>(Memory)) {}
  void Add(QStringView Piece) {
    if (Piece.isEmpty()) return;  // an empty view may have no data at all
    const size_t bytes = static_cast<size_t>(Piece.size()) * sizeof(char16_t);
    std::memcpy(at_, Piece.utf16(), bytes);
    at_ += bytes;
  }
  void Add(char16_t Unit) {
    std::memcpy(at_, &Unit, sizeof Unit);
    at_ += sizeof Unit;
  }
  // Piece as a quoted CSV field, its quotes doubled; a piece known to hold none is copied whole.
  void AddCsvField(QStringView Piece, bool MayHoldQuotes) {
    Add(u'"');
    if (MayHoldQuotes) {
      for (const QChar unit : Piece) {
        if (unit == u'"') Add(u'"');
        Add(unit.unicode());
      }
    } else {
      Add(Piece);
    }
    Add(u'"');
  }

 private:
  char* at_;
};

// The cell texts of a rectangle ColCount wide, row by row, as the text form (TAB between the
// fields of a row, CR LF after it) and the CSV form (quoted fields between commas), the latter
// as the clipboard takes it: UTF-16 in little-endian order.
std::pair<WideString, QByteArray> JoinCellTexts(const std::vector<WideString>& Cells, int ColCount) {
  const auto count = static_cast<qsizetype>(Cells.size());
  qsizetype length = count / ColCount * (ColCount + 1), quotes = 0;
  for (const WideString& cell : Cells) {
    length += cell.size();
    quotes += std::count(cell.cbegin(), cell.cend(), u'"');
  }
  constexpr QStringView kLineEnd = u"\r\n";
  WideString text(length, Qt::Uninitialized);
  QByteArray csv((length + 2 * count + quotes) * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
  PrepareToFill(text.data_ptr().d_ptr(), sizeof(QArrayData) + std::size_t(length) * sizeof(char16_t));
  PrepareToFill(csv, csv.size());
  TTextJoin textJoin(text.data()), csvJoin(csv.data());
  for (qsizetype i = 0; i < count; ++i) {
    textJoin.Add(Cells[i]);
    csvJoin.AddCsvField(Cells[i], quotes > 0);
    if ((i + 1) % ColCount == 0) {
      textJoin.Add(kLineEnd);
      csvJoin.Add(kLineEnd);
    } else {
      textJoin.Add(u'\t');
      csvJoin.Add(u',');
    }
  }
  qToLittleEndian<char16_t>(csv.constData(), csv.size() / qsizetype(sizeof(char16_t)), csv.data());
  return {text, csv};
}

// The memory of the block of cells on the clipboard, emptied for the copy that replaces it, when
// nothing else holds it once the clipboard lets go of it: writing a block of many megabytes into
// pages already mapped takes a fraction of the time fresh ones take where page faults are slow.
// Only a block of cells is let go before the copy is whole: its cells are still in their grid (a
// cut empties them only when it is pasted), while anything else another program put there stays
// until the copy replaces it.
QByteArray TakeReplacedBlock() {
  QByteArray held = Clipboard()->GetBuffer(GridFormat());
  if (held.isEmpty()) return {};
  Clipboard()->Clear();
  if (!held.isDetached()) return {};
  held.resize(held.capacity());
  return held;
}

// Pieces of Text between Separator; the piece after the last one only when it is not empty.
QStringList SplitKeepingInnerEmpties(const WideString& Text, const QString& Separator) {
  QStringList pieces = Text.split(Separator);
  if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
  return pieces;
}

// A cut source cell becomes what its column gives a new cell: no texts, items, picture or rich
// text, not merged, the column's attributes and the grid's font.
void ResetCutCell(TCustomQelGrid& Grid, TCellInfo& Cell) {
  Cell.SetRows(1);
  Cell.SetCols(1);
  using Setter = void (TCellInfo::*)(const WideString&);
  for (const Setter setter : {&TCellInfo::SetText, &TCellInfo::SetLeftText, &TCellInfo::SetRightText,
                              &TCellInfo::SetName, &TCellInfo::SetTag, &TCellInfo::SetFieldName})
    (Cell.*setter)(WideString());
  if (Cell.PeekItems()) Cell.Items()->Clear();
  if (Cell.PeekGraphic()) Cell.Graphic()->Assign(nullptr);
  if (TMemoryStream* rich = Cell.RichTextStream()) rich->Clear();
  Cell.CheckNil();
  Cell.SetDefault();
  Cell.SetFont(Grid.Font());
}

}  // namespace

void TCustomQelGrid::CopyToClipBoard() { PutCellsOnClipboard(kCopyMark); }

void TCustomQelGrid::CutToClipBoard() { PutCellsOnClipboard(kCutMark); }

// The selection, else the focus cell (the owner of its merged area); with an editor open and
// nothing selected, the editor copies its own selection instead.
void TCustomQelGrid::PutCellsOnClipboard(char Mark) {
  TGridRect r = selection_;
  if (!AllSet(r)) {
    if (editing_) return Side().EditorClipboard(WM_COPY);
    int row = Row(), col = Col();
    if (ErrorRowCol(row, col)) return;
    GetRealRowCol(row, col);
    Cells(row, col);
    r = {row, col, row, col};
  }
  // The texts of a large selection take megabytes of fresh memory: it is mapped at once, as the
  // forms built from them are.
  std::vector<WideString> cells;
  cells.reserve(static_cast<size_t>(r.Bottom - r.Top + 1) * (r.Right - r.Left + 1));
  PrepareToFill(cells.data(), cells.capacity() * sizeof(WideString));
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      WideString& cell =
          cells.emplace_back(PeekCell(row, col) ? Cells(row, col)->Text() : Side().BoundCellText(row, col));
      if (OnGetTextEvent) OnGetTextEvent(this, row, col, cell);
    }
  }
  const auto [text, csv] = JoinCellTexts(cells, r.Right - r.Left + 1);
  TMemoryStream block;
  block.TakeBytes(TakeReplacedBlock());
  block.SetSize(0);  // only its room is taken: the block is written over it
  SaveCellsToStream(r.Top, r.Left, r.Bottom - r.Top + 1, r.Right - r.Left + 1, &block);
  if (block.Size() > 0) {
    block.Seek(0, soEnd);
    block.WriteBuffer(&Mark, 1);
  }
  const QByteArray data = block.TakeByteArray();
  TClipboard& clipboard = *Clipboard();
  clipboard.Open();
  clipboard.Clear();
  if (!csv.isEmpty()) clipboard.SetBuffer(CsvFormat(), csv);
  if (!text.isEmpty()) clipboard.SetAsText(text);
  if (!data.isEmpty()) clipboard.SetBuffer(GridFormat(), data);
  clipboard.Close();
  if (Mark == kCutMark && !data.isEmpty())
    CutSource().Remember(this, r, data);
  else
    CutSource().Forget();
}

void TCustomQelGrid::PasteFromClipBoard(bool TextOnly) {
  if (Row() == -1 || Col() == -1 || !(options_ & GridOptionBit(qgoEditing))) return;
  HideCustomCopyPanel();
  if (PasteCellBlock(TextOnly)) return;
  if (editing_) return Side().EditorClipboard(WM_PASTE);
  const WideString text = Clipboard()->AsText();
  const bool hasText = Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT);
  if (Clipboard()->HasFormat(CsvFormat()) || (hasText && (text.contains(QStringLiteral("\r\n")) || text.contains(u'\t'))))
    PasteTextTable(text);
  else if (!InternalCellReadOnly(Row(), Col()))
    Cells(Row(), Col())->PasteFromClipboard();
}

// The private block, when the clipboard holds one that reads whole; a damaged one is passed
// over so that the text forms beside it are pasted instead. A cut empties the source cells whose
// entries the paste took, once; a paste that takes nothing leaves source and clipboard alone.
bool TCustomQelGrid::PasteCellBlock(bool TextOnly) {
  const QByteArray data = Clipboard()->GetBuffer(GridFormat());
  if (data.isEmpty()) return false;
  if (editing_) HideEditor();
  TStringStream stream(data);
  stream.SetSize(data.size() - 1);  // without the cut mark
  std::optional<TCellBlock> block;
  try {
    block = TCellBlock::Read(&stream, *this);
  } catch (const EReadError&) {
  }
  if (!block) return false;
  TCustomQelGrid* const cutGrid = data.back() == kCutMark ? CutSource().GridOf(data) : nullptr;
  const int row = Row(), col = Col();
  std::vector<TCellBlockPlace> places;
  {
    TFlagScope pasting(pastingBlock_);
    LayCells([&] {
      places = TextOnly ? LayCellTexts(*block, row, col) : LayCellRows(*block, row, col, true, true);
      MovePastedFormulas(*block, places);
    });
  }
  if (places.empty()) {
    TellNothingPasted(row, col);
    return true;
  }
  SelectCells(row, col, row + block->RowCount() - 1, col + block->ColCount() - 1);
  if (cutGrid) {
    cutGrid->ResetCutCells(CutSource().Rect(), places, *this);
    CutSource().Forget();
    Clipboard()->Clear();
  }
  return true;
}

// A formula laid away from where it was copied reads the cells that stand to it as they stood
// to its source: its references move by its own entry's offset, as a fill moves them.
void TCustomQelGrid::MovePastedFormulas(const TCellBlock& Block, const std::vector<TCellBlockPlace>& Places) {
  for (const TCellBlockPlace& place : Places) {
    TCellInfo* cell = Cells(place.Row, place.Col);
    const WideString text = cell->StoredText();
    if (cell->CellType() == ctRichEdit || !IsFormulaText(text)) continue;
    cell->SetText(OffsetFormulaReferences(text, place.Row - Block.Bounds.Top - place.I,
                                          place.Col - Block.Bounds.Left - place.J, rows_, cols_));
  }
}

void TCustomQelGrid::TellNothingPasted(int Row, int Col) {
  const QString why = InternalCellReadOnly(Row, Col) ? QStringLiteral("the cells there are read-only")
                                                     : QStringLiteral("no visible cell stands there");
  MessageBox(QStringLiteral("Nothing was pasted at %1: %2.").arg(GetCellLabel(Row, Col), why),
             LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
}

void TCustomQelGrid::ResetCutCells(const TGridRect& R, const std::vector<TCellBlockPlace>& Pasted,
                                   const TCustomQelGrid& Target) {
  if (R.Bottom >= rows_ || R.Right >= cols_) return;
  std::unordered_set<qint64> filled;
  if (&Target == this)
    for (const TCellBlockPlace& place : Pasted) filled.insert(qint64(place.Row) * cols_ + place.Col);
  TUpdateLock lock(*this);
  for (const TCellBlockPlace& place : Pasted) {
    const int row = R.Top + place.I, col = R.Left + place.J;
    if (!filled.contains(qint64(row) * cols_ + col) && PeekCell(row, col)) ResetCutCell(*this, *Cells(row, col));
  }
  lock.End();
}

// Lines at CR LF, fields at TAB, laid from the focus cell over the next usable rows and
// columns: a single pasted row steps over the covered columns of merged areas, a single
// pasted column over their covered rows.
void TCustomQelGrid::PasteTextTable(const WideString& Text) {
  const QStringList lines = SplitKeepingInnerEmpties(Text, QStringLiteral("\r\n"));
  if (lines.isEmpty()) return;  // a CSV without text beside it: nothing to lay, nothing to select
  const int startRow = Row(), startCol = Col();
  int lastFields = 0;
  TUpdateLock lock(*this);
  int row = startRow;
  for (const QString& line : lines) {
    const QStringList fields = SplitKeepingInnerEmpties(line, QStringLiteral("\t"));
    lastFields = static_cast<int>(fields.size());
    row = NextPasteRow(row, startCol, fields.size() == 1);
    if (row >= rows_ || !RowVisible(row) || GetRowHeight(row) == 0) break;
    int col = startCol;
    for (const QString& field : fields) {
      col = NextPasteCol(row, col, lines.size() == 1);
      if (col >= cols_) continue;
      if (!ColVisible(col) || GetColWidth(col) == 0) break;
      if (!InternalCellReadOnly(row, col)) Cells(row, col)->SetText(field);
      ++col;
    }
    ++row;
  }
  SelectCells(startRow, startCol, startRow + static_cast<int>(lines.size()) - 1, startCol + lastFields - 1);
  lock.End();
}

bool TCustomQelGrid::PasteTargetCovered(int Row, int Col) const {
  return PeekCell(Row, Col) && !const_cast<TCustomQelGrid*>(this)->Cells(Row, Col)->NeedDraw();
}

int TCustomQelGrid::NextPasteRow(int Row, int Col, bool SingleField) {
  for (int row = Row; row < rows_; ++row)
    if (GetRowHeight(row) > 0 && (row != Row || RowVisible(row)) && !(SingleField && PasteTargetCovered(row, Col)))
      return row;
  return Row;
}

int TCustomQelGrid::NextPasteCol(int Row, int Col, bool SingleLine) {
  for (int col = Col; col < cols_; ++col)
    if (GetColWidth(col) > 0 && (col != Col || ColVisible(col)) && !(SingleLine && PasteTargetCovered(Row, col)))
      return col;
  return Col;
}

}  // namespace qel
