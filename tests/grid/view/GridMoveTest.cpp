// Moving rows and columns: texts, formats, merged areas, names, the focus and formula texts
// after each move, the refusals, the events and the bound grid's title rows.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

#include "TableChecks.h"

namespace qel::testing {
namespace {

// a0 a1 =A3*2        a red cell a0, a blue cell c0;
// b0 b1 b2           a 2x2 area owned by d1;
// c0 c1 c2           "Total" names f1;
// d0 d1 d2           the focus stands on e0;
// e0 e1 e2           a0's neighbour holds a formula over column A, f2 one over a range.
// f0 f1 =Sum(A2:A4)&B5
struct MoveFixture : BasicGridFixture<TOpsGrid> {
  MoveFixture() {
    grid->SetCols(3);
    grid->SetRows(6);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c) grid->Cells(r, c)->SetText(QChar(u'a' + r) + QString::number(c));
    grid->Cells(0, 2)->SetText(QStringLiteral("=A3*2"));
    grid->Cells(5, 2)->SetText(QStringLiteral("=Sum(A2:A4)&B5"));
    grid->Cells(0, 0)->SetBackColor(clRed);
    grid->Cells(2, 0)->SetBackColor(clBlue);
    grid->Cells(5, 1)->SetName(QStringLiteral("Total"));
    grid->MergeCells(3, 1, 4, 2);
    grid->PlaceFocus(4, 0);
    side.Log.clear();
  }
};

constexpr char kStart[] =
    "a0 a1 =A3*2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2/f0 f1 =Sum(A2:A4)&B5 | 3,1:2x2 | 4,0 | "
    "Total@5,1 | R0,0 B2,0";

struct MoveCase {
  const char* name;
  std::function<bool(TCustomQelGrid&)> move;
  bool answer;
  const char* picture;
};

const MoveCase kMoveCases[] = {
    {"RowDownFollowedByItsReferences", [](TCustomQelGrid& g) { return g.MoveRow(2, 1, 5); }, true,
     "a0 a1 =A6*2/b0 b1 b2/d0 d1 d2/e0 e1 e2/f0 f1 =Sum(A2:A3)&B4/c0 c1 c2 | 2,1:2x2 | 4,0 | "
     "Total@4,1 | R0,0 B5,0"},
    {"RowUp", [](TCustomQelGrid& g) { return g.MoveRow(5, 1, 2); }, true,
     "a0 a1 =A4*2/b0 b1 b2/f0 f1 =Sum(A2:A5)&B6/c0 c1 c2/d0 d1 d2/e0 e1 e2 | 4,1:2x2 | 4,0 | "
     "Total@2,1 | R0,0 B3,0"},
    {"AreaMovesWhole", [](TCustomQelGrid& g) { return g.MoveRow(3, 2, 0); }, true,
     "d0 d1 d2/e0 e1 e2/a0 a1 =A5*2/b0 b1 b2/c0 c1 c2/f0 f1 =Sum(A4:A4)&B2 | 0,1:2x2 | 4,0 | "
     "Total@5,1 | R2,0 B4,0"},
    {"BlockDown", [](TCustomQelGrid& g) { return g.MoveRow(0, 2, 2); }, true,
     "c0 c1 c2/a0 a1 =A1*2/b0 b1 b2/d0 d1 d2/e0 e1 e2/f0 f1 =Sum(A3:A4)&B5 | 3,1:2x2 | 4,0 | "
     "Total@5,1 | B0,0 R1,0"},
    {"ColumnRight", [](TCustomQelGrid& g) { return g.MoveCol(0, 1, 2); }, true,
     "a1 =C3*2 a0/b1 b2 b0/c1 c2 c0/d1 d2 d0/e1 e2 e0/f1 =Sum(C2:C4)&A5 f0 | 3,0:2x2 | 4,0 | "
     "Total@5,0 | R0,2 B2,2"},
    {"ColumnLeft", [](TCustomQelGrid& g) { return g.MoveCol(2, 1, 0); }, true,
     "=B3*2 a0 a1/b2 b0 b1/c2 c0 c1/d2 d0 d1/e2 e0 e1/=Sum(B2:B4)&C5 f0 f1 | 3,0:2x1 3,2:2x1 | 4,0 | "
     "Total@5,2 | R0,1 B2,1"},
    // A row moved into an area splits it around itself: the area never covers the moved
    // cells, and its own cells keep an owner.
    {"RowIntoAnAreaSplitsIt", [](TCustomQelGrid& g) { return g.MoveRow(5, 1, 4); }, true,
     "a0 a1 =A3*2/b0 b1 b2/c0 c1 c2/d0 d1 d2/f0 f1 =Sum(A2:A4)&B6/e0 e1 e2 | 3,1:1x2 5,1:1x2 | "
     "4,0 | Total@4,1 | R0,0 B2,0"},
    {"RowOutOfAnAreaShrinksIt", [](TCustomQelGrid& g) { return g.MoveRow(3, 1, 0); }, true,
     "d0 d1 d2/a0 a1 =A4*2/b0 b1 b2/c0 c1 c2/e0 e1 e2/f0 f1 =Sum(A3:A4)&B5 | 0,1:1x2 4,1:1x2 | "
     "4,0 | Total@5,1 | R1,0 B3,0"},
    {"SameRowDoesNothing", [](TCustomQelGrid& g) { return g.MoveRow(3, 1, 3); }, true, kStart},
    {"DestinationInsideBlockRefused", [](TCustomQelGrid& g) { return g.MoveRow(3, 2, 4); }, false,
     kStart},
    {"CountBelowOneRefused", [](TCustomQelGrid& g) { return g.MoveRow(1, 0, 3); }, false, kStart},
    {"RowBeforeTableRefused", [](TCustomQelGrid& g) { return g.MoveRow(-1, 1, 3); }, false, kStart},
    {"BlockPastTableRefused", [](TCustomQelGrid& g) { return g.MoveRow(5, 2, 0); }, false, kStart},
    {"HugeCountRefused", [](TCustomQelGrid& g) { return g.MoveRow(1, INT_MAX, 0); }, false, kStart},
    {"DestinationPastTableRefused", [](TCustomQelGrid& g) { return g.MoveCol(0, 1, 3); }, false,
     kStart},
};

class GridMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(GridMove, CellsMergesNamesFocusAndFormulasFollow) {
  MoveFixture f;
  ASSERT_EQ(TablePicture(*f.grid), kStart);
  EXPECT_EQ(GetParam().move(*f.grid), GetParam().answer);
  EXPECT_EQ(TablePicture(*f.grid).toStdString(), GetParam().picture);
  ExpectMergesConsistent(*f.grid);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridMove, ::testing::ValuesIn(kMoveCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(GridMoveEvents, MovedEventsFireOnceWithTheFirstLineMoved) {
  MoveFixture f;
  QStringList fired;
  f.grid->OnRowMoved = [&](TObject*, int Index) { fired << QStringLiteral("row %1").arg(Index); };
  f.grid->OnColMoved = [&](TObject*, int Index) { fired << QStringLiteral("col %1").arg(Index); };
  f.grid->MoveRow(1, 2, 4);
  f.grid->MoveRow(1, 1, 1);
  f.grid->MoveRow(1, 2, 2);
  f.grid->MoveCol(2, 1, 0);
  EXPECT_EQ(fired, QStringList({"row 1", "col 2"}));
  EXPECT_GE(f.side.Count("UpdateFormula 0"), 2);
  EXPECT_EQ(f.grid->UpdateCount(), 0);
}

TEST(GridMoveFrames, RowsBesideTheMoveCarryTheirFramesOntoTheRowsMovedInNextToThem) {
  MoveFixture f;
  f.grid->Cells(0, 0)->SetBottomFrame(true);
  f.grid->Cells(5, 0)->SetTopFrame(true);
  f.grid->MoveRow(4, 1, 1);  // e moves up under a; d comes down onto f
  EXPECT_TRUE(f.grid->Cells(1, 0)->TopFrame());
  EXPECT_EQ(f.grid->Cells(1, 0)->StoredText(), QStringLiteral("e0"));
  f.grid->MoveRow(1, 1, 4);  // e back down; d lies above f again
  EXPECT_TRUE(f.grid->Cells(4, 0)->BottomFrame());
  EXPECT_EQ(f.grid->Cells(4, 0)->StoredText(), QStringLiteral("e0"));
}

TEST(GridMoveFormulas, RichTextCellKeepsItsFormulaText) {
  MoveFixture f;
  // Marked rich text directly: converting the text needs the editing side's rich editors.
  f.grid->Cells(0, 2)->CheckNil();
  f.grid->Cells(0, 2)->Rec()->SetKind(kbCellType, ctRichEdit);
  const WideString before = f.grid->Cells(0, 2)->StoredText();
  f.grid->MoveRow(2, 1, 5);
  EXPECT_EQ(f.grid->Cells(0, 2)->StoredText(), before);
  EXPECT_EQ(f.grid->Cells(4, 2)->StoredText(), QStringLiteral("=Sum(A2:A3)&B4"));
}

TEST(GridMoveBound, MovesAcrossTheTitleOrFooterRowsOfABoundGridEndThem) {
  MoveFixture f;
  f.side.Bound = true;
  f.grid->SetTitleRows(2);
  f.grid->SetFooterRows(1);
  f.grid->MoveRow(3, 1, 2);  // inside the body: both bands stay
  EXPECT_EQ(f.grid->TitleRows(), 2);
  EXPECT_EQ(f.grid->FooterRows(), 1);
  f.grid->MoveRow(1, 1, 3);  // out of the title rows
  EXPECT_EQ(f.grid->TitleRows(), 0);
  EXPECT_EQ(f.grid->FooterRows(), 1);
  f.grid->MoveRow(2, 1, 5);  // into the footer
  EXPECT_EQ(f.grid->FooterRows(), 0);
}

// Random merges and moves of rows and columns, blocks included, never leave an area torn.
TEST(GridMoveMerges, RandomMovesKeepEveryAreaWhole) {
  BasicGridFixture<TOpsGrid> f;
  f.grid->SetCols(8);
  f.grid->SetRows(12);
  std::mt19937 random(20261212);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int step = 0; step < 300; ++step) {
    const bool rows = pick(2) == 0;
    const int lines = rows ? f.grid->Rows() : f.grid->Cols();
    if (pick(3) == 0) {
      const int r = pick(11), c = pick(7);
      f.grid->MergeCells(r, c, r + pick(12 - r), c + pick(8 - c));
    } else {
      const int from = pick(lines), count = 1 + pick(lines - from), to = pick(lines);
      if (rows)
        f.grid->MoveRow(from, count, to);
      else
        f.grid->MoveCol(from, count, to);
    }
    ExpectMergesConsistent(*f.grid);
    if (::testing::Test::HasFailure()) FAIL() << "after step " << step;
  }
}

}  // namespace
}  // namespace qel::testing
