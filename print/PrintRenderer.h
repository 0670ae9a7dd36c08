#pragma once
// The print renderer: draws the part of a grid that falls on one page onto a canvas (the
// printer's, or a metafile's for the preview) at the page's place and scale, so that the page
// shows what the grid shows. The contents of every position go first, then every position's
// sides, so that frames lie over the neighbours' contents; then the controls that sit on the
// grid. Every attribute is read through the print component's resolvers; the grid's own text,
// line and crossing routines do the work they share with the screen.
//
// A grid x maps to Round((x - Origin.X) * ScaleX) + Dest.X, a grid y likewise, halves away from
// zero. Geometry is in grid print units (screen pixels at the print zoom) unless it is called
// a device rectangle.
#include "grid/model/GridTypes.h"
#include "platform/core/Geometry.h"
#include "print/QelPrint.h"

namespace qel {

class TCanvas;
class TCellInfo;
class TCustomQelGrid;
class TFont;
class TQelChart;
class TWinControl;

class TPrintRenderer {
 public:
  TPrintRenderer(TQelPrint& Report, TCanvas* Canvas, const TPrintRegion& Region);

  // ---- the region ----
  // Both passes over the positions of the region, then the held controls, charts and OLE
  // objects. A merged area is drawn once, from its first position inside the region.
  void DrawPrn();
  // The rows and columns the region covers: Top and Bottom rows, Left and Right columns.
  const TGridRect& CurrentRegion() const { return region_; }

  // ---- contents ----
  // One cell object's contents (a covered cell draws its merge owner over the whole area).
  void DrawCell(TCellInfo* Cell);

  // ---- frames and lines ----
  void DrawCellFrame(TCellInfo* Cell);
  // The sides of the cell at Row, Col (a merge owner), Rect its whole print rectangle.
  void Rectangle(const TRect& Rect, int Row, int Col);
  void DrawEmptyCellFrame(int Row, int Col);
  void RectangleEmptyCell(const TRect& Rect, int Row, int Col, bool TopLine, bool BottomLine);
  // One side (1 left, 2 top, 3 right, 4 bottom) from P1 to P2 in grid units relative to the
  // region's origin, the ends moved by the device offsets, in the canvas pen's colour and
  // style at its width scaled to the device, with square ends kept within the segment.
  void LineTo(const TPoint& P1, const TPoint& P2, int Side, int OffX1, int OffY1, int OffX2,
              int OffY2);

  // ---- text ----
  // Word-wrapped text of a cell in its box less the zoomed text margins.
  void DrawAutoText(TCellInfo* Cell);
  // Text stacked in columns in R (grid units relative to the origin).
  void DrawVerticalText(int Space, const TRect& R, const WideString& Text, TAlignment HAlign,
                        TVerAlignment VAlign);

  // ---- placement ----
  int MapX(int X) const;
  int MapY(int Y) const;
  // A rectangle in grid print units to device pixels.
  TRect MapRect(const TRect& R) const;
  // A rectangle already relative to the region's origin to device pixels.
  TRect MapRelative(const TRect& R) const;
  // A grid rectangle relative to the region's origin.
  TRect Relative(const TRect& R) const;

  // ---- what the painters share ----
  TQelPrint& Report() const { return report_; }
  TCustomQelGrid& Grid() const { return grid_; }
  TCanvas* Canvas() const { return canvas_; }
  const TPrintRegion& Region() const { return page_; }
  bool Mono() const { return page_.Monochrome; }
  // A colour for a pen or brush: system colours resolved, so the printer gets plain RGB.
  static TColor Plain(TColor Color);
  // The state every position starts from: solid brush, the grid's line colour at the pen
  // width of the page.
  void PreparePosition();
  // The cell's own font (the grid's when it has none) with the overrides of FrameData, at the
  // print zoom and device size, black when the printer is not a colour one unless white.
  void AssignCellFont(TCellInfo* Cell);

 private:
  // A position without a cell object goes through the same steps as a cell.
  friend class TEmptyCellPainter;
  using TPositionPainter = void (TPrintRenderer::*)(int Row, int Col, TCellInfo* Cell);
  // Runs Paint over every position of the region that the merge rule lets through.
  void EachPosition(TPositionPainter Paint);
  bool SkippedByMerge(const TCellInfo& Cell, int Row, int Col) const;
  void PaintContents(int Row, int Col, TCellInfo* Cell);
  void PaintFrames(int Row, int Col, TCellInfo* Cell);
  void DrawControls();
  void DrawControl(TWinControl* Control, TQelChart* Chart, int OffsetX, int OffsetY);

  TCellInfo* Existing(int Row, int Col) const;
  // The cell a covered cell is drawn through; nil when its owner is missing.
  TCellInfo* Owner(TCellInfo* Cell) const;
  void FetchFrameData(int Row, int Col);
  void PrepareCellPens(TColor Back);

  // Contents.
  TColor CellBackground(int Row, int Col, TColor Own);
  void FillCell(int Row, int Col, const TRect& CellRect, const TRect& D, TColor Back);
  bool HasBackgroundPicture() const;
  void PaintBackgroundPicture(const TRect& CellRect, const TRect& D);
  bool DrawOwnerCell(int Row, int Col, const TFont& Font, const TRect& CellRect, const TRect& D);
  void Draw3DFace(int Row, int Col, const TRect& D);
  void DrawCellText(TCellInfo* Cell, const TRect& CellRect, const TRect& D);
  bool WrapsText(TCellInfo* Cell);
  TRect InnerRect(int Row, int Col, const TRect& CellRect);
  TRect TextRect(int Row, int Col, const TRect& CellRect);
  void DrawSlantedHeader(TCellInfo* Cell, const TRect& CellRect, const TRect& D);
  void DrawRichText(int Row, int Col, bool Wrap, const TRect& CellRect, const TRect& T);
  void DrawBarCode(int Row, int Col, const TRect& CellRect, const WideString& Text);
  void DrawLineText(int Row, int Col, TValueType Type, const TRect& Inner, const TRect& T,
                    WideString Text, TAlignment HAlign, TVerAlignment VAlign);

  // Sides.
  bool SkipsTitleEdge(int Row) const;
  bool SideShown(int Side, int Row, int Col, TPrintCellData* Data);
  bool SideFramed(int Side, int Row, int Col, TPrintCellData* Data);
  void SetFramePen(int Side, int Row, int Col, TPrintCellData* Data);
  void SetHiddenPen(TColor Color);
  TColor HiddenSideColor(int Side, int Row, int Col);
  TColor EmptyNeighbourColor(int Side, int Row, int Col);
  TColor NeighbourColor(int Row, int Col, int OwnRow, int OwnCol);
  void DrawSide(int Side, const TRect& P, int Row, int Col, TPrintCellData* Data);

  TQelPrint& report_;
  TCustomQelGrid& grid_;
  TCanvas* canvas_;
  TPrintRegion page_;
  TGridRect region_;
};

// The renderer the print component draws its regions with.
void DrawPrn(TQelPrint& Report, TCanvas* Canvas, const TPrintRegion& Region);

}  // namespace qel
