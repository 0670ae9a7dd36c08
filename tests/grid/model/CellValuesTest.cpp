// Typed views of the text and the item selection of combo and radio-button cells.
#include <gtest/gtest.h>

#include "FakeGrid.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

namespace qel::testing {
namespace {

// Sends text and typed values through one cell of a fake grid and checks both directions, then
// ties the cell's selection to its item list. What the typed setters write is checked as text,
// which the typed getters also read from. The ComboCell tests start from a cell that already holds
// three items and from an empty log, while the radio-button test binds a field that receives and
// supplies the index.
TEST(CellValues, TypedReads) {
  struct Case {
    QString Text;
    bool Boolean;
    int Integer;
    double Float;
  };
  // Text that is not wholly a number reads as 0 and not by its leading digits, so "1,5" gives 0
  // rather than 1. "-12.25" has a float value but no integer one, and its boolean is false too.
  const Case cases[] = {
      {"TRUE", true, 0, 0},  {"true", true, 0, 0}, {"False", false, 0, 0},
      {"0", false, 0, 0},    {"2", true, 2, 2},    {"abc", false, 0, 0},
      {"", false, 0, 0},     {"1,5", false, 0, 0}, {"-12.25", false, 0, -12.25},
  };
  FakeGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    cell.SetText(c.Text);
    EXPECT_EQ(cell.AsBoolean(), c.Boolean);
    EXPECT_EQ(cell.AsInteger(), c.Integer);
    EXPECT_EQ(cell.AsFloat(), c.Float);
  }
  // Currency keeps four decimals as a scaled integer: 12.34567 rounds to 12.3457, which is 123457.
  cell.SetText("12.34567");
  EXPECT_EQ(cell.AsCurrency(), Currency::FromScaled(123457));
  cell.SetText("2024-03-01");
  EXPECT_EQ(cell.AsDateTime(), EncodeDate(2024, 3, 1));
  // A date has no fallback value, unlike the number reads, which answer 0 for the same text.
  cell.SetText("abc");
  EXPECT_THROW(cell.AsDateTime(), EConvertError);
}

TEST(CellValues, TypedWritesAndTheNumberMark) {
  FakeGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetAsBoolean(true);
  EXPECT_EQ(cell.Text(), "1");
  EXPECT_TRUE(cell.AsBoolean());
  EXPECT_FALSE(cell.IsNumber());
  cell.SetAsInteger(5);
  EXPECT_EQ(cell.Text(), "5");
  EXPECT_TRUE(cell.IsNumber());
  cell.SetAsDateTime(EncodeDate(2024, 3, 1));
  EXPECT_EQ(cell.Text(), "2024-03-01");
  EXPECT_FALSE(cell.IsNumber()) << "every text change clears the mark";
  cell.SetAsFloat(0.1);
  EXPECT_EQ(cell.Text(), "0.1");
  EXPECT_TRUE(cell.IsNumber());
  cell.SetAsCurrency(Currency::FromScaled(125000));
  EXPECT_EQ(cell.Text(), "12.5");
}

class ComboCell : public ::testing::Test {
 protected:
  ComboCell() : cell(*grid.Cells(0, 0)) {
    cell.SetCellType(ctCombo);
    for (const char* item : {"one", "two", "three"}) cell.Items()->Add(item);
    grid.ClearLog();
  }
  // Must stay declared before cell, because members are built in declaration order and cell refers
  // into the grid.
  FakeGrid grid{2, 2};
  TCellInfo& cell;
};

TEST_F(ComboCell, ItemIndexIsClampedAndShowsTheItem) {
  // Three items allow 0 to 2, so 10 becomes 2; -5 becomes -1, which means no selection and empties
  // the text.
  cell.SetItemIndex(10);
  EXPECT_EQ(cell.Rec()->ItemIndex, 2);
  EXPECT_EQ(cell.Text(), "three");
  EXPECT_EQ(cell.ItemIndex(), 2);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,0"), 1);
  cell.SetItemIndex(-5);
  EXPECT_EQ(cell.Rec()->ItemIndex, -1);
  EXPECT_EQ(cell.Text(), "");
}

TEST_F(ComboCell, ItemIndexFollowsTheText) {
  cell.SetText("TWO");
  EXPECT_EQ(cell.ItemIndex(), 1) << "found ignoring letter case";
  cell.SetText("four");
  EXPECT_EQ(cell.ItemIndex(), -1);
}

TEST_F(ComboCell, SetTextEventMayChangeTheItemText) {
  // The handler changes the text in place, and both the stored text and the field must receive the
  // result.
  grid.OnSetTextEvent = [](TObject*, int, int, WideString& text) { text = text.toUpper(); };
  FakeField field;
  grid.MasterFields[{0, 0}] = &field;
  cell.SetItemIndex(0);
  EXPECT_EQ(cell.StoredText(), "ONE");
  EXPECT_EQ(field.Text, "ONE");
}

TEST(CellItemIndex, EmptyListChangesNothingAndOtherTypesOnlyStore) {
  FakeGrid grid(2, 2);
  TCellInfo& combo = *grid.Cells(0, 0);
  combo.SetCellType(ctCombo);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.ItemIndex(), -1);

  TCellInfo& edit = *grid.Cells(0, 1);
  edit.Items()->Add("a");
  edit.Items()->Add("b");
  grid.ClearLog();
  edit.SetItemIndex(1);
  EXPECT_EQ(edit.ItemIndex(), 1);
  EXPECT_EQ(grid.CountLog("UpdateCell 0,1"), 0);
}

TEST(CellItemIndex, RadioButtonsFireAndWriteTheirIntegerField) {
  FakeGrid grid(2, 2);
  QStringList events;
  // Both handlers write to one list, so the order of the events is checked too.
  grid.OnChangeEvent = [&](TObject*, int, int) { events << "Change"; };
  grid.OnUpdateDataEvent = [&](TObject*, int, int) { events << "UpdateData"; };
  FakeField field;
  field.Kind = fkInteger;
  grid.MasterFields[{1, 1}] = &field;
  TCellInfo& radio = *grid.Cells(1, 1);
  radio.SetCellType(ctRadioButton);
  radio.Items()->Add("a");
  radio.Items()->Add("b");
  radio.SetItemIndex(1);
  EXPECT_EQ(field.Integer, 1);
  EXPECT_EQ(radio.ItemIndex(), 1) << "read from the field";
  EXPECT_EQ(events, (QStringList{"Change", "UpdateData"}));
}

}  // namespace
}  // namespace qel::testing
