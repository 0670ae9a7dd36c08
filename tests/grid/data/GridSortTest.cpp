// Sorting rows by one column: numeric and text order, stability, merged blocks, the range,
// refusals and what travels with a row.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/QelConsts.h"
#include "grid/model/CellRichText.h"
#include "grid/model/QelColumn.h"
#include "grid/view/FormulaReferences.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/services/MessageBoxes.h"
#include "SortFixture.h"

namespace qel::testing {
namespace {

// The texts are decoded as UTF-8 because several tests pass Chinese literals, which a Latin-1
// conversion would split into wrong characters.
QStringList Texts(std::initializer_list<const char*> Items) {
  QStringList texts;
  for (const char* item : Items) texts << QString::fromUtf8(item);
  return texts;
}

// A comparison handler that keeps every answer: the rows go through the comparing sort.
void KeepAnswer(TObject*, int, const WideString&, const WideString&, int&) {}

// One text that is no number switches the whole column from numeric to text order: "10", "", "9"
// sorts as "", "9", "10", while adding "abc" gives "", "10", "9", "abc". An empty text does not
// force the switch. Each case also checks that the grid remembers the sorted column and its
// direction.
TEST(GridSort, OrdersNumbersWhenEveryTextIsOneElseCollatesTheTexts) {
  const struct {
    std::initializer_list<const char*> texts;
    bool asc;
    std::initializer_list<const char*> sorted;
  } cases[] = {
      {{"10", "", "9"}, true, {"", "9", "10"}},
      {{"10", "abc", "", "9"}, true, {"", "10", "9", "abc"}},
      {{"9", "0", "10"}, false, {"10", "9", "0"}},
      {{"2", "1.5"}, true, {"1.5", "2"}},
      // A thousands separator makes a text, so the column collates.
      {{"2", "1,234", "1.5"}, true, {"1,234", "1.5", "2"}},
      {{"banana", "Apple", "天津", "apple", "北京", "上海"},
       true,
       {"北京", "上海", "天津", "apple", "Apple", "banana"}},
      {{"banana", "Apple", "天津", "apple", "北京", "上海"},
       false,
       {"banana", "Apple", "apple", "天津", "上海", "北京"}},
  };
  for (const auto& c : cases) {
    const QStringList texts = Texts(c.texts);
    SCOPED_TRACE(texts.join(u',').toStdString());
    SortFixture f(static_cast<int>(texts.size()), 2);
    f.Fill(0, texts);
    EXPECT_TRUE(f.grid->Sort(0, c.asc));
    EXPECT_EQ(f.Column(0), Texts(c.sorted));
    EXPECT_EQ(f.grid->SortColumn(), 0);
    EXPECT_EQ(f.grid->SortingColASC(), c.asc);
  }
}

TEST(GridSort, RowsWithEqualKeysKeepTheirOrder) {
  // Enough rows to be partitioned, not only insertion-sorted.
  constexpr int rows = 40;
  QStringList keys, ids;
  for (int row = 0; row < rows; ++row) {
    // Since 7 leaves remainder 1 when divided by 3, the keys run 0, 1, 2, 0, 1, 2 and so on, so
    // every key repeats 13 or 14 times and ties are spread over the whole column.
    keys << QString::number(row * 7 % 3);
    ids << QString::number(row);
  }
  for (const bool asc : {true, false}) {
    for (const bool handlerAnswersZero : {false, true}) {
      SCOPED_TRACE(QStringLiteral("asc %1 handler %2").arg(asc).arg(handlerAnswersZero).toStdString());
      SortFixture f(rows, 2);
      f.Fill(0, keys);
      f.Fill(1, ids);
      QStringList expected = ids;
      // With a handler that answers 0 for each pair, all rows are equal and the expected order
      // stays the original one, whatever the keys and the direction.
      if (!handlerAnswersZero) {
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& A, const QString& B) {
          const QString& a = keys[A.toInt()];
          const QString& b = keys[B.toInt()];
          // Descending swaps the operands instead of reversing an ascending result. Reversal would
          // also turn round the rows with equal keys, which must keep their order in both
          // directions. Comparing as strings is enough, as each key is a single digit.
          return asc ? a < b : b < a;
        });
      }
      int calls = 0;
      if (handlerAnswersZero) {
        f.grid->OnSortCompareFunc = [&](TObject* Sender, int Col, const WideString&,
                                        const WideString&, int& Result) {
          EXPECT_EQ(Sender, f.grid);
          EXPECT_EQ(Col, 0);
          ++calls;
          Result = 0;
        };
      }
      EXPECT_TRUE(f.grid->Sort(0, asc));
      EXPECT_EQ(f.Column(1), expected);
      EXPECT_EQ(calls > 0, handlerAnswersZero);
    }
  }
}

