// Drag auto-fill through the fill handle: the series written with the source's format, each
// mode of the options menu redone from the cells as they were, filling upward, and where the
// options button shows.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "grid/model/CellInfo.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

// Plays a fill drag with simulated mouse input and reads the outcome back from the cells.
// DragHandle selects the source, presses on the lower right corner of the selection frame and
// releases over the target; Column then joins a column's texts with bars for comparison. Choose
// clicks the menu item whose position equals the mode number, which redoes the last fill. The
// tests also follow the options button, which sits in the cell diagonally beyond the filled block.
struct FillFixture : MouseFixture {
  // Selects the rectangle and drags its fill handle to the middle of (Row, Col).
  void DragHandle(int top, int left, int bottom, int right, int row, int col) {
    driver.focus(grid);
    grid->SetFocusCell(top, left);
    if (bottom != top || right != left) grid->SelectCells(top, left, bottom, right);
    grid->Invalidate();
    driver.pump();
    // Read after the selection is set and the messages are pumped, since the press has to hit the
    // corner of the new frame.
    const TRect frame = grid->SelectionFrameRect();
    const TPoint to = Center(row, col);
    driver.press(grid, frame.Right, frame.Bottom);
    // A stop halfway, so the pointer travels to the target instead of arriving in one jump.
    driver.move(grid, (frame.Right + to.X) / 2, (frame.Bottom + to.Y) / 2);
    driver.move(grid, to.X, to.Y);
    driver.release(grid, to.X, to.Y);
  }
  std::string Column(int col, int from, int to) {
    QStringList texts;
    // A position without a cell counts as empty text and leaves a gap between the bars, as in
    // "第3组||kept|".
    for (int r = from; r <= to; ++r) texts << (grid->PeekCell(r, col) ? grid->Cells(r, col)->Text() : "");
    return texts.join(u'|').toStdString();
  }
  void Choose(int mode) { grid->CustomCopyMenu()->Items()->Items(mode)->Click(); }
};

// Row 4 has its own text and colour before the drag, so the test can tell whether a mode starts
// from the old cells or from the previous fill.
TEST(GridAutoFill, ASeriesDraggedDownAndEachModeRedoneFromTheCellsAsTheyWere) {
  FillFixture f;
  TCellInfo* source = f.grid->Cells(2, 1);
  source->SetText(QStringLiteral("第3组"));
  source->SetBackColor(clYellow);
  f.grid->Cells(4, 1)->SetText(QStringLiteral("kept"));
  f.grid->Cells(4, 1)->SetBackColor(clAqua);
  f.DragHandle(2, 1, 2, 1, 5, 1);
  EXPECT_EQ(f.Column(1, 2, 5), "第3组|第4组|第5组|第6组");
  EXPECT_EQ(f.grid->Cells(4, 1)->BackColor(), clYellow);
  EXPECT_EQ(f.grid->Selection(), (TGridRect{2, 1, 5, 1}));
  TPanel* button = f.grid->CustomCopyPanel();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Visible());
  const TRect beyond = f.grid->GetCellRect(6, 2);
  EXPECT_EQ((TPoint{button->Left(), button->Top()}), (TPoint{beyond.Left + 3, beyond.Top + 3}));

  // The order matters: mode 2 has to bring back "kept" after the drag overwrote it, and mode 3 has
  // to bring back aqua after mode 2 painted the cell yellow.
  const struct {
    int mode;
    const char* texts;
    TColor keptColour;
  } modes[] = {
      {2, "第3组||kept|", clYellow},       // formats only: the texts as they were
      {3, "第3组|第4组|第5组|第6组", clAqua},  // values only: the formats as they were
      {0, "第3组|第3组|第3组|第3组", clYellow},
      {1, "第3组|第4组|第5组|第6组", clYellow},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    f.Choose(m.mode);
    EXPECT_EQ(f.Column(1, 2, 5), m.texts);
    EXPECT_EQ(f.grid->Cells(4, 1)->BackColor(), m.keptColour);
    EXPECT_EQ(f.grid->CustomCopyMode(), m.mode);
    EXPECT_TRUE(button->Visible());
  }
  f.driver.click(button, 10, 10);  // the button pops its menu up, the mode in use checked
  f.driver.pump();
  EXPECT_EQ(f.grid->CustomCopyMenu()->PopupPoint(), button->ClientToScreen({0, 21}));
  // Mode 1 was the last one chosen in the loop.
  EXPECT_TRUE(f.grid->CustomCopyMenu()->Items()->Items(1)->Checked());
  EXPECT_FALSE(f.grid->CustomCopyMenu()->Items()->Items(0)->Checked());
  f.grid->Cells(9, 4)->SetText(QStringLiteral("x"));  // any other change takes the button away
  EXPECT_FALSE(button->Visible());
}

// The source is read as 2, 1 and goes on as 0, -1 while the fill climbs, so from the top the
// column reads -1, 0, 1, 2.
TEST(GridAutoFill, DraggingUpReadsTheSourceFromTheBottom) {
  FillFixture f;
  f.grid->Cells(5, 3)->SetText(QStringLiteral("1"));
  f.grid->Cells(6, 3)->SetText(QStringLiteral("2"));
  f.DragHandle(5, 3, 6, 3, 3, 3);
  EXPECT_EQ(f.Column(3, 3, 6), "-1|0|1|2");
}


// The other grid holds the focus, so one and the same press has to focus this grid and take hold
// of its handle.
TEST(GridAutoFill, AFirstPressOnAnUnfocusedGridTakesTheFillHandle) {
  FillFixture f;
  auto* other = new TQelGrid(&f.form);
  other->SetParent(&f.form);
  other->SetBounds(0, 310, 100, 50);
  f.driver.focus(other);
  f.grid->Cells(2, 1)->SetText(QStringLiteral("1"));
  f.grid->SetFocusCell(2, 1);
  f.driver.pump();
  const TRect frame = f.grid->SelectionFrameRect();
  const TPoint to = f.Center(4, 1);
  f.driver.drag(f.grid, {{frame.Right, frame.Bottom}, {to.X, to.Y - 5}, to});
  EXPECT_TRUE(f.grid->Focused());
  // A lone number is copied on the first drag, not counted up.
  EXPECT_EQ(f.Column(1, 2, 4), "1|1|1");
}

TEST(GridAutoFill, TheOptionsButtonStaysWithItsCellWhileTheViewScrolls) {
  FillFixture f;
  f.grid->SetRows(40);
  f.grid->SetCols(20);
  f.grid->Cells(2, 1)->SetText(QStringLiteral("1"));
  f.DragHandle(2, 1, 2, 1, 4, 1);
  TPanel* button = f.grid->CustomCopyPanel();
  for (const int bar : {SB_VERT, SB_HORZ}) {
    SCOPED_TRACE(bar);
    const TRect before = f.grid->GetCellRect(5, 2);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so it serves both bars.
    f.driver.scroll(f.grid, bar, SB_LINEDOWN);
    f.driver.pump();
    const TRect cell = f.grid->GetCellRect(5, 2);
    // Without proof that the cell moved, the next check would also pass if nothing had scrolled.
    EXPECT_NE((TPoint{cell.Left, cell.Top}), (TPoint{before.Left, before.Top}));
    EXPECT_EQ((TPoint{button->Left(), button->Top()}), (TPoint{cell.Left + 3, cell.Top + 3}));
    EXPECT_TRUE(button->Visible());
  }
}

}  // namespace
}  // namespace qel::testing
