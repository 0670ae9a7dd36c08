// Scroll-bar values and windows with bars; timers on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/Clock.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// Scroll values are checked first as plain numbers, then as bars on a real window, and finally
// timers run on a virtual clock. The window tests set a range, press or drag on the bar through
// the driver, and read the WM_VSCROLL codes from the message log. The window's position changes
// only when somebody sets it, so handlers in the tests do that where it matters. Time moves only
// when a test advances it, which makes repeat delays and timer order exact.
TEST(ScrollBarValuesTest, PositionStaysWithinRangeAndPage) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int expectedPos;
    bool scrollable;
  };
  const Case cases[] = {
      {0, 100, 0, 50, 50, true},    {0, 100, 0, 150, 100, true},  {0, 100, 10, 150, 91, true},
      {0, 100, 10, -5, 0, true},    {0, 0, 0, 7, 0, false},       {0, 9, 10, 3, 0, false},
      {0, 9, 9, 3, 1, true},        {5, 10, 0, 0, 5, true},       {0, 100, 500, 50, 0, false},
  };
  // With a page, the last position is max - page + 1: for 0..100 and page 10 that is 91, and for
  // 0..9 and page 9 it is 1. Without a page it is max itself. A page that covers the whole range
  // leaves only the minimum, and the bar is then not scrollable.
  for (const Case& c : cases) {
    TScrollBarValues values;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = c.min;
    info.nMax = c.max;
    info.nPage = c.page;
    info.nPos = c.pos;
    EXPECT_EQ(values.Set(info), c.expectedPos) << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos;
    EXPECT_EQ(values.Scrollable(), c.scrollable) << c.min << ".." << c.max << " page " << c.page;
  }
}

TEST(ScrollBarValuesTest, TrackPositionFollowsTheThumbUntilTheDragEnds) {
  TScrollBarValues values;
  values.SetRange(0, 200);
  values.SetPos(20);
  values.Track(500);
  // Tracking is held to the range just as positions are, so 500 becomes 200, while the position
  // itself does not move until it is set.
  EXPECT_EQ(values.TrackPos(), 200);
  EXPECT_EQ(values.Pos(), 20);
  values.EndTrack();
  // After the drag the track position falls back to the real position.
  EXPECT_EQ(values.TrackPos(), 20);
}

TEST(ScrollBarValuesTest, TheThumbIsToTheTrackWhatThePageIsToTheWhole) {
  struct Case {
    int max;
    UINT page;
    int shown;
    int pos;
    int expectedOffset;
    int expectedLength;
  };
  // A track of 200 pixels and thumbs of at least 17.
  const Case cases[] = {
      {399, 100, 0, 0, 0, 50},       // a page of a quarter of the whole: a quarter of the track
      {399, 100, 0, 300, 150, 50},   // at the last position the thumb ends with the track
      {300, 0, 100, 300, 150, 50},   // without a page, what the window shows stands for it
      {300, 0, 100, 150, 75, 50},
      {10000, 0, 100, 0, 0, 17},     // never shorter than the minimum
      {0, 0, 100, 0, 0, 0},          // nothing to scroll, no thumb
  };
  // For max 399 and page 100 the whole is 400 units, so the thumb is 200 * 100 / 400 = 50 pixels.
  // The remaining 150 are shared out over the positions 0 to 300, so 300 gives offset 150. Without
  // a page, the 100 shown are added to the range of 300 and make the same 400; position 150 is
  // then halfway, at 75.
  for (const Case& c : cases) {
    TScrollBarValues values;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMax = c.max;
    info.nPage = c.page;
    info.nPos = c.pos;
    values.Set(info);
    // Starting at -1 shows that Thumb writes both results, even when there is no thumb and both
    // are 0.
    int offset = -1;
    int length = -1;
    values.Thumb(200, 17, c.shown, offset, length);
    EXPECT_EQ(offset, c.expectedOffset) << "max " << c.max << " page " << c.page << " pos " << c.pos;
    EXPECT_EQ(length, c.expectedLength) << "max " << c.max << " page " << c.page << " pos " << c.pos;
  }
}

// The scroller has the styles for both bars but an empty range, so no bar shows until a test sets
// one. It sits at (0, 100) in the form, below the probe, so that presses on its bar cannot land
// there. The stored handle is good only while the window is not recreated.
class ScrollWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scroller = new Scroller(shown.form.get());
    scroller->SetParent(shown.form.get());
    scroller->SetBounds(0, 100, 120, 90);
    wnd = scroller->Handle();
    scroller->events.clear();
  }
  Driver driver;
  ShownForm shown;
  Scroller* scroller = nullptr;
  HWND wnd = nullptr;
};

