// The balloon hint: layout and shape, placement, the hide loop on the clock, and the settings
// component that governs it.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "graphics/QelUtilsCanvas.h"
#include "graphics/Qel_Hint.h"
#include "platform/drawing/Regions.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// A windowed control that counts the key presses it receives.
class KeyCounter : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int keys = 0;

 protected:
  void KeyDown(WORD&, TShiftState) override { ++keys; }
};

// Owns a hint window without an owner and makes the fixture's form the main form, where the hint
// looks for its TQelHint settings. Tests activate the hint at a point, then compare its bounds and
// its Rendering() bitmap with text sizes taken from measuring(). A hide pause of 0 means that the
// hint stays until it is cancelled; a positive one starts a loop that runs on the driver's clock
// once the driver is pumped.
class QelHintTest : public ::testing::Test, public ControlsFixture {
 protected:
  QelHintTest() {
    Application()->SetMainForm(form.get());
    hint = std::make_unique<TVumiHint>(nullptr);
  }
  TRect windowRect() const { return hint->BoundsRect(); }
  // Gives a canvas with the font the expected sizes are based on, Tahoma 8. The bitmap is kept in
  // a member because the canvas belongs to it; another call replaces the bitmap and leaves the
  // earlier pointer dangling.
  TCanvas* measuring() {
    canvas = SolidBitmap(1, 1, clWhite);
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    canvas->Canvas()->SetFont(font);
    return canvas->Canvas();
  }
  std::unique_ptr<TVumiHint> hint;
  std::unique_ptr<TBitmap> canvas;
  const TPoint middle{400, 300};
};

TEST_F(QelHintTest, OneLineTextShowsAPlainRectangleSizedToTheText) {
  hint->ActivateHintPos(QStringLiteral("Cell hint"), middle, 0);
  TCanvas* c = measuring();
  const TRect r = windowRect();
  // The body adds 12 to the text width and 8 to its height. A text 45 wide gives a window of 57,
  // which the test below then expects at 400 - 67 = 333.
  EXPECT_EQ(r.Width(), CanvasTextWidth(c, QStringLiteral("Cell hint")) + 12);
  EXPECT_EQ(r.Height(), CanvasTextHeight(c, QStringLiteral("Cell hint")) + 8);
  // Preferred direction hdUpLeft: left of and above the point.
  EXPECT_EQ(r.Left, middle.X - (r.Width() + 10));
  EXPECT_EQ(r.Top, middle.Y - 15 - r.Height());
  TCanvas* shown = hint->Rendering()->Canvas();
  // The plain rectangle has a light edge at the top left and a black one at the bottom right,
  // unlike the balloon, whose corner pixel holds the key colour.
  EXPECT_EQ(shown->Pixel(0, 0), RGB(212, 208, 200));
  EXPECT_EQ(shown->Pixel(r.Width() - 1, r.Height() - 1), clBlack);
  EXPECT_EQ(shown->Pixel(r.Width() - 3, r.Height() / 2), ColorToRGB(clInfoBk));
  EXPECT_TRUE(hint->Visible());
}

TEST_F(QelHintTest, TextWithALineBreakShowsABalloonWithATail) {
  auto* settings = new TQelHint(form.get());
  // This style makes a balloon even of the single letter "a", which is small enough to bring out
  // the minimum size.
  settings->SetHintStyle(hsVumiHint);
  settings->SetDirection(hdUpLeft);
  hint->ActivateHintPos(QStringLiteral("a"), middle, 0);
  const TRect r = windowRect();
  EXPECT_EQ(r.Width(), 50);        // a balloon is at least 50 wide
  EXPECT_EQ(r.Height(), 35 + 16);  // and 35 high, plus the tail strip
  // Creating the settings put the balloon class into the application. It is taken out again so
  // that it doesn't carry over into the next test.
  Application()->SetHintWindowClass(nullptr);
  TCanvas* shown = hint->Rendering()->Canvas();
  const TColor key = RGB(1, 2, 3);  // black border, bytes raised by 1, 2 and 3
  EXPECT_EQ(shown->Pixel(0, 0), key);
  EXPECT_EQ(shown->Pixel(25, 15), ColorToRGB(clInfoBk));
  // Up-left: the tail hangs below the body near its right edge.
  EXPECT_NE(shown->Pixel(r.Width() - 17, 35 + 8), key);
  // Same height as the tail but at the far left: the strip beside the tail has to keep the key
  // colour, or it would become part of the window.
  EXPECT_EQ(shown->Pixel(5, 35 + 8), key);

  // The window region is the drawn shape: its corner is cut away, the tail belongs to it.
  const TRegion region = CreateRegion(hint->Rendering(), key);
  EXPECT_FALSE(region.Contains(0, 0));
  EXPECT_TRUE(region.Contains(r.Width() - 17, 35 + 8));
}

