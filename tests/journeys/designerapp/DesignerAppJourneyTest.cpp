// The designer application as a person uses it: a document opened from the File menu, the
// grid's "Grid Designer" chosen from the tray's context menu, an edit on the designer's
// inspector, OK and a save; the saved file then shows the change in another grid. One journey
// gives the first cell a red background on the Cell page and saves with Ctrl+S; another gives
// a column a yellow background on the Column page and the print settings a landscape page on
// the Report page, and saves from the File menu.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "../JourneyWindow.h"
#include "../ScreenInput.h"
#include "DesignerWindow.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/PopupLb.h"
#include "designer/PropertyList.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/ToolBar.h"
#include "platform/services/MessageBoxes.h"
#include "print/QelPrint.h"

namespace qel::journeys {
namespace {

// Clicks a menu's entry by its text.
void ClickEntry(QMenu& Menu, const QString& Text) {
  for (QAction* action : Menu.actions())
    if (action->text() == Text) {
      QTest::mouseClick(&Menu, Qt::LeftButton, Qt::NoModifier, Menu.actionGeometry(action).center());
      JourneyWindow::pause();
      return;
    }
  FAIL() << "no entry " << Text.toStdString();
}

// The File menu dropped from the menu bar with a click, then its entry Text clicked.
void ClickFileMenu(qeldesigner::TDesignerWindow& Window, const QString& Text) {
  QMenuBar& bar = *Window.menuBar();
  QAction* fileMenu = bar.actions().at(0);
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.actionGeometry(fileMenu).center());
  JourneyWindow::settle();
  ClickEntry(*fileMenu->menu(), Text);
}

// A click on a control of the designer, as a point of the designer's own window.
void ClickOnDesigner(TfrmDesign& D, QWidget& Window, TControl* Control, TPoint At) {
  const TPoint screen = Control->ClientToScreen(At);
  QTest::mouseClick(&Window, Qt::LeftButton, Qt::NoModifier, QPoint(screen.X - D.Left(), screen.Y - D.Top()));
  JourneyWindow::pause();
}

void ClickOnDesignerCell(TfrmDesign& D, QWidget& Window, int Row, int Col) {
  const TRect r = D.QelGrid1->GetCellRect(Row, Col);
  ClickOnDesigner(D, Window, D.QelGrid1, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}

// The grid's row of the tray: a right click, then "Grid Designer" from its menu. Work uses the
// designer while it shows and closes it.
void RunGridDesigner(qeldesigner::TDesignerWindow& Window, const std::function<void(TfrmDesign&, QWidget&)>& Work) {
  ModalFormService().Handler = [&](TCustomForm* form) {
    auto* d = dynamic_cast<TfrmDesign*>(form);
    if (!d) return;
    JourneyWindow::pause();
    QWidget* designer = HostWidgetOf(d->Handle());
    ASSERT_NE(designer, nullptr);
    Work(*d, *designer);
  };
  QListWidget& tray = *Window.Tray();
  const QPoint row = tray.visualItemRect(tray.item(0)).center();
  QTimer::singleShot(0, [] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "no context menu";
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  QContextMenuEvent menu(QContextMenuEvent::Mouse, row, tray.viewport()->mapToGlobal(row));
  QApplication::sendEvent(tray.viewport(), &menu);
  JourneyWindow::pause();
  ModalFormService().Handler = nullptr;
}

// Replaces the whole text of the inspector's editor with Text and takes it with Enter.
void TypeIntoInspector(TfrmDesign& D, const char* Text) {
  QWidget* inspector = HostWidgetOf(D.frmInspForm->Handle());
  ASSERT_NE(inspector, nullptr) << "the inspector shows no window";
  QTest::keyClick(inspector, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(inspector, Text);
  QTest::keyClick(inspector, Qt::Key_Return);
  JourneyWindow::pause();
}

// A tab of the inspector window picked with a click, then the value of a row of its page.
void ClickInspectorRow(TfrmDesign& D, int Tab, TInspector& Page, const QString& Row) {
  const TRect tab = D.frmInspForm->PageControl1->TabRect(Tab);
  ClickOnForm(*D.frmInspForm, D.frmInspForm->PageControl1, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
  int index = 0;
  while (index < Page.GetCount() && Page.PropName(index) != Row) ++index;
  ASSERT_LT(index, Page.GetCount()) << "no row " << Row.toStdString();
  ClickOnForm(*D.frmInspForm, &Page,
              {Page.NameWidth() + 30, Page.ScrollOffset() + index * Page.RowHeight() + Page.RowHeight() / 2});
  ASSERT_EQ(Page.ItemIndex(), index) << "the click missed the row " << Row.toStdString();
}

void ClickOk(TfrmDesign& D, QWidget& Designer) {
  ClickOnDesigner(D, Designer, D.btnOK, {D.btnOK->Width() / 2 - 3, D.btnOK->Height() / 2});
}

// The application's window, shown, with a document of a few rows and columns (its first cell
// saying what it is) opened from its File menu: the open dialog answers with the document. The
// inspector window keeps its bounds in a settings file: here, in the journey's folder.
struct DesignerAppJourney : ::testing::Test {
  DesignerAppJourney() {
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    MessageBoxService().Reset();
    {
      TQelGrid grid(nullptr);
      grid.SetRows(5);
      grid.SetCols(4);
      grid.Cells(0, 0)->SetText("Invoice");
      grid.SaveToFile(file, true);
    }
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    JourneyWindow::settle();
    TDialogAnswer open;
    open.Ok = true;
    open.Buffer = file;
    CommonDialogService().ScriptAnswers({open});
    ClickFileMenu(window, "&Open...");
  }
  ~DesignerAppJourney() override {
    qputenv("XDG_CONFIG_HOME", savedConfig);
    ModalFormService().Reset();
    MessageBoxService().Reset();
    SetGridDesignerFactory({});
  }
  // Back in the main window, which takes the keyboard again.
  void activate() {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QTemporaryDir folder;
  QByteArray savedConfig;
  const QString file = folder.filePath("invoice.qld");
  qeldesigner::TDesignerWindow window;
};

TEST_F(DesignerAppJourney, OpenDesignSaveAndTheSavedFilePaintsTheChange) {
  ASSERT_NE(window.Grid(), nullptr);
  EXPECT_EQ(window.Grid()->Cells(0, 0)->Text(), QStringLiteral("Invoice"));
  EXPECT_FALSE(window.isWindowModified());

  RunGridDesigner(window, [](TfrmDesign& d, QWidget& designer) {
    // A click on A1, where the designer starts. The Cell page's BackColor row (the second): a
    // click on its value, the colour typed.
    ClickOnDesignerCell(d, designer, 0, 0);
    TInspector& page = *d.CellPage();
    ClickOnForm(*d.frmInspForm, &page, {page.NameWidth() + 30, page.RowHeight() + page.RowHeight() / 2});
    EXPECT_EQ(page.PropName(page.ItemIndex()), QStringLiteral("BackColor"));
    TypeIntoInspector(d, "clRed");
    ClickOk(d, designer);
  });
  EXPECT_EQ(window.Grid()->Cells(0, 0)->BackColor(), clRed);
  EXPECT_TRUE(window.isWindowModified());

  // Ctrl+S saves into the opened file.
  activate();
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  JourneyWindow::settle();
  EXPECT_FALSE(window.isWindowModified());

  // Another grid reads the file; with the focus moved off A1, A1 shows red beside its text.
  JourneyWindow other;
  other.grid().LoadFromFile(file);
  other.clickCell(3, 3);
  const QImage shot = other.shot();
  const TRect a1 = other.grid().GetCellRect(0, 0);
  EXPECT_EQ(shot.pixelColor(other.hostPoint({a1.Right - 3, a1.Bottom - 3})), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(other.cellPoint(1, 1)), QColor(Qt::red));
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

TEST_F(DesignerAppJourney, ColumnAndReportPagesChangeWhatTheSavedFileShowsAndPrints) {
  ASSERT_NE(window.Print(), nullptr);
  ASSERT_EQ(window.Print()->Orientation(), poPrintPortrait);

  RunGridDesigner(window, [](TfrmDesign& d, QWidget& designer) {
    // The designer over the whole screen, its inspector floating above the grid. (Qt's offscreen
    // screen is narrower than the work area the designer places the inspector in, so the
    // inspector is put over the grid as it is on a screen.) Clicks on the grid do not hide the
    // inspector: each click lands on the window that shows where it is.
    TfrmInspForm& inspector = *d.frmInspForm;
    inspector.SetBounds(d.ClientWidth() / 2, 100, inspector.Width(), inspector.Height());
    JourneyWindow::pause();
    // The first click makes the designer the active window; the second puts the focus in B3.
    ClickOnDesignerCell(d, designer, 0, 0);
    ClickOnDesignerCell(d, designer, 2, 1);
    // Column B's background: the Column tab, its BackColor row, the colour typed.
    ClickInspectorRow(d, 1, *d.ColumnPage(), "BackColor");
    TypeIntoInspector(d, "clYellow");
    EXPECT_EQ(d.QelGrid1->Columns(1)->BackColor(), clYellow);
    // A landscape page: the Report tab, its Orientation row, the list dropped and its second
    // choice clicked.
    TInspector& report = *d.ReportPage();
    ClickInspectorRow(d, 3, report, "Orientation");
    ASSERT_TRUE(report.DropDownPanel->Visible());
    ClickMiddle(inspector, report.DropDownPanel);
    TPopupListBox& list = *report.DropList;
    ASSERT_TRUE(list.Visible());
    const TRect landscape = list.ItemRect(1);
    ClickOnForm(list, &list, {10, (landscape.Top + landscape.Bottom) / 2});
    EXPECT_EQ(report.Edit1->Text(), QStringLiteral("poLandscape"));
    EXPECT_EQ(d.DesignPrint->Orientation(), poPrintLandscape);
    ClickOk(d, designer);
  });
  EXPECT_TRUE(window.isWindowModified());
  EXPECT_EQ(window.Print()->Orientation(), poPrintLandscape);

  // File > Save writes the opened file.
  activate();
  ClickFileMenu(window, "&Save");
  EXPECT_FALSE(window.isWindowModified());

  // A fresh grid with its print component reads the file: column B paints yellow where no cell
  // has a colour of its own, column A does not; the page is landscape.
  JourneyWindow other;
  TQelPrint print(nullptr);
  print.SetQelGrid(&other.grid());
  other.grid().LoadFromFile(file);
  other.clickCell(4, 3);
  const QImage shot = other.shot();
  EXPECT_EQ(shot.pixelColor(other.cellPoint(1, 1)), QColor(Qt::yellow));
  EXPECT_NE(shot.pixelColor(other.cellPoint(1, 0)), QColor(Qt::yellow));
  EXPECT_EQ(print.Orientation(), poPrintLandscape);
  print.SetQelGrid(nullptr);
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

// Once the designer closes, the keys a person types go to the grid it designed, without a
// click on the grid first.
TEST_F(DesignerAppJourney, TheDesignedGridTakesTheNextKeys) {
  RunGridDesigner(window, [](TfrmDesign& d, QWidget& designer) { ClickOk(d, designer); });
  JourneyWindow::settle();
  TQelGrid& grid = *window.Grid();
  const int row = grid.Row(), col = grid.Col();
  ASSERT_TRUE(row >= 0 && col >= 0) << "the grid has no current cell";
  screen::Type(QStringLiteral("7"));
  screen::Key(Qt::Key_Return);
  EXPECT_EQ(grid.Cells(row, col)->Text(), QStringLiteral("7"));
}

// A row of the application's inspector given a value: a click on its value, the old text
// selected with Ctrl+A, the new one typed and taken with Enter.
void SetInInspector(qeldesigner::TDesignerWindow& Window, const QString& Row, const QString& Value) {
  TInspector& inspector = *Window.Inspector();
  int index = 0;
  while (index < inspector.GetCount() && inspector.PropName(index) != Row) ++index;
  ASSERT_LT(index, inspector.GetCount()) << "no row " << Row.toStdString();
  const int y = inspector.ScrollOffset() + index * inspector.RowHeight() + inspector.RowHeight() / 2;
  screen::Click(screen::PointOf(&inspector, {inspector.NameWidth() + 30, y}));
  ASSERT_EQ(inspector.ItemIndex(), index) << "the click missed the row " << Row.toStdString();
  screen::Key(Qt::Key_A, Qt::ControlModifier);
  screen::Type(Value);
  screen::Key(Qt::Key_Return);
  JourneyWindow::settle();
}

// The row numbers beside the designed grid, as the application's window shows them.
QImage RowNumbersOnScreen(qeldesigner::TDesignerWindow& Window) {
  JourneyWindow::settle();
  TQelGrid& grid = *Window.Grid();
  const QPoint from = Window.mapFromGlobal(screen::PointOf(&grid, {0, grid.TitleHeight()}));
  const QPoint to = Window.mapFromGlobal(screen::PointOf(&grid, {grid.TitleWidth(), grid.ClientHeight() - 1}));
  return Window.grab().toImage().copy(QRect(from, to));
}

// The designed sheet given more rows in the inspector lays its rows out afresh: the numbers
// beside them are those of the new rows, the same as a repaint of the strip shows.
TEST_F(DesignerAppJourney, TheRowNumbersFollowTheRowsSetInTheInspector) {
  TQelGrid& grid = *window.Grid();
  SetInInspector(window, "GridType", "gtExcel");
  ASSERT_EQ(grid.GridType(), gtExcel);
  const QImage fiveRows = RowNumbersOnScreen(window);
  SetInInspector(window, "Rows", "40");
  ASSERT_EQ(grid.Rows(), 40);
  const QImage shown = RowNumbersOnScreen(window);
  EXPECT_NE(shown, fiveRows) << "the strip numbers the new rows";
  grid.RowTitlePanel()->Invalidate();
  EXPECT_EQ(shown, RowNumbersOnScreen(window));
}

}  // namespace
}  // namespace qel::journeys
