// Tool bars and their buttons.
#include "platform/controls/ToolBar.h"

#include <algorithm>
#include <utility>

#include "platform/drawing/Icons.h"
#include "platform/windows/Menus.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(ButtonStyle(ControlStyle()));
  SetBounds(0, 0, 23, 22);
}

// Erasing itself here keeps buttons_ free of dangling pointers. A button with no tool bar as
// parent, such as one ~TToolBar has detached, skips the step.
TToolButton::~TToolButton() {
  if (TToolBar* bar = ToolBar()) std::erase(bar->buttons_, this);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

// Width depends on style and visibility, so a change to either lays out the whole row again;
// without a bar nothing happens.
void TToolButton::Sized() {
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  Sized();
  Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (down_ == Value) return;
  down_ = Value;
  Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  // The old menu's notification is withdrawn before the pointer changes; the new one lets
  // Notification clear dropdownMenu_ when the menu is destroyed.
  if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = Value;
  if (dropdownMenu_) dropdownMenu_->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::SetEnabled(bool Value) {
  TGraphicControl::SetEnabled(Value);
  Invalidate();
}

void TToolButton::SetVisible(bool Value) {
  // The base call comes first because ArrangeButtons reads the new Visible.
  TGraphicControl::SetVisible(Value);
  Sized();
}

// Empty for every style but tbsDropDown, so the hit test in MouseDown fails for the others.
TRect TToolButton::ArrowRect() const {
  if (style_ != tbsDropDown) return TRect();
  return TRect(Width() - ArrowWidth, 0, Width(), Height());
}

void TToolButton::Click() {
  // A press on the arrow leaves dropping_ set; the exchange swallows that one click and clears the
  // flag for the next.
  if (std::exchange(dropping_, false) || style_ == tbsSeparator || style_ == tbsDivider) return;
  // The state flips before the inherited Click, so whatever that raises already sees the new Down.
  if (style_ == tbsCheck) SetDown(!down_);
  TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || style_ == tbsSeparator || style_ == tbsDivider) return;
  dropping_ = PtInRect(ArrowRect(), {X, Y});
  if (dropping_) {
    // With no menu the press does nothing, but dropping_ stays set and the click that follows is
    // still swallowed.
    if (!dropdownMenu_) return;
    const TPoint at = ClientToScreen({0, Height()});
    dropdownMenu_->SetPopupComponent(this);
    dropdownMenu_->Popup(at.X, at.Y);
    return;
  }
  pressed_ = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only a button that was drawn pressed needs repainting; a press on the arrow never sets
  // pressed_.
  if (Button == mbLeft && std::exchange(pressed_, false)) Invalidate();
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::Dispatch(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (Message.Msg != CM_MOUSEENTER && Message.Msg != CM_MOUSELEAVE) return;
  hot_ = Message.Msg == CM_MOUSEENTER;
  Invalidate();
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(clBtnFace);
  c->FillRect(ClientRect());
  if (style_ == tbsSeparator || style_ == tbsDivider) {
    if (style_ == tbsDivider) {
      // A two-pixel strip at the middle, kept 2 pixels from top and bottom: at width 8 it spans x
      // 3 to 5.
      TRect line(Width() / 2 - 1, 2, Width() / 2 + 1, Height() - 2);
      DrawEdge(c, line, EDGE_ETCHED, BF_LEFT);
    }
    return;
  }
  const bool sunken = down_ || pressed_;
  TRect face = ClientRect();
  if (style_ == tbsDropDown) face.Right -= ArrowWidth;
  if (sunken) {
    // Drawing on a copy leaves face intact for centring the image below.
    TRect r = face;
    DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT);
  } else if (hot_ && Enabled()) {
    TRect r = face;
    DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT);
  }
  const TToolBar* bar = ToolBar();
  if (bar && bar->Images()) {
    // A sunken image moves one pixel right and down: 16 pixels wide on a 23-pixel face, it starts
    // at (23 - 16) / 2 = 3, or 4 when sunken.
    const int shift = sunken ? 1 : 0;
    bar->Images()->Draw(c, face.Left + (face.Width() - bar->Images()->Width()) / 2 + shift,
                        (Height() - bar->Images()->Height()) / 2 + shift, imageIndex_, Enabled());
  }
  if (style_ != tbsDropDown) return;
  TRect arrow = ArrowRect();
  if (hot_ && Enabled()) DrawEdge(c, arrow, BDR_RAISEDINNER, BF_RECT);
  arrow = ArrowRect();
  const int x = arrow.Left + (arrow.Width() - 5) / 2;
  const int y = (Height() - 3) / 2;
  c->Pen().SetColor(Enabled() ? clBtnText : clGrayText);
  // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels long, a triangle pointing
  // down.
  for (int i = 0; i < 3; ++i) {
    c->MoveTo(x + i, y + i);
    c->LineTo(x + 5 - i, y + i);
  }
}

// ---------------------------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetAlign(alTop);
  SetBounds(0, 0, 150, buttonHeight_ + 4);
  SetColor(clBtnFace);
}

TToolBar::~TToolBar() {
  // Buttons may belong to the bar's owner and outlive the bar. Detached, their ToolBar() is null
  // and their destructors no longer reach for buttons_.
  for (TToolButton* button : buttons_) button->SetParent(nullptr);
  buttons_.clear();
}

void TToolBar::SetImages(TImageList* Value) {
  if (images_) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_) images_->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TToolBar::SetButtonSize(int Width, int Height) {
  buttonWidth_ = Width;
  buttonHeight_ = Height;
  // The extra 4 pixels are the 2 above and 2 below the buttons, which ArrangeButtons places at y =
  // 2.
  SetHeight(Height + 4);
  ArrangeButtons();
}

TToolButton* TToolBar::AddButton(TToolButtonStyle Style, int ImageIndex) {
  auto* button = new TToolButton(Owner() ? Owner() : this);
  // Set before the button has a parent, the style triggers no layout; the single ArrangeButtons
  // below covers it.
  button->SetStyle(Style);
  button->SetImageIndex(ImageIndex);
  button->SetParent(this);
  buttons_.push_back(button);
  ArrangeButtons();
  return button;
}

// Places buttons left to right in the order they were added, without wrapping. With buttonWidth_
// 23 and the second of three plain buttons hidden, the third sits at x = 23.
void TToolBar::ArrangeButtons() {
  int x = 0;
  for (TToolButton* button : buttons_) {
    if (!button->Visible()) continue;
    int width = buttonWidth_;
    if (button->Style() == tbsDropDown) width += TToolButton::ArrowWidth;
    if (button->Style() == tbsSeparator || button->Style() == tbsDivider) width = TToolButton::SeparatorWidth;
    button->SetBounds(x, 2, width, buttonHeight_);
    x += width;
  }
}

void TToolBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(Color());
  c->FillRect(ClientRect());
}

}  // namespace qel
