// Labels.
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Links.h"

namespace qel {

namespace {
// Shared by measuring and painting, so that the size AdjustBounds finds fits the text Paint draws.
constexpr unsigned LabelFormat = DT_LEFT | DT_SINGLELINE;
}  // namespace

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 65, 17);
  SetParentColor(true);
}

void TLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  AdjustBounds();
}

void TLabel::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TLabel::AdjustBounds() {
  // Turning automatic sizing off leaves the label at its last size.
  if (!autoSize_) return;
  // A bitmap of one pixel lends its canvas for measuring, so the label needs no canvas of its own
  // yet; DT_CALCRECT fills in r without drawing.
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->SetFont(Font());
  TRect r(0, 0, 0, 0);
  // An empty caption keeps the height of a line.
  DrawText(measure.Canvas(), Caption().isEmpty() ? QStringLiteral(" ") : Caption(), r, LabelFormat | DT_CALCRECT);
  SetBounds(Left(), Top(), r.Width(), r.Height());
}

void TLabel::Paint() {
  TCanvas* canvas = Canvas();
  TRect r = ClientRect();
  if (!transparent_) {
    canvas->Brush().SetStyle(bsSolid);
    canvas->Brush().SetColor(Color());
    canvas->FillRect(r);
  }
  canvas->Brush().SetStyle(bsClear);
  canvas->SetFont(Font());
  // Must follow SetFont, which would put the label's own colour back.
  if (!Enabled()) canvas->Font().SetColor(clGrayText);
  DrawText(canvas, Caption(), r, LabelFormat);
}

void TLabel::Dispatch(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  // Runs after the inherited handling, so the label is measured once that has dealt with the
  // change.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) AdjustBounds();
}

THyperLinkLabel::THyperLinkLabel(TComponent* AOwner) : TLabel(AOwner) {
  // Detached from the parent's font, so a change there does not replace the blue underlined one.
  SetParentFont(false);
  Font().SetColor(clBlue);
  Font().SetStyle(FontStyleBit(fsUnderline));
  SetCursor(crHandPoint);
}

void THyperLinkLabel::Click() {
  TLabel::Click();
  // The caption itself is the link target, read after the click handlers have run.
  OpenLink(Caption());
}

}  // namespace qel
