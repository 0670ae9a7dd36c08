#pragma once
// The parts of a printed position that are more than its text: ledger cells of money amounts,
// check boxes, radio groups and pictures, and the column titles above a gtGrid page. Each
// takes the page transformation of the renderer: a grid x (relative to the page origin)
// becomes Round(x * ScaleX) + DestX on the canvas, a grid y likewise.
#include "grid/model/CellData.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Geometry.h"

namespace qel {

class TCanvas;
class TCellInfo;
class TQelPrint;
class TStrings;

// ---- ledger cells ----

// A money cell digit by digit in columns of the grid's CurrencyCellWidth at the print zoom,
// from InnerRect's right edge (grid units relative to the page origin) leftward, clipped to
// ClipRect (canvas) and written at TextTop. PrintLines draws the column rules (down to the
// left edge of ClipRect) in the grid's currency colours; without them the decimal point is
// written. Capitals writes the capital digits.
void DrawCurrenyCell(TQelPrint& Report, bool PrintLines, TCanvas* Canvas, int DestX, int DestY,
                     double ScaleX, double ScaleY, const TRect& InnerRect, const TRect& ClipRect,
                     int TextTop, const WideString& Text, double Value, char PasswordChar,
                     bool Capitals);
// The amount of a ledger text (0 for an empty text or one that is no number); Text becomes the
// amount with the grid's CurrencyDigits decimals.
double LedgerAmount(TQelPrint& Report, WideString& Text);

// ---- graphics ----

// A check box in Square (canvas), checked or not, in the themed or the classic look of the
// grid (UseThemes), drawn as vectors at any size.
void DrawCheckMark(TCanvas* Canvas, const TRect& Square, bool Checked);
// The radio group of Items in Rect (canvas) in the canvas font, ItemIndex chosen: on one line
// when it fits Rect's width, else in columns; lengths are screen pixels at the print zoom
// times ScaleX across and ScaleY down.
void DrawRadioButton(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, const TStrings& Items,
                     int ItemIndex, double ScaleX, double ScaleY);
// The graphic part of Cell, its attributes overridden by Data: a check box, a radio group, or
// (with ColorPrinter) its picture, a bound field's or an image of the grid's list. True when a
// bound field's picture was drawn: the text is then left out.
bool DrawGraphic(TQelPrint& Report, TCanvas* Canvas, TCellInfo* Cell, TCellData& Data,
                 int OrgX, int OrgY, int DestX, int DestY, double ScaleX, double ScaleY);
// The same for a position without a cell object, from its column and bound field; its
// column's pictures print also in black and white.
bool DrawEmptyCellGraphic(TQelPrint& Report, TCanvas* Canvas, int Row, int Col,
                          TCellData& Data, int OrgX, int OrgY, int DestX, int DestY,
                          double ScaleX, double ScaleY);

// ---- column titles ----

// The grid's column titles in the strip Rect (canvas), each above its column: Offset is the
// grid x that lands at Rect.Left. The strip is as high as the page composer reserved for it,
// the title height at the print zoom, so that the titles meet the grid at every zoom.
void DrawColumnTitles(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, int Offset);

}  // namespace qel
