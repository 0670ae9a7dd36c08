// The print preview as a person works it: the application opens it from its grid; the person
// turns the magnifier off, pages with the keys and the wheel, types a print zoom, prints to the
// PDF printer through the print dialog, and sets A3 landscape up in the page set-up, after which
// the preview shows the wider page.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "JourneyWindow.h"
#include "ScreenInput.h"
#include "graphics/QelFlatCombo.h"
#include "graphics/QelFlatEdit.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Pdf.h"
#include "platform/testing/PrintServer.h"
#include "print/PrintSetting.h"
#include "print/PrinterProperties.h"
#include "print/QelPreview.h"
#include "print/QelPrint.h"

namespace qel::journeys {
namespace {

// The mouse wheel over a point of a control of a form in its own window.
void WheelOnForm(TCustomForm& Form, TControl* Control, TPoint At, int Delta) {
  QWidget* window = HostWidgetOf(Form.Handle());
  ASSERT_NE(window, nullptr);
  const TPoint screen = Control->ClientToScreen(At);
  const QPoint p(screen.X - Form.Left(), screen.Y - Form.Top());
  QWheelEvent event(p, window->mapToGlobal(p), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window, &event);
  JourneyWindow::settle();
}

// Opens the report's preview beside its grid, as a modeless window, and gives its form.
TfrmQelPreview* ShowModeless(TQelPrint& print) {
  print.ModalPreview = false;
  print.ShowProgress = false;
  print.ShowReport();
  TfrmQelPreview* form = nullptr;
  for (int i = 0; i < print.ComponentCount() && !form; ++i) form = dynamic_cast<TfrmQelPreview*>(print.Components(i));
  return form;
}

// The preview of a grid of Rows rows, each RowHeight pixels high (one a page by default), opened
// as the application opens it.
struct PreviewWindow : JourneyWindow {
  explicit PreviewWindow(int Rows, int RowHeight = 900) {
    grid().SetCols(3);
    grid().SetRows(Rows);
    for (int r = 0; r < Rows; ++r) {
      grid().SetRowHeight(r, RowHeight);
      grid().Cells(r, 0)->SetText(QStringLiteral("Row %1").arg(r + 1));
    }
    print.SetQelGrid(&grid());
    print.SetPageSize(DMPAPER_A4);
    form = ShowModeless(print);
    EXPECT_NE(form, nullptr);
    pause();
  }
  ~PreviewWindow() {
    if (form) ClickMiddle(*form, form->btnExit);
    print.SetQelGrid(nullptr);
  }
  TQelPrint print{nullptr};
  TfrmQelPreview* form = nullptr;
};

TEST(PreviewJourney, PagingZoomingPrintingAndPageSetup) {
  QTemporaryDir dir;
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Journey PDF"), 96)});
  Printer()->SetOutputFileName(dir.filePath(QStringLiteral("journey.pdf")));
  JourneyWindow w(1, 480, 320);
  TQelGrid& grid = w.grid();
  grid.SetCols(3);
  grid.SetRows(4);
  for (int r = 0; r < 4; ++r) {
    grid.SetRowHeight(r, 900);
    grid.Cells(r, 0)->SetText(QStringLiteral("Row %1").arg(r + 1));
  }
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.SetPageSize(DMPAPER_A4);
  TfrmQelPreview* f = ShowModeless(print);
  ASSERT_NE(f, nullptr);
  f->SetBounds(0, 0, 800, 600);
  w.pause();
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/4 "));

  // The magnifier off, then the page takes the keys.
  ClickMiddle(*f, f->btnZoomFlag);
  EXPECT_FALSE(f->btnZoomFlag->Down());
  ClickOnForm(*f, f->PagePaint, {200, 200});
  w.key(Qt::Key_PageDown);
  EXPECT_EQ(f->VScrollBar->Position(), 160);
  w.key(Qt::Key_End);
  WheelOnForm(*f, f->PagePaint, {200, 200}, -120);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 2/4 "));
  ClickMiddle(*f, f->btnLast);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 4/4 "));

  // A print zoom typed into its box.
  ClickMiddle(*f, f->ZoomBox);
  ClickMiddle(*f, f->ZoomBox);
  for (int i = 0; i < 4; ++i) w.key(Qt::Key_Backspace);
  w.type(QStringLiteral("50"));
  w.key(Qt::Key_Return);
  EXPECT_EQ(f->ZoomBox->Text(), QStringLiteral("50%"));
  EXPECT_EQ(print.PrintZoom(), 50);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/%1 ").arg(f->PageCount()));

  // Printing through the print dialog, answered with the mouse.
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    ClickMiddle(*d, d->Button1);
  };
  ClickMiddle(*f, f->btnPrint);
  EXPECT_EQ(testing::PdfInfo(dir.filePath(QStringLiteral("journey.pdf"))).Pages, f->PageCount());
  ModalFormService().Reset();

