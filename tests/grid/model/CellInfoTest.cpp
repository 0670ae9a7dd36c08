// The cell object: lazy record, getters with their three kinds of default, and the setters'
// store, editor and repaint duties.
#include <gtest/gtest.h>

#include <functional>

#include "FakeGrid.h"
#include "platform/core/SysUtils.h"

namespace qel::testing {
namespace {

// Gives six significant digits, enough to tell the values of the cases below apart.
QString Str(double v) { return QString::number(v); }

// One attribute with column fallback: how to set the column's default, the cell's own value,
// and how to read the cell.
struct FallbackCase {
  const char* Name;
  std::function<void(TQelColumn&)> SetColumn;
  std::function<void(TCellInfo&)> SetCell;
  std::function<QString(const TCellInfo&)> Read;
  QString ColumnValue;
  QString CellValue;
};

// Both setters flip what their object answers at that moment. If the column goes from false to
// true, a cell without record answers true and is flipped to false. It then differs from its
// column, though it is back at the built-in value, and that is all the test asks of it.
#define BOOL_CASE(Attr)                                                                     \
  FallbackCase {                                                                            \
    #Attr, [](TQelColumn& c) { c.Set##Attr(!c.Attr()); },                                   \
        [](TCellInfo& c) { c.Set##Attr(!c.Attr()); },                                      \
        [](const TCellInfo& c) { return QString::number(c.Attr()); }, "", ""                \
  }

// A new case needs a column value that differs from the built-in default and a cell value that
// differs from the column's. The first is checked explicitly; without the second the last
// comparison of the test fails.
std::vector<FallbackCase> FallbackCases() {
  std::vector<FallbackCase> cases = {
      BOOL_CASE(AutoHeight), BOOL_CASE(WordWrap), BOOL_CASE(VerticalText),
      BOOL_CASE(ThousandSeparators), BOOL_CASE(DirectInput), BOOL_CASE(ReadOnly),
      BOOL_CASE(FixCell), BOOL_CASE(TileGraphic), BOOL_CASE(Stretch), BOOL_CASE(StretchFine),
      BOOL_CASE(Transparent), BOOL_CASE(TrimZero), BOOL_CASE(ShrinkToFit), BOOL_CASE(Printable),
      BOOL_CASE(PrintCurrencyLine), BOOL_CASE(ShowCurrencyLine), BOOL_CASE(BarCode_Checksum),
      BOOL_CASE(BarCode_ShowText),
  };
  const auto add = [&](const char* name, std::function<void(TQelColumn&)> column,
                       std::function<void(TCellInfo&)> cell,
                       std::function<QString(const TCellInfo&)> read) {
    cases.push_back({name, std::move(column), std::move(cell), std::move(read), "", ""});
  };
  add("BackColor", [](TQelColumn& c) { c.SetBackColor(clRed); },
      [](TCellInfo& c) { c.SetBackColor(clBlue); },
      [](const TCellInfo& c) { return QString::number(c.BackColor()); });
  add("BiasColor", [](TQelColumn& c) { c.SetBiasColor(clRed); },
      [](TCellInfo& c) { c.SetBiasColor(clBlue); },
      [](const TCellInfo& c) { return QString::number(c.BiasColor()); });
  add("TransparentColor", [](TQelColumn& c) { c.SetTransparentColor(clRed); },
      [](TCellInfo& c) { c.SetTransparentColor(clBlue); },
      [](const TCellInfo& c) { return QString::number(c.TransparentColor()); });
  add("BarCode_Color", [](TQelColumn& c) { c.SetBarCode_Color(clRed); },
      [](TCellInfo& c) { c.SetBarCode_Color(clBlue); },
      [](const TCellInfo& c) { return QString::number(c.BarCode_Color()); });
  add("BarCode_ColorBar", [](TQelColumn& c) { c.SetBarCode_ColorBar(clRed); },
      [](TCellInfo& c) { c.SetBarCode_ColorBar(clBlue); },
      [](const TCellInfo& c) { return QString::number(c.BarCode_ColorBar()); });
  add("VerAlignment", [](TQelColumn& c) { c.SetVerAlignment(vtaTop); },
      [](TCellInfo& c) { c.SetVerAlignment(vtaBottom); },
      [](const TCellInfo& c) { return QString::number(c.VerAlignment()); });
  add("GraphicVerAlignment", [](TQelColumn& c) { c.SetGraphicVerAlignment(vtaTop); },
      [](TCellInfo& c) { c.SetGraphicVerAlignment(vtaBottom); },
      [](const TCellInfo& c) { return QString::number(c.GraphicVerAlignment()); });
  add("GraphicHorAlignment", [](TQelColumn& c) { c.SetGraphicHorAlignment(taRightJustify); },
      [](TCellInfo& c) { c.SetGraphicHorAlignment(taCenter); },
      [](const TCellInfo& c) { return QString::number(c.GraphicHorAlignment()); });
  add("ValueType", [](TQelColumn& c) { c.SetValueType(vtInteger); },
      [](TCellInfo& c) { c.SetValueType(vtBarCode); },
      [](const TCellInfo& c) { return QString::number(c.ValueType()); });
  add("BiasDirection", [](TQelColumn& c) { c.SetBiasDirection(bdUp); },
      [](TCellInfo& c) { c.SetBiasDirection(bdDown); },
      [](const TCellInfo& c) { return QString::number(c.BiasDirection()); });
  add("BiasStyle", [](TQelColumn& c) { c.SetBiasStyle(psDot); },
      [](TCellInfo& c) { c.SetBiasStyle(psDashDotDot); },
      [](const TCellInfo& c) { return QString::number(c.BiasStyle()); });
  add("BrushStyle", [](TQelColumn& c) { c.SetBrushStyle(bsCross); },
      [](TCellInfo& c) { c.SetBrushStyle(bsDiagCross); },
      [](const TCellInfo& c) { return QString::number(c.BrushStyle()); });
  add("CharCase", [](TQelColumn& c) { c.SetCharCase(ecUpperCase); },
      [](TCellInfo& c) { c.SetCharCase(ecLowerCase); },
      [](const TCellInfo& c) { return QString::number(c.CharCase()); });
  add("Cursor", [](TQelColumn& c) { c.SetCursor(-4); }, [](TCellInfo& c) { c.SetCursor(-21); },
      [](const TCellInfo& c) { return QString::number(c.Cursor()); });
  add("PasswordChar", [](TQelColumn& c) { c.SetPasswordChar('*'); },
      [](TCellInfo& c) { c.SetPasswordChar('#'); },
      [](const TCellInfo& c) { return QString(QChar(c.PasswordChar())); });
  // Both widths stay within the upper limit of 3, so the clamping of the setter does not disturb
  // the case.
  add("BiasWidth", [](TQelColumn& c) { c.SetBiasWidth(2); }, [](TCellInfo& c) { c.SetBiasWidth(3); },
      [](const TCellInfo& c) { return QString::number(c.BiasWidth()); });
  add("Digits", [](TQelColumn& c) { c.SetDigits(4); }, [](TCellInfo& c) { c.SetDigits(6); },
      [](const TCellInfo& c) { return QString::number(c.Digits()); });
  add("MaxLength", [](TQelColumn& c) { c.SetMaxLength(10); },
      [](TCellInfo& c) { c.SetMaxLength(20); },
      [](const TCellInfo& c) { return QString::number(c.MaxLength()); });
  add("ComboItemHeight", [](TQelColumn& c) { c.SetComboItemHeight(20); },
      [](TCellInfo& c) { c.SetComboItemHeight(30); },
      [](const TCellInfo& c) { return QString::number(c.ComboItemHeight()); });
  add("ImageIndex", [](TQelColumn& c) { c.SetImageIndex(3); },
      [](TCellInfo& c) { c.SetImageIndex(5); },
      [](const TCellInfo& c) { return QString::number(c.ImageIndex()); });
  add("FontAngle", [](TQelColumn& c) { c.SetFontAngle(45); },
      [](TCellInfo& c) { c.SetFontAngle(90); },
      [](const TCellInfo& c) { return QString::number(c.FontAngle()); });
  add("VerticalTextSpace", [](TQelColumn& c) { c.SetVerticalTextSpace(5); },
      [](TCellInfo& c) { c.SetVerticalTextSpace(7); },
      [](const TCellInfo& c) { return QString::number(c.VerticalTextSpace()); });
  add("DropDownCount", [](TQelColumn& c) { c.SetDropDownCount(9); },
      [](TCellInfo& c) { c.SetDropDownCount(11); },
      [](const TCellInfo& c) { return QString::number(c.DropDownCount()); });
  add("BarCode_Modul", [](TQelColumn& c) { c.SetBarCode_Modul(2); },
      [](TCellInfo& c) { c.SetBarCode_Modul(3); },
      [](const TCellInfo& c) { return QString::number(c.BarCode_Modul()); });
  // The eight margins use 8 for the column and 9 for the cell, clear of initial values such as 3
  // for the left text margin and 2 for the upper picture margin.
  add("TextLMargin", [](TQelColumn& c) { c.SetTextLMargin(8); },
      [](TCellInfo& c) { c.SetTextLMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.TextLMargin()); });
  add("TextTMargin", [](TQelColumn& c) { c.SetTextTMargin(8); },
      [](TCellInfo& c) { c.SetTextTMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.TextTMargin()); });
  add("TextRMargin", [](TQelColumn& c) { c.SetTextRMargin(8); },
      [](TCellInfo& c) { c.SetTextRMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.TextRMargin()); });
  add("TextBMargin", [](TQelColumn& c) { c.SetTextBMargin(8); },
      [](TCellInfo& c) { c.SetTextBMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.TextBMargin()); });
  add("GraphicLMargin", [](TQelColumn& c) { c.SetGraphicLMargin(8); },
      [](TCellInfo& c) { c.SetGraphicLMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.GraphicLMargin()); });
  add("GraphicTMargin", [](TQelColumn& c) { c.SetGraphicTMargin(8); },
      [](TCellInfo& c) { c.SetGraphicTMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.GraphicTMargin()); });
  add("GraphicRMargin", [](TQelColumn& c) { c.SetGraphicRMargin(8); },
      [](TCellInfo& c) { c.SetGraphicRMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.GraphicRMargin()); });
  add("GraphicBMargin", [](TQelColumn& c) { c.SetGraphicBMargin(8); },
      [](TCellInfo& c) { c.SetGraphicBMargin(9); },
      [](const TCellInfo& c) { return QString::number(c.GraphicBMargin()); });
  add("Increment", [](TQelColumn& c) { c.SetIncrement(0.5); },
      [](TCellInfo& c) { c.SetIncrement(2.5); },
      [](const TCellInfo& c) { return Str(c.Increment()); });
  add("BarCode_Ratio", [](TQelColumn& c) { c.SetBarCode_Ratio(2.5); },
      [](TCellInfo& c) { c.SetBarCode_Ratio(3.0); },
      [](const TCellInfo& c) { return Str(c.BarCode_Ratio()); });
  add("BarCode_Angle", [](TQelColumn& c) { c.SetBarCode_Angle(90); },
      [](TCellInfo& c) { c.SetBarCode_Angle(180); },
      [](const TCellInfo& c) { return Str(c.BarCode_Angle()); });
  add("BarCode_Typ", [](TQelColumn& c) { c.SetBarCode_Typ(bcCode39); },
      [](TCellInfo& c) { c.SetBarCode_Typ(bcCode128A); },
      [](const TCellInfo& c) { return QString::number(c.BarCode_Typ()); });
  // The cell's value only has to differ from the column's, so it may be the method a new data
  // record starts with.
  add("BarCode_CheckSumMethod", [](TQelColumn& c) { c.SetBarCode_CheckSumMethod(csmNone); },
      [](TCellInfo& c) { c.SetBarCode_CheckSumMethod(csmModulo10); },
      [](const TCellInfo& c) { return QString::number(c.BarCode_CheckSumMethod()); });
  add("Tag", [](TQelColumn& c) { c.SetTag("column"); }, [](TCellInfo& c) { c.SetTag("cell"); },
      [](const TCellInfo& c) { return c.Tag(); });
  add("Hint", [](TQelColumn& c) { c.SetHint("column"); }, [](TCellInfo& c) { c.SetHint("cell"); },
      [](const TCellInfo& c) { return c.Hint(); });
  add("ValueChecked", [](TQelColumn& c) { c.SetValueChecked("Y"); },
      [](TCellInfo& c) { c.SetValueChecked("J"); },
      [](const TCellInfo& c) { return c.ValueChecked(); });
  add("ValueUnChecked", [](TQelColumn& c) { c.SetValueUnChecked("N"); },
      [](TCellInfo& c) { c.SetValueUnChecked("n"); },
      [](const TCellInfo& c) { return c.ValueUnChecked(); });
  add("Mask", [](TQelColumn& c) { c.SetMask("999"); }, [](TCellInfo& c) { c.SetMask("000"); },
      [](const TCellInfo& c) { return c.Mask(); });
  return cases;
}

