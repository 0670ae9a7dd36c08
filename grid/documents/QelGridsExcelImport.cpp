// Importing a rectangle of a worksheet from an .xlsx workbook. The workbook is read whole into
// its model first (XlsxReader), and the rectangle is laid into a grid of its own, with what the
// spreadsheet program would answer for each column, row and cell (ExcelImport.h); only an import
// that got to its end replaces the grid's content, so one that fails half way costs nothing.
#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "grid/documents/ExcelImport.h"
#include "grid/documents/ExcelValueTyping.h"
#include "grid/documents/XlsxNumberFormat.h"
#include "grid/documents/XlsxReader.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/windows/Forms.h"

namespace qel {

namespace {

// More positions than a grid can hold in cell objects within the memory of a desktop; a used
// range that large (one formatted cell far down and right is enough) is refused.
constexpr std::int64_t MaxImportPositions = 4'194'304;

// The sheet rectangle (from 0, inclusive) that an import reads.
struct TSheetArea {
  int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  int Rows() const { return LastRow - FirstRow + 1; }
  int Cols() const { return LastCol - FirstCol + 1; }
};

// A first below 0 is the sheet's first; a last below 0 is the last used one; both stay inside
// the used range.
TSheetArea ClampedArea(const TXlsxSheet& Sheet, int FirstRow, int FirstCol, int LastRow, int LastCol) {
  const TExcelUsedRange used = ExcelUsedRange(Sheet);
  auto first = [](int value, int last) { return std::clamp(value, 0, last - 1); };
  auto last = [](int value, int lastUsed) { return value < 0 || value > lastUsed - 1 ? lastUsed - 1 : value; };
  return {first(FirstRow, used.LastRow), first(FirstCol, used.LastCol), last(LastRow, used.LastRow),
          last(LastCol, used.LastCol)};
}

qint64 PositionKey(int Row, int Col) { return qint64(Row) << 16 | Col; }

TPenStyle PenStyleOf(int LineStyle) {
  switch (LineStyle) {
    case xl::Dash: return psDash;
    case xl::Dot: return psDot;
    case xl::DashDot: return psDashDot;
    case xl::DashDotDot: return psDashDotDot;
    default: return psSolid;
  }
}

int FrameWidthOf(int Weight) { return Weight == xl::Medium ? 2 : Weight == xl::Thick ? 3 : 1; }

class TExcelImport {
 public:
  // Lays the area into Staging; Grid is the one the import is for, whose events run.
  TExcelImport(TCustomQelGrid& Grid, TCustomQelGrid& Staging, const TXlsxWorkbook& Book,
               const TXlsxSheet& Sheet, const TSheetArea& Area, TProgressBar* Progress);
  void Run();
  void Finish();
  // What the grid takes besides the staging grid's cells.
  const std::vector<int>& Widths() const { return widths_; }
  const std::vector<int>& Heights() const { return heights_; }
  const WideString& CurrencySymbol() const { return currencySymbol_; }

 private:
  void Step();
  void ReadSizes();
  void ReadCell(int Row, int Col);
  void ReadValue(TCellInfo* Cell, int SheetRow, int SheetCol, const TXlsxCell* Source);
  void ReadNumber(TCellInfo* Cell, const TXlsxCell& Source);
  struct TStyleNumber;
  const TStyleNumber& StyleNumber(const TXlsxCell& Source);
  void ReadMerge(TCellInfo* Cell, int SheetRow, int SheetCol);
  void ReadLook(TCellInfo* Cell, const TXlsxStyle& Style);
  void ReadFont(TCellInfo* Cell, const TXlsxFont& Font);
  void ReadBorders(TCellInfo* Cell, const TXlsxStyle& Style);

