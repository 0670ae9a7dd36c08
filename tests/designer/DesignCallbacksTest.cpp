// The designer's callbacks that serve every page: the style drop-downs' item sizes and samples,
// the inspector window's object box, the check texts on a block, and the field-name pickers
// over the grid's two data sources.
#include <gtest/gtest.h>

#include "DesignerRun.h"
#include "designer/InspForm.h"
#include "designer/PopupLb.h"
#include "designer/SmallDialogs.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"
#include "platform/drawing/Bitmap.h"

namespace qel::testing {
namespace {

using DesignCallbacks = DesignerRun;

int RowOf(TInspector& Page, const QString& Name) {
  for (int i = 0; i < Page.GetCount(); ++i)
    if (Page.PropName(i) == Name) return i;
  return -1;
}

// Columns of a canvas that hold a pixel other than Back, from the left.
int FirstDrawnColumn(TCanvas& Canvas, int Width, int Height, TColor Back) {
  for (int x = 0; x < Width; ++x)
    for (int y = 0; y < Height; ++y)
      if (Canvas.Pixel(x, y) != Back) return x;
  return -1;
}

TEST_F(DesignCallbacks, StyleItemsHaveTheirSizesAndSamplesDrawOnePixelInCentred) {
  Open([&](TfrmDesign& d) {
    const struct {
      const char* Name;
      int Height, Width;
    } sizes[] = {{"Cursor", 32, 30}, {"BrushStyle", 30, 30}, {"BiasDirection", 26, 22},
                 {"LeftFrameStyle", 22, 50}, {"biasstyle", 22, 50}, {"Text", 13, 0}};
    for (const auto& row : sizes) {
      int height = 13, width = 0;
      d.OnGetItemHeight(nullptr, row.Name, height, width);
      EXPECT_EQ(height, row.Height) << row.Name;
      EXPECT_EQ(width, row.Width) << row.Name;
    }
    // The Cell page's Cursor list drops with items of that height.
    TInspector& page = *d.CellPage();
    page.SetItemIndex(RowOf(page, "Cursor"));
    page.ComboBtnClick();
    EXPECT_EQ(page.DropList->ItemHeight(), 32);
    EXPECT_EQ(page.DropList->Items()->Count(), 23);
    page.ComboBtnClick();

    // crArrow in a 32-pixel item: nothing in the item's first column or above the centred
    // sample, the sample from the second column, its white key left as the yellow background.
    TBitmap item;
    item.SetWidth(80);
    item.SetHeight(32);
    item.Canvas()->Brush().SetColor(clYellow);
    item.Canvas()->FillRect(TRect(0, 0, 80, 32));
    int drawn = 0;
    d.OnDrawItem(nullptr, item.Canvas(), "Cursor", nullptr, 2, false, TRect(0, 0, 80, 32), drawn);
    EXPECT_EQ(drawn, 24 + 2);
    EXPECT_EQ(FirstDrawnColumn(*item.Canvas(), 80, 32, clYellow), 1 + 4);  // the arrow starts at x = 4
    for (int x = 0; x < 80; ++x) {
      for (int y : {0, 3, 28, 31}) ASSERT_EQ(item.Canvas()->Pixel(x, y), clYellow) << x << "," << y;
    }
    EXPECT_EQ(item.Canvas()->Pixel(1 + 4, 4 + 3), clBlack);

    // A focused bsSolid shows its fill inverted; an unknown row draws nothing.
    item.Canvas()->FillRect(TRect(0, 0, 80, 32));
    drawn = -1;
    d.OnDrawItem(nullptr, item.Canvas(), "BrushStyle", nullptr, 0, true, TRect(0, 0, 80, 32), drawn);
    EXPECT_EQ(drawn, 26);
    EXPECT_EQ(item.Canvas()->Pixel(1 + 12, 4 + 12), clWhite);
    drawn = -1;
    d.OnDrawItem(nullptr, item.Canvas(), "Text", nullptr, 0, false, TRect(0, 0, 80, 32), drawn);
    EXPECT_EQ(drawn, -1);
    d.btnCancelClick();
  });
}

TEST_F(DesignCallbacks, ObjectBoxNamesTheCellOrTheColumnOfItsTab) {
  Open([&](TfrmDesign& d) {
    TfrmInspForm& window = *d.frmInspForm;
    d.QelGrid1->SetFocusCell(2, 3);
    driver.pump();
    TStrings& box = *window.cbbObject->Items();
    ASSERT_EQ(box.Count(), 1);
    EXPECT_EQ(box.Strings(0), QStringLiteral("Cells(2,3)"));
    EXPECT_EQ(window.cbbObject->ItemIndex(), 0);
    const struct {
      TTabSheet* Tab;
      QString Text;
    } tabs[] = {{window.TabColumn, "Columns(3)"}, {window.TabGrid, ""}, {window.TabReport, ""}, {window.TabCell, "Cells(2,3)"}};
    for (const auto& tab : tabs) {
      window.PageControl1->SetActivePage(tab.Tab);
      d.OnTabChange();
      EXPECT_EQ(box.Count(), tab.Text.isEmpty() ? 0 : 1) << tab.Text.toStdString();
      if (box.Count() == 1) {
        EXPECT_EQ(box.Strings(0), tab.Text);
      }
    }
    d.btnCancelClick();
  });
}

// The selected cell is set first and then the whole block, the selected cell with it.
TEST_F(DesignCallbacks, ValueCheckedReachesEveryCellOfTheBlock) {
  Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(2, 2);
    d.QelGrid1->SelectCells(1, 1, 3, 2);
    SetRow(d, "ValueChecked", "Y");
    SetRow(d, "ValueUnChecked", "N");
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(d.QelGrid1->Cells(r, c)->ValueChecked(), QStringLiteral("Y")) << r << "," << c;
        EXPECT_EQ(d.QelGrid1->Cells(r, c)->ValueUnChecked(), QStringLiteral("N")) << r << "," << c;
      }
    EXPECT_NE(d.QelGrid1->Cells(4, 1)->ValueChecked(), QStringLiteral("Y"));
    EXPECT_NE(d.QelGrid1->Cells(1, 3)->ValueChecked(), QStringLiteral("Y"));
    EXPECT_TRUE(d.Modified);
    d.btnCancelClick();
  });
}