TEST(GridSort, NumbersOrderBySignAndSizeWithOrWithoutAHandler) {
  // Zero written three ways, negative and positive numbers of every size, a repeated number.
  const QStringList keys = Texts({"-0", "0", "", "-1.5", "1e300", "-1e300", "2", "-2", "0.5", "2",
                                  "1e-300", "-1e-300"});
  // The rows are given by their original index. "-0", "0" and "" (rows 0, 1, 2) are equal, as are
  // the two "2" texts (rows 6 and 9), so these runs read the same way in both directions while
  // everything around them is reversed. The tiny values 1e-300 and -1e-300 must still fall on
  // their own side of zero.
  const struct {
    bool asc;
    std::initializer_list<const char*> rows;
  } cases[] = {
      {true, {"5", "7", "3", "11", "0", "1", "2", "10", "8", "6", "9", "4"}},
      {false, {"4", "6", "9", "8", "10", "0", "1", "2", "11", "3", "7", "5"}},
  };
  QStringList ids;
  for (int row = 0; row < keys.size(); ++row) ids << QString::number(row);
  for (const auto& c : cases) {
    for (const bool handler : {false, true}) {
      SCOPED_TRACE(QStringLiteral("asc %1 handler %2").arg(c.asc).arg(handler).toStdString());
      SortFixture f(static_cast<int>(keys.size()), 2);
      f.Fill(0, keys);
      f.Fill(1, ids);
      if (handler)
        f.grid->OnSortCompareFunc = KeepAnswer;
      EXPECT_TRUE(f.grid->Sort(0, c.asc));
      EXPECT_EQ(f.Column(1), Texts(c.rows));
    }
  }
}

// Grouping by the region column moves it to the front, so in the sorted grid column 0 is the key,
// column 1 the id and column 2 the amount. Both cases sort descending, yet the kinds still come in
// their fixed order: the direction applies only among rows of one kind.
TEST(GridSort, RowsAddedByGroupingComeAfterTheDataRowsByKind) {
  // The rows of a grouping left in place: headers (kind 1), footers (2) and the grand total (3).
  // The key and the amount columns hold numbers only, in the added rows too. A header is merged
  // across its row: its amount takes no part, and the header gives way to the rows that do.
  const struct {
    int col;
    // When sorting by key, the headers follow the data as 3, 2, 1. When sorting by amount, they
    // have no key of their own there, so they fill the places left at the end and keep their
    // earlier order 1, 2, 3.
    const char* layout;  // each row as kind:key:amount
  } cases[] = {
      {0, "0:3:50 0:2:10 0:2:30 0:1:20 0:1:40 1:3: 1:2: 1:1: 2:: 2:: 2:: 3::"},
      {2, "0:3:50 0:1:40 0:2:30 0:1:20 0:2:10 2:: 2:: 2:: 3:: 1:1: 1:2: 1:3:"},
  };
  for (const auto& c : cases) {
    for (const bool handler : {false, true}) {
      SCOPED_TRACE(QStringLiteral("col %1 handler %2").arg(c.col).arg(handler).toStdString());
      SortFixture f(5, 3);
      f.Fill(0, Texts({"1", "2", "3", "4", "5"}));
      f.Fill(1, Texts({"2", "1", "2", "1", "3"}));
      f.Fill(2, Texts({"10", "20", "30", "40", "50"}));
      ASSERT_TRUE(f.grid->Group(QStringLiteral("1"), -1, true));
      // This drops the grouped state but leaves the header, footer and total rows in the grid.
      // Sorting while still grouped would group again instead of running the plain sort over those
      // rows.
      f.grid->SetGroupedFalse();
      if (handler)
        f.grid->OnSortCompareFunc = KeepAnswer;
      EXPECT_TRUE(f.grid->Sort(c.col, false));
      QStringList rows;
      for (int row = 0; row < f.grid->Rows(); ++row)
        rows << QStringLiteral("%1:%2:%3")
                    .arg(f.grid->RowRecord(row).Kind)
                    .arg(f.grid->Cells(row, 0)->Text(), f.grid->Cells(row, 2)->Text());
      EXPECT_EQ(rows.join(u' '), QString::fromLatin1(c.layout));
    }
  }
}

