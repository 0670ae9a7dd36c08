// The compound rows of the designer's pages: a click on the row's box opens its sub-rows just
// below it, filled from the cell, the column, the grid or the print component, and a second
// click closes them again.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "designer/InspForm.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/controls/PageControls.h"
#include "tests/designer/DesignerRun.h"

namespace qel::testing {
namespace {

// The scan trims names because sub-rows carry four leading spaces, so "LeftFrame" finds "
// LeftFrame". The first match wins when two rows share a trimmed name.
int IndexOf(TInspector* Page, const QString& Name) {
  for (int i = 0; i < Page->GetCount(); ++i)
    if (Page->PropName(i).trimmed() == Name) return i;
  // ClickBox turns -1 into a failed assertion. RowsBelow does not check it and would read from row
  // 0, so its callers must name a row that is on the page.
  return -1;
}

// Clicks the box of a compound row as a person does, on the page's tab.
void ClickBox(Driver& Drv, TfrmDesign& D, TTabSheet* Tab, TInspector* Page, const QString& Name) {
  // The tab has to be the active one before the click, or the page would not be the control in
  // view.
  D.frmInspForm->PageControl1->SetActivePage(Tab);
  const int index = IndexOf(Page, Name);
  // A fatal assertion in a helper leaves the helper only; the calling test runs on without the
  // click.
  ASSERT_GE(index, 0) << Name.toStdString();
  Page->SetItemIndex(index);
  Drv.pump();
  Drv.advance(1000);  // no double click with the last one
  // The offset is read after the selection and the pump, so any scrolling they caused is included.
  // The formula takes the row's top and centres an 11-pixel span in it, then goes 4 further to
  // land inside. With row height 17, index 3 and offset 0, that is 51 + 0 + 1 + 3 + 4 = 59, within
  // the row's 51 to 67.
  const int y = index * Page->RowHeight() + Page->ScrollOffset() + 1 + (Page->RowHeight() - 11) / 2 + 4;
  Drv.click(Page, 6, y);
}

// The item names, captions and texts of Count rows below the row Name.
struct TShownRows {
  // These are parallel lists: entry i of each one describes the row i + 1 places below the named
  // row.
  QStringList Names, Captions, Texts;
};
// Names are kept untrimmed, so the expected lists must include the indentation. The loop stops at
// the end of the page, so a page that is too short gives shorter lists and a failed comparison,
// not a read past the last row.
TShownRows RowsBelow(TInspector* Page, const QString& Name, int Count) {
  TShownRows rows;
  const int index = IndexOf(Page, Name);
  for (int i = index + 1; i <= index + Count && i < Page->GetCount(); ++i) {
    rows.Names << Page->PropName(i);
    rows.Captions << Page->Caption(i);
    rows.Texts << Page->GetItemValue(i);
  }
  return rows;
}

TEST_F(DesignerRun, FrameShowsTheCellsFourRowsAndCollapseRemovesThem) {
  // The frame and the margin are set on the caller's grid before Open, and the rows below must
  // show them on the designer's grid: the top frame as the one True, the margin as 7.
  caller->Cells(1, 1)->SetFrame(csTop, true);
  caller->Columns(3)->SetTextLMargin(7);
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    TInspector* page = d.CellPage();
    TTabSheet* tab = d.frmInspForm->TabCell;
    g.SetFocusCell(1, 1);
    driver.pump();
    // The closed page's row count is the baseline: opening must add exactly four rows and closing
    // must return to this number.
    const int count = page->GetCount();
    ClickBox(driver, d, tab, page, "Frame");
    ASSERT_EQ(page->GetCount(), count + 4);
    EXPECT_EQ(page->Item(IndexOf(page, "Frame"))->SetsState, ssOpen);
    const TShownRows shown = RowsBelow(page, "Frame", 4);
    EXPECT_EQ(shown.Names, QStringList({"    BottomFrame", "    LeftFrame", "    RightFrame", "    TopFrame"}));
    EXPECT_EQ(shown.Texts, QStringList({"False", "False", "False", "True"}));
    // A sub-row is an ordinary row of the page's dispatcher.
    SetRow(page, "LeftFrame", "True");
    EXPECT_TRUE(g.Cells(1, 1)->LeftFrame());
    ClickBox(driver, d, tab, page, "Frame");
    ASSERT_EQ(page->GetCount(), count);
    // The count alone would not show which four rows went. FrameColor directly after Frame proves
    // that the sub-rows were removed and not their neighbours.
    EXPECT_EQ(page->PropName(IndexOf(page, "Frame") + 1), QStringLiteral("FrameColor"));
    EXPECT_EQ(page->Item(IndexOf(page, "Frame"))->SetsState, ssClose);

    // An untouched position shows its column's defaults and keeps no cell object.
    g.SetFocusCell(4, 3);
    driver.pump();
    // PeekCell is asked before and after the rows open. Together the two checks show that
    // displaying the defaults did not create a cell object at this position.
    ASSERT_FALSE(g.PeekCell(4, 3));
    ClickBox(driver, d, tab, page, "TextMargin");
    const TQelColumn& column = *g.Columns(3);
    // Sub-rows come in alphabetical order, so margins read bottom, left, right, top. The position
    // is given as row, then column: (4, 3) lies in column 3, whose left margin was set to 7.
    EXPECT_EQ(RowsBelow(page, "TextMargin", 4).Texts,
              QStringList({QString::number(column.TextBMargin()), "7", QString::number(column.TextRMargin()),
                           QString::number(column.TextTMargin())}));
    EXPECT_FALSE(g.PeekCell(4, 3));
    ClickBox(driver, d, tab, page, "TextMargin");

    // Without a focused cell the rows open with their placeholders.
    g.SetRow(-1);
    ClickBox(driver, d, tab, page, "Line");
    EXPECT_EQ(RowsBelow(page, "Line", 4).Texts, QStringList({"True", "True", "True", "True"}));
  });
}

