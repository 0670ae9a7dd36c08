/*
 * Runs a combo box out of up to three windows: the combo itself, an edit control inside it for
 * every style but csDropDownList, and a popup list made at the first drop. The edit's messages
 * pass through ComboWndProc, so its focus, keys and hover count as the combo's own. The chosen
 * index and the text follow each other, with a flag that stops the echo between combo and edit.
 * User choices end in Notify, which sends the combo a CN_COMMAND that Dispatch turns into Click
 * and Change; setting the index from code raises neither.
 */
#include "platform/controls/StdCtrls.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

#include "platform/controls/Popups.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Forms.h"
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
  // Replaces the whole style instead of adding to it: as a popup and not a child, the list can
  // reach beyond the combo's bounds.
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
  // A click on the combo only opens or closes the list; Click is for a choice of an item.
  TControlStyle style = ControlStyle();
  style.Exclude(csClickEvents);
  SetControlStyle(style);
  SetBounds(Left(), Top(), 145, 21);
  SetColor(clWindow);
  SetTabStop(true);
  editRect_ = Rect(3, 3, 145 - 3, 21 - 3);
  // Comes after editRect_ is set, because SetStyle builds the edit part and places it there.
  SetStyle(csDropDown);
}

TCustomComboBox::~TCustomComboBox() { FreeEditPart(); }

// The edit part handles its last messages itself: nothing of the combo runs on its way out.
void TCustomComboBox::FreeEditPart() {
  if (!edit_) return;
  // The lambda keeps its own copy of the pointer: std::exchange nulls edit_ before the destructor
  // runs, and ComboWndProc would go through edit_.
  edit_->SetWindowProc([edit = edit_](TMessage& Message) { edit->WndProc(Message); });
  delete std::exchange(edit_, nullptr);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  style_ = Value;
  if (Value == csDropDownList) {
    FreeEditPart();
  } else if (!edit_) {
    edit_ = new TCustomEdit(this);
    edit_->SetBorderStyle(bsNone);
    edit_->SetTabStop(false);  // the combo stands in the tab order for it
    edit_->SetMaxLength(maxLength_);
    edit_->SetText(Text());
    edit_->SetBoundsRect(editRect_);
    edit_->SetParent(this);
    edit_->SetWindowProc([this](TMessage& Message) { ComboWndProc(Message); });
  }
  Invalidate();
}

bool TCustomComboBox::Focused() const { return TCustomControl::Focused() || (edit_ && edit_->Focused()); }

void TCustomComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= items_->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Value));
  if (itemIndex_ == Value) return;
  // Set before the text: SetText comes back through TextChanged, where MatchingItem tries this
  // index first, so of two items with equal text the chosen one stays selected.
  itemIndex_ = Value;
  SetText(Value < 0 ? QString() : items_->Strings(Value));
  if (edit_ && edit_->Focused()) edit_->SelectAll();
  if (list_ && droppedDown_) list_->Invalidate();
  Invalidate();
}

void TCustomComboBox::SetItemHeight(int Value) {
  if (Value <= 0 || itemHeight_ == Value) return;
  itemHeight_ = Value;
  Invalidate();
}

bool TCustomComboBox::Sorted() const { return items_->Sorted(); }
void TCustomComboBox::SetSorted(bool Value) { items_->SetSorted(Value); }

void TCustomComboBox::SetMaxLength(int Value) {
  maxLength_ = Value;
  if (edit_) edit_->SetMaxLength(Value);
}

void TCustomComboBox::SetEditRect(const TRect& Value) {
  editRect_ = Value;
  if (edit_) edit_->SetBoundsRect(Value);
  Invalidate();
}

// The item whose text Value is, ignoring case: the selected one when it is, else the first.
int TCustomComboBox::MatchingItem(const QString& Value) const {
  const auto matches = [&](int Index) { return items_->Strings(Index).compare(Value, Qt::CaseInsensitive) == 0; };
  if (itemIndex_ >= 0 && itemIndex_ < items_->Count() && matches(itemIndex_)) return itemIndex_;
  for (int i = 0; i < items_->Count(); ++i)
    if (matches(i)) return i;
  return -1;
}

