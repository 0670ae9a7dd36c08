// Merged areas: merging, the registry, splitting before lines go or arrive, the uniformity test
// of sorting, and the rules every area keeps through any sequence of table operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "TableChecks.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

struct MergeFixture : BasicGridFixture<TOpsGrid> {
  MergeFixture() {
    grid->SetCols(6);
    grid->SetRows(8);
  }
  QString Merges() {
    const QStringList parts = TablePicture(*grid).split(QStringLiteral(" | "));
    return parts.value(1);
  }
};

TEST(GridMerge, MergeCellsIgnoresRectanglesThatAreNoArea) {
  struct Rect {
    int r1, c1, r2, c2;
  };
  for (const Rect& r : {Rect{2, 2, 2, 2}, Rect{3, 1, 2, 1}, Rect{1, 3, 1, 2}, Rect{-1, 0, 1, 1},
                        Rect{6, 4, 8, 5}, Rect{0, 5, 1, 6}}) {
    MergeFixture f;
    f.grid->MergeCells(r.r1, r.c1, r.r2, r.c2);
    EXPECT_EQ(f.grid->MergeCellCount(), 0);
    for (int i = 0; i < f.grid->CellList()->Count(); ++i) EXPECT_EQ(f.grid->CellList()->Get(i), nullptr);
  }
}

TEST(GridMerge, OverlappingMergesBecomeOneRegisteredArea) {
  MergeFixture f;
  f.grid->MergeCells(1, 1, 2, 2);
  f.grid->MergeCells(2, 2, 3, 4);
  EXPECT_EQ(f.Merges(), QStringLiteral("1,1:3x4"));
  ExpectMergesConsistent(*f.grid);
}

// A merge over existing areas joins them all: the union of the rectangle and every area it
// meets, grown again while the union meets more. Every cell then names the owner of the area
// that covers it, and no cell loses its text or colour.
TEST(GridMerge, MergingOverAreasJoinsEveryAreaItMeets) {
  struct Area {
    int Top, Left, Bottom, Right;
  };
  struct Case {
    const char* Name;
    std::vector<Area> Before;
    Area Merged;
    std::vector<Area> After;
  };
  const std::vector<Case> cases{
      {"taller than the wide area its top-left owns", {{0, 2, 0, 5}}, {0, 2, 2, 3}, {{0, 2, 2, 5}}},
      {"a column down over an area's first column", {{2, 1, 3, 4}}, {1, 1, 3, 1}, {{1, 1, 3, 4}}},
      {"across an area's corner, up and right", {{2, 1, 3, 4}}, {1, 3, 2, 5}, {{1, 1, 3, 5}}},
      {"its top-left covered by an area", {{1, 1, 2, 2}}, {2, 2, 3, 4}, {{1, 1, 3, 4}}},
      {"inside an area", {{0, 0, 3, 3}}, {1, 1, 2, 2}, {{0, 0, 3, 3}}},
      {"the union meets an area the rectangle does not",
       {{1, 2, 4, 2}, {3, 0, 3, 1}},
       {0, 1, 1, 2},
       {{0, 0, 4, 2}}},
      {"an area beside it stays apart",
       {{1, 2, 4, 2}, {6, 0, 7, 1}},
       {0, 1, 1, 2},
       {{0, 1, 4, 2}, {6, 0, 7, 1}}},
  };
  const auto picture = [](const std::vector<Area>& Areas) {
    std::set<QString> parts;
    for (const Area& a : Areas)
      parts.insert(QStringLiteral("%1,%2:%3x%4").arg(a.Top).arg(a.Left).arg(a.Bottom - a.Top + 1).arg(a.Right - a.Left + 1));
    return QStringList(parts.begin(), parts.end()).join(u' ');
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MergeFixture f;
    TCustomQelGrid& g = *f.grid;
    for (int r = 0; r < g.Rows(); ++r)
      for (int col = 0; col < g.Cols(); ++col) g.Cells(r, col)->SetText(QStringLiteral("%1%2").arg(r).arg(col));
    for (const Area& a : c.Before) {
      g.MergeCells(a.Top, a.Left, a.Bottom, a.Right);
      g.Cells(a.Top, a.Left)->SetBackColor(clRed);
    }
    g.Cells(c.Merged.Top, c.Merged.Left)->SetBackColor(clBlue);
    ASSERT_EQ(f.Merges(), picture(c.Before));
    const QStringList before = TablePicture(g).split(QStringLiteral(" | "));
    g.MergeCells(c.Merged.Top, c.Merged.Left, c.Merged.Bottom, c.Merged.Right);
    EXPECT_EQ(f.Merges(), picture(c.After));
    ExpectMergesConsistent(g);
    for (int r = 0; r < g.Rows(); ++r) {
      for (int col = 0; col < g.Cols(); ++col) {
        int ownerRow = -1, ownerCol = -1;
        for (const Area& a : c.After) {
          if (r < a.Top || r > a.Bottom || col < a.Left || col > a.Right || (r == a.Top && col == a.Left)) continue;
          ownerRow = a.Top;
          ownerCol = a.Left;
        }
        const TCellInfo* cell = StoredCell(g, r, col);
        EXPECT_EQ(cell->MergeRow(), ownerRow) << r << "," << col;
        EXPECT_EQ(cell->MergeCol(), ownerCol) << r << "," << col;
        EXPECT_EQ(cell->NeedDraw(), ownerRow == -1) << r << "," << col;
      }
    }
    const QStringList after = TablePicture(g).split(QStringLiteral(" | "));
    EXPECT_EQ(after.value(0), before.value(0)) << "texts";
    EXPECT_EQ(after.value(4), before.value(4)) << "colours";
  }
}

