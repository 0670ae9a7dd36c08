// The grid designer opened on an application's grid: a person selects cells with the mouse,
// frames them and makes their text bold from the tool bars, merges them with Ctrl+M, types into
// a cell, and leaves with OK to see the grid take it all, or with Cancel and No to see it
// unchanged; on the inspector's Grid and Report tabs a person types a column count and a
// report setting.
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "JourneyWindow.h"
#include "ScreenInput.h"
#include "designer/ColorForm.h"
#include "designer/DesignGrid.h"
#include "designer/DropDownButton.h"
#include "graphics/QelFlatCombo.h"
#include "designer/InspForm.h"
#include "designer/PopupLb.h"
#include "designer/PropertyList.h"
#include "grid/editing/EntityStyleTables.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/data/SqlExpr.h"
#include "foundation/QelConsts.h"
#include "grid/model/QelColumn.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "print/QelPrint.h"

namespace qel::journeys {
namespace {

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
  bool design(const std::function<void(TfrmDesign&)>& Work) {
    // The designer's own dialogs, were any to open, close as cancelled.
    ModalFormService().Handler = [&](TCustomForm* form) {
      auto* designer = dynamic_cast<TfrmDesign*>(form);
      if (!designer) return;
      JourneyWindow::pause();
      QWidget* window = HostWidgetOf(designer->Handle());
      ASSERT_NE(window, nullptr) << "the designer shows no window";
      // A person works once the designer and its inspector show where the window manager put
      // them: a busy machine maps them later than the designer asks.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << "the designer never shows";
      if (QWidget* inspector = HostWidgetOf(designer->frmInspForm->Handle())) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector)) << "the inspector never shows";
      }
      JourneyWindow::pause();
      Work(*designer);
    };
    return w.grid().DesignCells(true, QString());
  }
  // Clicks at points of the screen: the window on top there takes them, be it the designer
  // or the inspector floating above it. Keys go to the window the person clicked last.
  static void click(TControl* Control, TPoint At, Qt::KeyboardModifiers Keys = {}) {
    screen::Click(screen::PointOf(Control, At), Keys);
    JourneyWindow::pause();
  }
  static void clickCell(TfrmDesign& D, int Row, int Col, Qt::KeyboardModifiers Keys = {}) {
    const TRect r = D.QelGrid1->GetCellRect(Row, Col);
    click(D.QelGrid1, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, Keys);
  }
  static void clickMiddle(TControl* Control) { click(Control, {Control->Width() / 2 - 3, Control->Height() / 2}); }
  static void key(Qt::Key Key, Qt::KeyboardModifiers Keys = {}) {
    screen::Key(Key, Keys);
    JourneyWindow::settle();
  }
  // Picks a tab of the inspector, then a row of its page by name, at X in the row.
  static void clickRow(TfrmDesign& D, int Tab, TInspector* Page, const QString& Row, int X = 30) {
    const TRect tab = D.frmInspForm->PageControl1->TabRect(Tab);
    click(D.frmInspForm->PageControl1, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
    int index = 0;
    while (index < Page->GetCount() && Page->PropName(index) != Row) ++index;
    ASSERT_LT(index, Page->GetCount()) << "no row " << Row.toStdString();
    // A row below the page's bottom comes into view with the wheel, a line a notch.
    const auto rowTop = [&] { return Page->ScrollOffset() + index * Page->RowHeight(); };
    for (int notches = 0; rowTop() + Page->RowHeight() > Page->ClientHeight() && notches < 200; ++notches)
      screen::Wheel(screen::MiddleOf(Page), -120);
    click(Page, {X, rowTop() + 8});
  }
  // Types Text into a row and takes it with Enter (or the key Finish).
  static void typeIntoRow(TfrmDesign& D, int Tab, TInspector* Page, const QString& Row, const char* Text,
                          Qt::Key Finish = Qt::Key_Return) {
    clickRow(D, Tab, Page, Row);
    screen::Type(QString::fromUtf8(Text));
    key(Finish);
  }
  // Drops a row's list of choices with its button and clicks Item in it; an empty Item picks
  // the one below the current choice. Returns the item picked.
  static QString pickFromRow(TfrmDesign& D, int Tab, TInspector* Page, const QString& Row, const QString& Item) {
    clickRow(D, Tab, Page, Row, Page->NameWidth() + 30);
    EXPECT_EQ(Page->PropName(Page->ItemIndex()), Row) << "the click missed the row";
    EXPECT_TRUE(Page->DropDownPanel->Visible()) << Row.toStdString() << " has no list";
    clickMiddle(Page->DropDownPanel);
    TPopupListBox& list = *Page->DropList;
    EXPECT_TRUE(list.Visible()) << "the list of " << Row.toStdString() << " did not drop";
    const int index = Item.isEmpty() ? list.ItemIndex() + 1 : list.Items()->IndexOf(Item);
    EXPECT_GE(index, list.TopIndex()) << Item.toStdString() << " is not in the list's view";
    const TRect r = list.ItemRect(index);
    click(&list, {10, (r.Top + r.Bottom) / 2});
    EXPECT_FALSE(list.Visible());
    return list.Items()->Strings(index);
  }

  static QString rowText(TInspector* Page, const QString& Row) {
    for (int i = 0; i < Page->GetCount(); ++i)
      if (Page->PropName(i).trimmed() == Row) return Page->GetItemValue(i);
    return QStringLiteral("<none>");
  }

  QTemporaryDir folder;
  QByteArray savedConfig;
  JourneyWindow w;
};

