// TCustomQelGrid: sizing rows and columns with the mouse, and panning. A line can be grabbed 2
// pixels either side of it, within the band of one row (for column lines) or one column (for
// row lines); while it is dragged an inverted guide line follows the pointer and a panel reads
// out the size the release will give it. One body serves both directions through TGridAxis.
#include <algorithm>
#include <cstdlib>

#include "grid/model/CellInfo.h"
#include "grid/view/GridAxis.h"
#include "grid/view/HintPanel.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// How far from a line a press still grabs it.
constexpr int kGrabReach = 2;
// The size read-out stands this far above the pointer.
constexpr int kReadOutLift = 10;


}  // namespace

void TCustomQelGrid::SetResizeColOnRow(int Value) { resizeColOnRow_ = std::max(Value, 0); }
void TCustomQelGrid::SetResizeRowOnCol(int Value) { resizeRowOnCol_ = std::max(Value, 0); }

bool TCustomQelGrid::LineShown(const TGridAxis& Axis, int Line) const {
  return Axis.Columns ? ColVisible(Line) : RowVisible(Line);
}

int TCustomQelGrid::LineSize(const TGridAxis& Axis, int Line) {
  if (Line < 0 || Line >= LineCount(Axis)) return 0;
  return Axis.Columns ? Columns(Line)->Width() : rowRecords_.Height(Line);
}

// A line passed on the way to the one a grab sizes: shown with no size, or hidden while hidden
// lines may be sized.
bool TCustomQelGrid::LineSizable(const TGridAxis& Axis, int Line) {
  if (!LineShown(Axis, Line)) return options_ & GridOptionBit(qgoHiddenSizing);
  return LineSize(Axis, Line) == 0;
}

bool TCustomQelGrid::ToMoveCol(const TPoint& P, int& Col) { return ToMoveLine(ColAxis, P, Col); }
bool TCustomQelGrid::ToMoveRow(const TPoint& P, int& Row) { return ToMoveLine(RowAxis, P, Row); }

int TCustomQelGrid::MoveColIndex(int X, int Col, int Row) {
  return MoveLineIndex(ColAxis, X, Col, Row);
}

int TCustomQelGrid::MoveRowIndex(int Y, int Row, int Col) {
  return MoveLineIndex(RowAxis, Y, Row, Col);
}

bool TCustomQelGrid::ToMoveLine(const TGridAxis& Axis, const TPoint& P, int& Line) {
  Line = -1;
  const int count = LineCount(Axis);
  if (count <= 0 || LineCount(Axis.Columns ? RowAxis : ColAxis) <= 0) return false;
  const bool frozen = Axis.Columns ? CheckFixColCount() : CheckFixRowCount();
  bool found = false;
  if (frozen) {
    const int lastFrozen = Axis.Columns ? GetLastNoWidthCol(std::min(lastFrozenCol_, count - 1))
                                        : GetLastNoHeightRow(std::min(lastFrozenRow_, count - 1));
    const int firstFrozen = Axis.Columns ? firstFrozenCol_ : firstFrozenRow_;
    found = ScanLineEdges(Axis, P, std::min(lastFrozen, count - 1), std::max(0, firstFrozen - 1),
                          Line);
  }
  if (!found) {
    const int first = Axis.Columns ? firstVisibleCol_ : firstVisibleRow_;
    const int last = Axis.Columns ? lastVisibleCol_ : lastVisibleRow_;
    found = ScanLineEdges(Axis, P, std::min(last + 1, count - 1), std::max(0, first - 1), Line);
  }
  if (!found) return false;
  bool canChange = true;
  const TSizeChangeEvent& before =
      Axis.Columns ? OnBeforeColumnWidthChange : OnBeforeRowHeightChange;
  if (before) before(this, Line, canChange);
  return canChange;
}

