// The designer application as a person uses it: a document opened from the File menu, the
// grid's "Grid Designer" chosen from the tray's context menu, the first cell given a red
// background on the designer's Cell page, OK, Ctrl+S; the saved file then shows the red cell in
// another grid.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../JourneyWindow.h"
#include "DesignerWindow.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "platform/controls/CommonDialogs.h"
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

// A click on a control of the designer, as a point of the designer's own window.
void ClickOnDesigner(TfrmDesign& D, QWidget& Window, TControl* Control, TPoint At) {
  const TPoint screen = Control->ClientToScreen(At);
  QTest::mouseClick(&Window, Qt::LeftButton, Qt::NoModifier, QPoint(screen.X - D.Left(), screen.Y - D.Top()));
  JourneyWindow::pause();
}

TEST(DesignerAppJourney, OpenDesignSaveAndTheSavedFilePaintsTheChange) {
  QTemporaryDir folder;
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
  MessageBoxService().Reset();
  const QString file = folder.filePath("invoice.qld");
  {
    TQelGrid grid(nullptr);
    grid.SetRows(5);
    grid.SetCols(4);
    grid.Cells(0, 0)->SetText("Invoice");
    grid.SaveToFile(file, true);
  }

  qeldesigner::TDesignerWindow window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  JourneyWindow::settle();

  // File > Open...: the open dialog answers with the document.
  TDialogAnswer open;
  open.Ok = true;
  open.Buffer = file;
  CommonDialogService().ScriptAnswers({open});
  QMenuBar& bar = *window.menuBar();
  QAction* fileMenu = bar.actions().at(0);
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.actionGeometry(fileMenu).center());
  JourneyWindow::settle();
  ClickEntry(*fileMenu->menu(), "&Open...");
  ASSERT_NE(window.Grid(), nullptr);
  EXPECT_EQ(window.Grid()->Cells(0, 0)->Text(), QStringLiteral("Invoice"));
  EXPECT_FALSE(window.isWindowModified());

  // The grid's row of the tray: a right click, then "Grid Designer" from its menu.
  ModalFormService().Handler = [&](TCustomForm* form) {
    auto* d = dynamic_cast<TfrmDesign*>(form);
    if (!d) return;
    JourneyWindow::pause();
    QWidget* designer = HostWidgetOf(d->Handle());
    ASSERT_NE(designer, nullptr);
    // A click on A1, where the designer starts. The Cell page's BackColor row (the second): a
    // click on its value, the colour typed.
    const TRect a1 = d->QelGrid1->GetCellRect(0, 0);
    ClickOnDesigner(*d, *designer, d->QelGrid1, {(a1.Left + a1.Right) / 2, (a1.Top + a1.Bottom) / 2});
    TInspector& page = *d->CellPage();
    ClickOnForm(*d->frmInspForm, &page, {page.NameWidth() + 30, page.RowHeight() + page.RowHeight() / 2});
    EXPECT_EQ(page.PropName(page.ItemIndex()), QStringLiteral("BackColor"));
    QWidget* inspector = HostWidgetOf(d->frmInspForm->Handle());
    ASSERT_NE(inspector, nullptr);
    QTest::keyClick(inspector, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(inspector, "clRed");
    QTest::keyClick(inspector, Qt::Key_Return);
    JourneyWindow::pause();
    ClickOnDesigner(*d, *designer, d->btnOK, {d->btnOK->Width() / 2 - 3, d->btnOK->Height() / 2});
  };
  QListWidget& tray = *window.Tray();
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
  EXPECT_EQ(window.Grid()->Cells(0, 0)->BackColor(), clRed);
  EXPECT_TRUE(window.isWindowModified());

  // Back in the main window, Ctrl+S saves into the opened file.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
  qputenv("XDG_CONFIG_HOME", savedConfig);
  ModalFormService().Reset();
  SetGridDesignerFactory({});
}

}  // namespace
}  // namespace qel::journeys