TEST(DesignerJourney, FrameBoldMergeTypeAndOkChangeTheGrid) {
  DesignerJourney j;
  const bool ok = j.design([&](TfrmDesign& d) {
    // Select B2:C3 with the mouse: a click, then a shift-click. The first click on the window
    // makes it the active one.
    DesignerJourney::clickCell(d, 3, 3);
    DesignerJourney::clickCell(d, 1, 1);
    DesignerJourney::clickCell(d, 2, 2, Qt::ShiftModifier);
    EXPECT_EQ(d.QelGrid1->GetSelectionArea(), TRect(1, 1, 2, 2));
    DesignerJourney::clickMiddle(d.btnAllFrame);
    DesignerJourney::clickMiddle(d.btnBold);
    DesignerJourney::key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    // Type into the first cell and take it with Enter.
    DesignerJourney::clickCell(d, 0, 3);
    screen::Type("sum");
    DesignerJourney::key(Qt::Key_Return);
    DesignerJourney::clickMiddle(d.btnOK);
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
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 0, 0);
    DesignerJourney::clickMiddle(d.btnFrame);
    MessageBoxService().ScriptAnswers({IDNO});
    DesignerJourney::clickMiddle(d.btnCancel);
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
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 3, 3);
    DesignerJourney::clickCell(d, 1, 1);
    DesignerJourney::clickCell(d, 2, 2, Qt::ShiftModifier);
    DesignerJourney::key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    DesignerJourney::clickCell(d, 1, 1);
    PickFromMenu(QStringLiteral("取消合并(&U)"), [&] {
      screen::Key(Qt::Key_E, Qt::AltModifier);
      JourneyWindow::pause();
    });
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 1);
    // Merged again, and taken back from the grid's own menu, opened by a right click.
    DesignerJourney::clickCell(d, 2, 2, Qt::ShiftModifier);
    DesignerJourney::key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 2);
    PickFromMenu(QStringLiteral("取消合并(&U)"), [&] {
      const TRect r = d.QelGrid1->GetCellRect(1, 1);
      screen::Click(screen::PointOf(d.QelGrid1, {r.Left + 5, r.Top + 5}), {}, Qt::RightButton);
      JourneyWindow::pause();
    });
    EXPECT_EQ(d.QelGrid1->Cells(1, 1)->Rows(), 1);
    DesignerJourney::typeIntoRow(d, 0, d.CellPage(), "Text", "typed", Qt::Key_Escape);
    DesignerJourney::clickMiddle(d.btnOK);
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
  const bool ok = j.design([&](TfrmDesign& d) {
    // The first click on the designer starts it: the inspector window shows above it, and
    // stays above it when the designer takes a click.
    DesignerJourney::clickCell(d, 1, 1);
    QWindow* inspector = HostWidgetOf(d.frmInspForm->Handle())->windowHandle();
    EXPECT_EQ(screen::WindowAt(screen::MiddleOf(d.frmInspForm)), inspector) << "the inspector is behind the designer";
    MessageBoxService().ScriptAnswers({IDYES});
    DesignerJourney::typeIntoRow(d, 2, d.GridPage(), "Cols", "7");
    EXPECT_EQ(d.QelGrid1->Cols(), 7);
    DesignerJourney::typeIntoRow(d, 3, d.ReportPage(), "FooterRows", "1");
    EXPECT_EQ(d.DesignPrint->FooterRows, 1);
    DesignerJourney::clickCell(d, 2, 0);
    EXPECT_EQ(screen::WindowAt(screen::MiddleOf(d.frmInspForm)), inspector) << "the inspector is behind the designer";
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("该设置将会清空表格的内容，还要继续吗？"));
  EXPECT_EQ(j.w.grid().Cols(), 7);
  EXPECT_EQ(print.FooterRows, 1);
  EXPECT_EQ(j.w.grid().FooterRows(), 0);
}

