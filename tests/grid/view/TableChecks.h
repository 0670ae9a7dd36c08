#pragma once
// Reading a grid's table back for the table-operation tests: a one-line picture of its texts,
// merged areas, focus, names and colours, and the rules every merged area keeps.
#include <gtest/gtest.h>

#include <QStringList>
#include <set>
#include <vector>

#include "../../foundation/QtPrinters.h"
#include "GridFixture.h"
#include "grid/model/CellInfo.h"

namespace qel::testing {

// A grid whose focus and selection tests may place directly.
class TOpsGrid : public TQelGrid {
 public:
  using TQelGrid::TQelGrid;
  using TCustomQelGrid::PlaceFocus;
  using TCustomQelGrid::PlaceSelection;
  using TCustomQelGrid::MergeAreaFiling;
};

inline const TCellInfo* StoredCell(const TCustomQelGrid& Grid, int Row, int Col) {
  return const_cast<TCustomQelGrid&>(Grid).CellList()->Get(Row * Grid.Cols() + Col);
}

// "a0 a1/b0 b1 | 0,1:2x1 | 1,0 | Total@1,1 | R0,0": the texts row by row ("." for none), the
// merged areas (owner:heightxwidth), the focus, the named cells and the coloured cells (R red,
// B blue, G green).
inline QString TablePicture(TCustomQelGrid& Grid) {
  QStringList rows, names, colours;
  for (int r = 0; r < Grid.Rows(); ++r) {
    QStringList texts;
    for (int c = 0; c < Grid.Cols(); ++c) {
      const TCellInfo* cell = StoredCell(Grid, r, c);
      texts << (cell && !cell->StoredText().isEmpty() ? cell->StoredText() : QStringLiteral("."));
      if (!cell) continue;
      const QString at = QStringLiteral("%1,%2").arg(r).arg(c);
      if (!cell->Name().isEmpty()) names << cell->Name() + u'@' + at;
      const TColor back = cell->BackColor();
      if (back == clRed) colours << u'R' + at;
      if (back == clBlue) colours << u'B' + at;
      if (back == clGreen) colours << u'G' + at;
    }
    rows << texts.join(u' ');
  }
  std::set<QString> merges;
  for (int i = 0; i < Grid.MergeCellCount(); ++i) {
    const TCellInfo* owner = Grid.MergeCellAt(i);
    merges.insert(QStringLiteral("%1,%2:%3x%4")
                      .arg(owner->Row())
                      .arg(owner->Col())
                      .arg(owner->Rows())
                      .arg(owner->Cols()));
  }
  EXPECT_EQ(Grid.Row(), Grid.FocusRow());
  const QString focus = QStringLiteral("%1,%2").arg(Grid.Row()).arg(Grid.Col());
  return QStringList{rows.join(u'/'), QStringList(merges.begin(), merges.end()).join(u' '), focus,
                     names.join(u' '), colours.join(u' ')}
      .join(QStringLiteral(" | "));
}

// Every cell stands where the store keeps it; every registered owner is drawn and spans more
// than one cell; every other cell of its area exists, is not drawn and names it; no position
// lies in two areas; every covered cell lies in its owner's area; the registry holds each owner
// once.
inline void ExpectMergesConsistent(TCustomQelGrid& Grid) {
  const int rows = Grid.Rows(), cols = Grid.Cols();
  std::vector<int> coveredBy(static_cast<size_t>(rows) * cols, -1);
  std::set<const TCellInfo*> owners;
  for (int i = 0; i < Grid.MergeCellCount(); ++i) {
    const TCellInfo* owner = Grid.MergeCellAt(i);
    ASSERT_TRUE(owners.insert(owner).second) << "registered twice";
    const int top = owner->Row(), left = owner->Col();
    ASSERT_EQ(StoredCell(Grid, top, left), owner) << "owner not in the store at its position";
    EXPECT_TRUE(owner->NeedDraw());
    EXPECT_EQ(owner->MergeRow(), -1) << "an owner names no owner";
    EXPECT_EQ(owner->MergeCol(), -1);
    EXPECT_TRUE(owner->Rows() > 1 || owner->Cols() > 1);
    ASSERT_LE(top + owner->Rows(), rows);
    ASSERT_LE(left + owner->Cols(), cols);
    for (int r = top; r < top + owner->Rows(); ++r) {
      for (int c = left; c < left + owner->Cols(); ++c) {
        int& slot = coveredBy[static_cast<size_t>(r) * cols + c];
        EXPECT_EQ(slot, -1) << "areas overlap at " << r << "," << c;
        slot = i;
        if (r == top && c == left) continue;
        const TCellInfo* cell = StoredCell(Grid, r, c);
        ASSERT_NE(cell, nullptr) << "no covered cell at " << r << "," << c;
        EXPECT_FALSE(cell->NeedDraw()) << r << "," << c;
        EXPECT_EQ(cell->MergeRow(), top) << r << "," << c;
        EXPECT_EQ(cell->MergeCol(), left) << r << "," << c;
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const TCellInfo* cell = StoredCell(Grid, r, c);
      if (!cell) continue;
      EXPECT_EQ(cell->Row(), r);
      EXPECT_EQ(cell->Col(), c);
      const bool owner = owners.count(cell) > 0;
      if (!cell->NeedDraw()) {
        EXPECT_NE(coveredBy[static_cast<size_t>(r) * cols + c], -1) << r << "," << c;
      } else if (!owner) {
        EXPECT_TRUE(cell->Rows() == 1 && cell->Cols() == 1) << r << "," << c;
      }
    }
  }
}

}  // namespace qel::testing
