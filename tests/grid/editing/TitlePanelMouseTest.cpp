// The mouse over the title strips, as a person uses it: clicking titles sorts, dragging a title
// moves its column, dragging a title line sizes it, titles select whole lines, and title clicks
// reach the application at once or, deferred, once the input is handled.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/windows/Menus.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// A shown 10 x 6 grid in the spreadsheet look: position (r, c) holds the digit (7r + 3c) mod 10,
// so every column holds each digit once, and column c is captioned "c<c>".
struct TitleMouseFixture : SizedGridFixture {
  QStringList log;
  TitleMouseFixture() : SizedGridFixture(10, 6, 60, 20) {
    grid->SetGridType(gtExcel);
    grid->SetDeferEvents(false);
    for (int c = 0; c < 6; ++c) {
      grid->Columns(c)->Title()->SetCaption(QStringLiteral("c%1").arg(c));
      for (int r = 0; r < 10; ++r) grid->Cells(r, c)->SetText(QString::number((7 * r + 3 * c) % 10));
    }
    grid->OnClickColumnTitle = [this](TObject*, int col) { log << QStringLiteral("title %1").arg(col); };
    grid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log << "grid down"; };
    driver.pump();
  }
  TInnerPanel* ColPanel() { return grid->ColTitlePanel(); }
  int Middle(int col) {
    const TRect r = grid->GetCellRect(0, col);
    return (r.Left + r.Right) / 2;
  }
  int Edge(int col) { return grid->GetCellRect(0, col).Right; }
  int Y() { return grid->TitleHeight() / 2; }
  void ClickTitle(int col, TShiftState shift = {}) { driver.click(ColPanel(), Middle(col), Y(), mbLeft, shift); }
  // Presses on a title 5 pixels in from its left edge and releases it at X.
  void DragTitle(int col, std::vector<int> xs) {
    std::vector<TPoint> path{{grid->GetCellRect(0, col).Left + 5, Y()}};
    for (int x : xs) path.push_back({x, Y()});
    driver.drag(ColPanel(), path);
  }

  std::string Sorted() {
    if (grid->SortColumn() < 0) return "unsorted";
    return std::to_string(grid->SortColumn()) + (grid->SortingColASC() ? " asc" : " desc") +
           ", top " + grid->Cells(0, grid->SortColumn())->Text().toStdString();
  }
  std::string Order() {
    std::string order;
    for (int c = 0; c < grid->Cols(); ++c) order += grid->Columns(c)->Title()->Caption().toStdString();
    return order;
  }
  std::string Selected() {
    const TGridRect s = grid->Selection();
    return std::to_string(s.Top) + "," + std::to_string(s.Left) + "-" + std::to_string(s.Bottom) +
           "," + std::to_string(s.Right);
  }
};

using Fixture = TitleMouseFixture;

struct Case {
  const char* Name;
  TQelGridOptions Add;
  std::function<void(Fixture&)> Act;
  std::function<std::string(Fixture&)> Read;
  std::string Expected;
};

constexpr TQelGridOptions Bit(TQelGridOption o) { return GridOptionBit(o); }
const auto kSorted = [](Fixture& f) { return f.Sorted(); };
const auto kOrder = [](Fixture& f) { return f.Sorted() + " | " + f.Order(); };
const auto kSelected = [](Fixture& f) { return f.Selected(); };
const auto kWidth = [](Fixture& f) { return std::to_string(f.grid->GetColWidth(1)); };
const auto kLog = [](Fixture& f) {
  const std::string now = f.log.join(u',').toStdString();
  f.driver.pump();
  return now + " | " + f.log.join(u',').toStdString();
};