// A currency symbol longer than the grid keeps, typed into the Grid tab's row, is refused with a
// message, the row shows the grid's symbol again and the design counts as unchanged; one of
// the length kept is taken.
TEST(DesignerJourney, ACurrencySymbolLongerThanTheGridKeepsIsRefusedWithAMessage) {
  DesignerJourney j;
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 1, 1);
    DesignerJourney::typeIntoRow(d, 2, d.GridPage(), "CurrencySymbol", "ABCDEFGHIJK");
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text,
              QStringLiteral("A currency symbol of 11 characters is longer than the 10 kept"));
    EXPECT_EQ(d.QelGrid1->CurrencySymbol(), QString());
    EXPECT_EQ(DesignerJourney::rowText(d.GridPage(), "CurrencySymbol"), QString());
    EXPECT_FALSE(d.Modified);
    DesignerJourney::typeIntoRow(d, 2, d.GridPage(), "CurrencySymbol", "ABCDEFGHIJ");
    EXPECT_EQ(d.QelGrid1->CurrencySymbol(), QStringLiteral("ABCDEFGHIJ"));
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(j.w.grid().CurrencySymbol(), QStringLiteral("ABCDEFGHIJ"));
}

// The formatting toolbar's font boxes show the font of the cell a person clicks; a name typed
// into the name box (committed as an input method commits Chinese) and a size typed into the
// size box go to the selected cells at once, and the grid has them after OK.
TEST(DesignerJourney, TheFontBoxesShowTheCellsFontAndTakeTypedValues) {
  DesignerJourney j;
  TFont* font = j.w.grid().Cells(3, 3)->Font();
  font->SetName(QStringLiteral("Arial"));
  font->SetSize(16);
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 3, 3);
    EXPECT_EQ(d.edtFont->EditPart()->Text(), QStringLiteral("Arial"));
    EXPECT_EQ(d.cbbFontSize->EditPart()->Text(), QStringLiteral("16"));
    EXPECT_EQ(d.cbbFontSize->ItemIndex(), d.cbbFontSize->Items()->IndexOf(QStringLiteral("16")));

    // B2:C2 selected, then the name and the size typed over the boxes' texts.
    DesignerJourney::clickCell(d, 1, 1);
    DesignerJourney::clickCell(d, 1, 2, Qt::ShiftModifier);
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
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  for (int col : {1, 2}) {
    EXPECT_EQ(j.w.grid().Cells(1, col)->Font()->Name(), QStringLiteral("宋体")) << col;
    EXPECT_EQ(j.w.grid().Cells(1, col)->Font()->Size(), 14) << col;
  }
  EXPECT_EQ(j.w.grid().Cells(3, 3)->Font()->Name(), QStringLiteral("Arial"));
}

