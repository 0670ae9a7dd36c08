// Grouping rows: the key list, header, footer and grand-total rows, footer formulas,
// regrouping and cancelling; then expanding and collapsing groups and the row queries.
#include <gtest/gtest.h>

#include <functional>

#include "SortFixture.h"
#include "foundation/QelConsts.h"
#include "platform/services/MessageBoxes.h"

namespace qel::testing {
namespace {

// Five rows: an id in column 0, a region in column 1, an amount in column 2.
struct GroupFixture : SortFixture {
  GroupFixture() : SortFixture(5, 3) {
    Fill(0, {"1", "2", "3", "4", "5"});
    Fill(1, {"b", "a", "b", "a", "c"});
    Fill(2, {"10", "20", "30", "40", "50"});
  }
  // The rows as a line: a header "H<level>:<key>", a footer "F<level>", the grand total "T",
  // a data row by the text of column IdCol.
  QString Layout(int IdCol) {
    QStringList rows;
    for (int row = 0; row < grid->Rows(); ++row) {
      const TRowRecord& record = grid->RowRecord(row);
      const int level = record.GroupLevel;
      switch (record.Kind) {
        case 1: rows << QStringLiteral("H%1:%2").arg(level).arg(grid->Cells(row, level - 1)->Text()); break;
        case 2: rows << QStringLiteral("F%1").arg(level); break;
        case 3: rows << QStringLiteral("T"); break;
        default: rows << grid->Cells(row, IdCol)->Text();
      }
    }
    return rows.join(u' ');
  }
  int RowOf(const QString& Entry, int IdCol) {
    return static_cast<int>(Layout(IdCol).split(u' ').indexOf(Entry));
  }
};

TEST(GridGroup, TheKeyListNamesColumnsDirectionsAndFooters) {
  const struct {
    const char* keys;
    bool grouped;
    const char* layout;
  } cases[] = {
      {"1", true, "H1:a 2 4 F1 H1:b 1 3 F1 H1:c 5 F1 T"},
      {"1:DESC", true, "H1:c 5 F1 H1:b 1 3 F1 H1:a 2 4 F1 T"},
      {"1:desc:false", true, "H1:c 5 H1:b 1 3 H1:a 2 4 T"},
      {"1;1", false, "1 2 3 4 5"},
      {"x:ASC", false, "1 2 3 4 5"},
      {"7", false, "1 2 3 4 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    GroupFixture f;
    EXPECT_EQ(f.grid->Group(QString::fromLatin1(c.keys), -1, true), c.grouped);
    EXPECT_EQ(f.grid->Grouped(), c.grouped);
    // The key column moves to the front.
    EXPECT_EQ(f.Layout(c.grouped ? 1 : 0), QString::fromLatin1(c.layout));
    EXPECT_EQ(f.grid->Columns(0)->GroupIndex(), c.grouped ? 0 : -1);
  }
}

TEST(GridGroup, KeysCompareAsNumbersWhenEveryTextIsOne) {
  for (const bool withText : {false, true}) {
    SortFixture f(4, 2);
    f.Fill(0, {"10", "9", "", withText ? "abc" : "9"});
    f.Fill(1, {"r1", "r2", "r3", "r4"});
    f.grid->SetShowGroupFooter(false);
    ASSERT_TRUE(f.grid->Group(QStringLiteral("0:ASC:False"), -1, true));
    QStringList headers;
    for (int row = 0; row < f.grid->Rows(); ++row)
      if (f.grid->RowRecord(row).Kind == 1) headers << f.grid->Cells(row, 0)->Text();
    EXPECT_EQ(headers, withText ? QStringList({"", "10", "9", "abc"}) : QStringList({"", "9", "10"}));
  }
}

TEST(GridGroup, HeadersShowTheKeyAfterThePictureAcrossTheRow) {
  GroupFixture f;
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1;2"), -1, true));
  const int outer = f.RowOf(QStringLiteral("H1:a"), 2);
  const int inner = f.RowOf(QStringLiteral("H2:20"), 2);
  ASSERT_EQ(inner, outer + 1);
  for (const auto& [row, col] : {std::pair{outer, 0}, std::pair{inner, 1}}) {
    TCellInfo* header = f.grid->Cells(row, col);
    EXPECT_EQ(header->Cols(), 3 - col);
    EXPECT_EQ(header->TextLMargin(), 18);
    EXPECT_EQ(header->Alignment(), taLeftJustify);
    ASSERT_TRUE(header->PeekGraphic());
    EXPECT_EQ(header->Graphic()->Width(), 9);
    EXPECT_FALSE(f.grid->Expanded(row));
  }
  // Data rows show nothing in the grouped columns.
  EXPECT_EQ(f.grid->CellDisplayText(inner + 1, 0), QString());
  EXPECT_EQ(f.grid->CellDisplayText(inner + 1, 2), QStringLiteral("2"));
}

TEST(GridGroup, FootersHoldTotalsOfTheirGroup) {
  SortFixture f(9, 4);
  f.Fill(0, {"t", "t", "t", "t", "a", "a", "a", "a", "a"});
  f.Fill(2, {"", "", "", "", "1", "2", "3", "4", "6"});
  f.Fill(3, {"", "", "", "", "1", "2", "3", "4", "6"});
  f.grid->SetSortBeginRow(4);
  f.grid->Columns(0)->SetFormulaType(ftCount);
  f.grid->Columns(2)->SetFormulaType(ftSum);
  f.grid->Columns(3)->SetFormulaType(ftAvg);
  ASSERT_TRUE(f.grid->Group(QStringLiteral("0"), -1, true));
  ASSERT_EQ(f.grid->RowRecord(10).Kind, 2);
  TCellInfo* sum = f.grid->Cells(10, 2);
  EXPECT_EQ(sum->Text(), QStringLiteral("=Sum(C6:C10)"));
  EXPECT_EQ(sum->FormulaValue().ToString(), QStringLiteral("16"));
  EXPECT_EQ(f.grid->Cells(10, 3)->Text(), QStringLiteral("3.2"));
  EXPECT_EQ(f.grid->Cells(10, 0)->Text(), QString());  // columns up to the level stay empty
  ASSERT_EQ(f.grid->RowRecord(11).Kind, 3);
  EXPECT_EQ(f.grid->Cells(11, 0)->Text(), QStringLiteral("5"));
  EXPECT_EQ(f.grid->Cells(11, 2)->Text(), QStringLiteral("=Sum(C5:C11)"));
  // The footer is computed by a full recalculation, not by a change of one cell.
  f.grid->Cells(5, 2)->SetText(QStringLiteral("11"));
  EXPECT_EQ(sum->FormulaValue().ToString(), QStringLiteral("16"));
  f.grid->RefreshFormula();
  EXPECT_EQ(sum->FormulaValue().ToString(), QStringLiteral("26"));
}

TEST(GridGroup, NestedSubtotalsAreNotCountedTwice) {
  GroupFixture f;
  f.grid->Columns(2)->SetFormulaType(ftSum);
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1;0"), -1, true));
  // Group b holds ids 1 and 3 (10 and 30), each in a group of its own with a footer.
  const QStringList layout = f.Layout(2).split(u' ');
  const int footer = static_cast<int>(layout.indexOf(QStringLiteral("H1:c"))) - 1;
  ASSERT_EQ(layout[footer], QStringLiteral("F1"));
  EXPECT_EQ(f.grid->Cells(footer, 2)->FormulaValue().ToString(), QStringLiteral("40"));
  const int total = f.grid->Rows() - 1;
  EXPECT_EQ(f.grid->Cells(total, 2)->FormulaValue().ToString(), QStringLiteral("150"));
}

TEST(GridGroup, RegroupingKeepsEachLevelsDirectionAndFooters) {
  GroupFixture f;
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1:ASC:True;2:DESC:False"), -1, true));
  const QString layout = f.Layout(2);
  EXPECT_EQ(layout, QStringLiteral("H1:a H2:40 4 H2:20 2 F1 H1:b H2:30 3 H2:10 1 F1 H1:c H2:50 5 F1 T"));
  // A footer formula regroups: the same layout, now with the sums.
  f.grid->Columns(2)->SetFormulaType(ftSum);
  EXPECT_EQ(f.Layout(2), layout);
  EXPECT_EQ(f.grid->Cells(f.RowOf(QStringLiteral("T"), 2), 2)->Text(), QStringLiteral("=Sum(C1:C16)"));
  // Sorting a grouped column groups again in the new direction.
  std::vector<int> sorted;
  f.grid->OnSorted = [&](TObject*, int Index) { sorted.push_back(Index); };
  EXPECT_TRUE(f.grid->Sort(0, false));
  EXPECT_EQ(f.Layout(2), QStringLiteral("H1:c H2:50 5 F1 H1:b H2:30 3 H2:10 1 F1 H1:a H2:40 4 H2:20 2 F1 T"));
  // A key column orders its own level; no column is left to sort within the groups.
  EXPECT_EQ(sorted, std::vector<int>{-1});
  EXPECT_EQ(f.grid->SortColumn(), -1);
}

TEST(GridGroup, CancellingAndReshapingUngroup) {
  GroupFixture f;
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1"), -1, true));
  f.grid->CancelGroup();
  EXPECT_FALSE(f.grid->Grouped());
  EXPECT_EQ(f.grid->Rows(), 5);
  EXPECT_EQ(f.Layout(1), QStringLiteral("2 4 1 3 5"));
  EXPECT_EQ(f.grid->Columns(0)->GroupIndex(), -1);
  ASSERT_TRUE(f.grid->Group(QStringLiteral("0"), -1, true));
  f.grid->SetRows(3);
  EXPECT_FALSE(f.grid->Grouped());
  EXPECT_EQ(f.grid->Columns(0)->GroupIndex(), -1);
}

TEST(GridGroup, RefusesMergedAreasOfUnequalSize) {
  GroupFixture f;
  f.grid->MergeCells(1, 2, 2, 2);
  MessageBoxService().Reset();
  EXPECT_FALSE(f.grid->Group(QStringLiteral("1"), -1, true));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SNeedIdentMergeCell));
  EXPECT_EQ(f.Layout(0), QStringLiteral("1 2 3 4 5"));
}

// An order between a title row and a total row: A the quantity 1..8, B the price (20, 30, 10,
// 20, ...: three groups), C the amount =A*B of its own row, D an id; C10 totals the amounts
// (780) and E1 reads the total. Grouping sorts rows 2 to 9.
struct GroupedOrderFixture : SortFixture {
  GroupedOrderFixture() : SortFixture(10, 5) {
    grid->SetOptions(grid->Options() | GridOptionBit(qgoAutoCalFormula));
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    Fill(0, {"qty", "1", "2", "3", "4", "5", "6", "7", "8"});
    Fill(1, {"price", "20", "30", "10", "20", "30", "10", "20", "30"});
    Fill(3, {"ID", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"});
    grid->Cells(0, 2)->SetText(QStringLiteral("amount"));
    for (int row = 1; row <= 8; ++row) grid->Cells(row, 2)->SetText(QStringLiteral("=A%1*B%1").arg(row + 1));
    grid->Cells(9, 2)->SetText(QStringLiteral("=SUM(C2:C9)"));
    grid->Cells(0, 4)->SetText(QStringLiteral("=C10+1"));
    grid->SetSortBeginRow(1);
    grid->SetSortEndRow(8);
  }
  double Number(int Row, int Col) { return grid->Cells(Row, Col)->Text().toDouble(); }
  // The row of the total: the one whose amount is the plain SUM (group footers write Sum).
  int TotalRow() {
    for (int row = 0; row < grid->Rows(); ++row)
      if (grid->PeekCell(row, 2) && grid->Cells(row, 2)->Text().startsWith(u"=SUM(")) return row;
    return -1;
  }
  // Every row of an id reads its own quantity and price (the key column, the price, went to the
  // front), every formula holds what its text computes from the cells as they are, and the
  // total and the cell reading it count every row.
  void ExpectAmountsOfTheirOwnRows() {
    int rows = 0;
    for (int row = 0; row < grid->Rows(); ++row) {
      if (grid->RowRecord(row).Kind != 0 || !grid->Cells(row, 3)->Text().startsWith(u'i')) continue;
      ++rows;
      SCOPED_TRACE(grid->Cells(row, 3)->Text().toStdString());
      EXPECT_EQ(grid->Cells(row, 2)->Text(), QStringLiteral("=B%1*A%1").arg(row + 1));
      EXPECT_EQ(grid->Cells(row, 2)->FormulaValue().ToDouble(), Number(row, 0) * Number(row, 1));
    }
    EXPECT_EQ(rows, 8);
    for (TCellInfo* cell : grid->FormulaCells().Cells())
      EXPECT_EQ(cell->FormulaValue().ToString(), grid->Evaluate(cell->Text().mid(1)).ToString())
          << cell->Text().toStdString() << " in row " << cell->Row() + 1;
    ASSERT_GT(TotalRow(), 0);
    EXPECT_EQ(grid->Cells(TotalRow(), 2)->FormulaValue().ToString(), QStringLiteral("780"));
    EXPECT_EQ(grid->Cells(0, 4)->FormulaValue().ToString(), QStringLiteral("781"));
  }
};

// However the order is grouped, regrouped and sorted while grouped, each amount reads its own
// row and the total every row; cancelling leaves no group row and every formula reading what it
// read before the grouping.
TEST(GridGroupFormulas, EveryFormulaReadsItsRowsThroughGroupingAndCancelling) {
  const struct {
    const char* Name;
    const char* Keys;
    bool Sums;  // the amounts' footers hold sums
    std::function<void(TQelGrid&)> WhileGrouped;
  } cases[] = {
      {"footers", "1:ASC:True", false, nullptr},
      {"no footers", "1:ASC:False", false, nullptr},
      {"sums in the footers", "1:ASC:True", true, nullptr},
      {"sorted while grouped", "1:ASC:True", true, [](TQelGrid& g) { ASSERT_TRUE(g.Sort(2, true)); }},
      {"regrouped", "1:ASC:True", true, [](TQelGrid& g) { g.ReGroup(); }},
      {"grand total dropped", "1:DESC:True", true, [](TQelGrid& g) { g.SetShowGroupFooter(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GroupedOrderFixture f;
    if (c.Sums) f.grid->Columns(2)->SetFormulaType(ftSum);
    ASSERT_TRUE(f.grid->Group(QString::fromLatin1(c.Keys), 2, false));
    f.ExpectAmountsOfTheirOwnRows();
    if (c.WhileGrouped) {
      c.WhileGrouped(*f.grid);
      ASSERT_TRUE(f.grid->Grouped());
      f.ExpectAmountsOfTheirOwnRows();
    }
    f.grid->CancelGroup();
    EXPECT_EQ(f.grid->Rows(), 10);
    for (int row = 0; row < f.grid->Rows(); ++row) EXPECT_EQ(f.grid->RowRecord(row).Kind, 0) << row;
    f.ExpectAmountsOfTheirOwnRows();
    EXPECT_EQ(f.TotalRow(), 9);
    EXPECT_EQ(f.grid->Cells(9, 2)->Text(), QStringLiteral("=SUM(C2:C9)"));
    EXPECT_EQ(f.grid->Cells(0, 4)->Text(), QStringLiteral("=C10+1"));
  }
}

// ---- group rows ----

// Two levels: regions a, b, c with their ids as inner groups, footers on the outer level only.
struct NestedFixture : GroupFixture {
  NestedFixture() { grid->Group(QStringLiteral("1;0:ASC:False"), -1, true); }
  QString Visible() {
    QStringList rows;
    const QStringList layout = Layout(2).split(u' ');
    for (int row = 0; row < grid->Rows(); ++row)
      if (grid->RowRecord(row).Visible) rows << layout[row];
    return rows.join(u' ');
  }
};

TEST(GridGroupRows, ClosingAndExpandingFollowNestedGroups) {
  NestedFixture f;
  EXPECT_EQ(f.Layout(2), QStringLiteral("H1:a H2:2 20 H2:4 40 F1 H1:b H2:1 10 H2:3 30 F1 H1:c H2:5 50 F1 T"));
  const int a = 0, a2 = 1, b = 6;
  f.grid->CloseNode(a);  // a fresh header counts as collapsed: nothing to close
  EXPECT_EQ(f.Visible(), f.Layout(2));
  f.grid->ExpandNode(a);
  EXPECT_TRUE(f.grid->Expanded(a));
  f.grid->ExpandNode(a2);
  f.grid->CloseNode(a2);
  EXPECT_EQ(f.Visible(), QStringLiteral("H1:a H2:2 H2:4 40 F1 H1:b H2:1 10 H2:3 30 F1 H1:c H2:5 50 F1 T"));
  f.grid->CloseNode(a);
  EXPECT_EQ(f.Visible(), QStringLiteral("H1:a H1:b H2:1 10 H2:3 30 F1 H1:c H2:5 50 F1 T"));
  EXPECT_EQ(f.grid->RowRecord(b).Bottom, f.grid->RowRecord(a).Bottom + f.grid->RowRecord(b).Height);
  // The nested groups show their rows only while they are expanded.
  f.grid->ExpandNode(a);
  EXPECT_EQ(f.Visible(), QStringLiteral("H1:a H2:2 H2:4 F1 H1:b H2:1 10 H2:3 30 F1 H1:c H2:5 50 F1 T"));
  f.grid->CloseAllNode();
  EXPECT_EQ(f.Visible(), QStringLiteral("H1:a H1:b H1:c"));
  f.grid->ExpandAllNode();
  EXPECT_EQ(f.Visible(), f.Layout(2));
  for (int row : {0, 1, 3, 6}) EXPECT_TRUE(f.grid->Expanded(row)) << row;
}

TEST(GridGroupRows, NodeEndsMarkTheLastShownRowOfEachGroup) {
  NestedFixture f;
  f.grid->ExpandAllNode();
  // Group a: rows 0 .. 5; its inner groups end on rows 2 and 4, itself on its footer.
  const auto ends = [&] {
    std::vector<int> marks;
    for (int row = 0; row <= 5; ++row) marks.push_back(f.grid->RowRecord(row).CloseLevel);
    return marks;
  };
  EXPECT_EQ(ends(), (std::vector<int>{0, 0, 2, 0, 2, 1}));
  f.grid->CloseNode(3);
  EXPECT_EQ(ends(), (std::vector<int>{0, 0, 2, 0, 0, 1}));
}

TEST(GridGroupRows, RowKindsReadOnlyCellsAndShownTexts) {
  GroupFixture f;
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1"), -1, true));
  f.grid->ExpandNode(0);
  const struct {
    int row, kind, flags, groupIndex;
    bool readOnly0, readOnly1, text0, text1;
  } cases[] = {
      {0, 1, 1, 0, true, true, true, true},      // header
      {1, 0, 0, -1, true, false, false, true},   // data row
      {3, 2, 0, 0, true, true, false, true},     // footer
      {11, 3, 0, -1, true, true, true, true},    // grand total
      {99, 0, 0, -1, false, false, true, true},  // outside the table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    int flags = -5, groupIndex = -5;
    EXPECT_EQ(f.grid->RowType(c.row, flags, groupIndex), c.kind);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(groupIndex, c.groupIndex);
    EXPECT_EQ(f.grid->CellIsReadOnly(c.row, 0), c.readOnly0);
    EXPECT_EQ(f.grid->CellIsReadOnly(c.row, 1), c.readOnly1);
    EXPECT_EQ(f.grid->CellTextCanDraw(c.row, 0), c.text0);
    EXPECT_EQ(f.grid->CellTextCanDraw(c.row, 1), c.text1);
  }
  // The editing side's read-only rule asks the same.
  f.grid->Cells(3, 1)->SetReadOnly(false);
  EXPECT_TRUE(f.grid->InternalCellReadOnly(3, 1));
}

TEST(GridGroupRows, APressOnThePictureOrADoubleClickInTheCellToggles) {
  GroupFixture f;
  ASSERT_TRUE(f.grid->Group(QStringLiteral("1"), -1, true));
  f.driver.pump();
  // The first header, and one further down: the header's cell is merged across every column,
  // so a double click past its first column is still in it.
  for (const int header : {0, f.RowOf(QStringLiteral("H1:b"), 0)}) {
    const struct {
      int dx, dy;
      bool twice;
      bool expanded;
    } cases[] = {{8, 8, false, true}, {20, 8, false, false}, {2, 2, false, false},
                 {12, 12, false, true}, {90, 8, true, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("row %1 at %2,%3 %4").arg(header).arg(c.dx).arg(c.dy).arg(c.twice).toStdString());
      f.grid->CloseAllNode();
      f.driver.pump();
      const TRect cell = f.grid->CellRect(header, 0);
      if (c.twice)
        f.driver.doubleClick(f.grid, cell.Left + c.dx, cell.Top + c.dy);
      else
        f.driver.click(f.grid, cell.Left + c.dx, cell.Top + c.dy);
      f.driver.pump();
      EXPECT_EQ(f.grid->Expanded(header), c.expanded);
    }
  }
}

}  // namespace
}  // namespace qel::testing
