// TCustomQelGrid: the scroll bars' messages (line and page steps measured in rows and
// columns, thumb, top and bottom, growth past the end in the spreadsheet looks) and the wheel.
#include <algorithm>
#include <cstdlib>

#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Rows (columns) a page step spans.
constexpr int kPageLines = 18;
// The step of the invoice look when no row or column gives one.
constexpr int kFallbackStep = 18;
// An invoice table this long follows a dragged thumb only when it is released.
constexpr int kTrackingLimit = 5000;
constexpr int kWheelZoomStep = 15;

// Whether a vertical scroll message goes to the table's end: the bottom, or the thumb released
// at the end of the bar's range.
bool ScrollCodeReachesEnd(int Code, int TrackPos, int Range) {
  return Code == SB_BOTTOM || (Code == SB_THUMBPOSITION && TrackPos >= Range);
}

// Extended styles of the windows the routine measures.
constexpr DWORD kExDlgModalFrame = 0x00000001u;
constexpr DWORD kExLeftScrollBar = 0x00004000u;
constexpr int kSizeBox = 3;

}  // namespace

TRect GetScrollBarRect(HWND Wnd, int Bar) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(Wnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLong(Wnd, GWL_EXSTYLE));
  const bool horz = style & WS_HSCROLL, vert = style & WS_VSCROLL;
  if ((Bar == SB_HORZ && !horz) || (Bar == SB_VERT && !vert)) return TRect(0, 0, 0, 0);
  TRect r;
  GetWindowRect(Wnd, &r);
  if (exStyle & (kExDlgModalFrame | WS_EX_CLIENTEDGE)) {
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    r = TRect(r.Left + ex, r.Top + ey, r.Right - ex, r.Bottom - ey);
  }
  const bool left = exStyle & kExLeftScrollBar;
  if (Bar == kSizeBox) {
    if (!horz || !vert) return TRect(0, 0, 0, 0);
    r.Top = r.Bottom - GetSystemMetrics(SM_CYVSCROLL);
    if (left)
      r.Right = r.Left + GetSystemMetrics(SM_CXHSCROLL);
    else
      r.Left = r.Right - GetSystemMetrics(SM_CXHSCROLL);
  } else if (Bar == SB_HORZ) {
    r.Top = r.Bottom - GetSystemMetrics(SM_CYVSCROLL);
    if (vert) r.Right -= GetSystemMetrics(SM_CYVSCROLL);
  } else if (Bar == SB_VERT) {
    if (left)
      r.Right = r.Left + GetSystemMetrics(SM_CXHSCROLL);
    else
      r.Left = r.Right - GetSystemMetrics(SM_CXHSCROLL);
    if (horz) r.Bottom -= GetSystemMetrics(SM_CXHSCROLL);
  }
  return r;
}

bool TCustomQelGrid::TableEndInside(int Bar) {
  if (gridType_ == gtInvoice) return false;
  const TRect client = ClientRect();
  if (Bar == SB_VERT) return GetCellRect(rows_ - 1, 0).Bottom <= client.Height();
  return GetCellRect(0, cols_ - 1).Right <= client.Width();
}

// The size of the first row (column) that lies at least partly beyond the header, searching
// from the first one on screen forward; backward for the row above it.
int TCustomQelGrid::LineStep(int Bar, bool Forward) {
  const bool vert = Bar == SB_VERT;
  const int count = vert ? rows_ : cols_;
  const int header = gridType_ == gtInvoice ? 0
                     : vert ? GetRowsH(fixRowCount_ - 1) + Scaled(titleHeight_)
                            : GetColsW(fixColCount_ - 1) + Scaled(titleWidth_);
  const auto size = [&](int i) { return vert ? rowRecords_.Height(i) : Columns(i)->Width(); };
  const auto rect = [&](int i) { return vert ? GetCellRect(i, 0) : GetCellRect(0, i); };
  const int first = vert ? firstVisibleRow_ : firstVisibleCol_;
  if (Forward) {
    for (int i = std::max(0, first); i < count; ++i) {
      const TRect r = rect(i);
      if ((vert ? r.Bottom : r.Right) > header && size(i) > 0) return size(i);
    }
  } else {
    for (int i = std::min(count - 1, first); i >= 0; --i) {
      const TRect r = rect(i);
      if ((vert ? r.Top : r.Left) < header && size(i) > 0) return size(i);
    }
  }
  return 0;
}

int TCustomQelGrid::PageStep(int Bar, bool Forward) {
  const bool vert = Bar == SB_VERT;
  const int count = vert ? rows_ : cols_;
  const auto size = [&](int i) { return vert ? rowRecords_.Height(i) : Columns(i)->Width(); };
  int start = vert ? firstVisibleRow_ : firstVisibleCol_;
  int sum = 0;
  if (Forward) {
    for (int i = std::max(0, start); i < count && i < start + kPageLines; ++i) sum += size(i);
  } else {
    start = std::min(start, count - 1) - 1;
    for (int i = start; i >= 0 && i > start - kPageLines; --i) sum += size(i);
  }
  return sum;
}