// Every attribute with column fallback: a cell without record answers the column's value
// and allocates nothing; its own value wins once set; another cell of the column copies the
// column's value into its record on its first write and keeps it.
TEST(CellGetters, AnswerTheColumnUntilTheCellHasItsOwnValue) {
  for (const FallbackCase& c : FallbackCases()) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh grid, since a changed column or a record left by one attribute would
    // spoil the next.
    FakeGrid grid(3, 3);
    TCellInfo* plain = grid.Cells(0, 1);
    TCellInfo* styled = grid.Cells(1, 1);
    // Has to be read before the column is changed, as the cell has no value of its own to
    // remember.
    const QString builtIn = c.Read(*plain);
    c.SetColumn(*grid.Columns(1));
    const QString columnValue = c.Read(*plain);
    // Guards the checks that follow: if the setter did nothing, they would compare the built-in
    // value with itself and pass.
    EXPECT_NE(columnValue, builtIn) << "the column setter changed nothing";
    EXPECT_FALSE(plain->HasRecord());
    // Column 0 was not touched, so its cell shows that the value is kept by the column and not by
    // the grid.
    EXPECT_EQ(c.Read(*grid.Cells(0, 0)), builtIn) << "another column is unchanged";

    styled->SetLeftText("x");  // any write creates the record from the column
    ASSERT_TRUE(styled->HasRecord());
    // The record now answers instead of the column, so this fails for an attribute that was left
    // out when the record was filled.
    EXPECT_EQ(c.Read(*styled), columnValue);

    c.SetCell(*plain);
    EXPECT_TRUE(plain->HasRecord());
    // Compared with the column's value only, because a flipped boolean is back at its built-in
    // value here.
    EXPECT_NE(c.Read(*plain), columnValue);
  }
}

