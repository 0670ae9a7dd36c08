// The progress window that runs a job inside its modal loop (page labels, Cancel, one job at a
// time) and the composite print of several reports (documents by paper, page mapping, failing
// and cancelled jobs). Modal windows are answered through the modal-form service.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "grid/view/QelGrids.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Pdf.h"
#include "print/PrnProgressForm.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

using testing::Driver;
using testing::PdfInfo;
using testing::PdfPageText;

// Adds each comparison as 0 or 1 over the whole job log, so a test that expects exactly one
// pjBeginDoc relies on the log being empty when it starts.
int Count(TPrintJobEvent Event) {
  int count = 0;
  for (const TPrintJobRecord& record : Printer()->JobLog()) count += record.Event == Event;
  return count;
}

// A report of Pages pages (one 900-unit row each) on its own grid.
struct Report {
  // Two rows of 900 do not fit on one A4 portrait sheet, so the row count is also the page count:
  // Report(3) prints three pages. The tests take their page arithmetic from this.
  explicit Report(int Pages) {
    grid.SetCols(2);
    grid.SetRows(Pages);
    for (int r = 0; r < Pages; ++r) grid.SetRowHeight(r, 900);
    print.SetQelGrid(&grid);
    print.SetPageSize(DMPAPER_A4);
    print.SetOrientation(poPrintPortrait);
    print.SetPaperBin(0);
  }
  // The grid is declared before the print that points to it, so it is built first and destroyed
  // last. Swapping the two would leave the print with a dangling grid while it is torn down.
  TQelGrid grid{nullptr};
  TQelPrint print{nullptr};
};

// The printer and the modal-form service outlive a single test, so SetUp gives them a known state
// and TearDown puts it back. The reset in TearDown also drops a handler that still refers to this
// fixture.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 96)});
    Printer()->SetOutputFileName(file_);
    ModalFormService().Reset();
  }
  void TearDown() override {
    ModalFormService().Reset();
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
  }
  // Answers the progress window by letting its modal loop run.
  void RunProgress(std::function<void(TfrmPrnProgress*)> Before = {}) {
    // Before is copied into the handler because the handler runs later, when the job opens its
    // window. It is called ahead of pump(), so it sees the window while no page has been printed
    // yet; pump() then serves the queue and the job runs in it.
    ModalFormService().Handler = [this, Before](TCustomForm* Form) {
      auto* progress = dynamic_cast<TfrmPrnProgress*>(Form);
      ASSERT_NE(progress, nullptr);
      if (Before) Before(progress);
      driver_.pump();
    };
  }
  // Reads the newest entry of the modal log, so a window must have been shown before this is
  // called; back() on an empty log is undefined.
  int LastResult() const { return ModalFormService().Log().back().Result; }

  QTemporaryDir dir_;
  // Its initializer uses dir_, so it has to stay declared after dir_.
  QString file_ = dir_.filePath(QStringLiteral("job.pdf"));
  Driver driver_;
};

TEST_F(ProgressTest, TheJobRunsInsideTheWindowAndCountsThePages) {
  Report r(3);
  std::vector<QString> labels;
  QString caption, firstLabel;
  RunProgress([&](TfrmPrnProgress* Progress) {
    caption = Progress->Caption();
    EXPECT_EQ(Progress->FormStyle(), fsStayOnTop);
    firstLabel = Progress->lblProgress->Caption();
    EXPECT_EQ(PrnProgress(), Progress);
  });
  // PrnProgress() can be dereferenced here because the pages are printed while the window is open.
  // The label is read after each page, which gives 1/3, 2/3 and 3/3.
  r.print.OnAfterPrintPage = [&](TObject*, int, int) { labels.push_back(PrnProgress()->lblProgress->Caption()); };
  r.print.PrintReport();
  EXPECT_EQ(caption, QStringLiteral("正在准备报表"));
  // Taken before the job ran, so the label is still blank, unlike that of a form constructed
  // directly, as in the next test.
  EXPECT_TRUE(firstLabel.isEmpty());
  EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("正在打印报表： 1/3"), QStringLiteral("正在打印报表： 2/3"),
                                          QStringLiteral("正在打印报表： 3/3")}));
  EXPECT_EQ(LastResult(), mrOk);
  EXPECT_EQ(PrnProgress(), nullptr) << "the window is gone after the job";
  EXPECT_EQ(r.print.ComponentCount(), 0);
  EXPECT_EQ(testing::PdfInfo(file_).Pages, 3);
  EXPECT_FALSE(r.print.Printing);
  EXPECT_FALSE(r.print.Terminated);
}

