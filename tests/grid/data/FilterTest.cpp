// The auto-filter: a column's test of one text, and runs over the rows of a grid.
#include <gtest/gtest.h>

#include <functional>

#include "SortFixture.h"
#include "grid/data/FilterTexts.h"
#include "grid/model/QelColumn.h"
#include "graphics/QelDialogs.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/services/Clipboard.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

using namespace Qt::StringLiterals;

struct ConditionCase {
  int condition;  // a TFilterCondition ordinal, or one beyond them
  const char* value;
  bool numeric;
  const char* text;
  bool passes;
};

// Whether a grid run keeps the one row of a one-cell grid that holds Text: a run reads the
// numbers of the rows itself when the filter compares numbers alone, and must answer as the
// column's test of the text does.
bool RowKept(SortFixture& F, const QString& Text) {
  F.grid->Cells(0, 0)->SetText(Text);
  F.grid->DoFilter();
  return F.grid->RowVisible(0);
}

// Texts that are no numbers read as the cell text 0 and the value -1, 0 or 1 by condition, so
// they fail every numeric test but "does not equal" against a number.
TEST(FilterCondition, EveryConditionInNumericAndTextMode) {
  SortFixture f(1, 1);
  TQelColumn& column = *f.grid->Columns(0);
  column.SetFilterType(ftCustom);
  const ConditionCase cases[] = {
      {fcEquals, "2", true, "2.0", true},           {fcEquals, "2", true, "3", false},
      {fcEquals, "x", true, "-1", true},            {fcEquals, "x", true, "abc", false},
      {fcDoesNotEqual, "2", true, "3", true},       {fcDoesNotEqual, "2", true, "abc", true},
      {fcDoesNotEqual, "x", true, "abc", false},    {fcDoesNotEqual, "x", true, "0", false},
      {fcIsGreaterThan, "10", true, "10.5", true},  {fcIsGreaterThan, "10", true, "10", false},
      {fcIsGreaterThan, "x", true, "1", false},     {fcIsGreaterThan, "x", true, "2", true},
      {fcIsGreaterThanOrEqual, "10", true, "10", true},
      {fcIsGreaterThanOrEqual, "x", true, "abc", false},
      {fcIsLessThan, "10", true, "9", true},        {fcIsLessThan, "x", true, "abc", false},
      {fcIsLessThan, "x", true, "-2", true},        {fcIsLessThanOrEqual, "10", true, "10", true},
      {fcIsLessThanOrEqual, "x", true, "abc", false},
      {fcEquals, "abc", false, "ABC", true},        {fcEquals, "abc", false, "abcd", false},
      {fcDoesNotEqual, "abc", false, "ABC", false}, {fcIsGreaterThan, "b", false, "C", true},
      {fcIsGreaterThan, "b", false, "B", false},    {fcIsGreaterThanOrEqual, "b", false, "B", true},
      {fcIsLessThan, "b", false, "A", true},        {fcIsLessThanOrEqual, "b", false, "c", false},
      // Folded to upper case as the code page orders: "_" lies after "A".."Z".
      {fcIsGreaterThan, "z", false, "_", true},     {fcIsLessThan, "z", false, "_", false},
      {fcBeginsWith, "AB", false, "abc", true},     {fcBeginsWith, "b", false, "abc", false},
      {fcBeginsWith, "中", true, "中文", true},     {fcDoesNotBeginWith, "ab", false, "abc", false},
      {fcEndsWith, "BC", false, "abc", true},       {fcEndsWith, "xabc", false, "abc", false},
      {fcEndsWith, "文", false, "中文", true},      {fcDoesNotEndWith, "c", false, "abc", false},
      {fcContains, "b", false, "abc", true},        {fcContains, "b", false, "ABC", false},
      {fcContains, "", false, "abc", false},        {fcDoesNotContain, "b", false, "ABC", true},
      {fcDoesNotContain, "", false, "abc", true},
      // Texts the code page cannot hold keep their characters.
      {fcEquals, "😃", false, "😀", false},         {fcEquals, "😀a", false, "😀A", true},
      {fcIsLessThan, "😃", false, "😀", true},
      // A condition beyond the known ones counts as none.
      {fcDoesNotContain + 1, "abc", false, "x", true},
  };
  for (const ConditionCase& c : cases) {
    column.SetCustomFilter(static_cast<TFilterCondition>(c.condition), QString::fromUtf8(c.value),
                           c.numeric);
    EXPECT_EQ(column.Filter(QString::fromUtf8(c.text), false), c.passes)
        << "condition " << c.condition << " value " << c.value << " numeric " << c.numeric
        << " text " << c.text;
    EXPECT_EQ(RowKept(f, QString::fromUtf8(c.text)), c.passes)
        << "grid run: condition " << c.condition << " value " << c.value << " text " << c.text;
  }
}