TEST(CellGetters, FixedDefaultsWithoutRecord) {
  FakeGrid grid(4, 4);
  // The default alignment is asked of the grid for each cell. Right is set for this one so that
  // the answer can be recognised as the grid's.
  grid.DefaultAlignments[{2, 2}] = taRightJustify;
  const TCellInfo& cell = *grid.Cells(2, 2);
  EXPECT_EQ(cell.Rows(), 1);
  EXPECT_EQ(cell.Cols(), 1);
  // Row and column 0 are real positions, so -1 stands for no merge owner and, below, for no tab
  // target.
  EXPECT_EQ(cell.MergeRow(), -1);
  EXPECT_EQ(cell.MergeCol(), -1);
  EXPECT_EQ(cell.TabNextRow(), -1);
  EXPECT_EQ(cell.TabNextCol(), -1);
  EXPECT_TRUE(cell.NeedDraw());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    EXPECT_TRUE(cell.Line(side));
    EXPECT_FALSE(cell.Frame(side));
    EXPECT_EQ(cell.FrameWidth(side), 1);
    EXPECT_EQ(cell.FrameColor(side), clBlack);
    EXPECT_EQ(cell.FrameStyle(side), psSolid);
  }
  EXPECT_FALSE(cell.Ctl3D());
  EXPECT_FALSE(cell.IsNumber());
  EXPECT_EQ(cell.FormulaValue(), Variant(0));
  EXPECT_EQ(cell.Alignment(), taRightJustify);
  EXPECT_EQ(cell.ItemIndex(), -1);
  // Checked after the getters above, none of which may have created the record.
  EXPECT_FALSE(cell.HasRecord());
  // PeekFont looks without creating, unlike Font, so the cell still has no font of its own.
  EXPECT_FALSE(cell.PeekFont());
}