TEST(GridSort, TextsThatBeginAlikeOrderByTheirWholeTextWithOrWithoutAHandler) {
  // Texts longer than the part of a key compared first, some sharing it, some repeated.
  const QStringList keys = Texts({"北京北京北京b", "北京北京北京", "Apple", "北京北京北京a", "北京北京北京B",
                                  "apple", "北京北京北京a", "北京北京北京", "apple", "北京北京北京a"});
  QStringList ids;
  for (int row = 0; row < keys.size(); ++row) ids << QString::number(row);
  for (const bool asc : {true, false}) {
    for (const bool handler : {false, true}) {
      SCOPED_TRACE(QStringLiteral("asc %1 handler %2").arg(asc).arg(handler).toStdString());
      SortFixture f(static_cast<int>(keys.size()), 2);
      f.Fill(0, keys);
      f.Fill(1, ids);
      QStringList expected = ids;
      // The expected order comes from AnsiCompareStr on the full texts, with a stable sort so that
      // repeated texts, such as rows 3, 6 and 9, stay in their original order in both directions.
      std::stable_sort(expected.begin(), expected.end(), [&](const QString& A, const QString& B) {
        const int result = AnsiCompareStr(keys[A.toInt()], keys[B.toInt()]);
        return asc ? result < 0 : result > 0;
      });
      int calls = 0;
      // The handler leaves its result argument untouched, so the grid's own answer stands and the
      // order must match the run without a handler. The counter proves that the comparing path was
      // really taken.
      if (handler)
        f.grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&,
                                        int&) { ++calls; };
      EXPECT_TRUE(f.grid->Sort(0, asc));
      EXPECT_EQ(f.Column(1), expected);
      EXPECT_EQ(calls > 0, handler);
    }
  }
}

TEST(GridSort, AHandlerAnswersInTheAscendingSense) {
  SortFixture f(3, 1);
  f.Fill(0, Texts({"b", "c", "a"}));
  // Reversing every answer turns an ascending sort into a descending one and back.
  f.grid->OnSortCompareFunc = [](TObject*, int, const WideString& A, const WideString& B,
                                 int& Result) {
    // The result arrives already filled with the grid's answer for A against B, and in a
    // descending sort it is still the ascending one; the grid applies the direction afterwards.
    // That is why the negated answers give c, b, a for ascending and a, b, c for descending.
    EXPECT_EQ(Result < 0, A < B);
    Result = -Result;
  };
  f.grid->Sort(0, true);
  EXPECT_EQ(f.Column(0), Texts({"c", "b", "a"}));
  f.grid->Sort(0, false);
  EXPECT_EQ(f.Column(0), Texts({"a", "b", "c"}));
}

TEST(GridSort, MergedBlocksMoveWhole) {
  SortFixture f(6, 2);
  // Both columns are merged over the same row pairs, 0-1, 2-3 and 4-5, so the range splits into
  // blocks of equal height that can change places. The block with "a" moves from rows 2-3 to rows
  // 0-1.
  for (int row : {0, 2, 4}) {
    f.grid->MergeCells(row, 0, row + 1, 0);
    f.grid->MergeCells(row, 1, row + 1, 1);
  }
  f.Fill(0, Texts({"c", "", "a", "", "b", ""}));
  f.Fill(1, Texts({"3", "", "1", "", "2", ""}));
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"a", "", "b", "", "c", ""}));
  EXPECT_EQ(f.Column(1), Texts({"1", "", "2", "", "3", ""}));
  for (int row : {0, 2, 4}) {
    EXPECT_EQ(f.grid->Cells(row, 0)->Rows(), 2) << row;
    // The lower row of each pair must still be covered by the merge above it; a sort that moved
    // single rows would leave a covered cell without its owner.
    EXPECT_FALSE(f.grid->Cells(row + 1, 0)->NeedDraw()) << row;
  }
}

TEST(GridSort, TheRangeIsClampedAndEndsAtTheLastRowByDefault) {
  SortFixture f(10, 1);
  f.Fill(0, Texts({"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  f.grid->SetSortEndRow(50);
  EXPECT_EQ(f.grid->SortEndRow(), 9);
  // A negative end is stored as -1, which stands for the last row. The sort below relies on it:
  // with begin row 6 it orders rows 6 to 9, turning 3, 2, 1, 0 into 0, 1, 2, 3, and leaves the
  // rows above alone.
  f.grid->SetSortEndRow(-7);
  EXPECT_EQ(f.grid->SortEndRow(), -1);
  f.grid->SetSortBeginRow(-3);
  EXPECT_EQ(f.grid->SortBeginRow(), 0);
  f.grid->SetSortBeginRow(6);
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"9", "8", "7", "6", "5", "4", "0", "1", "2", "3"}));
}

