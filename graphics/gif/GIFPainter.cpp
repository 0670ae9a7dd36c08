/*
 * Animates the frames of a GIF picture on a canvas, either inside the calling function or on a
 * thread per painter. InternalPaint creates a painter and lists it with its picture; a synchronous
 * one runs to its end there, an asynchronous one runs once started. A painter thread does the
 * looping and waiting, but passes drawing and events through a mutex-guarded queue that the main
 * thread empties in CheckSynchronize. Whichever way a painter ends, DoOnTerminate takes it off the
 * picture's list, and the stopping loops rely on that.
 */
#include "graphics/gif/GIFPainter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <deque>
#include <future>

#include "platform/drawing/Bitmap.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Calls handed from painter threads to the main thread

namespace {

// Set during static initialization, so the thread that loads the program counts as the main
// thread.
const std::thread::id kMainThread = std::this_thread::get_id();

std::mutex& QueueMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<std::function<void()>>& Queue() {
  static std::deque<std::function<void()>> calls;
  return calls;
}

// Where an event loop runs, it runs the queued calls as well; a painter's exception cannot
// pass through the loop and goes to the application instead.
void QueueMain(std::function<void()> call) {
  {
    // The lock covers only the push, so the queue is free again before Qt is called.
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(std::move(call));
  }
  // Without an application object the call simply stays queued until somebody runs
  // CheckSynchronize. One posted event empties the whole queue, so a later one may find nothing to
  // do.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        application, [] { RunGuarded([] { CheckSynchronize(); }); }, Qt::QueuedConnection);
  }
}