TEST_F(ProgressTest, TheSamePositionTwiceDoesNotRewriteTheLabel) {
  TfrmPrnProgress form(nullptr);
  EXPECT_EQ(form.lblProgress->Caption(), QStringLiteral("正在收集数据"));
  EXPECT_EQ(form.btnCancel->Caption(), QStringLiteral("取消"));
  form.SetPosition(2);
  // No job has given this form a page total, so the part after the slash is 0.
  EXPECT_EQ(form.lblProgress->Caption(), QStringLiteral("正在打印报表： 2/0"));
  // A marker text: if the second SetPosition(2) wrote the label again, the x would be replaced.
  form.lblProgress->SetCaption(QStringLiteral("x"));
  form.SetPosition(2);
  EXPECT_EQ(form.lblProgress->Caption(), QStringLiteral("x"));
}

TEST_F(ProgressTest, CancelStopsTheJobAndLeavesNoFile) {
  Report r(3);
  std::vector<int> printed;
  bool terminatedAtFinish = false;
  RunProgress([&](TfrmPrnProgress* Progress) {
    // The page handler is installed from inside the window callback because it needs the window's
    // Cancel button. Progress is captured by value: the parameter is gone once the callback
    // returns, while the pages are printed afterwards in pump().
    r.print.OnAfterPrintPage = [&, Progress](TObject*, int Page, int) {
      printed.push_back(Page);
      if (Page == 1) driver_.click(Progress->btnCancel, 5, 5);
    };
  });
  // Terminated has to be sampled in OnPrintFinish, since it is already false again when
  // PrintReport returns.
  r.print.OnPrintFinish = [&](TObject*) { terminatedAtFinish = r.print.Terminated; };
  r.print.PrintReport();
  EXPECT_EQ(printed, std::vector<int>{1});
  EXPECT_TRUE(terminatedAtFinish);
  EXPECT_EQ(LastResult(), mrCancel);
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_FALSE(QFile::exists(file_));
  EXPECT_FALSE(r.print.Terminated) << "cleared when the job ends";
}

TEST_F(ProgressTest, AWindowClosedBeforeItsJobRanLeavesNoDocument) {
  Report r(2);
  r.print.PrintReport();  // nobody answers: the window closes at once
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_FALSE(QFile::exists(file_));
}

TEST_F(ProgressTest, APaginationErrorAbortsBeforeTheWindowOpens) {
  Report r(2);
  r.print.TitleRows = 2;  // higher than the page
  EXPECT_THROW(r.print.PrintReport(), EQelError);
  EXPECT_FALSE(r.print.Printing);
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_TRUE(ModalFormService().Log().empty());
}

TEST_F(ProgressTest, OneJobAtATime) {
  Report a(2), b(1);
  TQelCompositePrint composite(nullptr);
  composite.AddReport(&b.print);
  bool refused = false, compositeRefused = false;
  // Both attempts are made while a's window is open and its pages are still to come. The
  // exceptions are caught inside the callback so that a's own job can go on to its end.
  RunProgress([&](TfrmPrnProgress* Progress) {
    try {
      b.print.PrintReport();
    } catch (const EPrinter&) {
      refused = true;
    }
    try {
      composite.PrintReport();
    } catch (const EPrinter&) {
      compositeRefused = true;
    }
    EXPECT_EQ(PrnProgress(), Progress) << "no second window took the reference";
  });
  a.print.PrintReport();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(compositeRefused);
  EXPECT_EQ(Count(pjBeginDoc), 1);
  // a has two pages and b has one, so a count of 2 also shows that the file holds a's job.
  EXPECT_EQ(testing::PdfInfo(file_).Pages, 2);
}

