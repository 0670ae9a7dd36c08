// TCustomQelGrid: borders. The painting side's view of the cells' lines and frames, the rule
// that decides how line ends meet where four sides cross, and the drawing of a cell's sides.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// The override record's attribute numbers and readers, by side (left, top, right, bottom).
constexpr TCellDataAttr kLineAttr[] = {cdLeftLine, cdTopLine, cdRightLine, cdBottomLine};
constexpr TCellDataAttr kFrameAttr[] = {cdLeftFrame, cdTopFrame, cdRightFrame, cdBottomFrame};
constexpr TCellDataAttr kWidthAttr[] = {cdLeftFrameWidth, cdTopFrameWidth, cdRightFrameWidth,
                                        cdBottomFrameWidth};
constexpr TCellDataAttr kColorAttr[] = {cdLeftFrameColor, cdTopFrameColor, cdRightFrameColor,
                                        cdBottomFrameColor};
constexpr TCellDataAttr kStyleAttr[] = {cdLeftFrameStyle, cdTopFrameStyle, cdRightFrameStyle,
                                        cdBottomFrameStyle};
constexpr bool (TCellData::*kRecordLine[])() const = {&TCellData::LeftLine, &TCellData::TopLine,
                                                      &TCellData::RightLine,
                                                      &TCellData::BottomLine};
constexpr bool (TCellData::*kRecordFrame[])() const = {
    &TCellData::LeftFrame, &TCellData::TopFrame, &TCellData::RightFrame, &TCellData::BottomFrame};
constexpr int (TCellData::*kRecordWidth[])() const = {
    &TCellData::LeftFrameWidth, &TCellData::TopFrameWidth, &TCellData::RightFrameWidth,
    &TCellData::BottomFrameWidth};
constexpr TColor (TCellData::*kRecordColor[])() const = {
    &TCellData::LeftFrameColor, &TCellData::TopFrameColor, &TCellData::RightFrameColor,
    &TCellData::BottomFrameColor};
constexpr TPenStyle (TCellData::*kRecordStyle[])() const = {
    &TCellData::LeftFrameStyle, &TCellData::TopFrameStyle, &TCellData::RightFrameStyle,
    &TCellData::BottomFrameStyle};

constexpr TCellSide kSides[] = {csLeft, csTop, csRight, csBottom};

// How far a side's drawing may reach outside its position: the widest frame and the moved
// line ends at a crossing.
constexpr int kSideReach = 8;

