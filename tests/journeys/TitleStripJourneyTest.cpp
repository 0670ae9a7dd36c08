// The title strips beside a sheet that a person scrolls: by the wheel, the scroll bars' arrows,
// Page Down and Ctrl+End or Ctrl+Home, the row numbers (column letters) on screen are those of
// the rows (columns) they stand beside.
#include <functional>

#include "JourneyWindow.h"
#include "platform/windows/WinApi.h"

namespace qel::journeys {
namespace {

// A sheet of 200 rows and 30 columns, "Item <row>" down its first column.
struct ScrolledSheetWindow : JourneyWindow {
  ScrolledSheetWindow() {
    TQelGrid& g = grid();
    g.SetGridType(gtExcel);
    g.SetRows(200);
    g.SetCols(30);
    for (int row = 0; row < g.Rows(); ++row) g.Cells(row, 0)->SetText(QStringLiteral("Item %1").arg(row + 1));
    settle();
  }
  int barWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
  QPoint downArrow() { return hostPoint({grid().ClientWidth() + barWidth() / 2, grid().ClientHeight() - barWidth() / 2}); }
  QPoint rightArrow() { return hostPoint({grid().ClientWidth() - barWidth() / 2, grid().ClientHeight() + barWidth() / 2}); }
  QPoint horizontalBar() { return hostPoint({grid().ClientWidth() / 2, grid().ClientHeight() + barWidth() / 2}); }
  // The strip beside the rows (above the columns) as it shows in the window.
  QImage strip(bool Rows) {
    const TQelGrid& g = grid();
    const int w = g.TitleWidth(), h = g.TitleHeight();
    const QPoint from = hostPoint(Rows ? TPoint{0, h} : TPoint{0, 0});
    const QPoint to = hostPoint(Rows ? TPoint{w, g.ClientHeight() - 1} : TPoint{g.ClientWidth() - 1, h});
    return shot().copy(QRect(from, to));
  }
  // The same strip painted afresh from the grid's present view.
  QImage repaintedStrip(bool Rows) {
    (Rows ? grid().RowTitlePanel() : grid().ColTitlePanel())->Invalidate();
    return strip(Rows);
  }
};

struct StripScrollCase {
  const char* what;
  bool rows;  // the row strip (a vertical scroll), else the column strip
  std::function<void(ScrolledSheetWindow&)> scroll;
  std::function<void(ScrolledSheetWindow&)> from = nullptr;  // where the view stands first
};

TEST(TitleStripJourney, TheStripsShowTheLinesBesideThemAfterEveryKindOfScroll) {
  const auto thrice = [](const std::function<void(ScrolledSheetWindow&)>& Step) {
    return [Step](ScrolledSheetWindow& W) {
      for (int i = 0; i < 3; ++i) Step(W);
    };
  };
  const StripScrollCase cases[] = {
      {"three wheel notches down", true, thrice([](ScrolledSheetWindow& W) { W.wheel(W.cellPoint(2, 2), -120); })},
      {"three clicks on the scroll bar's down arrow", true, thrice([](ScrolledSheetWindow& W) { W.click(W.downArrow()); })},
      {"Page Down", true, [](ScrolledSheetWindow& W) { W.key(Qt::Key_PageDown); }},
      {"Ctrl+End", true, [](ScrolledSheetWindow& W) { W.key(Qt::Key_End, Qt::ControlModifier); }},
      {"Ctrl+Home from the end", true, [](ScrolledSheetWindow& W) { W.key(Qt::Key_Home, Qt::ControlModifier); },
       [](ScrolledSheetWindow& W) { W.key(Qt::Key_End, Qt::ControlModifier); }},
      {"three clicks on the scroll bar's right arrow", false, thrice([](ScrolledSheetWindow& W) { W.click(W.rightArrow()); })},
      {"three wheel notches over the horizontal bar", false,
       thrice([](ScrolledSheetWindow& W) { W.wheel(W.horizontalBar(), -120); })},
  };
  for (const StripScrollCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScrolledSheetWindow w;
    w.clickCell(1, 1);  // the keys go to the grid
    if (c.from) c.from(w);
    const int firstBefore = c.rows ? w.grid().FirstVisibleRow() : w.grid().FirstVisibleCol();
    const QImage before = w.strip(c.rows);
    c.scroll(w);
    ASSERT_NE(c.rows ? w.grid().FirstVisibleRow() : w.grid().FirstVisibleCol(), firstBefore) << "the view scrolled";
    const QImage shown = w.strip(c.rows);
    EXPECT_NE(shown, before) << "the strip shows other numbers";
    EXPECT_EQ(shown, w.repaintedStrip(c.rows)) << "the numbers are those of the lines beside them";
  }
}

}  // namespace
}  // namespace qel::journeys
