// Ledger cells on the page: the grid's ledger drawn at the print zoom and the page's scale.
#include <algorithm>

#include "grid/view/Ledger.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintCellParts.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

int Rnd(double Value) { return static_cast<int>(RoundHalfAway(Value)); }

}  // namespace

double LedgerAmount(TQelPrint& Report, WideString& Text) {
  double value = 0;
  if (Text.isEmpty() || !TryStrToFloat(Text, value)) value = 0;
  Text = Format(QStringLiteral("%.*f"), {Report.QelGrid()->CurrencyDigits(), value});
  return value;
}

void DrawCurrenyCell(TQelPrint& Report, bool PrintLines, TCanvas* Canvas, int DestX, int DestY,
                     double ScaleX, double ScaleY, const TRect& InnerRect, const TRect& ClipRect,
                     int TextTop, const WideString& Text, double Value, char PasswordChar,
                     bool Capitals) {
  TCustomQelGrid& grid = *Report.QelGrid();
  TLedger ledger;
  ledger.ColumnWidth = std::max(1, Rnd(Report.PrintZoom() * grid.CurrencyCellWidth() / 100.0));
  ledger.Right = InnerRect.Right;
  ledger.ScaleX = ScaleX;
  ledger.DestX = DestX;
  ledger.RuleTop = Rnd((InnerRect.Top - 1) * ScaleY) + DestY;
  ledger.RuleBottom = Rnd(InnerRect.Bottom * ScaleY) + DestY;
  ledger.TextRect = ClipRect;
  ledger.TextTop = TextTop;
  ledger.Rules = PrintLines;
  ledger.Digits = grid.CurrencyDigits();
  ledger.SeparatorColor = ColorToRGB(grid.CurrencySeparatorColor());
  ledger.DecimalSeparatorColor = ColorToRGB(grid.CurrencyDecimalSeparatorColor());
  ledger.ThousandSeparatorColor = ColorToRGB(grid.CurrencyThousandSeparatorColor());
  ledger.Symbol = grid.CurrencySymbol();
  TPen saved;
  saved.Assign(Canvas->Pen());
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(std::max(1, static_cast<int>(Report.Line_Scale(ScaleX))));
  Canvas->Brush().SetStyle(bsClear);
  DrawLedger(Canvas, ledger, Text, Value, PasswordChar, Capitals);
  Canvas->Pen().Assign(saved);
}

}  // namespace qel
