// The animation painter on the platform clock: delays, speed, loops, events and its end.
#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GifTestSupport.h"
#include "graphics/gif/GIFPainter.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

using namespace giftest;

// Builds small animations and plays them through TGIFPainter, checking which frames appear, when,
// and how playing ends. Animation turns a list of FrameSetup into a picture, and Recorder hooks
// the picture's events and notes frame numbers and platform times. Synchronous tests can look at
// the record as soon as Paint returns. Asynchronous ones must first pump the calls handed over by
// the painter thread, wait until the painter is waiting, and then advance the virtual clock.
struct FrameSetup {
  int delay;  // -1: no graphic control extension
  bool loop = false;
  // Counts the passes in total, so 3 plays three times. With 0 a synchronous painter plays once
  // and an asynchronous one without end.
  int loopCount = 0;
  // Adds a frame without size or pixels, which ends the pass when the painter reaches it.
  bool empty = false;
};

// Frame i is filled with palette index i % 4, so the colour on the canvas tells which of up to
// four neighbouring frames was painted.
std::unique_ptr<TGIFPicture> Animation(const std::vector<FrameSetup>& setups) {
  auto image = std::make_unique<TGIFPicture>();
  for (TColor color : Colors(4)) image->ColorMap().Add(color);
  for (size_t i = 0; i < setups.size(); ++i) {
    TGIFSubImage* frame = setups[i].empty
                              ? image->Images().GetImage(image->Images().Add(new TGIFSubImage(image.get())))
                              : AddFrame(*image, 0, 0, 4, 4, std::vector<uint8_t>(16, static_cast<uint8_t>(i % 4)));
    if (setups[i].loop) {
      auto* loop = new TGIFAppExtNSLoop(frame);
      loop->SetLoopCount(static_cast<uint16_t>(setups[i].loopCount));
      frame->Extensions().Add(loop);
    }
    // A negative delay adds no control block at all, which differs from a block with delay 0.
    if (setups[i].delay >= 0) {
      auto* gce = new TGIFGraphicControlExtension(frame);
      gce->SetDelay(static_cast<uint16_t>(setups[i].delay));
      frame->Extensions().Add(gce);
    }
  }
  return image;
}

// Records which frame was shown when, on the platform clock.
struct Recorder {
  std::vector<int> frames;
  std::vector<int64_t> times;
  int ends = 0;
  // The handlers keep a pointer to this recorder, so an asynchronous painter must have ended or
  // been stopped before the recorder goes away.
  void Attach(TGIFPicture& image) {
    image.OnPaintFrame = [this](TObject* sender) {
      frames.push_back(static_cast<TGIFPainter*>(sender)->ActiveImage());
      times.push_back(VirtualClock::Now());
    };
    image.OnPaintEnd = [this](TObject*) { ++ends; };
  }
  // Gives one value fewer than there are frames: the last frame's delay never shows up, and a
  // single frame gives an empty list.
  std::vector<int64_t> Gaps() const {
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    return gaps;
  }
};

TGIFDrawOptions Options(bool async, bool loop, bool endless = false) {
  TGIFDrawOptions options = {goAnimate};
  if (async) options.Include(goAsync);
  if (loop) options.Include(goLoop);
  if (endless) options.Include(goLoopContinously);
  return options;
}

class PainterTest : public ::testing::Test {
 protected:
  PainterTest() {
    // 24 bits per pixel hold the palette colours exactly, so tests can compare canvas pixels with
    // them for equality.
    target_.SetPixelFormat(pf24bit);
    target_.SetSize(8, 8);
  }
  TCanvas& Canvas() { return *target_.Canvas(); }
  TBitmap target_;
};

TEST_F(PainterTest, DelaysFollowTheFileWithTheirLimits) {
  // Delay 1 counts as 3, no control block as 10; a hundredth lasts 12 ms.
  auto image = Animation({{1}, {-1}, {25}});
  Recorder recorder;
  recorder.Attach(*image);
  // A synchronous Paint returns only after the whole animation and has no painter to hand back,
  // hence the null.
  EXPECT_EQ(image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(false, false)), nullptr);
  EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 2}));
  // 3 * 12 = 36 and 10 * 12 = 120. The delay of 25 leaves no gap because no frame follows it.
  EXPECT_EQ(recorder.Gaps(), (std::vector<int64_t>{36, 120}));
  EXPECT_EQ(recorder.ends, 1);
}

