// TCustomQelGrid: client rectangles of cells, the rows and columns on screen, frozen rows and
// columns, the cell under a point, column letters and cell labels.
#include <algorithm>
#include <utility>

#include "foundation/QelUtils.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Letters and labels

WideString ColToText(int Col) {
  WideString text;
  for (int n = Col; n >= 0; n = n / 26 - 1) text.prepend(QChar(u'A' + n % 26));
  return text;
}

// Characters outside Latin-1 become '?', which no column name holds.
int TextToCol(const WideString& Text) { return ColTextToCol(Text.toLatin1()); }

WideString GetCellLabel(int Row, int Col) {
  if (Row < 0 || Col < 0) return {};
  return ColToText(Col) + QString::number(Row + 1);
}

TRect GetDrawRect(const TRect& Rect, int Width, int Height, TAlignment Align,
                  TVerAlignment VAlign) {
  int left = Rect.Left, top = Rect.Top;
  if (Align == taRightJustify) left = Rect.Right - Width;
  if (Align == taCenter) left = Rect.Left + std::max((Rect.Width() - Width) / 2, 0);
  if (VAlign == vtaBottom) top = Rect.Bottom - Height;
  if (VAlign == vtaCenter) top = Rect.Top + std::max((Rect.Height() - Height) / 2, 0);
  return TRect(left, top, left + Width, top + Height);
}

TRect GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Rect, TAlignment Align,
                  TVerAlignment VAlign, int Angle) {
  int width = 0, height = 0;
  // Lines end at CR LF, LF or CR; empty ones take no room, so each CR and LF may end one.
  // Every painted cell measures its text here: the pieces are found without building a list.
  for (qsizetype start = 0, end = 0; start < Text.size(); start = end + 1) {
    end = start;
    while (end < Text.size() && Text[end] != u'\r' && Text[end] != u'\n') ++end;
    if (end == start) continue;
    const QString line = Text.mid(start, end - start);
    int w = CanvasTextWidth(Canvas, line), h = CanvasTextHeight(Canvas, line);
    if (Angle % 360 != 0) {
      int offsetY = 0, offsetX = 0;
      GetRotatedFontWidthHeight(w, h, Angle, offsetY, offsetX);
    }
    width = std::max(width, w);
    height += h;
  }
  return GetDrawRect(Rect, width, height, Align, VAlign);
}

// ---------------------------------------------------------------------------------------------
// Rectangles

bool TCustomQelGrid::CheckFixRowCount() { return gridType_ != gtInvoice && fixRowCount_ > 0; }
bool TCustomQelGrid::CheckFixColCount() { return gridType_ != gtInvoice && fixColCount_ > 0; }

TRect TCustomQelGrid::GetCellRect(int Row, int Col) {
  int x = pageOriginX_, y = pageOriginY_;
  if (gridType_ != gtInvoice) {
    if (fixRowCount_ > 0 && Row <= fixRowCount_ - 1) y = Scaled(titleHeight_);
    if (fixColCount_ > 0 && Col <= fixColCount_ - 1) x = Scaled(titleWidth_);
  }
  return TRect(GetColsW(Col - 1) + leftMargin_ + x, GetRowsH(Row - 1) + topMargin_ + y,
               GetColsW(Col) + leftMargin_ + x, GetRowsH(Row) + topMargin_ + y);
}

TRect TCustomQelGrid::InternalCellRect(int Row, int Col) {
  return TRect(GetColsW(Col - 1) + leftMargin_ + pageOriginX_,
               GetRowsH(Row - 1) + topMargin_ + pageOriginY_,
               GetColsW(Col) + leftMargin_ + pageOriginX_, GetRowsH(Row) + topMargin_ + pageOriginY_);
}

// The rectangle of a position as the user sees it: a cell's own covers its merged area.
TRect TCustomQelGrid::PositionRect(int Row, int Col) {
  if (PeekCell(Row, Col)) {
    TRect r;
    cellStore_.Get(Row * cols_ + Col)->GetRect(r);
    return r;
  }
  return GetCellRect(Row, Col);
}

