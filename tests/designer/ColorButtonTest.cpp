// The colour button and its palette: the main part applies the colour again, the drop-down part
// opens the palette under the button, and the palette closes by a choice, Esc, a click elsewhere
// or a second press on the button.
#include <gtest/gtest.h>

#include <memory>

#include "designer/ColorForm.h"
#include "designer/DropDownButton.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/testing/Harness.h"

namespace qel::testing {
namespace {

struct ColorButtonOnForm : ::testing::Test {
  ColorButtonOnForm() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 250);
    button = new TColorButton(form.get());
    button->SetParent(form.get());
    button->SetLeft(120);
    button->SetTop(10);
    button->SetSelected(clGreen);
    button->OnSetColor = [this](TObject*) { applied.push_back(button->Selected()); };
    edit = new TCustomEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 200, 80, 21);
    form->Show();
    driver.pump();
  }
  void drop() { driver.click(button, 30, 5); }
  TfrmColor* popup() { return button->Popup(); }

  Driver driver;
  std::unique_ptr<TForm> form;
  TColorButton* button;
  TCustomEdit* edit;
  std::vector<TColor> applied;
};

TEST_F(ColorButtonOnForm, MainPartAppliesTheColourAgain) {
  EXPECT_EQ(button->Width(), 34);
  EXPECT_EQ(button->Height(), 23);
  driver.click(button, 5, 5);
  EXPECT_EQ(applied, std::vector<TColor>{clGreen});
  EXPECT_FALSE(popup()->Visible());
  // The face shows the colour in the bar under the picture.
  const QRgb bar = driver.surface(button).pixel(10, 23 - 4);
  EXPECT_EQ(bar & 0xFFFFFF, 0x008000u);
}

// A transparent button at rest shows what its parent painted under it, a windowless control
// of the parent included; pressed it paints its own face.
TEST_F(ColorButtonOnForm, TransparentAtRestShowsTheParentUnderneath) {
  auto* image = new TImage(form.get());
  image->SetParent(form.get());
  image->SetBounds(120, 10, 34, 23);
  TBitmap* yellow = image->Picture()->Bitmap();
  yellow->SetSize(34, 23);
  yellow->Canvas()->Brush().SetColor(clYellow);
  yellow->Canvas()->FillRect(TRect(0, 0, 34, 23));
  button->SetTransparent(true);
  driver.pump();
  EXPECT_EQ(driver.surface(button).pixel(1, 1) & 0xFFFFFF, 0xFFFF00u);
  driver.press(button, 5, 5);
  driver.pump();
  EXPECT_NE(driver.surface(button).pixel(2, 2) & 0xFFFFFF, 0xFFFF00u);
  driver.release(button, 5, 5);
}

TEST_F(ColorButtonOnForm, PaletteDropsUnderTheButtonAndTheDefaultBarGivesTheDefault) {
  button->SetDefaultColor(clRed);
  drop();
  ASSERT_TRUE(popup()->Visible());
  const TPoint corner = button->ClientToScreen({button->Width() - popup()->Width(), button->Height() + 2});
  EXPECT_EQ(popup()->Left(), corner.X);
  EXPECT_EQ(popup()->Top(), corner.Y);
  EXPECT_EQ(popup()->ClientWidth(), 160);
  EXPECT_EQ(popup()->Swatches[13]->BoundsRect(), Bounds(8 + 5 * 18, 36 + 18, 18, 18));
  driver.click(popup()->btnDefault, 70, 11);
  EXPECT_FALSE(popup()->Visible());
  EXPECT_EQ(button->Selected(), clRed);
  EXPECT_EQ(button->State(), bsNormal);
}

TEST_F(ColorButtonOnForm, FourteenthSwatchIsBlue) {
  drop();
  driver.click(popup()->Swatches[13], 9, 9);
  EXPECT_EQ(button->Selected(), RGB(0, 0, 255));
  EXPECT_FALSE(popup()->Visible());
  EXPECT_EQ(applied.back(), RGB(0, 0, 255));
}

TEST_F(ColorButtonOnForm, EscClickElsewhereAndASecondPressCloseWithoutChoosing) {
  drop();
  ASSERT_TRUE(popup()->Visible());
  driver.key(VK_ESCAPE);
  EXPECT_FALSE(popup()->Visible());
  EXPECT_EQ(button->State(), bsFocus);
  drop();
  ASSERT_TRUE(popup()->Visible());
  driver.click(edit, 5, 5);
  EXPECT_FALSE(popup()->Visible());
  drop();
  ASSERT_TRUE(popup()->Visible());
  drop();
  EXPECT_FALSE(popup()->Visible());
  EXPECT_FALSE(button->Dropped());
  EXPECT_EQ(button->Selected(), clGreen);
  EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace qel::testing
