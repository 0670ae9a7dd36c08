#pragma once
// The graphic part of a position as the grid paints it on screen and the print component on
// the page: the attributes that place a graphic, and the radio items of a radio cell.
#include <functional>

#include "grid/model/CellData.h"
#include "platform/core/Geometry.h"

namespace qel {

class TCanvas;
class TStrings;

// What places a graphic in its position.
struct TGraphicAttrs {
  int LMargin, TMargin, RMargin, BMargin;
  TAlignment HorAlign;
  TVerAlignment VerAlign;
  bool Stretch, StretchFine, Tile, Transparent;
  TColor TransparentColor;
};

// The attributes of a cell or a column, each replaced by the override record's when it set it.
template <typename Source>
TGraphicAttrs GraphicAttrsOf(const Source& S, const TCellData& D) {
  TGraphicAttrs a{S.GraphicLMargin(),      S.GraphicTMargin(), S.GraphicRMargin(),
                  S.GraphicBMargin(),      S.GraphicHorAlignment(), S.GraphicVerAlignment(),
                  S.Stretch(),             S.StretchFine(),    S.TileGraphic(),
                  S.Transparent(),         S.TransparentColor()};
  if (D.TestSet(cdGraphicLMargin)) a.LMargin = D.GraphicLMargin();
  if (D.TestSet(cdGraphicTMargin)) a.TMargin = D.GraphicTMargin();
  if (D.TestSet(cdGraphicRMargin)) a.RMargin = D.GraphicRMargin();
  if (D.TestSet(cdGraphicBMargin)) a.BMargin = D.GraphicBMargin();
  if (D.TestSet(cdGraphicHorAlignment)) a.HorAlign = D.GraphicHorAlignment();
  if (D.TestSet(cdGraphicVerAlignment)) a.VerAlign = D.GraphicVerAlignment();
  if (D.TestSet(cdStretch)) a.Stretch = D.Stretch();
  if (D.TestSet(cdStretchFine)) a.StretchFine = D.StretchFine();
  if (D.TestSet(cdTileGraphic)) a.Tile = D.TileGraphic();
  if (D.TestSet(cdTransparent)) a.Transparent = D.Transparent();
  if (D.TestSet(cdTransparentColor)) a.TransparentColor = D.TransparentColor();
  return a;
}

// A Width x Height box placed in Area by the graphic alignments; a box larger than the area is
// centred on it, so that it shows its middle.
TRect PlaceBox(const TRect& Area, int Width, int Height, const TGraphicAttrs& A);

// The lengths of a radio group laid out on a canvas.
struct TRadioMetrics {
  int Box = 0;                     // a button's side, to centre it on its text line
  int BoxWidth = 0, BoxHeight = 0; // the button as drawn
  int TextGap = 0;                 // from a button's right edge to its text
  int ItemGap = 0;                 // from an item's text to the next button on one row
  int ColumnStep = 0;              // an item's room on a row, or a column's, besides its text
  int Lead = 0;                    // what a row needs besides its items' room
  int LineGap = 0;                 // between two lines of a column
};

// Draws one button of a radio group into Box.
using TRadioButtonPainter = std::function<void(TCanvas* Canvas, const TRect& Box, bool Checked)>;

// Radio items in the canvas's font: in one row from R's top-left corner when they fit R's
// width, else in columns from the top, a new column starting where the next button would not
// end above R's bottom. ItemIndex is drawn chosen. Answers the width used.
int DrawRadioItems(TCanvas* Canvas, const TRect& R, int ItemIndex, const TStrings& Items,
                   const TRadioMetrics& Metrics, const TRadioButtonPainter& DrawButton);

}  // namespace qel