TRect TCustomQelGrid::RegionRect(int Row1, int Col1, int Row2, int Col2) {
  if (Row1 == -1 || Col1 == -1 || Row2 == -1 || Col2 == -1 || Row1 > Row2 || Col1 > Col2)
    return TRect(0, 0, 0, 0);
  const TRect a = PositionRect(Row1, Col1), b = PositionRect(Row2, Col2);
  return TRect(a.Left, a.Top, b.Right, b.Bottom);
}

TRect TCustomQelGrid::GetCellPrintRect(int Row, int Col) {
  const TPrintEdges& edges = PrintEdges();
  return TRect(edges.ColRight(Col - 1), edges.RowBottom(Row - 1),
               std::min(edges.ColRight(Col), edges.ColRight(cols_ - 1)),
               std::min(edges.RowBottom(Row), edges.RowBottom(rows_ - 1)));
}

TRect TCustomQelGrid::GetRectInClient(const TRect& Rect) {
  const TRect client = TWinControl::ClientRect();
  const TRect r(std::max(Rect.Left, 0), std::max(Rect.Top, 0),
                std::min(Rect.Right, client.Width()), std::min(Rect.Bottom, client.Height()));
  return r.Left < r.Right && r.Top < r.Bottom ? r : TRect(0, 0, 0, 0);
}

int TCustomQelGrid::GetLSpace() {
  if (gridType_ == gtInvoice) return leftSpace_;
  return GetColsW(fixColCount_ - 1) + leftSpace_;
}

int TCustomQelGrid::GetTSpace() {
  if (gridType_ == gtInvoice) return topSpace_;
  return GetRowsH(fixRowCount_ - 1) + topSpace_;
}

int TCustomQelGrid::GetLeftFixSpace() { return gridType_ == gtInvoice ? 0 : GetLSpace(); }
int TCustomQelGrid::GetTopFixSpace() { return gridType_ == gtInvoice ? 0 : GetTSpace(); }

// ---------------------------------------------------------------------------------------------
// Searching by coordinate. A coordinate on a boundary belongs to the row or column after it.

namespace {

// The row or column from Lo to Hi (Last the final one) whose span holds At, or -1; Span answers
// the start and end of a row's or column's cell along the search.
template <typename SpanOf>
int SearchLine(int Lo, int Hi, int At, int Last, SpanOf Span) {
  while (Lo <= Hi) {
    const int mid = (Lo + Hi) / 2;
    const auto [start, end] = Span(mid);
    if (start <= At) {
      if (end > At) return mid;
      if (end == At) return std::min(mid + 1, Last);
      Lo = mid + 1;
    } else {
      Hi = mid - 1;
    }
  }
  return -1;
}

}  // namespace

int TCustomQelGrid::SearchRow(int Lo, int Hi, int Y, int Col) {
  return SearchLine(Lo, Hi, Y, rows_ - 1, [&](int Row) {
    const TRect r = GetCellRect(Row, Col);
    return std::pair{r.Top, r.Bottom};
  });
}

int TCustomQelGrid::SearchCol(int Lo, int Hi, int X, int Row) {
  return SearchLine(Lo, Hi, X, cols_ - 1, [&](int Col) {
    const TRect r = GetCellRect(Row, Col);
    return std::pair{r.Left, r.Right};
  });
}

// ---------------------------------------------------------------------------------------------
// View regions

namespace {

// The first of the lines First .. Count - 1 (rows or columns) whose span [near, far] holds Edge
// (near < Edge <= far), else the last line. Behind the Frozen lines each line begins where the
// one before ends, so there the line is found by halving the range rather than by walking
// through every line of a long table.
template <typename Span>
int LineAtEdge(int First, int Count, int Frozen, int Edge, Span LineSpan) {
  const auto holdsEdge = [&](int Line) {
    const auto [nearSide, farSide] = LineSpan(Line);
    return nearSide < Edge && Edge <= farSide;
  };
  int line = First;
  for (; line < std::min(Frozen, Count); ++line)
    if (holdsEdge(line)) return line;
  // The first line of the rest whose far side reaches Edge.
  int low = line, high = std::max(line, Count);
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (LineSpan(middle).second < Edge)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < Count && holdsEdge(low)) return low;
  return std::max(Count - 1, 0);
}

}  // namespace