// The first of Count positions where Holds is false; it holds for a leading run only.
template <typename Predicate>
int FirstWhereFalse(int Count, Predicate Holds) {
  int low = 0, high = Count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Holds(middle))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The first and last of Count consecutive positions whose extent [near, far] (Extent(i), in
// growing order) meets [Low, High]; first > last when none does. Positions of a merged area
// lie in order, so a binary search finds them without visiting the others.
template <typename ExtentOf>
std::pair<int, int> SpanWithin(int Count, int Low, int High, ExtentOf Extent) {
  const int first = FirstWhereFalse(Count, [&](int i) { return Extent(i).second < Low; });
  const int end = FirstWhereFalse(Count, [&](int i) { return Extent(i).first <= High; });
  return {first, end - 1};
}

// The corners of a position, for the arms that meet there.
enum TCorner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// A cell's own line on a side; top and bottom lines as grouped rows show them.
bool OwnLine(const TCellInfo& cell, TCellSide side) {
  if (side == csTop) return cell.TopLine();
  if (side == csBottom) return cell.BottomLine();
  return cell.Line(side);
}

// -2 outside the table, -1 without a line, 0 for a plain grid line, else the frame width.
int EffectiveWidth(const TCrossArm& arm) {
  if (!arm.Line) return arm.Width == -2 ? -2 : -1;
  return arm.Frame ? arm.Width : 0;
}

// The widest of two crossing lines as a device width: a plain grid line counts 1, and without
// any crossing line the ends move as for a 1-wide one.
int CrossingWidth(int across1, int across2, double lineScale) {
  const int p = across1 == 0 ? 1 : across1, q = across2 == 0 ? 1 : across2;
  if (p <= 0 && q <= 0) return 1;
  return static_cast<int>(std::max(p, q) * lineScale);
}

// The top or left end of a line: where its own arm is the widest it reaches across half the
// crossing line, else it stops half of it short.
int StartEndOffset(bool ownWidest, int across1, int across2, double lineScale) {
  const int h = CrossingWidth(across1, across2, lineScale);
  return ownWidest ? -(h / 2) : (h + 1) / 2;
}

// The bottom or right end, the same the other way.
int FinishEndOffset(bool ownWidest, int across1, int across2, double lineScale) {
  const int h = CrossingWidth(across1, across2, lineScale);
  return ownWidest ? (h + 1) / 2 - 1 : -(h / 2) - 1;
}

using TCrossRule = int (*)(const TCrossArm&, const TCrossArm&, const TCrossArm&,
                           const TCrossArm&, double);

int Apply(TCrossRule rule, const std::array<TCrossArm, 4>& arms, double lineScale) {
  return rule(arms[0], arms[1], arms[2], arms[3], lineScale);
}

bool Inside(const TGridRect& range, int row, int col) {
  return row >= range.Top && row <= range.Bottom && col >= range.Left && col <= range.Right;
}

// The pen as a painter set it up, put back after each side.
struct TPenState {
  explicit TPenState(const TPen& pen)
      : Color(pen.Color()), Mode(pen.Mode()), Style(pen.Style()), Width(pen.Width()) {}
  void Restore(TPen& pen) const {
    pen.SetColor(Color);
    pen.SetMode(Mode);
    pen.SetStyle(Style);
    pen.SetWidth(Width);
  }
  TColor Color;
  TPenMode Mode;
  TPenStyle Style;
  int Width;
};

template <typename T>
T Resolved(const TCellData& record, TCellDataAttr attr, T (TCellData::*read)() const, T own) {
  return record.TestSet(attr) ? (record.*read)() : own;
}

// A frame's pen, each attribute from the record when set there, else the given one. A clear
// frame still shows, as a solid grid line at the frame's width.
void SetFramePen(TPen& pen, const TCellData& record, TCellSide side, TColor color,
                 TPenStyle style, int width, TColor lineColor, bool blackWhite) {
  style = Resolved(record, kStyleAttr[side], kRecordStyle[side], style);
  if (!blackWhite) pen.SetColor(Resolved(record, kColorAttr[side], kRecordColor[side], color));
  pen.SetStyle(style);
  pen.SetWidth(Resolved(record, kWidthAttr[side], kRecordWidth[side], width));
  if (style == psClear) {
    pen.SetStyle(psSolid);
    if (!blackWhite) pen.SetColor(lineColor);
  }
}

// The line-end offsets of each side: its top or left end, its bottom or right end.
using TEndOffset = int (TCustomQelGrid::*)(int, int, TCellData*, const TCrossScope*);
constexpr TEndOffset kStartOffset[] = {&TCustomQelGrid::LeftLine_TopOff,
                                       &TCustomQelGrid::TopLine_LeftOff,
                                       &TCustomQelGrid::RightLine_TopOff,
                                       &TCustomQelGrid::BottomLine_LeftOff};
constexpr TEndOffset kFinishOffset[] = {&TCustomQelGrid::LeftLine_BottomOff,
                                        &TCustomQelGrid::TopLine_RightOff,
                                        &TCustomQelGrid::RightLine_BottomOff,
                                        &TCustomQelGrid::BottomLine_RightOff};

// The segment of a side along the rectangle Edges, running over Span (which equals Edges for
// a single position).
void SideSegment(TCellSide side, const TRect& edges, const TRect& span, TPoint& p1, TPoint& p2) {
  switch (side) {
    case csLeft:
      p1 = {edges.Left, span.Top};
      p2 = {edges.Left, span.Bottom};
      break;
    case csTop:
      p1 = {span.Left, edges.Top};
      p2 = {span.Right, edges.Top};
      break;
    case csRight:
      p1 = {edges.Right, span.Top};
      p2 = {edges.Right, span.Bottom};
      break;
    case csBottom:
      p1 = {span.Left, edges.Bottom};
      p2 = {span.Right, edges.Bottom};
      break;
  }
}

bool Vertical(TCellSide side) { return side == csLeft || side == csRight; }

void MoveEnds(TCellSide side, TPoint& p1, TPoint& p2, int start, int finish) {
  (Vertical(side) ? p1.Y : p1.X) += start;
  (Vertical(side) ? p2.Y : p2.X) += finish;
}

// Where two thick lines both stopped short of a corner, the pixel diagonally inside it would
// stay unpainted; it takes the corner's colour.
void TouchUpCorner(TCanvas* canvas, TPoint corner, int startOffset, int finishOffset, int dx,
                   int dy) {
  if (std::abs(startOffset) < 2 || std::abs(finishOffset) < 2) return;
  canvas->SetPixel(corner.X + dx, corner.Y + dy, canvas->Pixel(corner.X, corner.Y));
}

// Start (top, left) and finish (bottom, right) offsets of the four sides, by side.
struct TEndOffsets {
  int Start[4] = {};
  int Finish[4] = {};
};

void TouchUpCorners(TCanvas* canvas, const TRect& r, const TEndOffsets& o, bool topLeft,
                    bool topRight, bool bottomRight, bool bottomLeft) {
  if (topLeft)
    TouchUpCorner(canvas, {r.Left, r.Top}, o.Start[csLeft], o.Start[csTop], 1, 1);
  if (topRight)
    TouchUpCorner(canvas, {r.Right, r.Top}, o.Finish[csTop], o.Start[csRight], -1, 1);
  if (bottomRight)
    TouchUpCorner(canvas, {r.Right, r.Bottom}, o.Finish[csRight], o.Finish[csBottom], -1, -1);
  if (bottomLeft)
    TouchUpCorner(canvas, {r.Left, r.Bottom}, o.Finish[csLeft], o.Start[csBottom], 1, -1);
}

// Rows hidden right above a position (by the auto-filter, a closed group or a height of 0)
// share its top edge; the first of them carries the bottom side of the shown row above. The
// shown row above the hidden ones (the row above when none is hidden):
int RowAboveHidden(const TCustomQelGrid& Grid, int Row) {
  int above = Row - 1;
  while (above >= 0 && Grid.RowRecord(above).Height == 0) --above;
  return above;
}

// The row whose top side a position shows: the first hidden row right above it when that one
// carries a frame and the position has none of its own on top, else its own. Without this the
// position, painted after the shown row above, would cover the half of that frame reaching in.
int TopEdgeRow(TCustomQelGrid& Grid, int Row, int Col, TCellData* CD) {
  if (Col < 0 || Col >= Grid.Cols()) return Row;
  const int first = RowAboveHidden(Grid, Row) + 1;
  if (first == Row || Grid.CellTopFrame(Row, Col, CD)) return Row;
  return Grid.CellTopLine(first, Col, nullptr) && Grid.CellTopFrame(first, Col, nullptr) ? first : Row;
}

// Draws a position's top side over Span as the first hidden row above it carries it, when
// TopEdgeRow says so; answers whether it drew, and the side's end offsets.
bool DrawTopAcrossHiddenRows(TCustomQelGrid& Grid, TCanvas* Canvas, const TRect& R, const TRect& Span,
                             int Row, int Col, TCellData* CD, bool BlackWhite, int& Start, int& Finish) {
  const int edge = TopEdgeRow(Grid, Row, Col, CD);
  if (edge == Row) return false;
  const TCellInfo* cell = Grid.CellList()->Get(edge * Grid.Cols() + Col);
  TCellData record;
  record.Init();
  if (Grid.OnGetCellDataEvent) Grid.OnGetCellDataEvent(&Grid, edge, Col, &record);
  TPen& pen = Canvas->Pen();
  SetFramePen(pen, record, csTop, cell ? cell->FrameColor(csTop) : clBlack, cell ? cell->FrameStyle(csTop) : psSolid,
              cell ? cell->FrameWidth(csTop) : 1, Grid.LineColor(), BlackWhite);
  if (BlackWhite) pen.SetColor(clBlack);
  TPoint p1, p2;
  SideSegment(csTop, R, Span, p1, p2);
  Start = Grid.TopLine_LeftOff(Row, Col, CD);
  Finish = Grid.TopLine_RightOff(Row, Col, CD);
  MoveEnds(csTop, p1, p2, Start, Finish);
  Grid.LineTo(Canvas, p1, p2, csTop + 1);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Side attributes of a position

TCellData* TCustomQelGrid::OverrideRecord(int Row, int Col, TCellData* CD) {
  if (!OnGetCellDataEvent) return nullptr;
  if (CD) return CD;
  cellData_->Init();
  OnGetCellDataEvent(this, Row, Col, cellData_.get());
  return cellData_.get();
}

// Inside a merged area no line is drawn: a side counts only on the area's edge. Along the
// edge each position keeps its own setting.
bool TCustomQelGrid::OnAreaEdge(TCellSide Side, int Row, int Col) const {
  if (ErrorRowCol(Row, Col)) return true;
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (!cell) return true;
  const TCellInfo* area = cell;
  if (!cell->NeedDraw() && cell->MergeRow() >= 0) {
    if (const TCellInfo* owner = cellStore_.Get(cell->MergeRow() * cols_ + cell->MergeCol()))
      area = owner;
  }
  const bool onEdge[] = {Col == area->Col(), Row == area->Row(),
                         Col == area->Col() + area->Cols() - 1,
                         Row == area->Row() + area->Rows() - 1};
  return onEdge[Side];
}

bool TCustomQelGrid::CellLine(TCellSide Side, int Row, int Col, TCellData* CD) {
  if (!OnAreaEdge(Side, Row, Col)) return false;
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  const TCellData* record = OverrideRecord(Row, Col, CD);
  if (record && record->TestSet(kLineAttr[Side])) return (record->*kRecordLine[Side])();
  return !cell || OwnLine(*cell, Side);
}

bool TCustomQelGrid::CellFrame(TCellSide Side, int Row, int Col, TCellData* CD) {
  const TCellData* record = OverrideRecord(Row, Col, CD);
  if (record && record->TestSet(kFrameAttr[Side])) return (record->*kRecordFrame[Side])();
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  return cell && cell->Frame(Side);
}

int TCustomQelGrid::CellFrameWidth(TCellSide Side, int Row, int Col, TCellData* CD) {
  const TCellData* record = OverrideRecord(Row, Col, CD);
  if (record && record->TestSet(kWidthAttr[Side])) return (record->*kRecordWidth[Side])();
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  return cell ? cell->FrameWidth(Side) : 1;
}

bool TCustomQelGrid::FrameOverlaps(TCellSide Side, const TCellInfo& Cell, const TCellData* CD) {
  bool line = OwnLine(Cell, Side), frame = Cell.Frame(Side);
  int width = Cell.FrameWidth(Side);
  if (CD) {
    line = Resolved(*CD, kLineAttr[Side], kRecordLine[Side], line);
    frame = Resolved(*CD, kFrameAttr[Side], kRecordFrame[Side], frame);
    width = Resolved(*CD, kWidthAttr[Side], kRecordWidth[Side], width);
  }
  return line && frame && width >= 2;
}

bool TCustomQelGrid::CellTopLine(int RowNo, int ColNo, TCellData* CD) {
  return CellLine(csTop, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellLeftLine(int RowNo, int ColNo, TCellData* CD) {
  return CellLine(csLeft, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellRightLine(int RowNo, int ColNo, TCellData* CD) {
  return CellLine(csRight, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellBottomLine(int RowNo, int ColNo, TCellData* CD) {
  return CellLine(csBottom, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellTopFrame(int RowNo, int ColNo, TCellData* CD) {
  return CellFrame(csTop, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellLeftFrame(int RowNo, int ColNo, TCellData* CD) {
  return CellFrame(csLeft, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellRightFrame(int RowNo, int ColNo, TCellData* CD) {
  return CellFrame(csRight, RowNo, ColNo, CD);
}
bool TCustomQelGrid::CellBottomFrame(int RowNo, int ColNo, TCellData* CD) {
  return CellFrame(csBottom, RowNo, ColNo, CD);
}
int TCustomQelGrid::CellTopFrameWidth(int RowNo, int ColNo, TCellData* CD) {
  return CellFrameWidth(csTop, RowNo, ColNo, CD);
}
int TCustomQelGrid::CellLeftFrameWidth(int RowNo, int ColNo, TCellData* CD) {
  return CellFrameWidth(csLeft, RowNo, ColNo, CD);
}
int TCustomQelGrid::CellRightFrameWidth(int RowNo, int ColNo, TCellData* CD) {
  return CellFrameWidth(csRight, RowNo, ColNo, CD);
}
int TCustomQelGrid::CellBottomFrameWidth(int RowNo, int ColNo, TCellData* CD) {
  return CellFrameWidth(csBottom, RowNo, ColNo, CD);
}

// ---------------------------------------------------------------------------------------------
// Line crossings

int TCustomQelGrid::IndexOfWidest(int A, int B, int C, int D) {
  if (A >= B && A >= C && A >= D) return 1;
  if (B > A && B >= C && B >= D) return 2;
  if (C > A && C > B && C >= D) return 3;
  return 4;
}

int TCustomQelGrid::Cross_BottomOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                                  const TCrossArm& South, double LineScale) {
  const int w = EffectiveWidth(West), n = EffectiveWidth(North), e = EffectiveWidth(East),
            s = EffectiveWidth(South);
  return StartEndOffset(IndexOfWidest(w, n, e, s) == 4, w, e, LineScale);
}

int TCustomQelGrid::Cross_TopOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                                  const TCrossArm& South, double LineScale) {
  const int w = EffectiveWidth(West), n = EffectiveWidth(North), e = EffectiveWidth(East),
            s = EffectiveWidth(South);
  return FinishEndOffset(IndexOfWidest(w, n, e, s) == 2, w, e, LineScale);
}

int TCustomQelGrid::Cross_RightOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                                  const TCrossArm& South, double LineScale) {
  const int w = EffectiveWidth(West), n = EffectiveWidth(North), e = EffectiveWidth(East),
            s = EffectiveWidth(South);
  return StartEndOffset(IndexOfWidest(w, n, e, s) == 3, n, s, LineScale);
}

int TCustomQelGrid::Cross_LeftOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                                  const TCrossArm& South, double LineScale) {
  const int w = EffectiveWidth(West), n = EffectiveWidth(North), e = EffectiveWidth(East),
            s = EffectiveWidth(South);
  return FinishEndOffset(IndexOfWidest(w, n, e, s) == 1, n, s, LineScale);
}

TCrossArm TCustomQelGrid::CrossArm(TCellSide Side, int Row, int Col, TCellData* CD) {
  if (Row < 0 || Row >= rows_ || Col < 0 || Col >= cols_) return {};
  const bool line = CellLine(Side, Row, Col, CD);
  const bool frame = CellFrame(Side, Row, Col, CD);
  return {line, frame, CellFrameWidth(Side, Row, Col, CD)};
}

// West, North, East, South of one corner of (Row, Col). The position's own arms read CD; the
// neighbours' arms ask OnGetCellData for themselves, and weigh nothing outside Range.
std::array<TCrossArm, 4> TCustomQelGrid::CornerArms(int Corner, int Row, int Col, TCellData* CD,
                                                    const TGridRect& Range) {
  const auto neighbour = [&](TCellSide side, int row, int col) {
    return Inside(Range, row, col) ? CrossArm(side, row, col, nullptr) : TCrossArm{};
  };
  // A top edge meets the shown row above hidden ones, and each top side is the one its
  // position shows across them.
  const auto topOf = [&](int col) { return neighbour(csTop, TopEdgeRow(*this, Row, col, nullptr), col); };
  const auto ownTop = [&] {
    const int edge = TopEdgeRow(*this, Row, Col, CD);
    return edge == Row ? CrossArm(csTop, Row, Col, CD) : CrossArm(csTop, edge, Col, nullptr);
  };
  switch (Corner) {
    case kTopLeft:
      return {topOf(Col - 1), neighbour(csLeft, RowAboveHidden(*this, Row), Col), ownTop(),
              CrossArm(csLeft, Row, Col, CD)};
    case kTopRight:
      return {ownTop(), neighbour(csRight, RowAboveHidden(*this, Row), Col), topOf(Col + 1),
              CrossArm(csRight, Row, Col, CD)};
    case kBottomLeft:
      return {neighbour(csBottom, Row, Col - 1), CrossArm(csLeft, Row, Col, CD),
              CrossArm(csBottom, Row, Col, CD), neighbour(csLeft, Row + 1, Col)};
    default:
      return {CrossArm(csBottom, Row, Col, CD), CrossArm(csRight, Row, Col, CD),
              neighbour(csBottom, Row, Col + 1), neighbour(csRight, Row + 1, Col)};
  }
}

// The scope of a crossing: the whole table at screen widths unless one is given.
int TCustomQelGrid::EndOffset(int Corner, bool Horizontal, int RowNo, int ColNo, TCellData* CD,
                              const TCrossScope* Scope, int (*Rule)(const TCrossArm&, const TCrossArm&,
                                                                    const TCrossArm&, const TCrossArm&, double)) {
  const TGridRect table{0, 0, rows_ - 1, cols_ - 1};
  const TGridRect& range = Scope ? Scope->Range : table;
  const double scale = Scope ? (Horizontal ? Scope->LineScaleX : Scope->LineScaleY) : 1.0;
  return Apply(Rule, CornerArms(Corner, RowNo, ColNo, CD, range), scale);
}

int TCustomQelGrid::LeftLine_TopOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kTopLeft, false, RowNo, ColNo, CD, Scope, Cross_BottomOff);
}
int TCustomQelGrid::TopLine_LeftOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kTopLeft, true, RowNo, ColNo, CD, Scope, Cross_RightOff);
}
int TCustomQelGrid::RightLine_TopOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kTopRight, false, RowNo, ColNo, CD, Scope, Cross_BottomOff);
}
int TCustomQelGrid::TopLine_RightOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kTopRight, true, RowNo, ColNo, CD, Scope, Cross_LeftOff);
}
int TCustomQelGrid::LeftLine_BottomOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kBottomLeft, false, RowNo, ColNo, CD, Scope, Cross_TopOff);
}
int TCustomQelGrid::BottomLine_LeftOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kBottomLeft, true, RowNo, ColNo, CD, Scope, Cross_RightOff);
}
int TCustomQelGrid::RightLine_BottomOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kBottomRight, false, RowNo, ColNo, CD, Scope, Cross_TopOff);
}
int TCustomQelGrid::BottomLine_RightOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope) {
  return EndOffset(kBottomRight, true, RowNo, ColNo, CD, Scope, Cross_LeftOff);
}