// Runs call on the main thread and waits for it; an exception it raises comes back here.
void RunOnMain(const std::function<void()>& call) {
  // Queueing from the main thread would wait for a call that only this thread could run.
  if (std::this_thread::get_id() == kMainThread) {
    call();
    return;
  }
  std::promise<void> done;
  QueueMain([&] {
    try {
      call();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  // Blocks until the queued lambda has filled the promise, which also keeps the captured
  // references valid. get() rethrows a stored exception on this thread.
  done.get_future().get();
}

int64_t ClockNow() { return VirtualClock::Now(); }

// Lets time pass: in test mode the clock stands still unless the sleeper moves it.
void SleepFor(int64_t milliseconds) {
  if (IsTestMode())
    VirtualClock::Advance(milliseconds);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FillArea(TCanvas& canvas, const TRect& area, TColor color) {
  canvas.Brush().SetColor(color);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(area);
}

// Buffers have the size of the target rectangle but start at (0, 0), so copies to and from the
// canvas pair a zero-based area with rect_.
std::unique_ptr<TBitmap> MakeBuffer(const TRect& rect) {
  auto buffer = std::make_unique<TBitmap>();
  buffer->SetPixelFormat(pf24bit);
  buffer->SetSize(rect.Width(), rect.Height());
  buffer->Canvas()->SetCopyMode(SRCCOPY);
  return buffer;
}

}  // namespace

bool CheckSynchronize() {
  bool any = false;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(QueueMutex());
      if (Queue().empty()) return any;
      // Each call is taken out under the lock but run after its release, so it may queue further
      // calls or enter CheckSynchronize itself. Calls added meanwhile run before this function
      // returns; if one throws, the rest stay queued.
      call = std::move(Queue().front());
      Queue().pop_front();
    }
    any = true;
    call();
  }
}

// ---------------------------------------------------------------------------------------------
// Construction

TGIFPainter::TGIFPainter(TGIFPicture* image, TCanvas* canvas, const TRect& rect,
                         TGIFDrawOptions options)
    : image_(image),
      canvas_(canvas),
      rect_(rect),
      drawOptions_(options),
      animationSpeed_(image->AnimationSpeed()) {
  SetUp();
}

TGIFPainter::TGIFPainter(TGIFPainter** painterRef, TGIFPicture* image, TCanvas* canvas,
                         const TRect& rect, TGIFDrawOptions options)
    : TGIFPainter(image, canvas, rect, options) {
  painterRef_ = painterRef;
  if (painterRef_ != nullptr) *painterRef_ = this;
}

TGIFPainter::~TGIFPainter() {
  // Destroying a joinable std::thread would end the program.
  if (thread_.joinable()) thread_.detach();
}

void TGIFPainter::SetUp() {
  // Tells SetAnimationSpeed whether there is a timed wait to wake; otherwise a new speed restarts
  // the animation.
  hasDelayEvent_ = Async() && drawOptions_.Contains(goAnimate) &&
                   image_->Images().Count() >= 2 && animationSpeed_ >= 0;
  if (image_->DrawBackgroundColor() != clNone)
    backgroundColor_ = ColorToRGB(image_->DrawBackgroundColor());
  else if (image_->ColorMap().Count() == 0)
    backgroundColor_ = ColorToRGB(clWindow);
  else
    backgroundColor_ = image_->BackgroundColor();
  MakeBuffers();
}

// Buffers are made only if some frame's disposal or goClearOnLoop needs them; otherwise DoPaint
// draws straight onto the canvas. For example, a transparent picture whose frames use only
// dmPrevious gets the frame and previous buffers, but no background buffer.
void TGIFPainter::MakeBuffers() {
  bool background = drawOptions_.Contains(goClearOnLoop);
  bool previous = false;
  for (int i = 0; i < image_->Images().Count(); ++i) {
    const TGIFGraphicControlExtension* gce = image_->Images()[i]->GraphicControlExtension();
    if (gce == nullptr) continue;
    background = background || gce->Disposal() == dmBackground;
    previous = previous || gce->Disposal() == dmPrevious;
  }
  const TRect area = qel::Rect(0, 0, rect_.Width(), rect_.Height());
  if (background && drawOptions_.Contains(goTransparent)) {
    backgroundBuffer_ = MakeBuffer(rect_);
    // Has to happen before the first frame is painted, because this copy is what later shows
    // through where a frame is cleared.
    backgroundBuffer_->Canvas()->CopyRect(area, *canvas_, rect_);
  }
  if (background || previous) {
    frameBuffer_ = MakeBuffer(rect_);
    previousBuffer_ = MakeBuffer(rect_);
    for (TBitmap* buffer : {frameBuffer_.get(), previousBuffer_.get()}) {
      buffer->Canvas()->Brush().SetColor(backgroundColor_);
      buffer->Canvas()->Brush().SetStyle(bsSolid);
    }
    frameBuffer_->Canvas()->CopyRect(area, *canvas_, rect_);
  }
}

// ---------------------------------------------------------------------------------------------
// Control

void TGIFPainter::Start() {
  if (!Async()) return;
  Resume();
}

void TGIFPainter::Resume() {
  {
    // suspended_ is atomic, yet it changes under the mutex so that a waiter cannot test it, miss
    // the notification and then sleep on.
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = false;
  }
  wake_.notify_all();
  // A new painter is suspended and has no thread; the first Resume creates it and later ones only
  // wake it.
  if (!threadStarted_) {
    threadStarted_ = true;
    thread_ = std::thread([this] { ThreadMain(); });
  }
}

void TGIFPainter::Suspend() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only sets the flag. The thread notices it before its first pass and in WaitForDelayEvent,
  // which does not time out while the flag is set. A synchronous painter does not look at it.
  suspended_ = true;
}

void TGIFPainter::Stop() {
  terminated_ = true;
  if (!Async()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // WaitForDelayEvent tests this signal and not terminated_, so without it a long or endless
    // wait would go on.
    delaySignalled_ = true;
  }
  // Also starts the thread of a painter that never ran. It paints nothing, but reaches
  // EndOnMainThread and leaves the picture's list, which PaintStop waits for.
  if (suspended_) Resume();
  wake_.notify_all();
}

void TGIFPainter::Restart() {
  // The frame in progress is still painted; after it the loops of RunPass end and Run begins a new
  // pass. Of the waits, only SleepSlices is cut short by this flag.
  restarting_ = true;
  if (suspended_ && Async()) Resume();
}

void TGIFPainter::SetAnimationSpeed(int value) {
  // The speed is a percentage: 100 keeps the file's delays, 200 halves them, and 0 holds an
  // asynchronous painter on its frame until it is signalled.
  value = std::clamp(value, 0, 1000);
  if (value == animationSpeed_) return;
  animationSpeed_ = value;
  if (hasDelayEvent_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The signal stays set until a wait consumes it, so one that arrives between two waits ends
      // the next wait at once.
      delaySignalled_ = true;
    }
    wake_.notify_all();
  } else {
    restarting_ = true;
  }
}