// The demo's invoice in the designer, under a window manager as a person sees it: column B
// takes a colour from the inspector's list, its item lines another from the tool bar's
// palette, and the page A3 from the Report page; the palette closes with the click on a swatch
// and with Esc, after which the next click reaches the designer. OK gives the grid and its
// print settings all of it.
TEST(DesignerJourney, TheInvoiceTakesColoursFromTheInspectorAndThePaletteAndAnA3Page) {
  DesignerJourney j;
  j.w.grid().LoadFromFile(QStringLiteral(QEL_TEST_DATA "/qld/invoice.qld"));
  TQelPrint print(nullptr);
  print.SetQelGrid(&j.w.grid());
  constexpr int FirstLine = 3;
  TColor listColor = 0;
  TColor swatchColor = 0;
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, FirstLine, 1);
    // Column B's BackColor: the Column tab, the row's list dropped, a colour clicked.
    const QString name = DesignerJourney::pickFromRow(d, 1, d.ColumnPage(), "BackColor", QString());
    ASSERT_TRUE(ColorOfName(name, listColor)) << name.toStdString();
    EXPECT_EQ(d.QelGrid1->Columns(1)->BackColor(), listColor);
    // The first two item lines of column B: selected, the palette dropped from the tool bar's
    // fill-colour button, a swatch clicked.
    DesignerJourney::clickCell(d, FirstLine, 1);
    DesignerJourney::clickCell(d, FirstLine + 1, 1, Qt::ShiftModifier);
    TColorButton& fill = *d.BackColorButton;
    TfrmColor& palette = *fill.Popup();
    DesignerJourney::click(&fill, {fill.Width() - 4, fill.Height() / 2});
    ASSERT_TRUE(palette.Visible()) << "the palette did not drop";
    swatchColor = PresetColors()[9];
    ASSERT_NE(swatchColor, listColor);
    DesignerJourney::clickMiddle(palette.Swatches[9]);
    EXPECT_FALSE(palette.Visible()) << "the palette stays open after the click on a swatch";
    EXPECT_EQ(d.QelGrid1->Cells(FirstLine + 1, 1)->BackColor(), swatchColor);
    // Dropped again and closed with Esc: the next click lands on the designer's grid.
    DesignerJourney::click(&fill, {fill.Width() - 4, fill.Height() / 2});
    ASSERT_TRUE(palette.Visible());
    DesignerJourney::key(Qt::Key_Escape);
    EXPECT_FALSE(palette.Visible()) << "Esc leaves the palette open";
    DesignerJourney::clickCell(d, FirstLine + 2, 2);
    EXPECT_EQ(d.QelGrid1->Row(), FirstLine + 2) << "the click after Esc went nowhere";
    EXPECT_EQ(d.QelGrid1->Col(), 2);
    // The paper: the Report tab, the PageSize row's list, A3.
    EXPECT_EQ(DesignerJourney::pickFromRow(d, 3, d.ReportPage(), "PageSize", "A3"), QStringLiteral("A3"));
    // The page's width and height rows show the A3 sheet at once.
    EXPECT_EQ(DesignerJourney::rowText(d.ReportPage(), "PageWidth"), QStringLiteral("297"));
    EXPECT_EQ(DesignerJourney::rowText(d.ReportPage(), "PageHeight"), QStringLiteral("420"));
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  TQelGrid& g = j.w.grid();
  EXPECT_EQ(g.Columns(1)->BackColor(), listColor);
  EXPECT_EQ(g.Cells(FirstLine, 1)->BackColor(), swatchColor);
  EXPECT_EQ(g.Cells(FirstLine + 1, 1)->BackColor(), swatchColor);
  EXPECT_EQ(print.PageSize(), DMPAPER_A3);
  print.SetQelGrid(nullptr);
}

