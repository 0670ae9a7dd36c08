#pragma once
// Menu items, popup menus and a form's main menu with its bar. A caption's '&' marks the
// accelerator letter ("&&" is a plain '&'); the caption "-" makes a separator. An item's
// shortcut (a key with scShift, scCtrl, scAlt) clicks it from anywhere in its form.
#include <QString>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"
#include "platform/windows/Controls.h"

namespace qel {

QEL_DECLARE_EXCEPTION(EMenuError, EQelError)

class TImageList;

// A key and its modifiers in one word.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(WORD Key, TShiftState Shift);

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
  // The default item of its menu, shown in bold: what a double click would do.
  bool Default() const { return default_; }
  void SetDefault(bool Value) { default_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool Value) { autoCheck_ = Value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut Value) { shortCut_ = Value; }
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& Value) { hint_ = Value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value) { imageIndex_ = Value; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int Value) { helpContext_ = Value; }
  // The enabled, visible item under this one (at any depth, through enabled, visible items)
  // whose shortcut is Value; nullptr when none.
  TMenuItem* FindShortCut(TShortCut Value) const;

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
  bool default_ = false;
  bool visible_ = true;
  bool autoCheck_ = false;
  TShortCut shortCut_ = 0;
  QString hint_;
  int imageIndex_ = -1;
  int helpContext_ = 0;
};

// What main menus and popup menus share: the items, their pictures and the shortcuts.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner);
  TMenuItem* Items() const { return items_; }
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value) { images_ = Value; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode Value) { biDiMode_ = Value; }
  // Clicks the item whose shortcut Key and Shift make; false when no item has it.
  bool IsShortCut(WORD Key, TShiftState Shift);

 private:
  TMenuItem* items_;
  TImageList* images_ = nullptr;
  TBiDiMode biDiMode_ = bdLeftToRight;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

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
  bool autoPopup_ = true;
  TComponent* popupComponent_ = nullptr;
  TPoint popupPoint_;
};

// A form's main menu: its first-level items show in a bar across the top of the form
// (TCustomForm::SetMenu), each dropping its sub-items; Alt and an item's accelerator letter
// drops it from the keyboard.
class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
};

// The bar of a main menu. A press on a first-level item drops its sub-items under it (an item
// without sub-items clicks); in test mode the drop is recorded (DroppedItem) for the test to
// pick from, unless the test asks for the Qt menus.
class TMenuBar : public TCustomControl {
 public:
  TMenuBar(TComponent* AOwner, TMainMenu* Menu);
  TMainMenu* Menu() const { return menu_; }
  // The client rectangle of a visible first-level item; empty for a hidden one.
  TRect ItemRect(int Index);
  void DropDown(TMenuItem* Item);
  // Drops the visible, enabled first-level item whose accelerator is Letter; false when none.
  bool DropByAccelerator(char16_t Letter);
  TMenuItem* DroppedItem() const { return dropped_; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TMainMenu* menu_;
  TMenuItem* dropped_ = nullptr;
};

// Shows Items' sub-items as a menu at a screen point, as a popup menu does, and clicks the one
// picked; in test mode only when the test asks for the Qt menus (false otherwise).
bool PopupItems(TMenuItem& Items, int X, int Y);

// The popups opened in test mode, the latest last; the harness reads and clears it.
std::vector<TPopupMenu*>& OpenedPopups();
// In test mode, popups run as the Qt menus a person sees instead of being recorded, so that a
// test working a window through Qt's input alone picks their items with the mouse.
void ShowQtPopupsInTestMode(bool On);

}  // namespace qel