// Without a current cell the column callbacks say a column must be chosen and change nothing.
TEST_F(DesignCallbacks, ColumnCallbacksNeedAColumn) {
  Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(-1, -1);
    MessageBoxService().Reset();
    d.FieldNameChange(Variant(QStringLiteral("code")));
    d.ColumnValueCheckChange(Variant(QStringLiteral("Y")));
    d.SelFieldName();
    ASSERT_EQ(MessageBoxService().Log().size(), 3u);
    for (const auto& shown : MessageBoxService().Log()) {
      EXPECT_EQ(shown.Text, QStringLiteral("必须选择一个列"));
      EXPECT_EQ(shown.Caption, QStringLiteral("提示"));
    }
    for (int c = 0; c < d.QelGrid1->Cols(); ++c) EXPECT_TRUE(d.QelGrid1->Columns(c)->FieldName().isEmpty());
    d.btnCancelClick();
  });
}

TEST_F(DesignCallbacks, FieldPickersListTheirDataSetsFieldsAndTakeTheChosenOne) {
  TwoTables tables;
  caller->SetDataSource(&tables.goodsSource);
  caller->SetMasterDataSource(&tables.customerSource);
  QStringList listed[2];
  int picker = 0;
  // Each picker lists its fields; the second entry is chosen with OK.
  Dialogs = [&](TCustomForm* form) {
    auto* fields = dynamic_cast<TfrmFieldNames*>(form);
    ASSERT_NE(fields, nullptr);
    TStrings& items = *fields->ListBox1->Items();
    for (int i = 0; i < items.Count(); ++i) listed[picker].append(items.Strings(i));
    fields->ListBox1->SetItemIndex(1);
    fields->SetModalResult(mrOk);
    ++picker;
  };
  Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(0, 2);
    d.SelFieldName();
    const TQelColumn& column = *d.QelGrid1->Columns(2);
    EXPECT_EQ(column.FieldName(), QStringLiteral("code"));
    EXPECT_EQ(column.Name(), QStringLiteral("code"));
    EXPECT_EQ(column.Title()->Caption(), QStringLiteral("code"));
    EXPECT_EQ(d.ColumnPage()->GetPropValueByName(QStringLiteral("FieldName")).ToString(), QStringLiteral("code"));
    d.SelCellFieldName();
    EXPECT_EQ(d.QelGrid1->Cells(0, 2)->FieldName(), QStringLiteral("cname"));
    EXPECT_EQ(d.CellPage()->GetPropValueByName(QStringLiteral("FieldName")).ToString(), QStringLiteral("cname"));
    EXPECT_TRUE(d.Modified);
    d.btnCancelClick();
  });
  EXPECT_EQ(listed[0], QStringList({"id", "code", "qty"}));
  EXPECT_EQ(listed[1], QStringList({"cno", "cname"}));
}

// A cancelled picker, or a grid without the data source, changes nothing.
TEST_F(DesignCallbacks, FieldPickersWithoutDataOrChoiceChangeNothing) {
  TwoTables tables;
  caller->SetDataSource(&tables.goodsSource);
  int shown = 0;
  Dialogs = [&](TCustomForm*) { ++shown; };
  Open([&](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(0, 1);
    const WideString bound = d.QelGrid1->Columns(1)->FieldName();
    d.SelFieldName();
    d.SelCellFieldName();
    EXPECT_EQ(d.QelGrid1->Columns(1)->FieldName(), bound);
    EXPECT_TRUE(d.QelGrid1->Cells(0, 1)->FieldName().isEmpty());
    EXPECT_FALSE(d.Modified);
    d.btnCancelClick();
  });
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace qel::testing
