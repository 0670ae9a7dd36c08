// The print component's attribute resolvers: for every attribute number the record of
// OnGetCellData, then the cell's own value, then the column's default or the fixed default;
// the merge rule of the lines; the colour a position is painted in; the 3D neighbours; the
// zoom of values; and the renderer that is not reentrant.
#include <gtest/gtest.h>

#include <functional>

#include "PrintTestCanvas.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

// One row of the attribute table: how to ask the resolver for position (1, 1), how to set the same
// attribute on a record, a cell and a column, and the three results to expect. The lambdas hide
// each attribute's own type and the values are widened to double, so one loop can compare flags,
// colours, enums and fractions such as the bar code ratio 2.25 alike.
struct AttributeCase {
  const char* Name;
  int Attr;
  // The record pointer may be null; the resolver then has to find the value by itself, firing
  // OnGetCellData if a handler is set.
  std::function<double(TQelPrint&, TPrintCellData*)> Resolve;
  std::function<void(TCellData&)> SetRecord;
  std::function<void(TCellInfo&)> SetOwn;
  std::function<void(TQelColumn&)> SetColumn;  // empty: only cells carry it
  double Record, Own, Column;                  // Column: the fixed default when only cells carry it
};

// clang-format off
#define COLUMN_ROW(Resolver, Attr, Setter, Type, Rec, Own, Col)                                        \
  AttributeCase{#Resolver, cd##Attr,                                                                  \
                [](TQelPrint& p, TPrintCellData* d) { return double(p.Cell##Resolver(1, 1, d)); },   \
                [](TCellData& d) { d.Set##Setter(static_cast<Type>(Rec)); },                         \
                [](TCellInfo& c) { c.Set##Setter(static_cast<Type>(Own)); },                         \
                [](TQelColumn& c) { c.Set##Setter(static_cast<Type>(Col)); }, double(Rec), double(Own), double(Col)}
// One name serves as resolver, attribute number and setter here, where COLUMN_ROW takes them apart
// because some differ (CellHorAlignment reads cdAlignment). The empty braces leave SetColumn
// without a target, which the test checks before calling it.
#define FIXED_ROW(Resolver, Type, Rec, Own, Fixed)                                                     \
  AttributeCase{#Resolver, cd##Resolver,                                                              \
                [](TQelPrint& p, TPrintCellData* d) { return double(p.Cell##Resolver(1, 1, d)); },   \
                [](TCellData& d) { d.Set##Resolver(static_cast<Type>(Rec)); },                       \
                [](TCellInfo& c) { c.Set##Resolver(static_cast<Type>(Own)); }, {}, double(Rec), double(Own), double(Fixed)}

// In each row Own differs from both Record and Column, so a resolver that stops at the wrong level
// gives a wrong number. Record and Column may be equal, as they must for a flag with only two
// values: WordWrap runs 1, 0, 1. Keep this when adding a row, or a skipped level goes unnoticed.
const AttributeCase kAttributes[] = {
    COLUMN_ROW(HorAlignment, Alignment, Alignment, TAlignment, taCenter, taRightJustify, taLeftJustify),
    COLUMN_ROW(VerAlignment, VerAlignment, VerAlignment, TVerAlignment, vtaTop, vtaBottom, vtaCenter),
    COLUMN_ROW(BackColor, BackColor, BackColor, TColor, 0x102030, 0x405060, 0x708090),
    COLUMN_ROW(WordWrap, WordWrap, WordWrap, bool, 1, 0, 1),
    COLUMN_ROW(BiasColor, BiasColor, BiasColor, TColor, 0x111111, 0x222222, 0x333333),
    FIXED_ROW(TopLine, bool, 1, 0, 1),
    FIXED_ROW(LeftLine, bool, 1, 0, 1),
    FIXED_ROW(RightLine, bool, 1, 0, 1),
    FIXED_ROW(BottomLine, bool, 1, 0, 1),
    COLUMN_ROW(Digits, Digits, Digits, int, 5, 3, 4),
    COLUMN_ROW(ThousandSeparators, ThousandSeparators, ThousandSeparators, bool, 1, 0, 1),
    FIXED_ROW(LeftFrame, bool, 0, 1, 0),
    FIXED_ROW(TopFrame, bool, 0, 1, 0),
    FIXED_ROW(RightFrame, bool, 0, 1, 0),
    FIXED_ROW(BottomFrame, bool, 0, 1, 0),
    COLUMN_ROW(TileGraphic, TileGraphic, TileGraphic, bool, 1, 0, 1),
    COLUMN_ROW(Stretch, Stretch, Stretch, bool, 1, 0, 1),
    COLUMN_ROW(StretchFine, StretchFine, StretchFine, bool, 1, 0, 1),
    COLUMN_ROW(VerticalText, VerticalText, VerticalText, bool, 1, 0, 1),
    FIXED_ROW(LeftFrameWidth, int, 3, 2, 1),
    FIXED_ROW(TopFrameWidth, int, 3, 2, 1),
    FIXED_ROW(RightFrameWidth, int, 3, 2, 1),
    FIXED_ROW(BottomFrameWidth, int, 3, 2, 1),
    FIXED_ROW(LeftFrameColor, TColor, 0x0000FF, 0x00FF00, 0),
    FIXED_ROW(TopFrameColor, TColor, 0x0000FF, 0x00FF00, 0),
    FIXED_ROW(RightFrameColor, TColor, 0x0000FF, 0x00FF00, 0),
    FIXED_ROW(BottomFrameColor, TColor, 0x0000FF, 0x00FF00, 0),
    FIXED_ROW(LeftFrameStyle, TPenStyle, psDot, psDash, psSolid),
    FIXED_ROW(TopFrameStyle, TPenStyle, psDot, psDash, psSolid),
    FIXED_ROW(RightFrameStyle, TPenStyle, psDot, psDash, psSolid),
    FIXED_ROW(BottomFrameStyle, TPenStyle, psDot, psDash, psSolid),
    COLUMN_ROW(BiasDirection, BiasDirection, BiasDirection, TBiasDirection, bdUp, bdDown, bdUp),
    COLUMN_ROW(BiasWidth, BiasWidth, BiasWidth, int, 2, 1, 3),
    COLUMN_ROW(BiasStyle, BiasStyle, BiasStyle, TPenStyle, psDot, psDash, psDashDot),
    COLUMN_ROW(TransparentColor, TransparentColor, TransparentColor, TColor, 0x010101, 0x020202, 0x030303),
    COLUMN_ROW(Transparent, Transparent, Transparent, bool, 1, 0, 1),
    COLUMN_ROW(TextLMargin, TextLMargin, TextLMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(TextTMargin, TextTMargin, TextTMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(TextRMargin, TextRMargin, TextRMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(TextBMargin, TextBMargin, TextBMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(GraphicHorAlign, GraphicHorAlignment, GraphicHorAlignment, TAlignment, taLeftJustify, taRightJustify, taLeftJustify),
    COLUMN_ROW(GraphicVerAlign, GraphicVerAlignment, GraphicVerAlignment, TVerAlignment, vtaTop, vtaBottom, vtaTop),
    COLUMN_ROW(GraphicLMargin, GraphicLMargin, GraphicLMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(GraphicTMargin, GraphicTMargin, GraphicTMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(GraphicRMargin, GraphicRMargin, GraphicRMargin, std::uint16_t, 7, 8, 9),
    COLUMN_ROW(GraphicBMargin, GraphicBMargin, GraphicBMargin, std::uint16_t, 7, 8, 9),
    FIXED_ROW(Ctl3D, bool, 0, 1, 0),
    COLUMN_ROW(BrushStyle, BrushStyle, BrushStyle, TBrushStyle, bsCross, bsDiagCross, bsHorizontal),
    COLUMN_ROW(TrimZero, TrimZero, TrimZero, bool, 1, 0, 1),
    COLUMN_ROW(FontAngle, FontAngle, FontAngle, int, 90, 45, 30),
    COLUMN_ROW(ShrinkToFit, ShrinkToFit, ShrinkToFit, bool, 1, 0, 1),
    COLUMN_ROW(Printable, Printable, Printable, bool, 1, 0, 1),
    COLUMN_ROW(PrintCurrencyLine, PrintCurrencyLine, PrintCurrencyLine, bool, 1, 0, 1),
    COLUMN_ROW(VerticalTextSpace, VerticalTextSpace, VerticalTextSpace, int, 5, 3, 4),
    COLUMN_ROW(ShowCurrencyLine, ShowCurrencyLine, ShowCurrencyLine, bool, 1, 0, 1),
    COLUMN_ROW(BarCode_Modul, BarCode_Modul, BarCode_Modul, int, 5, 3, 4),
    COLUMN_ROW(BarCode_Ratio, BarCode_Ratio, BarCode_Ratio, double, 2.5, 3.0, 2.25),
    COLUMN_ROW(BarCode_Typ, BarCode_Typ, BarCode_Typ, TzvbBarcodeType, bcCode128C, bcCode39, bcCode128A),
    COLUMN_ROW(BarCode_Checksum, BarCode_Checksum, BarCode_Checksum, bool, 1, 0, 1),
    COLUMN_ROW(BarCode_CheckSumMethod, BarCode_CheckSumMethod, BarCode_CheckSumMethod, TzvbCheckSumMethod, csmModulo10, csmNone, csmModulo10),
    COLUMN_ROW(BarCode_Angle, BarCode_Angle, BarCode_Angle, double, 90.0, 180.0, 270.0),
    COLUMN_ROW(BarCode_Color, BarCode_Color, BarCode_Color, TColor, 0x123456, 0x654321, 0x111111),
    COLUMN_ROW(BarCode_ColorBar, BarCode_ColorBar, BarCode_ColorBar, TColor, 0x123456, 0x654321, 0x111111),
    COLUMN_ROW(BarCode_ShowText, BarCode_ShowText, BarCode_ShowText, bool, 1, 0, 1),
};
// clang-format on
#undef COLUMN_ROW
#undef FIXED_ROW

// Builds the levels up from the weakest to the strongest and asks again after each step. The order
// matters: the column's value can only be seen while the cell has none of its own, and the own
// value only while no event is set.
TEST(PrintResolvers, EveryAttributeByEventDataOwnValueColumnAndFixedDefault) {
  for (const AttributeCase& c : kAttributes) {
    SCOPED_TRACE(c.Name);
    // A new grid for each attribute, so that no handler, cell or column setting of the row before
    // reaches this one.
    PrintFixture f(3, 3);
    TQelPrint& p = f.print;
    // Calling an empty std::function throws std::bad_function_call, so attributes that only cells
    // carry skip this and are compared with their fixed default.
    if (c.SetColumn) c.SetColumn(*f.grid.Columns(1));
    EXPECT_EQ(c.Resolve(p, nullptr), c.Column);  // no cell object: the column or the fixed default
    c.SetOwn(*f.Cell(1, 1));
    EXPECT_EQ(c.Resolve(p, nullptr), c.Own);
    TPrintCellData given;
    given.Init();
    c.SetRecord(given);
    // Proves that the setter marks the very attribute number in the table. With a wrong number the
    // checks below would say nothing about this attribute.
    ASSERT_TRUE(given.TestSet(c.Attr));
    EXPECT_EQ(c.Resolve(p, &given), c.Own);  // without the event a record changes nothing
    int fired = 0;
    f.grid.OnGetCellDataEvent = [&](TObject*, int, int, TCellData* Data) {
      ++fired;
      c.SetRecord(*Data);
    };
    // With no record given the resolver fires the event for one of its own, and what the handler
    // sets there beats the cell's own value.
    EXPECT_EQ(c.Resolve(p, nullptr), c.Record);
    EXPECT_EQ(fired, 1);
    TPrintCellData unset;
    unset.Init();
    EXPECT_EQ(c.Resolve(p, &unset), c.Own);  // a given record is used as it is
    EXPECT_EQ(c.Resolve(p, &given), c.Record);
    // The count is still 1: the two calls with a record did not fire the event again. A caller can
    // therefore fetch one record per cell and pass it to many resolvers.
    EXPECT_EQ(fired, 1);
  }
}

// The merge covers rows 0 to 2 of column 0; row 3 stays outside it. Only the outer edge of the
// merged area keeps its lines, so the top line belongs to the first row and the bottom line to the
// last.
TEST(PrintResolvers, LinesInsideAMergeOfThreeRows) {
  PrintFixture f(4, 2);
  f.grid.MergeCells(0, 0, 2, 0);
  TQelPrint& p = f.print;
  const bool expected[3][2] = {{true, false}, {false, false}, {false, true}};  // top, bottom
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(p.CellTopLine(row, 0, nullptr), expected[row][0]) << row;
    EXPECT_EQ(p.CellBottomLine(row, 0, nullptr), expected[row][1]) << row;
    // The merge is one column wide, so its left edge runs along each of the three rows and none of
    // them loses this line.
    EXPECT_TRUE(p.CellLeftLine(row, 0, nullptr));
  }
  f.Cell(2, 0)->SetBottomLine(false);  // the last row follows its own setting
  EXPECT_FALSE(p.CellBottomLine(2, 0, nullptr));
}

TEST(PrintResolvers, DrawColourAnd3DNeighbours) {
  PrintFixture f(3, 3);
  TQelPrint& p = f.print;
  f.Cell(1, 1)->SetBackColor(0x00AA00);
  int asked = 0;
  f.grid.OnDrawCellColor = [&](TObject*, int, int, TColor& Color) {
    ++asked;
    Color = 0x0000AA;
  };
  // The handler's colour replaces the cell's own 0x00AA00.
  EXPECT_EQ(p.GetCellDrawColor(1, 1, nullptr), TColor(0x0000AA));
  // A colour set by OnGetCellData wins, and OnDrawCellColor is then not asked.
  f.grid.OnGetCellDataEvent = [](TObject*, int, int, TCellData* Data) { Data->SetBackColor(0xAA0000); };
  // The call above has already raised the counter; from zero it measures the next call alone.
  asked = 0;
  EXPECT_EQ(p.GetCellDrawColor(1, 1, nullptr), TColor(0xAA0000));
  EXPECT_EQ(asked, 0);
  // Without the event a given record still counts here.
  f.grid.OnGetCellDataEvent = nullptr;
  TPrintCellData given;
  given.Init();
  given.SetBackColor(0x123456);
  // The OnDrawCellColor handler is still set and would give 0x0000AA, so a colour in a given
  // record wins over it too. CellBackColor differs: without the event it ignores the record, as
  // the attribute test shows.
  EXPECT_EQ(p.GetCellDrawColor(1, 1, &given), TColor(0x123456));

  f.Cell(1, 0)->SetCtl3D(true);
  EXPECT_TRUE(p.PrecedingCol3D(1, 1));
  // The position above, (0, 1), has neither a 3D setting nor an event to give it one yet.
  EXPECT_FALSE(p.PrecedingRow3D(1, 1));
  EXPECT_FALSE(p.PrecedingCol3D(1, 0));  // nothing beside the first column
  f.grid.OnGetCellDataEvent = [](TObject*, int Row, int Col, TCellData* Data) {
    if (Row == 0 && Col == 1) Data->SetCtl3D(true);
  };
  EXPECT_TRUE(p.PrecedingRow3D(1, 1));  // an empty position made 3D by the event
}

// Two different roundings that must not be swapped: ZoomValue drops the fraction, Delta goes to
// the nearest whole number.
TEST(PrintResolvers, ZoomValueTruncatesAndDeltaRounds) {
  PrintFixture f(2, 2);
  f.print.SetPrintZoom(150);
  EXPECT_EQ(f.print.ZoomValue(15), 22);
  // 15 at 150 percent is 22.5, cut to 22. The negative value is cut towards zero as well; rounding
  // down would give -23.
  EXPECT_EQ(f.print.ZoomValue(-15), -22);
  f.print.SetPrintZoom(100);
  EXPECT_EQ(f.print.ZoomValue(15), 15);
  // 2.5 gives 3, so a half goes up and not to the even neighbour. A scale that is not a number
  // gives 1, the same as 0.5 and 1.0.
  const std::pair<double, int> deltas[] = {{0.5, 1}, {1.0, 1}, {2.5, 3}, {6.25, 6}, {std::nan(""), 1}};
  for (const auto& [scale, delta] : deltas) EXPECT_EQ(TPrintResolvers::Delta(scale), delta) << scale;
}

TEST(PrintResolvers, OnGetCellDataOncePerDrawnCellAndNoPageWithinAPage) {
  PrintFixture f(3, 3);
  TCellInfo* cell = f.Cell(1, 1);
  cell->SetText(QStringLiteral("12.5"));
  // Text, 3D look and a frame make the drawing need many attributes of the same cell, which would
  // fire the event repeatedly if each resolver asked for itself.
  cell->SetCtl3D(true);
  cell->SetFrame(csLeft, true);
  int fired = 0;  // for the cell itself; its 3D look asks about its neighbours
  f.grid.OnGetCellDataEvent = [&](TObject*, int Row, int Col, TCellData* Data) {
    // Adds 1 only for position (1, 1); calls for other positions count nothing.
    fired += Row == 1 && Col == 1;
    Data->SetFontBold(true);
  };
  RecordingCanvas canvas(200, 100);
  TPrintRenderer renderer(f.print, &canvas, f.Region());
  renderer.DrawCell(cell);
  EXPECT_EQ(fired, 1);

  // A page asked for while a page is drawn (from a handler) is refused, the first goes on.
  bool refused = false;
  f.grid.OnGetCellDataEvent = [&](TObject*, int, int, TCellData*) {
    // After the first refusal the handler does nothing, so the remaining cells of the outer page
    // are drawn without another attempt.
    if (refused) return;
    try {
      f.print.DrawPage(1, &canvas, TRect(0, 0, 200, 100));
    } catch (const EInvalidOperation&) {
      // Caught inside the handler, since an exception leaving it would break off the outer page as
      // well.
      refused = true;
    }
  };
  f.print.DrawPage(1, &canvas, TRect(0, 0, 200, 100));
  EXPECT_TRUE(refused);
  // Shows that the refusal lasts only as long as a page is being drawn: a lock left set by the
  // first page would throw here. The handler is idle by now because refused stays true.
  f.print.DrawPage(1, &canvas, TRect(0, 0, 200, 100));  // and the next page draws again
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

// Groups four rows with the keys b, a, b, a and asks for the colour of every resulting row. The
// handler notes the rows it is asked about, and these must be exactly the rows of Kind 0.
TEST(PrintResolvers, OnDrawCellColorOnlyForDataRowsOfAGroupedGrid) {
  PrintFixture f(4, 2);
  const char* keys[] = {"b", "a", "b", "a"};
  for (int r = 0; r < 4; ++r) {
    f.Cell(r, 0)->SetText(QString::fromLatin1(keys[r]));
    f.Cell(r, 1)->SetText(QString::number(r));
  }
  ASSERT_TRUE(f.grid.Group(QStringLiteral("0"), -1, true));
  std::vector<int> asked;
  f.grid.OnDrawCellColor = [&](TObject*, int Row, int, TColor&) { asked.push_back(Row); };
  std::vector<int> dataRows;
  // Rows() is read after grouping, which adds rows to the four that were filled.
  for (int r = 0; r < f.grid.Rows(); ++r) {
    // The result is dropped on purpose; the call is there so that the position has a cell object
    // before its colour is asked for.
    f.Cell(r, 1);
    f.print.GetCellDrawColor(r, 1, nullptr);
    if (f.grid.RowRecord(r).Kind == 0) dataRows.push_back(r);
  }
  // Without added rows the comparison below would also hold for a grid that asks about every row,
  // and would prove nothing.
  EXPECT_LT(dataRows.size(), static_cast<size_t>(f.grid.Rows()));  // headers and footers exist
  // Comparing the lists checks order and count too: each data row is asked about once, from top to
  // bottom.
  EXPECT_EQ(asked, dataRows);
}

}  // namespace
}  // namespace qel::testing
