// TCustomListBox: items, layout by rows, scrolling, selection by mouse, keys and prefix, and
// painting.
#include <algorithm>
#include <cstdint>

#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/WinApi.h"

namespace qel {

// The items tell their list box of every change, so that it drops measured heights and a
// selection past the end, and repaints.
class TCustomListBox::TListBoxStrings : public TStringList {
 public:
  explicit TListBoxStrings(TCustomListBox* List) : list_(List) {}
  void Clear() override {
    // ItemsChanged drops only an index past the new end, so without this a list cleared and
    // refilled before it runs could keep the old selection.
    list_->itemIndex_ = -1;
    TStringList::Clear();
  }

 protected:
  void Changed() override {
    TStringList::Changed();
    list_->ItemsChanged();
  }

 private:
  // Not owned: the list box owns this object and outlives it.
  TCustomListBox* list_;
};

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomControl(AOwner), items_(std::make_unique<TListBoxStrings>(this)) {
  SetBounds(Left(), Top(), 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
  TControlStyle style = ControlStyle();
  style.Exclude(csClickEvents);  // Click comes with a change of the selection
  SetControlStyle(style);
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const { return items_.get(); }

// Copies into the existing object, so a pointer obtained from Items() stays valid and Value
// remains the caller's.
void TCustomListBox::SetItems(const TStrings* Value) { items_->Assign(Value); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
  else Params.Style |= WS_BORDER;
}

void TCustomListBox::SetItemIndex(int Value) {
  // -1 stands for no selection. Setting the index from code does not call Click; SelectByUser adds
  // that.
  if (Value < -1 || Value >= items_->Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Value));
  if (itemIndex_ == Value) return;
  itemIndex_ = Value;
  if (Value >= 0) MakeVisible(Value);
  Invalidate();
}

void TCustomListBox::SetItemHeight(int Value) {
  // Heights of zero or less are ignored, so rows always take up room.
  if (Value <= 0 || itemHeight_ == Value) return;
  itemHeight_ = Value;
  ItemsChanged();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  integralHeight_ = Value;
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (style_ == Value) return;
  style_ = Value;
  ItemsChanged();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TCustomListBox::MeasureItem(int Index, int& Height) {
  // Height arrives holding the common item height, which stands when there is no handler or the
  // handler leaves it alone.
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

int TCustomListBox::ItemHeightOf(int Index) {
  if (style_ != lbOwnerDrawVariable || Index < 0 || Index >= items_->Count()) return itemHeight_;
  // The first request measures every item and later ones read the cache. Only a differing count
  // shows here that it is stale, so changes that keep the count rely on ItemsChanged to clear it.
  if (int(heights_.size()) != items_->Count()) {
    heights_.clear();
    for (int i = 0; i < items_->Count(); ++i) {
      int height = itemHeight_;
      MeasureItem(i, height);
      // At least one pixel, so that the loops adding up heights make progress on each item.
      heights_.push_back(std::max(1, height));
    }
  }
  return heights_[size_t(Index)];
}

// How many whole items fit in the client area from item Top on.
int TCustomListBox::RowsFrom(int Top) {
  const int room = ClientHeight();
  int rows = 0;
  // With 50 pixels of room and items 16 high, the sums 16, 32 and 48 fit and 64 does not, giving
  // 3. The result is 0 when the first item is too high, so callers raise it to 1.
  for (int i = Top, used = 0; i < items_->Count(); ++i, ++rows) {
    used += ItemHeightOf(i);
    if (used > room) break;
  }
  return rows;
}

// The highest top item that still fills the client area down to the last item.
int TCustomListBox::MaxTopIndex() {
  int top = items_->Count();
  // Adds heights from the end backwards. Ten items 16 high in 50 pixels stop at top 7, which shows
  // items 7, 8 and 9.
  for (int used = 0; top > 0; --top) {
    used += ItemHeightOf(top - 1);
    if (used > ClientHeight()) break;
  }
  // When even the last item is too high, top is still the count and is brought back to the last
  // index; an empty list gives 0.
  return std::min(top, std::max(0, items_->Count() - 1));
}

TRect TCustomListBox::ItemRect(int Index) {
  // Measured from the top item, so items scrolled off above get negative positions: with top item
  // 2 and a height of 16, item 4 starts at 32 and item 0 at -32.
  int y = 0;
  for (int i = topIndex_; i < Index; ++i) y += ItemHeightOf(i);
  for (int i = Index; i < topIndex_; ++i) y -= ItemHeightOf(i);
  return Rect(0, y, ClientWidth(), y + ItemHeightOf(Index));
}

int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  const int count = items_->Count();
  if (PtInRect(ClientRect(), Pos)) {
    int y = 0;
    for (int i = topIndex_; i < count; ++i) {
      y += ItemHeightOf(i);
      // A row cut off at the bottom is not painted with integral height, so it cannot be hit
      // either.
      if (integralHeight_ && y > ClientHeight()) break;
      if (Pos.Y < y) return i;
    }
  }
  // Outside the client area or below the last row, a caller that does not insist on an existing
  // item gets the count, one past the last index.
  return Existing ? -1 : count;
}

void TCustomListBox::ItemsChanged() {
  // Must come first, because MaxTopIndex measures the items again.
  heights_.clear();
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  topIndex_ = std::clamp(topIndex_, 0, MaxTopIndex());
  UpdateScrollBar();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TCustomListBox::SetTopIndex(int Value) {
  Value = std::clamp(Value, 0, MaxTopIndex());
  if (topIndex_ == Value) return;
  topIndex_ = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::UpdateScrollBar() {
  // Without a window there is no scroll bar to set; the WM_SIZE handler calls this again.
  if (!HandleAllocated()) return;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = std::max(0, items_->Count() - 1);
  // A Windows scroll bar stops at nMax - nPage + 1: for ten items with three showing that is 9 - 3
  // + 1 = 7, the same as MaxTopIndex.
  info.nPage = UINT(std::max(1, RowsFrom(topIndex_)));
  info.nPos = topIndex_;
  SetScrollInfo(Handle(), SB_VERT, &info, true);
}

void TCustomListBox::Scrolled(int Code) {
  const int page = std::max(1, RowsFrom(topIndex_));
  switch (Code) {
    case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
    case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
    case SB_PAGEUP: SetTopIndex(topIndex_ - page); break;
    case SB_PAGEDOWN: SetTopIndex(topIndex_ + page); break;
    case SB_THUMBTRACK:
    // The position is read from the scroll bar, as the message itself carries only 16 bits of it.
    case SB_THUMBPOSITION: SetTopIndex(ScrollBarValues(SB_VERT).TrackPos()); break;
    case SB_TOP: SetTopIndex(0); break;
    // The count is past the end; SetTopIndex brings it down to the highest allowed top item.
    case SB_BOTTOM: SetTopIndex(items_->Count()); break;
    default: break;
  }
}

// Scrolls as little as it takes to show the item whole (or from its top, when it is higher
// than the client area).
void TCustomListBox::MakeVisible(int Index) {
  if (Index < topIndex_) {
    SetTopIndex(Index);
    return;
  }
  // Drops items from the top until the wanted one fits. From top 0 to item 5, at 16 each in 50
  // pixels, the sum goes 96, 80, 64, 48 and the new top is 3. Stopping at Index covers an item
  // higher than the client area.
  int top = topIndex_, bottom = 0;
  for (int i = top; i <= Index; ++i) bottom += ItemHeightOf(i);
  while (top < Index && bottom > ClientHeight()) bottom -= ItemHeightOf(top++);
  SetTopIndex(top);
}

// ---------------------------------------------------------------------------------------------
// Selection by the user

void TCustomListBox::SelectByUser(int Index) {
  // A click on empty space arrives as -1 and keeps the selection; choosing the selected item again
  // raises no Click.
  if (Index < 0 || Index == itemIndex_) return;
  SetItemIndex(Index);
  Click();
}

void TCustomListBox::KeyCommand(WORD Key) {
  const int count = items_->Count();
  // An empty list must leave here, since the clamp below needs an upper bound of at least 0.
  if (count == 0) return;
  const int page = std::max(1, RowsFrom(topIndex_));
  // This is -1 without a selection, so Down goes to item 0, and Up is clamped to it as well.
  const int at = itemIndex_;
  int next = at;
  switch (Key) {
    case VK_UP: next = at - 1; break;
    case VK_DOWN: next = at + 1; break;
    // A page moves by one row less than fits: with three rows, Page Up goes from item 4 to 2 and
    // Page Down from 4 to 6.
    case VK_PRIOR: next = at - page + 1; break;
    case VK_NEXT: next = at + page - 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
  }
  SelectByUser(std::clamp(next, 0, count - 1));
}

int TCustomListBox::SelectString(WPARAM After, const QString& Prefix) {
  const int count = items_->Count();
  // The search starts behind After and wraps round, trying After itself last: with five items and
  // After 3 the order is 4, 0, 1, 2, 3. A negative or too large After starts at item 0.
  const int start = std::intptr_t(After) >= 0 && std::intptr_t(After) < count ? int(After) + 1 : 0;
  for (int n = 0; n < count; ++n) {
    const int i = (start + n) % count;
    if (items_->Strings(i).startsWith(Prefix, Qt::CaseInsensitive)) {
      // Selects without a Click, unlike a choice by mouse or key.
      SetItemIndex(i);
      return i;
    }
  }
  return LB_ERR;
}

// ---------------------------------------------------------------------------------------------
// Painting

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // A handler replaces the default drawing entirely, background included; PaintItem has already
  // set the brush and font for it.
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  Canvas()->FillRect(Rect);
  Canvas()->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

void TCustomListBox::PaintItem(int Index, const TRect& Rect) {
  TCanvas* canvas = Canvas();
  const bool selected = Index == itemIndex_;
  TOwnerDrawState state;
  if (selected) state.Include(odSelected);
  if (Focused() && selected) state.Include(odFocused);
  if (!Enabled()) state.Include(odDisabled);
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(selected ? clHighlight : Color());
  // Set afresh for each item, so the highlight colour or a handler's changes do not carry over to
  // the next row.
  canvas->SetFont(Font());
  if (selected) canvas->Font().SetColor(clHighlightText);
  // The standard style draws here and never calls OnDrawItem, even when it is set.
  if (style_ == lbStandard) {
    canvas->FillRect(Rect);
    canvas->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
  } else {
    DrawItem(Index, Rect, state);
  }
}

void TCustomListBox::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(Color());
  canvas->FillRect(ClientRect());
  for (int i = topIndex_; i < items_->Count(); ++i) {
    const TRect r = ItemRect(i);
    // Stops at the first row that starts below the client area; a row that is only cut off is
    // still painted unless integral height is on.
    if (r.Top >= ClientHeight() || (integralHeight_ && r.Bottom > ClientHeight())) break;
    PaintItem(i, r);
  }
}

// ---------------------------------------------------------------------------------------------
// Messages

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // The inherited handling goes first, so the clamp works with the new size: a taller client
      // area lowers the highest allowed top item.
      TCustomControl::Dispatch(Message);
      topIndex_ = std::clamp(topIndex_, 0, MaxTopIndex());
      UpdateScrollBar();
      return;
    case WM_VSCROLL:
      Scrolled(LOWORD(Message.WParam));
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

// The list's own window procedure: what a descendant's handlers pass on ends here.
void TCustomListBox::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Focus moves before the selection, so a Click handler already finds the list focused.
      if (!Focused() && CanFocus()) SetFocus();
      SelectByUser(ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true));
      TCustomControl::DefaultHandler(Message);
      return;
    case WM_MOUSEMOVE:
      // GetKeyState is negative while the button is down, so the selection follows the mouse only
      // during a drag that the list has captured.
      if (MouseCapture() && GetKeyState(VK_LBUTTON) < 0)
        SelectByUser(ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true));
      TCustomControl::DefaultHandler(Message);
      return;
    case WM_KEYDOWN:
      KeyCommand(WORD(Message.WParam));
      return;
    case WM_GETDLGCODE:
      // Claims the arrow keys and characters, which a dialog would otherwise use for moving
      // between controls.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case LB_SELECTSTRING:
      // LParam must point to a QString that lives until the call returns, not to a plain character
      // string as in Windows itself.
      Message.Result = SelectString(Message.WParam, *reinterpret_cast<const QString*>(Message.LParam));
      return;
    default:
      TCustomControl::DefaultHandler(Message);
  }
}

}  // namespace qel