  // Page set-up: A3 landscape with 20 mm margins; the preview shows the wide page.
  const int highBefore = f->PagePaint->PaperHeight;
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Printer = CurrentPrinterChoice();
  answer.Printer.PaperSize = DMPAPER_A3;
  answer.Printer.Orientation = DMORIENT_LANDSCAPE;
  answer.Printer.Margins = TRect(2000, 2000, 2000, 2000);
  CommonDialogService().ScriptAnswers({answer});
  ClickMiddle(*f, f->btnPageSetup);
  EXPECT_EQ(print.PageMargins().Top, 20);
  EXPECT_GT(f->PagePaint->PaperWidth, f->PagePaint->PaperHeight);
  EXPECT_GT(f->PagePaint->PaperWidth, highBefore);
  CommonDialogService().Reset();

  ClickMiddle(*f, f->btnExit);
  EXPECT_TRUE(print.Terminated);
  print.SetQelGrid(nullptr);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// The printer's own properties opened from the print dialog with the mouse: black and white
// chosen and confirmed, the document prints in grey; cancelled, the printer stays in colour.
TEST(PreviewJourney, PrinterPropertiesFromThePrintDialog) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QTemporaryDir dir;
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"), 96)});
    Printer()->SetOutputFileName(dir.filePath(QStringLiteral("colour.pdf")));
    PreviewWindow w(1);
    ASSERT_NE(w.form, nullptr);
    bool propertiesShown = false;
    ModalFormService().Handler = [&](TCustomForm* Form) {
      if (auto* p = dynamic_cast<TfrmPrinterProperties*>(Form)) {
        propertiesShown = true;
        ASSERT_EQ(p->Choices.size(), 2u);
        EXPECT_EQ(p->Labels[1]->Caption(), QStringLiteral("颜色"));
        EXPECT_EQ(p->Choices[1]->Text(), QStringLiteral("彩色"));
        ClickMiddle(*p, p->Choices[1]);
        ClickMiddle(*p, p->Choices[1]);  // the list closes again
        w.key(Qt::Key_Down);
        EXPECT_EQ(p->Choices[1]->Text(), QStringLiteral("黑白"));
        ClickMiddle(*p, ok ? p->Button1 : p->Button2);
        return;
      }
      auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
      ASSERT_NE(d, nullptr);
      ClickMiddle(*d, d->PropButton);
      ClickMiddle(*d, d->Button1);
    };
    w.grid().Cells(0, 0)->SetBackColor(clRed);
    ClickMiddle(*w.form, w.form->btnPrint);
    ModalFormService().Reset();
    EXPECT_TRUE(propertiesShown);
    EXPECT_EQ(Printer()->DeviceMode()->dmColor, ok ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
    const QImage page = testing::PdfPageImage(Printer()->LastFileName(), 1, 36);
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        coloured += std::abs(c.red() - c.green()) > 30;
      }
    if (ok)
      EXPECT_EQ(coloured, 0);
    else
      EXPECT_GT(coloured, 10);
  }
}

