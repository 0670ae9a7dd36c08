// Ledger cells on the page: the grid's ledger drawn at the print zoom and the page's scale,
// its rules through the renderer's line so that they scale like every other line.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/Ledger.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"

namespace qel {

// Serves positions with and without a cell object. FrameData must already hold this position's
// data, and the canvas its font.
void DrawCurrenyCell(TPrintRenderer& Renderer, int Row, int Col, const TRect& Inner, const TRect& Clip,
                     int TextTop, const WideString& Text, double Value) {
  TQelPrint& report = Renderer.Report();
  TCustomQelGrid& grid = Renderer.Grid();
  const TPrintRegion& page = Renderer.Region();
  TLedger ledger;
  // A width of 13 at print zoom 150 gives 19.5, hence 20; the minimum of 1 keeps columns from
  // vanishing at small zooms.
  ledger.ColumnWidth =
      std::max(1, RoundHalfAwayToInt(report.PrintZoom() * grid.CurrencyCellWidth() / 100.0));
  // Right is in grid units while TextRect is in device pixels; ScaleX and DestX relate the two.
  ledger.Right = Inner.Right;
  ledger.ScaleX = page.ScaleX;
  ledger.DestX = page.Dest.X;
  ledger.TextRect = Clip;
  ledger.TextTop = TextTop;
  ledger.Rules = report.CellPrintCurrencyLine(Row, Col, &report.FrameData);
  // X is in grid units, as LineTo maps it to the page. The captures are references, so the ledger
  // must not outlive this call.
  ledger.DrawRule = [&Renderer, &Inner](TCanvas*, int X) {
    Renderer.LineTo(TPoint(X, Inner.Top - 1), TPoint(X, Inner.Bottom), 1, 0, 0, 0, 0);
  };
  ledger.Digits = grid.CurrencyDigits();
  ledger.SeparatorColor = TPrintRenderer::Plain(grid.CurrencySeparatorColor());
  ledger.DecimalSeparatorColor = TPrintRenderer::Plain(grid.CurrencyDecimalSeparatorColor());
  ledger.ThousandSeparatorColor = TPrintRenderer::Plain(grid.CurrencyThousandSeparatorColor());
  ledger.Symbol = grid.CurrencySymbol();
  TCanvas* canvas = Renderer.Canvas();
  // The pen belongs to the shared canvas, so its state is kept here and put back after the ledger
  // is drawn.
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen().SetStyle(psSolid);
  canvas->Pen().SetWidth(1);
  const TCellInfo* cell = grid.PeekCell(Row, Col) ? grid.Cells(Row, Col) : nullptr;
  // Dereferenced even when a cell object exists, so Col must have a column.
  const TQelColumn& column = *grid.Columns(Col);
  const char password = cell ? cell->PasswordChar() : column.PasswordChar();
  const TValueType type = cell ? cell->ValueType() : column.ValueType();
  DrawLedger(canvas, ledger, Text, Value, password, type == vtChineseCurrency);
  canvas->Pen().Assign(saved);
}

}  // namespace qel
