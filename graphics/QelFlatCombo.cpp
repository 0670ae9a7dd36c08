/*
 * Draws the stock combo box with a flat or hot look, and builds a font list on top of it. Paint
 * lets the base class draw first and then lays the image, border and button over it, while mouse
 * and focus messages redraw just the border and the button. The edit part is placed from the same
 * widths the painting uses, so the two must change together. The font combo keeps each family's
 * type bits in the item's object slot. It fills its list when the window is created and again
 * after loading, and reads those bits back to draw the mark.
 */
#include "graphics/QelFlatCombo.h"

#include <algorithm>

#include "platform/controls/FontFamilies.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {

// Measures on a scratch bitmap, so it also works while the control has no window, as in the
// constructor.
int FontTextHeight(const TFont& Font) {
  TBitmap probe;
  probe.Canvas()->SetFont(Font);
  return probe.Canvas()->TextHeight(QStringLiteral("0"));
}

void FrameWith(TCanvas* Canvas, const TRect& R, TColor Colour) {
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(Colour);
  Canvas->FrameRect(R);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQelFlatCustomComboBox

TQelFlatCustomComboBox::TQelFlatCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(csReplicatable);
  SetControlStyle(style);
  SetItemHeight(FontTextHeight(Font()));
  SetWidth(100);
}

void TQelFlatCustomComboBox::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  Perform(EM_SETREADONLY, Value ? 1 : 0, 0);
}

int TQelFlatCustomComboBox::GetListHeight() const {
  const int shown = std::min(DropDownCount(), Items()->Count());
  // An empty list, or a DropDownCount of 0, still gets the height of one row. With an item height
  // of 13, three items give 13 * 3 + 4 = 43 and none give 17.
  if (DropDownCount() > 0 && Items()->Count() > 0) return ItemHeight() * shown + 4;
  return ItemHeight() + 4;
}

void TQelFlatCustomComboBox::PaintListFrame(TCanvas* Canvas, const TRect& Bounds) {
  TRect r = Bounds;
  DrawEdge(Canvas, r, EDGE_RAISED, BF_RECT);
}

bool TQelFlatCustomComboBox::GetSolidBorder() {
  return ComponentState().Contains(csDesigning) || DroppedDown() || Focused() || mouseIn_;
}

// The edit rectangle depends on the width and height, so it has to be placed again after each
// resize.
void TQelFlatCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceEditPart();
}

void TQelFlatCustomComboBox::SetImageWidth(int Value) {
  imageWidth_ = Value;
  PlaceEditPart();
}

void TQelFlatCustomComboBox::PlaceEditPart() {
  // At width 100 with an 11-pixel button and no image the edit covers columns 3 to 84. Column 85
  // is left to the inner frame, 86 to the separator and 87 to 97 to the button. An image moves the
  // left edge and shortens the width by the same amount, so the right edge stays.
  SetEditRect(Bounds(imageWidth_ + 3, 3, Width() - buttonWidth_ - 7 - imageWidth_, Height() - 6));
}

void TQelFlatCustomComboBox::DrawImage(TCanvas* Canvas, int, const TRect& R) {
  if (imageWidth_ <= 0) return;
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(ColorToRGB(clWindow));
  Canvas->FillRect(R);
}

void TQelFlatCustomComboBox::PaintBorder(TCanvas* Canvas, bool Solid) {
  const int w = Width();
  const int h = Height();
  TRect r = Rect(1, 1, w - 1, h - 1);
  FrameWith(Canvas, r, ColorToRGB(clBtnFace));
  // The inner ring stops short of the button, which PaintButton fills and frames itself.
  r = Rect(2, 2, w - 2 - (buttonWidth_ + 1), h - 2);
  FrameWith(Canvas, r, ColorToRGB(clWindow));
  r = Rect(0, 0, w, h);
  if (Solid) DrawEdge(Canvas, r, BDR_SUNKENOUTER, BF_RECT);
  else FrameWith(Canvas, r, ColorToRGB(clBtnFace));
}

TPoint TQelFlatCustomComboBox::GlyphPos() const {
  // Top left corner of the 5 by 3 arrow. At 100 by 21 it is (5 + 100 - 11 - 4, 17 / 2 + 1) = (90,
  // 9), which leaves 3 pixels of the button on either side.
  return {buttonWidth_ / 2 + Width() - buttonWidth_ - 4, (Height() - 4) / 2 + 1};
}