// The print dialog worked from the keyboard: the copies typed, collation off with Space, the
// page range typed after a click into its box, even pages picked with the arrow keys, Enter for
// OK; the printed document holds what was chosen.
TEST(PreviewJourney, PrintSettingsChangedByKeyboard) {
  QTemporaryDir dir;
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Journey PDF"), 96)});
  Printer()->SetOutputFileName(dir.filePath(QStringLiteral("keys.pdf")));
  JourneyWindow w(1, 480, 320);
  TQelGrid& grid = w.grid();
  grid.SetCols(2);
  grid.SetRows(4);
  for (int r = 0; r < 4; ++r) grid.SetRowHeight(r, 900);  // a page a row
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  TfrmQelPreview* f = ShowModeless(print);
  ASSERT_NE(f, nullptr);
  w.pause();
  ASSERT_EQ(f->PageCount(), 4);

  bool shown = false;
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    shown = true;
    ClickMiddle(*d, d->E1);
    w.key(Qt::Key_End);
    w.key(Qt::Key_Backspace);
    w.type(QStringLiteral("2"));
    EXPECT_EQ(d->UpDown1->Position(), 2);
    w.key(Qt::Key_Tab);
    EXPECT_TRUE(d->CollateCB->Focused());
    w.key(Qt::Key_Space);
    EXPECT_FALSE(d->CollateCB->Checked());
    ClickMiddle(*d, d->E2);
    EXPECT_TRUE(d->RB3->Checked());
    w.type(QStringLiteral("2-3"));
    ClickMiddle(*d, d->CB2);
    ClickMiddle(*d, d->CB2);  // the list closes again
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Down);
    EXPECT_EQ(d->CB2->ItemIndex(), 2);
    w.key(Qt::Key_Return);
  };
  ClickMiddle(*f, f->btnPrint);
  ModalFormService().Reset();
  EXPECT_TRUE(shown);
  EXPECT_EQ(print.Copies, 2);
  EXPECT_FALSE(print.Collate);
  EXPECT_EQ(print.PageRange, QStringLiteral("2-3"));
  EXPECT_EQ(print.PrintPages, pgEven);
  // Page 2 only, twice.
  EXPECT_EQ(testing::PdfInfo(dir.filePath(QStringLiteral("keys.pdf"))).Pages, 2);

  ClickMiddle(*f, f->btnExit);
  print.SetQelGrid(nullptr);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// A print that cannot be written says why: the person prints into a folder that is gone and
