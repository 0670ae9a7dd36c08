// A form's main menu and a tool bar worked as a person works them: shortcuts and Alt with an
// accelerator letter from the keyboard, the bar's items and the tool buttons with the mouse,
// disabled items and buttons that take nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolBar.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

struct MenuOnForm : ::testing::Test {
  MenuOnForm() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 400, 300);
    menu = new TMainMenu(form.get());
    file = item(menu->Items(), "&File");
    open = item(file, "&Open", scCtrl | 'O');
    hidden = item(file, "&Hidden", scCtrl | 'H');
    hidden->SetVisible(false);
    edit = item(menu->Items(), "&Edit");
    copy = item(edit, "&Copy", scCtrl | 'C');
    copy->SetEnabled(false);
    form->SetMenu(menu);
    box = new TCustomEdit(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 40, 100, 21);
    form->Show();
    driver.focus(box);
  }
  TMenuItem* item(TMenuItem* parent, const char* caption, TShortCut keys = 0) {
    auto* i = new TMenuItem(form.get());
    i->SetCaption(caption);
    i->SetShortCut(keys);
    i->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
    parent->Add(i);
    return i;
  }

  Driver driver;
  std::unique_ptr<TForm> form;
  TMainMenu* menu;
  TMenuItem *file, *open, *hidden, *edit, *copy;
  TCustomEdit* box;
  std::vector<QString> clicked;
};

TEST_F(MenuOnForm, ShortcutsClickEnabledVisibleItemsBeforeTheFocusedControl) {
  driver.key('O', {ssCtrl});
  EXPECT_EQ(clicked, std::vector<QString>{"&Open"});
  // Disabled or hidden items take nothing, and the key goes on to the control.
  driver.key('C', {ssCtrl});
  driver.key('H', {ssCtrl});
  EXPECT_EQ(clicked.size(), 1u);
  driver.key('X');
  EXPECT_EQ(box->Text(), QStringLiteral("x"));
  EXPECT_EQ(open->ShortCut(), ShortCut('O', {ssCtrl}));
}

TEST_F(MenuOnForm, TheBarShowsTheFirstLevelAndDropsByMouseOrAccelerator) {
  TMenuBar* bar = form->MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Align(), alTop);
  EXPECT_EQ(box->Top(), 40);
  const TRect editRect = bar->ItemRect(1);
  ASSERT_FALSE(IsRectEmpty(editRect));
  EXPECT_GT(editRect.Left, bar->ItemRect(0).Left);
  driver.click(bar, editRect.Left + 3, 5);
  EXPECT_EQ(bar->DroppedItem(), edit);
  driver.key('F', {ssAlt});
  EXPECT_EQ(bar->DroppedItem(), file);
  EXPECT_TRUE(clicked.empty());
  // A disabled first-level item drops nothing.
  edit->SetEnabled(false);
  driver.key('E', {ssAlt});
  EXPECT_EQ(bar->DroppedItem(), file);
  // Taking the menu away takes the bar.
  form->SetMenu(nullptr);
  EXPECT_EQ(form->MenuBar(), nullptr);
  driver.key('O', {ssCtrl});
  EXPECT_TRUE(clicked.empty());
}

struct ToolBarOnForm : ::testing::Test {
  ToolBarOnForm() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 400, 300);
    images = new TImageList(form.get());
    images->SetSize(16, 16);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush().SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images->AddMasked(&red, clFuchsia);
    bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetImages(images);
    plain = bar->AddButton(tbsButton, 0);
    bar->AddButton(tbsSeparator);
    check = bar->AddButton(tbsCheck, 0);
    drop = bar->AddButton(tbsDropDown, 0);
    dropMenu = new TPopupMenu(form.get());
    drop->SetDropdownMenu(dropMenu);
    for (TToolButton* b : {plain, check, drop})
      b->OnClick = [this, b](TObject*) { clicks.push_back(b); };
    form->Show();
    driver.pump();
  }
  Driver driver;
  std::unique_ptr<TForm> form;
  TImageList* images;
  TToolBar* bar;
  TToolButton *plain, *check, *drop;
  TPopupMenu* dropMenu;
  std::vector<TToolButton*> clicks;
};

TEST_F(ToolBarOnForm, ButtonsLineUpClickToggleDropAndRefuseWhenDisabled) {
  EXPECT_EQ(plain->Left(), 0);
  EXPECT_EQ(check->Left(), plain->Width() + TToolButton::SeparatorWidth);
  EXPECT_EQ(drop->Width(), bar->ButtonWidth() + TToolButton::ArrowWidth);
  // The picture shows on the button.
  const QImage& face = driver.surface(bar);
  EXPECT_EQ(face.pixel(plain->Left() + plain->Width() / 2, plain->Top() + plain->Height() / 2) & 0xFFFFFF, 0xFF0000u);
  driver.click(plain, 5, 5);
  driver.click(check, 5, 5);
  EXPECT_TRUE(check->Down());
  driver.advance(1000);  // not a double click
  driver.click(check, 5, 5);
  EXPECT_FALSE(check->Down());
  // The main part of a drop-down button clicks; its arrow drops the menu and clicks nothing.
  OpenedPopups().clear();
  driver.click(drop, 5, 5);
  driver.click(drop, drop->Width() - 4, 5);
  ASSERT_EQ(OpenedPopups().size(), 1u);
  EXPECT_EQ(OpenedPopups().back(), dropMenu);
  EXPECT_EQ(clicks, (std::vector<TToolButton*>{plain, check, check, drop}));
  // Disabled: no click, and the picture greyed.
  plain->SetEnabled(false);
  driver.click(plain, 5, 5);
  EXPECT_EQ(clicks.size(), 4u);
  driver.pump();
  EXPECT_NE(driver.surface(bar).pixel(plain->Width() / 2, plain->Top() + plain->Height() / 2) & 0xFFFFFF, 0xFF0000u);
  // A hidden button leaves no gap.
  plain->SetVisible(false);
  EXPECT_EQ(check->Left(), TToolButton::SeparatorWidth);
}

// A person clicking fast: each press and release clicks, however soon it follows the last one.
TEST_F(ToolBarOnForm, EveryPressAndReleaseClicks) {
  for (int i = 0; i < 6; ++i) {
    driver.click(plain, 5, 5);
    driver.advance(250);
  }
  EXPECT_EQ(clicks, std::vector<TToolButton*>(6, plain));
}

}  // namespace
}  // namespace qel::testing
