// Copying, cutting and pasting cells through the clipboard: the grid's private cell block, CSV
// and Unicode text side by side.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "grid/documents/CellBlock.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"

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
// a block that is not this one (copied, from another process, or its grid gone) pastes as a copy.
struct TCutSource {
  TCustomQelGrid* Grid = nullptr;
  TGridRect Rect;
  QByteArray Data;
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
  explicit TTextJoin(qsizetype Length) : text_(Length, Qt::Uninitialized), at_(text_.data()) {}
  void Add(QStringView Piece) {
    std::copy(Piece.begin(), Piece.end(), at_);
    at_ += Piece.size();
  }
  void Add(QChar Unit) { *at_++ = Unit; }
  // Piece as a quoted CSV field, its quotes doubled.
  void AddCsvField(QStringView Piece) {
    Add(u'"');
    for (const QChar unit : Piece) {
      if (unit == u'"') Add(unit);
      Add(unit);
    }
    Add(u'"');
  }
  WideString Take() { return std::move(text_); }

 private:
  WideString text_;
  QChar* at_;
};

// The cell texts of a rectangle ColCount wide, row by row, as the text form (TAB between the
// fields of a row, CR LF after it) and the CSV form (quoted fields between commas).
std::pair<WideString, WideString> JoinCellTexts(const std::vector<WideString>& Cells, int ColCount) {
  const auto count = static_cast<qsizetype>(Cells.size());
  qsizetype length = count / ColCount * (ColCount + 1), quotes = 0;
  for (const WideString& cell : Cells) {
    length += cell.size();
    quotes += std::count(cell.cbegin(), cell.cend(), u'"');
  }
  constexpr QStringView kLineEnd = u"\r\n";
  TTextJoin text(length), csv(length + 2 * count + quotes);
  for (qsizetype i = 0; i < count; ++i) {
    text.Add(Cells[i]);
    csv.AddCsvField(Cells[i]);
    if ((i + 1) % ColCount == 0) {
      text.Add(kLineEnd);
      csv.Add(kLineEnd);
    } else {
      text.Add(u'\t');
      csv.Add(u',');
    }
  }
  return {text.Take(), csv.Take()};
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

void ForgetCutSource(const TCustomQelGrid* Grid) {
  if (CutSource().Grid == Grid) CutSource() = {};
}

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
  std::vector<WideString> cells;
  cells.reserve(static_cast<size_t>(r.Bottom - r.Top + 1) * (r.Right - r.Left + 1));
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      WideString& cell =
          cells.emplace_back(PeekCell(row, col) ? Cells(row, col)->Text() : Side().BoundCellText(row, col));
      if (OnGetTextEvent) OnGetTextEvent(this, row, col, cell);
    }
  }
  const auto [text, csv] = JoinCellTexts(cells, r.Right - r.Left + 1);
  TMemoryStream block;
  SaveCellsToStream(r.Top, r.Left, r.Bottom - r.Top + 1, r.Right - r.Left + 1, &block);
  if (block.Size() > 0) {
    block.Seek(0, soEnd);
    block.WriteBuffer(&Mark, 1);
  }
  const QByteArray data = block.TakeByteArray();
  TClipboard& clipboard = *Clipboard();
  clipboard.Open();
  clipboard.Clear();
  if (!csv.isEmpty()) clipboard.SetBuffer(CsvFormat(), WideToUtf16Le(csv));
  if (!text.isEmpty()) clipboard.SetAsText(text);
  if (!data.isEmpty()) clipboard.SetBuffer(GridFormat(), data);
  clipboard.Close();
  CutSource() = Mark == kCutMark && !data.isEmpty() ? TCutSource{this, r, data} : TCutSource{};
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
// over so that the text forms beside it are pasted instead.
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
  const bool cut = data.back() == kCutMark && CutSource().Grid && CutSource().Data == data;
  if (cut) CutSource().Grid->ResetCutCells(CutSource().Rect);
  const int row = Row(), col = Col();
  readOnlyGuard_ = false;
  try {
    if (TextOnly)
      LayCellBlockTexts(*block, row, col);
    else
      LayCellBlock(*block, row, col, true, true);
  } catch (...) {
    readOnlyGuard_ = true;
    throw;
  }
  readOnlyGuard_ = true;
  SelectCells(row, col, row + block->RowCount() - 1, col + block->ColCount() - 1);
  if (cut) {
    CutSource() = {};
    Clipboard()->Clear();
  }
  return true;
}

void TCustomQelGrid::ResetCutCells(const TGridRect& R) {
  if (R.Bottom >= rows_ || R.Right >= cols_) return;
  TUpdateLock lock(*this);
  for (int row = R.Top; row <= R.Bottom; ++row)
    for (int col = R.Left; col <= R.Right; ++col)
      if (PeekCell(row, col)) ResetCutCell(*this, *Cells(row, col));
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