// A range stored before the rows shrank, or read from a document, may reach past the last row.
TEST(GridSort, ARangeReachingPastTheRowsEndsAtTheLastRow) {
  SortFixture f(10, 1);
  f.grid->SetSortBeginRow(2);
  f.grid->SetSortEndRow(8);
  // The end row 8 was set while there were ten rows. With five left, the sort must stop at row 4,
  // so only 7, 6, 5 are reordered.
  f.grid->SetRows(5);
  f.Fill(0, Texts({"9", "8", "7", "6", "5"}));
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"9", "8", "5", "6", "7"}));
  f.grid->SetSortBeginRow(4);
  // Now the begin row 4 itself lies past the last row 2. The range is empty, so nothing moves, but
  // the sort still reports success.
  f.grid->SetRows(3);
  f.Fill(0, Texts({"9", "8", "7"}));
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"9", "8", "7"}));
}

TEST(GridSort, AnEmptyRangeStillCountsAsSorted) {
  SortFixture f(6, 2);
  f.Fill(0, Texts({"b", "a", "c"}));
  // The begin row lies after the end row, so no row takes part. The sort must still return true,
  // raise OnSorted once with the column and store column and direction.
  f.grid->SetSortBeginRow(4);
  f.grid->SetSortEndRow(2);
  std::vector<int> sorted;
  f.grid->OnSorted = [&](TObject*, int Index) { sorted.push_back(Index); };
  EXPECT_TRUE(f.grid->Sort(1, false));
  EXPECT_EQ(f.Column(0).mid(0, 3), Texts({"b", "a", "c"}));
  EXPECT_EQ(sorted, std::vector<int>{1});
  EXPECT_EQ(f.grid->SortColumn(), 1);
  EXPECT_FALSE(f.grid->SortingColASC());
}

TEST(GridSort, RefusesUnfitMergesBadColumnsAndASortInsideASort) {
  SortFixture f(4, 2);
  f.Fill(0, Texts({"d", "c", "b", "a"}));
  f.grid->MergeCells(0, 1, 1, 1);
  f.grid->SetSortBeginRow(1);  // the merged area crosses the range's edge
  MessageBoxService().Reset();
  EXPECT_FALSE(f.grid->Sort(0, true));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SNeedIdentMergeCell));
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, LoadResString(SErrorCaption));
  EXPECT_EQ(MessageBoxService().Log()[0].Flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(f.Column(0), Texts({"d", "c", "b", "a"}));

  // Starting at row 2 leaves the merged rows 0 and 1 wholly outside the range, so the merge no
  // longer stands in the way and only "b" and "a" are sorted.
  f.grid->SetSortBeginRow(2);
  // The grid has columns 0 and 1, so both indexes are just out of range. These refusals are
  // silent: the message count checked at the end is still the one from the merge.
  for (int col : {-1, 2}) EXPECT_FALSE(f.grid->Sort(col, true)) << col;
  std::vector<bool> nested;
  f.grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int&) {
    // A sort started from within the comparison must be refused without disturbing the outer one,
    // which still finishes in the right order.
    nested.push_back(f.grid->Sort(1, true));
  };
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"d", "c", "a", "b"}));
  // Without this check the next comparison would pass trivially if the handler were never called,
  // as two empty vectors are equal.
  ASSERT_FALSE(nested.empty());
  EXPECT_EQ(nested, std::vector<bool>(nested.size(), false));
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
}

TEST(GridSort, TheCursorComesBackWhenAHandlerRaises) {
  SortFixture f(3, 1);
  f.Fill(0, Texts({"b", "c", "a"}));
  // A cursor other than the default is set first, so that a sort which merely reset the cursor to
  // crDefault would be noticed.
  Screen()->SetCursor(crHandPoint);
  TCursor during = crDefault;
  f.grid->OnSortCompareFunc = [&](TObject*, int, const WideString&, const WideString&, int&) {
    during = Screen()->Cursor();
    throw EQelError(QStringLiteral("refused"));
  };
  EXPECT_THROW(f.grid->Sort(0, true), EQelError);
  EXPECT_EQ(during, crAppStart);
  EXPECT_EQ(Screen()->Cursor(), crHandPoint);
  // The sort is not left running.
  f.grid->OnSortCompareFunc = nullptr;
  // A sort inside a running sort returns false, so success here shows that the exception also
  // ended the running state.
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"a", "b", "c"}));
  // The screen outlives this test's grid, so the cursor is put back for the tests that follow.
  Screen()->SetCursor(crDefault);
}