// The band of the grab row (column) across the page, past the margin.
bool TCustomQelGrid::InGrabBand(const TGridAxis& Axis, const TPoint& P) {
  const bool sheet = gridType_ != gtInvoice;
  const int titleAcross = Axis.Columns ? titleHeight_ : titleWidth_;
  const int titleAlong = Axis.Columns ? titleWidth_ : titleHeight_;
  const int originAlong = Axis.Columns ? pageOriginX_ : pageOriginY_;
  const int originAcross = Axis.Columns ? pageOriginY_ : pageOriginX_;
  const int offsetAlong = !sheet || titleAlong <= 0 ? originAlong : 0;
  const int offsetAcross = !sheet || titleAcross <= 0 ? originAcross : 0;
  const bool onTitles = sheet && titleAcross >= 1;
  const TGridAxis across = Axis.Columns ? RowAxis : ColAxis;
  const int grab = onTitles ? 0 : (Axis.Columns ? resizeColOnRow_ : resizeRowOnCol_);
  const int marginAlong = Axis.Columns ? leftMargin_ : topMargin_;
  const int marginAcross = Axis.Columns ? topMargin_ : leftMargin_;
  const auto edge = [&](int Line) { return across.Columns ? GetColsW(Line) : GetRowsH(Line); };
  const int nextShown = across.Columns ? GetNextVisibleCol(grab) : GetNextVisibleRow(grab);
  const int from = edge(grab - 1) + marginAcross + offsetAcross;
  const int to = onTitles ? Scaled(titleAcross) : edge(nextShown) + marginAcross + offsetAcross;
  const int clientAlong = Axis.Columns ? ClientWidth() : ClientHeight();
  const int along = Axis.Along(P), crossing = across.Along(P);
  return along >= marginAlong + offsetAlong && along < clientAlong && crossing >= from &&
         crossing < to;
}

// Looks for a line within reach of P among Start down to Stop.
bool TCustomQelGrid::ScanLineEdges(const TGridAxis& Axis, const TPoint& P, int Start, int Stop,
                                   int& Line) {
  if (!InGrabBand(Axis, P) || Start == Stop) return false;
  const bool frozen = Axis.Columns ? CheckFixColCount() : CheckFixRowCount();
  const int fixCount = Axis.Columns ? fixColCount_ : fixRowCount_;
  const int last = LineCount(Axis) - 1;
  const int pos = Axis.Along(P);
  const auto rect = [&](int L) { return GetCellRect(Axis.Row(L, 0), Axis.Col(L, 0)); };
  for (int c = Start; c >= Stop; --c) {
    const bool ownEdge = (frozen && c == fixCount - 1) || c == last;
    const int edge = ownEdge ? Axis.Trail(rect(c)) : Axis.Lead(rect(c + 1));
    if (std::abs(pos - edge) > kGrabReach) continue;
    int found = c;
    if (!LineShown(Axis, found) && !(options_ & GridOptionBit(qgoHiddenSizing))) {
      found = Axis.Columns ? GetPriorVisibleCol(c) : GetPriorVisibleRow(c);
      if (found == c) return false;
    } else if (!ownEdge && LineSize(Axis, found) == 0 && pos <= edge) {
      for (int prior = found - 1; prior >= 0; --prior)
        if (LineShown(Axis, prior)) {
          found = prior;
          break;
        }
    }
    Line = MoveLineIndex(Axis, pos, found, 0);
    return true;
  }
  return false;
}

int TCustomQelGrid::MoveLineIndex(const TGridAxis& Axis, int Pos, int Line, int Across) {
  const int edge = Axis.Trail(GetCellRect(Axis.Row(Line, Across), Axis.Col(Line, Across)));
  if (std::abs(Pos - edge) > kGrabReach) return Line;
  const int count = LineCount(Axis);
  if (Pos > edge) {
    int passed = Line;
    for (int next = Line + 1; next < count; ++next) {
      if (!LineSizable(Axis, next)) return passed;
      passed = next;
    }
    return Line;
  }
  if (LineSize(Axis, Line) > 0) return Line;
  for (int prior = Line - 1; prior >= 0; --prior)
    if (LineShown(Axis, prior) && LineSize(Axis, prior) > 0) return prior;
  return Line;
}

// ---------------------------------------------------------------------------------------------
// The sizing drag

