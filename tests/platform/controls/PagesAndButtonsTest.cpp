// The page control and its tab sheets, the notebook, speed buttons in a radio group, the group
// box, the border line sample, the hyperlink label, and the scripts and sizes font lists offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Fixture.h"
#include "platform/controls/FontFamilies.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/LineSample.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Links.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// The fixture every test here builds on by hand rather than through gtest's own fixture classes,
// so a test can create a new one inside a loop. The driver is declared before the form, so it is
// built first and destroyed last and still exists while the form goes away.
struct FormFixture {
  FormFixture() {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 400, 300);
    form->Show();
  }
  template <typename Control>
  Control* place(TWinControl* parent, int left, int top, int width, int height) {
    // The form owns each placed control whatever its parent is, so tests keep plain pointers and
    // delete one only to check what its removal does.
    auto* control = new Control(form.get());
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }
  Driver driver;
  std::unique_ptr<TForm> form;
};

// A page control of 300 x 200 with three sheets "One", "Two", "Three".
struct PagesFixture : FormFixture {
  // The sheets join the control in caption order, so at first an index in sheets is also the page
  // index. OnChange is attached after that, so changes starts at 0 whatever adding the sheets
  // raised.
  PagesFixture() {
    pages = place<TPageControl>(form.get(), 10, 10, 300, 200);
    for (const char* caption : {"One", "Two", "Three"}) {
      auto* sheet = new TTabSheet(form.get());
      sheet->SetCaption(QString::fromLatin1(caption));
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    pages->OnChange = [this](TObject*) { ++changes; };
    driver.pump();
  }
  // Reads every pointer in sheets, so it must not be called once a test has deleted one of them.
  std::vector<bool> shown() const {
    std::vector<bool> visible;
    for (TTabSheet* sheet : sheets) visible.push_back(sheet->Visible());
    return visible;
  }
  // The middle of a tab in the page control's own coordinates, which are the ones driver.click
  // takes. It is worked out from TabRect, so the tests don't depend on how wide a caption is
  // drawn.
  TPoint tabCentre(int index) {
    const TRect tab = pages->TabRect(index);
    return {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2};
  }
  TPageControl* pages;
  std::vector<TTabSheet*> sheets;
  int changes = 0;
};

TEST(PageControl, APressOnATabShowsItsPageAlone) {
  PagesFixture f;
  EXPECT_EQ(f.pages->PageCount(), 3);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[0]);
  EXPECT_EQ(f.shown(), std::vector<bool>({true, false, false}));
  // The second sheet is hidden at this point and still has to have the page area's bounds.
  EXPECT_EQ(f.sheets[2]->PageIndex(), 2);
  // Each sheet fills the page area below the tabs.
  EXPECT_EQ(f.sheets[1]->BoundsRect(), f.pages->DisplayRect());
  EXPECT_GE(f.pages->DisplayRect().Top, TPageControl::TabHeight);
  // The tabs stand side by side, a longer caption on a wider tab.
  EXPECT_EQ(f.pages->TabRect(1).Left, f.pages->TabRect(0).Right);
  EXPECT_GT(f.pages->TabRect(2).Width(), f.pages->TabRect(1).Width());

  const TPoint third = f.tabCentre(2);
  f.driver.click(f.pages, third.X, third.Y);
  EXPECT_EQ(f.pages->ActivePageIndex(), 2);
  EXPECT_EQ(f.shown(), std::vector<bool>({false, false, true}));
  EXPECT_EQ(f.changes, 1);
  // The active tab again, or the page area, change nothing.
  f.driver.click(f.pages, third.X, third.Y);
  // This point is well below the tab row, inside the 300 x 200 control.
  f.driver.click(f.pages, 150, 100);
  EXPECT_EQ(f.pages->ActivePageIndex(), 2);
  EXPECT_EQ(f.changes, 1);
  // From code: no OnChange.
  f.pages->SetActivePageIndex(1);
  EXPECT_EQ(f.shown(), std::vector<bool>({false, true, false}));
  EXPECT_EQ(f.changes, 1);
  // Resizing the control resizes its pages.
  f.pages->SetBounds(10, 10, 350, 240);
  EXPECT_EQ(f.sheets[0]->BoundsRect(), f.pages->DisplayRect());
}