TEST_F(ProgressTest, AsyncPrintRunsOnceTheQueueIsServed) {
  Report r(1);
  // Without the window the job needs no modal handler, and serving the queue is enough to run it.
  r.print.ShowProgress = false;
  r.print.AsyncPrintReport();
  EXPECT_EQ(Count(pjBeginDoc), 0);
  driver_.pump();
  EXPECT_EQ(Count(pjEndDoc), 1);
  r.print.PrintPdf(dir_.filePath(QStringLiteral("ignored.pdf")));
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("ignored.pdf"))));
}

// ---- composite ----

class CompositeTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // Jobs run directly inside PrintReport unless a test turns the window on again, so most tests
    // here need no RunProgress.
    composite_.ShowProgress = false;
  }
  // The reports are locals of the tests and die before this member does, so the list must drop a
  // report that is destroyed; AFreedReportLeavesTheList covers that.
  TQelCompositePrint composite_{nullptr};
};

TEST_F(CompositeTest, ReportsOfOnePaperShareOneDocument) {
  Report a(3), b(3), c(4);
  for (Report* r : {&a, &b, &c}) composite_.AddReport(&r->print);
  // Adding b again returns its existing zero-based index, 1, and the count below stays at 3 + 3 +
  // 4 = 10.
  EXPECT_EQ(composite_.AddReport(&b.print), 1) << "a report is listed once";
  c.print.PageFooter().MiddleText = QStringLiteral("P[PAGE#]");
  EXPECT_EQ(composite_.GetPageCount(), 10);
  int page = 0;
  // Sheet 7 lies behind the three pages of a and the three of b: 7 - 3 - 3 = 1, the first page of
  // c. Sheet 11 is past the end and maps to no report.
  EXPECT_EQ(composite_.GetQelPrints(7, &page), &c.print);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(composite_.GetQelPrints(11), nullptr);
  composite_.PrintReport();
  EXPECT_EQ(Count(pjBeginDoc), 1);
  EXPECT_EQ(testing::PdfInfo(file_).Pages, 10);
  // PAGE# counts within the report: sheet 7 of the document shows P1, not P7.
  EXPECT_TRUE(PdfPageText(file_, 7).contains(QStringLiteral("P1")));
  EXPECT_EQ(composite_.CurrentReport(), nullptr);
}

TEST_F(CompositeTest, EachChangeOfPaperStartsADocument) {
  Report a(1), b(1), c(1);
  b.print.SetPageSize(DMPAPER_A3);
  for (Report* r : {&a, &b, &c}) composite_.AddReport(&r->print);
  composite_.PrintReport();
  // The third report goes back to A4: compared with the open A3 document, it needs its own.
  EXPECT_EQ(Count(pjBeginDoc), 3);
  EXPECT_EQ(Count(pjEndDoc), 3);
  // The later documents of one job are written beside job.pdf with a running number, so the A3
  // report is in job-2.pdf and the second A4 one in job-3.pdf.
  const QSizeF a3 = testing::PdfInfo(dir_.filePath(QStringLiteral("job-2.pdf"))).PageSize;
  const QSizeF a4 = testing::PdfInfo(dir_.filePath(QStringLiteral("job-3.pdf"))).PageSize;
  // Sizes are in points of 1/72 inch: 420 mm / 25.4 * 72 = 1190.55 for A3, and 297 mm gives 841.89
  // for A4.
  EXPECT_NEAR(a3.height(), 1190.55, 1.0);
  EXPECT_NEAR(a4.height(), 841.89, 1.0);
}