// In the spreadsheet looks a position is moved so that a row (column) starts exactly where
// the scrolled area begins.
int TCustomQelGrid::SnapPosition(int Bar, int Pos) {
  if (gridType_ == gtInvoice) return Pos;
  const bool vert = Bar == SB_VERT;
  const int space = vert ? topSpace_ : leftSpace_;
  int& origin = vert ? pageOriginY_ : pageOriginX_;
  const int saved = origin;
  origin = space - Pos;
  const int edge = vert ? GetTSpace() : GetLSpace();
  const int found = std::max(InternalFirstCell(edge, !vert, -1, -1), 0);
  const TRect r = InternalCellRect(vert ? found : 0, vert ? 0 : found);
  origin = saved;
  return Pos + (vert ? r.Top : r.Left) - edge;
}

void TCustomQelGrid::GrowScrollRange(int Pos, int Bar) {
  if (gridType_ == gtInvoice || Pos <= RealRange(Bar)) return;
  const bool allowed = Bar == SB_VERT ? scrollBars_ == ssVertical || scrollBars_ == ssBoth
                                      : scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  if (allowed) SetScrollRange(Handle(), Bar, 0, Pos, Bar == SB_VERT);
}

void TCustomQelGrid::SetPositionWithGrowth(int Pos, int Bar) {
  GrowScrollRange(Pos, Bar);
  SetPosition(Pos, Bar);
}

