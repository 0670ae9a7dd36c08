#pragma once
// An up and a down button sharing one rectangle of a window that draws them and hands them its
// mouse: the upper half steps up, the lower half down, and a held button repeats its step.
#include <functional>
#include <memory>

#include "platform/windows/Controls.h"

namespace qel {

class TTimer;

// A left press on the buttons captures the mouse, presses the half it fell on and steps once at
// once; while the button stays held the step repeats, FirstDelay milliseconds after the press
// and then every RepeatDelay, on the platform clock. The mouse leaving the buttons releases
// their face and pauses the repeat; coming back presses the half it comes back on and resumes
// (moving between the halves while pressed keeps the direction). A release, a cancelled mode,
// a repeat that finds the mouse button up, or a step that fails ends the tracking.
class TSpinButtons {
 public:
  TSpinButtons(TWinControl* Control, unsigned FirstDelay, unsigned RepeatDelay);
  ~TSpinButtons();
  TSpinButtons(const TSpinButtons&) = delete;
  TSpinButtons& operator=(const TSpinButtons&) = delete;

  // The buttons' rectangle in the window's client coordinates.
  const TRect& BoundsRect() const { return bounds_; }
  void SetBoundsRect(const TRect& Value);
  bool Over(const TPoint& P) const { return PtInRect(bounds_, P); }
  // Whether the upper half holds P (the middle row belongs to it).
  bool OverUpper(const TPoint& P) const { return P.Y <= bounds_.Top + bounds_.Height() / 2; }

  // The mouse was pressed on the buttons and is held.
  bool Tracking() const { return tracking_; }
  // The pressed half shows pressed: the mouse is held over the buttons.
  bool Pressed() const { return pressed_; }
  bool UpPressed() const { return upPressed_; }

  // The window's mouse, in client coordinates. MouseDown answers whether the press started
  // tracking; MouseUp whether it ended a press that was still on the buttons (a click).
  bool MouseDown(TMouseButton Button, int X, int Y);
  void MouseMove(int X, int Y);
  bool MouseUp(int X, int Y);
  // Ends the tracking and releases the capture (a cancelled mode, a lost focus).
  void StopTracking();

  // The two buttons, the pressed half drawn pressed.
  void Paint(TCanvas* Canvas) const;

  // One step; Up for the upper half.
  std::function<void(bool Up)> OnStep;

 private:
  void Track(int X, int Y);
  void Step();
  void Tick();
  void InvalidateButtons();
  TWinControl* control_;
  std::unique_ptr<TTimer> timer_;
  unsigned firstDelay_;
  unsigned repeatDelay_;
  TRect bounds_;
  bool tracking_ = false;
  bool pressed_ = false;
  bool upPressed_ = false;
};

}  // namespace qel