TEST(PageControl, ABadIndexRaisesAndAFreedSheetLeavesItsControl) {
  PagesFixture f;
  // With three pages the valid indexes are 0 to 2, so 3 is the first one past the end. The check
  // on ActivePageIndex below shows that the refused call left the selection alone.
  EXPECT_THROW(f.pages->SetActivePageIndex(3), EListError);
  EXPECT_THROW(f.pages->Pages(-2), EListError);
  EXPECT_EQ(f.pages->ActivePageIndex(), 0);
  f.pages->SetActivePageIndex(1);
  // The sheet deleted is the active one, so the control has to choose another: the first becomes
  // active and visible, and the third moves from index 2 to 1. From here sheets[1] dangles and the
  // test uses only sheets[0] and sheets[2].
  delete f.sheets[1];
  EXPECT_EQ(f.pages->PageCount(), 2);
  EXPECT_EQ(f.pages->ActivePage(), f.sheets[0]);
  EXPECT_TRUE(f.sheets[0]->Visible());
  EXPECT_EQ(f.sheets[2]->PageIndex(), 1);
  // A sheet that moves to another control leaves the first.
  auto* other = f.place<TPageControl>(f.form.get(), 0, 0, 100, 100);
  // An empty page control makes the first sheet it receives its active page, which is why other
  // reports this one without being told to select it.
  f.sheets[2]->SetPageControl(other);
  EXPECT_EQ(f.pages->PageCount(), 1);
  EXPECT_EQ(other->ActivePage(), f.sheets[2]);
  // Freeing the control frees its sheets without them reaching back.
  delete f.pages;
  // The sheet moved to the other control has to outlive its first control. Had the old control
  // kept it in its list, deleting that control would have taken it too.
  EXPECT_EQ(other->PageCount(), 1);
}

// The first page added becomes the current one without a call to SetPageIndex. An index past the
// last page raises before anything switches, so the second page is still current and visible
// afterwards.
TEST(Notebook, ShowsThePageItsIndexNames) {
  FormFixture f;
  auto* book = f.place<TNotebook>(f.form.get(), 10, 10, 120, 80);
  TPage* first = book->AddPage(QStringLiteral("Integer"));
  TPage* second = book->AddPage(QStringLiteral("Float"));
  EXPECT_EQ(book->PageIndex(), 0);
  EXPECT_TRUE(first->Visible());
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(second->BoundsRect(), book->ClientRect());
  EXPECT_EQ(second->Caption(), QStringLiteral("Float"));
  book->SetPageIndex(1);
  EXPECT_FALSE(first->Visible());
  EXPECT_TRUE(second->Visible());
  EXPECT_THROW(book->SetPageIndex(2), EListError);
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_TRUE(second->Visible());
}

