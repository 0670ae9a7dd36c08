// The print preview worked as a person would: captions and hints, the page on the desk, view
// scales and the print zoom, keys, wheel, drag and the magnifier, closing, reports freed under
// an open preview, printing and page set-up from it, and the preview against the printed page.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "graphics/QelFlatCombo.h"
#include "graphics/QelFlatEdit.h"
#include "grid/documents/QelChart.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printing/PrintDialogs.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Pdf.h"
#include "platform/windows/Menus.h"
#include "print/PrintSetting.h"
#include "print/PrnProgressForm.h"
#include "print/QelPreview.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

using testing::Driver;

// Carries no alpha byte, so a surface pixel must be masked with 0xFFFFFF before it is compared
// with this.
constexpr QRgb Grey = 0x808080;

// Walks the owner's components and gives the first preview form, or nullptr when there is none.
// Tests use it both to reach an open preview and to prove that a closed one has been freed.
TfrmQelPreview* PreviewOf(TComponent& Owner) {
  for (int i = 0; i < Owner.ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TfrmQelPreview*>(Owner.Components(i))) return form;
  return nullptr;
}

// Members are destroyed in reverse order: print_ goes before the grid_ it is linked to, and dir_
// goes last, so the folder outlives whatever may still write a PDF into it. The printer and the
// three dialog services are reached through global functions, so SetUp and TearDown both reset
// them to keep tests independent.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 96)});
    Printer()->SetOutputFileName(dir_.filePath(QStringLiteral("job.pdf")));
    ModalFormService().Reset();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
    MakePages(4);
    print_.SetQelGrid(&grid_);
    // Modeless, so ShowReport returns while the form is still open and Open() can hand it to the
    // test. A modal preview is already gone when ShowReport returns.
    print_.ModalPreview = false;
    print_.SetPageSize(DMPAPER_A4);
    print_.SetOrientation(poPrintPortrait);
  }
  void TearDown() override {
    ModalFormService().Reset();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
  }
  // A grid of Pages pages, one body row of 900 units each, with a text in every row.
  void MakePages(int Pages) {
    // One row of 900 fits on an A4 sheet, which is about 1122 pixels high at 96 dpi, but two
    // (1800) do not, so the row count is the page count at 100 %. A later call resets the heights
    // of the rows it covers.
    grid_.SetCols(3);
    grid_.SetRows(Pages);
    for (int r = 0; r < Pages; ++r) {
      grid_.SetRowHeight(r, 900);
      grid_.Cells(r, 0)->SetText(QStringLiteral("Row %1").arg(r + 1));
    }
    // Drops the pages worked out so far; they are worked out again when next asked for. Without it
    // a preview could go on with the pages of the former rows.
    print_.Init();
  }
  // Gives a form that belongs to print_, not to the caller. Once the preview is closed and the
  // driver has pumped messages, the pointer is dead. A report that cannot be paginated still gives
  // a form, one with no pages.
  TfrmQelPreview* Open() {
    print_.ShowReport();
    TfrmQelPreview* form = PreviewOf(print_);
    driver_.pump();
    return form;
  }
  void TypeZoom(TfrmQelPreview* Form, const QString& Text) {
    // Emptied first, because typing adds to what the box holds: the digits would otherwise join
    // the "100%" already there. The zoom is taken over by the Return key, not by the typing.
    Form->ZoomBox->SetText(QString());
    driver_.focus(Form->ZoomBox);
    driver_.type(Text);
    driver_.key(VK_RETURN);
  }

  QTemporaryDir dir_;
  Driver driver_;
  TQelGrid grid_{nullptr};
  TQelPrint print_{nullptr};
};