TEST_F(CompositeTest, AnEmptyListPrintsNothing) {
  composite_.PrintReport();
  composite_.ShowProgress = true;
  composite_.PrintReport();
  EXPECT_TRUE(Printer()->JobLog().empty());
  EXPECT_TRUE(ModalFormService().Log().empty());
}

TEST_F(CompositeTest, AFailingReportAbortsTheJob) {
  Report a(1), b(2), c(1);
  // Two title rows of 900 are higher than the page, so b fails, after a in the list and before c.
  b.print.TitleRows = 2;
  bool thirdPrinted = false;
  c.print.OnBeforePrintPage = [&](TObject*, int, int) { thirdPrinted = true; };
  for (Report* r : {&a, &b, &c}) composite_.AddReport(&r->print);
  // A plain try block instead of EXPECT_THROW, because the message is compared as well: the
  // composite raises EPrinter carrying the failing report's own LastError.
  try {
    composite_.PrintReport();
    ADD_FAILURE() << "a failed job returned normally";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), b.print.LastError());
    EXPECT_TRUE(e.Message().contains(QStringLiteral("TitleRows")));
  }
  EXPECT_FALSE(thirdPrinted);
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_FALSE(QFile::exists(file_));
  EXPECT_FALSE(composite_.Terminated());
}

TEST_F(CompositeTest, CancelReachesTheReportBeingPrinted) {
  Report a(2), b(2), c(1);
  bool thirdPrinted = false;
  c.print.OnBeforePrintPage = [&](TObject*, int, int) { thirdPrinted = true; };
  for (Report* r : {&a, &b, &c}) composite_.AddReport(&r->print);
  composite_.ShowProgress = true;
  bool secondTerminated = false;
  RunProgress([&](TfrmPrnProgress* Progress) {
    EXPECT_EQ(Progress->CompositeReport(), &composite_);
    b.print.OnAfterPrintPage = [&, Progress](TObject*, int, int) {
      driver_.click(Progress->btnCancel, 5, 5);
      // Read straight after the click, while b is still printing; the flag is cleared when a job
      // ends.
      secondTerminated = b.print.Terminated;
    };
  });
  composite_.PrintReport();
  EXPECT_TRUE(secondTerminated);
  EXPECT_FALSE(thirdPrinted);
  EXPECT_EQ(LastResult(), mrCancel);
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_FALSE(QFile::exists(file_));
}

TEST_F(CompositeTest, AFreedReportLeavesTheList) {
  Report a(1);
  auto b = std::make_unique<Report>(2);
  composite_.AddReport(&a.print);
  composite_.AddReport(&b->print);
  // Destroys the print together with its grid, without RemoveReport being called first. Index 1
  // then lies past the end and gives null.
  b.reset();
  EXPECT_EQ(composite_.GetReportCount(), 1);
  EXPECT_EQ(composite_.GetPrint(1), nullptr);
  composite_.RemoveReport(&a.print);
  EXPECT_EQ(composite_.GetReportCount(), 0);
}

