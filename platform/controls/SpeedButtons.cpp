// Speed buttons.
#include "platform/controls/SpeedButtons.h"

#include "platform/drawing/Bitmap.h"

namespace qel {

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  SetControlStyle(ButtonStyle(ControlStyle()));
  SetBounds(Left(), Top(), 23, 22);
  // Drawing into the glyph, or assigning to it in SetGlyph, comes back here, so SetGlyph needs no
  // repaint of its own.
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TSpeedButton::SetDown(bool Value) {
  if (groupIndex_ == 0) Value = false;
  if (Value == down_) return;
  // The others go up before this one goes down. Their SetDown(false) does not call RaiseGroup
  // again, so the calls cannot recurse.
  if (Value) RaiseGroup();
  down_ = Value;
  Invalidate();
}

void TSpeedButton::RaiseGroup() {
  // Without a parent there are no siblings to search, so the button changes alone.
  if (!Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (other && other != this && other->groupIndex_ == groupIndex_) other->SetDown(false);
  }
}

void TSpeedButton::SetGlyph(const TBitmap* Value) { glyph_->Assign(Value); }

void TSpeedButton::Click() {
  // Without allowAllUp_ the argument is true whatever down_ is, so a click on the down button
  // leaves it down; with it the click toggles. The state is settled before the inherited Click
  // runs.
  if (groupIndex_ != 0) SetDown(!down_ || !allowAllUp_);
  TGraphicControl::Click();
}

void TSpeedButton::SetPressed(bool Value) {
  pressed_ = Value;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) SetPressed(true);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) SetPressed(false);
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clBtnFace);
  canvas->FillRect(r);
  // A grouped button that is down and a button held by the mouse look the same; both also shift
  // the contents by one pixel.
  const bool sunken = down_ || pressed_;
  if (sunken) DrawEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT);
  else if (!flat_) DrawEdge(canvas, r, EDGE_RAISED, BF_RECT);
  // The glyph and the caption stand side by side, 4 pixels apart, centred together.
  const int shift = sunken ? 1 : 0;
  const QString& caption = Caption();
  canvas->SetFont(Font());
  const int glyphWidth = glyph_->Empty() ? 0 : glyph_->Width();
  const int textWidth = caption.isEmpty() ? 0 : canvas->TextWidth(caption);
  const int spacing = glyphWidth > 0 && textWidth > 0 ? 4 : 0;
  // An 80-pixel button with a 16-pixel glyph and a 30-pixel caption starts the glyph at (80 - 16 -
  // 4 - 30) / 2 = 15 and the text at 35; sunken, at 16 and 36.
  int x = (Width() - glyphWidth - spacing - textWidth) / 2 + shift;
  if (glyphWidth > 0) {
    canvas->Draw(x, (Height() - glyph_->Height()) / 2 + shift, glyph_.get());
    x += glyphWidth + spacing;
  }
  if (textWidth == 0) return;
  // A clear brush lets the text stand on the face already painted instead of filling its own
  // background.
  canvas->Brush().SetStyle(bsClear);
  canvas->Font().SetColor(Enabled() ? clBtnText : clGrayText);
  canvas->TextOut(x, (Height() - canvas->TextHeight(caption)) / 2 + shift, caption);
}

}  // namespace qel