// The combo's text changed, by code or from the edit part: the edit shows it and the
// selection follows it.
void TCustomComboBox::TextChanged() {
  // While EditChanged is copying the edit's text to the combo the flag is set, and the edit is not
  // written back to under the user's typing. In the other direction the flag makes EditChanged
  // ignore the change made here.
  if (edit_ && !syncingText_) {
    QScopedValueRollback<bool> syncing(syncingText_, true);
    edit_->SetText(Text());
    if (edit_->Focused()) edit_->SelectAll();
  }
  const int match = MatchingItem(Text());
  // With an edit part, text that matches no item clears the selection: for the item "Red", typing
  // "red" selects it and "redd" gives -1. Without one, unmatched text leaves the selection alone.
  if (match != itemIndex_ && (edit_ || match >= 0)) {
    itemIndex_ = match;
    if (list_ && droppedDown_) list_->Invalidate();
  }
}

// The user changed the edit part's text.
void TCustomComboBox::EditChanged() {
  if (syncingText_) return;
  {
    QScopedValueRollback<bool> syncing(syncingText_, true);
    SetText(edit_->Text());
  }
  // Sent after the guard's scope has ended, so a handler that sets the combo's text reaches the
  // edit part as well.
  Notify(CBN_EDITCHANGE);
}

void TCustomComboBox::Notify(WORD Code) {
  // The code travels in the high word, where Dispatch reads it with HIWORD.
  Perform(CN_COMMAND, WPARAM(Code) << 16, 0);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (!Value) {
    CloseList(true);
    return;
  }
  if (droppedDown_) return;
  droppedDown_ = true;
  // The index and text at the drop are kept so that CloseList can restore them on a cancel and
  // tell whether the choice changed.
  dropIndex_ = itemIndex_;
  dropText_ = Text();
  // Runs before ShowList, so items the handler adds or removes count in the list's height and
  // position.
  if (OnDropDown) OnDropDown(this);
  ShowList();
  if (edit_ && edit_->Focused()) edit_->SelectAll();
  Notify(CBN_DROPDOWN);
  Invalidate();
}

void TCustomComboBox::CloseList(bool Accept) {
  if (!droppedDown_) return;
  // Cleared first, so that a CloseList reached from anything below returns at once.
  droppedDown_ = false;
  if (list_) list_->Hide();
  if (!Accept && itemIndex_ != dropIndex_) {
    SetItemIndex(dropIndex_);
    // SetItemIndex(-1) has emptied the text; this brings back what stood there without matching an
    // item.
    if (dropIndex_ < 0) SetText(dropText_);
  }
  Notify(Accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(CBN_CLOSEUP);
  Invalidate();
  // Sent last, with the list already hidden. Moving away in the list and back to the item it
  // opened with sends nothing.
  if (Accept && itemIndex_ != dropIndex_) Notify(CBN_SELCHANGE);
}

int TCustomComboBox::GetListHeight() const {
  // An empty list keeps the height of one row. Three 16-pixel items give 16 * 3 + 2 = 50.
  return itemHeight_ * std::max(1, std::min(dropDownCount_, items_->Count())) + 2;
}

void TCustomComboBox::ShowList() {
  if (!list_) list_ = new TComboListWindow(this, this);
  const int shown = std::max(1, dropDownCount_);
  // Scrolls just far enough for the selected item to be the last row: item 9 with 8 rows starts at
  // 2, item 3 starts at 0. With nothing selected both bounds are 0.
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
  // Rows start at y = 2, the same offset ListClicked takes off; the two must stay in step or
  // clicks pick the wrong item.
  for (int i = topIndex_, y = 2; i < items_->Count() && y < bounds.Bottom - 2; ++i, y += itemHeight_) {
    TOwnerDrawState state;
    if (i == itemIndex_) state.Include(odSelected);
    Canvas->Brush().SetColor(i == itemIndex_ ? clHighlight : Color());
    Canvas->Font().SetColor(i == itemIndex_ ? clHighlightText : Font().Color());
    DrawItem(i, Rect(2, y, bounds.Right - 2, y + itemHeight_), state);
  }
  listCanvas_ = nullptr;
  // Drawn last because the bottom row can reach the edge: in a list 50 high, the third 16-pixel
  // row spans 34 to 50.
  PaintListFrame(Canvas, bounds);
}

void TCustomComboBox::PaintListFrame(TCanvas* Canvas, const TRect& Bounds) {
  Canvas->Brush().SetColor(clBlack);
  Canvas->FrameRect(Bounds);
}

void TCustomComboBox::ListClicked(int Y) {
  // With topIndex_ 2 and 16-pixel rows, Y = 20 gives 2 + 18 / 16 = 3. Y = 1 would round to the top
  // row, hence the separate test for Y >= 2. A click outside the items keeps the selection but
  // still closes the list.
  const int index = topIndex_ + (Y - 2) / itemHeight_;
  if (Y >= 2 && index < items_->Count()) SetItemIndex(index);
  CloseList(true);
}

void TCustomComboBox::SelectByUser(int Index) {
  // An arrow key at the end of the list clamps to the same item and so sends nothing.
  if (Index == itemIndex_) return;
  SetItemIndex(Index);
  Notify(CBN_SELENDOK);
  Notify(CBN_SELCHANGE);
}

// Moves through the dropped list: the item shows, and counts as chosen when the list closes.
void TCustomComboBox::ShowItem(int Index) {
  SetItemIndex(Index);
  const int shown = std::max(1, std::min(dropDownCount_, items_->Count()));
  // Scrolls as little as needed: with 8 rows from 0, moving to item 8 gives a top of 1, while
  // moving to item 5 leaves it at 0.
  topIndex_ = std::clamp(topIndex_, Index - shown + 1, Index);
  if (list_) list_->Invalidate();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // A handler takes over the whole row, its background included; PaintList has already set the
  // brush and font colours for it.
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
  if (edit_ || itemIndex_ < 0) return;  // an edit part shows the text itself
  TOwnerDrawState state{odComboBoxEdit};
  if (Focused()) state.Include(odFocused), state.Include(odSelected);
  if (!Enabled()) state.Include(odDisabled);
  DrawItem(itemIndex_, editRect_, state);
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) SetDroppedDown(!droppedDown_);
}

void TCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  // The inherited call comes first; if it clears Key, none of the tests below match and the combo
  // does nothing.
  TCustomControl::KeyDown(Key, Shift);
  const bool arrow = Key == VK_DOWN || Key == VK_UP;
  if (Key == VK_F4 || (arrow && Shift.Contains(ssAlt))) {
    SetDroppedDown(!droppedDown_);
    // Zero marks the key as taken, which also makes PassEditKey keep it from the edit part.
    Key = 0;
    return;
  }
  if (!arrow || items_->Count() == 0) return;
  // From no selection (-1), Down gives 0 and Up gives -2 clamped to 0, so either key picks the
  // first item.
  const int next = std::clamp(itemIndex_ + (Key == VK_DOWN ? 1 : -1), 0, items_->Count() - 1);
  Key = 0;
  if (droppedDown_) ShowItem(next);
  else SelectByUser(next);
}

void TCustomComboBox::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (droppedDown_ && (Key == u'\r' || Key == VK_ESCAPE)) {
    // Enter accepts the item shown; Esc goes back to the one selected when the list opened.
    CloseList(Key == u'\r');
    Key = 0;
  }
}

// The combo's key handlers see a key of the edit part first; answers whether one of them took
// it (cleared it), so that the edit never sees it.
bool TCustomComboBox::PassEditKey(TMessage& Message) {
  if (Message.Msg == WM_CHAR) {
    char16_t key = char16_t(Message.WParam);
    KeyPress(key);
    // Written back so that a key the handlers replaced reaches the edit part in its new form.
    Message.WParam = key;
    return key != 0;
  }
  WORD key = WORD(Message.WParam);
  const TShiftState shift = KeyDataToShiftState(Message.LParam);
  if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) KeyDown(key, shift);
  else KeyUp(key, shift);
  Message.WParam = key;
  return key != 0;
}