// Filler rows: the last sheet's empty rows reach down to the footer, exactly as high as they
// are drawn at the print zoom, from a grid that needs no window.
TEST(FillerRows, FillTheLastSheetDownToTheFooter) {
  Printer()->SetPrinterList({});
  TQelGrid grid(nullptr);
  grid.SetCols(2);
  grid.SetRows(3);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.AutoFillPageFooter = true;
  print.PageFooter().MiddleText = QStringLiteral("F");
  print.SetPrintZoom(150);
  std::vector<std::pair<TCustomQelGrid*, TPrintRegion>> regions;
  // The renderer replaces the real drawing and records the regions in the order they are drawn:
  // the body first, then the filler. It holds a reference to regions, so it must be unset before
  // that vector goes out of scope.
  SetPrintRegionRenderer([&](TQelPrint& Report, TCanvas*, const TPrintRegion& Region) {
    regions.emplace_back(Report.QelGrid(), Region);
  });
  TBitmap sheet;
  sheet.SetSize(793, 1122);
  const TRect rect(57, 57, 736, 1065);
  print.DrawPage(1, sheet.Canvas(), rect);
  SetPrintRegionRenderer(nullptr);
  ASSERT_EQ(regions.size(), 2u);
  const TPrintRegion& body = regions[0].second;
  const TPrintRegion& filler = regions[1].second;
  EXPECT_EQ(regions[0].first, &grid);
  EXPECT_NE(regions[1].first, &grid) << "the filler is a grid of its own";
  EXPECT_EQ(print.QelGrid(), &grid);
  // The height of one row at 150 percent, rounded to whole units; a default height of 25 would
  // give 37.5 and so 38.
  const int row = RoundHalfAwayToInt(grid.DefaultRowHeight() * 1.5);
  EXPECT_EQ(filler.Size.cy % row, 0);
  EXPECT_EQ(filler.Dest.Y, body.Dest.Y + body.Size.cy);
  const int footerTop = rect.Bottom - print.PageFooterHeight();
  // With the next check this leaves a gap of less than one row above the footer. For a footer at
  // 1000 and rows of 38, the filler has to end between 963 and 1000.
  EXPECT_LE(filler.Dest.Y + filler.Size.cy, footerTop);
  EXPECT_GT(filler.Dest.Y + filler.Size.cy, footerTop - row);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// A row drawn in less than half a pixel (a small print zoom on a small view scale) still
// counts as a row of its own height: the filler fills without dividing by a rounded zero.
TEST(FillerRows, RowsBelowAPixelFillBySheetHeight) {
  Printer()->SetPrinterList({});
  TQelGrid grid(nullptr);
  grid.SetCols(2);
  grid.SetRows(3);
  TQelPrint print(nullptr);
  print.SetQelGrid(&grid);
  print.AutoFillPageFooter = true;
  std::vector<TPrintRegion> regions;
  SetPrintRegionRenderer([&](TQelPrint&, TCanvas*, const TPrintRegion& Region) { regions.push_back(Region); });
  // Both cases shrink a row by the same factor, 0.2 * 0.1 = 1.0 * 0.02 = 0.02, so a row of 24
  // would be drawn 0.48 pixels high. One gets there mainly by zoom, the other by view scale alone.
  const struct {
    int zoom;
    double scale;
  } cases[] = {{20, 0.1}, {100, 0.02}};
  for (const auto& c : cases) {
    print.SetPrintZoom(c.zoom);
    print.ScaleX = print.ScaleY = c.scale;
    TBitmap sheet;
    sheet.SetSize(80, 112);
    // The vector is shared by both cases; without clearing it the second would count four regions.
    regions.clear();
    print.DrawPage(1, sheet.Canvas(), TRect(6, 6, 74, 106));
    ASSERT_EQ(regions.size(), 2u) << c.zoom;
    // The row height here includes the zoom but not the view scale, because a region's Size is
    // given before scaling. That keeps the divisor well above zero even when a drawn row rounds to
    // nothing.
    const int row = RoundHalfAwayToInt(grid.DefaultRowHeight() * c.zoom / 100.0);
    EXPECT_EQ(regions[1].Size.cy % row, 0) << c.zoom;
    EXPECT_GT(regions[1].Size.cy / row, 3) << c.zoom;
    // Dest is in sheet pixels while Size is not, so the height is multiplied by the scale before
    // the two are added. The limit is the rectangle's bottom, 106, plus half a pixel for rounding.
    EXPECT_LE(regions[1].Dest.Y + regions[1].Size.cy * c.scale, 106.5) << c.zoom;
  }
  SetPrintRegionRenderer(nullptr);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

}  // namespace
}  // namespace qel