// Plain cells, cells with attributes of their own, positions without a cell (their text from
// OnGetText) and rich-text cells (their text from their rich text) each give their own text.
TEST(GridSort, EachRowIsSortedByTheTextItsCellShows) {
  SortFixture f(4, 2);
  f.grid->Cells(0, 0)->SetText(QStringLiteral("30"));
  f.grid->Cells(1, 0)->SetText(QStringLiteral("10"));
  f.grid->Cells(3, 0)->SetText(QStringLiteral("5"));
  f.Fill(1, Texts({"a", "b", "c", "d"}));
  f.grid->Cells(1, 0)->SetBackColor(0x00FF00);
  // Row 2 must have no cell in the key column, or its text would not have to come from the event.
  // The keys are then 30, 10, 20, 5, which gives the ids d, b, c, a.
  ASSERT_FALSE(f.grid->PeekCell(2, 0));
  // The handler answers by position and goes on answering for row 2 after the sort, so the outcome
  // is read from the ids in column 1 and not from the key column.
  f.grid->OnGetTextEvent = [](TObject*, int Row, int Col, WideString& Text) {
    if (Row == 2 && Col == 0) Text = QStringLiteral("20");
  };
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(1), Texts({"d", "b", "c", "a"}));

  SortFixture rich(3, 2);
  rich.grid->Columns(0)->SetCellType(ctRichEdit);
  rich.Fill(0, Texts({"b", "a", "c"}));
  rich.Fill(1, Texts({"1", "2", "3"}));
  TRichEdit source(nullptr);
  source.SetText(QStringLiteral("z"));
  // The rich text "z" replaces "a" as the shown text of row 1. The keys are b, z, c, giving 1, 3,
  // 2; sorting by the earlier text would give 2, 1, 3.
  rich.grid->Cells(1, 0)->LoadRichTextFromRichEdit(&source);
  EXPECT_TRUE(rich.grid->Sort(0, true));
  EXPECT_EQ(rich.Column(1), Texts({"1", "3", "2"}));
}

TEST(GridSort, HeightsHiddenRowsAndFramesTravelWithTheirRows) {
  SortFixture f(4, 1);
  f.Fill(0, Texts({"c", "a", "b", "z"}));
  f.grid->SetRowHeight(0, 30);
  f.grid->SetRowVisible(1, false);
  f.grid->Cells(0, 0)->SetBottomFrame(true);
  f.grid->SetSortEndRow(2);
  EXPECT_TRUE(f.grid->Sort(0, true));
  EXPECT_EQ(f.Column(0), Texts({"a", "b", "c", "z"}));
  EXPECT_FALSE(f.grid->RowRecord(0).Visible);
  EXPECT_EQ(f.grid->RowRecord(2).BaseHeight, 30);
  // The hidden row, now first, adds nothing to the positions; the row of "b" adds 18 and the moved
  // row its own 30.
  EXPECT_EQ(f.grid->RowRecord(2).Bottom, 18 + 30);
  EXPECT_EQ(f.grid->Cells(2, 0)->Row(), 2);
  EXPECT_TRUE(f.grid->Cells(2, 0)->BottomFrame());
  // Row 3 lies outside the sorted range, yet it shares an edge with the row that moved above it,
  // so its top frame has to follow that row's bottom frame.
  EXPECT_TRUE(f.grid->Cells(3, 0)->TopFrame());
}

TEST(GridSort, FormulasReadTheSamePositionsAndRecalculateWhereTheyStand) {
  SortFixture f(5, 2);
  f.Fill(0, Texts({"c", "a", "b"}));
  // The formula starts in the row of "c" and moves with it to row 2. A5 lies in another row, so
  // the reference is kept as written.
  f.grid->Cells(0, 1)->SetText(QStringLiteral("=A5*2"));
  f.grid->Cells(4, 0)->SetText(QStringLiteral("4"));
  f.grid->SetSortEndRow(2);
  EXPECT_TRUE(f.grid->Sort(0, true));
  TCellInfo* formula = f.grid->Cells(2, 1);
  EXPECT_EQ(formula->Text(), QStringLiteral("=A5*2"));
  // Changing A5 after the sort shows that the moved formula is still recalculated at its new
  // place: 7 * 2 is 14.
  f.grid->Cells(4, 0)->SetText(QStringLiteral("7"));
  EXPECT_EQ(formula->FormulaValue().ToString(), QStringLiteral("14"));
}