void TGIFPainter::SetActiveImage(int value) {
  // An index out of range is ignored. A handler of OnAfterPaintFrame can use this to choose the
  // next frame, see PaintFrameStep.
  if (image_ != nullptr && value >= 0 && value < image_->Images().Count()) activeImage_ = value;
}

void TGIFPainter::WaitWhileSuspended() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return !suspended_ || terminated_; });
}

// ---------------------------------------------------------------------------------------------
// The painting loop

void TGIFPainter::ThreadMain() {
  WaitWhileSuspended();
  try {
    Run();
  } catch (...) {
    // An exception leaving a thread function would end the program, so it is kept for
    // EndOnMainThread.
    storedException_ = std::current_exception();
    terminated_ = true;
  }
  // The painter ends on the main thread; this thread touches it no more.
  thread_.detach();
  // Queued without waiting for the result, because the call may delete this painter.
  QueueMain([this] { EndOnMainThread(); });
}

// A painter that Paint handed out stays with its image, so that the caller's pointer stays good
// while the image keeps its painters; the others free themselves. Whoever runs this hand-over
// (the event loop, a waiting loop, the image's destructor) cannot take an exception of the
// painting, so it goes to the application.
void TGIFPainter::EndOnMainThread() {
  // Both values are copied first: DoOnTerminate clears image_, and the delete destroys
  // storedException_.
  const std::exception_ptr stored = storedException_;
  TGIFPicture* keeper = handedOut_ ? image_ : nullptr;
  DoOnTerminate();
  if (keeper != nullptr)
    keeper->endedPainters_.emplace_back(this);
  else
    delete this;
  if (stored) RunGuarded([&] { std::rethrow_exception(stored); });
}

void TGIFPainter::Execute() {
  if (Async()) {
    Run();
    return;
  }
  try {
    Run();
  } catch (...) {
    storedException_ = std::current_exception();
    terminated_ = true;
  }
  // Copied to the stack because the painter is gone before the exception goes on to the caller.
  const std::exception_ptr stored = storedException_;
  DoOnTerminate();
  delete this;
  if (stored) std::rethrow_exception(stored);
}

void TGIFPainter::Run() {
  // Set so that the first pass runs. RunPass clears it, so it is true again afterwards only if a
  // restart was asked for.
  restarting_ = true;
  while (restarting_ && !terminated_ && image_ != nullptr) RunPass();
  activeImage_ = -1;
  // Fires once after the last pass, but not after Stop, since DoSynchronize drops calls of a
  // terminated painter.
  FireEvent(OnPaintEnd);
}

void TGIFPainter::RunPass() {
  activeImage_ = 0;
  FireEvent(OnPaintStart);
  started_ = false;
  restarting_ = false;
  // Without a loop extension the frames play once. A count of 3 read in the first round leaves 2
  // after it, then 1, then 0, which makes three rounds in all.
  int loopCount = 1;
  int loopPoint = 0;
  bool loopSeen = false;
  // An asynchronous painter shows its first frame without a wait.
  int pendingDelay = Async() ? 0 : 1;
  previousDisposal_ = dmNoDisposal;
  lastTime_ = ClockNow();
  previousWait_ = 0;
  const bool endless = drawOptions_.Contains(goLoopContinously);
  while ((loopCount != 0 || endless) && !terminated_ && !restarting_ && image_ != nullptr) {
    // Later rounds begin at the frame that carried the loop extension, not necessarily at frame 0.
    activeImage_ = loopPoint;
    if (started_) FireEvent(OnPaintLoop);
    while (image_ != nullptr && activeImage_ < image_->Images().Count() && !terminated_ &&
           !restarting_) {
      if (!PaintFrameStep(loopCount, loopPoint, loopSeen, pendingDelay)) break;
    }
    // The -1 that stands for endless looping is neither counted down nor equal to 0, so only a
    // stop, a restart, a detached image or missing options end the rounds.
    if (loopCount > 0) --loopCount;
    if (!drawOptions_.Contains(goAnimate) || !drawOptions_.Contains(goLoop)) break;
  }
}