TEST_F(PreviewTest, CaptionsHintsAndThePageLabel) {
  TfrmQelPreview* f = Open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption(), QStringLiteral("打印预览"));
  EXPECT_EQ(f->WindowState(), wsMaximized);
  EXPECT_EQ(f->Font().Name(), QStringLiteral("宋体"));
  EXPECT_EQ(f->btnZoom->Caption(), QStringLiteral("缩放"));
  EXPECT_EQ(f->btnGo->Caption(), QStringLiteral("GO"));
  const std::pair<TControl*, const char16_t*> hints[] = {
      {f->btnZoom, u"缩放预览"},  {f->btnZoomFlag, u"放大镜"}, {f->btnPrint, u"打印"},
      {f->btnPageSetup, u"页面设置"}, {f->btnFirst, u"第一页"}, {f->btnPrior, u"上一页"},
      {f->btnNext, u"下一页"},    {f->btnLast, u"最后一页"}, {f->btnExit, u"退出"},
      {f->PgUp, u"上一页"},       {f->PgDown, u"下一页"},    {f->ZoomBox, u"打印缩放比例"}};
  for (const auto& [control, hint] : hints) EXPECT_EQ(control->Hint(), QString::fromUtf16(hint));
  EXPECT_EQ(f->ZoomBox->Items()->Count(), 11);
  EXPECT_EQ(f->ZoomBox->Text(), QStringLiteral("100%"));
  EXPECT_EQ(f->ScaleMenu->Items()->Items(5)->Caption(), QStringLiteral("页宽"));
  EXPECT_EQ(f->ScaleMenu->Items()->Items(6)->Caption(), QStringLiteral("全页"));
  // The caption ends in a space, which each comparison has to include.
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/4 "));
  EXPECT_EQ(f->PageBox->Text(), QStringLiteral("1"));
  // Page 1: back buttons off, forward on; the last page the other way round.
  EXPECT_FALSE(f->btnFirst->Enabled());
  EXPECT_FALSE(f->btnPrior->Enabled());
  EXPECT_TRUE(f->btnNext->Enabled());
  driver_.click(f->btnLast, 5, 5);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 4/4 "));
  EXPECT_TRUE(f->btnFirst->Enabled());
  EXPECT_FALSE(f->btnNext->Enabled());
  EXPECT_FALSE(f->btnLast->Enabled());
  // A page typed in the page box; a letter does not get in.
  f->PageBox->SetText(QString());
  driver_.focus(f->PageBox);
  driver_.type(QStringLiteral("2x"));
  EXPECT_EQ(f->PageBox->Text(), QStringLiteral("2"));
  // Return takes the typed number over: the preview goes from page 4 straight to page 2.
  driver_.key(VK_RETURN);
  EXPECT_EQ(f->PagePaint->PageNo(), 2);
}