TEST(GridMerge, MergingGrowsTheSelectionToTheAreaAndKeepsTheFocusInside) {
  MergeFixture f;
  f.grid->MergeCells(3, 3, 4, 4);
  f.grid->PlaceFocus(0, 0);
  f.grid->PlaceSelection(TGridRect{1, 1, 3, 2});
  f.grid->MergeSelection();
  EXPECT_EQ(f.Merges(), QStringLiteral("1,1:3x2 3,3:2x2"));
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 3, 2}));
  EXPECT_EQ(f.grid->FocusRow(), 1);
  EXPECT_EQ(f.grid->FocusCol(), 1);
  EXPECT_EQ(f.grid->DragState(), gsSelection);
  // A merge that reaches another area takes the selection over both.
  f.grid->PlaceSelection(TGridRect{1, 1, 3, 3});
  f.grid->MergeCells(1, 1, 3, 3);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{1, 1, 4, 4}));
  ExpectMergesConsistent(*f.grid);
}

TEST(GridMerge, MergeSelectionWithoutASelectionDoesNothing) {
  MergeFixture f;
  f.grid->MergeSelection();
  EXPECT_EQ(f.grid->MergeCellCount(), 0);
}

TEST(GridMerge, CalMergeCellDropsAreasSplitDownToOneCell) {
  MergeFixture f;
  f.grid->MergeCells(1, 0, 2, 0);
  f.grid->MergeCells(4, 1, 4, 3);
  f.grid->DelRowOfMergeCell(2, 1);  // the owner keeps one row, the cell below becomes plain
  EXPECT_EQ(f.grid->MergeCellCount(), 2);
  f.grid->CalMergeCell();
  EXPECT_EQ(f.Merges(), QStringLiteral("4,1:1x3"));
  EXPECT_TRUE(f.grid->Cells(2, 0)->NeedDraw());
  EXPECT_EQ(f.grid->Cells(2, 0)->MergeRow(), -1);
}

