// The flat edit's frame in each state, its height and printing into another canvas.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "graphics/QelFlatEdit.h"

namespace qel::testing {
namespace {

// Checks the frame, colour, height, printing and typing of a 100 by 19 flat edit that is built
// anew for each test. Most frame tests change the pointer, focus or a property and then compare
// rings() with one of two expected triples, flat or sunken. rings() pumps the driver before it
// samples, so it sees the current state. The pointer is moved onto the form at (250, 150) to leave
// the edit.
class QelFlatEditTest : public ::testing::Test, public ControlsFixture {
 protected:
  QelFlatEditTest() {
    edit = add<TQelFlatEdit>(20, 20, 100, 19);
    driver.pump();
  }
  // The colours of the three frame rings, read along the left edge's middle.
  std::vector<TColor> rings() {
    driver.pump();
    const QImage& s = driver.surface(edit);
    // For a height of 19 this is row 9, far from the corners where the top and bottom edges would
    // mix into the sample.
    const int y = edit->Height() / 2;
    return {PixelColor(s, 0, y), PixelColor(s, 1, y), PixelColor(s, 2, y)};
  }
  const TColor face = ColorToRGB(clBtnFace);
  const TColor window = ColorToRGB(clWindow);
  const std::vector<TColor> flat{face, face, window};
  // The sunken edge: shadow outside, the button face on the top and left inside it.
  const std::vector<TColor> sunken{ColorToRGB(clBtnShadow), face, window};
  TQelFlatEdit* edit;
};

TEST_F(QelFlatEditTest, StartsFlatWithoutBorderAt19Pixels) {
  EXPECT_TRUE(edit->Flat());
  EXPECT_EQ(edit->BorderStyle(), bsNone);
  EXPECT_FALSE(edit->Ctl3D());
  EXPECT_FALSE(edit->ControlStyle().Contains(csFramed));
  EXPECT_EQ(edit->Height(), 19);
  // Three rings come off each side: 100 by 19 leaves x 3 to 97 and y 3 to 16.
  EXPECT_EQ(edit->EditRect(), Rect(3, 3, 97, 16));
}

TEST_F(QelFlatEditTest, IdleFrameIsTwoFaceRingsAroundAWindowRing) {
  EXPECT_EQ(rings(), flat);
  const QImage& s = driver.surface(edit);
  EXPECT_EQ(CountColor(s, Rect(0, 0, 100, 1), face), 100);
  EXPECT_EQ(PixelColor(s, 99, 18), face);
  EXPECT_EQ(PixelColor(s, 2, 2), window);
}

TEST_F(QelFlatEditTest, HoverAndFocusSinkTheFrameAndLeavingRestoresIt) {
  driver.move(edit, 50, 9);
  EXPECT_EQ(rings(), sunken);
  driver.move(form.get(), 250, 150);
  EXPECT_EQ(rings(), flat);
  // The pointer has already left and the frame is flat again, so the focus alone has to sink it.
  edit->SetFocus();
  EXPECT_EQ(rings(), sunken);
  // The inner highlight of a sunken edge lies on the right and bottom.
  EXPECT_EQ(PixelColor(driver.surface(edit), 99, 9), ColorToRGB(clBtnHighlight));
}

// The same move onto the edit and away restores the flat frame when Flat is on. Here it must leave
// the sunken one.
TEST_F(QelFlatEditTest, WithFlatOffTheSunkenEdgeStays) {
  edit->SetFlat(false);
  driver.move(edit, 50, 9);
  driver.move(form.get(), 250, 150);
  EXPECT_EQ(rings(), sunken);
}

TEST_F(QelFlatEditTest, DisablingTurnsTheFaceButtonColoured) {
  edit->SetEnabled(false);
  // Color() gives the symbolic system colour, while the pixel below is compared with its resolved
  // RGB value.
  EXPECT_EQ(edit->Color(), clBtnFace);
  driver.pump();
  EXPECT_EQ(PixelColor(driver.surface(edit), 50, 9), face);
  edit->SetEnabled(true);
  EXPECT_EQ(edit->Color(), clWindow);
}

TEST_F(QelFlatEditTest, HeightFollowsTheFont) {
  TBitmap probe;
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(20);
  probe.Canvas()->SetFont(font);
  edit->SetParentFont(false);
  edit->Font().Assign(font);
  // The height is one line of text plus the three frame rings above and below. A line of 32 pixels
  // would give an edit 38 high.
  EXPECT_EQ(edit->Height(), probe.Canvas()->TextHeight(QStringLiteral("0")) + 6);
}

TEST_F(QelFlatEditTest, PrintDrawsTheFrameAndTextIntoAnotherCanvas) {
  edit->SetText(QStringLiteral("Hello"));
  driver.pump();
  // Red appears nowhere in the edit, so a pixel that printing missed would differ from the
  // surface.
  auto target = SolidBitmap(100, 19, clRed);
  EXPECT_EQ(edit->Perform(WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()), PRF_CLIENT | PRF_NONCLIENT), 1);
  EXPECT_TRUE(SameImage(driver.surface(edit).copy(0, 0, 100, 19), target->ToImage()));
  auto untouched = SolidBitmap(100, 19, clRed);
  // With PRF_CHECKVISIBLE a hidden edit must paint nothing, so all 1900 pixels stay red.
  edit->Hide();
  edit->Perform(WM_PRINT, reinterpret_cast<WPARAM>(untouched->Canvas()), PRF_CHECKVISIBLE | PRF_NONCLIENT);
  EXPECT_EQ(CountColor(untouched->ToImage(), clRed), 100 * 19);
}

TEST_F(QelFlatEditTest, TypingEditsTheText) {
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  driver.focus(edit);
  driver.type(QStringLiteral("ab"));
  driver.key(VK_BACK);
  EXPECT_EQ(edit->Text(), QStringLiteral("a"));
  // Two letters and one backspace, with one notification for each.
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace qel::testing