TEST_F(PreviewTest, ANarrowPageSitsCentredOnTheDesk) {
  TfrmQelPreview* f = Open();
  // At 10 % an A4 sheet is about 79 pixels wide, far narrower than the desk, so there is nothing
  // to scroll sideways and the horizontal bar must be off.
  f->ApplyScale(f->ScaleItem(10));
  driver_.pump();
  const TRect page = f->PagePaint->PageRect();
  const int right = f->PagePaint->Width() - page.Right;
  EXPECT_GE(page.Left, 10);
  // One pixel of difference is allowed, since an odd remainder cannot be split evenly between the
  // two sides.
  EXPECT_LE(std::abs(page.Left - right), 1);
  EXPECT_FALSE(f->HScrollBar->Enabled());
  const QImage& surface = driver_.surface(f->PagePaint);
  // Five pixels left of the page is still desk, because Left is at least 10. The next sample, two
  // pixels inside the page, falls on blank paper in the margin.
  EXPECT_EQ(surface.pixel(page.Left - 5, page.Top + 5) & 0xFFFFFF, Grey);
  EXPECT_EQ(surface.pixel(page.Left + 2, page.Top + 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PreviewTest, PageWidthAndWholePage) {
  TfrmQelPreview* f = Open();
  // ScaleItem takes 1 for page width and 2 for the whole page; the other values passed in these
  // tests (10, 50, 100, 200) are percentages. Both fits leave 20 pixels of desk, 10 on each side.
  f->ApplyScale(f->ScaleItem(1));
  EXPECT_NEAR(f->PagePaint->PaperWidth, f->PagePaint->Width() - 20, 1);
  EXPECT_TRUE(f->ScaleItem(1)->Checked());
  f->ApplyScale(f->ScaleItem(2));
  EXPECT_NEAR(f->PagePaint->PaperHeight, f->PagePaint->Height() - 20, 1);
  EXPECT_FALSE(f->VScrollBar->Enabled());
  // The fit follows a resize.
  driver_.resize(f, f->Width() - 100, f->Height() - 100);
  EXPECT_NEAR(f->PagePaint->PaperHeight, f->PagePaint->Height() - 20, 1);
}

TEST_F(PreviewTest, TheZoomBoxRepaginates) {
  TfrmQelPreview* f = Open();
  f->SetPageNo(4);  // a page that the new zoom leaves out
  MakePages(8);
  for (int r = 0; r < 8; ++r) grid_.SetRowHeight(r, 500);
  print_.Init();
  TypeZoom(f, QStringLiteral("75"));
  EXPECT_EQ(f->ZoomBox->Text(), QStringLiteral("75%"));
  EXPECT_EQ(print_.PrintZoom(), 75);
  EXPECT_EQ(f->PageCount(), print_.GetPageCount());
  // The preview was on page 4 before the new zoom; the label has to start again at page 1 of the
  // new count.
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 1/%1 ").arg(f->PageCount()));
  // Whatever is no whole number from 1 to 1000 puts the current zoom back.
  for (const char* bad : {"0%", "-50%", "abc%", "0", "abc", "1001%"}) {
    TypeZoom(f, QString::fromLatin1(bad));
    EXPECT_EQ(f->ZoomBox->Text(), QStringLiteral("75%")) << bad;
    EXPECT_EQ(print_.PrintZoom(), 75) << bad;
  }
  // The per cent sign is optional: "75" was accepted above without one.
  TypeZoom(f, QStringLiteral("120%"));
  EXPECT_EQ(print_.PrintZoom(), 120);
}

// A page shown is drawn once: turning back to it shows the same drawing again, and a moment on
// a page draws the next one ahead. A new print zoom, view scale or report draws afresh, with the
// new page count in the page macros. A report that fills its grid record by record draws nothing
// ahead.
TEST_F(PreviewTest, PagesAreDrawnOnceAndTheNextAhead) {
  std::vector<int> drawn;
  std::vector<QString> footers;
  // Raised for each page drawn, in the preview as well as on the printer, so the list holds the
  // drawings in order. A page shown from its kept picture adds nothing.
  print_.OnBeforePrintPage = [&](TObject*, int Page, int) { drawn.push_back(Page); };
  print_.OnDrawTextBand = [&](TObject*, TBandType, TCanvas*, const WideString& Text, const TRect&, bool&) {
    footers.push_back(Text);
  };
  print_.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  TfrmQelPreview* f = Open();
  const std::uint64_t paginations = print_.Paginations();
  // A deep copy, because surface() follows the panel and would show the later page by the time of
  // the comparison.
  const QImage first = driver_.surface(f->PagePaint).copy();
  driver_.click(f->btnNext, 5, 5);
  driver_.click(f->btnPrior, 5, 5);
  // Opening drew page 1 and the first click page 2; the click back added nothing. No page was
  // drawn ahead either, as the driver's clock has not been advanced yet.
  EXPECT_EQ(drawn, (std::vector<int>{1, 2}));
  EXPECT_EQ(print_.Paginations(), paginations) << "drawing a page changes nothing that paginates it again";
  EXPECT_EQ(driver_.surface(f->PagePaint), first) << "page 1 as it was drawn";
  // Throws the kept drawings away, so that the repaint has to draw. This gives a reference picture
  // that does not depend on what was kept.
  f->PagePaint->ForgetPages();
  f->PagePaint->Repaint();
  EXPECT_EQ(driver_.surface(f->PagePaint), first) << "and as drawing it afresh shows it";

  // ForgetPages dropped page 2 along with page 1, so the next click has to draw page 2 again, and
  // that drawing is the single entry expected after 100 ms.
  drawn.clear();
  driver_.click(f->btnNext, 5, 5);
  EXPECT_FALSE(f->PagePaint->Keeps(3));
  driver_.advance(100);
  EXPECT_EQ(drawn, std::vector<int>{2}) << "nothing ahead while the person turns on";
  // Together with the 100 ms before, 600 ms have passed since the page was turned, which is enough
  // for the next page to be drawn ahead.
  driver_.advance(500);
  EXPECT_EQ(drawn, (std::vector<int>{2, 3})) << "page 3 ahead";
  EXPECT_TRUE(f->PagePaint->Keeps(3));
  driver_.click(f->btnNext, 5, 5);
  EXPECT_EQ(drawn, (std::vector<int>{2, 3}));
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 3/4 "));
  const QImage ahead = driver_.surface(f->PagePaint).copy();
  f->PagePaint->ForgetPages();
  f->PagePaint->Repaint();
  EXPECT_EQ(driver_.surface(f->PagePaint), ahead) << "page 3 drawn ahead as drawing it afresh shows it";

  // Four rows on a page at 25 %: one page, whose footer says so.
  drawn.clear();
  footers.clear();
  // At 25 % the four rows of 900 take 225 each, 900 in all, which fits on one page. With no second
  // page nothing is drawn ahead, so both lists hold a single entry.
  TypeZoom(f, QStringLiteral("25"));
  ASSERT_EQ(f->PageCount(), 1);
  EXPECT_EQ(drawn, std::vector<int>{1});
  EXPECT_EQ(footers, std::vector<QString>{QStringLiteral("1/1")});
  drawn.clear();
  f->ApplyScale(f->ScaleItem(50));
  EXPECT_EQ(drawn, std::vector<int>{1}) << "at the new view scale";

  // Record by record: the next page stays undrawn, the grid keeps the record shown.
  print_.OnGetRecordCount = [](TObject*, int& Count) { Count = 3; };
  int record = -1;
  print_.OnPrintRecord = [&](TObject*, int Index) { record = Index; };
  TypeZoom(f, QStringLiteral("100"));
  // Three records of four pages each.
  ASSERT_EQ(f->PageCount(), 12);
  drawn.clear();
  // Longer than the 600 ms after which page 3 was drawn ahead above. A page ahead can belong to
  // another record, and drawing it would have the handler refill the grid behind the page on show;
  // record must therefore still be 0.
  driver_.advance(1000);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(record, 0);
}

// The pages kept, and the page drawn ahead, are drawn from the grid and the report as they were:
// a change of either, made while the preview is open, shows on every page turned to next.
TEST_F(PreviewTest, PagesTurnedToShowTheGridAndTheReportAsTheyAreNow) {
  // The changes pile up on one grid and are never undone, so their order matters: moving "c1"
  // needs the case before it, which inserts it. Each change has to be visible on page 1, and those
  // that name rows 0 to 2 touch pages 1 to 3.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"cell texts", [&] {
         grid_.Cells(0, 0)->SetText(QStringLiteral("Edited 1"));
         grid_.Cells(1, 0)->SetText(QStringLiteral("Edited 2"));
       }},
      {"cell colours", [&] { for (int r : {0, 1, 2}) grid_.Cells(r, 1)->SetBackColor(clRed); }},
      {"merged cells", [&] { for (int r : {0, 1, 2}) grid_.MergeCells(r, 1, r, 2); }},
      {"row heights", [&] { for (int r : {0, 1, 2}) grid_.SetRowHeight(r, 700); }},
      {"a column width", [&] { grid_.SetColWidth(0, 150); }},
      {"a row inserted", [&] { grid_.InsertRow(0, 1, false); }},
      {"the line colour", [&] { grid_.SetLineColor(clBlue); }},
      {"a column's look", [&] { grid_.Columns(0)->SetBackColor(clYellow); }},
      {"an object placed", [&] { ASSERT_NE(grid_.InsertChart(QStringLiteral("c1"), 1, 2, false), nullptr); }},
      {"an object moved", [&] { grid_.SetChartPos(QStringLiteral("c1"), 40, 400); }},
      {"the report", [&] {
         print_.PageHeader().LeftText = QStringLiteral("Header");
         // This case alone calls Init itself. The changes to the grid come without it, so the
         // preview has to notice them on its own.
         print_.Init();
       }},
  };
  MakePages(6);
  TfrmQelPreview* f = Open();
  const QImage& surface = driver_.surface(f->PagePaint);
  // A person's click, and a moment before the next.
  const auto turn = [&](TSpeedButton* Button) {
    driver_.click(Button, 5, 5);
    // Long enough for the page after the one shown to be drawn ahead before the next click, so
    // outdated drawings would get a chance to appear.
    driver_.advance(600);
  };
  // Pages 1 to 3 as they show, turned to from the last page shown.
  const auto pages = [&] {
    std::vector<QImage> shown;
    // On the very first call page 1 is already shown and this button is disabled, so the click
    // only lets time pass. Later calls start from page 2 or 3.
    turn(f->btnFirst);
    shown.push_back(surface.copy());
    for (int i = 0; i < 2; ++i) {
      turn(f->btnNext);
      shown.push_back(surface.copy());
    }
    return shown;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Pages 1 and 2 kept, page 3 drawn ahead.
    const std::vector<QImage> before = pages();
    // Back from page 3 to page 2, so at the moment of the change page 2 is on show while pages 1
    // and 3 are held only as kept drawings.
    turn(f->btnPrior);
    ASSERT_TRUE(f->PagePaint->Keeps(3));
    c.change();
    const std::vector<QImage> turned = pages();
    EXPECT_FALSE(turned[0] == before[0]) << "the change shows on page 1";
    // With the kept drawings gone, the next round shows what the grid and the report look like
    // now. An outdated picture among the turned pages would differ from it.
    f->PagePaint->ForgetPages();
    const std::vector<QImage> fresh = pages();
    for (size_t i = 0; i < fresh.size(); ++i) EXPECT_TRUE(turned[i] == fresh[i]) << "page " << i + 1;
  }
}

