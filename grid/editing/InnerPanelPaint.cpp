// TInnerPanel: painting the title strips. Titles are drawn from the grid's layout: the frozen
// titles first, clipped to their part, then the scrolled ones that show, then the last title and
// the empty strip beyond it. A title whose whole row or column is selected looks pressed.
#include <algorithm>

#include "graphics/QelUtilsCanvas.h"
#include "grid/editing/InnerPanel.h"
#include "grid/model/QelColumnTitle.h"

namespace qel {
namespace {

// The light blue of a pressed title.
constexpr TColor kPressedColor = 0xE4C19D;
// The filter button stands this far inside the title's bottom-right corner.
constexpr int kFilterInset = 3;
// The small column number over the letters, and the room it leaves them.
const QString kSmallFontName = QStringLiteral("Small Fonts");
constexpr int kSmallFontSize = 6;
constexpr int kSmallTextOffset = 4;
constexpr TColor kSunkenShadow = 0x808080;

void DrawLine(TCanvas* Canvas, TPoint From, TPoint To) {
  Canvas->MoveTo(From.X, From.Y);
  Canvas->LineTo(To.X, To.Y);
}

}  // namespace

// The painter of every title: fill (with the OnDrawTitle background), the filter button at the
// bottom right, the sort mark beside it or at the left when a button is there too, the right
// and bottom edges, then the text on one line in the font at the view scale.
void TInnerPanel::DrawTitleCell(const TTitleCell& Cell) {
  TCanvas* canvas = Canvas();
  const TRect& r = Cell.Rect;
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(Cell.Pressed ? kPressedColor : Cell.Color);
  canvas->Pen().SetWidth(1);
  canvas->Pen().SetStyle(psSolid);
  canvas->Pen().SetMode(pmCopy);
  canvas->FillRect(r);
  DrawTitleBackground(r);
  if (Cell.Filter)
    canvas->Draw(r.Right - kFilterInset - Cell.Filter->Width(),
                 r.Bottom - kFilterInset - Cell.Filter->Height(), Cell.Filter);
  if (Cell.Sort) canvas->Draw(Cell.Filter ? r.Left + 3 : r.Right - 13, r.Bottom - 12, Cell.Sort);
  canvas->Pen().SetColor(Cell.Pressed ? clBlack : Cell.LineColor);
  canvas->MoveTo(r.Right, r.Top);
  canvas->LineTo(r.Right, r.Bottom);
  canvas->LineTo(r.Left - 1, r.Bottom);
  if (Cell.Pressed) {
    canvas->Pen().SetColor(clWhite);
    if (Cell.Vertical)
      DrawLine(canvas, {r.Right, r.Top}, {r.Right, r.Bottom});
    else
      DrawLine(canvas, {r.Right - 1, r.Bottom}, {r.Left - 1, r.Bottom});
  }
  if (Cell.Text.isEmpty() || r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
  canvas->Brush().SetStyle(bsClear);
  if (Cell.Font) canvas->SetFont(*Cell.Font);
  const TLogFont zoomed = CreateRotatedFont(&canvas->Font(), 0, grid_->ViewScale());
  canvas->SelectLogFont(&zoomed);
  TRect text = r;
  unsigned format = DT_SINGLELINE | DT_NOPREFIX | (Cell.BottomAlign ? DT_BOTTOM : DT_VCENTER);
  if (Cell.Alignment == taLeftJustify) {
    text.Left += 2;
  } else if (Cell.Alignment == taRightJustify) {
    text.Right -= 2;
    format |= DT_RIGHT;
  } else {
    format |= DT_CENTER;
  }
  DrawText(canvas, Cell.Text, text, format);
  canvas->SelectLogFont(nullptr);
}

// OnDrawTitle paints one picture for all titles, in the grid's coordinates, into a bitmap as
// large as the grid; Rect takes its part of it.
void TInnerPanel::DrawTitleBackground(const TRect& Rect) {
  if (!grid_->OnDrawTitle) return;
  std::unique_ptr<TBitmap>& picture = grid_->titleBackground_;
  if (!picture) picture = std::make_unique<TBitmap>();
  if (picture->Width() != grid_->Width() || picture->Height() != grid_->Height())
    picture->SetSize(grid_->Width(), grid_->Height());
  const TPoint origin = ToGrid({Rect.Left, Rect.Top});
  const TRect area(origin.X, origin.Y, origin.X + Rect.Right - Rect.Left,
                   origin.Y + Rect.Bottom - Rect.Top);
  grid_->OnDrawTitle(grid_, picture->Canvas(), area);
  Canvas()->CopyRect(Rect, *picture->Canvas(), area);
}

// The strip beyond the last title shows the grid's back colour.
void TInnerPanel::FillBeyond(const TRect& Rect) {
  Canvas()->Brush().SetStyle(bsSolid);
  Canvas()->Brush().SetColor(grid_->BackColor());
  Canvas()->FillRect(Rect);
  DrawTitleBackground(Rect);
}

void TInnerPanel::Paint() {
  const TGridType type = grid_->GridType();
  if (type == gtExcel || type == gtGrid) {
    if (grid_->Rows() <= 0 || grid_->Cols() <= 0)
      FillBeyond(ClientRect());
    else if (IsRowPanel())
      PaintRows();
    else
      PaintColumns();
  }
  if (!pressed_) return;
  if (IsRowPanel())
    DrawLeftButtonDown();
  else
    DrawTopButtonDown();
}

void TInnerPanel::PaintColumns() {
  TCanvas* canvas = Canvas();
  const int h = TitleHeight();
  DrawLeftTopCorner();
  TClipKeeper clip(canvas);
  int scrolledFrom = 0;
  if (grid_->FixColCount() > 0) {
    const int frozenRight = grid_->GetCellRect(0, grid_->LastFrozenCol()).Right;
    canvas->IntersectClipRect(TRect(0, 0, frozenRight + 1, h + 1));
    for (int c = 0; c <= std::min(grid_->LastFrozenCol(), grid_->Cols() - 1); ++c) DrawTopCell(c);
    clip.Restore();
    scrolledFrom = frozenRight + 1;
  }
  canvas->IntersectClipRect(TRect(std::max(scrolledFrom, TitleWidth() + 1), 0, Width(), Height()));
  const int last = std::min(grid_->Cols() - 1, grid_->LastVisibleCol() + 1);
  for (int c = std::max(grid_->FixColCount(), grid_->FirstVisibleCol()); c <= last; ++c)
    DrawTopCell(c);
  DrawLastCol(grid_->GridType() == gtExcel);
}

void TInnerPanel::PaintRows() {
  TCanvas* canvas = Canvas();
  const int h = TitleHeight();
  TClipKeeper clip(canvas);
  if (grid_->FixRowCount() > 0) {
    for (int r = 0; r <= std::min(grid_->LastFrozenRow(), grid_->Rows() - 1); ++r) DrawLeftCell(r);
    const int frozenBottom = grid_->GetCellRect(grid_->LastFrozenRow(), 0).Bottom - h;
    canvas->IntersectClipRect(TRect(0, frozenBottom + 1, Width(), Height()));
  }
  const int last = std::min(grid_->Rows() - 2, grid_->LastVisibleRow() + 1);
  for (int r = std::max(grid_->FixRowCount(), grid_->FirstVisibleRow()); r <= last; ++r)
    DrawLeftCell(r);
  DrawLastRow();
}

void TInnerPanel::DrawTopCell(int Col) {
  const TRect r = grid_->GetCellRect(0, Col);
  if (r.Right - 1 < 0 || r.Left >= grid_->ClientWidth()) return;
  DrawColumnTitle(Col, grid_->GridType() == gtExcel);
}

// A column without width shows no title: its button would stand over its neighbour's.
// Excel: the column letters centred (at the bottom under the column number), else the caption.
void TInnerPanel::DrawColumnTitle(int Col, bool Excel) {
  const TRect rect = TitleRect(Col);
  if (rect.Right < rect.Left) return;
  TQelColumnTitle* title = grid_->Columns(Col)->Title();
  TTitleCell cell;
  cell.Rect = rect;
  cell.Filter = FilterBitmap(Col);
  cell.Pressed = WholeColSelected(Col);
  cell.Sort = GetSortBmp(Col);
  cell.Font = title->Font();
  cell.Color = title->Color();
  cell.LineColor = grid_->TitleLineColor();
  cell.Text = Excel ? ColToText(Col) : title->Caption();
  cell.Alignment = Excel ? taCenter : title->Alignment();
  cell.BottomAlign = Excel && GetTextTopOff() != 0;
  DrawTitleCell(cell);
  if (Excel) DrawSmallText(rect, Col);
}

void TInnerPanel::DrawSmallText(const TRect& Rect, int Col) {
  if (!(grid_->Options() & GridOptionBit(qgoShowColIndex))) return;
  TCanvas* canvas = Canvas();
  const QString name = canvas->Font().Name();
  const int size = canvas->Font().Size();
  canvas->Font().SetName(kSmallFontName);
  canvas->Font().SetSize(kSmallFontSize);
  canvas->Brush().SetStyle(bsClear);
  canvas->TextOut(Rect.Left + 2, Rect.Top, QString::number(Col + 1));
  canvas->Font().SetName(name);
  canvas->Font().SetSize(size);
}

int TInnerPanel::GetTextTopOff() const {
  return (grid_->Options() & GridOptionBit(qgoShowColIndex)) ? kSmallTextOffset : 0;
}

TBitmap* TInnerPanel::GetSortBmp(int Col) const {
  if (!(grid_->Options() & GridOptionBit(qgoSorting)) || Col != grid_->SortColumn()) return nullptr;
  return grid_->SortingColASC() ? bitmaps_->SortUp.get() : bitmaps_->SortDown.get();
}

TBitmap* TInnerPanel::FilterBitmap(int Col) const {
  if (!(grid_->Options() & GridOptionBit(qgoShowFilter))) return nullptr;
  const bool filtered = grid_->Columns(Col)->FilterType() != ftAll;
  if (filterPressed_ && Col == filterCol_)
    return filtered ? bitmaps_->FilteredDown.get() : bitmaps_->FilterDown.get();
  return filtered ? bitmaps_->FilteredUp.get() : bitmaps_->FilterUp.get();
}

// The button's bitmap size, its bottom-right corner 3 pixels inside the title's.
TRect TInnerPanel::FilterButtonRect(int Col) {
  const TRect title = TitleRect(Col);
  const TBitmap& button = *bitmaps_->FilterDown;
  return TRect(title.Right - kFilterInset - button.Width(),
               title.Bottom - kFilterInset - button.Height(), title.Right - kFilterInset,
               title.Bottom - kFilterInset);
}

void TInnerPanel::DrawLeftCell(int Row) {
  const TRect r = grid_->GetCellRect(Row, 0);
  if (r.Bottom - 1 < 0 || r.Top >= grid_->ClientHeight()) return;
  DrawRowTitle(Row);
}

void TInnerPanel::DrawRowTitle(int Row) {
  const TRect rect = TitleRect(Row);
  if (rect.Bottom < rect.Top) return;
  TTitleCell cell;
  cell.Rect = rect;
  cell.Text = QString::number(Row + 1);
  cell.Font = grid_->Font();
  cell.Color = grid_->TitleColor();
  cell.LineColor = grid_->TitleLineColor();
  cell.Pressed = WholeRowSelected(Row);
  cell.Vertical = false;
  DrawTitleCell(cell);
}

// The last column's title, a closing line beside it, and the back colour beyond.
void TInnerPanel::DrawLastCol(bool IsExcel) {
  const int col = grid_->Cols() - 1;
  const TRect r = grid_->GetCellRect(0, col);
  if (r.Left + 1 < Width()) DrawColumnTitle(col, IsExcel);
  TCanvas* canvas = Canvas();
  canvas->Pen().SetColor(grid_->TitleLineColor());
  DrawLine(canvas, {r.Right + 1, 0}, {r.Right + 1, Height()});
  FillBeyond(TRect(r.Right + 2, 0, Width(), Height()));
}

void TInnerPanel::DrawLastRow() {
  TCanvas* canvas = Canvas();
  const int w = TitleWidth(), h = TitleHeight();
  canvas->Pen().SetColor(WholeGridSelected() ? clWhite : grid_->TitleLineColor());
  DrawLine(canvas, {0, 0}, {w + 1, 0});
  const int row = grid_->Rows() - 1;
  const TRect r = grid_->GetCellRect(row, 0);
  if (r.Top > grid_->Height()) return;
  DrawRowTitle(row);
  canvas->Pen().SetColor(grid_->TitleLineColor());
  DrawLine(canvas, {0, r.Bottom - h}, {w + 1, r.Bottom - h});
  FillBeyond(TRect(0, r.Bottom - h + 1, Width(), Height()));
}

void TInnerPanel::DrawLeftTopCorner() {
  const int w = TitleWidth(), h = TitleHeight();
  TTitleCell cell;
  cell.Rect = TRect(0, 0, w, h);
  cell.Color = grid_->TitleColor();
  cell.LineColor = grid_->TitleLineColor();
  cell.Pressed = WholeGridSelected();
  DrawTitleCell(cell);
  if (!cell.Pressed) return;
  Canvas()->Pen().SetColor(clWhite);
  DrawLine(Canvas(), {0, h}, {w, h});
}

// ---------------------------------------------------------------------------------------------
// The pressed title

void TInnerPanel::DrawTopButtonDown() {
  const TPoint p = ToGrid(downPoint_);
  if (p.X <= TitleWidth() || pressedCol_ < 0 || WholeColSelected(pressedCol_)) return;
  int row = -1, col = -1;
  TitleFromPoint(p, row, col);
  if (col == pressedCol_) DrawSunken(TitleRect(col), col == grid_->Col());
}

void TInnerPanel::DrawLeftButtonDown() {
  const TPoint p = ToGrid(downPoint_);
  if (pressedRow_ < 0 || WholeRowSelected(pressedRow_)) return;
  int row = -1, col = -1;
  TitleFromPoint(p, row, col);
  if (row == pressedRow_) DrawSunken(TitleRect(row), row == grid_->Row());
}

// Dark left and top edges (black and thin on the current line's title), light right and
// bottom ones.
void TInnerPanel::DrawSunken(const TRect& Rect, bool Current) {
  TCanvas* canvas = Canvas();
  canvas->Pen().SetMode(pmCopy);
  canvas->Pen().SetStyle(psSolid);
  canvas->Pen().SetColor(Current ? clBlack : kSunkenShadow);
  canvas->Pen().SetWidth(Current ? 1 : 2);
  canvas->MoveTo(Rect.Left, Rect.Bottom - 1);
  canvas->LineTo(Rect.Left, Rect.Top);
  canvas->LineTo(Rect.Right, Rect.Top);
  canvas->Pen().SetWidth(1);
  canvas->Pen().SetColor(clBtnHighlight);
  canvas->MoveTo(Rect.Right - 1, Rect.Top);
  canvas->LineTo(Rect.Right - 1, Rect.Bottom - 1);
  canvas->LineTo(Rect.Left, Rect.Bottom - 1);
}

}  // namespace qel
