#pragma once
// The kinds of printed content that have their own painters: check marks, option buttons and
// pictures in cells, money cells written one digit per column, positions without a cell
// object, and the row of column titles over a page. The region and cell renderers call each
// kind through one entry point here.
#include "platform/core/AnsiText.h"
#include "platform/core/Geometry.h"

namespace qel {

class TCellInfo;
class TPrintRenderer;

// What a printable cell shows besides its text (check mark, option buttons, image, picture,
// a bound field's picture) inside its device rectangle D; answers true when the text is to be
// left out.
bool DrawGraphic(TPrintRenderer& Renderer, TCellInfo* Cell, const TRect& D);
// A money cell one digit per column: rules over Inner (grid units relative to the origin), the
// digits of Text in Clip (device pixels) from TextTop down; Value is Text read as a number.
void DrawCurrenyCell(TPrintRenderer& Renderer, TCellInfo* Cell, const TRect& Inner,
                     const TRect& Clip, int TextTop, const WideString& Text, double Value);
// The contents of a position without a cell object, from its column.
void DrawEmptyCell(TPrintRenderer& Renderer, int Row, int Col);
// The column titles over the grid area whose device corner is Rect's top-left; Offset is the
// print x of the first printed column's left edge.
void DrawColumnTitles(TPrintRenderer& Renderer, const TRect& Rect, int Offset);

}  // namespace qel