TEST_F(PreviewTest, KeysScrollThePage) {
  TfrmQelPreview* f = Open();
  f->ApplyScale(f->ScaleItem(200));
  // The steps below are exact only if the bar has room for them; on a shorter range the 160 of
  // Page Down would be cut off at Max.
  ASSERT_GT(f->VScrollBar->Max(), 200) << "the page at 200 % is higher than the desk";
  driver_.focus(f->PagePaint);
  driver_.key(VK_NEXT);
  EXPECT_EQ(f->VScrollBar->Position(), 160);
  EXPECT_EQ(f->PagePaint->OffY(), 160);
  // An arrow key moves by 30: 160 - 30 = 130.
  driver_.key(VK_UP);
  EXPECT_EQ(f->VScrollBar->Position(), 130);
  driver_.key(VK_END);
  EXPECT_EQ(f->VScrollBar->Position(), f->VScrollBar->Max());
  driver_.key(VK_HOME);
  EXPECT_EQ(f->VScrollBar->Position(), 0);
}

// Both bars lie inside their panels, and each arrow button shows its arrow where the form
// shows the bar: dark pixels inside the button's face, clear of its raised edge.
TEST_F(PreviewTest, TheScrollBarsShowTheirArrows) {
  TfrmQelPreview* f = Open();
  // At 200 % the page is larger than the desk both ways, so both bars are enabled.
  f->ApplyScale(f->ScaleItem(200));
  driver_.pump();
  struct Bar {
    TScrollBar* bar;
    TPanel* panel;
  } bars[] = {{f->VScrollBar, f->RightPanel}, {f->HScrollBar, f->BottomPanel}};
  for (const Bar& b : bars) {
    const bool vertical = b.bar == f->VScrollBar;
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    ASSERT_TRUE(b.bar->Enabled());
    EXPECT_LE(b.bar->Left() + b.bar->Width(), b.panel->Width());
    EXPECT_LE(b.bar->Top() + b.bar->Height(), b.panel->Height());
    const QImage shown = driver_.screenshot(b.panel);
    // The arrow buttons are taken as squares as wide as the bar is thick, so the first starts at 0
    // and the second at length - thick.
    const int thick = vertical ? b.bar->Width() : b.bar->Height();
    const int length = vertical ? b.bar->Height() : b.bar->Width();
    for (int start : {0, length - thick}) {
      SCOPED_TRACE(start == 0 ? "first arrow" : "second arrow");
      int dark = 0;
      // Three pixels are left out on every side, so that the dark lines of the raised edge are not
      // counted as part of the arrow.
      for (int i = 3; i < thick - 3; ++i)
        for (int j = 3; j < thick - 3; ++j) {
          // i runs across the bar and j along it, so the two swap between x and y with the
          // direction. The screenshot is of the panel, hence the bar's own Left and Top are added.
          const int x = b.bar->Left() + (vertical ? i : start + j), y = b.bar->Top() + (vertical ? start + j : i);
          dark += qGray(shown.pixel(x, y)) < 100;
        }
      EXPECT_GE(dark, 6);
    }
  }
}