// Columns 0 and 1 hold a 6-row area (rows 0-5) and a 2-row area (rows 2-3), the short one
// registered last, so that it is split first. Four rows are about to arrive before row 3:
// each area gives up as many of its last rows as lie in that block, counted for itself.
TEST(GridMerge, SplittingForAMoveCountsEachAreaOnItsOwn) {
  MergeFixture f;
  f.grid->MergeCells(0, 0, 5, 0);
  f.grid->MergeCells(2, 1, 3, 1);
  f.grid->ResetRowOfMergeCell(3, 2);
  for (const int row : {4, 5}) {
    EXPECT_TRUE(f.grid->Cells(row, 0)->NeedDraw()) << row;
    EXPECT_EQ(f.grid->Cells(row, 0)->MergeRow(), -1) << row;
  }
  EXPECT_FALSE(f.grid->Cells(3, 0)->NeedDraw());
  EXPECT_TRUE(f.grid->Cells(3, 1)->NeedDraw());
  // The same across.
  MergeFixture g;
  g.grid->MergeCells(0, 0, 0, 5);
  g.grid->MergeCells(1, 2, 1, 3);
  g.grid->ResetColOfMergeCell(3, 2);
  for (const int col : {4, 5}) EXPECT_TRUE(g.grid->Cells(0, col)->NeedDraw()) << col;
  EXPECT_FALSE(g.grid->Cells(0, 3)->NeedDraw());
}

TEST(GridMerge, SortRangeWithUnevenAreasIsAnError) {
  MergeFixture f;
  for (int r = 0; r < 8; ++r) f.grid->MergeCells(r, 1, r, 2);
  EXPECT_FALSE(f.grid->FindErrorMerge());
  f.grid->Cells(5, 1)->SetCols(1);  // one row of the range without its area
  EXPECT_TRUE(f.grid->FindErrorMerge());
  f.grid->SetSortEndRow(4);  // the range stops before it
  EXPECT_FALSE(f.grid->FindErrorMerge());
  f.grid->MergeCells(3, 4, 5, 4);  // an area that runs out of the range
  EXPECT_TRUE(f.grid->FindErrorMerge());
}

// Any sequence of merges, inserts, appends, deletes and moves leaves every area whole, and the
// registry holding exactly the owners.
TEST(GridMerge, AreasStayConsistentThroughRandomTableOperations) {
  std::mt19937 random(20261212);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  MergeFixture f;
  for (int step = 0; step < 400; ++step) {
    TCustomQelGrid& g = *f.grid;
    const int rows = g.Rows(), cols = g.Cols();
    const int row = pick(-1, rows), col = pick(-1, cols);
    const int op = pick(0, 10);
    switch (op) {
      case 0:
      case 1: {
        const int r = pick(0, rows - 1), c = pick(0, cols - 1);
        g.MergeCells(r, c, std::min(rows - 1, r + pick(0, 2)), std::min(cols - 1, c + pick(0, 2)));
        break;
      }
      case 2: g.InsertRow(row, pick(1, 2), pick(0, 1) == 1); break;
      case 3: g.InsertCol(col, pick(1, 2)); break;
      case 4: g.AppendRow(1, pick(0, 1) == 1); break;
      case 5: g.AppendCol(1, pick(0, 1) == 1); break;
      case 6:
      case 7:
        if (rows > 3) g.DeleteRow(row);
        break;
      case 8:
        if (cols > 3) g.DeleteCol(col);
        break;
      case 9: g.MoveRow(pick(0, rows - 2), pick(1, 2), pick(0, rows - 1)); break;
      default: g.MoveCol(pick(0, cols - 2), pick(1, 2), pick(0, cols - 1)); break;
    }
    SCOPED_TRACE(QStringLiteral("step %1 op %2 at %3,%4").arg(step).arg(op).arg(row).arg(col).toStdString());
    ExpectMergesConsistent(g);
    if (::testing::Test::HasFailure()) return;
    if (g.Rows() > 14) g.DeleteRow(g.Rows() - 1);
    if (g.Cols() > 10) g.DeleteCol(g.Cols() - 1);
  }
}