// sees a message box naming the file and the reason; an old PDF in the same place stays. Then
// the person prints the current page of a composite's second report and gets that page.
TEST(PreviewJourney, AFailedPrintSaysWhyAndTheCurrentPageIsItsReportsPage) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("gone/report.pdf"));
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Journey PDF"), 96)});
  Printer()->SetOutputFileName(missing);
  MessageBoxService().Reset();
  PreviewWindow w(3);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    ClickMiddle(*d, d->Button1);
  };
  ClickMiddle(*f, f->btnPrint);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(missing));
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.endsWith(QStringLiteral("No such file or directory")));
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/3 ")) << "the preview stays as it was";
  ClickMiddle(*f, f->btnExit);
  w.form = nullptr;

  // A composite of this report and a second one of two pages, on the second report's last page.
  const QString file = dir.filePath(QStringLiteral("current.pdf"));
  Printer()->SetOutputFileName(file);
  TQelGrid other(nullptr);
  other.SetCols(2);
  other.SetRows(2);
  other.SetRowHeight(0, 900);
  other.SetRowHeight(1, 900);
  other.Cells(1, 0)->SetText(QStringLiteral("Second"));
  TQelPrint second(nullptr);
  second.SetQelGrid(&other);
  second.ShowProgress = false;
  TQelCompositePrint composite(nullptr);
  composite.ModalPreview = false;
  composite.AddReport(&w.print);
  composite.AddReport(&second);
  composite.ShowReport();
  TfrmQelPreview* c = nullptr;
  for (int i = 0; i < composite.ComponentCount() && !c; ++i) c = dynamic_cast<TfrmQelPreview*>(composite.Components(i));
  ASSERT_NE(c, nullptr);
  w.pause();
  ClickMiddle(*c, c->btnLast);
  EXPECT_EQ(c->lblPage->Caption(), QStringLiteral("页 5/5 "));
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    ClickMiddle(*d, d->RB2);
    ClickMiddle(*d, d->Button1);
  };
  ClickMiddle(*c, c->btnPrint);
  ModalFormService().Reset();
  EXPECT_EQ(MessageBoxService().Log().size(), 1u) << "no second box";
  ASSERT_EQ(testing::PdfInfo(file).Pages, 1);
  EXPECT_EQ(testing::PdfPageText(file, 1), QStringLiteral("Second"));
  ClickMiddle(*c, c->btnExit);
  second.SetQelGrid(nullptr);
  MessageBoxService().Reset();
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// The view-scale menu changes how large the page shows, not how the report prints: after "全页"
// the whole page fits the desk while the print-zoom box still holds the report's print zoom, and
// the pages stay as they were.
TEST(PreviewJourney, TheViewScaleMenuLeavesThePrintZoomBox) {
  Popups popups;
  PreviewWindow w(4);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  PickFromMenu(QStringLiteral("全页"), [&] { ClickMiddle(*f, f->btnZoom); });
  w.pause();
  EXPECT_TRUE(f->ScaleItem(2)->Checked());
  EXPECT_NEAR(f->PagePaint->PaperHeight, f->PagePaint->Height() - 20, 1);
  EXPECT_LT(f->Scale(), 1.0);
  EXPECT_EQ(f->ZoomBox->Text(), QStringLiteral("100%"));
  EXPECT_EQ(w.print.PrintZoom(), 100);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/4 "));
}

// What the page panel of a preview shows on the screen, once its page shows there (white in
// the middle of the page, where the desk is grey).
QImage PanelShown(TfrmQelPreview& Form) {
  QWidget* window = HostWidgetOf(Form.Handle());
  const QPoint at = window->mapFromGlobal(screen::PointOf(Form.PagePaint, {0, 0}));
  const QRect panel(at, QSize(Form.PagePaint->Width(), Form.PagePaint->Height()));
  const TRect page = Form.PagePaint->PageRect();
  const QPoint middle((page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2);
  QImage shown;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        JourneyWindow::settle();
        shown = window->grab(panel).toImage();
        return shown.pixel(middle) == qRgb(255, 255, 255);
      },
      2000))
      << "the page does not show";
  return shown;
}

// Pages turned by the toolbar's buttons, the button under the scroll bar, the wheel at the foot
// of a page the End key took there, and a number typed into the page box: each time the label
// and the page box name the page, and the panel shows what drawing that page afresh shows,
// whether it was drawn as it was turned to, kept from before, or drawn ahead during a pause.
TEST(PreviewJourney, EveryPageTurnedToShowsThatPage) {
  PreviewWindow w(5);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  // The person moves the mouse onto the page to look at it.
  screen::MoveTo(screen::MiddleOf(f->PagePaint));
  std::vector<std::pair<int, QImage>> seen;
  const auto shows = [&](int Page) {
    EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 %1/5 ").arg(Page));
    EXPECT_EQ(f->PageBox->Text(), QString::number(Page));
    seen.emplace_back(Page, PanelShown(*f));
  };
  shows(1);
  ClickMiddle(*f, f->btnNext);
  shows(2);
  ClickMiddle(*f, f->PgDown);
  shows(3);
  ClickMiddle(*f, f->btnPrior);
  shows(2);
  ClickMiddle(*f, f->btnLast);
  shows(5);
  ClickMiddle(*f, f->btnFirst);
  shows(1);
  // The magnifier off, the page takes the keys; at its foot the wheel turns on.
  ClickMiddle(*f, f->btnZoomFlag);
  ClickOnForm(*f, f->PagePaint, {200, 200});
  screen::Key(Qt::Key_End);
  ASSERT_EQ(f->VScrollBar->Position(), f->VScrollBar->Max());
  WheelOnForm(*f, f->PagePaint, {200, 200}, -120);
  shows(2);
  screen::Click(screen::MiddleOf(f->PageBox));
  screen::Key(Qt::Key_End);
  screen::Key(Qt::Key_Home, Qt::ShiftModifier);
  screen::Type(QStringLiteral("4"));
  screen::Key(Qt::Key_Return);
  w.pause();
  shows(4);
  EXPECT_NE(seen[0].second, seen[1].second) << "pages 1 and 2 differ";
  for (const auto& [page, image] : seen) {
    f->PagePaint->ForgetPages();
    f->SetPageNo(page);
    EXPECT_EQ(PanelShown(*f), image) << "page " << page;
  }
}