TEST_F(ScrollWindowTest, ABarAppearingShrinksTheClientAndSendsSizeBeforeTheCallReturns) {
  // The border takes one pixel on each side: 120 - 2 = 118.
  EXPECT_EQ(scroller->ClientWidth(), 118);
  SetScrollRange(wnd, SB_VERT, 0, 500, true);
  // The vertical bar takes 17 of the 118 pixels and leaves the height at 88. The entry is there
  // without a pump, so code after the call can rely on the new size.
  EXPECT_EQ(scroller->events, QStringList({"WM_SIZE 101x88"}));
  EXPECT_EQ(scroller->ClientWidth(), 118 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(driver.surface(scroller).width(), 101);
  // The hit test takes screen coordinates. Window x 115 is beyond the border and the 101 client
  // pixels, and so on the bar.
  EXPECT_EQ(SendMessage(wnd, WM_NCHITTEST, 0, MAKELPARAM(100 + 115, 50 + 100 + 20)), HTVSCROLL);

  // The bar goes again when the range empties, and so does the size change.
  SetScrollRange(wnd, SB_VERT, 0, 0, true);
  EXPECT_EQ(scroller->ClientWidth(), 118);
  EXPECT_EQ(scroller->events.size(), 2);
}

TEST_F(ScrollWindowTest, AWindowWithoutTheStyleShowsNoBar) {
  auto* plain = new Probe(shown.form.get());
  plain->SetParent(shown.form.get());
  plain->SetBounds(0, 0, 50, 50);
  SetScrollRange(plain->Handle(), SB_VERT, 0, 100, true);
  EXPECT_EQ(plain->ClientWidth(), 50);
  int min = -1;
  int max = -1;
  // The range is stored even though no bar can show it, so the call succeeds and the values can be
  // read back.
  EXPECT_TRUE(GetScrollRange(plain->Handle(), SB_VERT, &min, &max));
  EXPECT_EQ(max, 100);
}

TEST_F(ScrollWindowTest, ScrollInfoRoundTripsAndPositionsAreClamped) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 99;
  info.nPage = 20;
  info.nPos = 95;
  // The call returns the position that resulted, not the one asked for: 95 is cut to 99 - 20 + 1 =
  // 80.
  EXPECT_EQ(SetScrollInfo(wnd, SB_HORZ, &info, true), 80);
  // SetScrollPos returns the previous position, so this is 80 again although the position is now
  // 10.
  EXPECT_EQ(SetScrollPos(wnd, SB_HORZ, 10, true), 80);
  SCROLLINFO read;
  read.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(wnd, SB_HORZ, &read));
  EXPECT_EQ(read.nMax, 99);
  EXPECT_EQ(read.nPage, 20u);
  EXPECT_EQ(read.nPos, 10);
  // With no drag going on, the track position equals the position.
  EXPECT_EQ(read.nTrackPos, 10);
  // SB_CTL means a scroll bar that is a control itself, which this window is not.
  EXPECT_FALSE(GetScrollInfo(wnd, SB_CTL, &read));
}

TEST_F(ScrollWindowTest, DraggingTheThumbReportsTrackPositionsThenThePosition) {
  SetScrollRange(wnd, SB_VERT, 0, 300, true);
  std::vector<int> trackPositions;  // as the window reads them while handling each message
  // The track position is read inside the handler because it is gone once the drag is over.
  scroller->onMessage = [&](UINT msg) {
    if (msg != WM_VSCROLL) return;
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(wnd, SB_VERT, &info);
    trackPositions.push_back(info.nTrackPos);
  };
  std::vector<int> codes;
  driver.clearLog();
  driver.dragThumb(scroller, SB_VERT, {40, 80, 999});
  for (const TLoggedMessage& m : driver.log()) {
    if (m.Msg == WM_VSCROLL) codes.push_back(LOWORD(m.WParam));
  }
  EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  // 999 is held to the end of the range, 300. The value still stands when SB_THUMBPOSITION
  // arrives, but by SB_ENDSCROLL it is back at the position, 0, because no handler called
  // SetScrollPos.
  EXPECT_EQ(trackPositions, (std::vector<int>{40, 80, 300, 300, 0}));
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 0);  // the window sets the position itself
}