TEST(CellRecord, FirstWriteCopiesColumnAndFixedDefaults) {
  FakeGrid grid(4, 4);
  // The record is filled from several sources: the alignment from the grid's default for this
  // cell, the type from the column, the rest from fixed values.
  grid.DefaultAlignments[{1, 1}] = taCenter;
  grid.Columns(1)->SetCellType(ctCombo);
  TCellInfo& cell = *grid.Cells(1, 1);
  // Any write would do. This one has nothing to do with the values checked, so they must come from
  // filling the record.
  cell.SetTabNextRow(3);
  ASSERT_TRUE(cell.HasRecord());
  // Read from the record itself, because a getter could give the same answer without it.
  const TCellRec& r = *cell.Rec();
  EXPECT_EQ(cell.Alignment(), taCenter);
  EXPECT_EQ(cell.CellType(), ctCombo);
  EXPECT_EQ(r.Rows, 1);
  EXPECT_EQ(r.MergeRow, -1);
  EXPECT_EQ(r.ItemIndex, -1);
  EXPECT_EQ(r.TabNextCol, -1);
  EXPECT_TRUE(r.Flag(cfNeedDraw));
  EXPECT_TRUE(r.Flag(cfLeftLine) && r.Flag(cfTopLine) && r.Flag(cfRightLine) &&
              r.Flag(cfBottomLine));
  EXPECT_FALSE(r.Flag(cfTopFrame) || r.Flag(cfChecked) || r.Flag(cfCtl3D));
  EXPECT_EQ(r.LeftFrameWidth, 1);
  EXPECT_EQ(r.FormulaValue, Variant(0));
}

TEST(CellRecord, DataBoundCellTakesItsTypeFromTheField) {
  FakeGrid grid(3, 3);
  FakeField boolean;
  boolean.Kind = fkBoolean;
  FakeField date;
  date.Kind = fkDate;
  FakeField text;
  grid.MasterFields[{0, 0}] = &boolean;
  grid.MasterFields[{0, 1}] = &date;
  grid.MasterFields[{0, 2}] = &text;
  for (int col = 0; col < 3; ++col) {
    grid.Columns(col)->SetValueChecked("Y");  // plays no part for the record
    // The tag is only a means to create the record, and the cell type is taken from the field at
    // that moment.
    grid.Cells(0, col)->SetTag("t");
  }
  EXPECT_EQ(grid.Cells(0, 0)->CellType(), ctCheckBox);
  EXPECT_EQ(grid.Cells(0, 1)->CellType(), ctDate);
  // This field keeps the kind it was made with, and any column type other than a plain edit would
  // show here.
  EXPECT_EQ(grid.Cells(0, 2)->CellType(), ctEdit);
}

TEST(CellRecord, BitFieldsKeepTheirPositions) {
  TCellRec r;
  r.SetKind(kbCellType, ctMemo);
  r.SetKind(kbAlignment, taCenter);
  r.SetStyle(sbCharCase, ecLowerCase);
  r.SetFlag(cfCtl3D, true);
  // The memo type is 9 and sits from bit 14 on; the centred alignment is 2 and sits at bit 0. Both
  // share one word, so neither setter may disturb the other's bits.
  EXPECT_EQ(r.Kinds, (9u << 14) | 2u);
  // Lower case is 2, placed from bit 20 on in the word for styles.
  EXPECT_EQ(r.Styles, 2u << 20);
  EXPECT_EQ(r.Flags, 1u << 30);
  // The plain edit type is 0. The old 9 has to be cleared before the new value is put in, and the
  // alignment's 2 must remain.
  r.SetKind(kbCellType, ctEdit);
  EXPECT_EQ(r.Kinds, 2u);
}

// ---------------------------------------------------------------------------------------------
// Setters

TEST(CellSetters, EqualValueCreatesNoRecordAndRepaintsNothing) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 1);
  // The setter compares with what the cell answers now, which comes from the column. Storing an
  // equal value would cut the cell off from later changes of its column.
  cell.SetBackColor(grid.Columns(1)->BackColor());
  cell.SetHint(QString());
  // This default comes from the grid and not from the column, and is compared in the same way.
  cell.SetAlignment(cell.Alignment());
  cell.SetTag(QString());
  EXPECT_FALSE(cell.HasRecord());
  EXPECT_EQ(grid.CountLog("UpdateCell 1,1"), 0);
}