// The person keeps the preview open beside the grid: looks at the first two pages (the third is
// drawn ahead meanwhile), types new texts into the grid's first two rows and turns the pages
// again by clicks. Each page shows the grid as it is now, as drawing it afresh shows it.
TEST(PreviewJourney, PagesTurnedToAfterEditingTheGridShowItsNewTexts) {
  JourneyWindow w(1, 300, 200);
  TQelGrid& grid = w.grid();
  grid.SetCols(3);
  grid.SetRows(4);
  for (int r = 0; r < 4; ++r) grid.Cells(r, 0)->SetText(QStringLiteral("Row %1").arg(r + 1));
  // Every row starts a page.
  grid.OnGetPageBreak = [](TObject*, int, bool& Break) { Break = true; };
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.SetPageSize(DMPAPER_A4);
  TfrmQelPreview* f = ShowModeless(print);
  ASSERT_NE(f, nullptr);
  // The person restores the maximized preview and puts it beside the grid's window, tall enough
  // to show the middle of a page.
  HostWidgetOf(f->Handle())->showNormal();
  f->SetWindowState(wsNormal);
  f->SetBounds(w.window.frameGeometry().right() + 20, 0, 600, 800);
  // The person moves the mouse onto the page to look at it, then turns to page 2.
  screen::MoveTo(screen::MiddleOf(f->PagePaint));
  ASSERT_EQ(f->PageCount(), 4);
  const QImage first = PanelShown(*f);
  ClickMiddle(*f, f->btnNext);
  const QImage second = PanelShown(*f);
  // A moment later, the mouse still on the page, the next page is drawn ahead.
  screen::MoveTo(screen::PointOf(f->PagePaint, {100, 100}));
  ASSERT_TRUE(f->PagePaint->Keeps(3)) << "page 3 is drawn ahead";

  // A click on the first row's cell; Enter stores the text typed and goes down a row.
  const TRect cell = grid.GetCellRect(0, 0);
  screen::Click(screen::PointOf(&grid, {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2}));
  JourneyWindow::pause();
  for (int r = 0; r < 2; ++r) {
    screen::Type(QStringLiteral("Edited %1").arg(r + 1));
    screen::Key(Qt::Key_Return);
    JourneyWindow::pause();
  }
  ASSERT_EQ(grid.Cells(0, 0)->Text(), QStringLiteral("Edited 1"));
  ASSERT_EQ(grid.Cells(1, 0)->Text(), QStringLiteral("Edited 2"));

  std::vector<std::pair<int, QImage>> seen;
  ClickMiddle(*f, f->btnPrior);
  seen.emplace_back(1, PanelShown(*f));
  for (int page = 2; page <= 3; ++page) {
    ClickMiddle(*f, f->btnNext);
    seen.emplace_back(page, PanelShown(*f));
  }
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 3/4 "));
  EXPECT_FALSE(seen[0].second == first) << "page 1 shows the new text";
  EXPECT_FALSE(seen[1].second == second) << "page 2 shows the new text";
  for (const auto& [page, image] : seen) {
    f->PagePaint->ForgetPages();
    f->SetPageNo(page);
    EXPECT_TRUE(PanelShown(*f) == image) << "page " << page;
  }
  ClickMiddle(*f, f->btnExit);
  print.SetQelGrid(nullptr);
}

