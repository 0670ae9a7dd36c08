/*
 * Measures a text to size the panel, then places and paints it; ShowAt keeps the size SetText last
 * computed, so the text is set first.
 */
#include "grid/view/HintPanel.h"

#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

constexpr int kTextLeft = 10;
constexpr int kTextTop = 2;
constexpr TColor kLightEdge = 0xC8D0D4;

}  // namespace

THintPanel::THintPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  Font().SetName(QStringLiteral("Tahoma"));
}

void THintPanel::SetText(const QString& Text) {
  TCanvas* canvas = Canvas();
  // TextWidth and TextHeight measure in the canvas font, so it must match the one Paint uses or
  // the text would not fit.
  canvas->SetFont(Font());
  TControl::SetText(Text);
  SetBounds(Left(), Top(), canvas->TextWidth(Text) + 2 * kTextLeft,
            canvas->TextHeight(Text) + 2 * kTextTop);
  if (Visible()) Invalidate();
}

void THintPanel::ShowAt(const TPoint& P) {
  SetBounds(P.X, P.Y, Width(), Height());
  BringToFront();
  SetVisible(true);
}

void THintPanel::Paint() {
  TCanvas* canvas = Canvas();
  const int w = Width(), h = Height();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clInfoBk);
  canvas->FillRect(TRect(0, 0, w, h));
  canvas->Pen().SetColor(kLightEdge);
  canvas->MoveTo(0, h - 1);
  canvas->LineTo(0, 0);
  canvas->LineTo(w - 1, 0);
  canvas->Pen().SetColor(clBlack);
  canvas->LineTo(w - 1, h - 1);
  // LineTo leaves out its end point, so the line runs to -1 to colour the pixel at x = 0.
  canvas->LineTo(-1, h - 1);
  canvas->SetFont(Font());
  canvas->Brush().SetStyle(bsClear);
  canvas->TextOut(kTextLeft, kTextTop, Text());
}

}  // namespace qel
