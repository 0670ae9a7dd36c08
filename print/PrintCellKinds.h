#pragma once
// The kinds of printed content that have their own painters: check marks, option buttons and
// pictures in cells, money cells written one digit per column, positions without a cell
// object, and the row of column titles over a page. The region and cell renderers call each
// kind through one entry point here.
#include "platform/core/AnsiText.h"
#include "platform/core/Geometry.h"

namespace qel {

class TCanvas;
class TCellInfo;
class TPrintRenderer;
class TQelPrint;
class TStrings;

// ---- graphics ----

// What a printable cell shows besides its text (check mark, option buttons, image, picture,
// a bound field's picture) inside its device rectangle D; answers true when the text is to be
// left out. Pictures print only on a colour printer.
bool DrawGraphic(TPrintRenderer& Renderer, TCellInfo* Cell, const TRect& D);
// The same for a position without a cell object, from its column and bound field; its
// column's pictures print also in black and white.
bool DrawEmptyCellGraphic(TPrintRenderer& Renderer, int Row, int Col);
// A check box in Square (canvas), checked or not, in the themed or the classic look of the
// grid (UseThemes), drawn as vectors at any size.
void DrawCheckMark(TCanvas* Canvas, const TRect& Square, bool Checked);
// The radio group of Items in Rect (canvas) in the canvas font, ItemIndex chosen: on one line
// when it fits Rect's width, else in columns; lengths are screen pixels at the print zoom
// times ScaleX across and ScaleY down.
void DrawRadioButton(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, const TStrings& Items,
                     int ItemIndex, double ScaleX, double ScaleY);

// ---- ledger cells ----

// A money position (its cell object's, else its column's) one digit per column: rules over Inner (grid units relative to the origin), the
// digits of Text in Clip (device pixels) from TextTop down; Value is Text read as a number. The
// columns are the grid's CurrencyCellWidth at the print zoom; the rules (PrintCurrencyLine)
// reach the left edge of Clip, and without them the decimal point is written.
void DrawCurrenyCell(TPrintRenderer& Renderer, int Row, int Col, const TRect& Inner,
                     const TRect& Clip, int TextTop, const WideString& Text, double Value);

// ---- positions without a cell object ----

// The contents of a position without a cell object, from its column.
void DrawEmptyCell(TPrintRenderer& Renderer, int Row, int Col);

// ---- column titles ----

// The grid's column titles in the strip Rect (canvas), each above its column: Offset is the
// grid x that lands at Rect.Left. The strip is as high as the page composer reserved for it,
// the title height at the print zoom, so that the titles meet the grid at every zoom; titles
// of columns wholly left or right of it are not drawn.
void DrawColumnTitles(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, int Offset);

}  // namespace qel