TEST(FilterCondition, BothJoinsAndConditionsLeftUnset) {
  SortFixture f(1, 1);
  TQelColumn& column = *f.grid->Columns(0);
  column.SetFilterType(ftCustom);
  struct JoinCase {
    bool joinAnd;
    int first, second;
    const char* text;
    bool passes;
  };
  const JoinCase cases[] = {
      {true, fcIsGreaterThan, fcIsLessThan, "15", true},
      {true, fcIsGreaterThan, fcIsLessThan, "15.5", true},
      {true, fcIsGreaterThan, fcIsLessThan, "10", false},
      {true, fcIsGreaterThan, fcIsLessThan, "20", false},
      {true, fcIsGreaterThan, fcIsLessThan, "abc", false},
      {true, fcIsGreaterThan, fcIsLessThan, "", false},
      {false, fcIsGreaterThan, fcIsLessThan, "25", true},
      {false, fcIsLessThan, fcIsGreaterThan, "15", false},
      {false, fcNone, fcIsLessThan, "19", true},
      {true, fcIsGreaterThan, fcNone, "9", false},
      {true, fcNone, fcNone, "abc", true},
      // A condition beyond the known ones passes, and the other decides alone.
      {false, fcDoesNotContain + 1, fcIsLessThan, "25", false},
      {false, fcIsGreaterThan, fcDoesNotContain + 1, "5", false},
  };
  for (const JoinCase& c : cases) {
    column.SetCustomFilter(static_cast<TFilterCondition>(c.first), u"10"_s, c.joinAnd,
                           static_cast<TFilterCondition>(c.second), u"20"_s, true);
    EXPECT_EQ(column.Filter(QString::fromUtf8(c.text), false), c.passes)
        << "and " << c.joinAnd << " " << c.first << "/" << c.second << " text " << c.text;
    EXPECT_EQ(RowKept(f, QString::fromUtf8(c.text)), c.passes)
        << "grid run: and " << c.joinAnd << " " << c.first << "/" << c.second << " text " << c.text;
  }
}

// A grid of one column filled from row 0 down, filtered as a user's menu would do it.
struct FilterFixture : SortFixture {
  using SortFixture::SortFixture;
  void Set(int Col, TFilterType Type) {
    grid->Columns(Col)->SetFilterType(Type);
    grid->DoFilter();
  }
  QList<int> VisibleRows() {
    QList<int> rows;
    for (int row = 0; row < grid->Rows(); ++row)
      if (grid->RowVisible(row)) rows << row;
    return rows;
  }
};

TEST(GridFilter, TopTenByItemsKeepsTiesAndByPercentCountsTheRange) {
  FilterFixture f(5, 1);
  f.Fill(0, {u"5"_s, u"3"_s, u"9"_s, u"1"_s, u"9"_s});
  f.grid->Columns(0)->SetTop10Filter(true, 3, true);
  f.Set(0, ftTop10);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{0, 2, 4}));
  f.grid->Columns(0)->SetTop10Filter(false, 2, true);
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), (QList<int>{1, 3}));
  f.grid->Columns(0)->SetTop10Filter(true, 6, true);  // more than there are rows
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows().size(), 5);

  FilterFixture twenty(20, 1);
  for (int row = 0; row < 20; ++row) twenty.grid->Cells(row, 0)->SetText(QString::number(row * 7 % 20));
  twenty.grid->Columns(0)->SetTop10Filter(true, 10, false);
  twenty.Set(0, ftTop10);
  ASSERT_EQ(twenty.VisibleRows().size(), 2);
  for (int row : twenty.VisibleRows()) EXPECT_GE(twenty.grid->Cells(row, 0)->Text().toInt(), 18);
}