// The selection's growth over merged areas as a walk over the whole registry, from its first
// owner again after every growth: what the grid's search by position must answer.
TGridRect WalkedSelection(const TCustomQelGrid& Grid, int Row1, int Col1, int Row2, int Col2) {
  TGridRect r{std::min(Row1, Row2), std::min(Col1, Col2), std::max(Row1, Row2), std::max(Col1, Col2)};
  for (bool grown = true; grown;) {
    grown = false;
    for (int i = 0; i < Grid.MergeCellCount() && !grown; ++i) {
      const TCellInfo* owner = Grid.MergeCellAt(i);
      const int top = owner->Row(), left = owner->Col();
      const int bottom = top + std::max(1, owner->Rows()) - 1, right = left + std::max(1, owner->Cols()) - 1;
      if (top > r.Bottom || bottom < r.Top || left > r.Right || right < r.Left) continue;
      const TGridRect u{std::min(r.Top, top), std::min(r.Left, left), std::max(r.Bottom, bottom),
                        std::max(r.Right, right)};
      grown = !(u == r);
      r = u;
    }
  }
  return r;
}

QByteArray Saved(const std::function<void(TStream*)>& Save) {
  TMemoryStream stream;
  Save(&stream);
  return stream.ToByteArray();
}

void Load(const QByteArray& Bytes, const std::function<void(TStream*)>& Read) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Read(&stream);
}

// Areas before, across and after the lines an insert, an append or a delete works at, and one
// owned on that line: the index keeps every area filed where it now stands, without filing
// them all again, and every selection grows over them as the walk over the registry does. Each
// change runs twice, the second time on the table the first left.
TEST(GridMerge, FiledAreasFollowInsertsAppendsAndDeletes) {
  struct Change {
    const char* Name;
    std::function<void(TCustomQelGrid&)> Run;
  };
  const std::vector<Change> changes{
      {"a row inserted at 5", [](TCustomQelGrid& g) { g.InsertRow(5, 1, false); }},
      {"two rows inserted at 5, formats copied", [](TCustomQelGrid& g) { g.InsertRow(5, 2, true); }},
      {"a row inserted at 0", [](TCustomQelGrid& g) { g.InsertRow(0, 1, false); }},
      {"a row appended", [](TCustomQelGrid& g) { g.AppendRow(1, false); }},
      {"two rows appended, formats copied", [](TCustomQelGrid& g) { g.AppendRow(2, true); }},
      {"row 5 deleted", [](TCustomQelGrid& g) { g.DeleteRow(5); }},
      {"row 3 deleted, an owner's", [](TCustomQelGrid& g) { g.DeleteRow(3); }},
      {"row 0 deleted", [](TCustomQelGrid& g) { g.DeleteRow(0); }},
      {"the last row deleted", [](TCustomQelGrid& g) { g.DeleteRow(g.Rows() - 1); }},
      {"a column inserted at 5", [](TCustomQelGrid& g) { g.InsertCol(5, 1); }},
      {"two columns inserted at 0", [](TCustomQelGrid& g) { g.InsertCol(0, 2); }},
      {"a column appended, formats copied", [](TCustomQelGrid& g) { g.AppendCol(1, true); }},
      {"column 5 deleted", [](TCustomQelGrid& g) { g.DeleteCol(5); }},
      {"column 6 deleted, owners'", [](TCustomQelGrid& g) { g.DeleteCol(6); }},
      {"rows built one by one, each merged",
       [](TCustomQelGrid& g) {
         for (int i = 0; i < 3; ++i) {
           g.AppendRow(1, false);
           g.MergeCells(g.Rows() - 1, 0, g.Rows() - 1, 1);
         }
       }},
  };
  std::mt19937 random(20261218);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.Name);
    TOpsGrid g(nullptr);
    g.SetCols(10);
    g.SetRows(12);
    // Before line 5, across it, on it and after it, in rows and in columns.
    for (const TGridRect& a : {TGridRect{0, 0, 1, 2}, TGridRect{0, 4, 0, 7}, TGridRect{2, 6, 4, 6},
                               TGridRect{3, 3, 7, 4}, TGridRect{5, 6, 5, 8}, TGridRect{6, 0, 8, 1},
                               TGridRect{9, 6, 9, 8}})
      g.MergeCells(a.Top, a.Left, a.Bottom, a.Right);
    ASSERT_TRUE(g.MergeAreaFiling().InStep());
    for (int round = 0; round < 2; ++round) {
      change.Run(g);
      ExpectMergesConsistent(g);
      ASSERT_TRUE(g.MergeAreaFiling().InStep()) << "round " << round;
      const int rows = g.Rows(), cols = g.Cols();
      std::vector<TGridRect> probes;
      for (int r = 0; r < rows; ++r) probes.push_back({r, 0, r, cols - 1});
      for (int c = 0; c < cols; ++c) probes.push_back({0, c, rows - 1, c});
      for (int i = 0; i < 40; ++i) probes.push_back({pick(0, rows - 1), pick(0, cols - 1), pick(0, rows - 1), pick(0, cols - 1)});
      for (const TGridRect& p : probes)
        ASSERT_EQ(g.InternalGetSelection2(p.Top, p.Left, p.Bottom, p.Right, true),
                  WalkedSelection(g, p.Top, p.Left, p.Bottom, p.Right))
            << "round " << round << ": " << p.Top << "," << p.Left << " " << p.Bottom << "," << p.Right;
    }
  }
}

