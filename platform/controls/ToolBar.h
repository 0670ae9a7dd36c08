#pragma once
// A tool bar: a row of flat buttons with pictures from an image list, laid out from the left in
// the order they were added. A button is a plain button, a check button that stays down until
// clicked again, a drop-down button whose narrow arrow part on the right drops a popup menu
// under it, or a separator (a gap). A button shows raised under the mouse and sunken while
// pressed or down; a disabled one draws its picture greyed and takes no clicks.
#include <vector>

#include "platform/windows/Controls.h"

namespace qel {

class TImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
 public:
  static constexpr int ArrowWidth = 12;
  static constexpr int SeparatorWidth = 8;

  explicit TToolButton(TComponent* AOwner);
  ~TToolButton() override;

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  // A check button's state; setting it fires nothing.
  bool Down() const { return down_; }
  void SetDown(bool Value);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value);
  void SetEnabled(bool Value) override;
  // A hidden button leaves no gap in its bar.
  void SetVisible(bool Value) override;
  // A check button toggles Down before OnClick.
  void Click() override;
  TToolBar* ToolBar() const;
  // The arrow part of a drop-down button, client coordinates; empty for other styles.
  TRect ArrowRect() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Sized();
  TToolButtonStyle style_ = tbsButton;
  int imageIndex_ = -1;
  bool down_ = false;
  bool pressed_ = false;
  bool hot_ = false;
  bool dropping_ = false;  // the press went to the arrow part: its release clicks nothing
  TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TCustomControl {
 public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonSize(int Width, int Height);
  // A new button at the end of the row, owned by the bar's owner.
  TToolButton* AddButton(TToolButtonStyle Style = tbsButton, int ImageIndex = -1);
  int ButtonCount() const { return int(buttons_.size()); }
  TToolButton* Buttons(int Index) const { return buttons_.at(size_t(Index)); }
  // Places the visible buttons one after the other from the left.
  void ArrangeButtons();

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TToolButton;
  TImageList* images_ = nullptr;
  int buttonWidth_ = 23;
  int buttonHeight_ = 22;
  std::vector<TToolButton*> buttons_;
};

}  // namespace qel
