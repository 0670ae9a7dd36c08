// The inspector's drop-down list and how it draws its items.
#include "designer/PopupLb.h"

#include "designer/PropertyList.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"

namespace qel {

// Draws the rows of a drop-down list itself; the fixed owner-draw style chosen in the constructor
// is what brings each row to DrawItem. That method fills the row in its selection colours, then
// either hands it to DrawColorItem or calls the inspector's drawing hook and writes the text after
// it. Both paths end with the brush solid again.
TPopupListBox::TPopupListBox(TComponent* AOwner) : TPopupListBase(AOwner) {
  SetCtl3D(false);
  SetIntegralHeight(true);
  SetItemHeight(13);
  SetStyle(lbOwnerDrawFixed);
}

void TPopupListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas& canvas = *Canvas();
  const bool selected = State.Contains(odSelected) || State.Contains(odFocused);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(selected ? clHighlight : clWhite);
  canvas.Font().SetColor(selected ? clWhite : clBlack);
  canvas.FillRect(Rect);
  if (ColorMode) {
    DrawColorItem(canvas, Index, Rect, selected);
    return;
  }
  // Shifts the text to the right of what the hook drew; without a hook it stays 0 and the text
  // starts 2 pixels in.
  int drawn = 0;
  if (Inspector && Prop && Inspector->OnDrawEnumItem)
    Inspector->OnDrawEnumItem(Inspector, &canvas, PropName, Prop, Index, selected, Rect, drawn);
  const QString text = Items()->Strings(Index);
  canvas.Brush().SetStyle(bsClear);
  CanvasTextOut(&canvas, Rect.Left + 2 + drawn, Rect.Top + (Rect.Height() - canvas.TextHeight(text)) / 2, text);
  canvas.Brush().SetStyle(bsSolid);
}

// A square swatch of the item's colour as high as the item, then its name.
void TPopupListBox::DrawColorItem(TCanvas& Canvas, int Index, const TRect& Rect, bool Selected) {
  const QString name = Items()->Strings(Index);
  TColor color = clBlack;
  // Text that is no known colour name is read as a number, and black stands in when that fails
  // too.
  if (!ColorOfName(name, color)) color = StrToIntDef(name, clBlack);
  if (color == clDefault) color = clBlack;
  // In a row 13 high starting at 0, the swatch runs from 1 to 12 both ways, a square of 11 pixels.
  const TRect swatch(Rect.Left + 1, Rect.Top + 1, Rect.Left + Rect.Height() - 1, Rect.Bottom - 1);
  Canvas.Brush().SetColor(color);
  Canvas.FillRect(swatch);
  const TColor back = ColorToRGB(Color());
  // Judges the list's own colour, not the swatch's; one bright channel is enough, so pure red
  // counts as light.
  const bool light = GetRValue(back) >= 193 || GetGValue(back) >= 193 || GetBValue(back) >= 193;
  Canvas.Brush().SetColor(light ? clBlack : (Selected ? clWhite : Color()));
  Canvas.FrameRect(swatch);
  Canvas.Brush().SetStyle(bsClear);
  CanvasTextOut(&Canvas, swatch.Right + 5, Rect.Top + (Rect.Height() - Canvas.TextHeight(name)) / 2, name);
  Canvas.Brush().SetStyle(bsSolid);
}

}  // namespace qel
