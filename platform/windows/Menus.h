#pragma once
// Menu items and popup menus. A caption's '&' marks the accelerator letter ("&&" is a plain
// '&'); the caption "-" makes a separator.
#include <QString>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"

namespace qel {

QEL_DECLARE_EXCEPTION(EMenuError, EQelError)

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& Value) { caption_ = Value; }
  bool IsLine() const { return caption_ == QStringLiteral("-"); }
  // The accelerator character of the caption, or 0.
  char16_t Accelerator() const;
  // The caption without accelerator marks.
  QString PlainCaption() const;
  bool Checked() const { return checked_; }
  // Checking a radio item unchecks the other radio items of its group among its siblings.
  void SetChecked(bool Value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool Value) { radioItem_ = Value; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value) { groupIndex_ = Value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool Value) { autoCheck_ = Value; }

  TMenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EMenuError for an index outside 0..Count-1.
  TMenuItem* Items(int Index) const;
  int IndexOf(const TMenuItem* Item) const;
  // Adds Item at the end (Insert at Index); an item has one parent at a time.
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);
  void Remove(TMenuItem* Item);
  void Delete(int Index);
  void Clear();

  // Fires OnClick, after toggling Checked when AutoCheck is on; nothing for a disabled item.
  virtual void Click();
  TNotifyEvent OnClick;

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  QString caption_;
  bool checked_ = false;
  bool radioItem_ = false;
  int groupIndex_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool autoCheck_ = false;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  TMenuItem* Items() const { return items_; }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool Value) { autoPopup_ = Value; }
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* Value) { popupComponent_ = Value; }
  // Where the menu last popped up, in screen coordinates.
  TPoint PopupPoint() const { return popupPoint_; }

  // Shows the menu at a screen point. In an application it runs until the user picks an item
  // or dismisses it, and the picked item's Click follows; in test mode it only records the
  // popup for the test to pick from, unless the test asks for the Qt menu (ShowQtPopupsInTestMode).
  virtual void Popup(int X, int Y);
  TNotifyEvent OnPopup;

 private:
  TMenuItem* items_;
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  TPoint popupPoint_;
};

// The popups opened in test mode, the latest last; the harness reads and clears it.
std::vector<TPopupMenu*>& OpenedPopups();
// In test mode, popups run as the Qt menus a person sees instead of being recorded, so that a
// test working a window through Qt's input alone picks their items with the mouse.
void ShowQtPopupsInTestMode(bool On);

}  // namespace qel