TEST_F(DesignerRun, OptionsOpenInto32AlphabeticalRowsAndShowFilterApplies) {
  // One option is forced on and another off, so the checks below are sure to meet both a True and
  // a False row.
  caller->SetOptions(caller->Options() | GridOptionBit(qgoSorting));
  caller->SetOptions(caller->Options() & ~GridOptionBit(qgoShowFilter));
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    TInspector* page = d.GridPage();
    const int count = page->GetCount();
    ClickBox(driver, d, d.frmInspForm->TabGrid, page, "Options");
    ASSERT_EQ(page->GetCount(), count + 32);
    const QStringList alphabetical = {
        "qgoAlwaysShowButton", "qgoAlwaysShowEditor", "qgoAutoCalFormula", "qgoAutoMerge", "qgoAutoNextRowCol",
        "qgoAutoSelectCol", "qgoAutoSelectRow", "qgoCanAppend", "qgoCanCopy", "qgoCanCut", "qgoCanDelete",
        "qgoCanInsert", "qgoCanPaste", "qgoCanSelectAll", "qgoColMoving", "qgoColSizing", "qgoConfirmDelete",
        "qgoEditing", "qgoHiddenSizing", "qgoMultiSelect", "qgoQuickShowHint", "qgoRowMoving", "qgoRowSelect",
        "qgoRowSizing", "qgoSelAllOnEdit", "qgoShadow", "qgoShowColIndex", "qgoShowExcelTitle", "qgoShowFilter",
        "qgoShowHintSymbol", "qgoShowSizeInfo", "qgoSorting"};
    const TShownRows shown = RowsBelow(page, "Options", 32);
    // The pattern matches the empty start of each string, which puts the four spaces of
    // indentation in front. The replacement works in place, so it runs on a copy of the constant
    // list.
    EXPECT_EQ(shown.Names, QStringList(alphabetical).replaceInStrings(QRegularExpression("^"), "    "));
    // This walk goes by name rather than by position, so it checks the option-to-bit pairing
    // independently of the alphabetical order checked above.
    for (const TGridOptionName& option : GridOptionNames()) {
      const bool set = g.Options() & GridOptionBit(option.Option);
      EXPECT_EQ(RowText(page, option.Name), set ? "True" : "False") << option.Name;
    }
    EXPECT_EQ(RowText(page, "qgoSorting"), QStringLiteral("True"));
    EXPECT_EQ(RowText(page, "qgoShowFilter"), QStringLiteral("False"));
    // Modified is cleared here so that the True below has to come from ShowFilterChange.
    d.Modified = false;
    d.ShowFilterChange(Variant(true));
    EXPECT_TRUE(g.Options() & GridOptionBit(qgoShowFilter));
    EXPECT_TRUE(d.Modified);
    d.ShowFilterChange(Variant(false));
    EXPECT_FALSE(g.Options() & GridOptionBit(qgoShowFilter));
    // A grouped grid refuses the option, and the row says so.
    g.Cells(1, 0)->SetText("b");
    g.Cells(2, 0)->SetText("a");
    ASSERT_TRUE(g.Group("0", -1, true));
    SetRow(page, "qgoShowFilter", "True");
    // Whichever call meets the grid's refusal, the row must end up agreeing with the option and
    // must not keep the True that was entered.
    d.ShowFilterChange(page->GetPropValueByName("qgoShowFilter"));
    EXPECT_FALSE(g.Options() & GridOptionBit(qgoShowFilter));
    EXPECT_EQ(RowText(page, "qgoShowFilter"), QStringLiteral("False"));
    ClickBox(driver, d, d.frmInspForm->TabGrid, page, "Options");
    EXPECT_EQ(page->GetCount(), count);
    // A compound row the designer does not know toggles nothing.
    page->AddProperty("Unknown", Variant("(Unknown)"), {dtSets}, nullptr, Variant(), {}, Variant(), ssClose);
    ClickBox(driver, d, d.frmInspForm->TabGrid, page, "Unknown");
    // The new row was appended, so its zero-based index is the old count. A total of count + 1
    // means the click added no sub-rows.
    EXPECT_EQ(page->GetCount(), count + 1);
    EXPECT_EQ(page->Item(count)->SetsState, ssClose);
  });
}