bool TCustomQelGrid::ScrollMessage(int Bar, int Code, int TrackPos) {
  const int pos = Position(Bar);
  const bool vert = Bar == SB_VERT;
  switch (Code) {
    case SB_TOP: SetPosition(0, Bar); return true;
    case SB_BOTTOM:
      if (TableEndInside(Bar)) return true;
      SetPositionWithGrowth(SnapPosition(Bar, RealRange(Bar)), Bar);
      return true;
    case SB_LINEUP:
    case SB_PAGEUP: {
      int step = Code == SB_LINEUP ? LineStep(Bar, false) : PageStep(Bar, false);
      if (gridType_ == gtInvoice && step <= 0) step = kFallbackStep;
      SetPosition(SnapPosition(Bar, std::max(pos - step, 0)), Bar);
      return true;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN: {
      if (TableEndInside(Bar)) return true;
      int step = Code == SB_LINEDOWN ? LineStep(Bar, true) : PageStep(Bar, true);
      if (gridType_ == gtInvoice && step <= 0) step = kFallbackStep;
      int target = pos + step;
      if (Code == SB_PAGEDOWN && target > RealRange(Bar)) target = SnapPosition(Bar, RealRange(Bar));
      SetPositionWithGrowth(target, Bar);
      return true;
    }
    case SB_THUMBTRACK:
      if (gridType_ == gtInvoice) {
        if ((vert ? rows_ : cols_) >= kTrackingLimit) return false;
        SetPosition(TrackPos, Bar);
        return true;
      }
      if (!(vert ? vertScrollTracking_ : horzScrollTracking_)) return false;
      [[fallthrough]];
    case SB_THUMBPOSITION:
    case ReapplyScrollPosition: {
      const int target = Code == ReapplyScrollPosition ? pos : TrackPos;
      if (target > pos && TableEndInside(Bar)) return true;
      SetPositionWithGrowth(SnapPosition(Bar, target), Bar);
      return true;
    }
    default: return false;
  }
}

void TCustomQelGrid::HandleScroll(TMessage& Message, int Bar) {
  const int code = LOWORD(Message.WParam);
  if (code == SB_ENDSCROLL || !TWinControl::HandleAllocated() || painting_) return;
  if (editing_) HideEditor();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(Handle(), Bar, &info);
  int track = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? info.nTrackPos : 0;
  // Every bound record becomes a row before a scroll to the end; a thumb at the end of the
  // old range goes on to the end of the new one.
  const bool toEnd = Bar == SB_VERT && ScrollCodeReachesEnd(code, track, GetRang(Bar));
  if (toEnd && Side().GrowBoundRows(true)) track = GetRang(Bar);
  const int before = Bar == SB_VERT ? pageOriginY_ : pageOriginX_;
  if (!ScrollMessage(Bar, code, track)) return;
  FollowScrollPosition(Bar, before);
  // Nearing the end of the records a data set has found so far, the body grows; not under a
  // dragged thumb, whose range would change under it.
  if (Bar == SB_VERT && code != SB_THUMBTRACK) Side().GrowBoundRows(false);
}

// The title strip beside the scrolled lines is a window of its own, which the cells' repaint
// does not reach: it is painted again for the rows (columns) that now stand beside it, however
// the view was scrolled.
void TCustomQelGrid::FollowScrollPosition(int Bar, int Before) {
  int& origin = Bar == SB_VERT ? pageOriginY_ : pageOriginX_;
  origin = (Bar == SB_VERT ? topSpace_ : leftSpace_) - Position(Bar);
  if (origin == Before) return;
  CalViewRegion();
  scrolling_ = true;
  if (updateCount_ == 0 && (Bar == SB_VERT || Visible())) InvalidateAfterScroll(Bar, origin - Before);
  UpdatePanel(Bar == SB_VERT ? 1 : 2);
  UpdateControlPos();
  scrolling_ = false;
}

// Only what scrolled needs painting: everything past the column titles (row titles) or the
// frozen rows (columns), which stay where they are. A merged area reaching across the frozen
// part, or objects that sit on the cells, make the whole window repaint.
bool TCustomQelGrid::PartialScrollAllowed(int Bar) {
  if (Bar == SB_VERT ? mergeCrossesFrozenRows_ : mergeCrossesFrozenCols_) return false;
  return gridType_ == gtInvoice ||
         (!HasAnchoredObjects() && !Side().HasEmbeddedObjects());
}

void TCustomQelGrid::InvalidateAfterScroll(int Bar, int Moved) {
  if (!PartialScrollAllowed(Bar)) {
    Invalidate();
    return;
  }
  const bool vert = Bar == SB_VERT;
  const bool frozen = vert ? CheckFixRowCount() : CheckFixColCount();
  int from = 0;
  if (frozen)
    from = vert ? GetCellRect(fixRowCount_ - 1, 0).Bottom - 1
                : GetCellRect(0, fixColCount_ - 1).Right - 1;
  else if (gridType_ != gtInvoice && (vert ? colTitlePanel_ : rowTitlePanel_))
    from = vert ? Scaled(titleHeight_) : Scaled(titleWidth_);
  if (!vert) {
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
  }
  const TRect r = vert ? TRect(0, from, ClientWidth(), ClientHeight())
                       : TRect(from, 0, ClientWidth(), ClientHeight());
  // The scrolled cells begin past the frozen part's closing grid line.
  TRect cells = r;
  (vert ? cells.Top : cells.Left) += frozen ? 2 : 0;
  if (!MoveScrolledPixels(vert, Moved, cells)) qel::InvalidateRect(Handle(), &r, false);
}

// Pixels that only moved need no painting: while nothing in Band waits to be painted, what it
// shows is moved by Moved and only what comes into view is painted. The frames are taken off
// before and the selection frame put back after, as around any repaint of cells. A picture that stays put under moving cells, or whatever the
// background and foreground events draw, is painted afresh instead. False when the pixels
// were left alone.
bool TCustomQelGrid::MoveScrolledPixels(bool Vert, int Moved, const TRect& Band) {
  const int length = Vert ? Band.Height() : Band.Width();
  if (Moved == 0 || std::abs(Moved) >= length || !Showing()) return false;
  if (OnDrawGridBackground || OnDrawGridForeground) return false;
  if (HasBackGround() && lockBackGround_ && gridType_ != gtInvoice) return false;
  TRect pending;
  if (GetUpdateRect(Handle(), &pending, false)) return false;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  TRect shown;
  ScrollDC(Canvas(), Vert ? 0 : Moved, Vert ? Moved : 0, Band, Band, &shown);
  qel::InvalidateRect(Handle(), &shown, false);
  DrawSelectionFocusRect();
  return true;
}

void TCustomQelGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == scrollBars_) return;
  scrollBars_ = Value;
  TUpdateLock lock(*this);
  Perform(WM_VSCROLL, SB_TOP, 0);
  Perform(WM_HSCROLL, SB_TOP, 0);
  lock.End();
  if (TWinControl::HandleAllocated()) RecreateWnd();
}

// Ctrl zooms the view; otherwise the wheel scrolls a line, sideways over the horizontal bar.
// While a cell is being edited the wheel turned up is taken without scrolling, so the text
// being typed stays in view.
bool TCustomQelGrid::WheelStep(TShiftState Shift, TPoint MousePos, bool Down) {
  if (painting_ || (editing_ && !Down)) return true;
  if (Shift == TShiftState{ssCtrl}) {
    if (!Down)
      SetViewScale(viewScale_ + kWheelZoomStep);
    else if (viewScale_ > kWheelZoomStep)
      SetViewScale(viewScale_ - kWheelZoomStep);
    return true;
  }
  const TRect bar = GetScrollBarRect(Handle(), SB_HORZ);
  const bool overBar = MousePos.X >= bar.Left && MousePos.X < bar.Right &&
                       MousePos.Y >= bar.Top && MousePos.Y < bar.Bottom;
  Perform(overBar ? WM_HSCROLL : WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
  return true;
}

bool TCustomQelGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return TCustomControl::DoMouseWheelDown(Shift, MousePos) || WheelStep(Shift, MousePos, true);
}

bool TCustomQelGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return TCustomControl::DoMouseWheelUp(Shift, MousePos) || WheelStep(Shift, MousePos, false);
}

}  // namespace qel