TEST_F(PreviewTest, TheWheelTurnsThePageAndLocksFor300Ms) {
  TfrmQelPreview* f = Open();
  TPagePaint* p = f->PagePaint;
  // One notch towards the user, which scrolls by 30 like an arrow key.
  driver_.wheel(p, 100, 100, -120);
  EXPECT_EQ(f->VScrollBar->Position(), 30);
  // From the end of the bar the next notch has no room to scroll, so it turns the page instead.
  f->VScrollBar->SetPosition(f->VScrollBar->Max());
  driver_.wheel(p, 100, 100, -120);
  EXPECT_EQ(p->PageNo(), 2);
  EXPECT_TRUE(f->WheelLock());
  // This notch comes while the lock holds and must be swallowed: page 2 stays at its top, where it
  // opened. Otherwise a wheel still spinning would run on into the new page.
  driver_.wheel(p, 100, 100, -120);
  EXPECT_EQ(f->VScrollBar->Position(), 0) << "locked";
  driver_.advance(300);
  EXPECT_FALSE(f->WheelLock());
  driver_.wheel(p, 100, 100, -120);
  EXPECT_EQ(f->VScrollBar->Position(), 30);
  // Up at the top goes back a page.
  f->VScrollBar->SetPosition(0);
  driver_.wheel(p, 100, 100, 120);
  EXPECT_EQ(p->PageNo(), 1);
}

TEST_F(PreviewTest, DraggingMovesThePageAndTheMagnifierSwitchesScale) {
  TfrmQelPreview* f = Open();
  TPagePaint* p = f->PagePaint;
  // 100 % is checked and the magnifier is on: the zoom-out cursor.
  EXPECT_EQ(p->Cursor(), crZoomOut);
  // With the magnifier on, a click switches between 100 % and the whole page, and the cursor tells
  // what the next click will do.
  driver_.click(p, 100, 100);
  EXPECT_EQ(p->Cursor(), crZoomIn);
  EXPECT_TRUE(f->ScaleItem(2)->Checked());
  driver_.click(p, 100, 100);
  EXPECT_EQ(p->Cursor(), crZoomOut);
  EXPECT_TRUE(f->ScaleItem(100)->Checked());
  // Switching the magnifier off is what makes the mouse drag the page instead of changing the
  // scale.
  driver_.click(f->btnZoomFlag, 5, 5);
  EXPECT_FALSE(f->btnZoomFlag->Down());
  EXPECT_EQ(p->Cursor(), crDefault);
  // The mouse goes up from y = 300 to 220 and takes the page along, so the bar moves from 0 to 80.
  driver_.drag(p, {TPoint(200, 300), TPoint(200, 250), TPoint(200, 220)});
  EXPECT_EQ(f->VScrollBar->Position(), 80);
  EXPECT_FALSE(p->Dragging);
}

TEST_F(PreviewTest, ClosingStopsTheReportAndRestoresTheZoom) {
  int finished = 0;
  print_.OnPrintFinish = [&](TObject*) { ++finished; };
  TfrmQelPreview* f = Open();
  TypeZoom(f, QStringLiteral("50"));
  EXPECT_EQ(grid_.Zoom(), 50);
  // The click marks the report as terminated at once, but the form is freed only when messages are
  // pumped. f must not be used after that.
  driver_.click(f->btnExit, 5, 5);
  EXPECT_TRUE(print_.Terminated);
  driver_.pump();
  EXPECT_EQ(PreviewOf(print_), nullptr) << "a closed modeless preview is freed";
  EXPECT_EQ(finished, 1) << "also when nothing printed";
  // The zoom from before the preview comes back, not the 50 typed into it, and the grid's own zoom
  // follows.
  EXPECT_EQ(print_.PrintZoom(), 100);
  EXPECT_EQ(grid_.Zoom(), 100);
}

