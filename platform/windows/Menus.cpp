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
  Clear();
  if (parent_) parent_->Remove(this);
}

char16_t TMenuItem::Accelerator() const {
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
    if (caption_[i] == u'&' && i + 1 < caption_.size()) ++i;
    plain += caption_[i];
  }
  return plain;
}

void TMenuItem::SetChecked(bool Value) {
  checked_ = Value;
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
  if (Item->parent_) throw EMenuError(QStringLiteral("Menu inserted twice"));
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

void TMenuItem::Delete(int Index) { Remove(Items(Index)); }

void TMenuItem::Clear() {
  // Items are components: their owner frees them; an item without owner belongs to the menu.
  while (!items_.empty()) {
    TMenuItem* item = items_.back();
    Remove(item);
    if (!item->Owner()) delete item;
  }
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

std::vector<TPopupMenu*>& OpenedPopups() {
  static std::vector<TPopupMenu*> opened;
  return opened;
}

namespace {
bool qtPopupsInTestMode = false;
}

void ShowQtPopupsInTestMode(bool On) { qtPopupsInTestMode = On; }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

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
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(item->Caption());
      sub->setEnabled(item->Enabled());
      FillMenu(*sub, *item, picked);
      continue;
    }
    QAction* action = menu.addAction(item->Caption());
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked() || item->RadioItem());
    action->setChecked(item->Checked());
    QObject::connect(action, &QAction::triggered, [item, &picked] { picked = item; });
  }
}

}  // namespace

void TPopupMenu::Popup(int X, int Y) {
  popupPoint_ = {X, Y};
  if (OnPopup) OnPopup(this);
  if ((IsTestMode() && !qtPopupsInTestMode) || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::erase(OpenedPopups(), this);
    OpenedPopups().push_back(this);
    return;
  }
  QMenu menu;
  TMenuItem* picked = nullptr;
  FillMenu(menu, *items_, picked);
  menu.exec(QPoint(X, Y));
  if (picked) picked->Click();
}

}  // namespace qel
