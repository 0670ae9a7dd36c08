#pragma once
// Scroll-bar values with the Win32 rules: a range from nMin to nMax, a page, a position that
// never passes nMax - (nPage - 1), and a track position that follows a dragged thumb; and the
// look of a window's scroll bar.
#include "platform/windows/Messages.h"

class QPainter;
class QRect;
class QStyle;

namespace qel {

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

class TScrollBarValues {
 public:
  int Min() const { return min_; }
  int Max() const { return max_; }
  UINT Page() const { return page_; }
  int Pos() const { return pos_; }
  int TrackPos() const { return tracking_ ? trackPos_ : pos_; }
  bool Tracking() const { return tracking_; }
  // The largest position the page allows: nMax - (nPage - 1), never below nMin.
  int MaxPos() const;
  // Whether there is anything to scroll, i.e. whether a bar of this window shows.
  bool Scrollable() const;

  // Applies the members fMask names and answers the resulting position.
  int Set(const SCROLLINFO& info);
  // Fills the members fMask names.
  void Get(SCROLLINFO& info) const;
  void SetRange(int min, int max);
  // Answers the previous position.
  int SetPos(int pos);
  // The thumb is being dragged to pos (clamped to the range); EndTrack ends the drag.
  void Track(int pos);
  void EndTrack() { tracking_ = false; }
  // Where the thumb lies on a track of trackLength pixels: its offset and length (0 when the
  // bar has nothing to scroll or the track has no room for a thumb of minLength). The thumb is
  // to the track what the page is to the whole; a bar without a page takes `shown`, the extent
  // its window shows of what it scrolls, as its page.
  void Thumb(int trackLength, int minLength, int shown, int& offset, int& length) const;
  // The position that a thumb at pixel offset `offset` of a track `trackLength` pixels long,
  // with a thumb `thumbLength` long, stands for.
  int PosFromThumb(int offset, int trackLength, int thumbLength) const;

 private:
  int Clamp(int pos) const;
  int min_ = 0;
  int max_ = 0;
  UINT page_ = 0;
  int pos_ = 0;
  int trackPos_ = 0;
  bool tracking_ = false;
};

// The widget style in the classic 3-D look that our windows' own parts are drawn in, owned by
// the application. Needs a QApplication.
QStyle* ClassicStyle();

// Draws a window's scroll bar into Area in the classic 3-D look, in the system colours: an
// arrow button at each end (as long as the bar is thick), the track, and the thumb where Thumb
// puts it, its minimum length SM_CYVTHUMB or SM_CXHTHUMB. Shown as for Thumb. Needs a
// QApplication; without one nothing is drawn.
void DrawScrollBar(QPainter& Painter, const QRect& Area, const TScrollBarValues& Values, bool Vertical, int Shown);
// Where DrawScrollBar puts the thumb; empty when the bar shows none. What else it draws
// depends on the range and page only, so a scroll changes this much of a bar.
QRect ScrollBarThumb(const QRect& Area, const TScrollBarValues& Values, bool Vertical, int Shown);

}  // namespace qel