// Selection is worked out per group index: pressing or setting one button releases the others with
// the same index and leaves other groups alone. The button called lone gets no index here, so a
// click on it must not leave it down.
TEST(SpeedButton, TheButtonsOfAGroupAreDownOneAtATime) {
  FormFixture f;
  std::vector<TSpeedButton*> group;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    auto* button = f.place<TSpeedButton>(f.form.get(), 10 + 20 * i, 10, 18, 18);
    button->SetGroupIndex(1);
    button->SetFlat(true);
    button->OnClick = [&](TObject*) { ++clicks; };
    group.push_back(button);
  }
  auto* lone = f.place<TSpeedButton>(f.form.get(), 100, 10, 18, 18);
  auto* otherGroup = f.place<TSpeedButton>(f.form.get(), 120, 10, 18, 18);
  otherGroup->SetGroupIndex(2);
  otherGroup->SetDown(true);
  // Gives the state of the three buttons in group 1 from left to right, so one comparison shows
  // both which button is down and that the others are up.
  auto downs = [&] {
    std::vector<bool> down;
    for (TSpeedButton* b : group) down.push_back(b->Down());
    return down;
  };
  f.driver.click(group[1], 5, 5);
  EXPECT_EQ(downs(), std::vector<bool>({false, true, false}));
  f.driver.click(group[0], 5, 5);
  EXPECT_EQ(downs(), std::vector<bool>({true, false, false}));
  // Clicking the button that is down keeps it down, unless all may be up (clicks apart, not
  // a double click).
  f.driver.advance(1000);
  f.driver.click(group[0], 5, 5);
  EXPECT_EQ(downs(), std::vector<bool>({true, false, false}));
  // Allowing all up is set on the button about to be clicked. The same click that kept it down a
  // moment ago now releases it, leaving the group with none down.
  group[0]->SetAllowAllUp(true);
  f.driver.advance(1000);
  f.driver.click(group[0], 5, 5);
  EXPECT_EQ(downs(), std::vector<bool>({false, false, false}));
  // Four clicks landed on the group: one on the second button and three on the first. The click
  // that changed no state counts as well.
  EXPECT_EQ(clicks, 4);
  group[2]->SetDown(true);
  EXPECT_EQ(downs(), std::vector<bool>({false, false, true}));
  EXPECT_TRUE(otherGroup->Down());
  f.driver.click(lone, 5, 5);
  EXPECT_FALSE(lone->Down());
}

// A person paging fast: each press and release clicks, however soon it follows the last one.
TEST(SpeedButton, EveryPressAndReleaseClicks) {
  FormFixture f;
  auto* button = f.place<TSpeedButton>(f.form.get(), 10, 10, 18, 18);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // The clicks are 250 ms apart, well under the 1000 ms that the group test steps when it wants
  // two clicks kept separate. A press taken as the second half of a double click must still raise
  // OnClick, or the count falls short of 6.
  for (int i = 0; i < 6; ++i) {
    f.driver.click(button, 5, 5);
    f.driver.advance(250);
  }
  EXPECT_EQ(clicks, 6);
}

TEST(SpeedButton, DrawsItsGlyphInTheMiddleAndRepaintsWhenItChanges) {
  FormFixture f;
  auto* button = f.place<TSpeedButton>(f.form.get(), 10, 10, 18, 18);
  button->SetFlat(true);
  button->Glyph()->SetSize(14, 14);
  // The blank glyph is painted first, so the red can reach the surface only if drawing on the
  // glyph's canvas makes the button repaint itself.
  f.driver.pump();
  button->Glyph()->Canvas()->Brush().SetColor(clRed);
  button->Glyph()->Canvas()->FillRect(Rect(0, 0, 14, 14));
  f.driver.pump();
  const QImage& surface = f.driver.surface(f.form.get());
  // A 14 pixel glyph in an 18 pixel button leaves (18 - 14) / 2 = 2 pixels on each side, so it
  // starts at 10 + 2 = 12 on the form. The button is read from the form's surface, hence form
  // coordinates.
  EXPECT_EQ(BoundingBox(surface, ColorToRGB(clRed)), Bounds(12, 12, 14, 14));
  // Flat and up: no frame, the face colour right up to the edge.
  EXPECT_EQ(PixelColor(surface, 10, 10), ColorToRGB(clBtnFace));
}

