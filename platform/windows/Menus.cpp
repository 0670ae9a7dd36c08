/*
 * Keeps menus as a tree of items, finds items by shortcut or accelerator, shows popups through Qt
 * and draws a menu bar. Parent and child items point at each other with raw pointers, so the links
 * are changed in pairs, by Insert and Remove. A shortcut, a pick in a popup and a bar item without
 * sub-items all end in Click. PopupItems builds a temporary QMenu from the tree each time, and a
 * popup menu that cannot be shown that way is recorded in OpenedPopups instead.
 */
#include "platform/windows/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>

#include "platform/windows/Clock.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Unlinks both ways, so that neither the children nor the parent keep a pointer to this item.
  Clear();
  if (parent_) parent_->Remove(this);
}

char16_t TMenuItem::Accelerator() const {
  // A double ampersand stands for a literal one and is skipped as a pair; the first single one
  // marks the letter. "Save && E&xit" gives X. An ampersand at the very end marks nothing.
  for (qsizetype i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != u'&') continue;
    if (caption_[i + 1] != u'&') return caption_[i + 1].toUpper().unicode();
    ++i;
  }
  return 0;
}

QString TMenuItem::PlainCaption() const {
  QString plain;
  for (qsizetype i = 0; i < caption_.size(); ++i) {
    // Drops the marker and keeps what follows it: "&File" gives "File" and "A && B" gives "A & B".
    // An ampersand at the very end stays.
    if (caption_[i] == u'&' && i + 1 < caption_.size()) ++i;
    plain += caption_[i];
  }
  return plain;
}

void TMenuItem::SetChecked(bool Value) {
  checked_ = Value;
  // Checking a radio item unchecks the others of its group under the same parent. Unchecking
  // touches no sibling, so a group can have none checked.
  if (!Value || !radioItem_ || !parent_) return;
  for (TMenuItem* sibling : parent_->items_) {
    if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  }
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
  return items_[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) throw EMenuError(QStringLiteral("Menu item is nil"));
  // An item has one parent at a time and must be removed from the old one first. The tests all
  // come before the first change, so a throw leaves both sides as they were.
  if (Item->parent_) throw EMenuError(QStringLiteral("Menu inserted twice"));
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) throw EMenuError(QStringLiteral("Sub-menu is not in menu"));
  items_.erase(items_.begin() + index);
  Item->parent_ = nullptr;
}

// Only unlinks the item; it is not freed here.
void TMenuItem::Delete(int Index) { Remove(Items(Index)); }

void TMenuItem::Clear() {
  // Items are components: their owner frees them; an item without owner belongs to the menu.
  while (!items_.empty()) {
    // Removed before it is deleted, so the item's destructor finds no parent to remove itself
    // from.
    TMenuItem* item = items_.back();
    Remove(item);
    if (!item->Owner()) delete item;
  }
}

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // The key's code takes the low byte and the modifiers are flags added to it.
  TShortCut result = Key & 0xFF;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut Value) const {
  for (TMenuItem* item : items_) {
    // Skipping a hidden or disabled item skips everything below it too.
    if (!item->visible_ || !item->enabled_) continue;
    // An item with sub-items does not match by its own shortcut; only the items below it can.
    if (item->shortCut_ == Value && item->items_.empty()) return item;
    if (TMenuItem* found = item->FindShortCut(Value)) return found;
  }
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // Flipped before OnClick, so the handler sees the new state.
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

std::vector<TPopupMenu*>& OpenedPopups() {
  // Raw pointers to the menus that Popup did not show through Qt, the latest last; a menu's
  // destructor takes itself out.
  static std::vector<TPopupMenu*> opened;
  return opened;
}

namespace {
bool qtPopupsInTestMode = false;
}

void ShowQtPopupsInTestMode(bool On) { qtPopupsInTestMode = On; }

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

bool TMenu::IsShortCut(WORD Key, TShiftState Shift) {
  // Key 0 without modifiers would give the value 0 and match an item whose shortcut is 0.
  if (Key == 0) return false;
  TMenuItem* item = items_->FindShortCut(ShortCut(Key, Shift));
  if (!item) return false;
  item->Click();
  return true;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() { std::erase(OpenedPopups(), this); }

namespace {

void FillMenu(QMenu& menu, const TMenuItem& items, TMenuItem*& picked) {
  for (int i = 0; i < items.Count(); ++i) {
    TMenuItem* item = items.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    // An item with sub-items becomes a submenu and cannot be picked itself.
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(item->Caption());
      sub->setEnabled(item->Enabled());
      FillMenu(*sub, *item, picked);
      continue;
    }
    QAction* action = menu.addAction(item->Caption());
    action->setEnabled(item->Enabled());
    // Qt shows a check mark only on a checkable action, so a checked item has to be made one.
    action->setCheckable(item->Checked() || item->RadioItem());
    action->setChecked(item->Checked());
    if (item->Default()) menu.setDefaultAction(action);
    // Only notes the choice. picked is held by reference, so the caller's variable has to outlive
    // the menu's use.
    QObject::connect(action, &QAction::triggered, [item, &picked] { picked = item; });
  }
}

}  // namespace

bool PopupItems(TMenuItem& Items, int X, int Y) {
  // A QMenu is a widget and needs a QApplication. In test mode popups stay off unless asked for,
  // since exec would wait for a user.
  if ((IsTestMode() && !qtPopupsInTestMode) || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return false;
  QMenu menu;
  TMenuItem* picked = nullptr;
  FillMenu(menu, Items, picked);
  menu.exec(QPoint(X, Y));
  // Clicked after exec has returned, so the handler runs with the popup closed. The result is true
  // even when nothing was picked: it says that the menu was shown.
  if (picked) picked->Click();
  return true;
}

void TPopupMenu::Popup(int X, int Y) {
  popupPoint_ = {X, Y};
  // Runs first, so the handler can still change the items before they are copied into the Qt menu.
  if (OnPopup) OnPopup(this);
  if (PopupItems(*Items(), X, Y)) return;
  // Keeps each menu in the list once, moved to the end when it pops up again.
  std::erase(OpenedPopups(), this);
  OpenedPopups().push_back(this);
}

// ---------------------------------------------------------------------------------------------
// TMenuBar

namespace {
constexpr int BarHeight = 20;
constexpr int ItemPadding = 7;
}  // namespace

TMenuBar::TMenuBar(TComponent* AOwner, TMainMenu* Menu) : TCustomControl(AOwner), menu_(Menu) {
  SetHeight(BarHeight);
  SetAlign(alTop);
  SetColor(clBtnFace);
  // Asks to be told when the menu is destroyed, so that Notification can clear the pointer.
  if (menu_) menu_->FreeNotification(this);
}

void TMenuBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == menu_) menu_ = nullptr;
}