  TCustomQelGrid& grid_;
  TCustomQelGrid& staging_;
  const TXlsxWorkbook& book_;
  const TXlsxSheet& sheet_;
  TSheetArea area_;
  TProgressBar* progress_;
  bool progressWasHidden_ = false;
  int total_ = 0;
  int done_ = 0;
  std::vector<int> widths_, heights_;  // pixels
  WideString currencySymbol_;  // the first one the sheet's numbers show
  QHash<qint64, const TXlsxComment*> comments_;
  QHash<qint64, const TXlsxRange*> merges_;  // by their top left corner
  // What each style's number format says of the numbers it shows, read once.
  struct TStyleNumber {
    std::optional<TXlsxNumberShape> Shape;  // none for a format without one
    TCurrencyFormat Currency;               // no symbol for a format without one
  };
  std::vector<std::optional<TStyleNumber>> numbers_;
};

TExcelImport::TExcelImport(TCustomQelGrid& Grid, TCustomQelGrid& Staging, const TXlsxWorkbook& Book,
                           const TXlsxSheet& Sheet, const TSheetArea& Area, TProgressBar* Progress)
    : grid_(Grid), staging_(Staging), book_(Book), sheet_(Sheet), area_(Area), progress_(Progress) {
  total_ = Area.Rows() + Area.Cols() + Area.Rows() * Area.Cols();
  for (const TXlsxComment& comment : Sheet.Comments) comments_.insert(PositionKey(comment.Row, comment.Col), &comment);
  for (const TXlsxRange& merge : Sheet.Merges) merges_.insert(PositionKey(merge.FirstRow, merge.FirstCol), &merge);
}

void TExcelImport::Step() {
  ++done_;
  if (progress_) progress_->SetPosition(done_);
  if (grid_.OnImportExportProgress) grid_.OnImportExportProgress(&grid_, total_, done_);
}

// The staging grid never draws nor computes: its updates stay locked, and the formulas are
// computed once the grid has taken its cells.
void TExcelImport::Run() {
  if (progress_) {
    progress_->SetMin(0);
    progress_->SetMax(total_);
    progress_->SetPosition(0);
    progressWasHidden_ = !progress_->Visible();
    progress_->Show();
  }
  staging_.IncUpdateCount();
  staging_.Font()->Assign(grid_.Font());
  staging_.SetRows(area_.Rows());
  staging_.SetCols(area_.Cols());
  ReadSizes();
  for (int row = 0; row < area_.Rows(); ++row)
    for (int col = 0; col < area_.Cols(); ++col) ReadCell(row, col);
}

void TExcelImport::Finish() {
  if (progress_) {
    progress_->SetPosition(progress_->Max());
    if (progressWasHidden_) progress_->Hide();
  }
  if (grid_.OnImportExportProgress) grid_.OnImportExportProgress(&grid_, total_, total_);
}

void TExcelImport::ReadSizes() {
  const int dpi = TFont::PixelsPerInch;
  for (int col = area_.FirstCol; col <= area_.LastCol; ++col) {
    widths_.push_back(ExcelColumnPixels(ExcelColumnWidth(sheet_, col), dpi));
    Step();
  }
  for (int row = area_.FirstRow; row <= area_.LastRow; ++row) {
    heights_.push_back(ExcelPointsToPixels(ExcelRowHeight(sheet_, row), dpi));
    Step();
  }
}

void TExcelImport::ReadCell(int Row, int Col) {
  const int sheetRow = area_.FirstRow + Row, sheetCol = area_.FirstCol + Col;
  const TXlsxCell* source = sheet_.Cell(sheetRow, sheetCol);
  const TXlsxStyle& style = source ? book_.StyleOf(*source) : book_.Styles.front();
  TCellInfo* cell = staging_.Cells(Row, Col);
  if (cell->NeedDraw()) {
    ReadValue(cell, sheetRow, sheetCol, source);
    ReadMerge(cell, sheetRow, sheetCol);
    ReadLook(cell, style);
  }
  ReadBorders(cell, style);
  Step();
}

void TExcelImport::ReadValue(TCellInfo* Cell, int SheetRow, int SheetCol, const TXlsxCell* Source) {
  WideString value;
  bool handled = false;
  if (grid_.OnImportCell) {
    value = Source ? ExcelFormula(*Source) : WideString();
    grid_.OnImportCell(&grid_, SheetRow, SheetCol, value, handled);
  }
  if (const TXlsxComment* comment = comments_.value(PositionKey(SheetRow, SheetCol))) Cell->SetHint(comment->Text);
  Cell->SetCellType(ctEdit);
  if (handled) {
    Cell->SetText(value);
  } else if (Source) {
    ReadNumber(Cell, *Source);
  }
}

// A number, or a formula that computed one, takes the value type, decimals, separators and
// currency its format shows it with (each cell its own currency, symbol and sign in their
// places), and keeps the number itself rather than the text shown: formulas, sorting and
// filters see a number. A format without such a reading leaves the text the sheet shows.
void TExcelImport::ReadNumber(TCellInfo* Cell, const TXlsxCell& Source) {
  const TStyleNumber* number = Source.Type == TXlsxValueType::Number ? &StyleNumber(Source) : nullptr;
  const TXlsxNumberShape* shape = number && number->Shape ? &*number->Shape : nullptr;
  const std::optional<TExcelNumberLook> look =
      shape ? std::optional(ExcelNumberLook(*shape, Source.Number)) : std::nullopt;
  const bool formula = !Source.Formula.isEmpty();
  if (!look) {
    Cell->SetText(formula ? ExcelFormula(Source) : ExcelText(book_, Source));
    return;
  }
  Cell->SetValueType(look->ValueType);
  Cell->SetThousandSeparators(look->ThousandSeparators);
  Cell->SetDigits(look->Digits);
  if (look->ValueType == vtCurrency) {
    Cell->SetShowCurrencyLine(false);
    Cell->SetCurrencyFormat(number->Currency);
    if (currencySymbol_.isEmpty()) currencySymbol_ = look->CurrencySymbol;
  }
  Cell->SetText(formula ? ExcelFormula(Source) : ExcelNumberText(*look, Source.Number));
}

const TExcelImport::TStyleNumber& TExcelImport::StyleNumber(const TXlsxCell& Source) {
  const TXlsxStyle& style = book_.StyleOf(Source);
  if (numbers_.empty()) numbers_.resize(book_.Styles.size());
  std::optional<TStyleNumber>& number = numbers_[static_cast<size_t>(&style - book_.Styles.data())];
  if (!number) {
    number.emplace();
    number->Shape = XlsxNumberShape(style.NumberFormat);
    if (number->Shape) number->Currency = ExcelCurrencyFormat(*number->Shape, style.NumberFormat);
  }
  return *number;
}

// The merged area from this cell, cut at the rectangle's edges. A cell that is not covered is
// either the area's top left corner or, for an area the rectangle cuts, its first cell inside.
void TExcelImport::ReadMerge(TCellInfo* Cell, int SheetRow, int SheetCol) {
  const TXlsxRange* merge = merges_.value(PositionKey(SheetRow, SheetCol));
  if (!merge && (SheetRow == area_.FirstRow || SheetCol == area_.FirstCol)) {
    auto inside = [&](const TXlsxRange& m) {
      return m.FirstRow <= SheetRow && SheetRow <= m.LastRow && m.FirstCol <= SheetCol && SheetCol <= m.LastCol;
    };
    auto found = std::find_if(sheet_.Merges.begin(), sheet_.Merges.end(), inside);
    if (found != sheet_.Merges.end()) merge = &*found;
  }
  if (!merge) return;
  const int cols = std::min(merge->LastCol, area_.LastCol) - SheetCol + 1;
  const int rows = std::min(merge->LastRow, area_.LastRow) - SheetRow + 1;
  if (cols > 1) Cell->SetCols(cols);
  if (rows > 1) Cell->SetRows(rows);
}

void TExcelImport::ReadLook(TCellInfo* Cell, const TXlsxStyle& Style) {
  switch (ExcelHorizontalAlignment(Style.Alignment.Horizontal)) {
    case xl::Left: Cell->SetAlignment(taLeftJustify); break;
    case xl::Right: Cell->SetAlignment(taRightJustify); break;
    case xl::Center: Cell->SetAlignment(taCenter); break;
    default: break;  // the general alignment and the others leave the cell's own
  }
  switch (ExcelVerticalAlignment(Style.Alignment.Vertical)) {
    case xl::Top: Cell->SetVerAlignment(vtaTop); break;
    case xl::Bottom: Cell->SetVerAlignment(vtaBottom); break;
    case xl::Center: Cell->SetVerAlignment(vtaCenter); break;
    default: break;
  }
  Cell->SetWordWrap(Style.Alignment.WrapText);
  Cell->SetShrinkToFit(Style.Alignment.ShrinkToFit);
  ReadFont(Cell, Style.Font);
  Cell->SetBackColor(ExcelInteriorColor(Style.Fill));
}

// A cell keeps the grid's font while the sheet's is the same: a font of its own for each of
// many cells would cost memory and say nothing more.
void TExcelImport::ReadFont(TCellInfo* Cell, const TXlsxFont& Font) {
  TFontStyles styles = 0;
  if (Font.Bold) styles |= FontStyleBit(fsBold);
  if (Font.Italic) styles |= FontStyleBit(fsItalic);
  if (Font.StrikeOut) styles |= FontStyleBit(fsStrikeOut);
  if (Font.Underline == TXlsxUnderline::Single) styles |= FontStyleBit(fsUnderline);
  const int size = static_cast<int>(std::lround(Font.Size));
  const TColor color = ExcelColor(Font.Color, clBlack);
  const TFont* current = Cell->PeekFont() ? Cell->Font() : grid_.Font();
  if (current->Name() == Font.Name && current->Size() == size && current->Color() == color &&
      current->Style() == styles)
    return;
  TFont* own = Cell->Font();
  own->SetName(Font.Name);
  own->SetSize(size);
  own->SetColor(color);
  own->SetStyle(styles);
}

void TExcelImport::ReadBorders(TCellInfo* Cell, const TXlsxStyle& Style) {
  const TXlsxBorderEdge* edges[] = {&Style.Border.Left, &Style.Border.Top, &Style.Border.Right,
                                    &Style.Border.Bottom};
  const TCellSide sides[] = {csLeft, csTop, csRight, csBottom};
  const bool filled = Style.Fill.Pattern != TXlsxPattern::None;
  const TColor lineColor = ColorToRGB(grid_.LineColor());
  for (int i = 0; i < 4; ++i) {
    const TExcelBorder border = ExcelBorder(edges[i]->Style);
    const TColor color = ExcelColor(edges[i]->Color, clBlack);
    if (border.LineStyle != xl::LineStyleNone && color != lineColor) {
      Cell->SetFrame(sides[i], true);
      Cell->SetFrameColor(sides[i], color);
      Cell->SetFrameWidth(sides[i], FrameWidthOf(border.Weight));
      Cell->SetFrameStyle(sides[i], PenStyleOf(border.LineStyle));
    }
    // A filled cell without a border shows no grid line on that side, as in the sheet.
    if (border.LineStyle == xl::LineStyleNone && filled) Cell->SetLine(sides[i], false);
  }
}

}  // namespace

// The grid takes an import that got to its end: the staging grid's cells, the sizes and, for
// the cells it makes later, the first currency symbol the sheet's numbers showed.
void TCustomQelGrid::TakeImport(TCustomQelGrid& Staging, const std::vector<int>& Widths,
                                const std::vector<int>& Heights, const WideString& Currency) {
  TUpdateLock lock(*this);
  SetColor(clWhite);
  Clear();
  SetRows(Staging.Rows());
  SetCols(Staging.Cols());
  TakeCells(Staging);
  SetColWidths(0, Widths);
  SetRowHeights(0, Heights);
  CalMergeCell();
  if (!Currency.isEmpty()) SetCurrencySymbol(Currency);
  lock.End();
}

bool TCustomQelGrid::ImportFromExcel(const WideString& FileName, int FirstRow, int FirstCol, int LastRow,
                                     int LastCol, int SheetIndex, TProgressBar* Progress) {
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  // A grid whose rows are a data set's records cannot take a sheet's rows.
  if (Side().BoundToRecords()) return false;
  TXlsxWorkbook book;
  try {
    book = XlsxReader::ReadFile(FileName);
  } catch (const EXlsxError&) {
    return false;
  }
  const std::size_t index = static_cast<std::size_t>(std::max(SheetIndex, 0));
  if (index >= book.Sheets.size()) return false;
  const TXlsxSheet& sheet = book.Sheets[index];
  const TSheetArea area = ClampedArea(sheet, FirstRow, FirstCol, LastRow, LastCol);
  if (area.Rows() <= 0 || area.Cols() <= 0 ||
      std::int64_t{area.Rows()} * area.Cols() > MaxImportPositions)
    return false;
  TScreenCursor cursor(crAppStart);
  TQelGrid staging(nullptr);
  TExcelImport import(*this, staging, book, sheet, area, Progress);
  // Whatever fails, the application's handlers among it, makes the import false; the last
  // progress report runs in any case.
  const auto succeeds = [](const std::function<void()>& Step) {
    try {
      Step();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  const bool read = succeeds([&] { import.Run(); });
  if (!succeeds([&] { import.Finish(); }) || !read) return false;
  TakeImport(staging, import.Widths(), import.Heights(), import.CurrencySymbol());
  SetPosition(0, SB_HORZ);
  SetPosition(0, SB_VERT);
  pageOriginX_ = leftSpace_;
  pageOriginY_ = topSpace_;
  CalViewRegion();
  if (showPagesLine_) GetPages();
  Invalidate();
  return true;
}

bool TCustomQelGrid::ImportFromExcel(const WideString& FileName, TProgressBar* Progress) {
  if (editing_) HideEditor();
  return ImportFromExcel(FileName, 0, 0, -1, -1, 0, Progress);
}

}  // namespace qel