TEST_F(QelHintTest, ChineseLinesKeepEveryCharacter) {
  TCanvas* c = measuring();
  const QString text = QStringLiteral("中文提示\r\n第二行");
  // The call measures and places the block without drawing it, so its result can be compared with
  // the widest line and the sum of the line heights.
  const TRect block = TVumiHint::GetTextRect(c, text, Rect(0, 0, 200, 100), taLeftJustify, vtaTopJustify);
  EXPECT_EQ(block.Width(), CanvasTextWidth(c, QStringLiteral("中文提示")));
  // Four question marks are what a conversion to a narrow character set would leave of the first
  // line. A wider block shows that the real characters were measured.
  EXPECT_GT(block.Width(), CanvasTextWidth(c, QStringLiteral("????")));
  EXPECT_EQ(block.Height(), CanvasTextHeight(c, QStringLiteral("中文提示")) + CanvasTextHeight(c, QStringLiteral("第二行")));
  // Text aligned to the top starts 3 pixels below the area's top.
  EXPECT_EQ(block.Top, 3);

  hint->ActivateHintPos(text, middle, 0);
  // The line break makes this a balloon, so its minimum width of 50 applies if the text needs
  // less.
  EXPECT_EQ(windowRect().Width(), std::max(CanvasTextWidth(c, QStringLiteral("中文提示")) + 12, 50));
  EXPECT_GT(CountColor(hint->Rendering()->ToImage(), clBlack), 40);
}

// The text ends in two line breaks, and the expected height is that of one line, so empty lines at
// the end don't count. Top alignment leaves 3 pixels, bottom alignment 1, and centring splits the
// rest: a block of 19 by 13 would start at (10 + 40, 20 + 43).
TEST_F(QelHintTest, TextBlockAlignment) {
  TCanvas* c = measuring();
  const int w = CanvasTextWidth(c, QStringLiteral("abc"));
  const int h = CanvasTextHeight(c, QStringLiteral("abc"));
  const TRect area = Rect(10, 20, 110, 120);
  struct Case { TAlignment a; TVAlignMent v; TRect expected; } cases[] = {
      {taLeftJustify, vtaTopJustify, Rect(10, 23, 10 + w, 23 + h)},
      {taRightJustify, vtaBottomJustify, Rect(110 - w, 119 - h, 110, 119)},
      {taCenter, vtaCenter, Bounds(10 + (100 - w) / 2, 20 + (100 - h) / 2, w, h)},
  };
  for (const Case& k : cases) EXPECT_EQ(TVumiHint::GetTextRect(c, QStringLiteral("abc\r\n\r\n"), area, k.a, k.v), k.expected);
}

// The hint is 100 by 40. At (990, 790) it would pass both the right and the bottom edge, so both
// parts of the direction flip. At (5, 790) just the vertical part flips, and at (990, 5) just the
// horizontal one.
TEST_F(QelHintTest, DirectionFallsBackWhereThePreferredOneDoesNotFit) {
  const TRect work = Rect(0, 0, 1000, 800);
  hint->SetDirection(hdDownRight);
  struct Case { TPoint p; THintDirection expected; } cases[] = {
      {{500, 400}, hdDownRight}, {{990, 790}, hdUpLeft}, {{5, 790}, hdUpRight}, {{990, 5}, hdDownLeft},
  };
  for (const Case& k : cases) EXPECT_EQ(hint->GetHintDirection(work, 100, 40, k.p, true), k.expected);
}

TEST_F(QelHintTest, NearTheBottomRightCornerTheHintTurnsUpLeftAndStaysOnTheWorkArea) {
  TRect work;
  // The real work area is asked for, because placement depends on the screen the test runs on.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  hint->SetDirection(hdDownRight);
  hint->ActivateHintPos(QStringLiteral("x\r\ny"), TPoint{work.Right - 2, work.Bottom - 2}, 0);
  const TRect r = windowRect();
  // Both checks are relative to the point: the hint ends above it and starts to the left of it,
  // which is up-left.
  EXPECT_LT(r.Bottom, work.Bottom - 2);
  EXPECT_LT(r.Left, work.Right - 2);
  // Too wide for the work area: shifted in, aligned to the right edge.
  hint->ActivateHintPos(QString(400, QLatin1Char('W')), TPoint{work.Left + 5, work.Top + 5}, 0);
  EXPECT_EQ(windowRect().Right, work.Right);
}