// ---------------------------------------------------------------------------------------------
// Lines as printing sees them

// Grouping hides the lines between the rows of one group in grouped columns.
bool TCustomQelGrid::RowSuppressesLine(bool Top, int Row, int Col) {
  const TQelColumn* column = Columns(Col);
  if (!column || column->GroupIndex() < 0 || Row < Side().FirstGroupedRow() ||
      Row > Side().LastGroupedRow())
    return false;
  const TRowRecord rec = rowRecords_.Get(Row);
  const int depth = rec.GroupLevel;
  if (!Top && rec.CloseLevel > 0 && Col >= rec.CloseLevel - 1) return false;
  if (rec.Kind == 0) return true;
  if (Top) return (rec.Kind == 2 && Col <= depth - 1) || (rec.Kind == 1 && Col < depth - 1);
  return (rec.Kind == 1 && (Col < depth - 1 || (Col == depth - 1 && (rec.GroupFlags & 1)))) ||
         (rec.Kind == 2 && Col < depth - 1);
}

bool TCustomQelGrid::PrintedLine(TCellSide Side, int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return true;
  if (RowSuppressesLine(Side == csTop, Row, Col)) return false;
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  bool line = !cell || OwnLine(*cell, Side);
  if (OnGetCellDataEvent) {
    lookupCellData_->Init();
    OnGetCellDataEvent(this, Row, Col, lookupCellData_.get());
    if (lookupCellData_->TestSet(kLineAttr[Side])) line = (*lookupCellData_.*kRecordLine[Side])();
  }
  return line;
}