// One frame: wait, paint, schedule the next. False ends the frames of this pass.
bool TGIFPainter::PaintFrameStep(int& loopCount, int& loopPoint, bool& loopSeen,
                                 int& pendingDelay) {
  TGIFSubImage* frame = image_->Images()[activeImage_];
  if (frame->Empty()) return false;
  WaitDelay(pendingDelay);
  if (terminated_) return false;
  FireEvent(OnPaintFrame);
  // The handler may have stopped the painter or detached the image, so both are tested again
  // before drawing.
  if (terminated_ || image_ == nullptr) return false;
  disposal_ = dmNoDisposal;
  TGIFExtensionList& extensions = frame->Extensions();
  for (int i = 0; i < extensions.Count(); ++i) {
    TGIFExtension* extension = extensions.GetExtension(i);
    // Only the first loop extension of a pass counts. Reading it again in each round would reset
    // loopCount and the rounds would never run out.
    if (const auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension); loop && !loopSeen) {
      loopSeen = true;
      loopCount = loop->LoopCount();
      // A count of 0 means endless only for an asynchronous painter; a synchronous one keeps the 0
      // and stops after this round unless goLoopContinously is set.
      if ((loopCount == 0 || drawOptions_.Contains(goLoopContinously)) && Async()) loopCount = -1;
      loopPoint = activeImage_;
    } else if (const auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension)) {
      disposal_ = gce->Disposal();
    }
  }
  DoSynchronize([this] {
    if (frameBuffer_ != nullptr)
      DoPaintFrame();
    else
      DoPaint();
  });
  previousDisposal_ = disposal_;
  if (terminated_) return false;
  pendingDelay = GIFDefaultDelay;
  const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
  if (gce != nullptr && gce->Delay() > 0) pendingDelay = gce->Delay();
  pendingDelay = std::max(pendingDelay, GIFMinimumDelay);
  // Limits how long a synchronous painter blocks its caller for one frame.
  if (pendingDelay > GIFMaximumDelay && !Async()) pendingDelay = GIFMaximumDelay;
  const int painted = activeImage_;
  FireEvent(OnAfterPaintFrame);
  if (terminated_) return false;
  // Advances only if the handler left the index alone; otherwise the frame it chose comes next.
  if (activeImage_ == painted) ++activeImage_;
  // Without goAnimate a single frame is painted.
  return drawOptions_.Contains(goAnimate);
}

// Half of the time by which the previous wait was overrun comes off this one, so slow
// drawing does not slow the animation down.
void TGIFPainter::WaitDelay(int delay) {
  if (delay <= 0) {
    std::this_thread::yield();
    return;
  }
  // The frame is rendered before the wait, so decoding does not lengthen it.
  if (image_ != nullptr && activeImage_ < image_->Images().Count()) {
    TGIFSubImage* frame = image_->Images()[activeImage_];
    DoSynchronize([frame] { frame->Bitmap(); });
  }
  const int64_t now = ClockNow();
  const int speed = animationSpeed_;
  int64_t wait = 0;
  if (speed > 0) {
    // Example at speed 100: with a nominal delay of 100 ms, a previous wait of 100 and 140 elapsed
    // since lastTime_, the overrun is (140 - 100) / 2 = 20 and the wait becomes 80. At speed 200
    // it would be 40.
    const int64_t overrun = (now - lastTime_ - previousWait_) / 2;
    wait = (static_cast<int64_t>(delay) * GIFDelayExp - overrun) * 100 / speed;
    previousWait_ = wait;
  } else {
    wait = Async() ? -1 : static_cast<int64_t>(GIFMaximumDelay) * GIFDelayExp;
  }
  // Taken before the wait, so the next elapsed time covers this wait plus the drawing after it.
  lastTime_ = now;
  if (Async()) {
    if ((wait > 0 || speed == 0) && WaitForDelayEvent(wait)) {
      // A wait cut short must not count as time gained. If 1000 ms ended after 200, the next
      // overrun would be about -400 and lengthen the following wait by as much.
      previousWait_ = 0;
      lastTime_ = ClockNow();
    }
    return;
  }
  SleepSlices(std::max<int64_t>(wait, 1));
}

// Waits on the platform clock; true when woken by Stop or a new speed. A negative time waits
// without end.
bool TGIFPainter::WaitForDelayEvent(int64_t milliseconds) {
  const int64_t deadline = ClockNow() + milliseconds;
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  for (;;) {
    if (delaySignalled_) {
      delaySignalled_ = false;
      waiting_ = false;
      return true;
    }
    // While suspended, a passed deadline does not end the wait; after Resume the next check does.
    if (milliseconds >= 0 && ClockNow() >= deadline && !suspended_) {
      waiting_ = false;
      return false;
    }
    // Polls every millisecond because the deadline is on the platform clock, and advancing that in
    // test mode does not notify wake_.
    wake_.wait_for(lock, std::chrono::milliseconds(1));
  }
}

