// Group boxes.
#include "platform/controls/GroupBox.h"

#include "platform/drawing/Canvas.h"

namespace qel {

namespace {
// Where the caption starts on the frame's top line, and the room left on each side of it.
constexpr int CaptionLeft = 8, CaptionPad = 2;
}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(Left(), Top(), 185, 105);
  SetParentColor(true);
}

// The frame's top line runs through the middle of the caption, which blanks the line under it.
void TGroupBox::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  const int textHeight = canvas.TextHeight(QStringLiteral("0"));
  TRect frame(0, textHeight / 2, Width(), Height());
  DrawEdge(&canvas, frame, EDGE_ETCHED, BF_RECT);
  if (Caption().isEmpty()) return;
  const TRect label = Bounds(CaptionLeft, 0, canvas.TextWidth(Caption()) + 2 * CaptionPad, textHeight);
  canvas.FillRect(label);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(Enabled() ? Font().Color() : clGrayText);
  canvas.TextOut(label.Left + CaptionPad, 0, Caption());
}

}  // namespace qel
