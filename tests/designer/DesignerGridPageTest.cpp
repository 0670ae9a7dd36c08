// The designer's Grid page both ways: rows committed as a person commits them reach the
// designer grid, the push shows the grid's values again (options included, after a load), the
// count question, the unit change, the editors and the grid's size and zoom notifications.
#include <gtest/gtest.h>

#include <QStringList>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "graphics/QelDialogs.h"
#include "graphics/QelFlatEdit.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "tests/designer/DesignerRun.h"

namespace qel::testing {
namespace {

using GridPage = DesignerRun;

// Rows the compound rows of the page hold while open: added as their expansion adds them, with
// the indent of a sub-row.
void AddSubRows(TInspector* Page, const QStringList& Names, TDataType Kind, const Variant& Value) {
  for (const QString& name : Names) Page->AddProperty(QStringLiteral("    ") + name, Value, {Kind});
}

bool HasOption(TQelGrid& Grid, TQelGridOption Option) { return (Grid.Options() & GridOptionBit(Option)) != 0; }

// Every row the page has a setting for, typed as a person types it: after the commit the push
// shows the value again, so the setting took it and the push reads it from the grid.
TEST_F(GridPage, EveryRowReachesItsSettingAndThePushShowsItAgain) {
  const struct {
    const char* Row;
    const char* Typed;
    const char* Shown;  // nullptr: as typed
  } rows[] = {
      {"AutoShowBlobField", "True", nullptr},
      {"BackColor", "clRed", nullptr},
      {"BorderStyle", "bsNone", nullptr},
      {"Color", "clYellow", nullptr},
      {"Ctl3D", "False", nullptr},
      {"CurrencyCellWidth", "15", nullptr},
      {"CurrencyDecimalSeparatorColor", "clBlue", nullptr},
      {"CurrencyDigits", "3", nullptr},
      {"CurrencySeparatorColor", "clGreen", nullptr},
      {"CurrencySymbol", "€", nullptr},
      {"CurrencyThousandSeparatorColor", "clNavy", nullptr},
      {"Cursor", "crHandPoint", nullptr},
      {"DefaultColWidth", "70", nullptr},
      {"DefaultRowHeight", "22", nullptr},
      {"ExportHiddenCol", "False", nullptr},
      {"ExportHiddenRow", "False", nullptr},
      {"FilterBeginRow", "1", nullptr},
      {"FilterEndRow", "4", nullptr},
      {"FixColCount", "1", nullptr},
      {"FixRowCount", "1", nullptr},
      {"FocusColor", "clLime", nullptr},
      {"FooterRows", "1", nullptr},
      {"HorzScrollTracking", "True", nullptr},
      {"IncludeHiddenData", "True", nullptr},
      {"LineColor", "clGray", nullptr},
      {"LockBackGround", "False", nullptr},
      {"MoveDirEnter", "mdRight", nullptr},
      {"ResizeColOnRow", "2", nullptr},
      {"ResizeRowOnCol", "2", nullptr},
      {"RTFLineSpace", "1.5", "1.50"},
      {"ShadowColor", "clMaroon", nullptr},
      {"ShowHint", "False", nullptr},
      {"ShowGroupFooter", "False", nullptr},
      {"ShowPagesLine", "True", nullptr},
      {"SortBeginRow", "1", nullptr},
      {"SortEndRow", "4", nullptr},
      {"TileBackGround", "True", nullptr},
      {"TitleColor", "clSilver", nullptr},
      {"TitleHeight", "25", nullptr},
      {"TitleLineColor", "clBlack", nullptr},
      {"TitleRows", "1", nullptr},
      {"TitleWidth", "50", nullptr},
      {"VertScrollTracking", "True", nullptr},
      {"ViewScale", "150", nullptr},
      // Sub-rows of "Margin", "Space" and "PhyMargin".
      {"LeftMargin", "40", nullptr},
      {"TopMargin", "41", nullptr},
      {"RightMargin", "42", nullptr},
      {"BottomMargin", "43", nullptr},
      {"LeftSpace", "11", nullptr},
      {"TopSpace", "12", nullptr},
      {"RightSpace", "13", nullptr},
      {"BottomSpace", "14", nullptr},
      {"PhyTopMargin", "20", "20.00"},
      // Last: margins and spaces belong to invoice grids.
      {"GridType", "gtGrid", nullptr},
  };
  Open([&](TfrmDesign& d) {
    TInspector* page = d.GridPage();
    AddSubRows(page, {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin", "LeftSpace", "TopSpace", "RightSpace",
                      "BottomSpace"},
               dtInteger, Variant(0));
    AddSubRows(page, {"PhyTopMargin"}, dtFloat, Variant(0.0));
    for (const auto& row : rows) {
      d.Modified = false;
      SetRow(page, row.Row, QString::fromUtf8(row.Typed));
      EXPECT_TRUE(d.Modified) << row.Row;
      page->SetPropValueByName(row.Row, Variant(QStringLiteral("0")));
      d.UpdateGridProperty();
      EXPECT_EQ(RowText(page, row.Row), QString::fromUtf8(row.Shown ? row.Shown : row.Typed)) << row.Row;
    }
    EXPECT_FALSE(d.QelGrid1->ExportHiddenCol());
    EXPECT_FALSE(d.QelGrid1->ExportHiddenRow());
  });
}

TEST_F(GridPage, CountChangeAsksAndNoKeepsTheTable) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    EXPECT_FALSE(d.Modified);
    MessageBoxService().ScriptAnswers({IDNO});
    SetRow(d.GridPage(), "Cols", "9");
    EXPECT_EQ(g.Cols(), 5);
    EXPECT_EQ(g.Cells(0, 0)->Text(), QStringLiteral("first"));
    EXPECT_EQ(RowText(d.GridPage(), "Cols"), QStringLiteral("5"));
    EXPECT_TRUE(d.Modified);  // set before the question
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("该设置将会清空表格的内容，还要继续吗？"));
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(MessageBoxService().Log()[0].Flags, unsigned(MB_YESNO | MB_ICONINFORMATION));
    MessageBoxService().ScriptAnswers({IDYES, IDYES});
    SetRow(d.GridPage(), "Cols", "9");
    SetRow(d.GridPage(), "Rows", "3");
    EXPECT_EQ(g.Cols(), 9);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_FALSE(d.Updating);
    // A commit while the designer writes into the page is not the user's.
    d.Modified = false;
    d.Updating = true;
    d.GridPage()->SetPropValueByName("Color", Variant(int(clRed)));
    for (int i = 0; i < d.GridPage()->GetCount(); ++i)
      if (d.GridPage()->PropName(i) == "Color") d.OnGridModify(i);
    d.Updating = false;
    EXPECT_NE(g.Color(), clRed);
    EXPECT_FALSE(d.Modified);
  });
}