TEST_F(DesignerRun, PhyMarginPlaceholderIsThirtyPixelsInTheGridsUnit) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    TInspector* page = d.GridPage();
    const struct {
      TUnitType Unit;
      // Left and right margins use the horizontal conversion, top and bottom the vertical one,
      // because the two resolutions may differ.
      double Across, Down;
    } cases[] = {{utPixel, 30, 30},
                 {utMillimeter, TCustomQelGrid::PixelToXmm(30), TCustomQelGrid::PixelToYmm(30)},
                 {utInch, TCustomQelGrid::PixelToXInch(30), TCustomQelGrid::PixelToYInch(30)}};
    for (const auto& k : cases) {
      // The unit changes while the row is closed, so the sub-rows are built afresh in the new
      // unit. The click at the end of the loop closes them again; without it the next round's
      // click would close the row instead of opening it.
      g.SetUnitType(k.Unit);
      ClickBox(driver, d, d.frmInspForm->TabGrid, page, "PhyMargin");
      const int at = IndexOf(page, "PhyMargin");
      const double placeholders[] = {k.Down, k.Across, k.Across, k.Down};  // bottom, left, right, top
      const double values[] = {g.PhyBottomMargin(), g.PhyLeftMargin(), g.PhyRightMargin(), g.PhyTopMargin()};
      for (int i = 0; i < 4; ++i) {
        TProp* row = page->Item(at + 1 + i);
        EXPECT_DOUBLE_EQ(row->DefaultValue.ToDouble(), placeholders[i]) << k.Unit << " " << i;
        // The placeholder must match to double precision, but the shown value may differ by up to
        // 0.005, which leaves room for rounding to two decimals.
        EXPECT_NEAR(page->GetPropValue(at + 1 + i).ToDouble(), values[i], 0.005) << k.Unit << " " << i;
      }
      ClickBox(driver, d, d.frmInspForm->TabGrid, page, "PhyMargin");
    }
    EXPECT_EQ(RowsBelow(page, "PhyMargin", 1).Names, QStringList({"ResizeColOnRow"}));  // closed again
  });
}

TEST_F(DesignerRun, TitleAndBandRowsShowTheColumnAndThePrintComponent) {
  caller->Columns(2)->Title()->SetCaption("Qty");
  print->PageHeader().Text = "Head";
  print->PageHeader().LeftText = "left";
  print->PageMargins().Top = 20;
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    g.SetFocusCell(1, 2);
    driver.pump();
    // The block covers columns 1 to 3 around the focused cell in column 2. The page must read from
    // the focused column, hence "Qty", while an edit must reach all three.
    g.SelectCells(1, 1, 4, 3);
    TInspector* columns = d.ColumnPage();
    ClickBox(driver, d, d.frmInspForm->TabColumn, columns, "Title");
    const TShownRows title = RowsBelow(columns, "Title", 4);
    EXPECT_EQ(title.Names, QStringList({"    Alignment", "    Caption", "    Color", "    Font"}));
    EXPECT_EQ(title.Texts[1], QStringLiteral("Qty"));
    EXPECT_EQ(title.Texts[3], QStringLiteral("(TFont)"));
    // The fourth sub-row is Font, which needs an edit handler because its text is just a type
    // label.
    EXPECT_TRUE(bool(columns->Item(IndexOf(columns, "Title") + 4)->OnEdit));
    // The caption sub-row titles the block's columns.
    SetRow(columns, "Caption", "Sum");
    for (int c : {1, 2, 3}) EXPECT_EQ(g.Columns(c)->Title()->Caption(), QStringLiteral("Sum")) << c;

    TInspector* report = d.ReportPage();
    ClickBox(driver, d, d.frmInspForm->TabReport, report, "PageHeader");
    const TShownRows header = RowsBelow(report, "PageHeader", 8);
    // Text, colour and alignment rows carry the band's prefix in their names, while the captions
    // show the short indented form. The two font rows use the indented form for both, so code that
    // looks a row up must go by its name, not by its caption.
    EXPECT_EQ(header.Names, QStringList({"PageHeader_Align", "PageHeader_Color", "    DetailFont", "    Font",
                                         "PageHeader_LeftText", "PageHeader_MiddleText", "PageHeader_RightText",
                                         "PageHeader_Text"}));
    EXPECT_EQ(header.Captions, QStringList({"    Align", "    Color", "    DetailFont", "    Font", "    LeftText",
                                            "    MiddleText", "    RightText", "    Text"}));
    EXPECT_EQ(header.Texts[0], QStringLiteral("taCenter"));
    EXPECT_EQ(header.Texts[4], QStringLiteral("left"));
    EXPECT_EQ(header.Texts[7], QStringLiteral("Head"));
    ClickBox(driver, d, d.frmInspForm->TabReport, report, "PageMargins");
    // The order is again bottom, left, right, top, so the 20 set on the print component comes
    // last.
    EXPECT_EQ(RowsBelow(report, "PageMargins", 4).Texts, QStringList({"15", "15", "15", "20"}));
  });
}

}  // namespace
}  // namespace qel::testing
