// The sides of every printed position: grid lines, frames in their own colour, style and width,
// and sides that must not show, painted over in a background colour. Line ends at crossings
// move by the grid's crossing rule, judged over the page's printed range at device widths.
#include <algorithm>
#include <cmath>

#include "grid/model/CellInfo.h"
#include "grid/view/CellPainting.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintRenderer.h"

namespace qel {
namespace {

// Sides: 1 left, 2 top, 3 right, 4 bottom.
constexpr int kLeft = 1, kTop = 2, kRight = 3, kBottom = 4;

bool Vertical(int Side) { return Side == kLeft || Side == kRight; }

// The pen as the caller set it, put back after each side.
struct TSidePen {
  explicit TSidePen(const TPen& Pen) : Color(Pen.Color()), Style(Pen.Style()), Width(Pen.Width()) {}
  void Restore(TPen& Pen) const {
    Pen.SetColor(Color);
    Pen.SetStyle(Style);
    Pen.SetWidth(Width);
  }
  TColor Color;
  TPenStyle Style;
  int Width;
};

}  // namespace

TColor TPrintRenderer::Plain(TColor Color) { return ColorToRGB(Color); }

TCellInfo* TPrintRenderer::Existing(int Row, int Col) const {
  return grid_.PeekCell(Row, Col) ? grid_.Cells(Row, Col) : nullptr;
}

TCellInfo* TPrintRenderer::Owner(TCellInfo* Cell) const {
  if (!Cell || Cell->NeedDraw()) return Cell;
  return Cell->MergeRow() >= 0 ? Existing(Cell->MergeRow(), Cell->MergeCol()) : nullptr;
}

void TPrintRenderer::FetchFrameData(int Row, int Col) {
  report_.FrameData.Init();
  if (grid_.OnGetCellDataEvent) grid_.OnGetCellDataEvent(&grid_, Row, Col, &report_.FrameData);
}

// Black and white: black pen, white brush; else the grid's line colour and the background.
void TPrintRenderer::PrepareCellPens(TColor Back) {
  TCanvas* c = canvas_;
  c->Brush().SetStyle(bsSolid);
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmCopy);
  c->Pen().SetWidth(1);
  c->Pen().SetColor(Mono() ? clBlack : Plain(grid_.LineColor()));
  c->Brush().SetColor(Mono() ? clWhite : Plain(Back));
}

// ---------------------------------------------------------------------------------------------
// Cells

void TPrintRenderer::DrawCellFrame(TCellInfo* Cell) {
  TCellInfo* owner = Owner(Cell);
  if (!owner) return;
  const int row = owner->Row(), col = owner->Col();
  FetchFrameData(row, col);
  TColor back = owner->BackColor();
  if (grid_.OnDrawCellColor) grid_.OnDrawCellColor(&grid_, row, col, back);
  if (report_.FrameData.TestSet(cdBackColor)) back = report_.FrameData.BackColor();
  PrepareCellPens(back);
  TPrintCellData* data = &report_.FrameData;
  if (report_.CellCtl3D(row, col, data) && report_.CellPrintable(row, col, data) && !Mono()) return;
  Rectangle(owner->GetPrintRect(), row, col);
}