// A count that works out to no entry keeps every row, and the run ends in order.
TEST(GridFilter, ATopTenOfNoEntryKeepsEveryRowAndEndsInOrder) {
  FilterFixture f(4, 1);
  f.Fill(0, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
  f.grid->SetRowVisible(2, false);
  Screen()->SetCursor(crHandPoint);
  int filtered = 0;
  f.grid->OnFiltered = [&](TObject*) { ++filtered; };
  for (const auto& [count, byItems] : {std::pair{0, true}, std::pair{10, false}}) {
    f.grid->Columns(0)->SetTop10Filter(true, count, byItems);
    f.Set(0, ftTop10);
    EXPECT_EQ(f.VisibleRows(), (QList<int>{0, 1, 2, 3})) << count;
    EXPECT_EQ(f.grid->UpdateCount(), 0);
    EXPECT_EQ(Screen()->Cursor(), crHandPoint);
  }
  EXPECT_EQ(filtered, 2);
  Screen()->SetCursor(crDefault);
}

// Rows outside the range are never touched; two columns must both pass.
TEST(GridFilter, TheRangeEndsAtTheLastRowAndEveryActiveColumnMustPass) {
  FilterFixture f(6, 2);
  f.Fill(0, {u"x"_s, u""_s, u"a"_s, u"a"_s, u"b"_s, u"a"_s});
  f.Fill(1, {u"1"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s});
  f.grid->SetRowVisible(0, false);
  f.grid->SetFilterBeginRow(1);
  f.grid->Columns(0)->SetCustomFilter(fcEquals, u"a"_s, false);
  f.grid->Columns(1)->SetCustomFilter(fcEquals, u"1"_s, true);
  f.grid->Columns(0)->SetFilterType(ftCustom);
  f.Set(1, ftCustom);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{2, 5}));
  EXPECT_TRUE(f.grid->ResetFilter());
  EXPECT_FALSE(f.grid->ResetFilter());
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), (QList<int>{1, 2, 3, 4, 5}));
}

// A run keeps the numbers it read; the next one reads again every text and value that
// changed since, also to one of the same length.
TEST(GridFilter, ARunAgainReadsTheTextsAndValuesThatChanged) {
  FilterFixture f(4, 1);
  f.Fill(0, {u"1"_s, u"7"_s, u"3"_s, u"9"_s});
  f.grid->Columns(0)->SetCustomFilter(fcIsGreaterThan, u"5"_s, true);
  f.Set(0, ftCustom);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{1, 3}));
  f.Fill(0, {u"8"_s, u"2"_s});
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), (QList<int>{0, 3}));
  f.grid->Columns(0)->SetCustomFilter(fcIsGreaterThan, u"8"_s, true);
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), (QList<int>{3}));
  f.grid->Columns(0)->SetCustomFilter(fcIsLessThan, u"x"_s, true);
  f.Fill(0, {u"-5"_s, u"ab"_s});
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), (QList<int>{0})) << "a text that is no number fails";
}