TEST_F(PainterTest, AnimationSpeedScalesTheWaits) {
  // The speed is a percentage: a delay of 10 lasts 120 ms at 100, so 200 halves it to 60 and 50
  // doubles it to 240.
  for (auto [speed, gap] : {std::pair{200, 60}, std::pair{50, 240}}) {
    auto image = Animation({{10}, {10}});
    image->SetAnimationSpeed(speed);
    Recorder recorder;
    recorder.Attach(*image);
    image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(false, false));
    EXPECT_EQ(recorder.Gaps(), (std::vector<int64_t>{gap})) << speed;
  }
}

TEST_F(PainterTest, LoopsFollowTheLoopExtension) {
  struct Case {
    std::vector<FrameSetup> setups;
    TGIFDrawOptions options;
    std::vector<int> frames;
  };
  // In the first case frame 0 plays once, since later passes start at frame 1: 0, 1, 2, then 1, 2
  // twice more. In the last case frame 3 is never shown, because the empty frame 2 sends each pass
  // back to the start.
  const Case cases[] = {
      // Three loops, restarting at the frame that carries the extension.
      {{{5}, {5, true, 3}, {5}}, Options(false, true), {0, 1, 2, 1, 2, 1, 2}},
      // A loop count of 0 plays once for a synchronous painter.
      {{{5, true, 0}, {5}}, Options(false, true), {0, 1}},
      // Without a loop extension the animation plays once.
      {{{5}, {5}}, Options(false, true), {0, 1}},
      // Without goLoop only one pass plays whatever the file says.
      {{{5, true, 3}, {5}}, Options(false, false), {0, 1}},
      // An empty frame ends the pass.
      {{{5, true, 2}, {5}, {5, false, 0, true}, {5}}, Options(false, true), {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    auto image = Animation(c.setups);
    Recorder recorder;
    recorder.Attach(*image);
    image->Paint(Canvas(), Rect(0, 0, 8, 8), c.options);
    EXPECT_EQ(recorder.frames, c.frames);
  }
}

TEST_F(PainterTest, AfterPaintFrameHandlerChoosesTheNextFrame) {
  auto image = Animation({{5}, {5}, {5}, {5}});
  Recorder recorder;
  recorder.Attach(*image);
  image->OnAfterPaintFrame = [](TObject* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    // The number set here is the frame shown next, not the one before it: after 0 comes 2, then 3,
    // and frame 1 is skipped.
    if (painter->ActiveImage() == 0) painter->SetActiveImage(2);
  };
  image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(false, false));
  EXPECT_EQ(recorder.frames, (std::vector<int>{0, 2, 3}));
}

TEST_F(PainterTest, PaintsTheFramesOnTheCanvas) {
  auto image = Animation({{5}, {5}});
  std::vector<TColor> seen;
  // The pixel is read in the event after painting, when the frame is already on the canvas and the
  // next one has not replaced it.
  image->OnAfterPaintFrame = [&](TObject*) { seen.push_back(Canvas().Pixel(3, 3)); };
  image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(false, false));
  EXPECT_EQ(seen, (std::vector<TColor>{image->ColorMap().Colors(0), image->ColorMap().Colors(1)}));
}

// Runs the calls the painter thread hands over until done holds (or a generous real-time limit).
template <typename Predicate>
bool PumpUntil(Predicate done) {
  // The limit uses real time because the platform clock stands still here; a limit on that clock
  // would never run out.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    // Sleeps only when no call was waiting, so queued calls run one after another without delay,
    // and done is asked again after each round.
    if (!CheckSynchronize()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(PainterTest, AsynchronousPainterAdvancesWithTheClockAndEndsCleanly) {
  auto image = Animation({{10, true, 0}, {10}});
  Recorder recorder;
  recorder.Attach(*image);
  TGIFPainter* painter = image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(true, true));
  ASSERT_NE(painter, nullptr);
  // The next frame waits 120 ms of platform time, which only the test moves.
  for (int step = 0; step < 4; ++step) {
    // The clock may move only once the painter waits. Advancing earlier could start the wait after
    // the jump, and nothing would then bring its end.
    ASSERT_TRUE(PumpUntil([&] { return painter->Waiting(); }));
    EXPECT_EQ(recorder.frames.size(), static_cast<size_t>(step + 1));
    VirtualClock::Advance(120);
    // The new frame is painted through a call handed to this thread, so it appears only while the
    // test pumps. Four steps after the first frame make five frames.
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() == static_cast<size_t>(step + 2); }));
  }
  // A loop count of 0 loops without end for an asynchronous painter.
  EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1, 0, 1, 0}));
  image->PaintStop();
  EXPECT_EQ(recorder.ends, 0) << "a stopped painter fires nothing more";
  // The list is shared with painter threads, so it is read under its lock, and each LockList needs
  // its UnlockList.
  TList* painters = image->Painters().LockList();
  EXPECT_EQ(painters->Count(), 0);
  image->Painters().UnlockList();
}

