#include "platform/windows/ScrollBars.h"

#include <algorithm>

namespace qel {

int TScrollBarValues::MaxPos() const {
  const long long last = static_cast<long long>(max_) - std::max<long long>(page_, 1) + 1;
  return static_cast<int>(std::max<long long>(last, min_));
}

bool TScrollBarValues::Scrollable() const {
  if (max_ <= min_) return false;
  return page_ == 0 || page_ <= static_cast<unsigned long long>(static_cast<long long>(max_) - min_);
}

int TScrollBarValues::Clamp(int pos) const { return std::clamp(pos, min_, MaxPos()); }

int TScrollBarValues::Set(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min_ = info.nMin;
    max_ = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) {
    const long long span = static_cast<long long>(max_) - min_ + 1;
    page_ = static_cast<UINT>(std::min<long long>(info.nPage, span));
  }
  if (info.fMask & SIF_POS) pos_ = info.nPos;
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

void TScrollBarValues::Track(int pos) {
  tracking_ = true;
  trackPos_ = Clamp(pos);
}

int TScrollBarValues::PosFromThumb(int offset, int trackLength, int thumbLength) const {
  const int travel = trackLength - thumbLength;
  if (travel <= 0) return min_;
  const long long span = static_cast<long long>(MaxPos()) - min_;
  const long long pos = min_ + (span * std::clamp(offset, 0, travel) + travel / 2) / travel;
  return Clamp(static_cast<int>(pos));
}

void TScrollBarValues::Thumb(int trackLength, int minLength, int& offset, int& length) const {
  offset = 0;
  length = 0;
  if (!Scrollable() || trackLength < minLength) return;
  const long long span = static_cast<long long>(max_) - min_ + 1;
  length = page_ == 0 ? minLength : std::max<int>(minLength, static_cast<int>(trackLength * static_cast<long long>(page_) / span));
  length = std::min(length, trackLength);
  const int travel = trackLength - length;
  const long long positions = static_cast<long long>(MaxPos()) - min_;
  offset = positions <= 0 ? 0 : static_cast<int>(travel * (static_cast<long long>(TrackPos()) - min_) / positions);
}

}  // namespace qel