void TQelFlatCustomComboBox::PaintButton(TCanvas* Canvas, int State) {
  const int w = Width();
  const int h = Height();
  TRect b = Rect(w - buttonWidth_ - 2, 2, w - 2, h - 2);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(ColorToRGB(clBtnFace));
  Canvas->FillRect(b);
  const TPoint g = GlyphPos();
  const int lineX = w - 3 - buttonWidth_;
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
  // The flat button wears a ring and separator in the window colour and has no raised edge.
  if (State == 0) {
    FrameWith(Canvas, b, ColorToRGB(clWindow));
    Canvas->Pen().SetColor(clWindow);
    Canvas->MoveTo(lineX, 2);
    Canvas->LineTo(lineX, h - 2);
    PaintButtonGlyph(Canvas, g.X, g.Y);
    return;
  }
  DrawEdge(Canvas, b, State == 1 ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  Canvas->Pen().SetColor(clBtnFace);
  Canvas->MoveTo(lineX, 1);
  Canvas->LineTo(lineX, h - 1);
  // A pressed button moves its arrow one pixel right and down.
  if (State == 2) PaintButtonGlyph(Canvas, g.X + 1, g.Y + 1);
  else PaintButtonGlyph(Canvas, g.X, g.Y);
}

// LineTo leaves out its end point, so the three rows are 5, 3 and 1 pixels long. The pen is set
// here because PaintButton leaves it in the separator's colour.
void TQelFlatCustomComboBox::PaintButtonGlyph(TCanvas* Canvas, int X, int Y) {
  Canvas->Pen().SetColor(clBlack);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->MoveTo(X, Y);
  Canvas->LineTo(X + 5, Y);
  Canvas->MoveTo(X + 1, Y + 1);
  Canvas->LineTo(X + 4, Y + 1);
  Canvas->MoveTo(X + 2, Y + 2);
  Canvas->LineTo(X + 3, Y + 2);
}

void TQelFlatCustomComboBox::PaintDisabled(TCanvas* Canvas) {
  const TRect client = ClientRect();
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(ColorToRGB(clBtnFace));
  Canvas->FillRect(client);
  FrameWith(Canvas, Rect(client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2), ColorToRGB(clWindow));
  const TPoint g = GlyphPos();
  PaintButtonGlyph(Canvas, g.X, g.Y);
}

// A disabled combo skips the base painting altogether. Otherwise the base class must come first,
// as it would cover the parts drawn here.
void TQelFlatCustomComboBox::Paint() {
  if (!Enabled()) {
    PaintDisabled(Canvas());
    return;
  }
  TCustomComboBox::Paint();
  DrawImage(Canvas(), ItemIndex(), Rect(3, 3, 3 + imageWidth_, Height() - 3));
  const bool solid = GetSolidBorder();
  PaintBorder(Canvas(), solid);
  // Solid covers design time too, so a combo in the designer shows the hot button.
  PaintButton(Canvas(), !solid ? 0 : DroppedDown() ? 2 : 1);
}

// Hot tracking repaints only the border and the button, never the text.
void TQelFlatCustomComboBox::PaintHot(bool Solid, int ButtonState) {
  PaintBorder(Canvas(), Solid);
  PaintButton(Canvas(), ButtonState);
}

// The border turns solid while the edit part has the focus.
void TQelFlatCustomComboBox::ComboWndProc(TMessage& Message) {
  // The base class goes first, so that the border and button end up on top of whatever it draws.
  TCustomComboBox::ComboWndProc(Message);
  if (Message.Msg == WM_SETFOCUS) PaintHot(true, 1);
  else if (Message.Msg == WM_KILLFOCUS) PaintHot(false, 0);
}

void TQelFlatCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TCustomComboBox::Dispatch(Message);
      const bool enter = Message.Msg == CM_MOUSEENTER;
      // Recorded even when nothing is repainted now, because the next Paint asks GetSolidBorder,
      // which reads it.
      mouseIn_ = enter;
      if (Enabled() && !Focused() && !DroppedDown()) PaintHot(enter, enter ? 1 : 0);
      return;
    }
    case CN_COMMAND:
      TCustomComboBox::Dispatch(Message);
      // Closing the list takes the button from pressed back to hot. The notification code is in
      // the high word of WParam.
      if (HIWORD(Message.WParam) == CBN_CLOSEUP && HandleAllocated()) PaintButton(Canvas(), 1);
      return;
    case CM_ENABLEDCHANGED:
      // A disabled combo shows its face without the text.
      TCustomComboBox::Dispatch(Message);
      EditPart()->SetVisible(Enabled());
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TCustomComboBox::Dispatch(Message);
      // Set before the window is created again, so that the new one starts with the right row
      // height.
      SetItemHeight(FontTextHeight(Font()));
      if (HandleAllocated()) RecreateWnd();
      return;
    case WM_SETTEXT:
      TCustomComboBox::Dispatch(Message);
      // The image may depend on the text, as the font combo's mark does, so the whole control is
      // repainted.
      Invalidate();
      return;
    default:
      TCustomComboBox::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// TQelFlatFontComboBox