// Each change of the table moves, joins, splits or drops areas; every selection afterwards grows
// over them where they now stand, asked often enough that the areas are filed again for it, and
// each cell still finds the area that covers it.
TEST(GridMerge, SelectionsFollowTheAreasThroughEachChangeOfTheTable) {
  struct Probe {
    TGridRect From, Grown;
  };
  struct Step {
    const char* Name;
    std::function<void(TCustomQelGrid&)> Change;
    std::vector<Probe> Probes;
  };
  const std::vector<Step> steps{
      {"overlapping merges",
       [](TCustomQelGrid& g) {
         g.MergeCells(1, 1, 2, 2);
         g.MergeCells(2, 2, 3, 3);
         g.MergeCells(5, 0, 5, 1);
       },
       {{{3, 3, 3, 3}, {1, 1, 3, 3}}, {{4, 1, 5, 1}, {4, 0, 5, 1}}, {{4, 4, 4, 5}, {4, 4, 4, 5}}}},
      {"a row inserted above", [](TCustomQelGrid& g) { g.InsertRow(0, 1, false); },
       {{{4, 3, 4, 3}, {2, 1, 4, 3}}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{6, 1, 6, 1}, {6, 0, 6, 1}}}},
      {"columns inserted inside and before",
       [](TCustomQelGrid& g) {
         g.InsertCol(2, 1);
         g.InsertCol(0, 1);
       },
       {{{2, 5, 2, 5}, {2, 2, 4, 5}}, {{3, 1, 3, 1}, {3, 1, 3, 1}}, {{6, 0, 6, 0}, {6, 0, 6, 0}},
        {{6, 2, 6, 2}, {6, 1, 6, 2}}}},
      {"a row deleted inside", [](TCustomQelGrid& g) { g.DeleteRow(3); },
       {{{3, 5, 3, 5}, {2, 2, 3, 5}}, {{4, 4, 4, 4}, {4, 4, 4, 4}}, {{5, 2, 5, 2}, {5, 1, 5, 2}}}},
      {"a column deleted under the owners", [](TCustomQelGrid& g) { g.DeleteCol(2); },
       {{{3, 4, 3, 4}, {2, 2, 3, 4}}, {{2, 1, 2, 1}, {2, 1, 2, 1}}, {{5, 1, 5, 1}, {5, 1, 5, 1}}}},
      {"the area undone",
       [](TCustomQelGrid& g) {
         TCellInfo* owner = g.Cells(2, 2);
         owner->SetRows(1);
         owner->SetCols(1);
       },
       {{{3, 4, 3, 4}, {3, 4, 3, 4}}, {{2, 2, 2, 2}, {2, 2, 2, 2}}}},
      {"the table cleared",
       [](TCustomQelGrid& g) {
         g.Clear();
         g.SetCols(6);
         g.SetRows(8);
       },
       {{{5, 1, 5, 1}, {5, 1, 5, 1}}, {{2, 2, 2, 2}, {2, 2, 2, 2}}}},
  };
  MergeFixture f;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change(*f.grid);
    ExpectMergesConsistent(*f.grid);
    for (int asked = 0; asked < 5; ++asked)
      for (const Probe& p : step.Probes)
        EXPECT_EQ(f.grid->InternalGetSelection2(p.From.Top, p.From.Left, p.From.Bottom, p.From.Right, true), p.Grown)
            << p.From.Top << "," << p.From.Left << " " << p.From.Bottom << "," << p.From.Right;
  }
}