// Each option answers to its full and its short name; the option rows of an open "Options" row
// show every option of a loaded document, also the ones whose rows would otherwise keep the
// value they were opened with.
TEST_F(GridPage, OptionsByEitherNameAndAfterALoad) {
  const QString document = folder.filePath("options.qld");
  const TQelGridOptions wanted = (caller->Options() & ~GridOptionBit(qgoEditing)) | GridOptionBit(qgoAutoSelectRow) |
                                 GridOptionBit(qgoQuickShowHint) | GridOptionBit(qgoShadow);
  caller->SetOptions(wanted);
  caller->SaveToFile(document, true);
  caller->SetOptions(wanted & ~GridOptionBit(qgoQuickShowHint) & ~GridOptionBit(qgoShadow));
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    ASSERT_EQ(GridOptionNames().size(), 32u);
    for (const TGridOptionName& option : GridOptionNames()) {
      const QString full = QString::fromLatin1(option.Name).toLower();
      if (option.Option == qgoShowFilter) continue;  // refused while the grid has no filter rows
      EXPECT_TRUE(d.DispatchGridKey(full, Variant(!HasOption(g, option.Option)))) << option.Name;
      const bool now = HasOption(g, option.Option);
      EXPECT_TRUE(d.DispatchGridKey(full.mid(3), Variant(!now))) << option.Name;
      EXPECT_NE(HasOption(g, option.Option), now) << option.Name;
    }
    // The rows as the open "Options" row holds them, committed as a person does.
    QStringList names;
    for (const TGridOptionName& option : GridOptionNames()) names << QString::fromLatin1(option.Name);
    AddSubRows(d.GridPage(), names, dtBoolean, Variant(false));
    d.GridPage()->AddProperty("Shadow", Variant(false), {dtBoolean});
    SetRow(d.GridPage(), "qgoShadow", "True");
    EXPECT_TRUE(HasOption(g, qgoShadow));
    SetRow(d.GridPage(), "Shadow", "False");
    EXPECT_FALSE(HasOption(g, qgoShadow));
    CommonDialogService().ScriptAnswers({FileAnswer(document)});
    MessageBoxService().ScriptAnswers({IDNO});
    d.btnOpenClick();
    EXPECT_EQ(g.Options(), wanted);
    for (const TGridOptionName& option : GridOptionNames())
      EXPECT_EQ(d.GridPage()->GetPropValueByName(option.Name), Variant(HasOption(g, option.Option))) << option.Name;
  });
}

