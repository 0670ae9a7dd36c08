// Border line samples.
#include "platform/controls/LineSample.h"

#include <algorithm>

namespace qel {

namespace {
constexpr int MaxThickness = 3;
}  // namespace

// Three wide and 50 high suits the default shape, a line running down at full thickness.
TLine::TLine(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(Left(), Top(), 3, 50); }

template <typename T>
void TLine::Change(T& Field, T Value) {
  // There is no test for an equal value, so setting the same one repaints too.
  Field = Value;
  Invalidate();
}

void TLine::SetColor(TColor Value) { Change(color_, Value); }
void TLine::SetStyle(TPenStyle Value) { Change(style_, Value); }
void TLine::SetLineShape(TLineShape Value) { Change(lineShape_, Value); }
void TLine::SetBrushColor(TColor Value) { Change(brushColor_, Value); }

void TLine::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(brushColor_);
  canvas->FillRect(ClientRect());
  canvas->Pen().SetWidth(1);
  canvas->Pen().SetColor(color_);
  canvas->Pen().SetStyle(style_);
  const bool across = lineShape_ == lsTopLine;
  // At 3 x 50 a line down gives min(3, 3) = 3 strokes at x 0, 1 and 2; a line across in a control
  // 2 high gives two. A size of zero draws none.
  const int thickness = std::min(MaxThickness, across ? Height() : Width());
  for (int i = 0; i < thickness; ++i) {
    canvas->MoveTo(across ? 0 : i, across ? i : 0);
    canvas->LineTo(across ? Width() : i, across ? i : Height());
  }
}

}  // namespace qel