bool TCustomQelGrid::GetCellTopLine(int RowNo, int ColNo) {
  return PrintedLine(csTop, RowNo, ColNo);
}
bool TCustomQelGrid::GetCellBottomLine(int RowNo, int ColNo) {
  return PrintedLine(csBottom, RowNo, ColNo);
}

// ---------------------------------------------------------------------------------------------
// Colours of neighbours

TColor TCustomQelGrid::GetCellBackColor(int RowNo, int ColNo) {
  if (ErrorRowCol(RowNo, ColNo)) return Color();
  if (const TCellInfo* cell = cellStore_.Get(RowNo * cols_ + ColNo)) return cell->BackColor();
  const TQelColumn* column = Columns(ColNo);
  return column ? column->BackColor() : Color();
}

// OnGetCellData wins over OnDrawCellColor.
TColor TCustomQelGrid::GetCellDrawColor(TCellInfo* Cell) {
  if (!Cell) return WindowCanvas()->Brush().Color();
  const int row = Cell->Row(), col = Cell->Col();
  TColor color = Cell->BackColor();
  if (OnDrawCellColor && RowRecord(row).Kind == 0) OnDrawCellColor(this, row, col, color);
  if (OnGetCellDataEvent) {
    lookupCellData_->Init();
    OnGetCellDataEvent(this, row, col, lookupCellData_.get());
    if (lookupCellData_->TestSet(cdBackColor)) color = lookupCellData_->BackColor();
  }
  return color;
}