// Glyph and caption stand side by side, 4 pixels apart, centred together; a disabled caption
// is grey, and a button pressed down shifts both by a pixel.
TEST(SpeedButton, DrawsItsCaptionBesideTheGlyph) {
  FormFixture f;
  auto* button = f.place<TSpeedButton>(f.form.get(), 10, 10, 80, 24);
  button->SetFlat(true);
  button->Font().SetColor(clBtnText);
  button->SetCaption(QStringLiteral("GO"));
  f.driver.pump();
  // BoundingBox searches the whole form for one colour, so the test depends on nothing else there
  // being drawn in the caption's colour.
  const TRect alone = BoundingBox(f.driver.surface(f.form.get()), ColorToRGB(clBtnText));
  ASSERT_FALSE(IsRectEmpty(alone)) << "the caption is not drawn";
  // The button's middle is at 10 + 80 / 2 = 50. The tolerance of 2 leaves room for the shape of
  // the letters.
  EXPECT_NEAR((alone.Left + alone.Right) / 2, 10 + 40, 2);
  button->Glyph()->SetSize(10, 10);
  button->Glyph()->Canvas()->Brush().SetColor(clRed);
  button->Glyph()->Canvas()->FillRect(Rect(0, 0, 10, 10));
  f.driver.pump();
  const QImage& surface = f.driver.surface(f.form.get());
  const TRect glyph = BoundingBox(surface, ColorToRGB(clRed));
  const TRect text = BoundingBox(surface, ColorToRGB(clBtnText));
  // A 10 pixel glyph in a button 24 high leaves (24 - 10) / 2 = 7 pixels above it.
  EXPECT_EQ(glyph.Top, 10 + 7);
  EXPECT_GE(text.Left - glyph.Right, 4);
  EXPECT_LE(text.Left - glyph.Right, 5);
  // The middle of glyph and caption taken together must again be 50, so the caption has moved
  // right to make room for the glyph.
  EXPECT_NEAR((glyph.Left + text.Right) / 2, 10 + 40, 2);
  button->SetEnabled(false);
  f.driver.pump();
  // Both checks are needed: the normal text colour has to be gone and the grey one has to be
  // there, otherwise a caption that was not drawn at all would pass.
  EXPECT_TRUE(IsRectEmpty(BoundingBox(f.driver.surface(f.form.get()), ColorToRGB(clBtnText))));
  EXPECT_FALSE(IsRectEmpty(BoundingBox(f.driver.surface(f.form.get()), ColorToRGB(clGrayText))));
}

TEST(GroupBox, FramesItsControlsWithTheCaptionOnTheTopLine) {
  FormFixture f;
  auto* group = f.place<TGroupBox>(f.form.get(), 10, 10, 200, 100);
  group->Font().SetColor(clRed);
  group->SetCaption(QStringLiteral("Pages"));
  f.driver.pump();
  // This is the group box's own surface, so the coordinates below count from its corner and not
  // from the form's.
  const QImage& surface = f.driver.surface(group);
  const TRect caption = BoundingBox(surface, ColorToRGB(clRed));
  ASSERT_FALSE(IsRectEmpty(caption));
  EXPECT_GE(caption.Left, 8);
  EXPECT_LT(caption.Top, 4);
  // The etched frame: shadow outside, highlight inside; its top line runs through the
  // caption's height, right of the caption but not under it.
  EXPECT_EQ(PixelColor(surface, 0, 60), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(surface, 1, 60), ColorToRGB(clBtnHighlight));
  // In a box 100 high the last two rows are 98 and 99, so the bottom edge has its shadow line
  // above its highlight.
  EXPECT_EQ(PixelColor(surface, 100, 98), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(surface, 100, 99), ColorToRGB(clBtnHighlight));
  // The row of the top line is searched for down the left edge, since it depends on the caption's
  // height. Row 60 of that edge was just found to be shadow, so the scan stops there at the
  // latest.
  int top = 0;
  while (top < 60 && PixelColor(surface, 0, top) != ColorToRGB(clBtnShadow)) ++top;
  EXPECT_GE(top, caption.Top);
  EXPECT_LE(top, caption.Bottom);
  // Right is the first column past the caption, so this looks at the line where it has resumed.
  // The check after it looks one pixel left of the text, where the line must already be broken.
  EXPECT_EQ(PixelColor(surface, caption.Right + 10, top), ColorToRGB(clBtnShadow));
  EXPECT_NE(PixelColor(surface, caption.Left - 1, top), ColorToRGB(clBtnShadow));
}