TEST_F(QelHintTest, HidePauseRunsOnTheClockAndFiresOnHideOnce) {
  int hides = 0;
  hint->OnHide = [&](TObject*) { ++hides; };
  hint->ActivateHintPos(QStringLiteral("tip"), middle, 1000);
  // The loop starts from the message queue, so it isn't running until the driver has been pumped.
  driver.pump();
  EXPECT_TRUE(hint->LoopRunning());
  // One millisecond short of the pause. The next step completes the 1000 and must hide the hint.
  driver.advance(999);
  EXPECT_TRUE(hint->Visible());
  driver.advance(1);
  EXPECT_FALSE(hint->Visible());
  EXPECT_FALSE(hint->LoopRunning());
  // More time after the end would show a timer left running as a second OnHide.
  driver.advance(5000);
  EXPECT_EQ(hides, 1);
}

TEST_F(QelHintTest, WithoutAHidePauseTheHintStaysUntilCancelled) {
  hint->ActivateHintPos(QStringLiteral("tip"), middle, 0);
  driver.pump();
  // A whole minute passes without effect, since a pause of 0 starts no loop.
  driver.advance(60000);
  EXPECT_TRUE(hint->Visible());
  EXPECT_FALSE(hint->LoopRunning());
  hint->CancelHint();
  EXPECT_FALSE(hint->Visible());
}

TEST_F(QelHintTest, AKeyEndsTheLoopAndStillReachesItsWindowOnce) {
  auto* target = add<KeyCounter>(10, 10, 100, 50);
  // The control must be able to take the focus, because the key goes to the focused window.
  target->SetTabStop(true);
  driver.focus(target);
  hint->ActivateHintPos(QStringLiteral("tip"), target->ClientToScreen(TPoint{5, 5}), 1000);
  driver.pump();
  driver.key(VK_RETURN);
  EXPECT_FALSE(hint->Visible());
  EXPECT_FALSE(hint->LoopRunning());
  // The loop takes messages off the queue itself. A count of 0 would mean that it swallowed the
  // key, and 2 that it passed the key on in addition to the normal delivery.
  EXPECT_EQ(target->keys, 1);
}

TEST_F(QelHintTest, MovingWithinTheControlKeepsTheHintAndLeavingItHidesIt) {
  auto* under = add<KeyCounter>(10, 10, 100, 50);
  // A second control at x 150 to 250. The last move, to (170, 20) on the form, lands on it, so the
  // pointer goes to another control and not just to the bare form.
  add<KeyCounter>(150, 10, 100, 50);
  hint->ActivateHintPos(QStringLiteral("tip"), under->ClientToScreen(TPoint{5, 5}), 1000);
  driver.pump();
  driver.move(under, 50, 20);
  EXPECT_TRUE(hint->Visible());
  driver.move(form.get(), 170, 20);
  EXPECT_FALSE(hint->Visible());
}

TEST_F(QelHintTest, OnlyTheFirstLineMakesRoomForTheGraphic) {
  TCanvas* c = measuring();
  auto icon = SolidBitmap(16, 16, clWhite);  // white corners: the icon's transparent colour
  icon->Canvas()->Brush().SetColor(clRed);
  icon->Canvas()->FillRect(Rect(2, 2, 14, 14));
  hint->SetGraphic(icon.get());
  EXPECT_TRUE(hint->Graphic()->Transparent());
  const QString wide = QStringLiteral("a much longer second line");
  hint->ActivateHintPos(QStringLiteral("ab\r\n") + wide, middle, 0);
  // The second line is wider than "ab" with the icon beside it, so it sets the width. If the
  // icon's room were added to each line, the window would be wider than this.
  EXPECT_EQ(windowRect().Width(), CanvasTextWidth(c, wide) + 12);
  // The red square is 12 by 12 and must be drawn whole. The 112 white pixels around it are
  // transparent and must not appear.
  EXPECT_EQ(CountColor(hint->Rendering()->ToImage(), clRed), 144);
  EXPECT_EQ(CountColor(hint->Rendering()->ToImage(), clWhite), 0);
}

// For tests that create TQelHint components. These change the hint window class of the
// application, which outlives a test, so the destructor resets it even when a test fails early.
// Hints are switched on beforehand so that a test can tell whether the settings alter that switch.
class QelHintSettingsTest : public QelHintTest {
 protected:
  QelHintSettingsTest() { Application()->SetShowHint(true); }
  ~QelHintSettingsTest() override { Application()->SetHintWindowClass(nullptr); }
};

TEST_F(QelHintSettingsTest, InstallsTheBalloonAsTheApplicationsHintWindow) {
  auto* settings = new TQelHint(form.get());
  EXPECT_NE(dynamic_cast<TVumiHint*>(Application()->HintWindow()), nullptr);
  EXPECT_TRUE(Application()->ShowHint());
  EXPECT_EQ(settings->HintStyle(), hsNormal);
  EXPECT_EQ(settings->Direction(), hdDownRight);
  EXPECT_EQ(settings->BackColor(), clInfoBk);
  EXPECT_EQ(settings->BorderColor(), clBlack);

  Application()->SetShowHint(false);
  // Loading the settings must respect hints that were switched off in the meantime.
  settings->Loaded();
  EXPECT_FALSE(Application()->ShowHint());
}

