// TCustomQelGrid: the inverted marks over the cells: the selection frame with its fill handle,
// the frame of a fill drag and the guide line of a dragged row or column line. Each is drawn
// in an inverting pen, so drawing it again takes it off; the grid remembers where each frame
// is and whether it is on screen, so that it is drawn once and removed exactly.
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

using TFrameDrawer = void (*)(TCanvas*, const TRect&);

// Puts an inverted frame on at R unless it is on screen already.
void ShowFrame(TCustomQelGrid* Grid, TFrameDrawer Draw, const TRect& R, TRect& Where,
               bool& Hidden) {
  if (!Hidden || IsRectEmpty(R)) return;
  Where = R;
  Draw(Grid->Canvas(), R);
  Hidden = false;
}

// Takes an inverted frame off by drawing it once more where it was drawn.
void HideFrame(TCustomQelGrid* Grid, TFrameDrawer Draw, const TRect& Where, bool& Hidden) {
  if (Hidden || IsRectEmpty(Where)) return;
  Draw(Grid->Canvas(), Where);
  Hidden = true;
}

}  // namespace

// A range starting in rows (columns) scrolled away under the frozen ones is shown from the
// first scrolled row (column) on screen.
void TCustomQelGrid::ScrolledCorner(int& Top, int& Left) const {
  const bool rowsFrozen = gridType_ != gtInvoice && fixRowCount_ > 0;
  const bool colsFrozen = gridType_ != gtInvoice && fixColCount_ > 0;
  if (rowsFrozen && Top >= fixRowCount_ && Top < firstVisibleRow_) Top = firstVisibleRow_;
  if (colsFrozen && Left >= fixColCount_ && Left < firstVisibleCol_) Left = firstVisibleCol_;
}

TRect TCustomQelGrid::GetSelRect() {
  TGridRect r = selection_;
  if (r.Top == -1) r = {focusRow_, focusCol_, focusRow_, focusCol_};
  ScrolledCorner(r.Top, r.Left);
  return RegionRect(r.Top, r.Left, r.Bottom, r.Right);
}

// No frame over an editor that is always open, while editing, nor around a fixed current cell.
bool TCustomQelGrid::FramePrevented() {
  const TCellInfo* current =
      PeekCell(focusRow_, focusCol_) ? cellStore_.Get(currentIndex_) : nullptr;
  if ((options_ & GridOptionBit(qgoAlwaysShowEditor)) && current &&
      current->CellType() != ctCheckBox && current->CellType() != ctRadioButton)
    return true;
  if (editing_) return true;
  return selection_.Top == -1 && current && current->FixCell();
}

void TCustomQelGrid::DrawSelectionFocusRect() {
  if (FramePrevented() || !selectionFrameHidden_) return;
  ShowFrame(this, DrawFocusRectLine, GetSelRect(), selectionFrameRect_, selectionFrameHidden_);
}

void TCustomQelGrid::RestoreSelectionFocusRect() {
  HideFrame(this, DrawFocusRectLine, selectionFrameRect_, selectionFrameHidden_);
}

void TCustomQelGrid::DrawSelectionHotRect(int Top, int Left, int Bottom, int Right) {
  if (FramePrevented()) return;
  autoFillArea_ = {Top, Left, Bottom, Right};
  if (!autoFillFrameHidden_) return;
  ScrolledCorner(Top, Left);
  ShowFrame(this, DrawFocusRectHotLine, RegionRect(Top, Left, Bottom, Right),
            autoFillFrameRect_, autoFillFrameHidden_);
}

void TCustomQelGrid::RestoreSelectionHotRect() {
  HideFrame(this, DrawFocusRectHotLine, autoFillFrameRect_, autoFillFrameHidden_);
}

void TCustomQelGrid::DrawMovingLine(const TPoint& P1, const TPoint& P2) {
  TCanvas* canvas = Canvas();
  TPen& pen = canvas->Pen();
  TPen kept;
  kept.Assign(&pen);
  canvas->Brush().SetStyle(bsSolid);  // the brush fills the gaps of the dots
  pen.SetStyle(psDot);
  pen.SetMode(pmXor);
  pen.SetWidth(1);
  pen.SetColor(clBlack);
  canvas->MoveTo(P1.X, P1.Y);
  canvas->LineTo(P2.X, P2.Y);
  pen.Assign(&kept);
}

}  // namespace qel