TEST(TitlePanelMouse, Interactions) {
  const TQelGridOptions sorting = Bit(qgoSorting), moving = Bit(qgoColMoving);
  const TQelGridOptions wholeLines = Bit(qgoAutoSelectCol) | Bit(qgoAutoSelectRow) | Bit(qgoMultiSelect);
  const Case cases[] = {
      {"a click sorts ascending", sorting, [](Fixture& f) { f.ClickTitle(1); }, kSorted, "1 asc, top 0"},
      {"a second click sorts descending", sorting,
       [](Fixture& f) { f.ClickTitle(1); f.ClickTitle(1); }, kSorted, "1 desc, top 9"},
      {"another column keeps the direction", sorting,
       [](Fixture& f) { f.ClickTitle(1); f.ClickTitle(1); f.ClickTitle(3); }, kSorted, "3 desc, top 9"},
      {"no sorting without the option", 0, [](Fixture& f) { f.ClickTitle(1); }, kSorted, "unsorted"},
      {"a 2-pixel drag is a click", sorting | moving,
       [](Fixture& f) { f.DragTitle(1, {f.grid->GetCellRect(0, 1).Left + 7}); }, kOrder,
       "1 asc, top 0 | c0c1c2c3c4c5"},
      {"a 3-pixel drag does not sort", sorting | moving,
       [](Fixture& f) { f.DragTitle(1, {f.grid->GetCellRect(0, 1).Left + 8}); }, kOrder,
       "unsorted | c0c1c2c3c4c5"},
      {"dropped on the right half of a column to the right", sorting | moving,
       [](Fixture& f) { f.DragTitle(1, {f.Middle(2), f.Edge(4) - 10}); }, kOrder,
       "unsorted | c0c2c3c4c1c5"},
      {"dropped on its left half", moving,
       [](Fixture& f) { f.DragTitle(1, {f.Middle(2), f.Middle(4) - 10}); }, kOrder,
       "unsorted | c0c2c3c1c4c5"},
      {"dropped on the left half of a column to the left", moving,
       [](Fixture& f) { f.DragTitle(4, {f.Middle(3), f.Middle(1) - 10}); }, kOrder,
       "unsorted | c0c4c1c2c3c5"},
      {"dropped on its right half", moving,
       [](Fixture& f) { f.DragTitle(4, {f.Middle(3), f.Edge(1) - 10}); }, kOrder,
       "unsorted | c0c1c4c2c3c5"},
      {"a title line dragged 20 pixels at 200 %", Bit(qgoColSizing),
       [](Fixture& f) {
         f.grid->SetViewScale(200);
         f.driver.pump();
         f.driver.drag(f.ColPanel(), {{f.Edge(1), f.Y()}, {f.Edge(1) + 10, f.Y()}, {f.Edge(1) + 20, f.Y()}});
       },
       kWidth, "70"},
      {"a double click on a title line fits the column", Bit(qgoColSizing),
       [](Fixture& f) {
         f.grid->Cells(2, 1)->SetText(QStringLiteral("a text much wider than the column"));
         f.driver.doubleClick(f.ColPanel(), f.Edge(1) + 1, f.Y());
       },
       [](Fixture& f) { return f.grid->GetColWidth(1) > 150 ? std::string("fitted") : kWidth(f); },
       "fitted"},
      {"a title click reported at once", 0, [](Fixture& f) { f.ClickTitle(2); }, kLog,
       "title 2 | title 2"},
      {"a deferred title click arrives with the message loop", 0,
       [](Fixture& f) {
         f.grid->SetDeferEvents(true);
         f.ClickTitle(2);
       },
       kLog, " | title 2"},
      {"a press beyond the last column reaches the grid", 0,
       [](Fixture& f) { f.driver.click(f.ColPanel(), f.Edge(5) + 20, f.Y()); }, kLog,
       "grid down | grid down"},
      {"a title selects its column, Shift extends it", wholeLines,
       [](Fixture& f) { f.ClickTitle(1); f.ClickTitle(3, {ssShift}); }, kSelected, "0,1-9,3"},
      {"dragging over titles selects the columns passed", wholeLines,
       [](Fixture& f) { f.driver.drag(f.ColPanel(), {{f.Middle(4), f.Y()}, {f.Middle(2), f.Y()}}); },
       kSelected, "0,2-9,4"},
      {"a row title selects its row", wholeLines,
       [](Fixture& f) {
         const TRect r = f.grid->GetCellRect(2, 0);
         f.driver.click(f.grid->RowTitlePanel(), 5, (r.Top + r.Bottom) / 2 - f.grid->TitleHeight());
       },
       kSelected, "2,0-2,5"},
      {"the corner selects everything", wholeLines,
       [](Fixture& f) { f.driver.click(f.ColPanel(), 5, f.Y()); }, kSelected, "0,0-9,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fixture f;
    const TQelGridOptions titleOptions = Bit(qgoSorting) | Bit(qgoColMoving) | Bit(qgoColSizing) |
                                         Bit(qgoAutoSelectCol) | Bit(qgoAutoSelectRow);
    f.grid->SetOptions((f.grid->Options() & ~titleOptions) | c.Add);
    c.Act(f);
    EXPECT_EQ(c.Read(f), c.Expected);
  }
}

// A column's filter button opens the filter menu on release; an item sets the column's filter
// kind and filters at once, unless its dialog is cancelled. Column 1 is blank in rows 2 and 5.
TEST(TitlePanelMouse, FilterMenu) {
  struct MenuCase {
    const char* Name;
    TFilterType Before;
    int Item;  // -1: the menu only opens
    std::string Expected;  // the kind, then the rows shown
  } cases[] = {
      {"the menu opens with the present kind checked", ftNonBlanks, -1, "4 | 0 1 3 4 6 7 8 9"},
      {"(空白) filters at once", ftAll, 3, "3 | 2 5"},
      {"(全部) shows every row again", ftBlanks, 0, "0 | 0 1 2 3 4 5 6 7 8 9"},
      {"(自定义...) cancelled changes nothing", ftAll, 2, "0 | 0 1 2 3 4 5 6 7 8 9"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fixture f;
    f.grid->SetOptions(f.grid->Options() | Bit(qgoShowFilter));
    for (int row : {2, 5}) f.grid->Cells(row, 1)->SetText(QString());
    f.grid->Columns(1)->SetFilterType(c.Before);
    f.grid->DoFilter();
    OpenedPopups().clear();
    const int buttonLeft = f.Edge(1) - 3 - 16, buttonTop = f.grid->TitleHeight() - 3 - 16;
    f.driver.click(f.ColPanel(), buttonLeft + 8, buttonTop + 8);
    ASSERT_EQ(OpenedPopups().size(), 1u);
    TPopupMenu* menu = OpenedPopups().back();
    EXPECT_EQ(menu->PopupPoint(), f.ColPanel()->ClientToScreen({buttonLeft, f.ColPanel()->Height()}));
    QStringList captions;
    for (int i = 0; i < menu->Items()->Count(); ++i)
      captions << (menu->Items()->Items(i)->Checked() ? QStringLiteral("*") : QString()) +
                      menu->Items()->Items(i)->Caption();
    EXPECT_EQ(captions.join(u' ').count(u'*'), 1);
    EXPECT_TRUE(menu->Items()->Items(c.Before)->Checked());
    EXPECT_EQ(captions.join(u' ').remove(u'*'),
              QStringLiteral("(全部) (前 10 个...) (自定义...) (空白) (非空白) - 更多..."));
    if (c.Item >= 0) menu->Items()->Items(c.Item)->Click();
    QStringList shown;
    for (int r = 0; r < f.grid->Rows(); ++r)
      if (f.grid->RowVisible(r)) shown << QString::number(r);
    EXPECT_EQ(std::to_string(f.grid->Columns(1)->FilterType()) + " | " + shown.join(u' ').toStdString(),
              c.Expected);
  }
}

// Row 0 merged across every column, as a table's heading is: a click on a title sorts the column
// under the pointer and its filter button opens that column's menu, whether row 0 stands under
// the titles (at the top, or one line down with part of it behind them) or is scrolled away.
TEST(TitlePanelMouse, ATitleActsOnItsOwnColumnOverAMergedTopRow) {
  for (const int linesDown : {0, 1, 6}) {
    for (const int col : {1, 3, 5}) {
      SCOPED_TRACE(std::to_string(linesDown) + " lines down, column " + std::to_string(col));
      Fixture f;
      f.grid->SetOptions(f.grid->Options() | Bit(qgoSorting) | Bit(qgoShowFilter));
      f.grid->SetRows(40);  // enough to scroll
      f.grid->SetSortBeginRow(1);
      f.grid->Cells(0, 0)->SetCols(6);
      for (int i = 0; i < linesDown; ++i) f.driver.scroll(f.grid, SB_VERT, SB_LINEDOWN);
      f.driver.pump();
      f.ClickTitle(col);
      EXPECT_EQ(f.grid->SortColumn(), col);
      EXPECT_TRUE(f.grid->SortingColASC());

      OpenedPopups().clear();
      const int buttonLeft = f.Edge(col) - 3 - 16, buttonTop = f.grid->TitleHeight() - 3 - 16;
      f.driver.click(f.ColPanel(), buttonLeft + 8, buttonTop + 8);
      EXPECT_EQ(OpenedPopups().size(), 1u);
      EXPECT_EQ(OpenedPopups().empty() ? -1 : OpenedPopups().back()->Tag(), col);
      EXPECT_EQ(f.grid->SortColumn(), col) << "the button does not sort";
    }
  }
}

// Column 0 merged down the first rows: a click on a row title is a click on the row beside it.
TEST(TitlePanelMouse, ARowTitleClickNamesItsOwnRowBesideAMergedFirstColumn) {
  for (const int row : {1, 3}) {
    SCOPED_TRACE(row);
    Fixture f;
    int clicked = -1;
    f.grid->OnClickRowTitle = [&clicked](TObject*, int Row) { clicked = Row; };
    f.grid->Cells(0, 0)->SetRows(5);
    f.driver.pump();
    const TRect r = f.grid->GetCellRect(row, 0);
    f.driver.click(f.grid->RowTitlePanel(), 5, (r.Top + r.Bottom) / 2 - f.grid->TitleHeight());
    EXPECT_EQ(clicked, row);
  }
}

}  // namespace
}  // namespace qel::testing