void TGIFPainter::SleepSlices(int64_t wait) {
  while (wait > 0 && !terminated_ && !restarting_) {
    const int64_t before = ClockNow();
    // Short slices let a stop or restart take effect soon: 250 ms is slept as 100, 100 and 50. The
    // time that really passed is subtracted, so oversleeping does not add up.
    SleepFor(std::min<int64_t>(wait, 100));
    wait -= ClockNow() - before;
  }
}

void TGIFPainter::DoSynchronize(const std::function<void()>& method) {
  if (terminated_) return;
  if (!Async()) {
    method();
    return;
  }
  RunOnMain([&] {
    // Tested again on the main thread, since Stop may have come while the call was queued. Once
    // Stop has run there, no queued drawing or event of this painter starts.
    if (!terminated_) method();
  });
}

void TGIFPainter::FireEvent(const TNotifyEvent& event) {
  if (!event) return;
  DoSynchronize([&] { event(this); });
}

// ---------------------------------------------------------------------------------------------
// Drawing (on the main thread)

void TGIFPainter::DoPaint() {
  if (image_ == nullptr) return;
  image_->Images()[activeImage_]->Draw(*canvas_, rect_, drawOptions_.Contains(goTransparent),
                                       drawOptions_.Contains(goTile));
  started_ = true;
}

// Frame by frame, frameBuffer_ holds the picture that the next frame is drawn over. A dmPrevious
// frame is kept out of it, so nothing has to be undone afterwards; a dmBackground frame is drawn
// into it and then cleared.
void TGIFPainter::DoPaintFrame() {
  if (image_ == nullptr) return;
  TGIFSubImage& frame = *image_->Images()[activeImage_];
  const bool clearOnLoop = drawOptions_.Contains(goClearOnLoop) && activeImage_ == 0;
  const TRect full = qel::Rect(0, 0, rect_.Width(), rect_.Height());
  TCanvas* surface = frameBuffer_->Canvas();
  TRect area = full;
  bool copyBack = true;
  if (disposal_ == dmPrevious) {
    if (previousDisposal_ == dmNone || previousDisposal_ == dmNoDisposal) {
      // Drawn on the target only: the frame buffer keeps the picture without this frame.
      surface = canvas_;
      area = rect_;
      copyBack = false;
    } else {
      // Here the canvas still shows a previous frame that frameBuffer_ no longer contains, so the
      // frame is composed on a copy and the whole rectangle is replaced.
      previousBuffer_->Assign(frameBuffer_.get());
      surface = previousBuffer_->Canvas();
    }
  }
  if (clearOnLoop) RestoreBackground(*surface, area, frame);
  frame.Draw(*surface, area, drawOptions_.Contains(goTransparent), drawOptions_.Contains(goTile));
  if (copyBack) {
    canvas_->SetCopyMode(SRCCOPY);
    canvas_->CopyRect(rect_, *surface, full);
  }
  // Cleared only after the copy to the canvas, so the frame stays visible until the next one is
  // painted.
  if (disposal_ == dmBackground) RestoreBackground(*frameBuffer_->Canvas(), full, frame);
  started_ = true;
}

void TGIFPainter::RestoreBackground(TCanvas& surface, const TRect& area, TGIFSubImage& frame) {
  const bool fromBuffer = drawOptions_.Contains(goTransparent) && backgroundBuffer_ != nullptr;
  auto restore = [&](const TRect& part) {
    if (!fromBuffer) {
      FillArea(surface, part, backgroundColor_);
      return;
    }
    TRect source = part;
    // The background buffer starts at (0, 0), while area may lie anywhere on the surface. With
    // area at (20, 10), a part at (25, 12) is read from (5, 2).
    OffsetRect(source, -area.Left, -area.Top);
    surface.SetCopyMode(SRCCOPY);
    surface.CopyRect(part, *backgroundBuffer_->Canvas(), source);
  };
  const bool tiled = drawOptions_.Contains(goTile) &&
                     (frame.Width() != image_->Width() || frame.Height() != image_->Height());
  if (!tiled) {
    restore(frame.ScaleRect(area));
    return;
  }
  // A step of at least 1 keeps the loops finite for a picture without width or height.
  const int stepX = std::max(1, image_->Width());
  const int stepY = std::max(1, image_->Height());
  // Clears the frame's place in each tile. For a picture 10 wide, a frame at Left 2 and an area
  // from 0 to 25, x takes the values 2, 12 and 22.
  for (int x = area.Left + frame.Left(); x < area.Right; x += stepX)
    for (int y = area.Top + frame.Top(); y < area.Bottom; y += stepY)
      restore(Bounds(x, y, frame.Width(), frame.Height()));
}