TEST(CellSetters, RepaintAndOptionButtonFollowTheTable) {
  struct Case {
    const char* Name;
    std::function<void(TCellInfo&)> Set;
    bool Repaints;
    bool HidesPanel;
  };
  // The two duties are independent: ReadOnly has neither, BiasColor only repaints, ImageIndex only
  // hides the button and Alignment does both. Hint and ImageIndex stand here for a grid that shows
  // neither hint symbols nor images.
  const Case cases[] = {
      {"Alignment", [](TCellInfo& c) { c.SetAlignment(taCenter); }, true, true},
      {"BiasColor", [](TCellInfo& c) { c.SetBiasColor(clRed); }, true, false},
      {"DirectInput", [](TCellInfo& c) { c.SetDirectInput(false); }, false, false},
      {"ReadOnly", [](TCellInfo& c) { c.SetReadOnly(true); }, false, false},
      {"FixCell", [](TCellInfo& c) { c.SetFixCell(true); }, true, true},
      {"Mask", [](TCellInfo& c) { c.SetMask("99"); }, false, false},
      {"MaxLength", [](TCellInfo& c) { c.SetMaxLength(4); }, false, false},
      {"Hint", [](TCellInfo& c) { c.SetHint("h"); }, false, false},
      {"ImageIndex", [](TCellInfo& c) { c.SetImageIndex(2); }, false, true},
      {"TabNextCol", [](TCellInfo& c) { c.SetTabNextCol(2); }, false, false},
      {"GraphicTMargin", [](TCellInfo& c) { c.SetGraphicTMargin(7); }, true, true},
      {"Transparent", [](TCellInfo& c) { c.SetTransparent(true); }, false, false},
      {"WordWrap", [](TCellInfo& c) { c.SetWordWrap(true); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeGrid grid(3, 3);
    TCellInfo& cell = *grid.Cells(1, 1);
    cell.SetTabNextRow(2);  // creating the record hides the button by itself
    // Drops what creating the record has logged, so that the entries below belong to the setter
    // under test.
    grid.ClearLog();
    c.Set(cell);
    EXPECT_EQ(grid.CountLog("UpdateCell 1,1") > 0, c.Repaints);
    EXPECT_EQ(grid.CountLog("HideCustomCopyPanel") > 0, c.HidesPanel);
  }
}

TEST(CellSetters, HintAndImageRepaintOnlyWhenTheGridShowsThem) {
  FakeGrid grid(3, 3);
  // Both conditions are off in the table test above. With the hint symbol option on and images
  // present, the same two setters repaint their cell once.
  grid.OptionsValue = GridOptionBit(qgoShowHintSymbol);
  grid.HasImagesValue = true;
  grid.Cells(0, 0)->SetHint("h");
  grid.Cells(0, 1)->SetImageIndex(1);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 1);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,1"), 1);
}

TEST(CellSetters, HoldOffKeepsTheOptionButton) {
  FakeGrid grid(3, 3);
  grid.HoldOffFlag = true;
  // The same call hides the button in the table test, so its absence from the log is due to the
  // flag.
  grid.Cells(0, 0)->SetAlignment(taCenter);
  EXPECT_EQ(grid.CountLog("HideCustomCopyPanel"), 0);
}

TEST(CellSetters, NoRepaintWhileTheGridUpdates) {
  FakeGrid grid(3, 3);
  grid.UpdateCountValue = 1;
  grid.Cells(0, 0)->SetBackColor(clRed);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 0);
  // Unlike the repaint, this cannot be left out: the row's measured height may no longer fit, and
  // nothing else would say so once the update ends.
  EXPECT_EQ(grid.CountLog("ClearRowMeasured 0"), 1) << "the row is still marked";
}

TEST(CellSetters, ClampedValues) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(0, 0);
  // The limit is applied before the comparison. -1 becomes the smallest width, which the cell
  // already answers, so nothing is stored.
  cell.SetBiasWidth(-1);
  EXPECT_FALSE(cell.HasRecord());
  cell.SetBiasWidth(7);
  EXPECT_EQ(cell.BiasWidth(), 3);
  cell.SetMaxLength(-5);
  EXPECT_EQ(cell.MaxLength(), 0);
  // Cut to the size of a byte without a limit, 300 would come out as 300 - 256 = 44.
  cell.SetDigits(300);
  EXPECT_EQ(cell.Digits(), 255) << "a byte holds the digits; no wrap-around";
}

TEST(CellSetters, EditorsOnTheCellFollowTheirAttributes) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 2);
  // The editor kind and the cell both matter: only an editor open on this very cell is told about
  // the change.
  grid.OpenEditor(gekMemo, 1, 2, "typed");
  cell.SetBackColor(clRed);
  cell.SetMaxLength(8);
  cell.SetWordWrap(true);
  cell.SetPasswordChar('*');  // only the mask editor takes it; the memo cell repaints
  EXPECT_TRUE(grid.Log.contains(QStringLiteral("SetEditorColor %1 %2").arg(gekMemo).arg(clRed)));
  EXPECT_TRUE(grid.Log.contains(QStringLiteral("SetEditorMaxLength %1 8").arg(gekMemo)));
  EXPECT_TRUE(grid.Log.contains(QStringLiteral("SetEditorWordWrap %1 1").arg(gekMemo)));
  EXPECT_FALSE(grid.Log.join(' ').contains("SetEditorPasswordChar"));

  // A cell that may no longer be edited must not keep an open editor, so it is hidden instead of
  // being passed the new value.
  cell.SetReadOnly(true);
  EXPECT_EQ(grid.CountLog("HideEditor"), 1);
  grid.OpenEditor(gekMask, 1, 2, "typed");
  // The memo part has repainted (1,2) already, which would spoil the count of zero below.
  grid.ClearLog();
  cell.SetPasswordChar('#');
  EXPECT_EQ(grid.CountLog("SetEditorPasswordChar #"), 1);
  // The open editor takes the new character itself, so the cell is not repainted as it was with
  // the memo editor.
  EXPECT_EQ(grid.CountLog("UpdateCell 1,2"), 0);
}

TEST(CellSetters, CellTypeSetsMarginsForCheckAndRadio) {
  FakeGrid grid(3, 3);
  TCellInfo& check = *grid.Cells(0, 0);
  check.SetCellType(ctCheckBox);
  // The left margin goes from 3 to 15 for a check box.
  EXPECT_EQ(check.TextLMargin(), 15);
  TCellInfo& radio = *grid.Cells(0, 1);
  radio.SetCellType(ctRadioButton);
  // For a radio button the upper picture margin goes from 2 to 5.
  EXPECT_EQ(radio.GraphicTMargin(), 5);
  // The flag affects only what is set from here on, so a third cell is used whose margins are
  // still untouched.
  grid.LoadingFlag = true;
  TCellInfo& loaded = *grid.Cells(0, 2);
  loaded.SetCellType(ctCheckBox);
  EXPECT_EQ(loaded.TextLMargin(), 3) << "a loading grid applies the stored margins itself";
}

