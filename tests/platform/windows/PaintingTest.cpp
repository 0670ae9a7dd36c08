// Posted messages, update regions, painting and surfaces.
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/Images.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Posted messages, invalid areas and drawing are followed from their cause to the pixels on a
// window's surface. In the fixture, SetUp gives the probe a painter that fills its 100 x 80 area
// with paintColor, then pumps once so that each test starts with a painted surface, and zeroes the
// paint count. Tests then post, invalidate or draw, let driver.pump() deliver the work, and
// compare surfaces, counters or update rectangles. The painter reads paintColor when it runs, so
// changing the field shows only where a later paint reaches. The handle and graphic control tests
// do without the fixture because they control when windows come into being.
class PaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.probe->painter = [this](TCanvas& canvas) {
      canvas.Brush().SetColor(paintColor);
      canvas.FillRect(Rect(0, 0, 100, 80));
    };
    driver.pump();
    shown.probe->paints = 0;
  }
  Driver driver;
  ShownForm shown;
  TColor paintColor = clRed;
};

TEST_F(PaintingTest, PostedMessagesWaitForThePump) {
  QStringList seen;
  shown.probe->onMessage = [&](UINT msg) {
    // Only messages from WM_USER up to CM_BASE are noted, as their distance from WM_USER, so other
    // traffic during the pump does not disturb the list. WM_USER + 1 is noted as "1".
    if (msg >= WM_USER && msg < CM_BASE) seen << QString::number(msg - WM_USER);
  };
  const HWND wnd = shown.probe->Handle();
  ASSERT_TRUE(PostMessage(wnd, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessage(wnd, WM_USER + 2, 0, 0));
  // Unlike SendMessage, posting must not run the handler at once.
  EXPECT_TRUE(seen.isEmpty());
  ASSERT_EQ(driver.posted().size(), 2u);
  EXPECT_EQ(driver.posted()[0].Msg, WM_USER + 1u);
  driver.pump();
  EXPECT_EQ(seen, QStringList({"1", "2"}));
  EXPECT_TRUE(driver.posted().empty());
}

TEST_F(PaintingTest, PostingToAGoneWindowFailsAndQueuedMessagesGoWithTheWindow) {
  // The handle is fetched now because the probe cannot be asked for it once it is deleted.
  const HWND wnd = shown.probe->Handle();
  PostMessage(wnd, WM_USER, 0, 0);
  delete shown.probe;
  // The queued message goes with its window. Left in the queue, it would be delivered to a control
  // that no longer exists.
  EXPECT_TRUE(driver.posted().empty());
  EXPECT_FALSE(PostMessage(wnd, WM_USER, 0, 0));
  driver.pump();  // nothing left to reach a freed control
}

TEST_F(PaintingTest, AWindowControlThatGoesLeavesItsAreaToBeRepaintedByItsParent) {
  const HWND form = shown.form->Handle();
  driver.pump();
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "freed" : "parent taken away");
    auto* child = new Probe(shown.form.get());
    child->SetParent(shown.form.get());
    child->SetBounds(150, 20, 40, 30);
    child->HandleNeeded();
    driver.pump();
    // The form must have nothing to repaint at this point, or the rectangle checked below could
    // come from something else.
    ASSERT_FALSE(GetUpdateRect(form, nullptr, false));
    if (freed) {
      delete child;
    } else {
      child->SetParent(nullptr);
    }
    TRect box;
    ASSERT_TRUE(GetUpdateRect(form, &box, false));
    // The area is the child's former bounds in the form's coordinates: 150 + 40 = 190 and 20 + 30
    // = 50.
    EXPECT_EQ(box, Rect(150, 20, 190, 50));
    // Taking the parent away does not free the control, so this pass deletes it by hand.
    if (!freed) delete child;
    driver.pump();
  }
}