void TGIFPainter::DoOnTerminate() {
  if (image_ != nullptr) {
    TList* list = image_->Painters().LockList();
    // Done under the list lock, which DrawAnimated and StopDraw also hold when they look at
    // drawPainter_. The reference is cleared only if it does not point to a newer painter by now.
    if (painterRef_ != nullptr && *painterRef_ == this) *painterRef_ = nullptr;
    list->Remove(this);
    image_->Painters().UnlockList();
    image_ = nullptr;
  }
  // A painter kept in endedPainters_ lives on, so its bitmaps are released here and not left to
  // the destructor.
  frameBuffer_.reset();
  previousBuffer_.reset();
  backgroundBuffer_.reset();
}

// ---------------------------------------------------------------------------------------------
// The picture's side: drawing and the painters

TGIFPainter* TGIFPicture::Paint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options) {
  TGIFPainter* painter = InternalPaint(nullptr, canvas, rect, options);
  // Null also follows a successful synchronous painting, whose painter has already freed itself.
  if (painter == nullptr) return nullptr;
  // Must be set before Start, because EndOnMainThread decides by it whether the painter is kept or
  // deleted.
  painter->handedOut_ = true;
  painter->Start();
  return painter;
}

TGIFPainter* TGIFPicture::InternalPaint(TGIFPainter** painterRef, TCanvas& canvas,
                                        const TRect& rect, TGIFDrawOptions options) {
  if (Empty() || IsRectEmpty(rect)) {
    if (painterRef != nullptr) *painterRef = nullptr;
    return nullptr;
  }
  // A single image has nothing to animate, so it is painted within this call even if goAsync was
  // asked for.
  if (images_.Count() == 1) {
    options.Exclude(goAsync);
    options.Exclude(goAnimate);
  }
  auto* painter = new TGIFPainter(painterRef, this, &canvas, rect, options);
  // Listed before it runs, as DoOnTerminate removes it from the list at its end.
  painters_.Add(painter);
  painter->OnPaintStart = OnPaintStart;
  painter->OnPaintFrame = OnPaintFrame;
  painter->OnAfterPaintFrame = OnAfterPaintFrame;
  painter->OnPaintLoop = OnPaintLoop;
  painter->OnPaintEnd = OnPaintEnd;
  if (options.Contains(goAsync)) return painter;
  // Deletes the painter, so the pointer must not be used after this line.
  painter->Execute();
  if (painterRef != nullptr) *painterRef = nullptr;
  return nullptr;
}

void TGIFPicture::DrawTiled(TCanvas& canvas, const TRect& rect, TBitmap& bitmap) const {
  if (!drawOptions_.Contains(goTile)) {
    canvas.StretchDraw(rect, &bitmap);
    return;
  }
  const int stepX = std::max(1, Width());
  const int stepY = std::max(1, Height());
  for (int x = rect.Left; x < rect.Right; x += stepX)
    for (int y = rect.Top; y < rect.Bottom; y += stepY)
      canvas.StretchDraw(Bounds(x, y, Width(), Height()), &bitmap);
}

void TGIFPicture::Draw(TCanvas& canvas, const TRect& rect) {
  // Waiting in DrawAnimated runs queued calls, and their handlers may ask for another Draw; the
  // flag turns that away, and the guard resets it on every way out.
  if (drawing_ || Empty()) return;
  drawing_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{drawing_};
  if (images_.Count() == 1 || !drawOptions_.Contains(goAnimate)) {
    images_[0]->Draw(canvas, rect, drawOptions_.Contains(goTransparent),
                     drawOptions_.Contains(goTile));
    return;
  }
  const bool direct = drawOptions_.Contains(goDirectDraw);
  // An existing bitmap_ belongs to the animation already set up, so its current content is copied
  // without starting another painter.
  if (bitmap_ != nullptr && !direct) {
    DrawTiled(canvas, rect, *bitmap_);
    return;
  }
  DrawAnimated(canvas, rect);
}