TEST_F(PreviewTest, AModalPreviewRunsItsOwnLoop) {
  print_.ModalPreview = true;
  QString label;
  // Called from inside ShowReport in place of a user. The label has to be read here, since the
  // form is gone when ShowReport returns; if the handler never ran, label would stay empty and the
  // check below would fail.
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* f = dynamic_cast<TfrmQelPreview*>(Form);
    ASSERT_NE(f, nullptr);
    label = f->lblPage->Caption();
    driver_.click(f->btnExit, 5, 5);
  };
  print_.ShowReport();
  EXPECT_EQ(label, QStringLiteral("页 1/4 "));
  EXPECT_EQ(PreviewOf(print_), nullptr);
}

TEST_F(PreviewTest, AReportFreedUnderAnOpenPreviewClosesIt) {
  auto report = std::make_unique<TQelPrint>(nullptr);
  report->SetQelGrid(&grid_);
  TQelCompositePrint composite(nullptr);
  composite.ModalPreview = false;
  composite.AddReport(&print_);
  composite.AddReport(report.get());
  composite.ShowReport();
  TfrmQelPreview* f = PreviewOf(composite);
  ASSERT_NE(f, nullptr);
  // Both reports print the same grid of four pages, so the composite has 4 + 4.
  EXPECT_EQ(f->PageCount(), 8);
  // The preview still shows pages of this report, so it has to hide within this call; the form
  // itself is freed at the next pump.
  report.reset();
  EXPECT_FALSE(f->Visible());
  driver_.pump();
  EXPECT_EQ(PreviewOf(composite), nullptr);
  // A report's own modeless preview goes with the report.
  auto own = std::make_unique<TQelPrint>(nullptr);
  own->SetQelGrid(&grid_);
  own->ModalPreview = false;
  int finished = 0;
  own->OnPrintFinish = [&](TObject*) { ++finished; };
  own->ShowReport();
  ASSERT_NE(PreviewOf(*own), nullptr);
  // An ordinary close raises OnPrintFinish even when nothing was printed. Here the report is being
  // destroyed, so its handler must not be called.
  own.reset();
  driver_.pump();
  EXPECT_EQ(finished, 0) << "nothing touches a report being freed";
}

TEST_F(PreviewTest, TheCompositePagesThroughEveryReport) {
  TQelGrid other(nullptr);
  other.SetCols(2);
  other.SetRows(1);
  TQelPrint second(nullptr);
  second.SetQelGrid(&other);
  TQelCompositePrint composite(nullptr);
  composite.ModalPreview = false;
  composite.AddReport(&print_);
  composite.AddReport(&second);
  composite.ShowReport();
  TfrmQelPreview* f = PreviewOf(composite);
  ASSERT_NE(f, nullptr);
  // Four pages of the first report and one of the second. GetPrint turns a page number of the
  // composite into the report it belongs to: page 4 is the first report's last, page 5 the
  // second's only one.
  EXPECT_EQ(f->PageCount(), 5);
  driver_.click(f->btnLast, 5, 5);
  EXPECT_EQ(f->GetPrint(5), &second);
  EXPECT_EQ(f->lblPage->Caption(), QStringLiteral("页 5/5 "));
  EXPECT_EQ(f->GetPrint(4), &print_);
}

TEST_F(PreviewTest, TheCurrentPageOfACompositePrintsItsReportsPage) {
  print_.ShowProgress = false;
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
  composite.ShowProgress = false;
  composite.AddReport(&print_);
  composite.AddReport(&second);
  composite.ShowReport();
  TfrmQelPreview* f = PreviewOf(composite);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->PageCount(), 6);
  f->SetPageNo(6);  // the second report's page 2
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    // Selects the current page, and Button1 confirms. Page 6 of the composite must become page 2
    // of the second report (6 - 4); only that page holds the text "Second".
    driver_.click(d->RB2, 5, 5);
    driver_.click(d->Button1, 5, 5);
  };
  driver_.click(f->btnPrint, 5, 5);
  // An empty log means that the print did not fail, which is checked before the file is opened.
  EXPECT_TRUE(MessageBoxService().Log().empty());
  const QString file = Printer()->LastFileName();
  ASSERT_FALSE(file.isEmpty());
  ASSERT_EQ(testing::PdfInfo(file).Pages, 1);
  EXPECT_EQ(testing::PdfPageText(file, 1), QStringLiteral("Second"));
}