// An invoice: name, quantity, price, amount = quantity * price on each line, a total below the
// sorted lines and a formula that reads another line.
struct Invoice : SortFixture {
  Invoice() : SortFixture(4, 5) {
    Fill(0, Texts({"pen", "ink", "cap"}));
    Fill(1, Texts({"3", "2", "4"}));
    Fill(2, Texts({"10", "2", "3"}));
    Fill(3, Texts({"=B1*C1", "=B2*C2", "=B3*C3", "=Sum(D1:D3)"}));
    grid->Cells(0, 4)->SetText(QStringLiteral("=B3"));
    // The range ends above the total in row 3, which therefore stays put. The line amounts are 30,
    // 4 and 12.
    grid->SetSortEndRow(2);
  }
  // Each line's amount formula names its own line and shows its own quantity times price.
  void ExpectOwnAmounts() {
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      const QString line = QString::number(row + 1);
      // A line that moves takes its formula along with the row numbers rewritten: when "ink" goes
      // from the second line to the first, "=B2*C2" becomes "=B1*C1".
      EXPECT_EQ(grid->Cells(row, 3)->Text(), "=B" + line + "*C" + line);
      const double amount = grid->Cells(row, 1)->Text().toDouble() * grid->Cells(row, 2)->Text().toDouble();
      EXPECT_EQ(grid->Cells(row, 3)->FormulaValue().ToDouble(), amount);
    }
    EXPECT_EQ(grid->Cells(3, 3)->FormulaValue().ToDouble(), 30 + 4 + 12);
  }
};

TEST(GridSort, EachLineKeepsItsOwnAmountWhateverTheColumn) {
  for (int col = 0; col < 4; ++col) {
    for (bool asc : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "column " << col << (asc ? " ascending" : " descending"));
      Invoice f;
      ASSERT_TRUE(f.grid->Sort(col, asc));
      f.ExpectOwnAmounts();
      // A reference to another line still names the position it named, and reads what stands
      // there now.
      const int line = static_cast<int>(f.Column(0).indexOf(QStringLiteral("pen")));
      EXPECT_EQ(f.grid->Cells(line, 4)->Text(), QStringLiteral("=B3"));
      EXPECT_EQ(f.grid->Cells(line, 4)->FormulaValue().ToString(), f.grid->Cells(2, 1)->Text());
    }
  }
}

TEST(GridSort, AFormulaColumnSortsByItsValues) {
  Invoice f;
  ASSERT_TRUE(f.grid->Sort(3, true));  // amounts 30, 4, 12: by value, not by text
  EXPECT_EQ(f.Column(0).mid(0, 3), Texts({"ink", "cap", "pen"}));
  ASSERT_TRUE(f.grid->Sort(3, false));
  EXPECT_EQ(f.Column(0).mid(0, 3), Texts({"pen", "cap", "ink"}));
  // The second sort started from rows the first had already moved, so this also checks that
  // rewriting the formulas twice keeps them on their own lines.
  f.ExpectOwnAmounts();
}

TEST(GridSort, OnlyReferencesWhollyInTheOwnRowFollowIt) {
  struct Case {
    const char* Text;
    const char* Expected;  // after row 2 moved to row 5
  };
  // A range follows only if both ends lie in the moved row, as A2:C2 and 2:2 do. A1:A3 merely
  // passes through it and A:A names no row, so both stay. A quoted "A2" is plain text, and the
  // name LOG10 must not be taken for a cell reference.
  const Case cases[] = {
      {"=A2*B2+Sum(A2:C2)+Sum(2:2)", "=A5*B5+Sum(A5:C5)+Sum(5:5)"},
      {"=A2+Sum(A1:A3)+A5+Sum(A:A)", "=A5+Sum(A1:A3)+A5+Sum(A:A)"},
      {"=\"A2\"&LOG10(A2)", "=\"A2\"&LOG10(A5)"},
  };
  // The row arguments count from zero: 1 and 4 are the rows written as 2 and 5 in the formulas.
  for (const Case& c : cases)
    EXPECT_EQ(FollowOwnRow(QString::fromUtf8(c.Text), 1, 4), QString::fromUtf8(c.Expected));
}

}  // namespace
}  // namespace qel::testing