// Each cell keeps the number its text reads as, which a run by number reads instead of the
// text: every way a text changes must change that number with it. Cell (0, 0) holds "1" and
// (1, 0) "9"; each change gives (0, 0) a text that reads as 9 (or, for the separator, makes its
// text read so), which a filter of numbers above 5 keeps.
TEST(GridFilter, ACellsNumberChangesWithEveryChangeOfItsText) {
  struct Case {
    const char* how;
    std::function<void(FilterFixture&)> change;
  };
  const auto decimalComma = [](FilterFixture& f) {
    f.grid->Cells(0, 0)->SetText(u"8,5"_s);
    FormatSettings().DecimalSeparator = u',';
  };
  const Case cases[] = {
      {"SetText", [](FilterFixture& f) { f.grid->Cells(0, 0)->SetText(u"9"_s); }},
      {"an editor's commit", [](FilterFixture& f) { f.grid->Cells(0, 0)->SetStoredText(u"9"_s); }},
      {"SetAsFloat", [](FilterFixture& f) { f.grid->Cells(0, 0)->SetAsFloat(9); }},
      {"a combo's item",
       [](FilterFixture& f) {
         TCellInfo* cell = f.grid->Cells(0, 0);
         cell->SetCellType(ctCombo);
         cell->Items()->Add(u"9"_s);
         cell->SetItemIndex(0);
       }},
      {"pasted text",
       [](FilterFixture& f) {
         Clipboard()->SetAsText(u"9"_s);
         f.grid->SetFocusCell(0, 0);
         f.grid->PasteFromClipBoard(false);
       }},
      {"pasted cells",
       [](FilterFixture& f) {
         f.grid->SelectCells(1, 0, 1, 0);
         f.grid->CopyToClipBoard();
         f.grid->SetFocusCell(0, 0);
         f.grid->ClearSelection();
         f.grid->PasteFromClipBoard(false);
       }},
      {"a loaded document",
       [](FilterFixture& f) {
         TQelGrid source(nullptr);
         source.SetRows(2);
         source.SetCols(2);
         source.Cells(0, 0)->SetText(u"9"_s);
         TMemoryStream stream;
         source.SaveToStream(&stream, true, true);
         stream.SetPosition(0);
         f.grid->LoadFromStream(&stream);
       }},
      {"a sort", [](FilterFixture& f) { f.grid->Sort(0, false); }},
      {"another decimal separator", decimalComma},
  };
  const TFormatSettings settings = FormatSettings();
  for (const Case& c : cases) {
    FilterFixture f(2, 2);
    f.Fill(0, {u"1"_s, u"9"_s});
    c.change(f);
    f.grid->Columns(0)->SetCustomFilter(fcIsGreaterThan, u"5"_s, true);
    f.Set(0, ftCustom);
    EXPECT_TRUE(f.grid->RowVisible(0)) << c.how;
    EXPECT_GT(f.grid->Cells(0, 0)->StoredNumber().value_or(0), 5) << c.how;
    FormatSettings() = settings;
  }
}

TEST(GridFilter, RangeSettersKeepWithinTheRows) {
  FilterFixture f(10, 1);
  struct Case { int begin, end, storedBegin, storedEnd; };
  for (const Case c : {Case{-3, -5, 0, -1}, Case{50, 50, 9, 9}, Case{4, 6, 4, 6}}) {
    f.grid->SetFilterBeginRow(c.begin);
    f.grid->SetFilterEndRow(c.end);
    EXPECT_EQ(f.grid->FilterBeginRow(), c.storedBegin);
    EXPECT_EQ(f.grid->FilterEndRow(), c.storedEnd);
  }
  // Ends set for more rows than the table has now reach only its rows.
  f.grid->SetFilterEndRow(9);
  f.grid->SetRows(5);
  f.Fill(0, {u"a"_s, u"a"_s, u"a"_s, u"a"_s, u"b"_s});
  f.grid->Columns(0)->SetCustomFilter(fcEquals, u"a"_s, false);
  f.Set(0, ftCustom);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{0, 1, 2, 3}));
}

// A row shown again takes its own height and physical height back.
TEST(GridFilter, BlanksAndHiddenRowsComingBackWithTheirHeights) {
  FilterFixture f(3, 1);
  f.Fill(0, {u"a"_s, u"   "_s, u""_s});
  f.grid->SetRowHeight(0, 40);
  const double phy = f.grid->RowRecord(0).PhyHeight;
  f.Set(0, ftBlanks);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{1, 2}));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 0);
  EXPECT_EQ(f.grid->RowRecord(0).PhyHeight, 0);
  f.Set(0, ftNonBlanks);
  EXPECT_EQ(f.VisibleRows(), (QList<int>{0}));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 40);
  EXPECT_EQ(f.grid->RowRecord(0).PhyHeight, phy);
}

