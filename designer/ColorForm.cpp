// The colour palette popup.
#include "designer/ColorForm.h"

#include "graphics/DialogLayout.h"
#include "grid/editing/EntityStyleTables.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/drawing/Bitmap.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// Draws a palette of flat buttons whose glyphs are themselves the record of the colours on offer.
// The constructor lays out the strip, the default bar and the swatch grid, and ties each button to
// one click handler, which reads the colour back from the glyph. Choice, Esc and focus loss leave
// through Tell, which sends nothing when the owner is not a window control.
constexpr int SwatchSize = 18;

TSpeedButton* AddFlatButton(TfrmColor& Form, int Left, int Top, int Width, int Height) {
  auto* button = AddControl<TSpeedButton>(Form, Left, Top, Width, Height);
  button->SetFlat(true);
  button->OnClick = [&Form, button](TObject*) { Form.btnDefaultClick(button); };
  return button;
}

}  // namespace

TfrmColor::TfrmColor(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  SetDropsDown(true);
  SetClientWidth(160);
  SetClientHeight(135);
  SetVisible(false);
  Bar = AddControl<TPanel>(*this, 3, 3, 155, 6);
  Bar->SetBevelOuter(bvNone);
  Bar->SetColor(clBtnShadow);
  btnDefault = AddFlatButton(*this, 8, 11, 145, 22);
  SetDefaultBarColor(clBlack);
  const auto& colors = PresetColors();
  for (int i = 0; i < 40; ++i) {
    // Eight to a row: swatch 10 is column 2, row 1, at left 44 and top 54. The last, 39, ends at
    // 152 by 126, inside the 160 by 135 client area.
    TSpeedButton* swatch = AddFlatButton(*this, 8 + (i % 8) * SwatchSize, 36 + (i / 8) * SwatchSize, SwatchSize, SwatchSize);
    TBitmap glyph;
    FillGlyph(glyph, 14, 14, colors[size_t(i)]);
    swatch->SetGlyph(&glyph);
    Swatches[size_t(i)] = swatch;
  }
}

void TfrmColor::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ExStyle |= WS_EX_TOPMOST;
}

// The bar: a black frame around the colour.
void TfrmColor::SetDefaultBarColor(TColor Color) {
  TBitmap glyph;
  FillGlyph(glyph, 137, 14, clBlack);
  glyph.Canvas()->Brush().SetColor(Color);
  glyph.Canvas()->FillRect(TRect(2, 2, glyph.Width() - 2, glyph.Height() - 2));
  btnDefault->SetGlyph(&glyph);
}

void TfrmColor::Tell(UINT Msg, LPARAM LParam) {
  if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
    owner->Perform(Msg, reinterpret_cast<WPARAM>(this), LParam);
}

void TfrmColor::btnDefaultClick(TSpeedButton* Button) {
  TBitmap* glyph = Button->Glyph();
  // The middle is (68, 7) in the 137 by 14 bar, clear of its two-pixel black frame, and (7, 7) in
  // a 14 by 14 swatch.
  Tell(WM_COLOR_CHOSEN, glyph->Canvas()->Pixel(glyph->Width() / 2, glyph->Height() / 2));
}

void TfrmColor::KeyDown(WORD& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE) Tell(WM_COLOR_CANCEL, 0);
}

void TfrmColor::Dispatch(TMessage& Message) {
  TForm::Dispatch(Message);
  if (Message.Msg == WM_KILLFOCUS) Tell(WM_COLOR_DEACTIVE, LPARAM(Message.WParam));
}

}  // namespace qel