// Ctrl+A in the formatting panel's font boxes selects the box's text, so that the name or size
// typed next replaces it.
TEST(DesignerJourney, CtrlAInTheFontBoxesSelectsTheirTextForWhatIsTypedNext) {
  DesignerJourney j;
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 2, 1);
    const QString before = d.edtFont->EditPart()->Text();
    ASSERT_FALSE(before.isEmpty());
    const auto typeOver = [&](TQelFlatCustomComboBox* Box, const QString& Text) {
      screen::Click(screen::MiddleOf(Box));
      JourneyWindow::settle();
      screen::Key(Qt::Key_A, Qt::ControlModifier);
      screen::Type(Text);
      JourneyWindow::settle();
    };
    typeOver(d.edtFont, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(d.edtFont->Text(), QStringLiteral("DejaVu Serif"));
    typeOver(d.cbbFontSize, QStringLiteral("14"));
    EXPECT_EQ(d.cbbFontSize->Text(), QStringLiteral("14"));
    EXPECT_EQ(d.QelGrid1->Cells(2, 1)->Font()->Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(d.QelGrid1->Cells(2, 1)->Font()->Size(), 14);
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(j.w.grid().Cells(2, 1)->Font()->Name(), QStringLiteral("DejaVu Serif"));
}

// The inspector window opens beside the designer, on the screen, below the designer's menus and
// tool bars, even where an older run saved a place with its title bar above the screen and
// over them; the tool bars take a person's clicks, and so does the inspector. The place it
// showed at is saved and kept the next time, as it lies on the screen.
TEST(DesignerJourney, TheInspectorOpensBesideTheDesignerBelowItsToolBars) {
  DesignerJourney j;
  {
    TRegistryIniFile saved(TfrmInspForm::LayoutKey);
    for (const auto& [name, value] : {std::pair{"Left", 400}, {"Top", 2}, {"Width", 235}, {"Height", 370}})
      saved.WriteInteger(QString(), QString::fromLatin1(name), value);
    saved.UpdateFile();
  }
  TRect shown;
  const bool ok = j.design([&](TfrmDesign& d) {
    // The first click on the designer starts it, and the inspector shows.
    DesignerJourney::clickCell(d, 1, 1);
    QWidget* inspector = HostWidgetOf(d.frmInspForm->Handle());
    QWidget* designer = HostWidgetOf(d.Handle());
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->isVisible(); }, 2000));
    JourneyWindow::pause();
    const QRect frame = inspector->frameGeometry();
    const QRect work = inspector->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(frame.topLeft()) && work.contains(frame.topRight()))
        << "the title bar at " << frame.top() << " is off the screen";
    for (TControl* bar : std::initializer_list<TControl*>{d.ToolBar1, d.ToolBar2, d.Panel3}) {
      const QRect area(screen::PointOf(bar, {0, 0}), QSize(bar->Width(), bar->Height()));
      EXPECT_FALSE(frame.intersects(area)) << "the inspector covers a tool bar";
      for (const int x : {10, bar->Width() / 2, bar->Width() - 10})
        EXPECT_EQ(screen::WindowAt(screen::PointOf(bar, {x, bar->Height() / 2})), designer->windowHandle());
    }
    const QPoint gridTop = screen::PointOf(d.QelGrid1, {0, 0});
    EXPECT_GE(frame.top(), gridTop.y()) << "the inspector stands above the grid";
    EXPECT_LE(frame.right(), gridTop.x() + d.QelGrid1->Width()) << "the inspector stands beside the grid";
    // The inspector takes a click on its tabs where a person sees them.
    DesignerJourney::clickRow(d, 3, d.ReportPage(), "PageWidth");
    EXPECT_EQ(d.frmInspForm->PageControl1->ActivePage(), d.frmInspForm->TabReport);
    shown = d.frmInspForm->BoundsRect();
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  TRegistryIniFile saved(TfrmInspForm::LayoutKey);
  EXPECT_EQ(saved.ReadInteger(QString(), QStringLiteral("Top"), 0), shown.Top);
  EXPECT_TRUE(j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 1, 1);
    EXPECT_EQ(d.frmInspForm->BoundsRect(), shown) << "the place on the screen was not kept";
    DesignerJourney::clickMiddle(d.btnOK);
  }));
}

