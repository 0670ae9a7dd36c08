// The graphic button: the image each state shows, what its siblings hear, the drop-down menu
// and the bitmap routines.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "graphics/GraphBtn.h"

namespace qel::testing {
namespace {

// A sibling that writes down the button messages it receives.
class Sibling : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  // One entry per button message, the name followed by LParam, in order of arrival.
  QStringList heard;

 protected:
  void Dispatch(TMessage& m) override {
    // Indexed by the distance from GBM_BASE, so the names must keep the order of the message
    // numbers. Slot 0 is a filler, as the condition below leaves out GBM_BASE itself; a message
    // added up to GBM_LBUTTONUP needs its name here.
    static const char* names[] = {"", "enabled", "enter", "leave", "down", "up"};
    if (m.Msg > GBM_BASE && m.Msg <= GBM_LBUTTONUP) {
      heard << QStringLiteral("%1 %2").arg(QLatin1String(names[m.Msg - GBM_BASE])).arg(m.LParam);
      EXPECT_NE(m.WParam, 0u);
    }
    // Passed on in every case, so the sibling still behaves as an ordinary control.
    TGraphicControl::Dispatch(m);
  }
};

// ControlsFixture is a base class, so the form already exists when the constructor body puts the
// controls on it. The controls are owned by the form, which is why the members are plain pointers.
class GraphBtnTest : public ::testing::Test, public ControlsFixture {
 protected:
  GraphBtnTest() {
    button = add<TGraphButton>(20, 20, 40, 30);
    sibling = add<Sibling>(200, 100, 10, 10);
    // The slot numbers match the order in setAllImages: red is up, blue down, lime mouse-over and
    // gray disabled. A single pixel therefore tells which image was drawn.
    for (auto [slot, colour] : {std::pair{0, clRed}, {1, clBlue}, {2, clLime}, {3, clGray}}) images[slot] = SolidBitmap(40, 30, colour);
  }
  void setAllImages() {
    button->SetUpImage(images[0].get());
    button->SetDownImage(images[1].get());
    button->SetMouseOverImage(images[2].get());
    button->SetDisabledImage(images[3].get());
  }
  // Pumps first so that pending paints reach the surface. The pixel read, (30, 30) on the form, is
  // (10, 10) inside the button, which sits at (20, 20).
  TColor shown() {
    driver.pump();
    return PixelColor(driver.surface(form.get()), 30, 30);
  }
  TGraphButton* button;
  Sibling* sibling;
  std::unique_ptr<TBitmap> images[4];
};

TEST_F(GraphBtnTest, StartsUpWithEmptyImagesAndAWhiteKey) {
  auto fresh = std::make_unique<TGraphButton>(nullptr);
  EXPECT_EQ(fresh->Width(), 50);
  EXPECT_EQ(fresh->Height(), 50);
  EXPECT_EQ(fresh->State(), tvUp);
  EXPECT_EQ(fresh->TransparentColor(), clWhite);
  EXPECT_TRUE(fresh->UpImage()->Empty());
  EXPECT_TRUE(fresh->ControlStyle().Contains(csOpaque));
  fresh->SetTransparent(true);
  EXPECT_FALSE(fresh->ControlStyle().Contains(csOpaque));
}

// The point (150, 150) lies outside both the button and the sibling, so moving there is a plain
// leave. The list at the end is compared whole, which checks the order of the messages and that
// none is sent twice.
TEST_F(GraphBtnTest, StateFollowsEnterPressReleaseAndLeave) {
  setAllImages();
  EXPECT_EQ(shown(), clRed);
  driver.move(button, 5, 5);
  EXPECT_EQ(button->State(), tvMouseOver);
  EXPECT_EQ(shown(), clLime);
  driver.press(button, 5, 5);
  EXPECT_EQ(button->State(), tvDown);
  EXPECT_EQ(shown(), clBlue);
  driver.release(button, 5, 5);
  EXPECT_EQ(button->State(), tvMouseOver);
  driver.move(form.get(), 150, 150);
  EXPECT_EQ(button->State(), tvUp);
  EXPECT_EQ(shown(), clRed);
  EXPECT_EQ(sibling->heard, QStringList({"enter 0", "down 0", "up 0", "leave 0"}));
}

// Sends the messages straight to the button instead of moving the mouse, which fixes their exact
// order. With the press still pending, the leave ends in tvDown, while in the test above the leave
// after a release ends in tvUp.
TEST_F(GraphBtnTest, LeavingAndReenteringWithTheButtonHeldShowsDownAgain) {
  setAllImages();
  button->SetState(tvDown);
  button->Perform(CM_MOUSEENTER, 0, 0);
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  button->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(button->State(), tvDown);
  button->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(button->State(), tvDown);
  button->SetState(tvUp);  // forgets the press
  button->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(button->State(), tvMouseOver);
}

// The disabled look is not a state of its own: the gray image shows while State stays tvUp. The
// full comparison of the heard list also proves that the press sent no "down" to the sibling.
TEST_F(GraphBtnTest, DisabledShowsTheDisabledImageIgnoresPressesAndTellsSiblings) {
  setAllImages();
  button->SetEnabled(false);
  EXPECT_EQ(shown(), clGray);
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(button->State(), tvUp);
  button->SetEnabled(true);
  EXPECT_EQ(sibling->heard, QStringList({"enabled 0", "enabled 1"}));
}

// The order of the two setters matters. The down image is there first and stays blue; the up image
// then fills the places still empty, so mouse-over and disabled both show red.
TEST_F(GraphBtnTest, AnUpImageAloneServesEveryStateButKeepsImagesAlreadySet) {
  button->SetDownImage(images[1].get());
  button->SetUpImage(images[0].get());
  EXPECT_EQ(button->DownImage()->Canvas()->Pixel(0, 0), clBlue);
  EXPECT_EQ(button->MouseOverImage()->Canvas()->Pixel(0, 0), clRed);
  button->SetEnabled(false);
  EXPECT_EQ(shown(), clRed);
}

TEST_F(GraphBtnTest, CaptionIsCentredInBlackOrGrayWhenDisabled) {
  setAllImages();
  button->SetCaption(QStringLiteral("OK"));
  driver.pump();
  // None of the four images contains black, so the bounding box is that of the caption.
  const TRect onButton = BoundingBox(driver.surface(form.get()), clBlack);
  ASSERT_FALSE(IsRectEmpty(onButton));
  // The button spans 20 to 60 on the form, so these are the left and right margins of the text;
  // two pixels of difference allow for rounding and glyph side bearings.
  EXPECT_LE(std::abs((onButton.Left - 20) - (60 - onButton.Right)), 2);
  button->SetEnabled(false);
  driver.pump();
  EXPECT_EQ(CountColor(driver.surface(form.get()), Bounds(20, 20, 40, 30), clBlack), 0);
  EXPECT_GT(CountColor(driver.surface(form.get()), Bounds(20, 20, 40, 30), ColorToRGB(clGrayText)), 0);
}

// The red square covers 10 to 19 in the bitmap, hence 30 to 39 on the form. Point (35, 35) falls
// inside it and (25, 25) in the white around it, white being the default key colour.
TEST_F(GraphBtnTest, TransparentButtonLetsTheFormShowThroughTheKeyColour) {
  auto image = SolidBitmap(40, 30, clWhite);
  image->Canvas()->Brush().SetColor(clRed);
  image->Canvas()->FillRect(Rect(10, 10, 20, 20));
  button->SetUpImage(image.get());
  button->SetTransparent(true);
  driver.pump();
  const QImage& s = driver.surface(form.get());
  EXPECT_EQ(PixelColor(s, 25, 25), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelColor(s, 35, 35), clRed);
}

// From 4 x 3 to 40 x 30 each source pixel becomes a block of ten by ten, so pixel (3, 2) covers 50
// to 59 by 40 to 49 on the form. Unstretched, the image would end long before (58, 48).
TEST_F(GraphBtnTest, StretchScalesTheImageToTheButton) {
  auto image = SolidBitmap(4, 3, clRed);
  image->Canvas()->SetPixel(3, 2, clBlue);  // the bottom-right quarter becomes blue when stretched
  button->SetUpImage(image.get());
  button->SetStretch(true);
  driver.pump();
  const QImage& s = driver.surface(form.get());
  EXPECT_EQ(PixelColor(s, 58, 48), clBlue);
  EXPECT_EQ(PixelColor(s, 21, 21), clRed);
}

TEST_F(GraphBtnTest, DropDownMenuPopsUpAtTheTopRightCornerAndIsForgottenWhenFreed) {
  setAllImages();
  auto* menu = new TPopupMenu(form.get());
  button->SetDropDownMenu(menu);
  // Emptied first so that the count below is that of this click alone.
  OpenedPopups().clear();
  driver.move(button, 5, 5);
  driver.click(button, 5, 5);
  ASSERT_EQ(OpenedPopups().size(), 1u);
  // The button is 40 wide, so client point (40, 0) is its top right corner. It is compared in
  // screen coordinates, which include the position of the form.
  EXPECT_EQ(menu->PopupPoint(), button->ClientToScreen(TPoint{40, 0}));
  EXPECT_EQ(button->State(), tvMouseOver);
  OpenedPopups().clear();
  delete menu;
  EXPECT_EQ(button->DropDownMenu(), nullptr);
}

TEST(GraphBtnRoutines, GrayedBitmapSortsPixelsByBrightness) {
  auto bitmap = SolidBitmap(4, 1, clBlue);
  struct Case { TColor in, out; } cases[] = {
      {RGB(200, 200, 200), clWhite}, {RGB(100, 100, 100), clRed},
      {RGB(30, 30, 30), clLime}, {RGB(20, 20, 20), clBlack}};
  // Pixel 0 stays the background; the others differ from it.
  for (int i = 1; i < 4; ++i) bitmap->Canvas()->SetPixel(i, 0, cases[i].in);
  mygrayedbmp(bitmap.get(), clRed, clLime);
  EXPECT_EQ(bitmap->Canvas()->Pixel(0, 0), clBlue);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(bitmap->Canvas()->Pixel(i, 0), cases[i].out) << i;
  // The bitmap has room for three pixels beside the background, so the first case gets a run of
  // its own, in pixel 1.
  bitmap->Canvas()->SetPixel(1, 0, cases[0].in);
  mygrayedbmp(bitmap.get(), clRed, clLime);
  EXPECT_EQ(bitmap->Canvas()->Pixel(1, 0), clWhite);
}

TEST(GraphBtnRoutines, GrayedBitmapLeavesLargeBitmapsAlone) {
  auto bitmap = SolidBitmap(101, 100, clBlue);
  bitmap->Canvas()->SetPixel(5, 5, clWhite);
  mygrayedbmp(bitmap.get(), clRed, clLime);
  EXPECT_EQ(bitmap->Canvas()->Pixel(5, 5), clWhite);
}

TEST(GraphBtnRoutines, RectTransparentDrawsOnlyThePartWithoutTheKey) {
  auto source = SolidBitmap(10, 10, clWhite);
  source->Canvas()->SetPixel(6, 6, clRed);
  auto target = SolidBitmap(20, 20, clBlue);
  // Source (5, 5) lands on target (2, 2), an offset of three, so the red pixel at (6, 6) arrives
  // at (3, 3). The part is three pixels wide and high and ends at 4 on the target.
  DrawBitmapRectTransparent(target->Canvas(), 2, 2, Rect(5, 5, 8, 8), source.get(), clWhite);
  TCanvas* t = target->Canvas();
  EXPECT_EQ(t->Pixel(3, 3), clRed);
  EXPECT_EQ(t->Pixel(2, 2), clBlue);   // white, the key: not drawn
  EXPECT_EQ(t->Pixel(6, 6), clBlue);   // outside the part
  // A single source pixel stretched to 6 x 6 from (10, 10) fills 10 to 15; the checks take the
  // last pixel inside and the first one beyond.
  StretchBitmapRectTransparent(t, 10, 10, 6, 6, Rect(6, 6, 7, 7), source.get(), clNone);
  EXPECT_EQ(t->Pixel(15, 15), clRed);
  EXPECT_EQ(t->Pixel(16, 16), clBlue);
}

// Light falls from the top left: a raised face has a bright top left corner and a dark bottom
// right one, and sinking it makes the bottom right bright. The right and bottom of a rectangle are
// exclusive, so the last pixel is 9.
TEST(GraphBtnRoutines, ButtonFaceRaisedOrSunken) {
  auto raised = SolidBitmap(10, 10, clRed);
  auto sunken = SolidBitmap(10, 10, clRed);
  myDrawButtonFace(raised->Canvas(), Rect(0, 0, 10, 10), false);
  myDrawButtonFace(sunken->Canvas(), Rect(0, 0, 10, 10), true);
  EXPECT_EQ(raised->Canvas()->Pixel(9, 9), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(raised->Canvas()->Pixel(0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(sunken->Canvas()->Pixel(9, 9), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(raised->Canvas()->Pixel(5, 5), clRed);  // the face is left as it was
}

}  // namespace
}  // namespace qel::testing
