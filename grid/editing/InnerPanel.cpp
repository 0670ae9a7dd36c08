// TInnerPanel: the title strips of the spreadsheet looks. This file holds what both the painting
// and the mouse read: the bitmaps, the selection states that draw a title pressed, and the sort
// mark's column.
#include "grid/editing/InnerPanel.h"

#include <algorithm>

#include "grid/editing/DragControl.h"
#include "grid/model/CellInfo.h"
#include "platform/services/Resources.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Loaded with the colour at Key as the one drawn transparently.
std::unique_ptr<TBitmap> GlyphBitmap(const QString& Name, TPoint Key) {
  auto bitmap = std::make_unique<TBitmap>();
  LoadBitmapResource(Name, *bitmap);
  bitmap->SetTransparentColor(bitmap->Canvas()->Pixel(Key.X, Key.Y));
  bitmap->SetTransparent(true);
  return bitmap;
}

}  // namespace

TTitleBitmaps::TTitleBitmaps()
    : FilterUp(GlyphBitmap(QStringLiteral("FilterUp"), {2, 2})),
      FilterDown(GlyphBitmap(QStringLiteral("FilterDown"), {2, 2})),
      FilteredUp(GlyphBitmap(QStringLiteral("FilteredUp"), {2, 2})),
      FilteredDown(GlyphBitmap(QStringLiteral("FilteredDown"), {2, 2})),
      SortUp(GlyphBitmap(QStringLiteral("SortUp"), {0, 0})),
      SortDown(GlyphBitmap(QStringLiteral("SortDown"), {0, 0})) {}

TInnerPanel::TInnerPanel(TCustomQelGrid* Grid, int Kind)
    : TCustomControl(Grid), grid_(Grid), kind_(Kind), bitmaps_(std::make_unique<TTitleBitmaps>()) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
}

// The drag arrow and the filter menu are owned by the panel and go with it.
TInnerPanel::~TInnerPanel() = default;

// The panel's hit tests are the grid's to remember, and its cursor is the grid's to choose;
// it has no context menu of its own.
void TInnerPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETCURSOR) {
    Message.Result = grid_->Perform(WM_SETCURSOR, Message.WParam, Message.LParam);
    return;
  }
  if (Message.Msg == WM_CONTEXTMENU) return;
  TCustomControl::WndProc(Message);
  if (Message.Msg == WM_NCHITTEST)
    grid_->SetHitTestPoint({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
}

TPoint TInnerPanel::ToGrid(const TPoint& P) const { return {P.X + Left(), P.Y + Top()}; }

int TInnerPanel::TitleWidth() const { return grid_->Scaled(grid_->titleWidth_); }
int TInnerPanel::TitleHeight() const { return grid_->Scaled(grid_->titleHeight_); }

// Columns from R.Left + 1 to R.Right, rows below the column strip likewise; the right and
// bottom edges are the title's own lines.
TRect TInnerPanel::TitleRect(int Line) {
  const int w = TitleWidth(), h = TitleHeight();
  if (!IsRowPanel()) {
    const TRect r = grid_->GetCellRect(0, Line);
    return TRect(r.Left + 1, 0, r.Right, h);
  }
  const TRect r = grid_->GetCellRect(Line, 0);
  return TRect(0, r.Top + 1 - h, w, r.Bottom - h);
}

bool TInnerPanel::WholeColSelected(int Col) const {
  const TGridRect s = grid_->Selection();
  return (grid_->Options() & GridOptionBit(qgoAutoSelectCol)) && Col >= s.Left && Col <= s.Right &&
         s.Top == 0 && s.Bottom == grid_->Rows() - 1;
}

bool TInnerPanel::WholeRowSelected(int Row) const {
  const TGridRect s = grid_->Selection();
  return (grid_->Options() & GridOptionBit(qgoAutoSelectRow)) && Row >= s.Top && Row <= s.Bottom &&
         s.Left == 0 && s.Right == grid_->Cols() - 1;
}

bool TInnerPanel::WholeGridSelected() const {
  const TGridRect s = grid_->Selection();
  return s.Top == 0 && s.Left == 0 && s.Bottom == grid_->Rows() - 1 &&
         s.Right == grid_->Cols() - 1;
}

bool TInnerPanel::BoldText(int Row, int Col, int Kind) {
  if (grid_->Row() < 0 || grid_->Col() < 0 || grid_->GridType() == gtInvoice) return false;
  int row = grid_->Row(), col = grid_->Col();
  grid_->GetRealRowCol(row, col);
  const int rows = grid_->PeekCell(row, col) ? std::max(1, grid_->Cells(row, col)->Rows()) : 1;
  const int cols = grid_->PeekCell(row, col) ? std::max(1, grid_->Cells(row, col)->Cols()) : 1;
  const TRect span(col, row, col + cols - 1, row + rows - 1);
  const TGridRect s = grid_->Selection();
  if (Kind == 1 && IsRowPanel())
    return (Row >= span.Top && Row <= span.Bottom) || (Row >= s.Top && Row <= s.Bottom);
  if (Kind == 2 && !IsRowPanel())
    return (Col >= span.Left && Col <= span.Right) || (Col >= s.Left && Col <= s.Right);
  return false;
}

void TInnerPanel::SortCol(int Col, bool Asc) {
  if (Col < 0 || Col >= grid_->Cols()) return;
  const int old = grid_->sortColumn_;
  grid_->sortDirection_ = Asc ? 1 : -1;
  grid_->sortColumn_ = Col;
  if (old != Col && old >= 0 && old < grid_->Cols()) grid_->UpdatePanelRect(2, grid_->GetCellRect(0, old));
  grid_->UpdatePanelRect(2, grid_->GetCellRect(0, Col));
}

}  // namespace qel