// A person paging fast: six clicks on the next-page button, a quarter of a second apart, turn six
// pages.
TEST(PreviewJourney, QuickClicksOnTheNextPageButtonEachTurnAPage) {
  PreviewWindow w(8);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  QWidget* window = HostWidgetOf(f->Handle());
  const QPoint next = screen::MiddleOf(f->btnNext);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen::WindowAt(next) == window->windowHandle(); }, 2000));
  for (int i = 0; i < 6; ++i) {
    screen::Click(next);
    VirtualClock::Advance(250);
    JourneyWindow::settle();
  }
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 7/8 "));
}

// The print-zoom box by mouse and keys: a zoom picked from its list closes the list and takes
// effect; a zoom typed and confirmed with Enter takes effect; Down Down Enter in the dropped list
// takes the zoom it shows. The box's list closes when the view-scale menu opens.
TEST(PreviewJourney, ThePrintZoomBoxByMouseAndKeys) {
  Popups popups;
  PreviewWindow w(4);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  TQelFlatComboBox* box = f->ZoomBox;
  const QPoint button = screen::PointOf(box, {box->Width() - 6, box->Height() / 2});
  const auto pick = [&](const QString& Item) {
    screen::Click(button);
    TComboListWindow* list = box->ListWindow();
    ASSERT_NE(list, nullptr) << "the list did not drop";
    const int index = box->Items()->IndexOf(Item);
    screen::Click(screen::PointOf(list, {20, 2 + (index - box->TopIndex()) * box->ItemHeight() + box->ItemHeight() / 2}));
  };
  const auto shows = [&](int Zoom) {
    const QString text = QString::number(Zoom) + QStringLiteral("%");
    EXPECT_EQ(box->Text(), text);
    EXPECT_EQ(box->EditPart()->Text(), text);
    EXPECT_EQ(w.print.PrintZoom(), Zoom);
    EXPECT_FALSE(box->DroppedDown());
  };

  pick(QStringLiteral("70%"));
  shows(70);
  EXPECT_EQ(box->ItemIndex(), box->Items()->IndexOf(QStringLiteral("70%")));

  // Typed over the shown zoom, then Enter.
  screen::Click(screen::MiddleOf(box));
  screen::Key(Qt::Key_End);
  screen::Key(Qt::Key_Home, Qt::ShiftModifier);
  screen::Type(QStringLiteral("150"));
  EXPECT_EQ(w.print.PrintZoom(), 70);  // nothing before Enter
  screen::Key(Qt::Key_Return);
  shows(150);

  // Down Down Enter in the dropped list: 150 % is followed by 100 % and 90 %.
  screen::Click(button);
  ASSERT_TRUE(box->DroppedDown());
  screen::Key(Qt::Key_Down);
  screen::Key(Qt::Key_Down);
  EXPECT_EQ(w.print.PrintZoom(), 150);
  screen::Key(Qt::Key_Return);
  shows(90);

  // The list and the view-scale menu never show together.
  screen::Click(button);
  ASSERT_TRUE(box->DroppedDown());
  bool droppedWithMenu = true;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QApplication::activePopupWidget()) droppedWithMenu = box->DroppedDown();
  });
  watch.start();
  PickFromMenu(QStringLiteral("全页"), [&] { screen::Click(screen::MiddleOf(f->btnZoom)); });
  watch.stop();
  EXPECT_FALSE(droppedWithMenu);
  EXPECT_FALSE(box->DroppedDown());
  shows(90);
}

