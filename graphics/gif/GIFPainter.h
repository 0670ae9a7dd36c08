#pragma once
// TGIFPainter: draws the frames of a GIF picture onto a canvas rectangle and animates them,
// composing frames by their disposal methods, waiting their delays on the platform clock and
// repeating by the file's loop count. With goAsync it runs as a thread of its own that does
// every canvas operation and event on the main thread; without, it runs inside the call.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "graphics/gif/GIFPicture.h"

namespace qel {

// Runs the calls that painter threads handed to the main thread; answers whether there were
// any. The application's event loop runs them by itself; the main thread's waiting loops and
// tests that drive painters without an event loop call this.
bool CheckSynchronize();

class TGIFPainter : public TObject {
 public:
  TGIFPainter(TGIFPicture* image, TCanvas* canvas, const TRect& rect, TGIFDrawOptions options);
  // Also keeps the caller's reference up to date: set now, cleared when the painter ends.
  TGIFPainter(TGIFPainter** painterRef, TGIFPicture* image, TCanvas* canvas, const TRect& rect,
              TGIFDrawOptions options);
  ~TGIFPainter() override;

  // The painting: the animation loop. A synchronous painter is run by calling it; it frees
  // the painter at its end.
  void Execute();
  void Start();
  void Stop();
  void Restart();
  void Suspend();
  void Resume();
  bool Terminated() const { return terminated_; }
  bool Suspended() const { return suspended_; }
  bool Started() const { return started_; }
  // The painter waits for the time of its next frame.
  bool Waiting() const { return waiting_; }

  TGIFPicture* Image() const { return image_; }
  // The image is going away: the painter no longer touches it.
  void Detach() { image_ = nullptr; }
  TCanvas* Canvas() const { return canvas_; }
  const TRect& Rect() const { return rect_; }
  TGIFDrawOptions DrawOptions() const { return drawOptions_; }
  int AnimationSpeed() const { return animationSpeed_; }
  void SetAnimationSpeed(int value);
  int ActiveImage() const { return activeImage_; }
  void SetActiveImage(int value);
  TDisposalMethod Disposal() const { return disposal_; }
  TDisposalMethod PreviousDisposal() const { return previousDisposal_; }
  TBitmap* FrameBuffer() const { return frameBuffer_.get(); }
  TBitmap* PreviousBuffer() const { return previousBuffer_.get(); }
  TBitmap* BackgroundBuffer() const { return backgroundBuffer_.get(); }

  TNotifyEvent OnPaintStart;
  TNotifyEvent OnPaintFrame;
  TNotifyEvent OnAfterPaintFrame;
  TNotifyEvent OnPaintLoop;
  TNotifyEvent OnPaintEnd;

 private:
  bool Async() const { return drawOptions_.Contains(goAsync); }
  void SetUp();
  void MakeBuffers();
  void Run();
  void RunPass();
  bool PaintFrameStep(int& loopCount, int& loopPoint, bool& loopSeen, int& pendingDelay);
  void WaitDelay(int delay);
  bool WaitForDelayEvent(int64_t milliseconds);
  void SleepSlices(int64_t wait);
  void DoSynchronize(const std::function<void()>& method);
  void FireEvent(const TNotifyEvent& event);
  void DoPaint();
  void DoPaintFrame();
  void RestoreBackground(TCanvas& surface, const TRect& area, TGIFSubImage& frame);
  void DoOnTerminate();
  void ThreadMain();
  void EndOnMainThread();
  void WaitWhileSuspended();

  TGIFPicture* image_;
  TCanvas* canvas_;
  TRect rect_;
  TGIFDrawOptions drawOptions_;
  std::atomic<int> animationSpeed_;
  std::atomic<int> activeImage_ = -1;
  TDisposalMethod disposal_ = dmNone;
  TDisposalMethod previousDisposal_ = dmNoDisposal;
  std::unique_ptr<TBitmap> frameBuffer_;
  std::unique_ptr<TBitmap> previousBuffer_;
  std::unique_ptr<TBitmap> backgroundBuffer_;
  TColor backgroundColor_ = clWhite;
  std::atomic<bool> restarting_ = true;
  std::atomic<bool> started_ = false;
  std::atomic<bool> terminated_ = false;
  std::atomic<bool> suspended_ = true;
  std::atomic<bool> waiting_ = false;
  friend class TGIFPicture;
  TGIFPainter** painterRef_ = nullptr;
  bool handedOut_ = false;  // Paint gave it to a caller
  bool hasDelayEvent_ = false;
  bool delaySignalled_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::exception_ptr storedException_;
  int64_t lastTime_ = 0;
  int64_t previousWait_ = 0;
  std::thread thread_;
  bool threadStarted_ = false;
};

}  // namespace qel
