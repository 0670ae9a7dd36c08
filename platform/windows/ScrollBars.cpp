/*
 * Keeps the values of a scroll bar consistent and turns them into pixels and back. Setters store
 * the range, page and position, then pull the position between min_ and MaxPos(). Thumb turns the
 * values into an offset and length along the track, and PosFromThumb does the reverse for a
 * dragged thumb. BarPieces adds the arrow buttons to that result for both DrawScrollBar and
 * ScrollBarThumb, so the painted thumb and the reported rectangle agree.
 */
#include "platform/windows/ScrollBars.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/drawing/QtBridge.h"
#include "platform/windows/WinApi.h"

namespace qel {

// Computed in 64 bits because max_ less the page can leave the range of int. A page of 0 counts as
// 1: the range 0..99 ends at 99 without a page and at 90 with a page of 10.
int TScrollBarValues::MaxPos() const {
  const long long last = static_cast<long long>(max_) - std::max<long long>(page_, 1) + 1;
  return static_cast<int>(std::max<long long>(last, min_));
}

// A page must be smaller than the number of positions: on 0..99 a page of 99 still scrolls by one,
// a page of 100 does not.
bool TScrollBarValues::Scrollable() const {
  if (max_ <= min_) return false;
  return page_ == 0 || page_ <= static_cast<unsigned long long>(static_cast<long long>(max_) - min_);
}

// MaxPos() is never below min_, which std::clamp requires of its bounds.
int TScrollBarValues::Clamp(int pos) const { return std::clamp(pos, min_, MaxPos()); }

int TScrollBarValues::Set(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min_ = info.nMin;
    max_ = std::max(info.nMin, info.nMax);
  }
  // Comes after the range so that the page is cut to the new one: a page of 200 on 0..99 becomes
  // 100.
  if (info.fMask & SIF_PAGE) {
    const long long span = static_cast<long long>(max_) - min_ + 1;
    page_ = static_cast<UINT>(std::min<long long>(info.nPage, span));
  }
  if (info.fMask & SIF_POS) pos_ = info.nPos;
  // Needed even without SIF_POS, since a new range or page can strand the old position: 95 on
  // 0..99 becomes 90 once the page is 10.
  pos_ = Clamp(pos_);
  return pos_;
}

void TScrollBarValues::Get(SCROLLINFO& info) const {
  if (info.fMask & SIF_RANGE) {
    info.nMin = min_;
    info.nMax = max_;
  }
  if (info.fMask & SIF_PAGE) info.nPage = page_;
  if (info.fMask & SIF_POS) info.nPos = pos_;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = TrackPos();
}

void TScrollBarValues::SetRange(int min, int max) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  Set(info);
}

int TScrollBarValues::SetPos(int pos) {
  const int old = pos_;
  pos_ = Clamp(pos);
  return old;
}

// Leaves pos_ alone; the thumb follows trackPos_ until EndTrack, then falls back to pos_.
void TScrollBarValues::Track(int pos) {
  tracking_ = true;
  trackPos_ = Clamp(pos);
}

int TScrollBarValues::PosFromThumb(int offset, int trackLength, int thumbLength) const {
  const int travel = trackLength - thumbLength;
  if (travel <= 0) return min_;
  const long long span = static_cast<long long>(MaxPos()) - min_;
  // Adding half the travel rounds to the nearest position. With positions 0..90, a track of 60 and
  // a thumb of 20, offset 15 is 33.75 and gives 34.
  const long long pos = min_ + (span * std::clamp(offset, 0, travel) + travel / 2) / travel;
  return Clamp(static_cast<int>(pos));
}

void TScrollBarValues::Thumb(int trackLength, int minLength, int shown, int& offset, int& length) const {
  offset = 0;
  length = 0;
  if (!Scrollable() || trackLength < minLength) return;
  // Without a page every position is a place the window can show, so the whole is the range
  // with what shows at the last position.
  const long long page = page_ != 0 ? page_ : std::max(shown, 0);
  // With a page of 25 on 0..99, a track of 200 gives a thumb of 200 * 25 / 100 = 50. Without a
  // page, 0..300 with 100 shown makes a whole of 400, so the thumb takes a quarter of the track.
  const long long whole = page_ != 0 ? static_cast<long long>(max_) - min_ + 1 : static_cast<long long>(max_) - min_ + page;
  length = page == 0 ? minLength : std::max<int>(minLength, static_cast<int>(trackLength * page / whole));
  length = std::min(length, trackLength);
  const int travel = trackLength - length;
  const long long positions = static_cast<long long>(MaxPos()) - min_;
  offset = positions <= 0 ? 0 : static_cast<int>(travel * (static_cast<long long>(TrackPos()) - min_) / positions);
}

}  // namespace qel

