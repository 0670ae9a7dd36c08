#include "platform/controls/StdCtrls.h"

#include <algorithm>

#include "platform/controls/Popups.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/WinApi.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TComboListWindow

TComboListWindow::TComboListWindow(TComponent* AOwner, TCustomComboBox* Combo) : TCustomControl(AOwner), combo_(Combo) {
  SetVisible(false);
  SetColor(clWindow);
}

void TComboListWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TComboListWindow::Paint() { combo_->PaintList(Canvas()); }

void TComboListWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) combo_->ListClicked(Y);
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), items_(std::make_unique<TStringList>()) {
  SetBounds(Left(), Top(), 145, 21);
  SetColor(clWindow);
  SetTabStop(true);
  editRect_ = Rect(3, 3, 145 - 3, 21 - 3);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= items_->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Value));
  if (itemIndex_ == Value) return;
  itemIndex_ = Value;
  SetText(Value < 0 ? QString() : items_->Strings(Value));
  Invalidate();
}

void TCustomComboBox::SetItemHeight(int Value) {
  if (Value <= 0 || itemHeight_ == Value) return;
  itemHeight_ = Value;
  Invalidate();
}

bool TCustomComboBox::Sorted() const { return items_->Sorted(); }
void TCustomComboBox::SetSorted(bool Value) { items_->SetSorted(Value); }

void TCustomComboBox::SetEditRect(const TRect& Value) {
  editRect_ = Value;
  Invalidate();
}

void TCustomComboBox::Notify(WORD Code) {
  Perform(CN_COMMAND, WPARAM(Code) << 16, 0);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (droppedDown_ == Value) return;
  droppedDown_ = Value;
  if (Value) {
    if (OnDropDown) OnDropDown(this);
    ShowList();
  } else if (list_) {
    list_->Hide();
  }
  Notify(Value ? CBN_DROPDOWN : CBN_CLOSEUP);
  Invalidate();
}

int TCustomComboBox::GetListHeight() const {
  return itemHeight_ * std::max(1, std::min(dropDownCount_, items_->Count())) + 2;
}

void TCustomComboBox::ShowList() {
  if (!list_) list_ = new TComboListWindow(this, this);
  const int shown = std::max(1, dropDownCount_);
  topIndex_ = std::clamp(itemIndex_ - shown + 1, 0, std::max(0, itemIndex_));
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  const TPoint at = PopupPosition(Bounds(origin.X, origin.Y, Width(), Height()), GetListHeight());
  list_->SetBounds(at.X, at.Y, ListWidth(), GetListHeight());
  list_->Show();
  list_->Invalidate();
}

void TCustomComboBox::PaintList(TCanvas* Canvas) {
  const TRect bounds = Rect(0, 0, list_->Width(), list_->Height());
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(Color());
  Canvas->FillRect(bounds);
  Canvas->SetFont(Font());
  listCanvas_ = Canvas;
  for (int i = topIndex_, y = 2; i < items_->Count() && y < bounds.Bottom - 2; ++i, y += itemHeight_) {
    TOwnerDrawState state;
    if (i == itemIndex_) state.Include(odSelected);
    Canvas->Brush().SetColor(i == itemIndex_ ? clHighlight : Color());
    Canvas->Font().SetColor(i == itemIndex_ ? clHighlightText : Font().Color());
    DrawItem(i, Rect(2, y, bounds.Right - 2, y + itemHeight_), state);
  }
  listCanvas_ = nullptr;
  PaintListFrame(Canvas, bounds);
}

void TCustomComboBox::PaintListFrame(TCanvas* Canvas, const TRect& Bounds) {
  Canvas->Brush().SetColor(clBlack);
  Canvas->FrameRect(Bounds);
}

void TCustomComboBox::ListClicked(int Y) {
  const int index = topIndex_ + (Y - 2) / itemHeight_;
  SetDroppedDown(false);
  if (Y >= 2 && index < items_->Count()) SelectByUser(index);
}

void TCustomComboBox::SelectByUser(int Index) {
  if (Index == itemIndex_) return;
  SetItemIndex(Index);
  Notify(CBN_SELENDOK);
  Notify(CBN_SELCHANGE);
  Change();
  if (list_ && droppedDown_) list_->Invalidate();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas* canvas = ItemCanvas();
  canvas->FillRect(Rect);
  if (Index >= 0 && Index < items_->Count()) canvas->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

void TCustomComboBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(Color());
  canvas->FillRect(ClientRect());
  canvas->SetFont(Font());
  TOwnerDrawState state{odComboBoxEdit};
  if (Focused()) state.Include(odFocused), state.Include(odSelected);
  if (!Enabled()) state.Include(odDisabled);
  if (itemIndex_ >= 0) DrawItem(itemIndex_, editRect_, state);
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) SetDroppedDown(!droppedDown_);
}

void TCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const int step = Key == VK_DOWN ? 1 : Key == VK_UP ? -1 : 0;
  if (step == 0 || items_->Count() == 0) return;
  const int next = std::clamp(itemIndex_ + step, 0, items_->Count() - 1);
  SelectByUser(next);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == EM_SETREADONLY) {
    editReadOnly_ = Message.WParam != 0;
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  if (Message.Msg == WM_KILLFOCUS) SetDroppedDown(false);
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) { Resize(); }

void TComboBox::CreateParams(TCreateParams& Params) {
  TCustomComboBox::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

TRect TComboBox::ButtonRect() const {
  const int side = GetSystemMetrics(SM_CXVSCROLL);
  return TRect(std::max(0, ClientWidth() - side), 0, ClientWidth(), ClientHeight());
}

void TComboBox::Resize() {
  TCustomComboBox::Resize();
  SetEditRect(TRect(1, 1, ButtonRect().Left - 1, ClientHeight() - 1));
}

void TComboBox::Paint() {
  TCustomComboBox::Paint();
  DrawCellButton(Canvas(), ButtonRect(), esPickList, DroppedDown());
}

}  // namespace qel