// The colour an existing neighbouring position shows: its cell's (the merge owner's when the
// cell is covered), else the position's background as OnDrawCellColor leaves it.
TColor TCustomQelGrid::NeighbourColor(int Row, int Col) {
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (cell) {
    if (!cell->NeedDraw() && cell->MergeRow() >= 0) {
      if (TCellInfo* owner = cellStore_.Get(cell->MergeRow() * cols_ + cell->MergeCol()))
        cell = owner;
    }
    return GetCellDrawColor(cell);
  }
  TColor color = GetCellBackColor(Row, Col);
  if (OnDrawCellColor && RowRecord(Row).Kind == 0) OnDrawCellColor(this, Row, Col, color);
  return color;
}

// ---------------------------------------------------------------------------------------------
// Drawing

// The pen's square caps reach half its width past each end, so the ends are pulled in to
// keep a thick line within its segment. Styled lines get a white underlay, so that their
// gaps show white rather than what lay under them.
void TCustomQelGrid::LineTo(TCanvas* Canvas, TPoint P1, TPoint P2, int Side) {
  TPen& pen = Canvas->Pen();
  const int width = pen.Width();
  const TColor color = pen.Color();
  const TPenStyle style = pen.Style();
  if (width > 1) {
    const int half = width / 2;
    const int finish = width % 2 == 0 ? half - 1 : half;
    const bool vertical = Side == 1 || Side == 3;
    (vertical ? P1.Y : P1.X) += half;
    (vertical ? P2.Y : P2.X) -= finish;
  }
  if (style != psSolid && style != psClear && style != psInsideFrame) {
    pen.SetColor(clWhite);
    Canvas->MoveTo(P1.X, P1.Y);
    Canvas->LineTo(P2.X, P2.Y);
  }
  const TExtPen geometric =
      ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PenStyleToPS(style), width, color);
  std::optional<TExtPen> previous;
  if (const TExtPen* selected = Canvas->SelectedExtPen()) previous = *selected;
  Canvas->SelectExtPen(&geometric);
  Canvas->MoveTo(P1.X, P1.Y);
  Canvas->LineTo(P2.X, P2.Y);
  Canvas->SelectExtPen(previous ? &*previous : nullptr);
}

