// The numbers the designer's value lists store. A designed grid keeps the number, not the name,
// so a list that pairs a name with another number opens a document as another grid type, border
// or cursor; the round trip through the page cannot see that (it maps the number back through
// the same list), so the pairs are pinned here and checked again on the grid the page sets.
#include <gtest/gtest.h>

#include <vector>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Controls.h"
#include "tests/designer/DesignerRun.h"

namespace qel::testing {
namespace {

using DesignCatalogue = DesignerRun;

std::vector<int> Counting(int Count) {
  std::vector<int> values;
  for (int i = 0; i < Count; ++i) values.push_back(i);
  return values;
}

TEST_F(DesignCatalogue, EveryValueListStoresItsFixedNumbers) {
  const struct {
    TDesignValueList TfrmDesign::* List;
    QStringList Names;
    std::vector<int> Values;
  } lists[] = {
      {&TfrmDesign::AlignmentNames, {"taLeftJustify", "taRightJustify", "taCenter"}, Counting(3)},
      {&TfrmDesign::VerAlignmentNames, {"vtaTop", "vtaBottom", "vtaCenter"}, Counting(3)},
      {&TfrmDesign::ValueTypeNames,
       {"vtString", "vtWord", "vtInteger", "vtFloat", "vtNegInt", "vtPosFloat", "vtNegFloat", "vtCurrency",
        "vtPercent", "vtChineseCurrency", "vtChineseLongCurr", "vtChineseShortCurr", "vtChineseDate", "vtBarCode"},
       Counting(14)},
      {&TfrmDesign::CellTypeNames,
       {"ctEdit", "ctCombo", "ctButton", "ctCheckBox", "ctDate", "ctRichEdit", "ctRadioButton", "ctSpinEdit",
        "ctHyperLink", "ctMemo"},
       Counting(10)},
      {&TfrmDesign::PenStyleNames,
       {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"},
       Counting(7)},
      {&TfrmDesign::BiasDirectionNames, {"bdDown", "bdUp"}, Counting(2)},
      {&TfrmDesign::BrushStyleNames,
       {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"},
       Counting(8)},
      {&TfrmDesign::BorderStyleNames, {"bsSingle", "bsNone"}, {1, 0}},
      {&TfrmDesign::GridTypeNames, {"gtInvoice", "gtExcel", "gtGrid"}, {1, 0, 2}},
      {&TfrmDesign::MoveDirNames, {"mdNone", "mdLeft", "mdTop", "mdRight", "mdBottom"}, Counting(5)},
      {&TfrmDesign::UnitTypeNames, {"utPixel", "utMillimeter", "utInch"}, Counting(3)},
      {&TfrmDesign::CharCaseNames, {"ecNormal", "ecUpperCase", "ecLowerCase"}, Counting(3)},
      {&TfrmDesign::FormulaTypeNames, {"ftNone", "ftSum", "ftCount", "ftMin", "ftMax", "ftAvg"}, Counting(6)},
      {&TfrmDesign::OrientationNames, {"poPortrait", "poLandscape"}, Counting(2)},
      {&TfrmDesign::CursorNames,
       {"crDefault", "crNone", "crArrow", "crCross", "crIBeam", "crSize", "crSizeNESW", "crSizeNS", "crSizeNWSE",
        "crSizeWE", "crUpArrow", "crHourGlass", "crDrag", "crNoDrop", "crHSplit", "crVSplit", "crMultiDrag",
        "crSQLWait", "crNo", "crAppStart", "crHelp", "crHandPoint", "crSizeAll"},
       {0, -1, -2, -3, -4, -22, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20, -21, -22}},
  };
  Open([&](TfrmDesign& d) {
    for (const auto& expected : lists) {
      const TDesignValueList& list = d.*expected.List;
      SCOPED_TRACE(expected.Names.first().toStdString());
      ASSERT_EQ(list.Names->Count(), expected.Names.size());
      const auto& values = list.Values.Items();
      ASSERT_EQ(values.size(), expected.Values.size());
      for (int i = 0; i < expected.Names.size(); ++i) {
        EXPECT_EQ(list.Names->Strings(i), expected.Names[i]);
        EXPECT_EQ(values[size_t(i)].ToInteger(), expected.Values[size_t(i)]) << expected.Names[i].toStdString();
      }
    }
  });
}

// What the grid holds after a person picks a name: the number the list pairs with it.
TEST_F(DesignCatalogue, ANameChosenOnThePageGivesTheGridItsStoredNumber) {
  Open([&](TfrmDesign& d) {
    TQelGrid& grid = *d.QelGrid1;
    for (const auto& [name, type] : {std::pair{"gtExcel", gtExcel}, {"gtGrid", gtGrid}, {"gtInvoice", gtInvoice}}) {
      SetRow(d.GridPage(), QStringLiteral("GridType"), QString::fromLatin1(name));
      EXPECT_EQ(grid.GridType(), type) << name;
    }
    SetRow(d.GridPage(), QStringLiteral("BorderStyle"), QStringLiteral("bsNone"));
    EXPECT_EQ(grid.BorderStyle(), bsNone);
    SetRow(d.GridPage(), QStringLiteral("BorderStyle"), QStringLiteral("bsSingle"));
    EXPECT_EQ(grid.BorderStyle(), bsSingle);
    for (const auto& [name, cursor] : {std::pair{"crSize", crSizeAll}, {"crSizeNESW", crSizeNESW},
                                       {"crSizeWE", crSizeWE}, {"crSizeAll", crSizeAll}}) {
      SetRow(d.GridPage(), QStringLiteral("Cursor"), QString::fromLatin1(name));
      EXPECT_EQ(grid.Cursor(), cursor) << name;
    }
  });
}

}  // namespace
}  // namespace qel::testing