void TCustomQelGrid::FindLastVisible(int ClientWidth, int ClientHeight) {
  lastVisibleRow_ = LineAtEdge(firstVisibleRow_, rows_, fixRowCount_, ClientHeight, [this](int Row) {
    const TRect rect = GetCellRect(Row, 0);
    return std::pair(rect.Top, rect.Bottom);
  });
  lastVisibleCol_ = LineAtEdge(firstVisibleCol_, cols_, fixColCount_, ClientWidth, [this](int Col) {
    const TRect rect = GetCellRect(0, Col);
    return std::pair(rect.Left, rect.Right);
  });
}

void TCustomQelGrid::CalViewRegion() {
  const int oldRow = firstVisibleRow_, oldCol = firstVisibleCol_;
  const bool rowsFrozen = CheckFixRowCount(), colsFrozen = CheckFixColCount();
  firstVisibleRow_ = rowsFrozen ? fixRowCount_ : 0;
  firstVisibleCol_ = colsFrozen ? fixColCount_ : 0;
  const int xEdge = colsFrozen ? GetColsW(fixColCount_ - 1) + leftSpace_
                               : (gridType_ == gtInvoice ? 0 : leftSpace_);
  const int yEdge = rowsFrozen ? GetRowsH(fixRowCount_ - 1) + topSpace_
                               : (gridType_ == gtInvoice ? 0 : topSpace_);
  if (const int row = SearchRow(firstVisibleRow_, rows_ - 1, yEdge, 0); row >= 0)
    firstVisibleRow_ = row;
  if (const int col = SearchCol(firstVisibleCol_, cols_ - 1, xEdge, 0); col >= 0)
    firstVisibleCol_ = col;
  firstVisibleRow_ = std::max(0, std::min(firstVisibleRow_, rows_ - 1));
  firstVisibleCol_ = std::max(0, std::min(firstVisibleCol_, cols_ - 1));
  firstVisibleCol_ = GetFirstNoWidthCol(firstVisibleCol_);
  firstVisibleRow_ = GetFirstNoHeightRow(firstVisibleRow_);
  const TRect client = TWinControl::ClientRect();
  FindLastVisible(client.Width(), client.Height());
  CalFixViewRegion();
  if ((firstVisibleRow_ != oldRow || firstVisibleCol_ != oldCol) && OnLeftTopChange)
    OnLeftTopChange(this);
}

void TCustomQelGrid::CalFixViewRegion() {
  const bool rowsFrozen = CheckFixRowCount(), colsFrozen = CheckFixColCount();
  if (!rowsFrozen && !colsFrozen) return;
  firstFrozenRow_ = firstFrozenCol_ = lastFrozenRow_ = lastFrozenCol_ = 0;
  const TRect client = TWinControl::ClientRect();
  if (rowsFrozen) {
    const int last = std::min(fixRowCount_, rows_) - 1;
    lastFrozenRow_ = fixRowCount_ - 1;
    firstFrozenRow_ = std::max(0, std::min(SearchRow(0, last, 0, 0), last));
    for (int r = firstFrozenRow_; r <= last; ++r) {
      const TRect rect = GetCellRect(r, 0);
      if (rect.Top < client.Height() && client.Height() <= rect.Bottom) {
        lastFrozenRow_ = r;
        break;
      }
    }
  }
  if (colsFrozen) {
    const int last = std::min(fixColCount_, cols_) - 1;
    lastFrozenCol_ = fixColCount_ - 1;
    firstFrozenCol_ = std::max(0, std::min(SearchCol(0, last, 0, 0), last));
    for (int c = firstFrozenCol_; c <= last; ++c) {
      const TRect rect = GetCellRect(0, c);
      if (rect.Left < client.Width() && client.Width() <= rect.Right) {
        lastFrozenCol_ = c;
        break;
      }
    }
  }
}