TEST(LineSample, DrawsOneLineForEachPixelOfItsThicknessUpToThree) {
  struct Case {
    TLineShape shape;
    int width, height;
    TRect line;  // in the sample
  };
  // Thickness is the height for lsTopLine and the width for lsLeftLine. The sample 5 high is the
  // one that reaches the limit: it shows 3 rows of line and leaves 2 of background.
  const std::vector<Case> cases = {
      {lsTopLine, 130, 1, Bounds(0, 0, 130, 1)},
      {lsTopLine, 130, 3, Bounds(0, 0, 130, 3)},
      {lsTopLine, 130, 5, Bounds(0, 0, 130, 3)},
      {lsLeftLine, 2, 69, Bounds(0, 0, 2, 69)},
      {lsLeftLine, 3, 50, Bounds(0, 0, 3, 50)},
  };
  for (const Case& c : cases) {
    FormFixture f;
    auto* line = f.place<TLine>(f.form.get(), 20, 30, c.width, c.height);
    // The default colours are read before the test sets its own.
    EXPECT_EQ(line->Color(), clBlack);
    EXPECT_EQ(line->BrushColor(), clBtnFace);
    line->SetLineShape(c.shape);
    line->SetColor(clRed);
    line->SetBrushColor(clWhite);
    f.driver.pump();
    const QImage& surface = f.driver.surface(f.form.get());
    const TRect expected = Bounds(20 + c.line.Left, 30 + c.line.Top, c.line.Width(), c.line.Height());
    EXPECT_EQ(BoundingBox(surface, ColorToRGB(clRed)), expected) << c.width << "x" << c.height;
    // The bounding box alone would accept gaps in the line, so the pixels are counted too. For 130
    // x 5 that is 130 * 3 = 390 red and 650 - 390 = 260 white.
    EXPECT_EQ(CountColor(surface, ColorToRGB(clRed)), c.line.Width() * c.line.Height());
    EXPECT_EQ(CountColor(surface, ColorToRGB(clWhite)), c.width * c.height - c.line.Width() * c.line.Height());
  }
}

TEST(HyperLinkLabel, AClickOpensItsAddressThroughTheLinkService) {
  FormFixture f;
  // The link service is shared by the whole test program, so its record is emptied before the test
  // and again at the end. Otherwise an address opened elsewhere would show up in the comparison.
  LinkService().Reset();
  // Placed with no size at all: setting the caption has to widen the label, or the click at 3, 3
  // would miss it.
  auto* link = f.place<THyperLinkLabel>(f.form.get(), 10, 10, 0, 0);
  link->SetCaption(QStringLiteral("https://example.org/qel"));
  EXPECT_GT(link->Width(), 0);
  EXPECT_EQ(link->Font().Color(), clBlue);
  EXPECT_EQ(link->Cursor(), crHandPoint);
  f.driver.click(link, 3, 3);
  EXPECT_EQ(LinkService().Opened(), std::vector<QString>({QStringLiteral("https://example.org/qel")}));
  LinkService().Reset();
}

TEST(FontFamilies, EachFamilyOffersItsScriptsOnceWesternFirst) {
  int latin = 0;
  // The loop runs over whatever fonts the machine has, so its checks are rules that must hold for
  // any family. That Western comes first is asked of at least one family, through latin.
  for (const TFontFamily& family : EnumScreenFontFamilies()) {
    const std::vector<TFontScript> scripts = EnumFontFamilyScripts(family.Name);
    std::vector<TFontCharset> charsets;
    for (const TFontScript& script : scripts) {
      // The list holds the charsets of the scripts before this one, so a count of 0 means that
      // this one is no repeat.
      EXPECT_EQ(std::count(charsets.begin(), charsets.end(), script.CharSet), 0) << family.Name.toStdString();
      charsets.push_back(script.CharSet);
    }
    if (!scripts.empty() && scripts.front().Name == QStringLiteral("Western")) ++latin;
    const std::vector<int> sizes = RasterFontSizes(family.Name);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    // Equal sizes would be neighbours in a sorted list, so together with the line above this means
    // strictly rising sizes.
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end());
    if (family.FontType == 4) {
      EXPECT_TRUE(sizes.empty()) << family.Name.toStdString();
    }
  }
  EXPECT_GT(latin, 0);
  // An unknown family gives an empty list and does not raise.
  EXPECT_TRUE(EnumFontFamilyScripts(QStringLiteral("No Such Family 12345")).empty());
}

}  // namespace
}  // namespace qel::testing
