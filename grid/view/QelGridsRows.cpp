// TCustomQelGrid: growing and shrinking a filled table. Appending, inserting and deleting rows
// and columns keep the cell store, the row records, the column objects and the merge registry
// in step; cells keep their contents, formats and names, the focus stays on its cell, and the
// formula neighbour rewrites the references. Rows and columns share one body (TGridAxis).
#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/view/GridAxis.h"
#include "grid/view/QelGrids.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/WinApi.h"

namespace qel {
// ---------------------------------------------------------------------------------------------
// Appending and inserting

void TCustomQelGrid::AppendRow(int Count, bool CopyFormat) {
  if (Count < 1 || !StartGrowing(RowAxis, Count)) return;
  const int n = rows_;
  const TRowRecord record = AppendedRow(rowRecords_.Get(n - 1));
  AppendLines(RowAxis, Count, CopyFormat, [&] {
    rowRecords_.Insert(n, Count, record);
    CalTotalWH(1, n);
  });
}

void TCustomQelGrid::AppendCol(int Count, bool CopyFormat) {
  if (Count < 1 || !StartGrowing(ColAxis, Count)) return;
  const int n = cols_;
  const int width = TemplateWidth(n - 1);
  AppendLines(ColAxis, Count, CopyFormat, [&] { InsertColumnObjects(n, Count, width); });
}

void TCustomQelGrid::InsertRow(int Row, int Count, bool CopyFormat) {
  if (Count < 1 || RefusedOnGroupedGrid(QStringLiteral("Can not insert row on a grouped grid")) ||
      !StartGrowing(RowAxis, Count))
    return;
  Row = std::clamp(Row, 0, rows_ - 1);
  int height = rowRecords_.Get(std::max(Row - 1, 0)).BaseHeight;
  if (height < 2) height = defaultRowHeight_;
  InsertLines(RowAxis, Row, Count, CopyFormat, [&] {
    rowRecords_.Insert(Row, Count, NewRow(height));
    CalTotalWH(1, Row);
  });
}

void TCustomQelGrid::OpenBlankRows(int Row, int Count) {
  if (Count < 1) return;
  CheckTableShape(qint64(rows_) + Count, cols_);
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  ClearSelection();
  Row = std::clamp(Row, 0, rows_);
  OpenLines(RowAxis, Row, Count);
  rowRecords_.Insert(Row, Count, NewRow(defaultRowHeight_));
  CalTotalWH(1, Row);
  RelayOut(RowAxis);
  TableChanged();
}

void TCustomQelGrid::InsertCol(int Col, int Count) {
  if (Count < 1 ||
      RefusedOnGroupedGrid(QStringLiteral("Can not insert column on a grouped grid")) ||
      !StartGrowing(ColAxis, Count))
    return;
  Col = std::clamp(Col, 0, cols_ - 1);
  const int width = TemplateWidth(std::max(Col - 1, 0));
  InsertLines(ColAxis, Col, Count, true, [&] { InsertColumnObjects(Col, Count, width); });
}

// The first steps of every append and insert. An empty table gets its lines of the default size
// at once (false); a table that would grow too large is refused before anything changes.
bool TCustomQelGrid::StartGrowing(const TGridAxis& Axis, int Count) {
  HideCustomCopyPanel();
  if (!Axis.Columns && Side().BoundToRecords()) NumberRowMap();
  ClearSelection();
  if (LineCount(Axis) == 0) {
    RebuildEmptyLines(Axis, Count);
    return false;
  }
  CheckTableShape(qint64(rows_) + (Axis.Columns ? 0 : Count), qint64(cols_) + (Axis.Columns ? Count : 0));
  return true;
}

// The common steps of AppendRow and AppendCol; AddLines builds the row records or column
// objects of the new lines. An open editor stays open.
void TCustomQelGrid::AppendLines(const TGridAxis& Axis, int Count, bool CopyFormat,
                                 const std::function<void()>& AddLines) {
  const int n = LineCount(Axis);
  if (GetRealRow() >= 0) RestoreFocus();
  OpenLines(Axis, n, Count);
  AddLines();
  RelayOut(Axis);
  FormatNewLines(Axis, n, Count, n - 1, CopyFormat);
  RepaintFromLine(Axis, n - 1);
  UpdateControlPos();
}

// The common steps of InsertRow and InsertCol once Line lies inside the table; AddLines builds
// the row records or column objects of the new lines.
void TCustomQelGrid::InsertLines(const TGridAxis& Axis, int Line, int Count, bool CopyFormat,
                                 const std::function<void()>& AddLines) {
  if (editing_) HideEditor();
  if (GetRealRow() >= 0) RestoreFocus();
  OpenLines(Axis, Line, Count);
  AddLines();
  IncUpdateCount();
  // Copying formats widens the areas the new lines fall into; without it they widen here, so
  // that the cells pushed on stay inside their area.
  if (!CopyFormat) WidenMergesAcross(Axis, Line, Count);
  CalMergeCellAround(Axis, Line);
  RelayOut(Axis);
  // The formats come from the line before the new ones (at 0, from the line after the first
  // new one); the frames to re-apply are those of the line next to them.
  const int formatLine = Line == 0 ? 1 : Line - 1;
  const int frameLine = Line == 0 ? Line + Count : Line - 1;
  FormatNewLines(Axis, Line, Count, CopyFormat ? formatLine : frameLine, CopyFormat);
  UpdateTitlePanelSize();
  CalViewRegion();
  GetPages();
  LowerUpdateCount();
  // Rewritten once the table stands, so that a recalculation it asks for is not held back.
  ResetFormula(Line, Count, Axis.Columns ? fsColsInserted : fsRowsInserted, false, true);
  TableChanged();
  RepaintFromLine(Axis, Line);
  UpdateControlPos();
  ReopenEditor();
}

// ---------------------------------------------------------------------------------------------
// Deleting

void TCustomQelGrid::DeleteRow(int Row) {
  if (ErrorRow(Row) || RefusedOnGroupedGrid(QStringLiteral("Can not delete row on a grouped grid")))
    return;
  HideCustomCopyPanel();
  if (Side().BoundToRecords() && !ReleaseBoundRow(Row)) return;
  RemoveLine(RowAxis, Row);
}

void TCustomQelGrid::DeleteCol(int Col) {
  if (ErrorCol(Col) ||
      RefusedOnGroupedGrid(QStringLiteral("Can not delete column on a grouped grid")))
    return;
  HideCustomCopyPanel();
  RemoveLine(ColAxis, Col);
}

void TCustomQelGrid::DeleteItem(int Index) {
  if (Index < 0 || Index >= cellStore_.Count()) return;
  DeleteItem2(Index);
  cellStore_.RemoveRange(Index, 1);
}

void TCustomQelGrid::DeleteItem2(int Index) {
  TCellInfo* cell = cellStore_.Get(Index);
  if (!cell) return;
  cellStore_.Put(Index, nullptr);
  delete cell;
}

// A bound grid keeps the body rows that show records; a title or footer row may go, and the
// title or footer count shrinks with it.
bool TCustomQelGrid::ReleaseBoundRow(int Row) {
  const int bodyEnd = rows_ - footerRows_ - 1;
  if (Row >= titleRows_ && Row <= bodyEnd)
    return rowMapped_ && rowRecords_.Get(Row).RecNo <= 0;
  if (Row > bodyEnd)
    --footerRows_;
  else
    --titleRows_;
  return true;
}

void TCustomQelGrid::RemoveLine(const TGridAxis& Axis, int Line) {
  if (editing_) HideEditor();
  ClearSelection();
  if (LineCount(Axis) <= 1) {
    if (Axis.Columns)
      ClearCol();
    else
      ClearRow();
    return;
  }
  if (GetRealRow() >= 0) RestoreFocus();
  cellStore_.MakeDeferredCells(Axis.Columns ? 0 : Line * cols_);
  SplitMergesForRemoval(Axis, Line, 1);
  ShiftCellLines(Axis, Line + 1, -1);
  FreeLineCells(Axis, Line);
  const int bar = Axis.Columns ? SB_HORZ : SB_VERT;
  const int position = Position(bar);
  if (Axis.Columns) {
    delete Columns(Line);
    columnList_.Delete(Line);
    --cols_;
  } else {
    rowRecords_.Erase(Line);
    --rows_;
  }
  CalTotalWH(Axis.Columns ? 2 : 1, Line);
  const bool focusMoved = FollowFocusAfterRemoval(Axis, Line);
  IncUpdateCount();
  CalMergeCellAround(Axis, Line);
  RelayOut(Axis);
  const bool scrolled = Position(bar) != position;
  CalViewRegion();
  GetPages();
  LowerUpdateCount();
  ResetFormula(Line, 1, Axis.Columns ? fsColsDeleted : fsRowsDeleted, false, true);
  TableChanged();
  UpdateTitlePanelSize();
  if (focusMoved) AfterFocusFollowed();
  if (scrolled) {
    Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
    Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
  } else {
    RepaintFromLine(Axis, Line);
  }
  UpdateControlPos();
  ReopenEditor();
}

// Frees the cells of one line and removes its slots from the store. The merged areas filed
// after it move back once the owners on it have left the index with their cells.
void TCustomQelGrid::FreeLineCells(const TGridAxis& Axis, int Line) {
  const int across = Axis.Columns ? rows_ : cols_;
  for (int a = across - 1; a >= 0; --a)
    DeleteItem2(Axis.Row(Line, a) * cols_ + Axis.Col(Line, a));
  if (Axis.Columns)
    cellStore_.RemoveColumn(cols_, Line);
  else
    cellStore_.RemoveRange(Line * cols_, cols_);
  mergeIndex_.Shift(Axis.Columns, Line + 1, -1);
}

// The focus line after Line was deleted: a focus after it moves back with its cell, a focus on
// the deleted last line goes to the new last line, a focus on the deleted first line is gone.
// True when the focus cell is to be entered again.
bool TCustomQelGrid::FollowFocusAfterRemoval(const TGridAxis& Axis, int Line) {
  int& focus = Axis.Columns ? focusCol_ : focusRow_;
  const int old = focus;
  const int count = LineCount(Axis);
  if (old > Line || (Line == 0 && old == 0))
    focus = old - 1;
  else if (old == Line && Line == count)
    focus = count - 1;
  PlaceFocus(focusRow_, focusCol_);
  if (Axis.Columns) return focus != old || old == Line;
  if (Line == 0) return old > 0;
  if (Line == count) return old == Line;
  return true;
}

void TCustomQelGrid::AfterFocusFollowed() {
  Side().SelectRow();
  if (GetRealRow() < 0 || GetRealCol() < 0) return;
  FireAfterEnterCell();
  Side().ShowBlob();
}

void TCustomQelGrid::FireAfterEnterCell() {
  FireGridEvent(OnAfterEnterCell, WM_QEL_AFTERENTERCELL, focusRow_, focusCol_);
}

// ---------------------------------------------------------------------------------------------
// Shared steps

int TCustomQelGrid::LineCount(const TGridAxis& Axis) const { return Axis.Columns ? cols_ : rows_; }

bool TCustomQelGrid::RefusedOnGroupedGrid(const QString& Text) {
  if (!Side().Grouped()) return false;
  MessageBox(Text, LoadResString(SErrorCaption), MB_ICONINFORMATION);
  return true;
}

// The body rows of a bound grid are numbered by the records they show, once.
void TCustomQelGrid::NumberRowMap() {
  if (!rowMapped_) {
    for (int r = titleRows_; r <= rows_ - footerRows_ - 1; ++r)
      rowRecords_.Hold(r).RecNo = r - titleRows_ + 1;
  }
  rowMapped_ = true;
}

// An appended row looks like the last row: its height, but no record, no group and no measured
// height. A last row too low to see gives the default height instead.
TRowRecord TCustomQelGrid::AppendedRow(const TRowRecord& Last) const {
  if (Last.Height < 2) return NewRow(defaultRowHeight_);
  TRowRecord record = NewRow(Last.BaseHeight);
  record.Height = Last.Height;
  record.PhyHeight = Last.PhyHeight;
  record.SavedPhyHeight = Last.SavedPhyHeight;
  return record;
}

int TCustomQelGrid::TemplateWidth(int Col) {
  const int width = GetColWidth(Col);
  return width < 2 ? defaultColWidth_ : width;
}

// An empty table gets Count lines of the default size; every cell goes.
void TCustomQelGrid::RebuildEmptyLines(const TGridAxis& Axis, int Count) {
  CheckTableShape(Axis.Columns ? rows_ : Count, Axis.Columns ? Count : cols_);
  ClearItem();
  if (Axis.Columns) {
    cols_ = Count;
    ClearColumnObj();
    InsertColumnObjects(0, Count, defaultColWidth_);
  } else {
    rows_ = Count;
    rowRecords_.Assign(Count, NewRow(defaultRowHeight_));
    CalTotalWH(1, 0);
  }
  SizeCellStore();
  RelayOut(Axis);
  Invalidate();
  UpdateControlPos();
}

void TCustomQelGrid::InsertColumnObjects(int Col, int Count, int Width) {
  for (int i = 0; i < Count; ++i) columnList_.Insert(Col + i, NewColumn(Col + i, Width).release());
  CalTotalWH(2, Col);
}

// Count empty lines before Line: the cells from Line on, their store slots and the focus move
// on by Count. The caller adds the row records or column objects.
void TCustomQelGrid::OpenLines(const TGridAxis& Axis, int Line, int Count) {
  // Cells made when first read are made before their lines move.
  cellStore_.MakeDeferredCells(Axis.Columns ? 0 : Line * cols_);
  ShiftCellLines(Axis, Line, Count);
  if (Axis.Columns) {
    cellStore_.InsertColumns(cols_, Line, Count);
    cols_ += Count;
  } else {
    cellStore_.InsertEmpty(Line * cols_, Count * cols_);
    rows_ += Count;
  }
  mergeIndex_.Shift(Axis.Columns, Line, Count);
  int& focus = Axis.Columns ? focusCol_ : focusRow_;
  if (focusRow_ < 0 || focusCol_ < 0) return;
  if (focus >= Line) focus += Count;
  PlaceFocus(focusRow_, focusCol_);
}

// Every cell at line First or after moves by Delta lines; so do the owners that covered cells
// name, since an owner moves with the cells it covers. Only the cells' own positions change:
// the caller moves the store's slots and the merged areas filed by position.
void TCustomQelGrid::ShiftCellLines(const TGridAxis& Axis, int First, int Delta) {
  // Straight over the store's array: most slots of a large table are empty, and this runs
  // over half the table on every insert or delete.
  void** items = cellStore_.List(Axis.Columns ? 0 : First * cols_);
  for (int i = Axis.Columns ? 0 : First * cols_; i < cellStore_.Count(); ++i) {
    auto* cell = static_cast<TCellInfo*>(items[i]);
    if (!cell) continue;
    if (Axis.Line(cell) >= First) Axis.SetLine(cell, Axis.Line(cell) + Delta);
    if (TCellRec* rec = cell->Rec(); rec && Axis.MergeField(*rec) >= First)
      Axis.MergeField(*rec) += Delta;
  }
}

// Areas that the Count new lines at Line cut in two take them in.
void TCustomQelGrid::WidenMergesAcross(const TGridAxis& Axis, int Line, int Count) {
  for (int i = 0; i < mergeList_.Count(); ++i) {
    TCellInfo* owner = MergeCellAt(i);
    const int start = Axis.Line(owner), span = Axis.Span(owner);
    if (start >= Line || Line > start + span - 1) continue;
    Axis.SpanField(*owner->Rec()) = span + Count;
    MergeAreaChanged(owner);
  }
}

// With CopyFormat each new line takes the formats of line Template; without, the frames of
// line Template are written again so that they reach the new neighbours.
void TCustomQelGrid::FormatNewLines(const TGridAxis& Axis, int First, int Count, int Template,
                                    bool CopyFormat) {
  if (!CopyFormat) {
    const int across = Axis.Columns ? rows_ : cols_;
    for (int a = 0; a < across; ++a) ResetCellFrame(PeekOn(Axis, Template, a));
    return;
  }
  IncUpdateCount();
  for (int line = First; line < First + Count; ++line) {
    CopyFormatInto(Axis, line, Template);
    if (Axis.Columns) UpdateTitlePanelSize();
  }
  DecUpdateCount();
}

// One new line takes the formats of line Template, cell by cell. A new cell inside a merged
// area widens that area by one line, once per area.
void TCustomQelGrid::CopyFormatInto(const TGridAxis& Axis, int Line, int Template) {
  std::vector<TCellInfo*> widened;
  const int across = Axis.Columns ? rows_ : cols_;
  for (int a = 0; a < across; ++a) {
    TCellInfo* source = PeekOn(Axis, Template, a);
    if (!source) continue;
    TCellInfo* cell = CellOn(Axis, Line, a);
    if (!cell->NeedDraw()) {
      TCellInfo* owner = PeekOn(RowAxis, cell->MergeRow(), cell->MergeCol());
      if (owner && !owner->Added() && Axis.Span(owner) > 1) {
        owner->SetAdded(true);
        Axis.SetSpan(owner, Axis.Span(owner) + 1);
        widened.push_back(owner);
      }
    } else {
      Axis.SetCrossSpan(cell, Axis.CrossSpan(source));
    }
    cell->InternalAssign(source);
    cell->SetText(WideString());
    ResetCellFrame(source);
  }
  for (TCellInfo* owner : widened) owner->SetAdded(false);
}

void TCustomQelGrid::RelayOut(const TGridAxis& Axis) {
  if (Axis.Columns) {
    UpdatePageWidth();
    UpdateTitlePanelSize();
    return;
  }
  UpdatePageHeight();
  UpdateTitlePanelSize();
  CalViewRegion();
  GetPages();
}

// Repaints the page from line Line on (from the first line of the areas reaching into the line
// before it), and the titles beside it.
void TCustomQelGrid::RepaintFromLine(const TGridAxis& Axis, int Line) {
  const TRect client = ClientRect();
  TRect band(0, 0, client.Right, client.Bottom);
  if (Axis.Columns) {
    band.Left = GetMinColsW(Line - 1) + leftMargin_ + pageOriginX_;
  } else {
    band.Top = GetMinRowsH(Line - 1) + topMargin_ + pageOriginY_;
    band.Right -= GetShadowWidth();
  }
  UpdatePanelRect(Axis.Columns ? 2 : 1, band);
  if (updateCount_ != 0 || !Visible()) return;
  SetRedraw(true);
  InvalidateRect(band, false);
}

void TCustomQelGrid::ReopenEditor() {
  if (!(options_ & GridOptionBit(qgoAlwaysShowEditor))) return;
  if (GetRealRow() < 0 || GetRealCol() < 0 || Side().GetCellReadOnly(focusRow_, focusCol_)) return;
  RestoreFocus();
  Side().ShowEditor();
}

}  // namespace qel
