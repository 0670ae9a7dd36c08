// The grid's data-binding members: the data sources, bound cell texts, posting, and the
// scroll positions kept while the body is laid out again.
#include "grid/data/GridDataBinding.h"

namespace qel {

TGridDataBinding& TCustomQelGrid::DataBinding() const {
  return static_cast<TGridDataBinding&>(*dataSide_);
}

TDataSource* TCustomQelGrid::DataSource() const { return DataBinding().DataSource(); }

void TCustomQelGrid::SetDataSource(TDataSource* Value) { DataBinding().SetDataSource(Value); }

TDataSource* TCustomQelGrid::MasterDataSource() const { return DataBinding().MasterDataSource(); }

void TCustomQelGrid::SetMasterDataSource(TDataSource* Value) {
  DataBinding().SetMasterDataSource(Value);
}

// What is being typed is stored first.
void TCustomQelGrid::ShowAllRecords() {
  if (Editing()) HideEditor();
  DataBinding().GrowBoundRows(true);
}

// A record left editing or inserting would be counted as a row of its own while the rows are
// laid out, and then posted or dropped under them.
bool TCustomQelGrid::SettleAllRecords() {
  if (Editing()) HideEditor();
  if (!DataBinding().EndRecordEdit()) return false;
  ShowAllRecords();
  return true;
}

void TCustomQelGrid::DataComponentRemoved(TComponent* Component) {
  DataBinding().ComponentRemoved(Component);
}

void TCustomQelGrid::SetCellText(int Row, int Col, const WideString& Text) {
  DataBinding().SetCellText(Row, Col, Text);
}

void TCustomQelGrid::PostDataSet() { DataBinding().PostBodyDataSet(); }

void TCustomQelGrid::SaveBookmark() {
  scrollBookmark_ = TPoint{Position(SB_HORZ), Position(SB_VERT)};
}

void TCustomQelGrid::RestoreBookmark() {
  if (!TWinControl::HandleAllocated()) return;
  ScrollToPosition(SB_VERT, scrollBookmark_.Y);
  ScrollToPosition(SB_HORZ, scrollBookmark_.X);
}

void TCustomQelGrid::SetTopRow(int Row) { DataBinding().ScrollToFrozenEdge(true, Row); }

void TCustomQelGrid::SetLeftCol(int Col) { DataBinding().ScrollToFrozenEdge(false, Col); }

}  // namespace qel