TRect TMenuBar::ItemRect(int Index) {
  if (!menu_) return TRect();
  // Widths depend on the canvas font, so it is set before measuring.
  Canvas()->SetFont(Font());
  int x = 0;
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    const TMenuItem* item = menu_->Items()->Items(i);
    // Hidden items take no room, and asking for one gives an empty rectangle. A text 30 wide makes
    // an item of 30 + 2 * 7 = 44, and the next one starts at 44.
    if (!item->Visible()) continue;
    const int width = Canvas()->TextWidth(item->PlainCaption()) + 2 * ItemPadding;
    if (i == Index) return TRect(x, 0, x + width, ClientHeight());
    x += width;
  }
  return TRect();
}

void TMenuBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(Color());
  c->FillRect(ClientRect());
  if (!menu_) return;
  c->SetFont(Font());
  c->Brush().SetStyle(bsClear);
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    const TMenuItem* item = menu_->Items()->Items(i);
    const TRect r = ItemRect(i);
    if (IsRectEmpty(r)) continue;
    // Has to follow ItemRect, which sets the canvas font anew and would undo the colour.
    c->Font().SetColor(item->Enabled() ? clBtnText : clGrayText);
    const QString text = item->PlainCaption();
    c->TextOut(r.Left + ItemPadding, (r.Height() - c->TextHeight(text)) / 2, text);
  }
  c->Brush().SetStyle(bsSolid);
}

void TMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !menu_) return;
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    // Hidden items have an empty rectangle and cannot be hit.
    if (PtInRect(ItemRect(i), {X, Y})) {
      DropDown(menu_->Items()->Items(i));
      return;
    }
  }
}

void TMenuBar::DropDown(TMenuItem* Item) {
  if (!Item->Enabled() || !Item->Visible()) return;
  if (Item->Count() == 0) {
    Item->Click();
    return;
  }
  dropped_ = Item;
  const TRect r = ItemRect(menu_->Items()->IndexOf(Item));
  // The popup opens at the item's lower left corner, given in screen coordinates as PopupItems
  // expects.
  const TPoint at = ClientToScreen({r.Left, r.Bottom});
  PopupItems(*Item, at.X, at.Y);
}

bool TMenuBar::DropByAccelerator(char16_t Letter) {
  if (!menu_) return false;
  const char16_t wanted = QChar(Letter).toUpper().unicode();
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    TMenuItem* item = menu_->Items()->Items(i);
    // Both letters are compared in upper case, and the first match wins when several items share a
    // letter.
    if (!item->Visible() || !item->Enabled() || item->Accelerator() != wanted) continue;
    DropDown(item);
    return true;
  }
  return false;
}

}  // namespace qel