TEST_F(GridPage, ViewScaleZeroIsIgnoredAndTheZoomNotificationFollows) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    SetRow(d.GridPage(), "ViewScale", "0");
    EXPECT_EQ(g.ViewScale(), 100);
    EXPECT_TRUE(d.Modified);
    d.Modified = false;
    g.SetViewScale(175);
    EXPECT_EQ(RowText(d.GridPage(), "ViewScale"), QStringLiteral("175"));
    EXPECT_FALSE(d.Modified);
    EXPECT_FALSE(d.Updating);
  });
}

TEST_F(GridPage, MillimetresRefreshThePhysicalMarginsAndTheSizeBoxes) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    AddSubRows(d.GridPage(), {"PhyLeftMargin", "PhyTopMargin", "PhyRightMargin", "PhyBottomMargin"}, dtFloat,
               Variant(30.0));
    g.SetFocusCell(1, 2);
    driver.pump();  // the grid posts its enter event
    EXPECT_EQ(d.edtColWidth->Text(), QString::number(g.GetColWidth(2)));
    SetRow(d.GridPage(), "UnitType", "utMillimeter");
    EXPECT_EQ(g.UnitType(), utMillimeter);
    const auto twoDecimals = [](double V) { return Format(QStringLiteral("%.2f"), {Variant(V)}); };
    EXPECT_EQ(RowText(d.GridPage(), "PhyLeftMargin"), twoDecimals(g.PhyLeftMargin()));
    EXPECT_EQ(RowText(d.GridPage(), "PhyBottomMargin"), twoDecimals(g.PhyBottomMargin()));
    EXPECT_NE(g.PhyLeftMargin(), 30.0);
    EXPECT_EQ(d.edtColWidth->Text(), twoDecimals(g.GetPhyColWidth(2)));
    EXPECT_EQ(d.edtRowHeight->Text(), twoDecimals(g.GetPhyRowHeight(1)));
    // A width changed in the grid itself reaches the Column page and the boxes.
    g.SetColWidth(2, 120);
    EXPECT_EQ(d.ColumnPage()->GetPropValueByName("Width"), Variant(120));
    EXPECT_EQ(d.edtColWidth->Text(), twoDecimals(g.GetPhyColWidth(2)));
    EXPECT_FALSE(d.SizeBoxUpdating);
    // An ordinal the unit has not is refused, and the row keeps its text.
    d.GridPage()->SetItemIndex(0);
    for (int i = 0; i < d.GridPage()->GetCount(); ++i)
      if (d.GridPage()->PropName(i) == "UnitType") d.GridPage()->SetItemIndex(i);
    EXPECT_THROW(d.GridPage()->SetItemValue("7"), EConvertError);
    EXPECT_EQ(g.UnitType(), utMillimeter);
    EXPECT_EQ(RowText(d.GridPage(), "UnitType"), QStringLiteral("utMillimeter"));
    // With no current cell only Modified follows a size change.
    g.SetRow(-1);
    d.Modified = false;
    g.SetColWidth(3, 90);
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.ColumnPage()->GetPropValueByName("Width"), Variant(120));
  });
}

TEST_F(GridPage, FontAndPictureEditorsChangeNothingWhenCancelled) {
  Open([&](TfrmDesign& d) {
    TQelGrid& g = *d.QelGrid1;
    const QString face = g.Font()->Name();
    driver.focus(d.edtColWidth);
    CommonDialogService().ScriptAnswers({TDialogAnswer()});
    d.SelGridFont();
    EXPECT_EQ(g.Font()->Name(), face);
    EXPECT_FALSE(d.Modified);
    EXPECT_TRUE(g.Focused());
    d.SelBackGroundGraphic();  // the picture dialog goes unanswered: cancelled
    EXPECT_FALSE(g.HasBackGround());
    EXPECT_FALSE(d.Modified);
    TDialogAnswer font;
    font.Ok = true;
    font.Font.FaceName = QStringLiteral("Arial");
    font.Font.Height = -21;
    CommonDialogService().ScriptAnswers({font});
    d.SelGridFont();
    EXPECT_EQ(g.Font()->Height(), -21);
    EXPECT_TRUE(d.Modified);
  });
}

}  // namespace
}  // namespace qel::testing
