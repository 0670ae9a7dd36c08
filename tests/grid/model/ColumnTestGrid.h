#pragma once
// The recording fake grid with a window side: the layout services a column's width operations
// use, a settable view scale, unit, document version and sizes, and a pool of real rich edit
// controls.
#include <memory>
#include <vector>

#include "FakeGrid.h"
#include "grid/model/CellData.h"
#include "grid/model/CellRichText.h"
#include "grid/model/QelColumn.h"

namespace qel::testing {

class ColumnTestGrid : public FakeGrid, public IColumnLayout {
 public:
  using FakeGrid::FakeGrid;

  bool HandleAllocatedValue = true;
  bool ShowingValue = true;
  int ViewScaleValue = 100;
  TUnitType UnitTypeValue = utPixel;
  int VersionValue = 15;
  int ColWidthValue = CellWidth;
  int RowHeightValue = CellHeight;
  double PhyColWidthValue = CellWidth;
  double PhyRowHeightValue = CellHeight;
  TCellData ScratchCellData;
  // Each lent control, and how many are out.
  std::vector<std::unique_ptr<TBaseRichEdit>> RichEdits;
  int RichEditsOut = 0;

  // ---- IColumnLayout ----
  bool HandleAllocated() const override { return HandleAllocatedValue; }
  void CalWidth(int Col) override { Log << QStringLiteral("CalWidth %1").arg(Col); }
  bool Showing() const override { return ShowingValue; }
  void SetRedraw(bool On) override { Log << QStringLiteral("SetRedraw %1").arg(On); }
  void UpdatePageWidth() override { Log << "UpdatePageWidth"; }
  TField* BindColumnField(const WideString&) override { return nullptr; }
  TCellData* CellData2() override { return &ScratchCellData; }

  // ---- settable answers ----
  int ViewScale() const override { return ViewScaleValue; }
  TUnitType UnitType() const override { return UnitTypeValue; }
  int DocumentVersion() const override { return VersionValue; }
  int GetColWidth(int) override { return ColWidthValue; }
  int GetRowHeight(int) override { return RowHeightValue; }
  double GetPhyColWidth(int) override { return PhyColWidthValue; }
  double GetPhyRowHeight(int) override { return PhyRowHeightValue; }

  // ---- rich edit lending ----
  TBaseRichEdit* GetRichEdt(int) override {
    RichEdits.push_back(std::make_unique<TBaseRichEdit>(nullptr));
    ++RichEditsOut;
    return RichEdits.back().get();
  }
  void ReleaseRichEdt(TBaseRichEdit*) override { --RichEditsOut; }
  WideString RichEditText(TBaseRichEdit* RichEdit) override { return RichEdit->Text(); }
};

}  // namespace qel::testing