TEST(CellSetters, DigitsReformatNumericText) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(0, 0);
  // The type has to be numeric before the digits change, as only then is the text reformatted.
  cell.SetValueType(vtFloat);
  cell.SetText("3.14159");
  // A negative count is raised to 0, which turns 3.14159 into 3.
  cell.SetDigits(-2);
  EXPECT_EQ(cell.Digits(), 0);
  EXPECT_EQ(cell.Text(), "3");
  cell.SetDigits(2);
  // The stored text was itself rewritten to 3, so the lost decimals do not return: two digits give
  // 3.00 and not 3.14.
  EXPECT_EQ(cell.Text(), "3.00");
  // A text starting with an equals sign is a formula and is left as typed, although the cell is
  // still a number.
  cell.SetText("=A1");
  cell.SetDigits(4);
  EXPECT_EQ(cell.Text(), "=A1");
}

TEST(CellSetters, ValueTypeConvertsTheText) {
  struct Case {
    TValueType Type;
    QString Before;
    QString After;
  };
  // Text that does not fit its type is replaced, not trimmed: 12.7 as an integer becomes 0, not
  // 12. A value of the wrong sign also gives 0, except that vtWord empties the text. 2.50 fits and
  // is only rewritten as 2.5. Formulas, strings and the Chinese date keep their text.
  const Case cases[] = {
      {vtInteger, "12.7", "0"},  {vtInteger, "15", "15"},   {vtWord, "-5", ""},
      {vtWord, "7", "7"},        {vtNegInt, "8", "0"},      {vtNegInt, "-3", "-3"},
      {vtFloat, "2.50", "2.5"},  {vtPosFloat, "-1.5", "0"}, {vtNegFloat, "1.5", "0"},
      {vtFloat, "abc", "0"},     {vtString, "abc", "abc"},  {vtChineseDate, "x", "x"},
      {vtInteger, "=A1+1", "=A1+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before.toStdString() + " as " + std::to_string(c.Type));
    FakeGrid grid(2, 2);
    TCellInfo& cell = *grid.Cells(0, 0);
    cell.SetText(c.Before);
    // Another type comes first, so that the next call is a real change even when the wanted type
    // is the one the cell starts with. This step leaves the text alone, or "abc" could not survive
    // as a string.
    cell.SetValueType(vtBarCode);
    cell.SetValueType(c.Type);
    EXPECT_EQ(cell.Text(), c.After);
  }
}

TEST(CellSetters, SideTextReplacesMainText) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetText("main");
  // An empty side text equals what the cell has, so the main text stays. Only a real side text, as
  // below, pushes it out.
  cell.SetLeftText("");
  EXPECT_EQ(cell.Text(), "main");
  cell.SetLeftText("left");
  EXPECT_EQ(cell.Text(), "");
  EXPECT_EQ(cell.LeftText(), "left");
}

TEST(CellSetters, CoveredCellTakesAutoHeightWithoutRepaint) {
  FakeGrid grid(3, 3);
  // Spanning two columns puts (0,1) under the merge.
  grid.Cells(0, 0)->SetCols(2);
  grid.ClearLog();
  TCellInfo& covered = *grid.Cells(0, 1);
  covered.SetAutoHeight(true);
  EXPECT_TRUE(covered.AutoHeight());
  // The whole log is compared, so neither a repaint nor RestoreFocus may occur for a cell that is
  // not drawn itself.
  EXPECT_EQ(grid.Log, QStringList{"HideCustomCopyPanel"});
  grid.ClearLog();
  grid.Cells(1, 1)->SetAutoHeight(true);
  // The focus is restored before the repaint. A missing entry has index -1 and would pass this
  // comparison, hence the separate check on the next line.
  EXPECT_LT(grid.Log.indexOf("RestoreFocus"), grid.Log.indexOf("UpdateCell 1,1"));
  EXPECT_GE(grid.Log.indexOf("RestoreFocus"), 0);
  EXPECT_EQ(grid.CountLog("UpdateCell 1,1"), 1);
}

TEST(CellSetters, Ctl3DFramesAllSidesInTheRaisedLook) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 1);
  cell.SetCtl3D(true);
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) EXPECT_TRUE(cell.Frame(side));
  // White on the left and top with grey on the right and bottom gives the look of light falling
  // from the upper left.
  EXPECT_EQ(cell.LeftFrameColor(), clWhite);
  EXPECT_EQ(cell.TopFrameColor(), clWhite);
  EXPECT_EQ(cell.RightFrameColor(), clGray);
  EXPECT_EQ(cell.BottomFrameColor(), clGray);
  EXPECT_EQ(cell.BackColor(), clBtnFace);
  // The left border of (1,2) is the right border of (1,1), so it takes the grey of that side and
  // not the white of a left one.
  EXPECT_EQ(grid.Cells(1, 2)->LeftFrameColor(), clGray) << "the neighbour shares the border";
  cell.SetCtl3D(false);
  EXPECT_FALSE(cell.Frame(csLeft));
  // Switching off resets the background as well, from the button face to white.
  EXPECT_EQ(cell.BackColor(), clWhite);
}