TEST_F(ScrollWindowTest, PressingTheLowerArrowOfABarSendsLineDownThenEndScroll) {
  SetScrollRange(wnd, SB_VERT, 0, 300, true);
  driver.clearLog();
  // The down arrow is the bar's last square: window x 101..117, y 71..87 (inside the border).
  const TPoint arrow = scroller->ClientToScreen({scroller->ClientWidth() + 8, scroller->ClientHeight() - 8});
  driver.clickScreen(arrow);
  std::vector<int> codes;
  for (const TLoggedMessage& m : driver.log()) {
    if (m.Msg == WM_VSCROLL) codes.push_back(LOWORD(m.WParam));
  }
  // The press sends the line step and the release ends the scroll. No time passes between them, so
  // there is no repeat.
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollWindowTest, TheBarShowsArrowsAndAThumbWhereTheMouseFindsIt) {
  SetScrollRange(wnd, SB_VERT, 0, 100, true);
  const int button = GetSystemMetrics(SM_CYVSCROLL);
  const int x = 1 + scroller->ClientWidth() + button / 2;  // the bar's middle, in window coordinates
  const int top = 1;
  const int bottom = 1 + scroller->ClientHeight();
  const QRgb face = ColorToQRgb(clBtnFace);
  const auto codesOfPressAt = [&](int y) {
    driver.advance(1000);  // no double click
    driver.clearLog();
    // x and y are window coordinates, as in the screenshot. Subtracting the 1-pixel border gives
    // the client coordinates that ClientToScreen expects.
    driver.clickScreen(scroller->ClientToScreen({x - 1, y - 1}));
    std::vector<int> codes;
    for (const TLoggedMessage& m : driver.log()) {
      if (m.Msg == WM_VSCROLL) codes.push_back(LOWORD(m.WParam));
    }
    return codes;
  };
  for (int pos : {0, 50, 100}) {
    SetScrollPos(wnd, SB_VERT, pos, true);
    // The screenshot includes the border and the bars, whereas the surface holds just the client
    // area.
    const QImage shot = driver.screenshot(scroller);
    // The arrow's shape is left open: one pixel of the text colour in the middle column of the
    // square is enough.
    const auto hasGlyph = [&](int from) {
      for (int y = from; y < from + button; ++y) {
        if (shot.pixel(x, y) == ColorToQRgb(clBtnText)) return true;
      }
      return false;
    };
    EXPECT_TRUE(hasGlyph(top)) << "up arrow at position " << pos;
    EXPECT_TRUE(hasGlyph(bottom - button)) << "down arrow at position " << pos;
    // The track is dithered; the thumb, a raised button, is even from side to side.
    std::vector<int> rows;
    // With 17-pixel arrows, this runs over the 54 rows from 18 to 71.
    for (int y = top + button; y < bottom - button; ++y) {
      if (shot.pixel(x, y) == shot.pixel(x + 1, y)) rows.push_back(y);
    }
    ASSERT_FALSE(rows.empty()) << "position " << pos;
    // If the even rows span exactly as many rows as were found, they form one block without gaps.
    EXPECT_EQ(rows.back() - rows.front() + 1, static_cast<int>(rows.size())) << "position " << pos;
    // 100 positions and 88 pixels shown: the thumb is 88/188 of the 54-pixel track.
    EXPECT_EQ(static_cast<int>(rows.size()), 54 * 88 / 188) << "position " << pos;
    EXPECT_EQ(shot.pixel(x, (rows.front() + rows.back()) / 2), face) << "position " << pos;
    // A press on the thumb without movement reports no tracking, only the position and the end.
    // The presses in this loop do not move the thumb, because the scroller never reacts to
    // WM_VSCROLL.
    EXPECT_EQ(codesOfPressAt((rows.front() + rows.back()) / 2), (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}))
        << "position " << pos;
    // At position 0 there is no track above the thumb to press, and at 100 there is none below it.
    // Only the first code is compared, since the end of the scroll follows it.
    if (pos > 0) {
      EXPECT_EQ(codesOfPressAt(rows.front() - 4).front(), SB_PAGEUP) << "position " << pos;
    }
    if (pos < 100) {
      EXPECT_EQ(codesOfPressAt(rows.back() + 4).front(), SB_PAGEDOWN) << "position " << pos;
    }
  }
}