// Three goods in a table, open in a data set with its data source, in the journey's folder.
struct BoundGoods {
  explicit BoundGoods(const QTemporaryDir& Folder) {
    connection.SetDatabaseName(Folder.filePath(QStringLiteral("goods.sqlite")));
    connection.ExecuteDirect(QStringLiteral("CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT, qty INTEGER)"));
    connection.ExecuteDirect(QStringLiteral("INSERT INTO goods VALUES (1, 'A1', 5), (2, 'B2', 6), (3, 'C3', 7)"));
    goods.SetSQLConnection(&connection);
    goods.SetCommandText(QStringLiteral("goods"));
    goods.Open();
    source.SetDataSet(&goods);
  }
  // Binds Grid with a title and a footer row, column B showing the code and C the quantity.
  void Bind(TQelGrid& Grid) {
    Grid.SetTitleRows(1);
    Grid.SetFooterRows(1);
    Grid.Columns(1)->SetFieldName(QStringLiteral("code"));
    Grid.Columns(2)->SetFieldName(QStringLiteral("qty"));
    Grid.SetDataSource(&source);
    ASSERT_EQ(Grid.Rows(), 1 + 3 + 1);
  }
  TSqlConnection connection{nullptr};
  TSqlDataSet goods{nullptr};
  TDataSource source{nullptr};
};