TEST_F(QelHintSettingsTest, ControlHintsShowAsBalloonsAtTheCursor) {
  auto* settings = new TQelHint(form.get());
  settings->SetHintStyle(hsVumiHint);
  auto* control = add<KeyCounter>(10, 10, 100, 50);
  control->SetHint(QStringLiteral("Hint text"));
  control->SetShowHint(true);
  driver.move(control, 20, 20);
  // The application shows a control's hint after the pointer has rested for HintPause, so the
  // clock has to move by that much.
  driver.advance(Application()->HintPause());
  auto* window = dynamic_cast<TVumiHint*>(Application()->HintWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Visible());
  EXPECT_GE(window->Width(), 50);
  // Preferred direction down-right: the tail's tip at the top, left of the cursor.
  const TPoint cursor = control->ClientToScreen(TPoint{20, 20});
  // The window starts 16 pixels left of the cursor so that the tail's tip, which is set in from
  // the left edge, meets it.
  EXPECT_EQ(window->Left(), cursor.X - 16);
  driver.press(control, 20, 20);
  EXPECT_FALSE(window->Visible());
}

// The owner is in the design state, so neither the constructor nor Loaded() may replace the
// application's hint window.
TEST_F(QelHintSettingsTest, InTheDesignStateNothingIsInstalled) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* settings = new TQelHint(&designer);
  EXPECT_EQ(dynamic_cast<TVumiHint*>(Application()->HintWindow()), nullptr);
  settings->Loaded();
  EXPECT_EQ(dynamic_cast<TVumiHint*>(Application()->HintWindow()), nullptr);
}

TEST_F(QelHintSettingsTest, TheGraphicTakesItsTopLeftPixelAsTransparentColour) {
  TQelHint settings(nullptr);
  auto icon = SolidBitmap(8, 8, clLime);
  // A red pixel in the bottom-left corner tells the two left corners apart: the expected lime can
  // come from the top one alone.
  icon->Canvas()->SetPixel(0, 7, clRed);
  settings.SetGraphic(icon.get());
  EXPECT_TRUE(settings.Graphic()->Transparent());
  EXPECT_EQ(settings.Graphic()->TransparentColor(), clLime);
}

TEST_F(QelHintSettingsTest, TheFirstSettingsOnTheMainFormGovernTheLook) {
  auto* first = new TQelHint(form.get());
  // Created second, so its blue border must have no effect on the hint.
  auto* second = new TQelHint(form.get());
  first->SetBorderColor(clRed);
  first->SetBackColor(clYellow);
  first->SetTitle(QStringLiteral("Title"));
  first->SetHintStyle(hsAuto);
  second->SetBorderColor(clBlue);
  QString drawn;
  // With a title set, the handler receives title and body joined by a line break, not just the
  // text passed to ActivateHintPos.
  first->OnOwnerDraw = [&](TQelHint* sender, TCanvas*, TRect, const QString& text) {
    EXPECT_EQ(sender, first);
    drawn = text;
  };
  hint->ActivateHintPos(QStringLiteral("body"), middle, 0);
  EXPECT_EQ(hint->Settings(), first);
  EXPECT_EQ(drawn, QStringLiteral("Title\r\nbody"));
  TCanvas* shown = hint->Rendering()->Canvas();
  EXPECT_EQ(shown->Pixel(0, 0), RGB(0x00, 0x02, 0x03));  // red 0xFF wraps to 0
  // A point inside the body, which shows that the background comes from the first settings too.
  EXPECT_EQ(shown->Pixel(25, 20), clYellow);
  EXPECT_GE(windowRect().Height(), 35 + 16);  // the title line made it a balloon
}

TEST_F(QelHintSettingsTest, MeasureRectResizesTheBody) {
  auto* settings = new TQelHint(form.get());
  // The handler changes the rectangle in place. The window ends up exactly 120 wide, so no margin
  // is added to what the handler returns.
  settings->OnMeasureRect = [](TQelHint*, TRect& r, const QString&) { r.Right = r.Left + 120; };
  hint->ActivateHintPos(QStringLiteral("x"), middle, 0);
  EXPECT_EQ(windowRect().Width(), 120);
}

TEST_F(QelHintSettingsTest, AFontChangeReachesTheExistingHintWindow) {
  auto* settings = new TQelHint(form.get());
  // The window is fetched before the font changes, since the point is that a window which already
  // exists gets the new font.
  auto* window = dynamic_cast<TVumiHint*>(Application()->HintWindow());
  ASSERT_NE(window, nullptr);
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(14);
  settings->SetFont(&font);
  EXPECT_EQ(window->Canvas()->Font().Size(), 14);
}

}  // namespace
}  // namespace qel::testing