// A thousand rows of 18 pixels typed down to a print zoom of 1 %: they fit one page, which the
// preview shows.
TEST(PreviewJourney, TheSmallestPrintZoomShowsTheGridOnOnePage) {
  MessageBoxService().Reset();
  PreviewWindow w(1000, 18);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/18 "));
  ClickMiddle(*f, f->ZoomBox);
  screen::Key(Qt::Key_End);
  screen::Key(Qt::Key_Home, Qt::ShiftModifier);
  screen::Type(QStringLiteral("1"));
  screen::Key(Qt::Key_Return);
  w.pause();
  EXPECT_EQ(w.print.PrintZoom(), 1);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/1 "));
  EXPECT_TRUE(MessageBoxService().Log().empty()) << "no error";
}

// Qt's page set-up dialog, worked by the person: the unit and the paper picked in their lists
// by mouse and keys, landscape clicked, the top and left margins typed over, OK clicked. The
// report takes the paper and margins, and the preview shows the wider page at once.
TEST(PreviewJourney, PageSetupWorkedByKeyboardAndMouse) {
  PreviewWindow w(2);
  TfrmQelPreview* f = w.form;
  ASSERT_NE(f, nullptr);
  CommonDialogService().Presenter = [](const TDialogRequest& Request) {
    return CommonDialogService().PrintPresenter(Request);
  };
  const auto pick = [](QComboBox* Box, const QString& Text) {
    QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, Box->rect().center());
    // From the top of the list, so that the first name that starts so is the one.
    QTest::keyClick(Box->view(), Qt::Key_Home);
    QTest::keyClicks(Box->view(), Text);
    QTest::keyClick(Box->view(), Qt::Key_Return);
  };
  const auto typeOver = [](QDoubleSpinBox* Box, const QString& Text) {
    QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2));
    QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Box, Text);
    QTest::keyClick(Box, Qt::Key_Tab);
  };
  bool worked = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || worked) return;
    worked = true;
    auto* unit = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* top = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
    auto* left = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (!unit || !paper || !landscape || !top || !left || !buttons) {
      ADD_FAILURE() << "the page set-up dialog lacks a control the person works";
      dialog->reject();
      return;
    }
    pick(unit, QStringLiteral("Millimeters"));
    pick(paper, QStringLiteral("A3"));
    QTest::mouseClick(landscape, Qt::LeftButton, Qt::NoModifier, QPoint(6, landscape->height() / 2));
    typeOver(top, QStringLiteral("20"));
    typeOver(left, QStringLiteral("15"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
  });
  const int wideBefore = f->PagePaint->PaperWidth;
  timer.start();
  ClickMiddle(*f, f->btnPageSetup);
  timer.stop();
  CommonDialogService().Reset();
  CommonDialogService().Presenter = nullptr;
  ASSERT_TRUE(worked) << "no page set-up dialog showed";
  EXPECT_EQ(w.print.PageSize(), DMPAPER_A3);
  EXPECT_EQ(w.print.Orientation(), poPrintLandscape);
  EXPECT_EQ(w.print.PageMargins().Top, 20);
  EXPECT_EQ(w.print.PageMargins().Left, 15);
  // A3 landscape: 420 mm across at 96 dpi, on page 1 of the new pagination.
  EXPECT_GT(f->PagePaint->PaperWidth, f->PagePaint->PaperHeight);
  EXPECT_NEAR(f->PagePaint->PaperWidth, 420 * 96 / 25.4, 2);
  EXPECT_GT(f->PagePaint->PaperWidth, wideBefore);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/%1 ").arg(f->PageCount()));
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// What a person's clicks wait for, timed, with a count of the ticks a timer of the application
// made meanwhile: a window whose timers tick is a window that runs.
struct TimedWait {
  TimedWait() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
    timer.start();
    Restart();
  }
  void Restart() {
    ticks = 0;
    clock.restart();
  }
  // Within seconds instead of minutes, the timers running all along.
  void ExpectAWindowThatRan() const {
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_GT(ticks, 10) << "the timers stood still for " << clock.elapsed() << " ms";
  }
  QTimer timer;
  QElapsedTimer clock;
  int ticks = 0;
};