bool TGIFPicture::DrawAnimated(TCanvas& canvas, const TRect& rect) {
  const bool direct = drawOptions_.Contains(goDirectDraw);
  painters_.LockList();
  const bool drawingHere = drawPainter_ != nullptr && drawPainter_->Canvas() == &canvas &&
                           drawPainter_->Rect() == rect;
  painters_.UnlockList();
  // The same canvas and rectangle are already being animated, and starting over would throw the
  // animation back to its first frame.
  if (drawingHere) return false;
  StopDraw();
  TCanvas* target = &canvas;
  TRect targetRect = rect;
  if (!direct) {
    NewBitmap();
    targetRect = qel::Rect(0, 0, Width(), Height());
    // The bitmap starts with what lies under the picture, so transparent parts show the canvas.
    bitmap_->Canvas()->CopyRect(targetRect, canvas, rect);
    target = bitmap_->Canvas();
  }
  InternalPaint(&drawPainter_, *target, targetRect, drawOptions_);
  if (drawPainter_ == nullptr) return true;
  drawPainter_->Start();
  if (direct) return true;
  // Waits for the first frame. The painter needs this thread for its drawing, so the queue is run
  // here or both would wait for each other. One of those calls may end the painter and clear
  // drawPainter_, hence the null test in each turn.
  while (drawPainter_ != nullptr && !drawPainter_->Terminated() && !drawPainter_->Started())
    if (!CheckSynchronize()) std::this_thread::yield();
  if (TBitmap* bitmap = Bitmap()) DrawTiled(canvas, rect, *bitmap);
  return true;
}

void TGIFPicture::ForEachPainter(const std::function<void(TGIFPainter&)>& action) {
  TList* list = painters_.LockList();
  // The pointers are copied so that the action runs without the list lock held.
  std::vector<TGIFPainter*> painters;
  for (int i = 0; i < list->Count(); ++i) painters.push_back(static_cast<TGIFPainter*>(list->Items(i)));
  painters_.UnlockList();
  for (TGIFPainter* painter : painters) action(*painter);
}

void TGIFPicture::PaintStart() {
  ForEachPainter([](TGIFPainter& painter) { painter.Start(); });
}

void TGIFPicture::PaintResume() { PaintStart(); }

void TGIFPicture::PaintPause() {
  ForEachPainter([](TGIFPainter& painter) { painter.Suspend(); });
}

void TGIFPicture::PaintRestart() {
  ForEachPainter([](TGIFPainter& painter) { painter.Restart(); });
}

// The painters end on the main thread, so the loops below run the calls they hand over.
void TGIFPicture::PaintStop() {
  for (;;) {
    int async = 0;
    TList* list = painters_.LockList();
    for (int i = list->Count() - 1; i >= 0; --i) {
      auto* painter = static_cast<TGIFPainter*>(list->Items(i));
      painter->Stop();
      // Only asynchronous painters are waited for. A synchronous one may be running further up
      // this very call stack and could not end while this loop turns.
      if (painter->DrawOptions().Contains(goAsync)) ++async;
    }
    painters_.UnlockList();
    if (async == 0) {
      // Reached only when no asynchronous painter is left that could still draw into the bitmap.
      // Clearing endedPainters_ also ends the life of the pointers that Paint returned.
      bitmap_.reset();
      endedPainters_.clear();
      return;
    }
    if (!CheckSynchronize()) std::this_thread::yield();
  }
}

void TGIFPicture::StopDraw() {
  for (;;) {
    bool async = false;
    painters_.LockList();
    // DoOnTerminate clears drawPainter_ when an asynchronous painter ends, which leaves async
    // false in the next turn and ends the loop.
    if (drawPainter_ != nullptr) {
      drawPainter_->Stop();
      async = drawPainter_->DrawOptions().Contains(goAsync);
    }
    painters_.UnlockList();
    if (!async) {
      bitmap_.reset();
      return;
    }
    if (!CheckSynchronize()) std::this_thread::yield();
  }
}

}  // namespace qel
