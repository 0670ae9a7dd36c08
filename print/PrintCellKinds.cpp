// The plain forms of the special kinds: texts as they read, no graphics.
#include "print/PrintCellKinds.h"

#include "graphics/QelUtilsCanvas.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintRenderer.h"

namespace qel {

// False tells DrawCell to go on to the cell's text.
bool DrawGraphic(TPrintRenderer&, TCellInfo*, const TRect&) { return false; }

// The amount is written as one run of text, starting one device pixel inside Clip's left edge.
void DrawCurrenyCell(TPrintRenderer& Renderer, TCellInfo*, const TRect&, const TRect& Clip,
                     int TextTop, const WideString& Text, double) {
  CanvasTextRect(Renderer.Canvas(), Clip, Clip.Left + 1, TextTop, Text);
}

void DrawEmptyCell(TPrintRenderer& Renderer, int Row, int Col) {
  const WideString text = Renderer.Grid().CellDisplayText(Row, Col);
  if (text.isEmpty()) return;
  const TRect d = Renderer.MapRect(Renderer.Grid().GetCellPrintRect(Row, Col));
  TCanvas* canvas = Renderer.Canvas();
  // The clear brush keeps the text from painting over its background; solid is put back for the
  // fills of the next position.
  canvas->Brush().SetStyle(bsClear);
  CanvasTextRect(canvas, d, d.Left + 1, d.Top + 1, text);
  canvas->Brush().SetStyle(bsSolid);
}

void DrawColumnTitles(TPrintRenderer&, const TRect&, int) {}

}  // namespace qel
