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
  SetPosition(scrollBookmark_.Y, SB_VERT);
  Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
  SetPosition(scrollBookmark_.X, SB_HORZ);
  Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
}

void TCustomQelGrid::SetTopRow(int Row) {
  if (ErrorRowCol(Row, firstVisibleCol_)) return;
  if (fixRowCount_ == 0 || Row > lastFrozenRow_) RestoreFocus();
  const int top = GetCellRect(Row, firstVisibleCol_).Top;
  SetPosition(Position(SB_VERT) + top - GetTopFixSpace(), SB_VERT);
  Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
}

void TCustomQelGrid::SetLeftCol(int Col) {
  if (ErrorRowCol(firstVisibleRow_, Col)) return;
  if (fixColCount_ == 0 || Col > lastFrozenCol_) RestoreFocus();
  const int left = GetCellRect(firstVisibleRow_, Col).Left;
  SetPosition(Position(SB_HORZ) + left - GetLeftFixSpace(), SB_HORZ);
  Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
}

}  // namespace qel