TEST_F(PreviewTest, AFailedPrintSaysWhyInAMessageBox) {
  TfrmQelPreview* f = Open();
  const struct {
    QString range, file, said;
  } cases[] = {
      {QStringLiteral("2-x"), dir_.filePath(QStringLiteral("job.pdf")), QStringLiteral("'x'")},
      {QString(), dir_.filePath(QStringLiteral("missing/job.pdf")), dir_.filePath(QStringLiteral("missing/job.pdf"))},
  };
  for (const auto& c : cases) {
    print_.ShowProgress = !c.range.isEmpty();  // in the progress window and without it
    Printer()->SetOutputFileName(c.file);
    MessageBoxService().Reset();
    ModalFormService().Handler = [&](TCustomForm* Form) {
      auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
      // The handler serves each modal form. When the cast fails the form is the progress window,
      // and pumping messages lets its job run to the failure.
      if (!d) {  // the progress window runs its job
        driver_.pump();
        return;
      }
      driver_.focus(d->E2);
      driver_.type(c.range);
      if (c.range.isEmpty()) driver_.click(d->RB1, 5, 5);
      driver_.click(d->Button1, 5, 5);
    };
    driver_.click(f->btnPrint, 5, 5);
    // Exactly one box, so a failure is not reported both by the progress window and by the
    // preview.
    ASSERT_EQ(MessageBoxService().Log().size(), 1u) << c.range.toStdString();
    const TMessageBoxRecord& box = MessageBoxService().Log().back();
    EXPECT_TRUE(box.Text.contains(c.said)) << box.Text.toStdString();
    EXPECT_EQ(box.Text, print_.LastError());
    // The mask picks the icon bits out of the flags, which also hold the buttons.
    EXPECT_EQ(box.Flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_FALSE(Printer()->Printing());
  }
}

TEST_F(PreviewTest, AFinishHandlerThatRaisesEndsInAMessageBox) {
  print_.OnPrintFinish = [](TObject*) { throw EQelError(QStringLiteral("finish failed")); };
  TfrmQelPreview* f = Open();
  // The handler raises while the preview closes. The exception has to end in a message box, and
  // the form must be freed all the same.
  driver_.click(f->btnExit, 5, 5);
  driver_.pump();
  EXPECT_EQ(PreviewOf(print_), nullptr);
  ASSERT_FALSE(MessageBoxService().Log().empty());
  EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("finish failed"));
  // A report freed with its preview open hears nothing: no handler runs while it goes.
  auto own = std::make_unique<TQelPrint>(nullptr);
  own->SetQelGrid(&grid_);
  own->ModalPreview = false;
  own->OnPrintFinish = [](TObject*) { throw EQelError(QStringLiteral("from a destructor")); };
  own->ShowReport();
  // An exception that left the destructor would end the program. The last box must still be the
  // earlier "finish failed", which shows that the handler was not called.
  own.reset();
  driver_.pump();
  EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("finish failed"));
}

TEST_F(PreviewTest, APaginationErrorShowsItsTextAndAnEmptyDesk) {
  // Two title rows of 900 make 1800, more than the page holds, so pagination raises an error that
  // names the property.
  print_.TitleRows = 2;  // higher than the page
  TfrmQelPreview* f = Open();
  ASSERT_FALSE(MessageBoxService().Log().empty());
  EXPECT_TRUE(MessageBoxService().Log().back().Text.contains(QStringLiteral("TitleRows")));
  EXPECT_EQ(f->PageCount(), 0);
  EXPECT_TRUE(f->lblPage->Caption().isEmpty());
  const QImage& surface = driver_.surface(f->PagePaint);
  EXPECT_EQ(surface.pixel(surface.width() / 2, surface.height() / 2) & 0xFFFFFF, Grey);
  // The zoom stays usable: a smaller zoom makes the title rows fit.
  print_.TitleRows = 1;
  // At 50 % the title row and a body row take 450 each, 900 together, and fit on one page.
  TypeZoom(f, QStringLiteral("50"));
  EXPECT_EQ(f->PageCount(), print_.GetPageCount());
  EXPECT_GT(f->PageCount(), 0);
}

TEST_F(PreviewTest, PrintingFromThePreviewTakesTheDialogsValues) {
  print_.ShowProgress = false;
  std::vector<int> printed;
  // Pages printed, not those the preview paints.
  print_.OnBeforePrintPage = [&](TObject*, int Page, int) {
    // The preview raises the same event while it paints, so only calls made during a print job
    // count.
    if (print_.Printing) printed.push_back(Page);
  };
  TfrmQelPreview* f = Open();
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    ASSERT_NE(d, nullptr);
    d->UpDown1->SetPosition(2);
    driver_.click(d->CollateCB, 5, 5);
    driver_.focus(d->E2);
    driver_.type(QStringLiteral("2-3"));
    d->CB2->SetItemIndex(2);
    driver_.click(d->Button1, 5, 5);
  };
  driver_.click(f->btnPrint, 5, 5);
  // Of pages 2 and 3 the even filter leaves page 2, and two copies print it twice.
  EXPECT_EQ(printed, (std::vector<int>{2, 2})) << "even pages of 2-3, two copies, not collated";
  EXPECT_EQ(print_.Copies, 2);
  EXPECT_FALSE(print_.Collate);
  EXPECT_EQ(print_.PageRange, QStringLiteral("2-3"));
  EXPECT_EQ(print_.PrintPages, pgEven);
  EXPECT_EQ(print_.ScaleX, f->Scale());
  // "Current page" prints the page shown.
  printed.clear();
  f->SetPageNo(3);
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* d = dynamic_cast<TfrmPrintSetting*>(Form);
    driver_.click(d->RB2, 5, 5);
    // One copy, and no longer the even pages only: page 3 is odd and that filter would leave it
    // out.
    d->UpDown1->SetPosition(1);
    d->CB2->SetItemIndex(0);
    driver_.click(d->Button1, 5, 5);
  };
  driver_.click(f->btnPrint, 5, 5);
  EXPECT_EQ(printed, std::vector<int>{3});
  // Without a printer nothing opens.
  Printer()->SetPrinterList({});
  // Noted beforehand to show that neither click opens a dialog; each one brings a message box
  // instead.
  const size_t forms = ModalFormService().Log().size();
  driver_.click(f->btnPrint, 5, 5);
  driver_.click(f->btnPageSetup, 5, 5);
  ASSERT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("目前没有安装打印机"));
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(MessageBoxService().Log()[0].Flags & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(ModalFormService().Log().size(), forms);
}