TEST_F(ScrollWindowTest, DraggingTheThumbWithTheMouseTracksThenSetsThePosition) {
  SetScrollRange(wnd, SB_VERT, 0, 300, true);
  const int barX = scroller->ClientWidth() + 8;
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  driver.clearLog();
  // Five pixels below the upper arrow is on the thumb, which touches that arrow at position 0.
  driver.pressScreen(scroller->ClientToScreen({barX, arrow + 5}));
  driver.moveScreen(scroller->ClientToScreen({barX, 40}));
  // The release is far below the bar and no move precedes it, so the release point itself has to
  // be tracked, held to 300, before the final position is sent.
  driver.releaseScreen(scroller->ClientToScreen({barX, 500}));
  std::vector<std::pair<int, int>> scrolls;
  for (const TLoggedMessage& m : driver.log()) {
    // The high word of WParam carries the position for the two thumb codes.
    if (m.Msg == WM_VSCROLL) scrolls.emplace_back(LOWORD(m.WParam), HIWORD(m.WParam));
  }
  ASSERT_EQ(scrolls.size(), 4u);
  EXPECT_EQ(scrolls[0].first, SB_THUMBTRACK);
  EXPECT_GT(scrolls[0].second, 0);
  EXPECT_LT(scrolls[0].second, 300);
  EXPECT_EQ(scrolls[1], std::make_pair(SB_THUMBTRACK, 300));
  EXPECT_EQ(scrolls[2], std::make_pair(SB_THUMBPOSITION, 300));
  EXPECT_EQ(scrolls[3].first, SB_ENDSCROLL);
  // The drag kept the mouse to itself: the window saw no client mouse messages.
  EXPECT_TRUE(driver.messages(scroller, {"WM_MOUSEMOVE", "WM_LBUTTONUP"}).isEmpty());
}

TEST_F(ScrollWindowTest, HoldingAnArrowRepeatsAfterAPauseWhileThePointerStaysOnIt) {
  SetScrollRange(wnd, SB_VERT, 0, 300, true);
  const TPoint arrow = scroller->ClientToScreen({scroller->ClientWidth() + 8, scroller->ClientHeight() - 8});
  const TPoint inside = scroller->ClientToScreen({20, 20});
  auto lineDowns = [&] {
    int count = 0;
    // Each comparison adds 1 or 0, so this is the number of SB_LINEDOWN messages since the log was
    // cleared.
    for (const TLoggedMessage& m : driver.log()) count += m.Msg == WM_VSCROLL && LOWORD(m.WParam) == SB_LINEDOWN;
    return count;
  };
  struct Step {
    std::function<void()> act;
    // The total expected so far, not the number added by this step.
    int lineDowns;
  };
  const Step steps[] = {
      {[&] { driver.pressScreen(arrow); }, 1},
      {[&] { driver.advance(199); }, 1},
      {[&] { driver.advance(1); }, 2},
      {[&] { driver.advance(100); }, 4},
      {[&] { driver.moveScreen(inside); }, 4},
      {[&] { driver.advance(100); }, 4},
      {[&] { driver.moveScreen(arrow); }, 4},
      {[&] { driver.advance(50); }, 5},
      {[&] { driver.releaseScreen(arrow); }, 5},
      {[&] { driver.advance(500); }, 5},
  };
  driver.clearLog();
  // The press scrolls once, the first repeat comes after 200 ms and the next ones every 50 ms, so
  // the 100 ms after the first repeat add two and make 4. Off the arrow the repeats pause. Coming
  // back does not scroll at once; the next repeat 50 ms later does. After the release no amount of
  // time adds more.
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(lineDowns(), steps[i].lineDowns) << "step " << i;
  }
}

TEST_F(ScrollWindowTest, HoldingThePageAreaPagesUntilTheThumbReachesThePointer) {
  SetScrollRange(wnd, SB_VERT, 0, 300, true);
  scroller->onMessage = [&](UINT msg) {
    // The hook gets only the message number, so the scroll code is taken from the newest log
    // entry, which is the message being handled. It has to be read before SetScrollPos, which
    // might log something else.
    if (msg == WM_VSCROLL && LOWORD(driver.log().back().WParam) == SB_PAGEDOWN)
      SetScrollPos(wnd, SB_VERT, GetScrollPos(wnd, SB_VERT) + 30, true);
  };
  const TPoint middle = scroller->ClientToScreen({scroller->ClientWidth() + 8, scroller->ClientHeight() / 2});
  driver.pressScreen(middle);
  driver.advance(1000);
  const int reached = GetScrollPos(wnd, SB_VERT);
  // More than 60 means more than two pages of 30, so holding the button did repeat. At the rate of
  // the arrows, a second would be enough to reach 300, so staying below it shows that paging
  // stopped early.
  EXPECT_GT(reached, 60);
  EXPECT_LT(reached, 300);
  driver.advance(1000);
  // Another second with the button still held changes nothing: the thumb is under the pointer and
  // paging must not start again.
  EXPECT_EQ(GetScrollPos(wnd, SB_VERT), reached);
  driver.releaseScreen(middle);
}

