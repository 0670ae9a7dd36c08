// The rows of a grouped grid: expanding and collapsing groups, the node-end marks that tell
// painting where a group's last visible row is, and the questions painting, editing and
// printing ask about group rows.
#include "grid/model/CellInfo.h"
#include "grid/view/GridAxis.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Graphics.h"
#include "platform/services/Resources.h"
#include "platform/windows/WinApi.h"

namespace qel {

bool TCustomQelGrid::Expanded(int Row) {
  return Row >= 0 && Row < rows_ && (rowRecords_.Get(Row).GroupFlags & 1);
}

void TCustomQelGrid::SetRowState(int Row, bool Value) {
  if (Row < 0 || Row >= rows_) return;
  int& flags = rowRecords_.Hold(Row).GroupFlags;
  flags = Value ? flags | 1 : flags & ~1;
}

int TCustomQelGrid::RowType(int Row, int& Flags, int& GroupIndex) {
  Flags = 0;
  GroupIndex = -1;
  if (Row < 0 || Row >= rows_) return 0;
  const TRowRecord record = rowRecords_.Get(Row);
  if (record.Kind == 1) Flags = record.GroupFlags;
  if (Grouped() && record.GroupLevel >= 1) GroupIndex = record.GroupLevel - 1;
  return record.Kind;
}

bool TCustomQelGrid::CellIsReadOnly(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return false;
  const int kind = rowRecords_.Get(Row).Kind;
  if (kind >= 1 && kind <= 3) return true;
  return Grouped() && Columns(Col)->GroupIndex() >= 0 && Row >= GroupFirstRow() &&
         Row <= GroupLastRow();
}

bool TCustomQelGrid::CanShowHidden() {
  if (Grouped()) return false;
  for (int col = 0; col < cols_; ++col)
    if (Columns(col)->FilterType() != ftAll) return false;
  return true;
}

void TCustomQelGrid::HideGroupRow(int Row) {
  rowRecords_.Update(Row, [](TRowRecord& Record) {
    Record.Height = 0;
    Record.PhyHeight = 0;
    Record.Visible = false;
  });
}

void TCustomQelGrid::ShowGroupRow(int Row) {
  rowRecords_.Update(Row, [this](TRowRecord& Record) {
    Record.Height = Scaled(Record.BaseHeight);
    Record.PhyHeight = Record.SavedPhyHeight;
    Record.Visible = true;
  });
}

// The header's picture: "GroupExpand" while its group is expanded, else "GroupClose".
void TCustomQelGrid::SetGroupPicture(int Row, bool Expand) {
  TCellInfo* cell = Cells(Row, rowRecords_.Get(Row).GroupLevel - 1);
  if (!cell) return;
  TBitmap bitmap;
  LoadBitmapResource(Expand ? QStringLiteral("GroupExpand") : QStringLiteral("GroupClose"), bitmap);
  TPicture picture;
  picture.Assign(&bitmap);
  cell->SetGraphic(&picture);
}

// The last row of the group whose header is Header: its footer, else the row before the next
// header or footer of the same or an outer level, or before the grand total.
int TCustomQelGrid::GroupNodeLast(int Header) const {
  const int level = rowRecords_.Get(Header).GroupLevel;
  const int end = std::min(groupEndRow_, rows_ - 1);
  int row = Header + 1;
  for (; row <= end; ++row) {
    const TRowRecord record = rowRecords_.Get(row);
    if (record.Kind == 2 && record.GroupLevel == level) return row;
    if (record.Kind == 3 || (record.Kind == 1 && record.GroupLevel <= level) ||
        (record.Kind == 2 && record.GroupLevel < level))
      break;
  }
  return row - 1;
}

// The level-1 header whose group holds Row.
int TCustomQelGrid::OuterGroupHeader(int Row) const {
  for (int row = Row; row >= groupBeginRow_ && row >= 0; --row) {
    const TRowRecord record = rowRecords_.Get(row);
    if (record.Kind == 1 && record.GroupLevel == 1) return row;
  }
  return -1;
}

// Writes the header's level into the node-end mark of its footer, or of the group's last row
// that shows; nested groups first, so that where groups end together the outer level stands.
void TCustomQelGrid::SetExpandNode(int Header) {
  const int level = rowRecords_.Get(Header).GroupLevel;
  const int last = GroupNodeLast(Header);
  int end = -1;
  for (int row = Header + 1; row <= last; ++row) {
    if (IsGroupHeader(row)) SetExpandNode(row);
    if (rowRecords_.Height(row) > 0) end = row;
  }
  const TRowRecord lastRecord = rowRecords_.Get(last);
  if (last > Header && lastRecord.Kind == 2 && lastRecord.GroupLevel == level) end = last;
  if (end >= 0) rowRecords_.Hold(end).CloseLevel = level;
}

void TCustomQelGrid::MarkNodeEnds(int OuterHeader) {
  if (OuterHeader < 0) return;
  const int last = GroupNodeLast(OuterHeader);
  for (int row = OuterHeader; row <= last; ++row) rowRecords_.Hold(row).CloseLevel = 0;
  SetExpandNode(OuterHeader);
}

// Shows the rows of an expanded header's group: its data rows and footer, nested headers, and
// the rows of the nested groups that are expanded. Answers the group's last row.
int TCustomQelGrid::InternalExpandNode(int Header) {
  const int last = GroupNodeLast(Header);
  for (int row = Header + 1; row <= last; ++row) {
    ShowGroupRow(row);
    if (IsGroupHeader(row)) row = Expanded(row) ? InternalExpandNode(row) : GroupNodeLast(row);
  }
  return last;
}

void TCustomQelGrid::CloseNode(int Row) {
  if (Grouped() && IsGroupHeader(Row) && Expanded(Row)) SetNodeExpanded(Row, false);
}

void TCustomQelGrid::ExpandNode(int Row) {
  if (Grouped() && IsGroupHeader(Row) && !Expanded(Row)) SetNodeExpanded(Row, true);
}

void TCustomQelGrid::SetNodeExpanded(int Row, bool Expand) {
  TUpdateLock lock(*this);
  SetRowState(Row, Expand);
  if (Expand) {
    ShowGroupRow(Row);
    InternalExpandNode(Row);
  } else {
    const int last = GroupNodeLast(Row);
    for (int row = Row + 1; row <= last; ++row) HideGroupRow(row);
  }
  MarkNodeEnds(OuterGroupHeader(Row));
  SetGroupPicture(Row, Expand);
  CalHeight(Row);
  lock.End();
}

void TCustomQelGrid::CloseAllNode() {
  if (!Grouped()) return;
  TUpdateLock lock(*this);
  const int last = std::min(groupEndRow_, rows_ - 1);
  for (int row = groupBeginRow_; row <= last; ++row) {
    TRowRecord& record = rowRecords_.Hold(row);
    record.CloseLevel = 0;
    if (record.Kind == 1 && record.GroupLevel == 1)
      ShowGroupRow(row);
    else
      HideGroupRow(row);
    if (record.Kind != 1) continue;
    SetRowState(row, false);
    SetGroupPicture(row, false);
  }
  CalHeight(groupBeginRow_);
  lock.End();
}

void TCustomQelGrid::ExpandAllNode() {
  if (!Grouped()) return;
  TUpdateLock lock(*this);
  const int last = std::min(groupEndRow_, rows_ - 1);
  for (int row = groupBeginRow_; row <= last; ++row) {
    ShowGroupRow(row);
    if (!IsGroupHeader(row)) continue;
    SetRowState(row, true);
    SetGroupPicture(row, true);
  }
  for (int row = groupBeginRow_; row <= last; ++row)
    if (IsGroupHeader(row) && rowRecords_.Get(row).GroupLevel == 1)
      MarkNodeEnds(row);
  CalHeight(groupBeginRow_);
  lock.End();
}

void TCustomQelGrid::ClickGroupHeader() { ToggleGroup(focusRow_); }

void TCustomQelGrid::ToggleGroup(int Row) {
  if (!IsGroupHeader(Row)) return;
  if (Expanded(Row))
    CloseNode(Row);
  else
    ExpandNode(Row);
}

// A press on a header's picture (Anywhere: anywhere in the header's cell) toggles its group.
// The header's cell is merged across the row: a point in any of its columns is in it.
void TCustomQelGrid::ToggleGroupByMouse(bool Anywhere) {
  if (!Grouped()) return;
  const TPoint down = mouse_.MouseDownPoint;
  int row = -1, col = -1;
  InternalCellFromPoint(down, row, col);
  if (!IsGroupHeader(row) || col != rowRecords_.Get(row).GroupLevel - 1) return;
  if (!Anywhere) {
    const TRect cell = CellRect(row, col);
    const TRect box(cell.Left + 4, cell.Top + 4, cell.Left + 13, cell.Top + 13);
    TPoint cursor;
    GetCursorPos(&cursor);
    if (!PtInRect(box, down) || !PtInRect(box, ScreenToClient(cursor))) return;
  }
  ToggleGroup(row);
}

void TCustomQelGrid::Click() {
  ToggleGroupByMouse(false);
  TCustomControl::Click();
}

void TCustomQelGrid::DblClick() {
  int col = -1;
  if ((options_ & GridOptionBit(qgoColSizing)) && ToMoveLine(ColAxis, mouse_.MouseDownPoint, col)) {
    Columns(col)->AutoWidth();
    return;
  }
  ToggleGroupByMouse(true);
  TCustomControl::DblClick();
}

void TCustomQelGrid::SelectRow() {
  if ((options_ & GridOptionBit(qgoRowSelect)) && focusRow_ >= 0 && cols_ > 0)
    SelectCells(focusRow_, 0, focusRow_, cols_ - 1);
}

void TCustomQelGrid::UpdateFields() { Side().UpdateFields(); }

}  // namespace qel
