// Copying cells, and the test whether a cell differs from the plain defaults.
#include <gtest/gtest.h>

#include "FakeGrid.h"
#include "platform/core/Streams.h"

namespace qel::testing {
namespace {

void PutRichText(TCellInfo& cell, const QByteArray& bytes) {
  TMemoryStream* rich = cell.NeedRichTextStream();
  // Emptied first, so that bytes from an earlier call cannot remain behind shorter new ones.
  rich->Clear();
  rich->WriteBuffer(bytes.constData(), bytes.size());
}

// A new column places pictures left with 2-pixel top and bottom margins; the plain cell
// defaults centre them with 4 pixels.
void MakePlainDefaultColumn(TQelColumn& column) {
  column.SetGraphicHorAlignment(taCenter);
  column.SetGraphicTMargin(4);
  column.SetGraphicBMargin(4);
}

TEST(CellAssign, DefaultSourceCopiesOnlyContent) {
  FakeGrid grid(3, 3);
  // Needed for the source to count as default: with a new column's picture placement the cell
  // would already differ, as the CellDefaults test shows.
  MakePlainDefaultColumn(*grid.Columns(0));
  TCellInfo& source = *grid.Cells(0, 0);
  source.SetText("abc");
  PutRichText(source, "{\\rtf1 x}");
  source.Items()->Add("item");
  TCellInfo& target = *grid.Cells(1, 0);
  target.Assign(&source);
  EXPECT_EQ(target.Text(), "abc");
  // Text, rich text and items are kept outside the record, so all three can arrive without the
  // target getting one.
  EXPECT_FALSE(target.HasRecord());
  ASSERT_NE(target.RichTextStream(), nullptr);
  EXPECT_EQ(target.RichTextStream()->ToByteArray(), "{\\rtf1 x}");
  EXPECT_EQ(target.Items()->Count(), 1);
}

TEST(CellAssign, CopiesAttributesAndSpanButNotTheName) {
  FakeGrid grid(6, 6);
  TCellInfo& source = *grid.Cells(0, 0);
  source.SetRows(2);
  source.SetCols(2);
  source.SetName("src");
  source.SetBackColor(clRed);
  source.SetBottomFrame(true);
  source.SetHint("hint");
  source.SetUserData(77);
  TCellInfo& target = *grid.Cells(3, 3);
  target.Assign(&source);
  EXPECT_EQ(target.Rows(), 2);
  EXPECT_EQ(target.Cols(), 2);
  EXPECT_EQ(target.Name(), "");
  EXPECT_EQ(target.BackColor(), clRed);
  EXPECT_EQ(target.Hint(), "hint");
  EXPECT_EQ(target.UserData(), 77);
  EXPECT_TRUE(target.BottomFrame());
  // The target spans rows 3 and 4, so its bottom frame is shared with row 5.
  EXPECT_TRUE(grid.Peek(5, 3)->TopFrame()) << "borders go through the shared-border setters";
  // The copied span covers (4,4), which must therefore stop drawing itself.
  EXPECT_FALSE(grid.Peek(4, 4)->NeedDraw());
  // The update count has to be back at 0, or later setters on this grid would go on without
  // repainting.
  EXPECT_EQ(grid.UpdateCount(), 0);
  EXPECT_EQ(grid.CountLog("UpdateFormula"), 1);
}

TEST(CellAssign, SourceWithoutOwnFontResetsTheTargetsFont) {
  FakeGrid grid(3, 3);
  grid.GridFont.SetSize(9);
  TCellInfo& source = *grid.Cells(0, 0);
  TCellInfo& target = *grid.Cells(0, 1);
  target.Font()->SetSize(20);
  target.Assign(&source);
  EXPECT_EQ(target.Font()->Size(), 9);
  // A font of its own is given again, so that InternalAssign starts from the same state as Assign
  // did and has to reset it itself.
  target.Font()->SetSize(20);
  target.InternalAssign(&source);
  EXPECT_EQ(target.Font()->Size(), 9);
}

TEST(CellAssign, OntoItselfKeepsTheRichText) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetBackColor(clRed);
  PutRichText(cell, "{\\rtf1 keep}");
  // Source and target share one stream here. Clearing the target before reading the source would
  // lose the text, so both ways of copying are tried.
  cell.Assign(&cell);
  cell.InternalAssign(&cell);
  EXPECT_EQ(cell.RichTextStream()->ToByteArray(), "{\\rtf1 keep}");
}

TEST(CellInternalAssign, TargetKeepsItsMergeAndName) {
  FakeGrid grid(5, 5);
  TCellInfo& owner = *grid.Cells(1, 1);
  owner.SetRows(2);
  owner.SetCols(2);
  owner.SetName("owner");
  TCellInfo& styled = *grid.Cells(4, 4);
  styled.SetBackColor(clRed);
  // The styled cell is unmerged and nameless. Taking those values over would break up the 2 by 2
  // merge and drop the registered name.
  owner.InternalAssign(&styled);
  EXPECT_EQ(owner.Rows(), 2);
  EXPECT_EQ(owner.Cols(), 2);
  EXPECT_EQ(owner.BackColor(), clRed);
  EXPECT_EQ(owner.Name(), "owner");

  // A source without record refills the target from its column, merge and name untouched.
  TCellInfo& plain = *grid.Cells(4, 0);
  plain.SetText("p");
  owner.InternalAssign(&plain);
  // The owner stands in column 1 and the plain source in column 0; the refill goes by the target's
  // column.
  EXPECT_EQ(owner.BackColor(), grid.Columns(1)->BackColor());
  EXPECT_EQ(owner.Rows(), 2);
  EXPECT_EQ(owner.Name(), "owner");
  EXPECT_EQ(owner.Text(), "p");
  // (2,2) lies under the merge and must stay hidden after both copies.
  EXPECT_FALSE(grid.Peek(2, 2)->NeedDraw());
  void* found = nullptr;
  // The name was given as "owner", so the lookup ignores case, and the entry has outlived both
  // copies.
  EXPECT_TRUE(grid.CellNames()->Find("OWNER", found));
}

TEST(CellDefaults, DefaultColumnCellsCountAsNotDefault) {
  FakeGrid grid(2, 2);
  TCellInfo& cell = *grid.Cells(0, 0);
  // A missing cell counts as default, so callers may pass the result of a lookup that found
  // nothing.
  EXPECT_FALSE(TCellInfo::notDefaultCell(nullptr));
  EXPECT_TRUE(TCellInfo::notDefaultCell(&cell)) << "the column's picture placement differs";
  MakePlainDefaultColumn(*grid.Columns(0));
  EXPECT_FALSE(TCellInfo::notDefaultCell(&cell));
  cell.SetTag("t");
  EXPECT_TRUE(TCellInfo::notDefaultCell(&cell));
}

}  // namespace
}  // namespace qel::testing
