// Column defaults and how a change reaches the cells of the column; Assign and names.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <utility>

#include "ColumnTestGrid.h"
#include "foundation/Ux_Theme.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Picture.h"

namespace qel::testing {
namespace {

// The editors and the records share one letter-case type, which records store as a byte.
static_assert(std::is_same_v<decltype(std::declval<const TQelColumn&>().CharCase()), TEditCharCase> &&
              sizeof(TEditCharCase) == 1);

TEST(Column, StartsWithTheDefaultsAndTheGridColour) {
  ColumnTestGrid grid(1, 1);
  // The back colour starts as the grid's colour, so the grid gets one other than white before the
  // column is made.
  grid.ColorValue = clAqua;
  TQelColumn column(&grid);
  EXPECT_EQ(column.BackColor(), clAqua);
  EXPECT_EQ(column.Alignment(), taLeftJustify);
  EXPECT_EQ(column.VerAlignment(), vtaCenter);
  EXPECT_EQ(column.Digits(), 2);
  EXPECT_TRUE(column.ThousandSeparators());
  EXPECT_EQ(column.ComboItemHeight(), 13);
  EXPECT_EQ(column.TextLMargin(), 3);
  EXPECT_EQ(column.TextRMargin(), 4);
  EXPECT_EQ(column.GraphicLMargin(), 4);
  EXPECT_EQ(column.ImageIndex(), -1);
  EXPECT_EQ(column.Increment(), 1.0);
  EXPECT_EQ(column.VerticalTextSpace(), 3);
  EXPECT_EQ(column.DropDownCount(), 7);
  EXPECT_EQ(column.BarCode_Typ(), bcCodeEAN13);
  EXPECT_EQ(column.BarCode_CheckSumMethod(), csmModulo10);
  EXPECT_EQ(column.BarCode_Color(), clWhite);
  EXPECT_EQ(column.GroupIndex(), -1);
  EXPECT_EQ(column.FilterType(), ftAll);
  EXPECT_TRUE(column.Printable());
}

// One default: how to change it on the column, how a cell reads it, and whether the change is
// bracketed by BeginUpdate / EndUpdate (which repaints the grid).
struct DefaultCase {
  const char* Name;
  // Must set a constant that differs from the default: the test expects a change on the first call
  // and no log entry on the second.
  std::function<void(TQelColumn&)> Set;
  // Answers as text so that strings, numbers, colours and enumerations fit one table.
  std::function<QString(const TCellInfo&)> Read;
  // True expects exactly one EndUpdate for the change, false expects none.
  bool Batched;
};

template <typename T>
QString Str(T value) {
  // Going through double lets one template serve enumerations, booleans and numbers.
  // QString::number then prints six significant digits, so 12632256 becomes 1.26323e+07. Two
  // values that agree in those digits look equal, and a row has to pick a new value that differs
  // from the old one by more than that.
  return QString::number(static_cast<double>(value));
}

// The rows are run by EveryDefaultReachesTheCellsOfItsColumn; a further default is covered by
// adding its setter, the cell's getter and the expected repainting. ImageIndex is listed without a
// repaint because the grid of that test has no images, and ImageIndexRepaintsOnlyWithImages covers
// the other case. Cell type and items have tests of their own further down.
const DefaultCase kDefaults[] = {
    {"Alignment", [](TQelColumn& c) { c.SetAlignment(taCenter); },
     [](const TCellInfo& c) { return Str(c.Alignment()); }, true},
    {"BiasColor", [](TQelColumn& c) { c.SetBiasColor(clRed); },
     [](const TCellInfo& c) { return Str(c.BiasColor()); }, true},
    {"BiasDirection", [](TQelColumn& c) { c.SetBiasDirection(bdUp); },
     [](const TCellInfo& c) { return Str(c.BiasDirection()); }, true},
    {"BiasStyle", [](TQelColumn& c) { c.SetBiasStyle(psDot); },
     [](const TCellInfo& c) { return Str(c.BiasStyle()); }, true},
    {"BiasWidth", [](TQelColumn& c) { c.SetBiasWidth(3); },
     [](const TCellInfo& c) { return Str(c.BiasWidth()); }, true},
    {"BrushStyle", [](TQelColumn& c) { c.SetBrushStyle(bsCross); },
     [](const TCellInfo& c) { return Str(c.BrushStyle()); }, true},
    {"Digits", [](TQelColumn& c) { c.SetDigits(5); },
     [](const TCellInfo& c) { return Str(c.Digits()); }, true},
    {"GraphicHorAlignment", [](TQelColumn& c) { c.SetGraphicHorAlignment(taRightJustify); },
     [](const TCellInfo& c) { return Str(c.GraphicHorAlignment()); }, true},
    {"GraphicVerAlignment", [](TQelColumn& c) { c.SetGraphicVerAlignment(vtaBottom); },
     [](const TCellInfo& c) { return Str(c.GraphicVerAlignment()); }, true},
    {"GraphicLMargin", [](TQelColumn& c) { c.SetGraphicLMargin(11); },
     [](const TCellInfo& c) { return Str(c.GraphicLMargin()); }, true},
    {"GraphicTMargin", [](TQelColumn& c) { c.SetGraphicTMargin(12); },
     [](const TCellInfo& c) { return Str(c.GraphicTMargin()); }, true},
    {"GraphicRMargin", [](TQelColumn& c) { c.SetGraphicRMargin(13); },
     [](const TCellInfo& c) { return Str(c.GraphicRMargin()); }, true},
    {"GraphicBMargin", [](TQelColumn& c) { c.SetGraphicBMargin(14); },
     [](const TCellInfo& c) { return Str(c.GraphicBMargin()); }, true},
    {"TextLMargin", [](TQelColumn& c) { c.SetTextLMargin(21); },
     [](const TCellInfo& c) { return Str(c.TextLMargin()); }, true},
    {"TextTMargin", [](TQelColumn& c) { c.SetTextTMargin(22); },
     [](const TCellInfo& c) { return Str(c.TextTMargin()); }, true},
    {"TextRMargin", [](TQelColumn& c) { c.SetTextRMargin(23); },
     [](const TCellInfo& c) { return Str(c.TextRMargin()); }, true},
    {"TextBMargin", [](TQelColumn& c) { c.SetTextBMargin(24); },
     [](const TCellInfo& c) { return Str(c.TextBMargin()); }, true},
    {"ThousandSeparators", [](TQelColumn& c) { c.SetThousandSeparators(false); },
     [](const TCellInfo& c) { return Str(c.ThousandSeparators()); }, true},
    {"TileGraphic", [](TQelColumn& c) { c.SetTileGraphic(true); },
     [](const TCellInfo& c) { return Str(c.TileGraphic()); }, true},
    {"Stretch", [](TQelColumn& c) { c.SetStretch(true); },
     [](const TCellInfo& c) { return Str(c.Stretch()); }, true},
    {"StretchFine", [](TQelColumn& c) { c.SetStretchFine(true); },
     [](const TCellInfo& c) { return Str(c.StretchFine()); }, true},
    {"Transparent", [](TQelColumn& c) { c.SetTransparent(true); },
     [](const TCellInfo& c) { return Str(c.Transparent()); }, true},
    {"TransparentColor", [](TQelColumn& c) { c.SetTransparentColor(clLime); },
     [](const TCellInfo& c) { return Str(c.TransparentColor()); }, true},
    {"ValueType", [](TQelColumn& c) { c.SetValueType(vtCurrency); },
     [](const TCellInfo& c) { return Str(c.ValueType()); }, true},
    {"VerAlignment", [](TQelColumn& c) { c.SetVerAlignment(vtaTop); },
     [](const TCellInfo& c) { return Str(c.VerAlignment()); }, true},
    {"VerticalText", [](TQelColumn& c) { c.SetVerticalText(true); },
     [](const TCellInfo& c) { return Str(c.VerticalText()); }, true},
    {"WordWrap", [](TQelColumn& c) { c.SetWordWrap(true); },
     [](const TCellInfo& c) { return Str(c.WordWrap()); }, true},
    {"ValueChecked", [](TQelColumn& c) { c.SetValueChecked("yes"); },
     [](const TCellInfo& c) { return c.ValueChecked(); }, true},
    {"ValueUnChecked", [](TQelColumn& c) { c.SetValueUnChecked("no"); },
     [](const TCellInfo& c) { return c.ValueUnChecked(); }, true},
    {"TrimZero", [](TQelColumn& c) { c.SetTrimZero(true); },
     [](const TCellInfo& c) { return Str(c.TrimZero()); }, true},
    {"FontAngle", [](TQelColumn& c) { c.SetFontAngle(90); },
     [](const TCellInfo& c) { return Str(c.FontAngle()); }, true},
    {"ShrinkToFit", [](TQelColumn& c) { c.SetShrinkToFit(true); },
     [](const TCellInfo& c) { return Str(c.ShrinkToFit()); }, true},
    {"ShowCurrencyLine", [](TQelColumn& c) { c.SetShowCurrencyLine(false); },
     [](const TCellInfo& c) { return Str(c.ShowCurrencyLine()); }, true},
    {"VerticalTextSpace", [](TQelColumn& c) { c.SetVerticalTextSpace(9); },
     [](const TCellInfo& c) { return Str(c.VerticalTextSpace()); }, true},
    {"BarCode_Modul", [](TQelColumn& c) { c.SetBarCode_Modul(3); },
     [](const TCellInfo& c) { return Str(c.BarCode_Modul()); }, true},
    {"BarCode_Ratio", [](TQelColumn& c) { c.SetBarCode_Ratio(2.5); },
     [](const TCellInfo& c) { return Str(c.BarCode_Ratio()); }, true},
    {"BarCode_Typ", [](TQelColumn& c) { c.SetBarCode_Typ(bcCode128); },
     [](const TCellInfo& c) { return Str(c.BarCode_Typ()); }, true},
    {"BarCode_Checksum", [](TQelColumn& c) { c.SetBarCode_Checksum(true); },
     [](const TCellInfo& c) { return Str(c.BarCode_Checksum()); }, true},
    {"BarCode_CheckSumMethod", [](TQelColumn& c) { c.SetBarCode_CheckSumMethod(csmNone); },
     [](const TCellInfo& c) { return Str(c.BarCode_CheckSumMethod()); }, true},
    {"BarCode_Angle", [](TQelColumn& c) { c.SetBarCode_Angle(90); },
     [](const TCellInfo& c) { return Str(c.BarCode_Angle()); }, true},
    {"BarCode_Color", [](TQelColumn& c) { c.SetBarCode_Color(clYellow); },
     [](const TCellInfo& c) { return Str(c.BarCode_Color()); }, true},
    {"BarCode_ColorBar", [](TQelColumn& c) { c.SetBarCode_ColorBar(clNavy); },
     [](const TCellInfo& c) { return Str(c.BarCode_ColorBar()); }, true},
    {"BarCode_ShowText", [](TQelColumn& c) { c.SetBarCode_ShowText(false); },
     [](const TCellInfo& c) { return Str(c.BarCode_ShowText()); }, true},
    {"BackColor", [](TQelColumn& c) { c.SetBackColor(clSilver); },
     [](const TCellInfo& c) { return Str(c.BackColor()); }, true},
    {"PasswordChar", [](TQelColumn& c) { c.SetPasswordChar('*'); },
     [](const TCellInfo& c) { return Str(c.PasswordChar()); }, true},
    {"ComboItemHeight", [](TQelColumn& c) { c.SetComboItemHeight(20); },
     [](const TCellInfo& c) { return Str(c.ComboItemHeight()); }, false},
    {"Cursor", [](TQelColumn& c) { c.SetCursor(-21); },
     [](const TCellInfo& c) { return Str(c.Cursor()); }, false},
    {"Hint", [](TQelColumn& c) { c.SetHint("tip"); }, [](const TCellInfo& c) { return c.Hint(); },
     false},
    {"Increment", [](TQelColumn& c) { c.SetIncrement(0.25); },
     [](const TCellInfo& c) { return Str(c.Increment()); }, false},
    {"Printable", [](TQelColumn& c) { c.SetPrintable(false); },
     [](const TCellInfo& c) { return Str(c.Printable()); }, false},
    {"PrintCurrencyLine", [](TQelColumn& c) { c.SetPrintCurrencyLine(false); },
     [](const TCellInfo& c) { return Str(c.PrintCurrencyLine()); }, false},
    {"CharCase", [](TQelColumn& c) { c.SetCharCase(ecUpperCase); },
     [](const TCellInfo& c) { return Str(c.CharCase()); }, false},
    {"DropDownCount", [](TQelColumn& c) { c.SetDropDownCount(12); },
     [](const TCellInfo& c) { return Str(c.DropDownCount()); }, false},
    {"Tag", [](TQelColumn& c) { c.SetTag("t"); }, [](const TCellInfo& c) { return c.Tag(); },
     false},
    {"Mask", [](TQelColumn& c) { c.SetMask("000"); }, [](const TCellInfo& c) { return c.Mask(); },
     false},
    {"MaxLength", [](TQelColumn& c) { c.SetMaxLength(8); },
     [](const TCellInfo& c) { return Str(c.MaxLength()); }, false},
    {"ImageIndex", [](TQelColumn& c) { c.SetImageIndex(4); },
     [](const TCellInfo& c) { return Str(c.ImageIndex()); }, false},
    {"DirectInput", [](TQelColumn& c) { c.SetDirectInput(false); },
     [](const TCellInfo& c) { return Str(c.DirectInput()); }, false},
    {"FixCell", [](TQelColumn& c) { c.SetFixCell(true); },
     [](const TCellInfo& c) { return Str(c.FixCell()); }, false},
    {"ReadOnly", [](TQelColumn& c) { c.SetReadOnly(true); },
     [](const TCellInfo& c) { return Str(c.ReadOnly()); }, false},
};

// A cell with its own record takes the new default into the record; a cell without one
// answers it through its column and stays without a record; a cell of another column keeps
// its value.
TEST(Column, EveryDefaultReachesTheCellsOfItsColumn) {
  for (const DefaultCase& test : kDefaults) {
    SCOPED_TRACE(test.Name);
    // A new grid for each row keeps the change of one default out of the next row's readings.
    ColumnTestGrid grid(3, 2);
    TCellInfo& styled = *grid.Cells(0, 0);
    // Gives the cell its own record. The cell then reads from that record, so a setter that
    // changed just the column would leave the old value here.
    styled.CheckNil();
    // Same column, but no CheckNil: the value has to come from the column at the time of reading.
    TCellInfo& plain = *grid.Cells(1, 0);
    TCellInfo& neighbour = *grid.Cells(0, 1);
    neighbour.CheckNil();
    const QString before = test.Read(styled);
    grid.ClearLog();

    test.Set(*grid.Columns(0));

    // Also catches a row whose constant happens to be the default already, which would make the
    // comparisons after it worthless.
    EXPECT_NE(test.Read(styled), before);
    EXPECT_EQ(test.Read(plain), test.Read(styled));
    // Checked after the read above, so it also shows that reading does not create a record.
    EXPECT_FALSE(plain.HasRecord());
    EXPECT_EQ(test.Read(neighbour), before);
    EXPECT_EQ(grid.CountLog("EndUpdate"), test.Batched ? 1 : 0);
    // Back at zero, so each BeginUpdate was met by an EndUpdate, also for setters that are not
    // batched.
    EXPECT_EQ(grid.UpdateCountValue, 0);

    // Setting the value the column already has must do nothing that the grid can log, neither
    // repaint nor touch an editor.
    grid.ClearLog();
    test.Set(*grid.Columns(0));
    EXPECT_TRUE(grid.Log.isEmpty()) << grid.Log.join(", ").toStdString();
  }
}

TEST(Column, ImageIndexRepaintsOnlyWithImages) {
  ColumnTestGrid grid(1, 1);
  grid.Columns(0)->SetImageIndex(1);
  EXPECT_EQ(grid.CountLog("EndUpdate"), 0);
  // The grid has no images until this is set. The next call uses another index because repeating 1
  // would be dropped as no change.
  grid.HasImagesValue = true;
  grid.Columns(0)->SetImageIndex(2);
  EXPECT_EQ(grid.CountLog("EndUpdate"), 1);
}

TEST(Column, EditorRulesOfTheSetters) {
  ColumnTestGrid grid(2, 2);
  TQelColumn& column = *grid.Columns(1);
  // The editor stands at row 1, column 1, so it belongs to the second column, the one under test.
  grid.OpenEditor(gekMask, 1, 1, "x");
  column.SetBackColor(clRed);
  column.SetMask("00");
  column.SetMaxLength(5);
  column.SetPasswordChar('#');
  EXPECT_TRUE(grid.Log.contains(QStringLiteral("SetEditorColor 0 %1").arg(clRed)));
  EXPECT_TRUE(grid.Log.contains("SetEditorMask 00"));
  EXPECT_TRUE(grid.Log.contains("SetEditorMaxLength 0 5"));
  EXPECT_TRUE(grid.Log.contains("SetEditorPasswordChar #"));
  // These four setters hand their value to the open editor and leave it open; SetReadOnly below is
  // the one that closes it.
  EXPECT_EQ(grid.CountLog("HideEditor"), 0);

  // An editor of another column hears nothing; the closing setters close only their own.
  grid.ClearLog();
  grid.Columns(0)->SetBackColor(clBlue);
  grid.Columns(0)->SetReadOnly(true);
  EXPECT_TRUE(grid.Log.filter("SetEditor").isEmpty());
  EXPECT_EQ(grid.CountLog("HideEditor"), 0);
  // The count is one although column 0 was made read-only just before: that call must not close an
  // editor of this column.
  column.SetReadOnly(true);
  EXPECT_EQ(grid.CountLog("HideEditor"), 1);
}

TEST(Column, CellTypeMovesTheMarginsAndReachesRecords) {
  ColumnTestGrid grid(2, 1);
  // Without a record the cell would answer through the column, and the checks would not show
  // whether the setter reaches records.
  grid.Cells(0, 0)->CheckNil();
  TQelColumn& column = *grid.Columns(0);
  column.SetCellType(ctCheckBox);
  // The left margin moves from its default of 3 to 21 with themes and to 15 without, so the
  // expectation asks UseThemes and the test holds in either setting.
  EXPECT_EQ(column.TextLMargin(), UseThemes() ? 21 : 15);
  EXPECT_EQ(grid.Cells(0, 0)->CellType(), ctCheckBox);
  EXPECT_EQ(grid.Cells(0, 0)->TextLMargin(), column.TextLMargin());
  column.SetCellType(ctRadioButton);
  EXPECT_EQ(column.GraphicTMargin(), 5);
  EXPECT_EQ(grid.Cells(0, 0)->CellType(), ctRadioButton);
  EXPECT_EQ(grid.UpdateCountValue, 0);
}

TEST(Column, OtherSettersWithWorkOfTheirOwn) {
  ColumnTestGrid grid(1, 1);
  TQelColumn& column = *grid.Columns(0);
  column.SetAutoHeight(true);
  EXPECT_TRUE(column.AutoHeight());
  EXPECT_EQ(grid.CountLog("Invalidate"), 1);
  column.SetFormulaType(ftSum);
  EXPECT_EQ(column.FormulaType(), ftSum);

  // The long form fills both conditions, the join and the numeric flag, so that the short form has
  // something to overwrite.
  column.SetCustomFilter(fcEquals, "a", true, fcContains, "b", true);
  // The short form replaces the first condition and the numeric flag and turns the second
  // condition off. The second value "b" and the join stay as they were, so code that reads them
  // has to look at FilterCondition2 first.
  column.SetCustomFilter(fcIsLessThan, "9", false);
  EXPECT_EQ(column.FilterCondition1(), fcIsLessThan);
  EXPECT_EQ(column.FilterValue1(), "9");
  EXPECT_EQ(column.FilterCondition2(), fcNone);
  EXPECT_EQ(column.FilterValue2(), "b");
  EXPECT_TRUE(column.FilterJoinAnd());
  EXPECT_FALSE(column.FilterNumeric());
}

TEST(Column, ItemsAndPictureReachCellsThatKeepTheirOwn) {
  ColumnTestGrid grid(2, 1);
  TCellInfo& owner = *grid.Cells(0, 0);
  // Asking for the list gives the cell one of its own, which the column must then keep up to date.
  owner.Items();
  TCellInfo& other = *grid.Cells(1, 0);
  grid.Columns(0)->Items()->SetText("a\r\nb");
  EXPECT_EQ(owner.Items()->Count(), 2);
  // PeekItems looks without creating a list; Items would create one and defeat the check.
  EXPECT_FALSE(other.PeekItems());

  // While a document loads, a change of the column's list is not passed on: the column now holds
  // "c" alone and the cell keeps its two items.
  grid.LoadingFlag = true;
  grid.Columns(0)->Items()->SetText("c");
  EXPECT_EQ(owner.Items()->Count(), 2);
}

TEST(Column, AssignCopiesDefaultsAndPushesThemIntoRecords) {
  ColumnTestGrid grid(2, 2);
  TQelColumn& source = *grid.Columns(0);
  source.SetAlignment(taRightJustify);
  source.SetDigits(4);
  // Neither this value nor the name set next is copied by Assign. Copying the name would give two
  // columns of one grid the same name.
  source.SetValueChecked("Y");
  source.SetName("Source");
  source.SetTag("tag");
  source.Items()->SetText("x\r\ny");
  source.Title()->SetCaption("Title");
  TCellInfo& styled = *grid.Cells(1, 1);
  styled.CheckNil();
  grid.ClearLog();

  TQelColumn& target = *grid.Columns(1);
  target.SetIndex(1);
  target.Assign(&source);

  EXPECT_EQ(target.Alignment(), taRightJustify);
  EXPECT_EQ(target.Digits(), 4);
  EXPECT_EQ(target.Tag(), "tag");
  EXPECT_EQ(target.Items()->Count(), 2);
  // The items are copied into the target's own list. With a shared list, a later change to one
  // column would show in the other.
  EXPECT_NE(target.Items(), source.Items());
  EXPECT_EQ(target.Title()->Caption(), "Title");
  EXPECT_EQ(target.ValueChecked(), "");
  EXPECT_EQ(target.Name(), "");
  EXPECT_EQ(styled.Alignment(), taRightJustify);
  EXPECT_EQ(styled.Digits(), 4);
  EXPECT_EQ(styled.Items()->Count(), 2);
  EXPECT_EQ(grid.UpdateCountValue, 0);
  EXPECT_EQ(grid.CountLog("UpdateFormula"), 0);
  // The second column begins where the first ends, so the rectangle starts at the width of source
  // and leaves the first column out.
  EXPECT_TRUE(
      grid.Log.contains(QStringLiteral("InvalidateRect %1,0,640,400").arg(0 + source.Width())));
  // Assigning null is accepted and changes nothing; the alignment from the first Assign remains.
  target.Assign(nullptr);
  EXPECT_EQ(target.Alignment(), taRightJustify);
}

TEST(Column, NamesAreUniqueInAnyLetterCase) {
  ColumnTestGrid grid(1, 3);
  grid.Columns(0)->SetName("Price");
  // Refused because the comparison ignores letter case: the column keeps its empty name and the
  // user gets one message.
  grid.Columns(1)->SetName("PRICE");
  EXPECT_EQ(grid.Columns(1)->Name(), "");
  ASSERT_EQ(grid.MessageBoxes.size(), 1u);
  EXPECT_EQ(grid.MessageBoxes[0].first, QStringLiteral("名为 PRICE 的列已经存在"));
  EXPECT_EQ(grid.MessageBoxes[0].second, QStringLiteral("提示"));

  // Renaming frees the old name; a column may change the case of its own name.
  grid.Columns(0)->SetName("Cost");
  grid.Columns(1)->SetName("price");
  // A search for the name would find this very column, which must not count as a clash.
  grid.Columns(1)->SetName("Price");
  EXPECT_EQ(grid.Columns(1)->Name(), "Price");
  // Still the one message from the first clash, so the three renames raised none.
  EXPECT_EQ(grid.MessageBoxes.size(), 1u);

  // A document that holds a name twice: the later column takes it, quietly.
  grid.LoadingFlag = true;
  grid.Columns(2)->SetName("COST");
  EXPECT_EQ(grid.Columns(2)->Name(), "COST");
  EXPECT_EQ(grid.Columns(0)->Name(), "");
  EXPECT_EQ(grid.MessageBoxes.size(), 1u);
}

TEST(Column, DestroyedColumnGivesItsNameBack) {
  ColumnTestGrid grid(1, 1);
  {
    // Named in an inner scope so that its destructor runs before the next SetName. If the name
    // stayed registered, "gone" would clash with "Gone", since letter case is ignored, and column
    // 0 would get a message instead of the name.
    TQelColumn temporary(&grid);
    temporary.SetName("Gone");
  }
  grid.Columns(0)->SetName("gone");
  EXPECT_EQ(grid.Columns(0)->Name(), "gone");
  EXPECT_TRUE(grid.MessageBoxes.empty());
}

TEST(Column, AdapterHearsDetachThenAttach) {
  struct Recorder : IColumnAdapter {
    // Both recorders write to the same list, so the entries show the order across adapters and not
    // just within one.
    QStringList* log;
    QString name;
    void Attach(TQelColumn*) override { *log << name + " attach"; }
    void Detach() override { *log << name + " detach"; }
  };
  ColumnTestGrid grid(1, 1);
  QStringList log;
  auto first = std::make_shared<Recorder>();
  first->log = &log;
  first->name = "first";
  auto second = std::make_shared<Recorder>();
  second->log = &log;
  second->name = "second";
  grid.Columns(0)->SetColumnAdapter(first);
  // Replacing an adapter must release the old one before the new one takes the column, so that the
  // two are not attached together.
  grid.Columns(0)->SetColumnAdapter(second);
  EXPECT_EQ(log, QStringList({"first attach", "first detach", "second attach"}));
}

}  // namespace
}  // namespace qel::testing