void TCustomQelGrid::Rectangle(TCanvas* Canvas, const TRect& R, int CellIndex, int X, int Y,
                               bool, bool BlackWhite, bool Selected, bool Focused,
                               TColor BackColor) {
  if (IsRectEmpty(R)) return;
  const TCellInfo* owner = cellStore_.Get(CellIndex);
  if (!owner) return;
  TPen& pen = Canvas->Pen();
  const TPenState painterPen(pen);
  const int row0 = owner->Row(), col0 = owner->Col();
  const int rows = std::max(1, owner->Rows()), cols = std::max(1, owner->Cols());
  // The painter's origin; off the window, drawing starts at the margins.
  const bool onScreen = Canvas == WindowCanvas();
  const int dx = onScreen ? X : X + leftMargin_, dy = onScreen ? Y : Y + topMargin_;
  // Only the part of a merged area that can reach the canvas's clip is drawn.
  const TRect clip = Canvas->ClipRect();
  const auto [firstRow, lastRow] =
      SpanWithin(rows, clip.Top - kSideReach, clip.Bottom + kSideReach, [&](int i) {
        const TRect r = GetCellRect(row0 + i, col0);
        return std::pair(r.Top - dy, r.Bottom - dy);
      });
  const auto [firstCol, lastCol] =
      SpanWithin(cols, clip.Left - kSideReach, clip.Right + kSideReach, [&](int j) {
        const TRect r = GetCellRect(row0, col0 + j);
        return std::pair(r.Left - dx, r.Right - dx);
      });
  for (int i = firstRow; i <= lastRow; ++i) {
    for (int j = firstCol; j <= lastCol; ++j) {
      if (i > firstRow || j > firstCol) painterPen.Restore(pen);
      const int row = row0 + i, col = col0 + j;
      TCellInfo* cell = cellStore_.Get(row * cols_ + col);
      if (!cell) continue;
      TRect f;
      cell->GetFR(f);
      f = TRect(std::clamp(f.Left - dx, R.Left, R.Right), std::clamp(f.Top - dy, R.Top, R.Bottom),
                std::clamp(f.Right - dx, R.Left, R.Right),
                std::clamp(f.Bottom - dy, R.Top, R.Bottom));
      TCellData* cd = i == 0 && j == 0 ? paintCellData_.get() : nullptr;
      const bool onEdge[] = {j == 0, i == 0, j == cols - 1, i == rows - 1};
      TEndOffsets offsets;
      for (TCellSide side : kSides) {
        if (!onEdge[side]) continue;
        const TCellData& record = *paintCellData_;
        const bool line =
            Resolved(record, kLineAttr[side], kRecordLine[side], OwnLine(*cell, side));
        const bool frame =
            line && Resolved(record, kFrameAttr[side], kRecordFrame[side], cell->Frame(side));
        const int sideWidth = pen.Width();
        if (side == csTop && !frame &&
            DrawTopAcrossHiddenRows(*this, Canvas, R, f, row, col, cd, BlackWhite, offsets.Start[side], offsets.Finish[side])) {
          painterPen.Restore(pen);
          continue;
        }
        if (frame) {
          SetFramePen(pen, record, side, cell->FrameColor(side), cell->FrameStyle(side),
                      cell->FrameWidth(side), lineColor_, BlackWhite);
        } else if (!line) {
          pen.SetWidth(1);
          if (Selected || Focused)
            pen.SetColor(BackColor);
          else if (side == csLeft)
            pen.SetColor(col > 0 ? NeighbourColor(row, col - 1) : GetCellDrawColor(cell));
          else if (side == csTop)
            pen.SetColor(row > 0 ? NeighbourColor(row - 1, col) : GetCellDrawColor(cell));
          else
            pen.SetColor(Canvas->Brush().Color());
        }
        if (line && BlackWhite) pen.SetColor(clBlack);
        TPoint p1, p2;
        SideSegment(side, R, f, p1, p2);
        offsets.Start[side] = (this->*kStartOffset[side])(row, col, cd, nullptr);
        offsets.Finish[side] = (this->*kFinishOffset[side])(row, col, cd, nullptr);
        MoveEnds(side, p1, p2, offsets.Start[side], offsets.Finish[side]);
        LineTo(Canvas, p1, p2, side + 1);
        pen.SetColor(painterPen.Color);
        pen.SetStyle(painterPen.Style);
        pen.SetWidth(sideWidth);
      }
      const bool bottom = i == rows - 1, right = j == cols - 1;
      TouchUpCorners(Canvas, R, offsets, i == 0 && j == 0, i == 0 && right, bottom && right,
                     bottom && j == 0);
    }
  }
}