// Runs of random merges, undone merges and spans, and changes of the table's shape (inserts,
// deletes, moves, new counts, sorting, splits, loading a document or a cell block, clearing),
// each followed by selections compared with the walk. Half the runs start with an area over
// columns 1 and 2 of every row, moved by a sort.
TEST(GridMerge, SelectionGrowsAsAWalkOverTheRegistryWhateverTheTableWentThrough) {
  std::mt19937 random(20261217);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int run = 0; run < 24; ++run) {
    TOpsGrid g(nullptr);
    g.SetCols(6);
    g.SetRows(8);
    for (int r = 0; r < 8; ++r) g.Cells(r, 0)->SetText(QString::number(pick(0, 99)));
    if (run % 2 == 0) {
      for (int r = 0; r < 8; ++r) g.MergeCells(r, 1, r, 2);
      ASSERT_TRUE(g.Sort(0, run % 4 == 0));
    }
    for (int step = 0; step < 40; ++step) {
      const int rows = g.Rows(), cols = g.Cols();
      const int row = pick(0, rows - 1), col = pick(0, cols - 1);
      const int op = pick(0, 17);
      const bool filedInStep = g.MergeAreaFiling().InStep();
      switch (op) {
        case 0:
        case 1:
          g.MergeCells(row, col, std::min(rows - 1, row + pick(0, 2)), std::min(cols - 1, col + pick(0, 2)));
          break;
        case 2:
          if (TCellInfo* owner = g.MergeCellAt(pick(0, std::max(0, g.MergeCellCount() - 1)))) {
            if (pick(0, 1)) owner->SetRows(1);
            owner->SetCols(1);
          }
          break;
        case 3:
          if (pick(0, 1))
            g.Cells(row, col)->SetRows(pick(1, 3));
          else
            g.Cells(row, col)->SetCols(pick(1, 3));
          break;
        case 4: g.InsertRow(row, pick(1, 2), pick(0, 1) == 1); break;
        case 5: g.InsertCol(col, pick(1, 2)); break;
        case 6:
          if (rows > 3) g.DeleteRow(row);
          break;
        case 7:
          if (cols > 3) g.DeleteCol(col);
          break;
        case 8: g.MoveRow(pick(0, rows - 2), pick(1, 2), pick(0, rows - 1)); break;
        case 9: g.MoveCol(pick(0, cols - 2), pick(1, 2), pick(0, cols - 1)); break;
        case 10:
          if (pick(0, 1))
            g.AppendRow(1, pick(0, 1) == 1);
          else
            g.AppendCol(1, pick(0, 1) == 1);
          break;
        case 11:
          if (pick(0, 1))
            g.SetRows(std::max(3, rows + pick(-2, 2)));
          else
            g.SetCols(std::max(3, cols + pick(-2, 2)));
          break;
        case 12:
          if (!g.FindErrorMerge()) g.Sort(0, pick(0, 1) == 1);
          break;
        case 13: {
          const QByteArray document = Saved([&](TStream* S) { g.SaveToStream(S, false, true); });
          Load(document, [&](TStream* S) { g.LoadFromStream(S); });
          break;
        }
        case 14: {
          const QByteArray block = Saved([&](TStream* S) { g.SaveCellsToStream(row, col, pick(1, 3), pick(1, 3), S); });
          Load(block, [&](TStream* S) { g.LoadCellsFromStream(S, pick(0, rows - 1), pick(0, cols - 1), false, false); });
          break;
        }
        case 15:
          if (pick(0, 1))
            g.DelRowOfMergeCell(row, pick(1, 2));
          else
            g.ResetColOfMergeCell(col, pick(1, 2));
          break;
        case 16: g.CalMergeCell(); break;
        default:
          if (pick(0, 3) > 0) break;
          g.Clear();
          g.SetCols(6);
          g.SetRows(8);
          break;
      }
      SCOPED_TRACE(QStringLiteral("run %1 step %2 op %3 at %4,%5").arg(run).arg(step).arg(op).arg(row).arg(col).toStdString());
      // Merges, spans, inserts, deletes and appends keep the filed areas where they stand.
      if (filedInStep && (op <= 7 || op == 10)) {
        ASSERT_TRUE(g.MergeAreaFiling().InStep());
      }
      for (int probe = 0; probe < 6; ++probe) {
        const int r1 = pick(-1, g.Rows()), c1 = pick(-1, g.Cols()), r2 = pick(-1, g.Rows()), c2 = pick(-1, g.Cols());
        ASSERT_EQ(g.InternalGetSelection2(r1, c1, r2, c2, true), WalkedSelection(g, r1, c1, r2, c2))
            << r1 << "," << c1 << " " << r2 << "," << c2;
      }
    }
  }
}

