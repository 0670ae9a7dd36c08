// The grid designer opened on an application's grid: a person selects cells with the mouse,
// frames them and makes their text bold from the tool bars, merges them with Ctrl+M, types into
// a cell, and leaves with OK to see the grid take it all, or with Cancel and No to see it
// unchanged; on the inspector's Grid and Report tabs a person types a column count and a
// report setting.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "JourneyWindow.h"
#include "ScreenInput.h"
#include "designer/DesignGrid.h"
#include "graphics/QelFlatCombo.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/ToolBar.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "print/QelPrint.h"

namespace qel::journeys {
namespace {

// A point of a control of the designer as a point of the designer's own window. Keys go to that
// window, where the person clicked last; the inspector window floats beside it.
QPoint OnDesigner(TfrmDesign& D, TControl* Control, TPoint At) {
  const TPoint screen = Control->ClientToScreen(At);
  return QPoint(screen.X - D.Left(), screen.Y - D.Top());
}

struct DesignerJourney {
  DesignerJourney() : w(1, 360, 240) {
    // The inspector window keeps its bounds in a settings file: here, in the journey's folder.
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    RegisterGridDesigner();
    MessageBoxService().Reset();
    w.grid().SetRows(6);
    w.grid().SetCols(4);
    w.grid().Cells(0, 0)->SetText("title");
    JourneyWindow::settle();
  }
  ~DesignerJourney() {
    qputenv("XDG_CONFIG_HOME", savedConfig);
    SetGridDesignerFactory({});
    ModalFormService().Reset();
    MessageBoxService().Reset();
  }
  // Opens the designer and lets Work use it while it shows.
  bool design(const std::function<void(TfrmDesign&, QWidget&)>& Work) {
    // The designer's own dialogs, were any to open, close as cancelled.
    ModalFormService().Handler = [&](TCustomForm* form) {
      auto* designer = dynamic_cast<TfrmDesign*>(form);
      if (!designer) return;
      JourneyWindow::pause();
      QWidget* window = HostWidgetOf(designer->Handle());
      ASSERT_NE(window, nullptr) << "the designer shows no window";
      Work(*designer, *window);
    };
    return w.grid().DesignCells(true, QString());
  }
  static void click(TfrmDesign& D, QWidget& Window, TControl* Control, TPoint At, Qt::KeyboardModifiers Keys = {}) {
    QTest::mouseClick(&Window, Qt::LeftButton, Keys, OnDesigner(D, Control, At));
    JourneyWindow::pause();
  }
  static void clickCell(TfrmDesign& D, QWidget& Window, int Row, int Col, Qt::KeyboardModifiers Keys = {}) {
    const TRect r = D.QelGrid1->GetCellRect(Row, Col);
    click(D, Window, D.QelGrid1, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, Keys);
  }
  static void clickMiddle(TfrmDesign& D, QWidget& Window, TControl* Control) {
    click(D, Window, Control, {Control->Width() / 2 - 3, Control->Height() / 2});
  }
  // A click on the floating inspector window, at a client point of one of its controls.
  static void clickInspector(TfrmDesign& D, TControl* Control, TPoint At) {
    QWidget* window = HostWidgetOf(D.frmInspForm->Handle());
    ASSERT_NE(window, nullptr) << "the inspector shows no window";
    const TPoint screen = Control->ClientToScreen(At);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(QPoint(screen.X, screen.Y)));
    JourneyWindow::pause();
  }
  // Picks a tab of the inspector, then a row of its page by name, and types Text and Enter (or
  // the key Finish).
  static void typeIntoRow(TfrmDesign& D, int Tab, TInspector* Page, const QString& Row, const char* Text,
                          Qt::Key Finish = Qt::Key_Return) {
    const TRect tab = D.frmInspForm->PageControl1->TabRect(Tab);
    clickInspector(D, D.frmInspForm->PageControl1, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
    int index = 0;
    while (index < Page->GetCount() && Page->PropName(index) != Row) ++index;
    ASSERT_LT(index, Page->GetCount()) << "no row " << Row.toStdString();
    clickInspector(D, Page, {30, Page->ScrollOffset() + index * Page->RowHeight() + 8});
    QWidget* window = HostWidgetOf(D.frmInspForm->Handle());
    QTest::keyClicks(window, Text);
    QTest::keyClick(window, Finish);
    JourneyWindow::settle();
  }

  QTemporaryDir folder;
  QByteArray savedConfig;
  JourneyWindow w;
};

TEST(DesignerJourney, FrameBoldMergeTypeAndOkChangeTheGrid) {
  DesignerJourney j;
  const bool ok = j.design([&](TfrmDesign& d, QWidget& window) {
    // Select B2:C3 with the mouse: a click, then a shift-click. The first click on the window
    // makes it the active one.
    DesignerJourney::clickCell(d, window, 3, 3);
    DesignerJourney::clickCell(d, window, 1, 1);
    DesignerJourney::clickCell(d, window, 2, 2, Qt::ShiftModifier);
    EXPECT_EQ(d.QelGrid1->GetSelectionArea(), TRect(1, 1, 2, 2));
    DesignerJourney::clickMiddle(d, window, d.btnAllFrame);
    DesignerJourney::clickMiddle(d, window, d.btnBold);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    JourneyWindow::settle();
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    // Type into the first cell and take it with Enter.
    DesignerJourney::clickCell(d, window, 0, 3);
    QTest::keyClicks(&window, "sum");
    QTest::keyClick(&window, Qt::Key_Return);
    JourneyWindow::settle();
    DesignerJourney::clickMiddle(d, window, d.btnOK);
  });
  EXPECT_TRUE(ok);
  TQelGrid& g = j.w.grid();
  EXPECT_TRUE(g.Cells(1, 1)->LeftFrame());
  EXPECT_TRUE(g.Cells(2, 2)->BottomFrame());
  EXPECT_TRUE(g.Cells(1, 1)->Font()->Style() & FontStyleBit(fsBold));
  EXPECT_EQ(g.Cells(1, 1)->Rows(), 2);
  EXPECT_EQ(g.Cells(1, 1)->Cols(), 2);
  EXPECT_EQ(g.Cells(0, 3)->Text(), QStringLiteral("sum"));
  EXPECT_EQ(g.Cells(0, 0)->Text(), QStringLiteral("title"));
}

TEST(DesignerJourney, CancelAndNoLeaveTheGridAsItWas) {
  DesignerJourney j;
  const bool ok = j.design([&](TfrmDesign& d, QWidget& window) {
    DesignerJourney::clickCell(d, window, 0, 0);
    DesignerJourney::clickMiddle(d, window, d.btnFrame);
    MessageBoxService().ScriptAnswers({IDNO});
    DesignerJourney::clickMiddle(d, window, d.btnCancel);
  });
  EXPECT_FALSE(ok);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_FALSE(j.w.grid().Cells(0, 0)->LeftFrame());
}

// What the designer lets a person take back: a merge, from the Edit menu dropped by its letter
// and from the grid's menu opened by a right click, and a text typed into the inspector, with
// Escape before it is taken.
TEST(DesignerJourney, AMergeAndATypedTextAreTakenBack) {
  DesignerJourney j;
  Popups popups;
  const bool ok = j.design([&](TfrmDesign& d, QWidget& window) {
    DesignerJourney::clickCell(d, window, 3, 3);
    DesignerJourney::clickCell(d, window, 1, 1);
    DesignerJourney::clickCell(d, window, 2, 2, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    JourneyWindow::settle();
    ASSERT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    DesignerJourney::clickCell(d, window, 1, 1);
    PickFromMenu(QStringLiteral("取消合并(&U)"), [&] {
      QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
      JourneyWindow::pause();
    });
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 1);
    // Merged again, and taken back from the grid's own menu, opened by a right click.
    DesignerJourney::clickCell(d, window, 2, 2, Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    JourneyWindow::settle();
    ASSERT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    PickFromMenu(QStringLiteral("取消合并(&U)"), [&] {
      const TRect r = d.QelGrid1->GetCellRect(1, 1);
      QTest::mouseClick(&window, Qt::RightButton, {}, OnDesigner(d, d.QelGrid1, {r.Left + 5, r.Top + 5}));
      JourneyWindow::pause();
    });
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 1);
    DesignerJourney::typeIntoRow(d, 0, d.CellPage(), "Text", "typed", Qt::Key_Escape);
    DesignerJourney::clickMiddle(d, window, d.btnOK);
  });
  EXPECT_TRUE(ok);
  TQelGrid& g = j.w.grid();
  EXPECT_EQ(g.Cells(1, 1)->Rows(), 1);
  EXPECT_EQ(g.Cells(1, 1)->Cols(), 1);
  EXPECT_EQ(g.Cells(1, 1)->Text(), QString());
}

TEST(DesignerJourney, GridAndReportTabsChangeTheGridAndItsPrintSettings) {
  DesignerJourney j;
  TQelPrint print(nullptr);
  print.SetQelGrid(&j.w.grid());
  const bool ok = j.design([&](TfrmDesign& d, QWidget& window) {
    // The first click on the designer starts it: the inspector window shows.
    DesignerJourney::clickCell(d, window, 1, 1);
    MessageBoxService().ScriptAnswers({IDYES});
    DesignerJourney::typeIntoRow(d, 2, d.GridPage(), "Cols", "7");
    EXPECT_EQ(d.QelGrid1->Cols(), 7);
    DesignerJourney::typeIntoRow(d, 3, d.ReportPage(), "FooterRows", "1");
    EXPECT_EQ(d.DesignPrint->FooterRows, 1);
    DesignerJourney::clickMiddle(d, window, d.btnOK);
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("该设置将会清空表格的内容，还要继续吗？"));
  EXPECT_EQ(j.w.grid().Cols(), 7);
  EXPECT_EQ(print.FooterRows, 1);
  EXPECT_EQ(j.w.grid().FooterRows(), 0);
}

// The formatting toolbar's font boxes show the font of the cell a person clicks; a name typed
// into the name box (committed as an input method commits Chinese) and a size typed into the
// size box go to the selected cells at once, and the grid has them after OK.
TEST(DesignerJourney, TheFontBoxesShowTheCellsFontAndTakeTypedValues) {
  DesignerJourney j;
  TFont* font = j.w.grid().Cells(3, 3)->Font();
  font->SetName(QStringLiteral("Arial"));
  font->SetSize(16);
  const bool ok = j.design([&](TfrmDesign& d, QWidget& window) {
    DesignerJourney::clickCell(d, window, 3, 3);
    EXPECT_EQ(d.edtFont->EditPart()->Text(), QStringLiteral("Arial"));
    EXPECT_EQ(d.cbbFontSize->EditPart()->Text(), QStringLiteral("16"));
    EXPECT_EQ(d.cbbFontSize->ItemIndex(), d.cbbFontSize->Items()->IndexOf(QStringLiteral("16")));

    // B2:C2 selected, then the name and the size typed over the boxes' texts.
    DesignerJourney::clickCell(d, window, 1, 1);
    DesignerJourney::clickCell(d, window, 1, 2, Qt::ShiftModifier);
    const auto typeOver = [&](TQelFlatCustomComboBox* Box, const QString& Text) {
      screen::Click(screen::MiddleOf(Box));
      screen::Key(Qt::Key_End);
      screen::Key(Qt::Key_Home, Qt::ShiftModifier);
      screen::Type(Text);
    };
    typeOver(d.edtFont, QStringLiteral("宋体"));
    typeOver(d.cbbFontSize, QStringLiteral("14"));
    EXPECT_EQ(d.edtFont->Text(), QStringLiteral("宋体"));
    EXPECT_EQ(d.cbbFontSize->ItemIndex(), d.cbbFontSize->Items()->IndexOf(QStringLiteral("14")));
    for (int col : {1, 2}) {
      EXPECT_EQ(d.QelGrid1->Cells(1, col)->Font()->Name(), QStringLiteral("宋体")) << col;
      EXPECT_EQ(d.QelGrid1->Cells(1, col)->Font()->Size(), 14) << col;
    }
    DesignerJourney::clickMiddle(d, window, d.btnOK);
  });
  EXPECT_TRUE(ok);
  for (int col : {1, 2}) {
    EXPECT_EQ(j.w.grid().Cells(1, col)->Font()->Name(), QStringLiteral("宋体")) << col;
    EXPECT_EQ(j.w.grid().Cells(1, col)->Font()->Size(), 14) << col;
  }
  EXPECT_EQ(j.w.grid().Cells(3, 3)->Font()->Name(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace qel::journeys