TRect TCustomQelGrid::CalPrintViewRegion(int Width, int Height, int OffsetX, int OffsetY) {
  // The search runs on rectangles shifted by the offset: search at the offset instead.
  const TPageLayout layout(*this);
  int firstRow = std::max(0, SearchRow(0, rows_ - 1, OffsetY, 0));
  int firstCol = std::max(0, SearchCol(0, cols_ - 1, OffsetX, 0));
  firstRow = std::min(firstRow, std::max(rows_ - 1, 0));
  firstCol = std::min(firstCol, std::max(cols_ - 1, 0));
  int lastRow = std::max(rows_ - 1, 0), lastCol = std::max(cols_ - 1, 0);
  for (int r = firstRow; r < rows_; ++r) {
    const TRect rect = GetCellRect(r, 0);
    if (rect.Top - OffsetY < Height && Height <= rect.Bottom - OffsetY) {
      lastRow = r;
      break;
    }
  }
  for (int c = firstCol; c < cols_; ++c) {
    const TRect rect = GetCellRect(0, c);
    if (rect.Left - OffsetX < Width && Width <= rect.Right - OffsetX) {
      lastCol = c;
      break;
    }
  }
  return TRect(firstRow, firstCol, lastRow, lastCol);
}

void TCustomQelGrid::SetFixRowCount(int Value) {
  if (Value < 0 || Value == fixRowCount_) return;
  HideCustomCopyPanel();
  fixRowCount_ = Value;
  if (gridType_ == gtInvoice) return;
  ResetPageOrigin();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

void TCustomQelGrid::SetFixColCount(int Value) {
  if (Value < 0 || Value == fixColCount_) return;
  HideCustomCopyPanel();
  fixColCount_ = Value;
  if (gridType_ == gtInvoice) return;
  ResetPageOrigin();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

// ---------------------------------------------------------------------------------------------
// Hidden neighbours. A row has height when its BaseHeight is not 0.

namespace {

template <typename Shown>
int RunStart(int Index, Shown shown) {
  int i = Index;
  while (i - 1 >= 0 && !shown(i - 1)) --i;
  return i;
}

template <typename Shown>
int RunEnd(int Index, int Count, Shown shown) {
  int i = Index;
  while (i + 1 < Count && !shown(i + 1)) ++i;
  return i;
}

}  // namespace

int TCustomQelGrid::GetFirstNoHeightRow(int Row) {
  return RunStart(Row, [this](int r) {
    const TRowRecord rec = rowRecords_.Get(r);
    return rec.BaseHeight != 0 && rec.Visible;
  });
}

int TCustomQelGrid::GetFirstNoWidthCol(int Col) {
  return RunStart(Col, [this](int c) { return Columns(c)->BaseWidth() != 0 && Columns(c)->Visible(); });
}

int TCustomQelGrid::GetLastNoHeightRow(int Row) {
  return RunEnd(Row, rows_, [this](int r) {
    const TRowRecord rec = rowRecords_.Get(r);
    return rec.BaseHeight != 0 && rec.Visible;
  });
}

int TCustomQelGrid::GetLastNoWidthCol(int Col) {
  return RunEnd(Col, cols_, [this](int c) { return Columns(c)->BaseWidth() != 0 && Columns(c)->Visible(); });
}

int TCustomQelGrid::GetNextVisibleRow(int Row) {
  for (int r = std::max(Row, 0); r < rows_; ++r)
    if (rowRecords_.Height(r) > 0) return r;
  return Row;
}

int TCustomQelGrid::GetNextVisibleCol(int Col) {
  for (int c = std::max(Col, 0); c < cols_; ++c)
    if (Columns(c)->Width() > 0) return c;
  return Col;
}

int TCustomQelGrid::GetPriorVisibleRow(int Row) {
  if (Row <= 0 || Row >= rows_ || rowRecords_.Get(Row).Visible) return Row;
  for (int r = Row - 1; r >= 0; --r)
    if (rowRecords_.Get(r).Visible) return r;
  return Row;
}

int TCustomQelGrid::GetPriorVisibleCol(int Col) {
  if (Col <= 0 || Col >= cols_ || Columns(Col)->Visible()) return Col;
  for (int c = Col - 1; c >= 0; --c)
    if (Columns(c)->Visible()) return c;
  return Col;
}

// ---------------------------------------------------------------------------------------------
// Hit testing

// Clamps P onto the table and finds the position under it; false when none.
bool TCustomQelGrid::FindCell(TPoint P, int& Row, int& Col, bool) {
  Row = Col = -1;
  if (cellStore_.Count() == 0 || rows_ < 1 || cols_ < 1) return false;
  const TRect first = PositionRect(0, 0);
  P.X = std::max(P.X, first.Left);
  P.Y = std::max(P.Y, first.Top);
  if (P.X >= first.Left && P.X < first.Right && P.Y >= first.Top && P.Y < first.Bottom) {
    Row = Col = 0;
    return true;
  }
  Row = LineAt(P.Y, false);
  Col = LineAt(P.X, true);
  if (Row < 0 || Col < 0) {
    Row = Col = -1;
    return false;
  }
  return true;
}

// The row (column) at a client y (x), found along that axis alone: the frozen lines first, as
// they lie over the scrolled ones; a coordinate before the first or on or past the far edge of
// the last line belongs to that line. -1 for an empty table or a coordinate in no line.
int TCustomQelGrid::LineAt(int Pos, bool Columns) {
  if (cellStore_.Count() == 0 || rows_ < 1 || cols_ < 1) return -1;
  const TRect first = GetCellRect(0, 0), last = GetCellRect(rows_ - 1, cols_ - 1);
  Pos = std::max(Pos, Columns ? first.Left : first.Top);
  Pos = std::min(Pos, (Columns ? last.Right : last.Bottom) - 1);
  int line = -1;
  if (Columns) {
    if (CheckFixColCount()) line = SearchCol(0, std::min(fixColCount_, cols_) - 1, Pos, 0);
    if (line < 0) line = SearchCol(0, cols_ - 1, Pos, 0);
  } else {
    if (CheckFixRowCount()) line = SearchRow(0, std::min(fixRowCount_, rows_) - 1, Pos, 0);
    if (line < 0) line = SearchRow(0, rows_ - 1, Pos, 0);
  }
  return line;
}

TCellInfo* TCustomQelGrid::CellFromPoint(const TPoint& P) {
  int row = -1, col = -1;
  if (!FindCell(P, row, col, true)) return nullptr;
  TCellInfo* cell = Cells(row, col);
  if (cell->MergeRow() >= 0 && cell->MergeCol() >= 0 &&
      (cell->MergeRow() != row || cell->MergeCol() != col))
    return Cells(cell->MergeRow(), cell->MergeCol());
  return cell;
}

TCellInfo* TCustomQelGrid::InternalCellFromPoint(const TPoint& P, int& Row, int& Col) {
  if (!FindCell(P, Row, Col, false)) return nullptr;
  if (!PeekCell(Row, Col)) return nullptr;
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (cell->MergeRow() >= 0 && cell->MergeCol() >= 0 &&
      (cell->MergeRow() != Row || cell->MergeCol() != Col)) {
    Row = cell->MergeRow();
    Col = cell->MergeCol();
    return Cells(Row, Col);
  }
  return cell;
}

void TCustomQelGrid::RealCellFromPoint(const TPoint& P, int& Row, int& Col) {
  FindCell(P, Row, Col, false);
}

// The top (left) edge of the topmost (leftmost) merged area on screen that reaches the row.
int TCustomQelGrid::GetMinRowsH(int Row) {
  int m = Row;
  const auto visit = [&](int col) {
    if (!PeekCell(Row, col)) return;
    const TCellInfo* cell = cellStore_.Get(Row * cols_ + col);
    if (cell->MergeRow() >= 0 && cell->MergeRow() < m) m = cell->MergeRow();
  };
  if (CheckFixColCount())
    for (int c = firstFrozenCol_; c <= std::min(lastFrozenCol_, cols_ - 1); ++c) visit(c);
  for (int c = firstVisibleCol_; c <= std::min(lastVisibleCol_, cols_ - 1); ++c) visit(c);
  return GetRowsH(m - 1);
}

int TCustomQelGrid::GetMinColsW(int Col) {
  int m = Col;
  const auto visit = [&](int row) {
    if (!PeekCell(row, Col)) return;
    const TCellInfo* cell = cellStore_.Get(row * cols_ + Col);
    if (cell->MergeCol() >= 0 && cell->MergeCol() < m) m = cell->MergeCol();
  };
  if (CheckFixRowCount())
    for (int r = firstFrozenRow_; r <= std::min(lastFrozenRow_, rows_ - 1); ++r) visit(r);
  for (int r = firstVisibleRow_; r <= std::min(lastVisibleRow_, rows_ - 1); ++r) visit(r);
  return GetColsW(m - 1);
}

}  // namespace qel