// Hundreds of areas in a larger table, so that a search passes by more subtrees and areas than
// it notes at once, and the selection's growths chain through areas it had passed by before:
// bands of whole rows or columns, blocks and single cells, each compared with the walk.
TEST(GridMerge, SelectionOverManyAreasGrowsAsTheWalk) {
  struct Layout {
    const char* Name;
    int Height, Width;  // the most an area spans
  };
  const Layout layouts[] = {
      {"small areas", 2, 3}, {"tall areas", 14, 2}, {"wide areas", 2, 12}, {"blocks", 6, 6}};
  constexpr int kRows = 240, kCols = 36, kMerges = 500, kProbes = 150;
  std::mt19937 random(20261216);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    TQelGrid g(nullptr);
    g.SetCols(kCols);
    g.SetRows(kRows);
    for (int i = 0; i < kMerges; ++i) {
      const int row = pick(0, kRows - 1), col = pick(0, kCols - 1);
      const int bottom = std::min(kRows - 1, row + pick(0, layout.Height - 1));
      const int right = std::min(kCols - 1, col + pick(0, layout.Width - 1));
      // Where no area sticks out, so that the areas stay many rather than join into a few.
      if (WalkedSelection(g, row, col, bottom, right) == TGridRect{row, col, bottom, right})
        g.MergeCells(row, col, bottom, right);
    }
    ASSERT_GT(g.MergeCellCount(), 100);
    for (int probe = 0; probe < kProbes; ++probe) {
      int r1 = pick(0, kRows - 1), c1 = pick(0, kCols - 1), r2 = r1, c2 = c1;
      switch (probe % 4) {
        case 0: r1 = 0, r2 = kRows - 1; break;  // a band of columns
        case 1: c1 = 0, c2 = kCols - 1; break;  // a band of rows
        case 2: r2 = pick(0, kRows - 1), c2 = pick(0, kCols - 1); break;
        default: break;
      }
      ASSERT_EQ(g.InternalGetSelection2(r1, c1, r2, c2, true), WalkedSelection(g, r1, c1, r2, c2))
          << r1 << "," << c1 << " " << r2 << "," << c2;
    }
  }
}

}  // namespace
}  // namespace qel::testing