TEST_F(PaintingTest, InvalidationsAccumulateAndPaintOnceClippedToTheirUnion) {
  const HWND wnd = shown.probe->Handle();
  const TRect a = Rect(0, 0, 10, 10);
  const TRect b = Rect(50, 40, 60, 50);
  InvalidateRect(wnd, &a, false);
  InvalidateRect(wnd, &b, false);
  TRect box;
  ASSERT_TRUE(GetUpdateRect(wnd, &box, false));
  // The rectangle reported is the box around both squares, even though they do not touch.
  EXPECT_EQ(box, Rect(0, 0, 60, 50));
  EXPECT_EQ(shown.probe->paints, 0);

  paintColor = clBlue;
  driver.pump();
  EXPECT_EQ(shown.probe->paints, 1);
  const QImage& surface = driver.surface(shown.probe);
  // The painter filled everything, but only the two invalid squares changed.
  EXPECT_EQ(CountColor(surface, clBlue), 200);
  EXPECT_EQ(CountColor(surface, a, clBlue), 100);
  EXPECT_EQ(CountColor(surface, b, clBlue), 100);
  // (30, 30) is inside that box but in neither square, and keeps the red from SetUp. Clipping
  // therefore follows the exact region and not its bounding box.
  EXPECT_EQ(PixelColor(surface, 30, 30), clRed);
  // Painting also clears the region, so another pump would have nothing to do.
  EXPECT_FALSE(GetUpdateRect(wnd, &box, false));
}

TEST_F(PaintingTest, PartialRepaintEqualsAFullRepaintOfTheSameContent) {
  // Content depends on nothing but the pixel position, so any repaint must reproduce it.
  shown.probe->painter = [](TCanvas& canvas) {
    // Ten strips, each 10 pixels wide and of its own colour, make a shifted or misplaced repaint
    // visible.
    for (int x = 0; x < 100; x += 10) {
      canvas.Brush().SetColor(RGB(x * 2, 0, 255 - x * 2));
      canvas.FillRect(Rect(x, 0, x + 10, 80));
    }
  };
  shown.probe->Repaint();
  // copy() detaches the pixels, so the repaint below cannot change the picture it is compared
  // with.
  const QImage full = driver.surface(shown.probe).copy();
  // The edges at 25 and 75 cut through strips, so the partial repaint has to join up inside a
  // single colour.
  const TRect middle = Rect(25, 5, 75, 60);
  InvalidateRect(shown.probe->Handle(), &middle, true);
  driver.pump();
  EXPECT_TRUE(SameImage(full, driver.surface(shown.probe)));
}

TEST_F(PaintingTest, RedrawOffRecordsInvalidationsWithoutPainting) {
  const HWND wnd = shown.probe->Handle();
  SendMessage(wnd, WM_SETREDRAW, 0, 0);
  shown.probe->Invalidate();
  driver.pump();
  // Update asks for an immediate paint, and even that must do nothing while redraw is off.
  shown.probe->Update();
  EXPECT_EQ(shown.probe->paints, 0);
  EXPECT_TRUE(GetUpdateRect(wnd, nullptr, false));

  SendMessage(wnd, WM_SETREDRAW, 1, 0);
  driver.pump();
  // Turning redraw on needs no new Invalidate: the region recorded earlier is enough for one
  // paint.
  EXPECT_EQ(shown.probe->paints, 1);
}

TEST_F(PaintingTest, ADecliningPainterKeepsItsRegionAndIsAskedOncePerPump) {
  shown.probe->declinePaint = true;
  shown.probe->paintRequests = 0;
  shown.probe->Invalidate();
  driver.pump();
  // The region is still there after the refusal, so a pump that repeated until nothing was invalid
  // would never end. Each pump asks just once.
  EXPECT_EQ(shown.probe->paintRequests, 1);
  EXPECT_TRUE(GetUpdateRect(shown.probe->Handle(), nullptr, false));
  driver.pump();
  EXPECT_EQ(shown.probe->paintRequests, 2);

  shown.probe->declinePaint = false;
  driver.pump();
  // Once the painter accepts, the base class handles the message and the region is emptied.
  EXPECT_FALSE(GetUpdateRect(shown.probe->Handle(), nullptr, false));
}