void TCustomQelGrid::RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int RowNo, int ColNo,
                                        bool BottomShown, bool TopShown, int, int, bool,
                                        bool BlackWhite, bool Selected, bool, TColor) {
  TPen& pen = Canvas->Pen();
  const TPenState painterPen(pen);
  if (IsRectEmpty(R)) return;
  const TCellData& record = *paintCellData_;
  const TColor brush = Canvas->Brush().Color();
  TCellData* cd = paintCellData_.get();
  TEndOffsets offsets;
  bool rightInNeighbourColour = false;
  // The colour of an existing neighbour's position, else the brush.
  const auto neighbour = [&](int row, int col, bool& painted) {
    painted = !ErrorRowCol(row, col);
    return painted ? NeighbourColor(row, col) : brush;
  };
  for (TCellSide side : kSides) {
    const bool line = Resolved(record, kLineAttr[side], kRecordLine[side], true);
    const bool frame = line && Resolved(record, kFrameAttr[side], kRecordFrame[side], false);
    if (side == csTop && !frame && TopShown &&
        DrawTopAcrossHiddenRows(*this, Canvas, R, R, RowNo, ColNo, cd, BlackWhite, offsets.Start[side], offsets.Finish[side])) {
      painterPen.Restore(pen);
      continue;
    }
    if (frame) {
      SetFramePen(pen, record, side, clBlack, psSolid, 1, lineColor_, BlackWhite);
    }
    bool painted = false;
    switch (side) {
      case csLeft:
        if (!line)
          pen.SetColor(!Selected && record.TestSet(cdBackColor) ? record.BackColor() : brush);
        break;
      case csTop:
        if (!line || !TopShown) pen.SetColor(brush);
        break;
      case csRight:
        if (!line) {
          pen.SetColor(Selected ? brush : neighbour(RowNo, ColNo + 1, painted));
          rightInNeighbourColour = painted;
        }
        break;
      case csBottom:
        if (!line) pen.SetColor(Selected ? brush : neighbour(RowNo + 1, ColNo, painted));
        if (line && !BottomShown) pen.SetColor(brush);
        break;
    }
    const bool hidden = (side == csTop && !TopShown) || (side == csBottom && !BottomShown);
    if (line && !hidden && BlackWhite) pen.SetColor(clBlack);
    TPoint p1, p2;
    SideSegment(side, R, R, p1, p2);
    offsets.Start[side] = (this->*kStartOffset[side])(RowNo, ColNo, cd, nullptr);
    offsets.Finish[side] = (this->*kFinishOffset[side])(RowNo, ColNo, cd, nullptr);
    MoveEnds(side, p1, p2, offsets.Start[side], offsets.Finish[side]);
    // The neighbour's colour on the right side already covers the bottom-right corner.
    if (side == csBottom && rightInNeighbourColour) --p2.X;
    LineTo(Canvas, p1, p2, side + 1);
    painterPen.Restore(pen);
  }
  TouchUpCorners(Canvas, R, offsets, true, true, true, true);
}

