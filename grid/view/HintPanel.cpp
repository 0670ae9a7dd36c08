#include "grid/view/HintPanel.h"

#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// Room around the text inside the panel's frame.
constexpr int kTextMarginX = 4;
constexpr int kTextMarginY = 2;

}  // namespace

THintPanel::THintPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetColor(clInfoBk);
  SetBevelOuter(bvNone);
  SetBorderWidth(0);
  SetVisible(false);
}

void THintPanel::SetHintText(const QString& Text) {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  SetBounds(Left(), Top(), canvas->TextWidth(Text) + 2 * kTextMarginX,
            canvas->TextHeight(Text) + 2 * kTextMarginY);
  SetCaption(Text);
}

}  // namespace qel
