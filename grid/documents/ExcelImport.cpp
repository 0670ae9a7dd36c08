/*
 * Answers questions about an already loaded workbook model: how far a sheet is used, how large its
 * columns and rows are, and what a cell holds, shows and looks like. Sizes come out in points, and
 * separate functions turn those into grid pixels for a given dpi. Styles and colours are
 * translated into the spreadsheet program's constants and the grid's colour order. The functions
 * only read their arguments and keep nothing between calls, so they can be called in any order.
 */
#include "grid/documents/ExcelImport.h"

#include <algorithm>
#include <cmath>

#include "grid/documents/XlsxNumberFormat.h"

namespace qel {

namespace {

// Widths are stored in characters of the default font, whose digits are 7 pixels wide at
// 96 dpi; the program shows a width w as this many pixels.
int CharactersToPixels(double Width) {
  // Works in 1/256ths of a character and truncates at the end: a width of 10 gives (2560 + 18) /
  // 256 * 7 = 70.49, so 70 pixels.
  return static_cast<int>(std::trunc((256 * Width + std::trunc(128.0 / 7)) / 256 * 7));
}

constexpr double PointsPerPixel = 72.0 / 96;

}  // namespace

TExcelUsedRange ExcelUsedRange(const TXlsxSheet& Sheet) {
  TExcelUsedRange used;
  for (const TXlsxCell& cell : Sheet.Cells) {
    // A blank cell with a style of its own still extends the range; only blanks in style 0 without
    // a formula are passed over.
    if (cell.Type == TXlsxValueType::Blank && cell.Formula.isEmpty() && cell.Style == 0) continue;
    used.LastRow = std::max(used.LastRow, cell.Row + 1);
    used.LastCol = std::max(used.LastCol, cell.Col + 1);
  }
  return used;
}

double ExcelColumnWidth(const TXlsxSheet& Sheet, int Col) {
  // The binary search needs Columns sorted and without overlaps. It finds the first range ending
  // at or after Col, which may begin beyond Col when Col lies in a gap, hence the test of First.
  auto it = std::lower_bound(Sheet.Columns.begin(), Sheet.Columns.end(), Col,
                             [](const TXlsxColumn& c, int col) { return c.Last < col; });
  const bool own = it != Sheet.Columns.end() && it->First <= Col;
  if (own && it->Hidden) return 0;
  int pixels = 0;
  if (own && it->Width) pixels = CharactersToPixels(*it->Width);
  else if (Sheet.DefaultColWidth) pixels = CharactersToPixels(*Sheet.DefaultColWidth);
  else pixels = (Sheet.BaseColWidth * 7 + 5 + 7) / 8 * 8;  // 5 pixels of margin, on a multiple of 8
  return pixels * PointsPerPixel;
}

double ExcelRowHeight(const TXlsxSheet& Sheet, int Row) {
  auto it = std::lower_bound(Sheet.Rows.begin(), Sheet.Rows.end(), Row,
                             [](const TXlsxRow& r, int row) { return r.Index < row; });
  const bool own = it != Sheet.Rows.end() && it->Index == Row;
  // Hidden is tested before the height, so a hidden row that still stores a height answers 0.
  if (own && it->Hidden) return 0;
  if (own && it->Height) return *it->Height;
  return Sheet.DefaultRowHeight.value_or(15);
}

int ExcelPointsToPixels(double Points, int Dpi) { return static_cast<int>(std::nearbyint(Points / 72 * Dpi)); }

int ExcelColumnPixels(double Points, int Dpi) { return ExcelPointsToPixels(Points, Dpi) + 3; }

QString ExcelFormula(const TXlsxCell& Cell) {
  // The formula goes first, so a calculated cell answers its formula and not its stored result.
  if (!Cell.Formula.isEmpty()) return u'=' + Cell.Formula;
  switch (Cell.Type) {
    case TXlsxValueType::Number: return XlsxGeneralNumber(Cell.Number);
    case TXlsxValueType::Boolean: return Cell.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: return Cell.Text;
  }
}

QString ExcelText(const TXlsxWorkbook& Book, const TXlsxCell& Cell) {
  return XlsxDisplayText(Cell, Book.StyleOf(Cell).NumberFormat, Book.Date1904);
}

int ExcelHorizontalAlignment(TXlsxHorizontal Value) {
  switch (Value) {
    case TXlsxHorizontal::Left: return xl::Left;
    case TXlsxHorizontal::Center: return xl::Center;
    case TXlsxHorizontal::Right: return xl::Right;
    case TXlsxHorizontal::Fill: return xl::Fill;
    case TXlsxHorizontal::Justify: return xl::Justify;
    case TXlsxHorizontal::CenterContinuous: return xl::CenterAcrossSelection;
    case TXlsxHorizontal::Distributed: return xl::Distributed;
    default: return xl::General;
  }
}

int ExcelVerticalAlignment(TXlsxVertical Value) {
  switch (Value) {
    case TXlsxVertical::Top: return xl::Top;
    case TXlsxVertical::Center: return xl::Center;
    case TXlsxVertical::Justify: return xl::Justify;
    case TXlsxVertical::Distributed: return xl::Distributed;
    default: return xl::Bottom;  // none written: the cell sits at the bottom
  }
}

TColor ExcelColor(const TXlsxColor& Color, TColor Automatic) {
  if (!Color.Set) return Automatic;
  const std::uint32_t rgb = Color.Rgb;
  // Swaps red and blue and drops anything above the low 24 bits: 0xFF8000 becomes 0x0080FF.
  return static_cast<TColor>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

TColor ExcelInteriorColor(const TXlsxFill& Fill) {
  switch (Fill.Pattern) {
    case TXlsxPattern::None: return clWhite;
    case TXlsxPattern::Solid: return ExcelColor(Fill.Foreground, clWhite);
    // A pattern mixes two colours but the result is one, so the background stands for the whole
    // fill.
    default: return ExcelColor(Fill.Background, clWhite);
  }
}

TExcelBorder ExcelBorder(TXlsxBorderStyle Style) {
  using S = TXlsxBorderStyle;
  // One sheet style splits into a line style and a weight: MediumDashed becomes Dash with Medium.
  switch (Style) {
    case S::Thin: return {xl::Continuous, xl::Thin};
    case S::Medium: return {xl::Continuous, xl::Medium};
    case S::Thick: return {xl::Continuous, xl::Thick};
    case S::Hair: return {xl::Continuous, xl::Hairline};
    case S::Double: return {xl::Double, xl::Thick};
    case S::Dashed: return {xl::Dash, xl::Thin};
    case S::MediumDashed: return {xl::Dash, xl::Medium};
    case S::Dotted: return {xl::Dot, xl::Thin};
    case S::DashDot: return {xl::DashDot, xl::Thin};
    case S::MediumDashDot: return {xl::DashDot, xl::Medium};
    case S::DashDotDot: return {xl::DashDotDot, xl::Thin};
    case S::MediumDashDotDot: return {xl::DashDotDot, xl::Medium};
    case S::SlantDashDot: return {xl::SlantDashDot, xl::Medium};
    default: return {xl::LineStyleNone, xl::Thin};
  }
}

}  // namespace qel