TEST_F(PreviewTest, PageSetupReachesTheReport) {
  TfrmQelPreview* f = Open();
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Printer = CurrentPrinterChoice();
  answer.Printer.PaperSize = DMPAPER_A3;
  // Paper sizes are in tenths of a millimetre (2970 is 297 mm), while the margins below are in
  // hundredths (2000 is 20 mm).
  answer.Printer.PaperWidth = 2970;
  answer.Printer.PaperLength = 4200;
  answer.Printer.Orientation = DMORIENT_LANDSCAPE;
  answer.Printer.Margins = TRect(2000, 2000, 2000, 2000);
  CommonDialogService().ScriptAnswers({answer});
  driver_.click(f->btnPageSetup, 5, 5);
  // Holds what the dialog was opened with, not what it answered: margins of 1500 are the report's
  // 15 mm. The reference points into the log, so it is read before the next dialog adds an entry.
  const TDialogRequest& request = CommonDialogService().Log().back().Request;
  EXPECT_EQ(request.Kind, cdkPageSetup);
  EXPECT_EQ(request.Flags, PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
  EXPECT_EQ(request.Printer.Margins, TRect(1500, 1500, 1500, 1500));
  EXPECT_EQ(print_.PageSize(), DMPAPER_A3);
  EXPECT_EQ(print_.Orientation(), poPrintLandscape);
  EXPECT_EQ(print_.PageMargins().Left, 20);
  EXPECT_EQ(print_.PageMargins().Bottom, 20);
  EXPECT_EQ(Printer()->DeviceMode()->dmPaperSize, DMPAPER_A3);
  // A landscape A3 page is wider than high on the desk.
  EXPECT_GT(f->PagePaint->PaperWidth, f->PagePaint->PaperHeight);
  // Cancelled: nothing changes.
  driver_.click(f->btnPageSetup, 5, 5);
  EXPECT_EQ(print_.PageMargins().Left, 20);
}

// The preview at 100 % shows what the printer prints: the page the panel paints against the
// printed PDF page rendered at the screen's resolution.
TEST_F(PreviewTest, ThePreviewEqualsThePrintedPage) {
  print_.ShowProgress = false;
  print_.PageHeader().Text = QStringLiteral("Header");
  print_.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  TfrmQelPreview* f = Open();
  print_.PageRange = QStringLiteral("1");
  // Prints directly and not through the dialog, so that only page 1 goes into the file.
  print_.PrintReport();
  const QImage printed = testing::PdfPageImage(dir_.filePath(QStringLiteral("job.pdf")), 1, 96);
  f->SetPageNo(1);
  f->PagePaint->Repaint();
  driver_.pump();
  const QImage& surface = driver_.surface(f->PagePaint);
  const TRect page = f->PagePaint->PageRect();
  ASSERT_NEAR(printed.width(), page.Width(), 1);
  int differing = 0, total = 0;
  // Covers only the part of the page visible on the desk, which may be lower than the page, and
  // stays two pixels inside to leave out the page's edge.
  for (int y = 2; y < std::min(page.Height(), surface.height() - page.Top) - 2; ++y)
    for (int x = 2; x < std::min(page.Width(), printed.width()) - 2; ++x) {
      ++total;
      const QRgb a = surface.pixel(page.Left + x, page.Top + y) & 0xFFFFFF, b = printed.pixel(x, y) & 0xFFFFFF;
      // Each grey value is reduced to dark (0) or light (1), split at 128, so slight differences
      // in smoothed edges do not count: 200 against 255 is equal, 120 against 130 is not.
      differing += qGray(a) / 128 != qGray(b) / 128;
    }
  // Makes sure that enough of the page was compared; with a tiny overlap the share below would
  // mean little.
  ASSERT_GT(total, 100000);
  // Counts in thousandths, rounded down, so less than 0.5 % may differ: of 500000 pixels 2499 pass
  // and 2500 fail. An A4 page at 96 dpi has about 890000 pixels, so the product stays within an
  // int.
  EXPECT_LT(differing * 1000 / total, 5) << differing << " of " << total << " pixels differ";
}

}  // namespace
}  // namespace qel
