#pragma once
// What a workbook answers for the grid's Excel import, taken from the workbook model the way
// the spreadsheet program would answer it: the used range, column widths and row heights in
// points, a cell's formula and shown text, and its alignments, colours and borders as the
// program's constants.
#include <QString>

#include "grid/documents/XlsxWorkbook.h"
#include "platform/core/Colors.h"

namespace qel {

// The program's constants for alignments, borders and fills.
namespace xl {
constexpr int Left = -4131, Right = -4152, Center = -4108, Top = -4160, Bottom = -4107;
constexpr int General = 1, Fill = 5, Justify = -4130, CenterAcrossSelection = 7, Distributed = -4117;
constexpr int LineStyleNone = -4142, Continuous = 1, Dash = -4115, Dot = -4118, DashDot = 4,
              DashDotDot = 5, SlantDashDot = 13, Double = -4119;
constexpr int Hairline = 1, Thin = 2, Medium = -4138, Thick = 4;
constexpr int ColorIndexNone = -4142;
}  // namespace xl

// The last used row and column, counted from 1: the cells that hold a value or a formula or
// have a style of their own. An empty sheet answers 1 and 1.
struct TExcelUsedRange {
  int LastRow = 1;
  int LastCol = 1;
};
TExcelUsedRange ExcelUsedRange(const TXlsxSheet& Sheet);

// Sizes in points; 0 for a hidden column or row.
double ExcelColumnWidth(const TXlsxSheet& Sheet, int Col);
double ExcelRowHeight(const TXlsxSheet& Sheet, int Row);
// The grid's pixels for a row height in points: rounded to the nearest (ties to even). The
// height is the whole row, so a row exported and imported again keeps its pixels.
int ExcelPointsToPixels(double Points, int Dpi);
// A column's pixels: those of its width in points, plus 3.
int ExcelColumnPixels(double Points, int Dpi);

// The cell's formula with its "=", or else its value as text.
QString ExcelFormula(const TXlsxCell& Cell);
// The text the cell shows through its number format.
QString ExcelText(const TXlsxWorkbook& Book, const TXlsxCell& Cell);

int ExcelHorizontalAlignment(TXlsxHorizontal Value);
int ExcelVerticalAlignment(TXlsxVertical Value);
// A colour as the grid keeps it ($00BBGGRR); automatic answers Automatic.
TColor ExcelColor(const TXlsxColor& Color, TColor Automatic);
// The fill's colour, clWhite without a fill.
TColor ExcelInteriorColor(const TXlsxFill& Fill);

struct TExcelBorder {
  int LineStyle = xl::LineStyleNone;
  int Weight = xl::Thin;
};
TExcelBorder ExcelBorder(TXlsxBorderStyle Style);

}  // namespace qel