void TPrintRenderer::Rectangle(const TRect& Rect, int Row, int Col) {
  if (!report_.PrintGridLine || IsRectEmpty(Rect)) return;
  const TRect area = Relative(Rect);
  const TCellInfo* owner = Existing(Row, Col);
  const int rows = owner ? std::max(1, owner->Rows()) : 1, cols = owner ? std::max(1, owner->Cols()) : 1;
  const TPenKeeper keeper(canvas_);
  const TSidePen entry(canvas_->Pen());
  for (int row = Row; row < Row + rows; ++row) {
    for (int col = Col; col < Col + cols; ++col) {
      entry.Restore(canvas_->Pen());
      const TRect r = grid_.GetCellPrintRect(row, col);
      TRect p = Relative(r);
      p = TRect(std::clamp(p.Left, area.Left, area.Right), std::clamp(p.Top, area.Top, area.Bottom),
                std::clamp(p.Right, area.Left, area.Right), std::clamp(p.Bottom, area.Top, area.Bottom));
      TPrintCellData* offsets = row == Row && col == Col ? &report_.FrameData : nullptr;
      const bool edge[] = {col == Col, row == Row, col == Col + cols - 1, row == Row + rows - 1};
      for (int side = kLeft; side <= kBottom; ++side) {
        if (!edge[side - 1] || (side == kTop && SkipsTitleEdge(row))) continue;
        const bool shown = SideShown(side, row, col, &report_.FrameData);
        const bool framed = shown && SideFramed(side, row, col, nullptr);
        const TSidePen before(canvas_->Pen());
        if (framed)
          SetFramePen(side, row, col, offsets);
        else if (!shown)
          SetHiddenPen(HiddenSideColor(side, row, col));
        DrawSide(side, p, row, col, offsets);
        before.Restore(canvas_->Pen());
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Positions without a cell object

void TPrintRenderer::DrawEmptyCellFrame(int Row, int Col) {
  FetchFrameData(Row, Col);
  TPrintCellData* data = &report_.FrameData;
  TColor back = report_.CellBackColor(Row, Col, data);
  if (grid_.OnDrawCellColor) grid_.OnDrawCellColor(&grid_, Row, Col, back);
  PrepareCellPens(back);
  const bool topLine = grid_.GetCellTopLine(Row, Col), bottomLine = grid_.GetCellBottomLine(Row, Col);
  if (report_.CellCtl3D(Row, Col, data) && report_.CellPrintable(Row, Col, data) && !Mono()) return;
  if (report_.PrintGridLine)
    RectangleEmptyCell(grid_.GetCellPrintRect(Row, Col), Row, Col, topLine, bottomLine);
}

void TPrintRenderer::RectangleEmptyCell(const TRect& Rect, int Row, int Col, bool TopLine,
                                        bool BottomLine) {
  if (!report_.PrintGridLine || IsRectEmpty(Rect)) return;
  const TRect p = Relative(Rect);
  const TPenKeeper keeper(canvas_);
  const TColor brush = canvas_->Brush().Color();
  for (int side = kLeft; side <= kBottom; ++side) {
    if (side == kTop && SkipsTitleEdge(Row)) continue;
    const bool shown = SideShown(side, Row, Col, &report_.FrameData);
    const bool framed = shown && SideFramed(side, Row, Col, nullptr);
    const TSidePen before(canvas_->Pen());
    if (framed) {
      SetFramePen(side, Row, Col, &report_.FrameData);
    } else if (!shown) {
      const bool own = side == kLeft || side == kTop;
      SetHiddenPen(own ? report_.GetCellDrawColor(Row, Col, nullptr)
                       : EmptyNeighbourColor(side, Row, Col));
    }
    if ((side == kTop && !TopLine) || (side == kBottom && !BottomLine)) canvas_->Pen().SetColor(brush);
    DrawSide(side, p, Row, Col, side == kLeft || side == kTop ? &report_.FrameData : nullptr);
    before.Restore(canvas_->Pen());
  }
}

// ---------------------------------------------------------------------------------------------
// One side

// Printed column titles close the top edge of the first row.
bool TPrintRenderer::SkipsTitleEdge(int Row) const {
  return Row == 0 && grid_.GridType() == gtGrid && grid_.TitleHeight() != 0;
}

bool TPrintRenderer::SideShown(int Side, int Row, int Col, TPrintCellData* Data) {
  switch (Side) {
    case kLeft: return report_.CellLeftLine(Row, Col, Data);
    case kTop: return report_.CellTopLine(Row, Col, Data);
    case kRight: return report_.CellRightLine(Row, Col, Data);
    default: return report_.CellBottomLine(Row, Col, Data);
  }
}

bool TPrintRenderer::SideFramed(int Side, int Row, int Col, TPrintCellData* Data) {
  switch (Side) {
    case kLeft: return report_.CellLeftFrame(Row, Col, Data);
    case kTop: return report_.CellTopFrame(Row, Col, Data);
    case kRight: return report_.CellRightFrame(Row, Col, Data);
    default: return report_.CellBottomFrame(Row, Col, Data);
  }
}

// A frame's colour, style and width (black stays black in black and white); a clear frame
// still shows, as a solid line in the grid's line colour.
void TPrintRenderer::SetFramePen(int Side, int Row, int Col, TPrintCellData* Data) {
  TPen& pen = canvas_->Pen();
  TColor color = 0;
  TPenStyle style = psSolid;
  int width = 1;
  switch (Side) {
    case kLeft:
      color = report_.CellLeftFrameColor(Row, Col, Data);
      style = report_.CellLeftFrameStyle(Row, Col, Data);
      width = report_.CellLeftFrameWidth(Row, Col, Data);
      break;
    case kTop:
      color = report_.CellTopFrameColor(Row, Col, Data);
      style = report_.CellTopFrameStyle(Row, Col, Data);
      width = report_.CellTopFrameWidth(Row, Col, Data);
      break;
    case kRight:
      color = report_.CellRightFrameColor(Row, Col, Data);
      style = report_.CellRightFrameStyle(Row, Col, Data);
      width = report_.CellRightFrameWidth(Row, Col, Data);
      break;
    default:
      color = report_.CellBottomFrameColor(Row, Col, Data);
      style = report_.CellBottomFrameStyle(Row, Col, Data);
      width = report_.CellBottomFrameWidth(Row, Col, Data);
      break;
  }
  if (!Mono()) pen.SetColor(Plain(color));
  pen.SetStyle(style);
  pen.SetWidth(width);
  if (style == psClear) {
    pen.SetStyle(psSolid);
    if (!Mono()) pen.SetColor(Plain(grid_.LineColor()));
  }
}

void TPrintRenderer::SetHiddenPen(TColor Color) {
  canvas_->Pen().SetColor(Plain(Color));
  canvas_->Pen().SetWidth(1);
}

// Left and top sides of a cell take the neighbour's colour across them, right and bottom the
// position's own (its owner's when it is covered).
TColor TPrintRenderer::HiddenSideColor(int Side, int Row, int Col) {
  if (Side == kRight || Side == kBottom) {
    const TCellInfo* owner = Owner(Existing(Row, Col));
    return owner ? report_.GetCellDrawColor(owner->Row(), owner->Col(), nullptr)
                 : report_.GetCellDrawColor(Row, Col, nullptr);
  }
  const int row = Side == kTop ? Row - 1 : Row, col = Side == kLeft ? Col - 1 : Col;
  return NeighbourColor(row, col, Row, Col);
}

// Right and bottom sides of a position without a cell object take the neighbour's colour.
TColor TPrintRenderer::EmptyNeighbourColor(int Side, int Row, int Col) {
  const int row = Side == kBottom ? Row + 1 : Row, col = Side == kRight ? Col + 1 : Col;
  return NeighbourColor(row, col, Row, Col);
}

// The colour of the position at Row, Col next to Own: its cell's (the owner's when covered),
// else its background as OnDrawCellColor and OnGetCellData leave it; at the grid's edge the
// colour of Own.
TColor TPrintRenderer::NeighbourColor(int Row, int Col, int OwnRow, int OwnCol) {
  if (grid_.ErrorRowCol(Row, Col)) return report_.GetCellDrawColor(OwnRow, OwnCol, nullptr);
  if (const TCellInfo* cell = Owner(Existing(Row, Col)))
    return report_.GetCellDrawColor(cell->Row(), cell->Col(), nullptr);
  TColor color = grid_.GetCellBackColor(Row, Col);
  if (grid_.OnDrawCellColor && grid_.RowRecord(Row).Kind == 0) grid_.OnDrawCellColor(&grid_, Row, Col, color);
  if (grid_.OnGetCellDataEvent) {
    report_.ColorData.Init();
    grid_.OnGetCellDataEvent(&grid_, Row, Col, &report_.ColorData);
    if (report_.ColorData.TestSet(cdBackColor)) color = report_.ColorData.BackColor();
  }
  return color;
}

// The side of P (relative to the region's origin) with its ends moved at the crossings.
void TPrintRenderer::DrawSide(int Side, const TRect& P, int Row, int Col, TPrintCellData* Data) {
  const TCrossScope scope{region_, report_.Line_Scale(page_.ScaleX), report_.Line_Scale(page_.ScaleY)};
  switch (Side) {
    case kLeft:
      LineTo(TPoint(P.Left, P.Top), TPoint(P.Left, P.Bottom), Side, 0,
             grid_.LeftLine_TopOff(Row, Col, Data, &scope), 0,
             grid_.LeftLine_BottomOff(Row, Col, Data, &scope));
      break;
    case kTop:
      LineTo(TPoint(P.Left, P.Top), TPoint(P.Right, P.Top), Side,
             grid_.TopLine_LeftOff(Row, Col, Data, &scope), 0,
             grid_.TopLine_RightOff(Row, Col, Data, &scope), 0);
      break;
    case kRight:
      LineTo(TPoint(P.Right, P.Top), TPoint(P.Right, P.Bottom), Side, 0,
             grid_.RightLine_TopOff(Row, Col, Data, &scope), 0,
             grid_.RightLine_BottomOff(Row, Col, Data, &scope));
      break;
    default:
      LineTo(TPoint(P.Left, P.Bottom), TPoint(P.Right, P.Bottom), Side,
             grid_.BottomLine_LeftOff(Row, Col, Data, &scope), 0,
             grid_.BottomLine_RightOff(Row, Col, Data, &scope), 0);
      break;
  }
}

// The grid's line primitive draws at the device width with square ends pulled in.
void TPrintRenderer::LineTo(const TPoint& P1, const TPoint& P2, int Side, int OffX1, int OffY1,
                            int OffX2, int OffY2) {
  TPen& pen = canvas_->Pen();
  const int width = pen.Width();
  const double scale = report_.Line_Scale(Vertical(Side) ? page_.ScaleY : page_.ScaleX);
  const auto device = [](double v) { return static_cast<int>(std::trunc(v)); };
  const TPoint a(device(P1.X * page_.ScaleX + page_.Dest.X + OffX1),
                 device(P1.Y * page_.ScaleY + page_.Dest.Y + OffY1));
  const TPoint b(device(P2.X * page_.ScaleX + page_.Dest.X + OffX2),
                 device(P2.Y * page_.ScaleY + page_.Dest.Y + OffY2));
  pen.SetWidth(std::max(1, device(width * scale)));
  pen.SetColor(Plain(pen.Color()));
  grid_.LineTo(canvas_, a, b, Side);
  pen.SetWidth(width);
}

}  // namespace qel
