#pragma once
// The scroll-bar control: a window of its own that is all scroll bar, horizontal or vertical,
// over the same values (range, page, position) as a window's own bars.
#include <memory>

#include "platform/windows/Controls.h"
#include "platform/windows/ScrollBars.h"

namespace qel {

class TTimer;

// Arrows at both ends step by SmallChange, the track on either side of the thumb by
// LargeChange; a held arrow or track repeats, 400 ms after the press and then every 100 ms on
// the platform clock, and stops when the thumb reaches the mouse. Dragging the thumb moves the
// position with it. Every change of Position, by the user or from code, raises OnChange. A
// disabled bar takes no mouse.
class TScrollBar : public TCustomControl {
 public:
  explicit TScrollBar(TComponent* AOwner);
  ~TScrollBar() override;

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind Value);
  int Min() const { return values_.Min(); }
  int Max() const { return values_.Max(); }
  // Both ends of the range; the position is pulled into it.
  void SetParams(int APosition, int AMin, int AMax);
  void SetMin(int Value) { SetParams(Position(), Value, Max()); }
  void SetMax(int Value) { SetParams(Position(), Min(), Value); }
  int Position() const { return values_.Pos(); }
  void SetPosition(int Value) { SetParams(Value, Min(), Max()); }
  // The thumb's share of the range; 0 gives the thumb its smallest length.
  int PageSize() const { return static_cast<int>(values_.Page()); }
  void SetPageSize(int Value);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int Value) { smallChange_ = Value; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int Value) { largeChange_ = Value; }
  const TScrollBarValues& Values() const { return values_; }

  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  enum TPart { spNone, spLineUp, spLineDown, spPageUp, spPageDown, spThumb };
  int Along(int X, int Y) const { return kind_ == sbVertical ? Y : X; }
  int Length() const { return kind_ == sbVertical ? Height() : Width(); }
  int Thickness() const { return kind_ == sbVertical ? Width() : Height(); }
  int ArrowLength() const;
  void ThumbSpan(int& Offset, int& Len) const;
  TPart PartAt(int X, int Y) const;
  TRect PartRect(int From, int To) const;
  void Step();
  void Tick();
  void StopTracking();
  TScrollBarValues values_;
  TScrollBarKind kind_ = sbHorizontal;
  int smallChange_ = 1;
  int largeChange_ = 1;
  std::unique_ptr<TTimer> timer_;
  TPart part_ = spNone;
  TPoint mouse_;
  int dragOffset_ = 0;  // where on the thumb the drag holds it
};

// A windowless area that its owner paints: OnPaint draws on Canvas whenever it shows.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

}  // namespace qel