void TCustomComboBox::ComboWndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:
      // The form's focused control is the combo, whichever of its windows has the keys.
      if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
      // Calls TControl's version by name, passing over any override between it and the edit,
      // unlike the other cases here.
      edit_->TControl::WndProc(Message);
      // Selects everything when the focus comes without the left button held; during a click the
      // selection is left to the edit.
      if (GetKeyState(VK_LBUTTON) >= 0) edit_->SelectAll();
      Invalidate();
      return;
    case WM_KILLFOCUS:
      edit_->WndProc(Message);
      // WParam is the window gaining the focus. A move from the edit to the combo itself stays
      // inside the control and leaves the list open.
      if (reinterpret_cast<HWND>(Message.WParam) != Handle()) CloseList(true);
      Invalidate();
      return;
    case WM_GETDLGCODE:
      // While the list is dropped, Enter and Esc close it rather than press the form's buttons.
      edit_->WndProc(Message);
      if (droppedDown_) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The edit part is the combo's inside: the mouse enters and leaves the combo with it.
      edit_->WndProc(Message);
      Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      if (PassEditKey(Message)) edit_->WndProc(Message);
      return;
    default:
      edit_->WndProc(Message);
  }
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case EM_SETREADONLY:
      if (edit_) edit_->Perform(EM_SETREADONLY, Message.WParam, 0);
      // Answers 1 even without an edit part.
      Message.Result = 1;
      return;
    case WM_GETDLGCODE:
      // The arrows move the selection, so the form must not use them to change controls; with the
      // list down, Enter and Esc must reach KeyPress too.
      Message.Result = DLGC_WANTARROWS | (droppedDown_ ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(Message);
      // The edit part, when there is one, takes the keys; the combo's WM_KILLFOCUS case knows its
      // handle and keeps the list open.
      if (edit_ && edit_->CanFocus()) qel::SetFocus(edit_->Handle());
      return;
    case WM_KILLFOCUS:
      if (!edit_ || reinterpret_cast<HWND>(Message.WParam) != edit_->Handle()) CloseList(true);
      TCustomControl::Dispatch(Message);
      return;
    case CM_CANCELMODE:
      CloseList(true);
      return;
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(Message);
      // After the inherited handling, bring the edit part and the selected index in line with the
      // new text.
      TextChanged();
      return;
    case CM_COLORCHANGED:
      TCustomControl::Dispatch(Message);
      if (edit_) edit_->SetColor(Color());
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(Message);
      if (edit_) edit_->SetEnabled(Enabled());
      return;
    case WM_COMMAND:
      // LParam names the control that sent the command. Commands of the edit part stop here,
      // whichever code they carry; others go on to the inherited Dispatch.
      if (edit_ && edit_->HandleAllocated() && Message.LParam == reinterpret_cast<LPARAM>(edit_->Handle())) {
        if (HIWORD(Message.WParam) == EN_CHANGE) EditChanged();
        return;
      }
      break;
    case CN_COMMAND:
      // Only these two codes act. The drop, close and select-end codes sent by Notify end here
      // without effect.
      if (HIWORD(Message.WParam) == CBN_SELCHANGE) {
        Click();
        Change();
      } else if (HIWORD(Message.WParam) == CBN_EDITCHANGE) {
        Change();
      }
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // The base constructor has already built an edit part for csDropDown; this style frees it again.
  SetStyle(csDropDownList);
  Resize();
}

void TComboBox::CreateParams(TCreateParams& Params) {
  TCustomComboBox::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

TRect TComboBox::ButtonRect() const {
  const int side = GetSystemMetrics(SM_CXVSCROLL);
  // In a control narrower than the button, the left edge stops at 0 instead of going negative.
  return TRect(std::max(0, ClientWidth() - side), 0, ClientWidth(), ClientHeight());
}

void TComboBox::Resize() {
  TCustomComboBox::Resize();
  // Leaves a pixel around the text area and before the button: a client area 141 by 17 with a
  // 16-pixel button gives 1 to 124 across and 1 to 16 down.
  SetEditRect(TRect(1, 1, ButtonRect().Left - 1, ClientHeight() - 1));
}

void TComboBox::Paint() {
  TCustomComboBox::Paint();
  // Follows the inherited Paint, which fills the whole client area and would cover the button.
  DrawCellButton(Canvas(), ButtonRect(), esPickList, DroppedDown());
}

}  // namespace qel
