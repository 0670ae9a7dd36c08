// The region of a page: its positions in two passes (contents, then sides) and the controls
// that sit on the grid.
#include <algorithm>
#include <cmath>

#include "graphics/QelMetafile.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/ControlPicture.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"

namespace qel {
// The grid reference is bound by dereferencing QelGrid(), so a report without a grid must be
// turned away before construction. The page's size and origin are turned into row and column
// numbers here, once; region_ holds those numbers, not pixels, and both ends are included.
TPrintRenderer::TPrintRenderer(TQelPrint& Report, TCanvas* Canvas, const TPrintRegion& Region)
    : report_(Report), grid_(*Report.QelGrid()), canvas_(Canvas), page_(Region) {
  const TRect r = report_.CalPrintViewRegion(page_.Size.cx, page_.Size.cy, page_.Origin.X, page_.Origin.Y);
  region_ = TGridRect{r.Left, r.Top, r.Right, r.Bottom};
}

// A missing grid or one with no rows or columns draws nothing; the test has to come before the
// renderer is built.
void DrawPrn(TQelPrint& Report, TCanvas* Canvas, const TPrintRegion& Region) {
  const TCustomQelGrid* grid = Report.QelGrid();
  if (!grid || grid->Rows() == 0 || grid->Cols() == 0) return;
  TPrintRenderer(Report, Canvas, Region).DrawPrn();
}

// Rounding comes before Dest is added. With Origin.X 100, ScaleX 2.5 and Dest.X 20, an X of 101
// gives 2.5, rounded to 3, so 23.
int TPrintRenderer::MapX(int X) const { return RoundHalfAwayToInt((X - page_.Origin.X) * page_.ScaleX) + page_.Dest.X; }
int TPrintRenderer::MapY(int Y) const { return RoundHalfAwayToInt((Y - page_.Origin.Y) * page_.ScaleY) + page_.Dest.Y; }

// Each edge is mapped on its own instead of scaling a width, so rectangles that share a grid edge
// also share the device edge.
TRect TPrintRenderer::MapRect(const TRect& R) const {
  return TRect(MapX(R.Left), MapY(R.Top), MapX(R.Right), MapY(R.Bottom));
}

TRect TPrintRenderer::Relative(const TRect& R) const {
  return TRect(R.Left - page_.Origin.X, R.Top - page_.Origin.Y, R.Right - page_.Origin.X,
               R.Bottom - page_.Origin.Y);
}

// Takes the result of Relative; a rectangle still in grid coordinates would keep the origin in it
// and land too far along the page.
TRect TPrintRenderer::MapRelative(const TRect& R) const {
  return TRect(RoundHalfAwayToInt(R.Left * page_.ScaleX) + page_.Dest.X, RoundHalfAwayToInt(R.Top * page_.ScaleY) + page_.Dest.Y,
               RoundHalfAwayToInt(R.Right * page_.ScaleX) + page_.Dest.X, RoundHalfAwayToInt(R.Bottom * page_.ScaleY) + page_.Dest.Y);
}

void TPrintRenderer::DrawPrn() {
  canvas_->Pen().SetMode(pmCopy);
  // The handler runs once per region, before anything is painted, and gets row and column numbers
  // in the rectangle.
  if (report_.OnPrintCell)
    report_.OnPrintCell(&report_, TRect(region_.Left, region_.Top, region_.Right, region_.Bottom));
  EachPosition(&TPrintRenderer::PaintContents);
  EachPosition(&TPrintRenderer::PaintFrames);
  DrawControls();
}

// Runs before each position in both passes, because the painters leave their own colours and
// widths in the canvas.
void TPrintRenderer::PreparePosition() {
  canvas_->Brush().SetStyle(bsSolid);
  canvas_->Pen().SetColor(Plain(grid_.LineColor()));
  canvas_->Pen().SetWidth(RoundHalfAwayToInt(1.0 * page_.ScaleX));
}

// A covered position is left to the area's first position inside the region, which draws the
// whole area; so an area whose owner lies on an earlier page is still drawn, once.
bool TPrintRenderer::SkippedByMerge(const TCellInfo& Cell, int Row, int Col) const {
  if (Cell.NeedDraw()) return false;
  // Example: the owner is in column 2 and the region starts at column 4. Column 4 passes, as
  // column 3 is outside the region; column 5 is skipped, as column 4 is inside. Rows follow the
  // same rule, and both must pass.
  const bool notFirstCol = Col != Cell.MergeCol() && Col - 1 >= region_.Left;
  const bool notFirstRow = Row != Cell.MergeRow() && Row - 1 >= region_.Top;
  return notFirstCol || notFirstRow;
}

void TPrintRenderer::EachPosition(TPositionPainter Paint) {
  for (int row = region_.Top; row <= region_.Bottom; ++row) {
    for (int col = region_.Left; col <= region_.Right; ++col) {
      // Positions without a cell object stay null, and the painters branch on that.
      TCellInfo* cell = grid_.PeekCell(row, col) ? grid_.Cells(row, col) : nullptr;
      if (cell && SkippedByMerge(*cell, row, col)) continue;
      PreparePosition();
      (this->*Paint)(row, col, cell);
    }
  }
}

void TPrintRenderer::PaintContents(int Row, int Col, TCellInfo* Cell) {
  if (Cell)
    DrawCell(Cell);
  else
    DrawEmptyCell(*this, Row, Col);
}

// Cell may be a covered one standing in for its area; DrawCellFrame finds the owner and draws
// nothing when there is none.
void TPrintRenderer::PaintFrames(int Row, int Col, TCellInfo* Cell) {
  if (Cell)
    DrawCellFrame(Cell);
  else
    DrawEmptyCellFrame(Row, Col);
}

// ---------------------------------------------------------------------------------------------
// Controls on the grid

void TPrintRenderer::DrawControls() {
  // What is subtracted from a control's bounds to make them relative to the page: with PageOriginX
  // 10 and Origin.X 100, a control at 150 lands at 40.
  int ox = grid_.PageOriginX() + page_.Origin.X, oy = grid_.PageOriginY() + page_.Origin.Y;
  if (grid_.GridType() == gtInvoice) {
    ox += report_.ZoomValue(grid_.LeftMargin());
    oy += report_.ZoomValue(grid_.TopMargin());
  }
  // Without a handler the answer is yes. The callers test visibility first, so the handler is not
  // asked about hidden controls.
  const auto wanted = [&](TControl* control) {
    bool needPrint = true;
    if (report_.OnPrintUserControl) report_.OnPrintUserControl(&report_, control, needPrint);
    return needPrint;
  };
  for (int i = 0; i < grid_.GetUserControlCount(); ++i) {
    TWinControl* control = grid_.GetUserControl(i)->Control;
    if (control && control->Visible() && wanted(control)) DrawControl(control, nullptr, ox, oy);
  }
  for (int i = 0; i < grid_.GetQelChartCount(); ++i) {
    TQelChart* chart = grid_.GetChart(i);
    if (chart && chart->Chart()->Visible() && wanted(chart->Chart())) DrawControl(chart->Chart(), chart, ox, oy);
  }
  // OLE containers are chosen by visibility alone, without raising OnPrintUserControl.
  for (int i = 0; i < grid_.GetOleObjectCount(); ++i) {
    TQelOleContainer* ole = grid_.GetOleObject(i);
    if (ole && ole->Visible()) DrawControl(ole, nullptr, ox, oy);
  }
}

// The control is recorded into a metafile at its own size and replayed at its place on the
// page. A chart records its shapes: at the page's detail (device pixels per grid pixel, the
// print zoom included), so that its lines and letters keep their form on paper. Its background
// goes straight onto the page, under the recording, so that a gradient stays a gradient.
void TPrintRenderer::DrawControl(TWinControl* Control, TQelChart* Chart, int OffsetX, int OffsetY) {
  const TRect bounds = Control->BoundsRect();
  const int width = bounds.Width(), height = bounds.Height();
  TRect b(bounds.Left - OffsetX, bounds.Top - OffsetY, bounds.Right - OffsetX, bounds.Bottom - OffsetY);
  TRect shown;
  // Only at 100 % is b already the final place; at other zooms it is worked out again below, so it
  // can't decide here whether the control is off the page.
  if (report_.PrintZoom() == 100 &&
      !IntersectRect(shown, b, TRect(0, 0, page_.Size.cx, page_.Size.cy)))
    return;
  // Example: zoom 150 and a larger scale of 4.2 give 6.3, so detail 7, and a chart 200 wide is
  // recorded 1400 wide.
  const int detail =
      Chart ? std::max(1, int(std::ceil(report_.PrintZoom() / 100.0 * std::max(page_.ScaleX, page_.ScaleY)))) : 1;
  TMetafileEn metafile;
  metafile.SetWidth(width * detail);
  metafile.SetHeight(height * detail);
  {
    // The block ends the recorder's life before the metafile is replayed below.
    TMetafileCanvasEn recorder(metafile, nullptr);
    if (Chart)
      Chart->Chart()->PaintTo(recorder, TRect(0, 0, width * detail, height * detail), detail, false);
    else
      PaintControlTo(*Control, recorder, 0, 0);
  }
  // The control is tied to the cell under its top left corner, so it stays with that cell in the
  // zoomed layout. At 150 %, a control 10 pixels inside its cell on screen is put 15 units inside
  // the cell's print rectangle.
  if (report_.PrintZoom() != 100) {
    int row = -1, col = -1;
    grid_.RealCellFromPoint(bounds.TopLeft(), row, col);
    if (row >= 0 && col >= 0) {
      const TRect print = grid_.GetCellPrintRect(row, col);
      const TRect screen = grid_.GetCellRect(row, col);
      b.Left = print.Left + report_.ZoomValue(bounds.Left - screen.Left) - page_.Origin.X;
      b.Top = print.Top + report_.ZoomValue(bounds.Top - screen.Top) - page_.Origin.Y;
    } else {
      // With no cell under the corner, the place relative to the page is zoomed directly.
      b.Left = report_.ZoomValue(b.Left);
      b.Top = report_.ZoomValue(b.Top);
    }
    // The size comes from the control's own width and height, as b's left and top have already
    // moved.
    b.Right = b.Left + report_.ZoomValue(width);
    b.Bottom = b.Top + report_.ZoomValue(height);
  }
  if (Chart) Chart->Chart()->PaintBackgroundTo(*canvas_, MapRelative(b));
  canvas_->StretchDraw(MapRelative(b), &metafile);
}

}  // namespace qel
