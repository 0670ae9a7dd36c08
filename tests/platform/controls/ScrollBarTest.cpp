// The scroll-bar control: its range and page, the arrows and the track with their repeat on the
// clock, and dragging the thumb; and the paint box.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/ScrollBar.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

// SetParams takes the position, the minimum and the maximum in that order, so each test starts at
// 0 in a range of 0 to 100. OnChange is attached last, which keeps the set-up out of changes.
struct BarOnForm {
  explicit BarOnForm(TScrollBarKind kind) {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 300);
    form->Show();
    bar = new TScrollBar(form.get());
    bar->SetParent(form.get());
    bar->SetKind(kind);
    if (kind == sbVertical)
      bar->SetBounds(10, 10, 17, 217);
    else
      bar->SetBounds(10, 10, 217, 17);
    bar->SetParams(0, 0, 100);
    bar->SetSmallChange(1);
    bar->SetLargeChange(10);
    bar->OnChange = [this](TObject*) { ++changes; };
    driver.pump();
  }
  Driver driver;
  std::unique_ptr<TForm> form;
  TScrollBar* bar;
  int changes = 0;
};

TEST(ScrollBar, RangeAndPageHoldThePosition) {
  BarOnForm f(sbHorizontal);
  f.bar->SetPosition(150);
  EXPECT_EQ(f.bar->Position(), 100);
  f.bar->SetPageSize(20);
  // The highest position is 100 - (20 - 1) = 81, where the page's last unit falls exactly on the
  // maximum.
  EXPECT_EQ(f.bar->Position(), 81) << "a page pulls the position back to Max - (Page - 1)";
  f.bar->SetParams(5, 10, 50);
  EXPECT_EQ(f.bar->Position(), 10);
  f.bar->SetParams(10, 10, 50);
  // The count is taken after the position has become 10, so only the repeated SetPosition could
  // raise it.
  const int before = f.changes;
  f.bar->SetPosition(10);
  EXPECT_EQ(f.changes, before) << "no change, no event";
}

TEST(ScrollBar, ArrowsStepAndRepeatWhileHeld) {
  BarOnForm f(sbVertical);
  f.driver.press(f.bar, 8, 5);  // the upper arrow at position 0 stays
  EXPECT_EQ(f.bar->Position(), 0);
  f.driver.release(f.bar, 8, 5);
  f.driver.press(f.bar, 8, 210);  // the lower arrow
  EXPECT_EQ(f.bar->Position(), 1);
  f.driver.advance(399);
  EXPECT_EQ(f.bar->Position(), 1) << "the repeat waits 400 ms";
  f.driver.advance(1);
  EXPECT_EQ(f.bar->Position(), 2);
  // Three repeats fit into 300 ms, taking 2 to 5. The 500 ms after the release would bring five
  // more if the timer were still running.
  f.driver.advance(300);
  EXPECT_EQ(f.bar->Position(), 5) << "then every 100 ms";
  f.driver.release(f.bar, 8, 210);
  f.driver.advance(500);
  EXPECT_EQ(f.bar->Position(), 5);
}

TEST(ScrollBar, TrackPagesUntilTheThumbReachesTheMouse) {
  BarOnForm f(sbHorizontal);
  f.driver.press(f.bar, 150, 8);
  EXPECT_EQ(f.bar->Position(), 10);
  // Long enough to tell stopping from being slow: with the arrows' timing, pages of 10 would reach
  // 100 after 1200 ms.
  f.driver.advance(2000);
  f.driver.release(f.bar, 150, 8);
  EXPECT_GT(f.bar->Position(), 10);
  EXPECT_LT(f.bar->Position(), 100) << "paging stops under the mouse";
}

TEST(ScrollBar, DraggingTheThumbMovesThePosition) {
  BarOnForm f(sbHorizontal);
  // The thumb starts right after the left arrow.
  f.driver.drag(f.bar, {TPoint(20, 8), TPoint(120, 8), TPoint(260, 8)});
  EXPECT_EQ(f.bar->Position(), 100) << "dragged past the end";
  // This drag has to begin on the thumb, which the first one left at the right end of the track.
  // It then runs out past the left edge of the bar.
  f.driver.drag(f.bar, {TPoint(190, 8), TPoint(-50, 8)});
  EXPECT_EQ(f.bar->Position(), 0);
  f.bar->SetEnabled(false);
  // The bar is 217 long, so this point is on the right arrow. A click there would move an enabled
  // bar from 0 to 1.
  f.driver.click(f.bar, 210, 8);
  EXPECT_EQ(f.bar->Position(), 0) << "a disabled bar takes no mouse";
}

TEST(PaintBox, PaintsThroughItsEvent) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 10, 50, 50);
  box->OnPaint = [box](TObject*) {
    box->Canvas()->Brush().SetColor(clRed);
    box->Canvas()->FillRect(box->ClientRect());
  };
  // The form is already showing when the handler is set, so the box is invalidated to have the
  // next pump call it. The pixel read is at 30, 30 on the form, inside the box's 10 to 60.
  box->Invalidate();
  driver.pump();
  EXPECT_EQ(driver.surface(&form).pixel(30, 30) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
}  // namespace qel::testing
