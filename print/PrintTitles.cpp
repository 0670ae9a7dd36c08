// The column titles above the grid area of a gtGrid page.
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintCellKinds.h"
#include "print/QelPrint.h"

namespace qel {

namespace {


// Black and white output keeps white and makes every other colour black.
TColor Printed(TColor Color, bool ColorPrinter) {
  const TColor rgb = ColorToRGB(Color);
  return ColorPrinter || rgb == clWhite ? rgb : clBlack;
}

void DrawTitle(TQelPrint& Report, TCanvas* Canvas, TQelColumnTitle& Title, const TRect& R) {
  TCustomQelGrid& grid = *Report.QelGrid();
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(ColorToRGB(Title.Color()));
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetMode(pmCopy);
  if (Report.ColorPrinter) Canvas->FillRect(R);
  Canvas->Pen().SetColor(Printed(grid.TitleLineColor(), Report.ColorPrinter));
  Canvas->MoveTo(R.Left, R.Bottom);
  Canvas->LineTo(R.Left, R.Top);
  Canvas->LineTo(R.Right, R.Top);
  Canvas->LineTo(R.Right, R.Bottom);
  Canvas->LineTo(R.Left, R.Bottom);
  if (Title.Caption().isEmpty() || R.Width() < 1 || R.Height() < 1) return;
  Canvas->Brush().SetStyle(bsClear);
  TFont saved;
  saved.Assign(Canvas->Font());
  Report.AssignFont(Canvas, *Title.Font(), nullptr);
  Canvas->Font().SetColor(Printed(Canvas->Font().Color(), Report.ColorPrinter));
  static const unsigned formats[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TRect text = R;
  if (Title.Alignment() == taLeftJustify) text.Left += 2;
  if (Title.Alignment() == taRightJustify) text.Right -= 2;
  QelDrawText(Canvas, Title.Caption(), -1, text, formats[Title.Alignment()] | DT_VCENTER | DT_SINGLELINE);
  Canvas->Font().Assign(saved);
}

}  // namespace

void DrawColumnTitles(TQelPrint& Report, TCanvas* Canvas, const TRect& Rect, int Offset) {
  TCustomQelGrid* grid = Report.QelGrid();
  if (!grid) return;
  for (int col = 0; col < grid->Cols(); ++col) {
    TQelColumnTitle* title = grid->Columns(col)->Title();
    if (!title) continue;
    const TRect cell = grid->GetCellPrintRect(0, col);
    const TRect r(RoundHalfAwayToInt((cell.Left - Offset) * Report.ScaleX) + Rect.Left, Rect.Top,
                  RoundHalfAwayToInt((cell.Right - Offset) * Report.ScaleX) + Rect.Left, Rect.Bottom);
    // A title outside the strip would be clipped away, yet its caption would stay in the
    // document's text, where searching and copying the page would find it.
    if (r.Right <= Rect.Left || r.Left >= Rect.Right) continue;
    DrawTitle(Report, Canvas, *title, r);
  }
}

}  // namespace qel
