// Filtering a column from its title's filter button, framing a cell through the format dialog,
// and keeping both in a document: a person works the menus and the dialog with the mouse, and a
// second grid that loads the saved document shows the same pixels.
#include <QTemporaryDir>

#include "JourneyWindow.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/editing/InnerPanel.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WindowSystem.h"

namespace qel::journeys {
namespace {

constexpr int kRows = 8, kCols = 4, kFiltered = 1;

// A shop's stock list in the spreadsheet look with the auto-filter on, beside an empty grid of
// the same size; the application gives the list a context menu that opens the format dialog on
// the focus cell.
struct StockWindow : JourneyWindow {
  StockWindow() : JourneyWindow(2, 360, 260) {
    for (TQelGrid* g : grids) {
      g->SetGridType(gtExcel);
      g->SetRows(kRows);
      g->SetCols(kCols);
    }
    TQelGrid& g = grid();
    g.SetOptions(g.Options() | GridOptionBit(qgoShowFilter));
    const char* items[] = {"pen", "ink", "cap", "box", "nib", "pad", "tag", "cup"};
    for (int row = 0; row < kRows; ++row) {
      g.Cells(row, 0)->SetText(QString::fromLatin1(items[row]));
      if (row % 3 != 1) g.Cells(row, kFiltered)->SetText(QString::number(row * 5));
    }
    auto* menu = new TPopupMenu(&g);
    auto* format = new TMenuItem(menu);
    format->SetCaption(QStringLiteral("Format cells"));
    format->OnClick = [&g](TObject*) { g.CellSetting(g.Row(), g.Col()); };
    menu->Items()->Add(format);
    g.SetPopupMenu(menu);
    settle();
  }
  QString shownRows() {
    QStringList shown;
    for (int row = 0; row < kRows; ++row)
      if (grid().RowVisible(row)) shown << grid().CellDisplayText(row, 0);
    return shown.join(u' ');
  }
  // What the window shows of a grid once the application is idle again.
  QImage idleShot(int Grid) {
    WindowSystem().Pump();
    return shot(Grid);
  }
};

// The dialog's border page: the frame two pixels wide (one click on the width's up arrow), on
// every side (the "all" frame button), then OK.
void FrameAllSidesTwoWide(TCustomForm* Shown) {
  auto* dialog = dynamic_cast<TfrmEntityStyle*>(Shown);
  ASSERT_NE(dialog, nullptr);
  JourneyWindow::pause();
  const TRect tab = dialog->PageControl1->TabRect(3);
  ClickOnForm(*dialog, dialog->PageControl1, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
  ClickOnForm(*dialog, dialog->udFrameWidth, {dialog->udFrameWidth->Width() / 2, dialog->udFrameWidth->Height() / 4});
  EXPECT_EQ(dialog->udFrameWidth->Position(), 2);
  ClickMiddle(*dialog, dialog->FrameButtons[0]);
  ClickMiddle(*dialog, dialog->btnOK);
}

TEST(FilterFormatJourney, FilterFrameSaveAndLoadShowTheSame) {
  Popups popups;
  StockWindow w;
  TQelGrid& grid = w.grid();
  const int rowHeight = grid.GetCellRect(2, 0).Top - grid.GetCellRect(1, 0).Top;

  // The filter button's menu: the non-blank rows of the column stay.
  PickFromMenu(QStringLiteral("(非空白)"), [&] { w.click(w.filterButton(kFiltered)); });
  EXPECT_EQ(grid.Columns(kFiltered)->FilterType(), ftNonBlanks);
  EXPECT_EQ(w.shownRows(), QStringLiteral("pen cap box pad tag"));
  EXPECT_EQ(grid.GetCellRect(2, 0).Top, grid.GetCellRect(0, 0).Top + rowHeight);  // "cap" moved up

  // The format dialog from the context menu of a cell: a frame two pixels wide around it.
  const int row = 2, col = 2;  // "cap", whose row below shows
  const int away = 6;          // a cell to click so that the focus cell is drawn elsewhere
  w.clickCell(away, 0);
  const QImage before = w.idleShot(0);
  w.clickCell(row, col);
  ModalFormService().Handler = FrameAllSidesTwoWide;
  PickFromMenu(QStringLiteral("Format cells"), [&] { w.click(w.cellPoint(row, col), 0, Qt::NoModifier, Qt::RightButton); });
  ASSERT_FALSE(ModalFormService().Log().empty());
  EXPECT_EQ(ModalFormService().Log().back().Result, mrOk);
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    EXPECT_TRUE(grid.Cells(row, col)->Frame(side)) << side;
    EXPECT_EQ(grid.Cells(row, col)->FrameWidth(side), 2) << side;
  }
  // Seen: each edge is black two pixels deep where a grey grid line was, the inside unchanged.
  w.clickCell(away, 0);
  const QImage after = w.idleShot(0);
  const TRect cell = grid.GetCellRect(row, col);
  const QPoint topLeft = w.hostPoint({cell.Left, cell.Top}), bottomRight = w.hostPoint({cell.Right, cell.Bottom});
  const QPoint middle = (topLeft + bottomRight) / 2;
  struct Edge {
    QPoint line, beside;  // the grid line's pixel, and the frame's second pixel
  };
  const Edge edges[] = {{{topLeft.x(), middle.y()}, {topLeft.x() - 1, middle.y()}},
                        {{middle.x(), topLeft.y()}, {middle.x(), topLeft.y() - 1}},
                        {{bottomRight.x(), middle.y()}, {bottomRight.x() - 1, middle.y()}},
                        {{middle.x(), bottomRight.y()}, {middle.x(), bottomRight.y() - 1}}};
  const QRgb black = qRgb(0, 0, 0);
  for (const Edge& e : edges) {
    EXPECT_NE(before.pixel(e.line), black) << e.line.x() << "," << e.line.y();
    EXPECT_EQ(after.pixel(e.line), black) << e.line.x() << "," << e.line.y();
    EXPECT_EQ(after.pixel(e.beside), black) << e.beside.x() << "," << e.beside.y();
  }
  EXPECT_EQ(after.pixel(middle), before.pixel(middle));

  // Saved, and loaded into the second grid: with the focus on the same cell, the same pixels.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("stock.qld"));
  grid.SaveToFile(file, true);
  w.grid(1).LoadFromFile(file);
  EXPECT_EQ(w.grid(1).Columns(kFiltered)->FilterType(), ftNonBlanks);
  w.clickCell(row, col, 0);
  const QImage saved = w.idleShot(0);
  w.clickCell(away, 0, 1);  // the first click into the grid goes elsewhere, as in the first grid
  w.clickCell(row, col, 1);
  const QImage loaded = w.idleShot(1);
  EXPECT_TRUE(loaded == saved);
}

// An order filtered by its kind from the title's filter button, saved and loaded into the
// second grid, where the filter button's "(全部)" shows every row again: the amounts of the rows
// the filter hid show what they compute.
TEST(FilterFormatJourney, AFilteredOrderLoadedShowsTheAmountsOfItsHiddenRowsOnceUnfiltered) {
  Popups popups;
  StockWindow w;
  TQelGrid& grid = w.grid();
  for (int row = 0; row < kRows; ++row) {
    grid.Cells(row, 2)->SetText(QString::number(row + 1));
    grid.Cells(row, 3)->SetText(QStringLiteral("=C%1*8").arg(row + 1));
  }
  PickFromMenu(QStringLiteral("(非空白)"), [&] { w.click(w.filterButton(kFiltered)); });
  ASSERT_EQ(w.shownRows(), QStringLiteral("pen cap box pad tag"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("order.qld"));
  grid.SaveToFile(file, true);
  TQelGrid& loaded = w.grid(1);
  loaded.LoadFromFile(file);
  loaded.SetOptions(loaded.Options() | GridOptionBit(qgoShowFilter));
  w.idleShot(1);
  ASSERT_FALSE(loaded.RowVisible(1));
  PickFromMenu(QStringLiteral("(全部)"), [&] { w.click(w.filterButton(kFiltered, 1), 1); });
  for (int row = 0; row < kRows; ++row) {
    ASSERT_TRUE(loaded.RowVisible(row)) << row;
    EXPECT_EQ(loaded.CellDisplayText(row, 3), QString::number((row + 1) * 8)) << "row " << row;
  }
}

}  // namespace
}  // namespace qel::journeys