TEST(TimerTest, TimersFireInDueOrderAsTheClockAdvances) {
  Driver driver;
  ShownForm shown;
  std::vector<std::pair<int, std::int64_t>> fired;
  // Times are taken relative to the start, since the clock need not stand at zero when the test
  // begins.
  const std::int64_t start = VirtualClock::Now();
  shown.probe->onMessage = [&](UINT msg) {
    if (msg == WM_TIMER) fired.emplace_back(int(driver.log().back().WParam), VirtualClock::Now() - start);
  };
  const HWND wnd = shown.probe->Handle();
  SetTimer(wnd, 1, 30, nullptr);
  SetTimer(wnd, 2, 20, nullptr);
  driver.advance(19);
  // The shorter interval is 20 ms, so nothing is due after 19.
  EXPECT_TRUE(fired.empty());
  driver.advance(51);
  // The clock is now at 70. One advance delivers every due time on the way, each with the clock
  // standing at that moment and not at the end. At 60 both are due, and timer 1 goes first.
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{2, 20}, {1, 30}, {2, 40}, {1, 60}, {2, 60}}));
  ASSERT_EQ(driver.timers().size(), 2u);
  // Timer 2 is due at 80 and timer 1 at 90, so timer 2 is next although it was set later.
  EXPECT_EQ(driver.timers().front().Id, 2u);

  EXPECT_TRUE(KillTimer(wnd, 2));
  // Killing a timer that is already gone reports false.
  EXPECT_FALSE(KillTimer(wnd, 2));
  fired.clear();
  driver.advance(30);
  // The clock goes from 70 to 100. Timer 1 fires at 90, and the calls of timer 2 at 80 and 100 no
  // longer come.
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{1, 90}}));
}

TEST(TimerTest, ATimerComponentRunsWhileEnabledAndGoesWithItsOwner) {
  Driver driver;
  int ticks = 0;
  {
    TComponent owner(nullptr);
    auto* timer = new TTimer(&owner);
    timer->SetInterval(100);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    driver.advance(250);
    // The ticks fall at 100 and 200 ms; the remaining 50 ms are not enough for a third.
    EXPECT_EQ(ticks, 2);
    timer->SetEnabled(false);
    driver.advance(500);
    EXPECT_EQ(ticks, 2);
    // Disabling removes the underlying timer and does not merely ignore its ticks.
    EXPECT_TRUE(driver.timers().empty());
    timer->SetEnabled(true);
    // The timer is running again when the block ends, so the checks below show that destroying the
    // owner stops a live one.
    EXPECT_EQ(driver.timers().size(), 1u);
  }
  EXPECT_TRUE(driver.timers().empty());
  driver.advance(500);
  EXPECT_EQ(ticks, 2);
}

TEST(TimerTest, ATimerThatOutlastsItsIntervalLetsTheWindowsPaintBetweenRounds) {
  Driver driver;
  ShownForm shown;
  const HWND wnd = shown.probe->Handle();
  std::vector<int> paintsAtTick;
  shown.probe->onMessage = [&](UINT msg) {
    if (msg != WM_TIMER) return;
    // The count is noted before the handler invalidates the window, so it covers only paints from
    // earlier rounds.
    paintsAtTick.push_back(shown.probe->paints);
    InvalidateRect(wnd, nullptr, false);
    VirtualClock::Advance(50);  // the handler takes longer than the interval
    // The third tick stops the timer, since otherwise it would be due again after every round.
    if (paintsAtTick.size() == 3) KillTimer(wnd, 1);
  };
  SetTimer(wnd, 1, 20, nullptr);
  // Any paint left over from showing the form is done first, so that before is a steady starting
  // count.
  driver.pump();
  const int before = shown.probe->paints;
  VirtualClock::Advance(20);
  // The timer is due again after each round, and the window paints before it fires again.
  for (int round = 0; round < 3; ++round) driver.pump();
  // Each tick sees exactly one more paint than the last. If overdue ticks were served first, the
  // numbers would stay the same.
  EXPECT_EQ(paintsAtTick, (std::vector<int>{before, before + 1, before + 2}));
}

TEST(ClockTest, TheClockNeverRunsBackwards) {
  // A negative step is refused with an exception.
  EXPECT_THROW(VirtualClock::Advance(-1), EInvalidOperation);
  const DWORD before = GetTickCount();
  VirtualClock::Advance(5);
  // GetTickCount follows the virtual clock, so the difference is exact. Being unsigned, it stays
  // right even if the counter wraps in between.
  EXPECT_EQ(GetTickCount() - before, 5u);
}

}  // namespace
}  // namespace qel::testing