// A grid bound to a table goes to the designer: a person colours a cell of a record's row from
// the tool bar's palette and clicks OK. The designer says that the records' rows keep no cell
// formats; No leaves the person in the designer with the colour, Yes applies the rest.
TEST(DesignerJourney, AColourOnARecordsRowIsNotDroppedWithoutAWord) {
  DesignerJourney j;
  BoundGoods goods(j.folder);
  TQelGrid& grid = j.w.grid();
  goods.Bind(grid);
  TColor swatch = 0;
  const bool ok = j.design([&](TfrmDesign& d) {
    DesignerJourney::clickCell(d, 2, 1);
    TColorButton& fill = *d.BackColorButton;
    DesignerJourney::click(&fill, {fill.Width() - 4, fill.Height() / 2});
    ASSERT_TRUE(fill.Popup()->Visible()) << "the palette did not drop";
    swatch = PresetColors()[9];
    DesignerJourney::clickMiddle(fill.Popup()->Swatches[9]);
    ASSERT_EQ(d.QelGrid1->Cells(2, 1)->BackColor(), swatch);
    MessageBoxService().ScriptAnswers({IDNO});
    DesignerJourney::clickMiddle(d.btnOK);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, LoadResString(SRecordRowFormats));
    EXPECT_TRUE(d.Visible()) << "No closed the designer";
    EXPECT_EQ(d.QelGrid1->Cells(2, 1)->BackColor(), swatch);
    MessageBoxService().ScriptAnswers({IDYES});
    DesignerJourney::clickMiddle(d.btnOK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_NE(grid.Cells(2, 1)->BackColor(), swatch);
  EXPECT_EQ(grid.GetCellText(2, 1), QStringLiteral("B2"));
  grid.SetDataSource(nullptr);
}

// A bound grid with a formula column ("=C2*2" in the body row) goes to the designer: a person
// who changes no cell of a record's row is asked nothing about their formats, be it after a
// look at a cell, after a change on the Column page, or on leaving by Exit with nothing changed.
TEST(DesignerJourney, ABoundGridWithAFormulaColumnIsAskedNothingWhenNoRecordRowChanged) {
  struct Case {
    const char* what;
    int width;  // typed on the Column page for column D, 0 for none
    bool exit;
  };
  const Case cases[] = {
      {"nothing changed, OK", 0, false},
      {"the Column page's width, OK", 90, false},
      {"nothing changed, Exit", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignerJourney j;
    BoundGoods goods(j.folder);
    TQelGrid& grid = j.w.grid();
    grid.Cells(1, 3)->SetText(QStringLiteral("=C2*2"));
    goods.Bind(grid);
    const int width = c.width ? c.width : grid.Columns(3)->Width();
    const bool ok = j.design([&](TfrmDesign& d) {
      DesignerJourney::clickCell(d, 2, 3);
      if (c.width) DesignerJourney::typeIntoRow(d, 1, d.ColumnPage(), "Width", std::to_string(c.width).c_str());
      DesignerJourney::clickMiddle(c.exit ? d.btnCancel : d.btnOK);
    });
    for (const TMessageBoxRecord& asked : MessageBoxService().Log()) ADD_FAILURE() << asked.Text.toStdString();
    EXPECT_EQ(ok, !c.exit);
    EXPECT_EQ(grid.Columns(3)->Width(), width);
    EXPECT_EQ(grid.Cells(3, 3)->Text(), QStringLiteral("=C4*2"));
    EXPECT_EQ(grid.Cells(3, 3)->GetDisplayText(), QStringLiteral("14"));
    grid.SetDataSource(nullptr);
  }
}

// A program wrote formulas of no one pattern into the records' rows of column D, which has no
// field; the grid goes to the designer. OK names the cells whose formulas the design cannot give
// back: No leaves the person in the designer, whose Exit keeps the formulas in the grid; Yes
// applies the design without them.
TEST(DesignerJourney, RecordRowFormulasOfNoOnePatternAreNotDroppedWithoutAWord) {
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "Yes" : "No, then Exit");
    DesignerJourney j;
    BoundGoods goods(j.folder);
    TQelGrid& grid = j.w.grid();
    goods.Bind(grid);
    const QString formulas[] = {QStringLiteral("=C2*2"), QStringLiteral("=C3+1"), QStringLiteral("=C4*2")};
    for (int row = 1; row <= 3; ++row) grid.Cells(row, 3)->SetText(formulas[row - 1]);
    const bool ok = j.design([&](TfrmDesign& d) {
      DesignerJourney::clickCell(d, 2, 1);
      MessageBoxService().ScriptAnswers({apply ? IDYES : IDNO});
      DesignerJourney::clickMiddle(d.btnOK);
      ASSERT_EQ(MessageBoxService().Log().size(), 1u) << "OK said nothing";
      const TMessageBoxRecord& asked = MessageBoxService().Log()[0];
      EXPECT_EQ(asked.Text, Format(LoadResString(SRecordRowFormulasDropped), {QStringLiteral("D2, D3, D4")}));
      EXPECT_EQ(asked.Caption, QStringLiteral("提示"));
      EXPECT_EQ(d.ModalResult(), apply ? mrOk : mrNone) << "No closed the designer, or Yes did not";
      if (!apply) DesignerJourney::clickMiddle(d.btnCancel);
    });
    EXPECT_EQ(ok, apply);
    EXPECT_EQ(MessageBoxService().Log().size(), 1u);
    for (int row = 1; row <= 3; ++row)
      EXPECT_EQ(grid.Cells(row, 3)->Text(), apply ? QString() : formulas[row - 1]) << "row " << row;
    grid.SetDataSource(nullptr);
  }
}

}  // namespace
}  // namespace qel::journeys
