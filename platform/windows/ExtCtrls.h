#pragma once
// Panels, images and timers.
#include <memory>

#include "platform/windows/Controls.h"

namespace qel {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// Draws Width nested frames inside Rect, the top and left edges in TopColor, the bottom and
// right ones in BottomColor, and shrinks Rect past them.
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

 protected:
  void Paint() override;

 private:
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TAlignment alignment_ = taCenter;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// An etched box, frame or line on its parent's surface: a shadow line beside a highlight
// line, the shadow first (top, left) when lowered and second when raised.
class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle Value);

 protected:
  void Paint() override;

 private:
  void Line(TColor Color, int X1, int Y1, int X2, int Y2);
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

class TPicture;

// Shows a picture at its natural size from the top-left corner; repaints when it changes.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(const TPicture* Value);

 protected:
  void Paint() override;

 private:
  std::unique_ptr<TPicture> picture_;
};

// Calls OnTimer every Interval milliseconds of the clock while Enabled and Interval > 0.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned Value);
  // The window the timer runs on, for tests that look at the active timers.
  HWND WindowHandle() const { return window_; }

  TNotifyEvent OnTimer;

 private:
  void UpdateTimer();
  HWND window_ = nullptr;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace qel