// ---------------------------------------------------------------------------------------------
// 3D neighbours

bool TCustomQelGrid::PrecedingCol3D(int RowNo, int ColNo) {
  if (ColNo == 0) return rowTitlePanel_ && rowTitlePanel_->Width() > 0;
  return Preceding3D(RowNo, ColNo - 1);
}

bool TCustomQelGrid::PrecedingRow3D(int RowNo, int ColNo) {
  if (RowNo == 0) return colTitlePanel_ && colTitlePanel_->Height() > 0;
  return Preceding3D(RowNo - 1, ColNo);
}

// Whether a position shows the 3D look: its cell's (the merge owner's), unless OnGetCellData
// says otherwise.
bool TCustomQelGrid::Preceding3D(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return false;
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  bool look = false;
  if (cell) {
    if (!cell->NeedDraw() && cell->MergeRow() >= 0) {
      if (const TCellInfo* owner = cellStore_.Get(cell->MergeRow() * cols_ + cell->MergeCol())) {
        cell = owner;
        Row = owner->Row();
        Col = owner->Col();
      }
    }
    look = cell->Ctl3D();
  }
  if (!OnGetCellDataEvent) return look;
  lookupCellData_->Init();
  OnGetCellDataEvent(this, Row, Col, lookupCellData_.get());
  return lookupCellData_->TestSet(cdCtl3D) ? lookupCellData_->Ctl3D() : look;
}

// ---------------------------------------------------------------------------------------------
// Frame reset

// The side setters carry a side over to the neighbour across it; writing the cell's lines
// that are off and frames that are on again gives new neighbours the same sides. The stored
// lines are read, not the ones grouping shows, so that a hidden line is not switched off.
void TCustomQelGrid::ResetCellFrame(TCellInfo* Cell) {
  if (!Cell) return;
  {
    ++updateCount_;
    struct Unlock {
      int& count;
      ~Unlock() { --count; }
    } unlock{updateCount_};
    for (TCellSide side : {csTop, csLeft, csBottom, csRight}) {
      if (Cell->Line(side)) continue;
      Cell->SetLine(side, true);
      Cell->SetLine(side, false);
    }
    for (TCellSide side : {csTop, csLeft, csRight}) {
      if (!Cell->Frame(side)) continue;
      Cell->SetFrame(side, false);
      Cell->SetFrame(side, true);
    }
  }
  if (Cell->Frame(csBottom)) {
    Cell->SetFrame(csBottom, false);
    Cell->SetFrame(csBottom, true);
  }
}

}  // namespace qel