// A print queue whose server stops answering, worked from the print dialog with the mouse: the
// printer's properties button, then the properties' OK, then the print dialog's OK each end
// within seconds with a message that the print server does not answer, and the printer keeps its
// settings; the windows run on while they wait.
TEST(PreviewJourney, APrintServerThatDoesNotAnswerIsToldWithinSeconds) {
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddDriverQueue(QStringLiteral("qeltest"))) GTEST_SKIP() << server.Reason().toStdString();
  TPrinterInfo queue;
  queue.Name = QStringLiteral("qeltest");
  queue.Kind = pkSystem;
  Printer()->SetPrinterList({queue});
  MessageBoxService().Reset();
  PreviewWindow w(1);
  ASSERT_NE(w.form, nullptr);
  TimedWait wait;
  bool propertiesShown = false;
  ModalFormService().Handler = [&](TCustomForm* Form) {
    if (auto* p = dynamic_cast<TfrmPrinterProperties*>(Form)) {
      propertiesShown = true;
      server.Freeze();
      ClickMiddle(*p, p->Button1);
      return;
    }
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    server.Freeze();
    wait.Restart();
    ClickMiddle(*d, d->PropButton);
    wait.ExpectAWindowThatRan();
    server.Thaw();
    wait.Restart();
    ClickMiddle(*d, d->PropButton);  // the properties show; the server stops before their OK
    wait.ExpectAWindowThatRan();
    ClickMiddle(*d, d->Button1);
    wait.Restart();
  };
  ClickMiddle(*w.form, w.form->btnPrint);
  wait.ExpectAWindowThatRan();
  ModalFormService().Reset();
  EXPECT_TRUE(propertiesShown);
  const QString silent = QStringLiteral("the print server %1 does not answer").arg(server.Socket());
  const QString asking = QStringLiteral("Cannot ask the printer qeltest for its settings: ") + silent;
  ASSERT_EQ(MessageBoxService().Log().size(), 3u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text.toStdString(), asking.toStdString());
  EXPECT_EQ(MessageBoxService().Log()[1].Text.toStdString(), asking.toStdString());
  EXPECT_TRUE(MessageBoxService().Log()[2].Text.startsWith(QStringLiteral("Cannot print on qeltest: ") + silent))
      << MessageBoxService().Log()[2].Text.toStdString();
  EXPECT_TRUE(Printer()->DeviceMode()->DriverOptions.empty());
  MessageBoxService().Reset();
  server.Thaw();
  ClickMiddle(*w.form, w.form->btnExit);
  w.form = nullptr;
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// Qt's page set-up dialog opens at once and takes its OK while the system's print server does not
// answer: it asks the server for nothing.
TEST(PreviewJourney, PageSetupOpensWhileThePrintServerDoesNotAnswer) {
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddDriverQueue(QStringLiteral("qeltest"))) GTEST_SKIP() << server.Reason().toStdString();
  PreviewWindow w(1);
  ASSERT_NE(w.form, nullptr);
  CommonDialogService().Presenter = [](const TDialogRequest& Request) {
    return CommonDialogService().PrintPresenter(Request);
  };
  bool shown = false;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    if (!buttons || shown) return;
    shown = true;
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
  });
  server.Freeze();
  TimedWait wait;
  answer.start();
  ClickMiddle(*w.form, w.form->btnPageSetup);
  answer.stop();
  EXPECT_LT(wait.clock.elapsed(), 15000);
  CommonDialogService().Reset();
  CommonDialogService().Presenter = nullptr;
  EXPECT_TRUE(shown) << "no page set-up dialog showed";
  server.Thaw();
}

}  // namespace
}  // namespace qel::journeys