TEST_F(PaintingTest, CanvasDrawingOutsidePaintingStaysOnTheSurface) {
  TCanvas* canvas = shown.probe->Canvas();
  canvas->Brush().SetColor(clLime);
  canvas->FillRect(Rect(5, 5, 15, 15));
  driver.pump();
  // Drawing directly invalidates nothing, so the pump does not run the red painter over the 10 x
  // 10 square.
  EXPECT_EQ(CountColor(driver.surface(shown.probe), clLime), 100);
}

TEST(HandleTest, AHandleIsCreatedOnDemandBeforeTheControlShows) {
  Driver driver;
  TForm form(nullptr);
  auto* probe = new Probe(&form);
  probe->SetParent(&form);
  probe->SetBounds(0, 0, 40, 30);
  EXPECT_FALSE(probe->HandleAllocated());
  EXPECT_FALSE(form.HandleAllocated());

  // Asking for the canvas is what creates the window, and the form's along with it, since a child
  // window needs its parent's handle first.
  probe->Canvas()->Brush().SetColor(clRed);
  probe->Canvas()->FillRect(Rect(0, 0, 40, 30));
  EXPECT_TRUE(probe->HandleAllocated());
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_FALSE(probe->Showing());
  // The surface exists before anything is visible, and all 40 x 30 = 1200 pixels can be read back.
  EXPECT_EQ(CountColor(driver.surface(probe), clRed), 1200);

  // Shown later, it keeps what was drawn until it paints.
  form.Show();
  EXPECT_TRUE(probe->Showing());
  // There is no pump after Show, so no paint has replaced the earlier drawing yet.
  EXPECT_EQ(CountColor(driver.surface(probe), clRed), 1200);
}

TEST(HandleTest, AChildWithoutParentHasNoWindow) {
  Probe orphan(nullptr);
  orphan.SetName("Orphan");
  // With no parent to create the window in, asking for the handle throws instead of returning
  // null, and leaves nothing allocated.
  EXPECT_THROW(orphan.Handle(), EInvalidOperation);
  EXPECT_FALSE(orphan.HandleAllocated());
}

TEST(HandleTest, RecreatingTheWindowKeepsPropertiesAndFocus) {
  Driver driver;
  ShownForm shown;
  shown.probe->SetTabStop(true);
  shown.probe->SetFocus();
  const HWND before = shown.probe->Handle();
  shown.probe->RecreateWnd();
  // The old handle is dead after this, so code that stores a handle must fetch it again once the
  // window is recreated.
  EXPECT_NE(shown.probe->Handle(), before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_TRUE(shown.probe->Showing());
  EXPECT_TRUE(shown.probe->Focused());
  EXPECT_EQ(shown.probe->ClientWidth(), 100);
}

TEST(GraphicControlTest, PaintsOnItsParentsSurfaceInsideItsBounds) {
  class Spot : public TGraphicControl {
   public:
    using TGraphicControl::TGraphicControl;
    void Paint() override {
      Canvas()->Brush().SetColor(clBlue);
      Canvas()->FillRect(Rect(-50, -50, 500, 500));  // clipped to the control
    }
  };
  Driver driver;
  ShownForm shown;
  auto* spot = new Spot(shown.form.get());
  spot->SetParent(shown.form.get());
  spot->SetBounds(150, 20, 30, 10);
  driver.pump();
  const QImage& surface = driver.surface(shown.form.get());
  // The oversized fill stops at the control's bounds, x 150 to 180 and y 20 to 30 on the form.
  EXPECT_EQ(BoundingBox(surface, clBlue), Rect(150, 20, 180, 30));

  // Outside painting its canvas draws on the parent's surface too, in its own coordinates.
  spot->Canvas()->Brush().SetColor(clLime);
  spot->Canvas()->FillRect(Rect(0, 0, 100, 5));
  // The fill starts at the control's own corner and is cut from 100 to 30 pixels wide, while its
  // height of 5 fits: 150 + 30 = 180 and 20 + 5 = 25.
  EXPECT_EQ(BoundingBox(driver.surface(shown.form.get()), clLime), Rect(150, 20, 180, 25));
}

}  // namespace
}  // namespace qel::testing