TEST(GridFilter, AGroupedGridOrARefusingHandlerChangesNothing) {
  FilterFixture f(4, 2);
  f.Fill(0, {u"a"_s, u"b"_s, u"a"_s, u"b"_s});
  f.Fill(1, {u"1"_s, u"2"_s, u"3"_s, u"4"_s});
  int filtered = 0;
  f.grid->OnFiltered = [&](TObject*) { ++filtered; };
  f.grid->OnBeforeFilter = [](TObject*, bool& CanFilter) { CanFilter = false; };
  f.Set(1, ftBlanks);
  EXPECT_EQ(f.VisibleRows().size(), 4);
  f.grid->OnBeforeFilter = nullptr;
  ASSERT_TRUE(f.grid->Group(u"0:ASC:True"_s, -1, true));
  filtered = 0;  // grouping ran the filters once to clear them
  const int rows = f.grid->Rows();
  const QList<int> shown = f.VisibleRows();
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows(), shown);
  EXPECT_EQ(f.grid->Rows(), rows);
  EXPECT_EQ(filtered, 0);
}

// Grouping clears the filters and shows the rows they hid.
TEST(GridFilter, GroupingClearsTheFilters) {
  FilterFixture f(4, 2);
  f.Fill(0, {u"a"_s, u"b"_s, u"a"_s, u"b"_s});
  f.Fill(1, {u"1"_s, u""_s, u"3"_s, u"4"_s});
  f.Set(1, ftBlanks);
  ASSERT_EQ(f.VisibleRows(), (QList<int>{1}));
  ASSERT_TRUE(f.grid->Group(u"0:ASC:True"_s, -1, true));
  f.grid->ExpandAllNode();
  EXPECT_EQ(f.grid->Columns(1)->FilterType(), ftAll);
  EXPECT_EQ(f.VisibleRows().size(), f.grid->Rows());
}

// The special entries decide by their places; texts reading like their captions have entries
// of their own and are shown or hidden by them.
TEST(GridFilter, ByTextDecidesCaptionLikeTextsByTheirOwnEntries) {
  FilterFixture f(5, 1);
  f.Fill(0, {u"(全部)"_s, u"(空白)"_s, u"a"_s, u""_s, u"A"_s});
  TFilterTexts texts = TFilterTexts::Collect(*f.grid, 0);
  ASSERT_EQ(texts.Count(), 5);
  struct Case { QList<int> shownEntries; QList<int> visible; };
  const Case cases[] = {
      {{0}, {0, 1, 2, 3, 4}},
      {{4}, {3}},
      {{1, 3}, {0, 2, 4}},
      {{2}, {1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < texts.Count(); ++i)
      texts.SetState(i, c.shownEntries.contains(i) ? TFilterTexts::Shown : TFilterTexts::NotShown);
    texts.AssignTo(*f.grid->Columns(0)->TextFilterList());
    f.Set(0, ftByText);
    EXPECT_EQ(f.VisibleRows(), c.visible) << c.shownEntries.size();
  }
  // A list without its two special entries offers no choice: every row passes.
  f.grid->Columns(0)->TextFilterList()->Clear();
  f.grid->DoFilter();
  EXPECT_EQ(f.VisibleRows().size(), 5);
}

// Positions without cell objects are filtered and found by their fields' texts.
class BoundFilter : public BindingFixture {};

TEST_F(BoundFilter, BoundRowsAreFilteredAndFoundByTheirFieldTexts) {
  Exec({"CREATE TABLE fruit (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)",
        "INSERT INTO fruit VALUES (1, '苹果', 3)", "INSERT INTO fruit VALUES (2, '梨', 12)",
        "INSERT INTO fruit VALUES (3, '桃', 7)"});
  Bind(u"fruit"_s);
  ASSERT_EQ(grid->Rows(), 3);
  ASSERT_FALSE(grid->PeekCell(1, 2));
  grid->Columns(2)->SetCustomFilter(fcIsGreaterThan, u"5"_s, true);
  grid->Columns(2)->SetFilterType(ftCustom);
  grid->DoFilter();
  EXPECT_EQ(QList<bool>({grid->RowVisible(0), grid->RowVisible(1), grid->RowVisible(2)}),
            QList<bool>({false, true, true}));
  grid->SetFocusCell(0, 1);
  grid->FindDialog()->SetFindText(u"桃"_s);
  grid->DoFind(grid->FindDialog());
  EXPECT_EQ(grid->Row(), 2);
}

}  // namespace
}  // namespace qel::testing