// ---------------------------------------------------------------------------------------------
// Owned objects

TEST(CellOwnedObjects, CreatedOnFirstUseAsCopies) {
  FakeGrid grid(2, 2);
  // A size and an item the defaults lack, so that the copies can be told from newly made empty
  // objects.
  grid.GridFont.SetSize(12);
  grid.Columns(0)->Items()->Add("a");
  TCellInfo& cell = *grid.Cells(0, 0);
  EXPECT_FALSE(cell.PeekFont());
  // The first call to Font creates the cell's own font from the grid's; Items does the same from
  // the column's list.
  EXPECT_EQ(cell.Font()->Size(), 12);
  EXPECT_EQ(cell.Items()->Count(), 1);
  EXPECT_TRUE(cell.PeekFont() && cell.PeekItems());
  // Fonts and item lists are kept beside the record, so using them does not create it.
  EXPECT_FALSE(cell.HasRecord());
}

// Selecting among no items makes no list of the cell's own, which would hide the items its
// column is given later.
TEST(CellOwnedObjects, SelectingWithoutItemsKeepsFollowingTheColumnsItems) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetCellType(ctCombo);
  // Index 1 points at nothing yet. Looking for the item must not go through the creating Items
  // call.
  cell.SetItemIndex(1);
  EXPECT_FALSE(cell.PeekItems());
  // The column gets its items only now. A list of the cell's own, made one step earlier, would be
  // empty and answer 0 below.
  grid.Columns(0)->Items()->SetText("a\r\nb");
  EXPECT_EQ(cell.Items()->Count(), 2);
  cell.SetItemIndex(1);
  // With two items the same index is valid and is stored.
  EXPECT_EQ(cell.Rec()->ItemIndex, 1);
}

// A cell going with its grid tells its adapter; a hook that raises then does not stop it.
TEST(CellOwnedObjects, AnAdapterRaisingOnDetachDoesNotStopTheCellGoing) {
  // Outlives the inner block, as the grid deletes its cells at the closing brace and the adapter
  // reports then.
  bool told = false;
  {
    FakeGrid grid(2, 2);
    using Raising = RaisingOnDetach<ICellAdapter, TCellInfo>;
    // The cell holds the adapter through a shared pointer and needs no help from the test to keep
    // it until the grid goes.
    grid.Cells(0, 0)->SetCellAdapter(std::make_shared<Raising>(&told));
  }
  EXPECT_TRUE(told);
}

TEST(CellOwnedObjects, FontChangeRepaintsUnlessParentFontOrLoading) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  // The change is made on the font object, not through a setter of the cell, so the font has to
  // report back to its cell for the repaint.
  cell.Font()->SetSize(14);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 1);
  grid.ClearLog();
  cell.SetParent_Font(true);
  cell.Font()->SetSize(16);
  // The count also covers SetParent_Font itself: neither the switch nor the later size change
  // repaints.
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 0);
}

TEST(CellOwnedObjects, ComboItemsChangeResetsIndexAndRefreshesPickList) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetCellType(ctCombo);
  cell.Items()->Add("a");
  cell.Items()->Add("b");
  cell.SetItemIndex(1);
  // Opened before the list changes, since only an open editor has a pick list to refresh.
  grid.OpenEditor(gekMask, 0, 0, "b");
  grid.ClearLog();
  cell.Items()->Add("c");
  // The index is dropped whenever the items change, even when one is only added at the end as
  // here, because it might now point at a different item.
  EXPECT_EQ(cell.Rec()->ItemIndex, -1);
  // The 3 is the number of items passed on, so the editor gets the list with the new entry in it.
  EXPECT_EQ(grid.CountLog("SetEditorPickList 3"), 1);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 1);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

TEST(CellLifeCycle, DestructorLeavesTheGridsRegistries) {
  auto grid = std::make_unique<FakeGrid>(3, 3);
  TCellInfo* cell = grid->Cells(1, 1);
  // The span, the formula and the name each enter the cell into a different registry of the grid.
  cell->SetCols(2);
  cell->SetText("=A1+1");
  cell->SetName("total");
  ASSERT_EQ(grid->MergeCells.size(), 1u);
  ASSERT_EQ(grid->CellNames()->Count(), 1);
  // The slot is 1 * 3 + 1 = 4. It is emptied before the delete, as the store would otherwise keep
  // a pointer to a cell that is gone.
  grid->CellList()->Put(4, nullptr);
  delete cell;
  EXPECT_TRUE(grid->MergeCells.empty());
  EXPECT_TRUE(grid->FormulaCells.empty());
  // The entry carries the position and the formula text, so the destructor must report it while
  // the cell still has both.
  EXPECT_EQ(grid->CountLog("DeleteFormulaCellList 1,1 =A1+1"), 1);
  EXPECT_EQ(grid->CellNames()->Count(), 0);
}

TEST(CellLifeCycle, DyingGridKeepsRegistriesButNamesGo) {
  FakeGrid grid(3, 3);
  TCellInfo* cell = grid.Cells(0, 0);
  cell->SetCols(2);
  cell->SetName("n");
  // A grid being destroyed is no longer asked to tidy its merge list, whereas the name is still
  // taken out.
  grid.DestroyingFlag = true;
  grid.CellList()->Put(0, nullptr);
  delete cell;
  EXPECT_EQ(grid.MergeCells.size(), 1u);
  EXPECT_EQ(grid.CellNames()->Count(), 0);
  // The entry left behind refers to the deleted cell, so it is dropped before the grid itself
  // goes.
  grid.MergeCells.clear();
}