TQelFlatFontComboBox::TQelFlatFontComboBox(TComponent* AOwner) : TQelFlatCustomComboBox(AOwner) {
  RegisterFontListResources();
  mark_ = std::make_unique<TBitmap>();
  LoadBitmapResource(QStringLiteral("TRUETYPE"), *mark_);
  // Without the bitmap mark_ stays null; Init, DrawItem and DrawImage test for that, and
  // TrueTypeMark returns null.
  if (mark_->Empty()) mark_.reset();
  else mark_->SetTransparent(true);
  SetDropDownCount(12);
  SetWidth(150);
  SetReadOnly(true);
  SetSorted(true);
}

TQelFlatFontComboBox::~TQelFlatFontComboBox() = default;

// The object slot holds plain bits and no address, so it must not be dereferenced or freed.
std::uintptr_t TQelFlatFontComboBox::FontType(int Index) const {
  return reinterpret_cast<std::uintptr_t>(Items()->Objects(Index));
}

// Does nothing without a window; CreateWnd calls it again once there is one. The text is saved and
// put back around the refill, since clearing the list may lose it.
void TQelFlatFontComboBox::PopulateList() {
  if (!HandleAllocated()) return;
  const QString current = Text();
  Items()->BeginUpdate();
  Items()->Clear();
  // Only the screen's fonts: this platform prints with the same families.
  for (const TFontFamily& family : EnumScreenFontFamilies()) {
    // A family reported more than once keeps the bits of its first entry.
    if (Items()->IndexOf(family.Name) >= 0) continue;
    std::uintptr_t bits = family.FontType;
    // A TrueType family (0x4) with a text character set becomes 0x104, while a symbol one stays
    // 0x4.
    if (family.CharSet != SYMBOL_CHARSET) bits |= NotSymbolFont;
    Items()->AddObject(family.Name, reinterpret_cast<void*>(bits));
  }
  Items()->EndUpdate();
  SetText(current);
}

void TQelFlatFontComboBox::CreateWnd() {
  TQelFlatCustomComboBox::CreateWnd();
  PopulateList();
}

// Selects the font named by the text, or the first item if the list lacks it; an empty list
// selects nothing. updating_ keeps a Click during this from reaching OnClick.
void TQelFlatFontComboBox::Reset() {
  if (ComponentState().Contains(csDesigning)) return;
  updating_ = true;
  PopulateList();
  const int index = Items()->IndexOf(Text());
  if (index >= 0) SetItemIndex(index);
  else if (Items()->Count() > 0) SetItemIndex(0);
  updating_ = false;
}

void TQelFlatFontComboBox::Loaded() {
  TQelFlatCustomComboBox::Loaded();
  // Reset fills the list through PopulateList, which needs the window to exist.
  HandleNeeded();
  Reset();
}

void TQelFlatFontComboBox::Init() {
  const int textHeight = FontTextHeight(Font());
  const int markHeight = mark_ ? mark_->Height() + 1 : 0;
  // The taller of text and mark decides: a 12-pixel mark needs 13, so a 16-pixel font gives rows
  // of 16.
  SetItemHeight(markHeight >= textHeight ? markHeight : textHeight);
  if (HandleAllocated()) RecreateWnd();
}

void TQelFlatFontComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState) {
  TCanvas* canvas = ItemCanvas();
  canvas->FillRect(Rect);
  // Stands in for the mark's width in rows that draw none, whose text then starts at Left + 17.
  int markWidth = 15;
  if ((FontType(Index) & TRUETYPE_FONTTYPE) && mark_) {
    canvas->Draw(Rect.Left + 1, (Rect.Top + Rect.Bottom - mark_->Height()) / 2, mark_.get());
    markWidth = mark_->Width();
  }
  TRect text = Rect;
  text.Left += markWidth + 2;
  // The text must not paint a background of its own over the row. The solid style is restored
  // below for the next FillRect.
  canvas->Brush().SetStyle(bsClear);
  DrawText(canvas, Items()->Strings(Index), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  canvas->Brush().SetStyle(bsSolid);
}

void TQelFlatFontComboBox::DrawImage(TCanvas* Canvas, int Index, const TRect& R) {
  TQelFlatCustomComboBox::DrawImage(Canvas, Index, R);
  // Looked up by the text and not by Index, so the mark follows the name shown in the edit part.
  const int current = Items()->IndexOf(Text());
  if (current < 0 || !(FontType(current) & TRUETYPE_FONTTYPE) || !mark_) return;
  Canvas->Draw(R.Left, (R.Top + R.Bottom - mark_->Height()) / 2, mark_.get());
}

void TQelFlatFontComboBox::Click() {
  TQelFlatCustomComboBox::Click();
  if (!ComponentState().Contains(csReading) && !updating_ && OnClick) OnClick(this);
}

void TQelFlatFontComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FONTCHANGED:
      // Skips the parent class on purpose: its handler would set the row height from the text
      // alone, and Init would then recreate the window a second time.
      TCustomComboBox::Dispatch(Message);
      Init();
      return;
    default:
      TQelFlatCustomComboBox::Dispatch(Message);
  }
}

}  // namespace qel