TEST_F(PainterTest, TheEventLoopRunsWhatThePainterHandsOver) {
  auto image = Animation({{10}, {10}});
  Recorder recorder;
  recorder.Attach(*image);
  TGIFPainter* painter = image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(true, false));
  // Pumps only the Qt event loop and never calls CheckSynchronize itself, so the test shows that a
  // normal application loop is enough to run the painter's calls.
  auto spin = [](auto done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  ASSERT_TRUE(spin([&] { return painter->Waiting(); }));
  VirtualClock::Advance(120);
  ASSERT_TRUE(spin([&] { return recorder.ends == 1; }));
  EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1}));
}

TEST_F(PainterTest, APainterThatPaintAnswersStaysValidAfterItsAnimationEnds) {
  auto image = Animation({{10}, {10}});
  Recorder recorder;
  recorder.Attach(*image);
  TGIFPainter* painter = image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(true, false));
  ASSERT_TRUE(PumpUntil([&] { return painter->Waiting(); }));
  VirtualClock::Advance(120);
  // Locks the list only for the moment of counting, so the painter can take itself out between two
  // polls.
  auto listed = [&] {
    const int count = image->Painters().LockList()->Count();
    image->Painters().UnlockList();
    return count;
  };
  ASSERT_TRUE(PumpUntil([&] { return listed() == 0; }));
  EXPECT_EQ(recorder.ends, 1);
  // The painter has already left the list here, yet the pointer may still be used. It answers with
  // no image and frame -1 rather than its last state.
  EXPECT_EQ(painter->Image(), nullptr);
  EXPECT_EQ(painter->ActiveImage(), -1);
}

TEST_F(PainterTest, AnExceptionOfTheAnimationGoesToTheApplicationWhenThePainterEnds) {
  auto image = Animation({{10}, {10}});
  bool thrown = false;
  image->OnPaintFrame = [&](TObject*) {
    thrown = true;
    throw GIFException(QStringLiteral("Frame refused"));
  };
  QStringList handled;
  // Set before Paint, so that the handler is in place whenever the exception is passed on.
  Application()->OnException = [&](TObject*, const std::exception& e) { handled << QString::fromUtf8(e.what()); };
  ASSERT_NE(image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(true, false)), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return thrown; }));
  // The painter ends here or inside the image's destructor; neither may pass the exception on.
  image.reset();
  // The application object outlives this test, while the handler refers to the local list, so it
  // must be removed before the test returns.
  Application()->OnException = nullptr;
  // One entry means the exception was reported exactly once, although both the painter's end and
  // the image's destructor could have passed it on.
  EXPECT_EQ(handled, QStringList({"Frame refused"}));
}

TEST_F(PainterTest, SpeedZeroStandsStillUntilStopped) {
  auto image = Animation({{10}, {10}});
  image->SetAnimationSpeed(0);
  Recorder recorder;
  recorder.Attach(*image);
  TGIFPainter* painter = image->Paint(Canvas(), Rect(0, 0, 8, 8), Options(true, false));
  ASSERT_TRUE(PumpUntil([&] { return painter->Waiting(); }));
  // At normal speed the wait would be 120 ms, so this jump would release any wait that had an end.
  VirtualClock::Advance(100000);
  // Gives the painter thread real time to react, and the call after it runs anything it handed
  // over. Without both, a wrongly shown second frame could go unnoticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  CheckSynchronize();
  EXPECT_EQ(recorder.frames.size(), 1u);
  image.reset();  // the image stops its painters before it goes
}

TEST_F(PainterTest, DrawRunsOnePainterIntoTheImagesBitmap) {
  // The loop count of 0 keeps the animation from ending by itself, so the painter is still there
  // for the second draw.
  auto image = Animation({{10, true, 0}, {10}});
  TGIFDrawOptions options = image->DrawOptions();
  options.Exclude(goTransparent);
  // The options were changed in a local copy, so they take effect only when set back, and this
  // must happen before Draw.
  image->SetDrawOptions(options);
  image->Draw(Canvas(), Rect(0, 0, 8, 8));
  ASSERT_NE(image->DrawPainter(), nullptr);
  // Nothing has been pumped yet, so the first frame must be on the canvas by the time Draw
  // returns.
  EXPECT_EQ(Canvas().Pixel(0, 0), image->ColorMap().Colors(0));
  TGIFPainter* first = image->DrawPainter();
  image->Draw(Canvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(image->DrawPainter(), first) << "a second draw on the same place starts nothing new";
  // Ends the painter and clears DrawPainter, so no pointer to a finished painter is left behind.
  image->StopDraw();
  EXPECT_EQ(image->DrawPainter(), nullptr);
}

}  // namespace
}  // namespace qel