// ---------------------------------------------------------------------------------------------
// Store and neighbours

TEST(CellStore, GetNeverCreatesAndAnswersNullOutside) {
  FakeGrid grid(2, 3);
  TCellList& store = *grid.CellList();
  // An index below 0 or at the count is answered with null, so neighbour code may pass on an index
  // without checking it.
  EXPECT_EQ(store.Get(-1), nullptr);
  EXPECT_EQ(store.Get(store.Count()), nullptr);
  // Slot 4 is inside the grid, row 1 and column 1 of three columns, but no cell has been made
  // there yet.
  EXPECT_EQ(store.Get(4), nullptr);
  EXPECT_EQ(grid.CellCount(), 0);
  // Cells does create, and the store then answers with that same object.
  TCellInfo* cell = grid.Cells(1, 1);
  EXPECT_EQ(store.Get(4), cell);
}

TEST(CellStore, NeighbourIndexes) {
  FakeGrid grid(5, 6);
  TCellInfo& merged = *grid.Cells(2, 1);
  merged.SetCols(3);
  // The merge covers columns 1 to 3, so its right neighbour is in column 4: index 2 * 6 + 4 = 16.
  EXPECT_EQ(merged.RightCell(), 2 * 6 + 4);
  // The variant by index takes a single step and ignores the span: 13 is the merged cell itself,
  // and 14 lies still under it.
  EXPECT_EQ(merged.RightCellByIndex(13), 14);
  EXPECT_EQ(merged.LeftCell(), 12);
  EXPECT_EQ(grid.Cells(0, 0)->LeftCell(), -1);
  EXPECT_EQ(grid.Cells(0, 0)->TopCell(), -1);
  TCellInfo& tall = *grid.Cells(3, 0);
  tall.SetRows(2);
  // The cell covers rows 3 and 4, the last two, so nothing lies below. By index it is one row down
  // again, 18 + 6 = 24.
  EXPECT_EQ(tall.BottomCell(), -1);
  EXPECT_EQ(tall.BottomCellByIndex(18), 24);
  EXPECT_EQ(tall.TopCellByIndex(5), -1);
  // Index 5 ends the first row. Adding 1 would give 6, the start of the next row, which is not a
  // neighbour.
  EXPECT_EQ(grid.Cells(0, 5)->RightCellByIndex(5), -1);
  EXPECT_EQ(grid.Cells(0, 0)->GetRightCell(), nullptr) << "neighbour access never creates";
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

// Grouped rows hide the lines between a group's rows in the grouping columns.
TEST(CellGetters, GroupedRowsHideLines) {
  FakeGrid grid(8, 4);
  // Columns 0 to 2 group at levels 0 to 2, while column 3 keeps its default and stays out of the
  // grouping.
  for (int col = 0; col < 3; ++col) grid.Columns(col)->SetGroupIndex(col);
  grid.FirstGroupedRowValue = 1;
  grid.LastGroupedRowValue = 5;
  // In each entry the first number is the kind of row (0 data, 1 header, 2 footer), the second the
  // level and the third the last-column mark.
  grid.RowGroups[1] = {0, 2, 0};  // data row
  grid.RowGroups[2] = {2, 2, 0};  // footer, level 2
  grid.RowGroups[3] = {1, 2, 0};  // header, level 2, expanded
  grid.RowGroups[4] = {1, 2, 0};  // header, level 2, collapsed
  // Tells row 4 apart from row 3, whose entry is otherwise the same.
  grid.ExpandedRows[4] = false;
  grid.RowGroups[5] = {1, 2, 2};  // header with a last-column mark
  struct Case {
    int Row;
    int Col;
    bool Top;
    bool Bottom;
  };
  // At level 2 the deciding column is 1: those to its left hide both lines, those to its right
  // keep both. In column 1 a footer keeps only the bottom line, closing its group, and an expanded
  // header only the top one, opening it. A collapsed header keeps both, having no rows shown
  // beneath it, and so does the header with the mark.
  const Case cases[] = {
      {1, 0, false, false}, {1, 3, true, true},   // column 3 does not group
      {2, 1, false, true},  {2, 2, true, true},   {2, 0, false, false},
      {3, 0, false, false}, {3, 1, true, false},  {3, 2, true, true},
      {4, 1, true, true},   {4, 0, false, false}, {5, 1, true, true},
      {6, 0, true, true},                         // outside the grouped rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.Row).arg(c.Col).toStdString());
    const TCellInfo& cell = *grid.Cells(c.Row, c.Col);
    EXPECT_EQ(cell.TopLine(), c.Top);
    EXPECT_EQ(cell.BottomLine(), c.Bottom);
    // Grouping changes only what TopLine answers. The cell's own setting stays on, also in rows
    // where the line is hidden.
    EXPECT_TRUE(cell.InternalTopLine());
  }
}

TEST(CellGetters, BoundCellsEditWithTheirFieldsMask) {
  FakeGrid grid(3, 3);
  FakeField field;
  field.EditMask = "0000";
  grid.MasterFields[{0, 0}] = &field;
  TCellInfo& cell = *grid.Cells(0, 0);
  // Read through the cell although the mask was given to the field, so the field comes before the
  // column's mask.
  EXPECT_EQ(cell.Mask(), "0000");
  // The write takes the same way back and changes the field itself, so whatever else uses that
  // field sees the new mask too.
  cell.SetMask("99");
  EXPECT_EQ(field.EditMask, "99");
  EXPECT_FALSE(cell.HasRecord()) << "the mask lives in the field";
}

}  // namespace
}  // namespace qel::testing