namespace qel {

// The classic style draws each piece of a bar on its own (Qt's other styles draw only whole
// bars, with their own geometry), in the 3-D look of the frames around our windows. It lives
// as long as the application.
QStyle* ClassicStyle() {
  // The application deletes the style as its child; QPointer then turns null, and a later call
  // creates a new one instead of using a dangling pointer.
  static QPointer<QStyle> style;
  if (!style) {
    style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style) style->setParent(QCoreApplication::instance());
  }
  return style;
}

namespace {

// The pieces of a bar along it: the arrow buttons at the ends and the thumb where Thumb puts it.
struct BarPieces {
  QRect area;
  bool vertical;
  int button, extent, thumbStart, thumbEnd;

  BarPieces(const QRect& Area, const TScrollBarValues& Values, bool Vertical, int Shown)
      : area(Area), vertical(Vertical), button(Vertical ? Area.width() : Area.height()),
        extent(Vertical ? Area.height() : Area.width()) {
    int offset = 0;
    int length = 0;
    // The track is what the two buttons leave: a bar 200 long and 17 thick has 166. Thumb measures
    // from the start of the track, hence the button added below.
    Values.Thumb(extent - 2 * button, GetSystemMetrics(Vertical ? SM_CYVTHUMB : SM_CXHTHUMB), Shown, offset, length);
    thumbStart = button + offset;
    thumbEnd = thumbStart + length;
  }
  bool HasThumb() const { return thumbEnd > thumbStart; }
  // The piece of the bar from `start` to `end` along it.
  QRect Piece(int start, int end) const {
    return vertical ? QRect(area.left(), area.top() + start, area.width(), end - start)
                    : QRect(area.left() + start, area.top(), end - start, area.height());
  }
};

}  // namespace

QRect ScrollBarThumb(const QRect& Area, const TScrollBarValues& Values, bool Vertical, int Shown) {
  const BarPieces bar(Area, Values, Vertical, Shown);
  return bar.HasThumb() ? bar.Piece(bar.thumbStart, bar.thumbEnd) : QRect();
}

void DrawScrollBar(QPainter& Painter, const QRect& Area, const TScrollBarValues& Values, bool Vertical, int Shown) {
  const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  QStyle* style = application ? ClassicStyle() : nullptr;
  if (!style || Area.isEmpty()) return;
  const BarPieces bar(Area, Values, Vertical, Shown);
  QStyleOptionSlider option;
  option.palette = SystemColorPalette();
  option.orientation = Vertical ? Qt::Vertical : Qt::Horizontal;
  option.state = QStyle::State_Enabled | (Vertical ? QStyle::State_None : QStyle::State_Horizontal);
  option.minimum = Values.Min();
  option.maximum = Values.MaxPos();
  option.sliderPosition = option.sliderValue = Values.TrackPos();
  option.pageStep = static_cast<int>(Values.Page());
  const auto draw = [&](QStyle::ControlElement element, const QRect& rect) {
    // A bar with no room between its buttons yields track pieces of zero or negative length, which
    // are dropped here.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    option.rect = rect;
    style->drawControl(element, &option, &Painter);
  };
  const int button = bar.button, extent = bar.extent;
  // Without a thumb this one piece fills the whole track.
  draw(QStyle::CE_ScrollBarSubPage, bar.Piece(button, bar.HasThumb() ? bar.thumbStart : extent - button));
  if (bar.HasThumb()) {
    draw(QStyle::CE_ScrollBarAddPage, bar.Piece(bar.thumbEnd, extent - button));
    draw(QStyle::CE_ScrollBarSlider, bar.Piece(bar.thumbStart, bar.thumbEnd));
  }
  draw(QStyle::CE_ScrollBarSubLine, bar.Piece(0, button));
  draw(QStyle::CE_ScrollBarAddLine, bar.Piece(extent - button, extent));
}

}  // namespace qel
