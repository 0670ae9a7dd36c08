// The cell-data override record: one set bit per attribute number.
#include <gtest/gtest.h>

#include <set>

#include "FakeGrid.h"
#include "grid/model/CellData.h"

namespace qel::testing {
namespace {

TEST(CellData, SettersMarkTheirNumberEvenWithoutChange) {
  TCellData data;
  for (int i = 0; i < 128; ++i) EXPECT_FALSE(data.TestSet(i)) << i;
  // White is already the initial colour, yet the bit gets set: a bit says that a value was given,
  // not that it differs.
  data.SetBackColor(clWhite);
  EXPECT_TRUE(data.TestSet(2));
  data.SetVerticalTextSpace(4);
  data.SetShowCurrencyLine(true);
  data.SetBarCode_ShowText(false);
  // Numbers 63 and 64 lie on either side of a 64-bit boundary, where a shift in the wrong word
  // would show up.
  EXPECT_TRUE(data.TestSet(63));
  EXPECT_TRUE(data.TestSet(64));
  EXPECT_TRUE(data.TestSet(74));
  EXPECT_FALSE(data.TestSet(65));
  // Numbers outside the range, below or above, answer false.
  EXPECT_FALSE(data.TestSet(-1));
  EXPECT_FALSE(data.TestSet(200));
  data.SetBackColor(clRed);
  // Init clears the marks but leaves the values, so the colour is still red afterwards while its
  // bit is gone.
  data.Init();
  EXPECT_FALSE(data.TestSet(2));
  EXPECT_EQ(data.BackColor(), clRed);
}

TEST(CellData, InitialValues) {
  const TCellData data;
  EXPECT_EQ(data.FontName(), "MS Sans Serif");
  EXPECT_EQ(data.FontSize(), 8);
  EXPECT_EQ(data.Digits(), 2);
  EXPECT_EQ(data.BackColor(), clWhite);
  EXPECT_TRUE(data.TopLine() && data.BottomLine() && data.LeftLine() && data.RightLine());
  // This follows a new column's margin of 2, not the 4 of the plain cell defaults.
  EXPECT_EQ(data.GraphicTMargin(), 2);
  EXPECT_EQ(data.TextLMargin(), 3);
  EXPECT_EQ(data.BarCode_Typ(), bcCodeEAN13);
  EXPECT_EQ(data.BarCode_CheckSumMethod(), csmModulo10);
  EXPECT_TRUE(data.BarCode_ShowText());
}

TEST(CellData, InitFromCellSetsEveryAttribute) {
  FakeGrid grid(3, 3);
  grid.GridFont.SetSize(11);
  grid.Columns(1)->SetBackColor(clYellow);
  TCellInfo& plain = *grid.Cells(0, 1);
  TCellData data;
  data.InitFromCell(&plain, grid.GridFont);
  for (int i = 0; i < CellDataAttrCount; ++i) EXPECT_TRUE(data.TestSet(i)) << i;
  // The first number past the last attribute must stay clear, which catches a bit set beyond the
  // range.
  EXPECT_FALSE(data.TestSet(CellDataAttrCount));
  EXPECT_EQ(data.BackColor(), clYellow) << "a cell without record gives its column's values";
  EXPECT_EQ(data.FontSize(), 11);
  // Reading the attributes must not give the cell a record, or filling the data would change the
  // grid.
  EXPECT_FALSE(plain.HasRecord());

  TCellInfo& styled = *grid.Cells(1, 1);
  styled.Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsStrikeOut));
  styled.SetRightFrame(true);
  // The same object is filled again. Its bits are all set from the first call, so only the new
  // values are checked, with the font's style set split into single booleans.
  data.InitFromCell(&styled, grid.GridFont);
  EXPECT_TRUE(data.FontBold());
  EXPECT_TRUE(data.FontStrikethrough());
  EXPECT_FALSE(data.FontItalic());
  EXPECT_TRUE(data.RightFrame());
}

// The look is the font, alignments, fill, wrapping, number display, hint and the four sides;
// it holds the same values InitFromCell gives.
TEST(CellData, InitLookFromCellSetsWhatTheLookShows) {
  FakeGrid grid(3, 3);
  TCellInfo& cell = *grid.Cells(1, 1);
  cell.Font()->SetStyle(FontStyleBit(fsItalic));
  cell.SetBottomFrame(true);
  cell.SetFrameWidth(csBottom, 3);
  cell.SetHint(QStringLiteral("note"));
  // The bias colour is not part of the look. Its bit must stay clear here, while the full fill at
  // the end does pick up the red.
  cell.SetBiasColor(clRed);
  TCellData look;
  look.InitLookFromCell(&cell, grid.GridFont);
  const std::set<int> shown = {
      cdAlignment, cdVerAlignment, cdBackColor, cdFontSize, cdFontBold, cdFontItalic,
      cdFontStrikethrough, cdUnderline, cdFontCharset, cdFontName, cdFontColor, cdWordWrap,
      cdVerticalText, cdShrinkToFit, cdDigits, cdThousandSeparators, cdTrimZero, cdHint,
      cdTopLine, cdLeftLine, cdRightLine, cdBottomLine, cdLeftFrame, cdTopFrame, cdRightFrame,
      cdBottomFrame, cdLeftFrameWidth, cdTopFrameWidth, cdRightFrameWidth, cdBottomFrameWidth,
      cdLeftFrameColor, cdTopFrameColor, cdRightFrameColor, cdBottomFrameColor,
      cdLeftFrameStyle, cdTopFrameStyle, cdRightFrameStyle, cdBottomFrameStyle};
  // Comparing both ways makes a missing attribute fail as well as one that should not be there.
  for (int i = 0; i < CellDataAttrCount; ++i) EXPECT_EQ(look.TestSet(i), shown.count(i) == 1) << i;
  EXPECT_TRUE(look.FontItalic());
  EXPECT_TRUE(look.BottomFrame());
  EXPECT_EQ(look.BottomFrameWidth(), 3);
  EXPECT_EQ(look.Hint(), QStringLiteral("note"));
  TCellData full;
  full.InitFromCell(&cell, grid.GridFont);
  EXPECT_EQ(full.BiasColor(), clRed);
  EXPECT_EQ(full.FontName(), look.FontName());
}

// Writes its calls into a list it does not own. The list must outlive the adapter, so the test
// declares it before the record that holds the adapter.
class RecordingAdapter : public ICellDataAdapter {
 public:
  QStringList* Log;
  explicit RecordingAdapter(QStringList* log) : Log(log) {}
  void Attach(TCellData*) override { *Log << "attach"; }
  void Detach() override { *Log << "detach"; }
};

TEST(CellData, AdapterIsDetachedBeforeTheNextAttaches) {
  QStringList log;
  TCellData data;
  data.SetCellDataAdapter(std::make_shared<RecordingAdapter>(&log));
  data.SetCellDataAdapter(std::make_shared<RecordingAdapter>(&log));
  // The second adapter's own detach is not in the list, because the record is still alive at this
  // point.
  EXPECT_EQ(log, (QStringList{"attach", "detach", "attach"}));
}

// An application's hook that raises when told its record goes: the record goes all the same,
// instead of the exception ending the program from the destructor.
TEST(CellData, AnAdapterRaisingOnDetachDoesNotStopTheRecordGoing) {
  // Declared outside the inner block, since the record's destructor sets it at the closing brace.
  // An exception leaving that destructor would end the program before the check.
  bool told = false;
  {
    TCellData data;
    data.SetCellDataAdapter(std::make_shared<RaisingOnDetach<ICellDataAdapter, TCellData>>(&told));
  }
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace qel::testing