bool TCustomQelGrid::StartSizing(const TPoint& P) {
  int line = -1;
  if ((options_ & GridOptionBit(qgoColSizing)) && ToMoveCol(P, line)) {
    dragState_ = gsColSizing;
    mouse_.SizingCol = line;
  } else if ((options_ & GridOptionBit(qgoRowSizing)) && ToMoveRow(P, line)) {
    dragState_ = gsRowSizing;
    mouse_.SizingRow = line;
  } else {
    return false;
  }
  mouse_.SizeStartPoint = mouse_.MovingLinePoint = P;
  DrawGuideLine(P);
  if (designerCopy_ || (options_ & GridOptionBit(qgoShowSizeInfo))) ShowSizeReadOut(P);
  return true;
}

const TGridAxis& TCustomQelGrid::SizingAxis() const {
  return dragState_ == gsColSizing ? ColAxis : RowAxis;
}

int TCustomQelGrid::SizingLine() const {
  return dragState_ == gsColSizing ? mouse_.SizingCol : mouse_.SizingRow;
}

// The size at view scale 100 that the dragged line gets when released at P; the read-out
// shows the same, so that what it says is what the release applies at every view scale.
int TCustomQelGrid::DraggedSize(const TPoint& P) {
  const TGridAxis& axis = SizingAxis();
  const int delta = axis.Along(P) - axis.Along(mouse_.SizeStartPoint);
  return std::max(0, Unscaled(LineSize(axis, SizingLine()) + delta));
}

// Across the page's drawing area, at P's x (a column line) or y (a row line).
void TCustomQelGrid::DrawGuideLine(const TPoint& P) {
  const int shadow = GetShadowWidth();
  if (dragState_ == gsColSizing)
    DrawMovingLine({P.X, pageOriginY_ + topMargin_},
                   {P.X, pageOriginY_ + pageHeight_ - shadow - bottomMargin_});
  else
    DrawMovingLine({pageOriginX_ + leftMargin_, P.Y},
                   {pageOriginX_ + pageWidth_ - shadow - rightMargin_, P.Y});
}

void TCustomQelGrid::FollowSizingDrag(const TPoint& P) {
  DrawGuideLine(mouse_.MovingLinePoint);
  DrawGuideLine(P);
  mouse_.MovingLinePoint = P;
  if (!sizeHintPanel_ || !sizeHintPanel_->Visible()) return;
  const int size = DraggedSize(P);
  sizeHintPanel_->SetText(SizingAxis().Columns ? WidthInfo(size) : HeightInfo(size));
}

void TCustomQelGrid::CommitSizing(const TPoint& P) {
  const int line = SizingLine();
  if (line >= 0 && line < LineCount(SizingAxis())) {
    DrawGuideLine(mouse_.MovingLinePoint);
    mouse_.MovingLinePoint = {-1, -1};
    const int size = DraggedSize(P);
    if (SizingAxis().Columns)
      SetColWidth(line, size);
    else
      SetRowHeight(line, size);
  }
  Side().SelectRow();
}

void TCustomQelGrid::CheckHintPanel() {
  if (!sizeHintPanel_) sizeHintPanel_ = new THintPanel(this);
}

// The panel lives on the grid's top-level window, so that a grid without a form (hosted by a
// widget of the application) shows it too, on itself.
void TCustomQelGrid::ShowSizeReadOut(const TPoint& P) {
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  CheckHintPanel();
  const TGridAxis& axis = SizingAxis();
  const int size = Unscaled(LineSize(axis, SizingLine()));
  HostControl(sizeHintPanel_, top);
  sizeHintPanel_->SetText(axis.Columns ? WidthInfo(size) : HeightInfo(size));
  const TPoint at = top->ScreenToClient(ClientToScreen(P));
  sizeHintPanel_->ShowAt({at.X, at.Y - sizeHintPanel_->Height() - kReadOutLift});
}

void TCustomQelGrid::HideSizeReadOut() {
  if (sizeHintPanel_) sizeHintPanel_->SetVisible(false);
}

// A left drag outside any line moves the view with the pointer: dragging down shows the rows
// further up.
void TCustomQelGrid::Pan(const TPoint& P) {
  SetPosition(mouse_.MouseDownPoint.Y - P.Y + mouse_.SavedVertPos, SB_VERT);
  Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
  SetPosition(mouse_.MouseDownPoint.X - P.X + mouse_.SavedHorzPos, SB_HORZ);
  Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
}

}  // namespace qel
