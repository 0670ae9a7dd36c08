// Print jobs on a PDF printer: which pages print for page ranges, copies, collation and odd or
// even pages (read from the job log and the page events), the order of the events, failed jobs
// (among them a PDF that the disk cannot hold, in a child process with a file-size limit), and
// what the sheets show (page macros, the report title, bands a handler draws itself).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"
#include "platform/testing/ResourceLimits.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

// The fixture ties a small grid and a print component to a PDF printer that writes into a
// temporary folder. A test shapes the grid, sets print properties and calls PrintReport, then
// reads the outcome from printed_ (filled by the page event), the printer's job log or the PDF
// itself. Printer() is shared by the whole process, so SetUp and TearDown swap its printer list
// around each test. MakePages must come before the job, because it recalculates the pages after
// changing the rows.
class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 96)});
    Printer()->SetOutputFileName(dir_.filePath(QStringLiteral("job.pdf")));
    grid_.SetCols(2);
    grid_.SetRows(1);
    grid_.SetColWidth(0, 100);
    grid_.SetColWidth(1, 100);
    print_.SetQelGrid(&grid_);
    print_.ShowProgress = false;
    // A test that sets its own OnBeforePrintPage replaces this handler, and printed_ then stays
    // empty.
    print_.OnBeforePrintPage = [this](TObject*, int Page, int) { printed_.push_back(Page); };
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  // A grid of Pages pages, one body row of 900 units each.
  void MakePages(int Pages) {
    grid_.SetRows(Pages);
    // At 96 dots per inch an A4 sheet is about 1122 high, so a second row of 900 cannot join the
    // first.
    for (int r = 0; r < Pages; ++r) grid_.SetRowHeight(r, 900);
    print_.Init();
  }
  // A file that cannot be opened gives a marker text, so a comparison never mistakes it for an
  // empty file.
  QByteArray Bytes(const QString& FileName) const {
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Hidden files are listed too, so a temporary file left under a dotted name would show up.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
  // The log keeps the records of earlier jobs, so this counts over all of them; call it after the
  // first job to get that job's number.
  int NewPages() const {
    int count = 0;
    for (const TPrintJobRecord& record : Printer()->JobLog()) count += record.Event == pjNewPage;
    return count;
  }

  QTemporaryDir dir_;
  TQelGrid grid_{nullptr};
  // Declared after grid_, so it is destroyed first and never outlives the grid it points to.
  TQelPrint print_{nullptr};
  std::vector<int> printed_;
};

TEST_F(PrintJobTest, CustomPaperGoesIntoTheDeviceModeAndBackUnturned) {
  print_.SetPageSize(DMPAPER_USER);
  print_.SetPageWidth(150);
  print_.SetPageHeight(100);
  print_.SetOrientation(poPrintLandscape);
  print_.SetPaperBin(65535);
  Printer()->DeviceMode()->dmDefaultSource = 7;
  print_.SettingPrinter();
  // A reference, not a copy: the checks after the switch to A4 read this same object once
  // SettingPrinter has changed it.
  const TDeviceMode& mode = *Printer()->DeviceMode();
  EXPECT_EQ(mode.dmPaperSize, 256);
  // The device mode holds tenths of a millimetre: height 100 becomes length 1000 and width 150
  // becomes 1500, with no swap for landscape.
  EXPECT_EQ(mode.dmPaperLength, 1000);
  EXPECT_EQ(mode.dmPaperWidth, 1500);
  EXPECT_EQ(mode.dmOrientation, 2);
  EXPECT_EQ(mode.dmDefaultSource, 7);  // 65535 leaves the paper source alone
  // A wrong width goes in first, so the 150 below can only come from the device mode.
  print_.SetPageWidth(1);
  print_.GetSettings();
  EXPECT_EQ(print_.PageWidth(), 150);
  EXPECT_EQ(print_.PageHeight(), 100);
  EXPECT_EQ(print_.Orientation(), poPrintLandscape);
  // Writing back what was just read must give 1500 again; sides turned in only one direction would
  // swap here.
  print_.SettingPrinter();
  EXPECT_EQ(Printer()->DeviceMode()->dmPaperWidth, 1500);
  // A standard paper drops the custom sizes.
  print_.SetPageSize(DMPAPER_A4);
  print_.SetPaperBin(2);
  print_.SettingPrinter();
  EXPECT_EQ(mode.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
  EXPECT_EQ(mode.dmDefaultSource, 2);
}

TEST_F(PrintJobTest, PageRangesChooseThePages) {
  struct Case {
    const char* range;
    int pages;
    std::vector<int> printed;
  };
  const Case cases[] = {
      {"1,3,5-7", 7, {1, 3, 5, 6, 7}}, {"4-", 6, {4, 5, 6}}, {" 3-1 ", 3, {1, 2, 3}},
      {"2,9", 3, {2}},                 {"", 2, {1, 2}},
      // Ranges are cut to the report's pages; one wholly past them prints nothing.
      {"2-20000000", 3, {2, 3}},       {"1-2147483647", 3, {1, 2, 3}},
      {"5-7", 3, {}},                  {"2147483647-2147483647", 3, {}},
  };
  for (const Case& c : cases) {
    MakePages(c.pages);
    // One fixture serves all cases, so the pages of the previous case must go first.
    printed_.clear();
    print_.PageRange = QString::fromLatin1(c.range);
    print_.PrintReport();
    EXPECT_EQ(printed_, c.printed) << c.range;
    EXPECT_TRUE(print_.LastError().isEmpty()) << c.range;
    // A range that selects nothing, such as "5-7" of 3 pages, still ends the document normally
    // rather than aborting it.
    EXPECT_EQ(Printer()->JobLog().back().Event, pjEndDoc) << c.range;
  }
}

TEST_F(PrintJobTest, RangesAreCutToThePageCountBeforeTheyAreListed) {
  EXPECT_EQ(TQelPrint::PageRangeParser(QStringLiteral("1-2147483647"), 3), (std::vector<int>{1, 2, 3}));
  // Only ranges are cut here: the single 7 stays in the list although there are 3 pages.
  // PrintReport leaves such a page out, as "2,9" shows above.
  EXPECT_EQ(TQelPrint::PageRangeParser(QStringLiteral("2-20000000,7"), 3), (std::vector<int>{2, 3, 7}));
}

TEST_F(PrintJobTest, CopiesAndCollation) {
  MakePages(2);
  print_.Copies = 3;
  print_.PrintReport();
  EXPECT_EQ(printed_, (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(NewPages(), 5);  // a new page before every printed page but the first
  EXPECT_EQ(testing::PdfInfo(Printer()->LastFileName()).Pages, 6);
  printed_.clear();
  // Without collation each page is repeated before the next one starts.
  print_.Collate = false;
  print_.PrintReport();
  EXPECT_EQ(printed_, (std::vector<int>{1, 1, 1, 2, 2, 2}));
  printed_.clear();
  // Zero copies count as one, and the job writes the 1 back into the property, as the last check
  // shows.
  print_.Copies = 0;
  print_.PrintPages = pgEven;
  MakePages(5);
  print_.PrintReport();
  EXPECT_EQ(printed_, (std::vector<int>{2, 4}));
  EXPECT_EQ(print_.Copies, 1);
}

TEST_F(PrintJobTest, EventsComeInOrderBeforeTheDocumentEnds) {
  MakePages(2);
  QStringList events;
  print_.OnBeforePrintPage = [&](TObject*, int Page, int Count) { events << QStringLiteral("before %1/%2").arg(Page).arg(Count); };
  print_.OnAfterPrintPage = [&](TObject*, int Page, int) { events << QStringLiteral("after %1").arg(Page); };
  print_.OnPrintFinish = [&](TObject*) { events << QStringLiteral("finish"); };
  print_.OnPrintReport = [&](TObject*) {
    // Printing() is still true here: OnPrintReport follows OnPrintFinish but runs before the
    // document is closed.
    events << (Printer()->Printing() ? QStringLiteral("report, printing") : QStringLiteral("report"));
  };
  print_.PrintReport();
  EXPECT_EQ(events, (QStringList{QStringLiteral("before 1/2"), QStringLiteral("after 1"), QStringLiteral("before 2/2"),
                                 QStringLiteral("after 2"), QStringLiteral("finish"),
                                 QStringLiteral("report, printing")}));
  EXPECT_FALSE(print_.Printing);
}

TEST_F(PrintJobTest, AFailedJobIsAbortedAndSaysWhy) {
  MakePages(3);
  int finished = 0;
  print_.OnPrintFinish = [&](TObject*) { ++finished; };
  print_.PageRange = QStringLiteral("a");
  EXPECT_THROW(print_.PrintReport(), EPrinter);
  EXPECT_FALSE(print_.LastError().isEmpty());
  EXPECT_TRUE(printed_.empty());
  // OnPrintFinish runs for a failed job as well, even when no page was printed.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_FALSE(Printer()->Printing());

  // A pagination error after the document began: aborted, the run flags cleared.
  print_.PageRange.clear();
  // Three title rows of 900 come to 2700, more than a page can hold.
  print_.TitleRows = 3;
  try {
    print_.PrintReport();
    ADD_FAILURE() << "a failed job returned normally";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), print_.LastError());
  }
  EXPECT_EQ(print_.LastError(),
            QStringLiteral("The total row height specified by the \"TitleRows\" property is too High"));
  EXPECT_FALSE(print_.Printing);
  EXPECT_FALSE(print_.Terminated);
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_EQ(finished, 2);

  print_.TitleRows = 0;
  print_.PrintReport();
  EXPECT_TRUE(print_.LastError().isEmpty());
}

TEST_F(PrintJobTest, OneJobAtATime) {
  MakePages(1);
  bool refused = false;
  print_.OnPrintFinish = [&](TObject*) {
    // The handler runs inside the outer PrintReport, so this call meets a job in progress. The
    // exception is caught here to keep it from failing the outer job.
    try {
      print_.PrintReport();
    } catch (const EPrinter&) {
      refused = true;
    }
  };
  print_.PrintReport();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(print_.LastError().isEmpty());
}

TEST_F(PrintJobTest, UnnamedJobsGetTheirOwnTitles) {
  MakePages(1);
  print_.PrintReport();
  print_.PrintReport();
  const std::vector<TPrintJobRecord>& log = Printer()->JobLog();
  // The titles are copied because the next job adds to the log that the reference points at.
  const QString first = log.front().Title, second = log.back().Title;
  EXPECT_EQ(first.size(), 38);  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
  EXPECT_NE(first, second);
  // The PDF names the file rather than the generated job title.
  EXPECT_EQ(testing::PdfInfo(Printer()->LastFileName()).Title, QStringLiteral("job-2.pdf"));
  print_.DocumentName = QStringLiteral("Named");
  print_.PrintReport();
  EXPECT_EQ(Printer()->JobLog().back().Title, QStringLiteral("Named"));
  EXPECT_EQ(testing::PdfInfo(Printer()->LastFileName()).Title, QStringLiteral("Named"));
}

TEST_F(PrintJobTest, APdfTheDiskCannotHoldFailsTheJobAndKeepsTheOldFile) {
  MakePages(40);
  for (int r = 0; r < 40; ++r) grid_.Cells(r, 0)->SetText(QStringLiteral("Row %1 of the report").arg(r));
  // This run without a limit gives the size from which both limits are taken, and leaves the
  // job.pdf that the file list below expects.
  print_.PrintReport();
  const qint64 whole = QFileInfo(Printer()->LastFileName()).size();
  const QString target = dir_.filePath(QStringLiteral("kept.pdf"));
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old PDF");
  }
  // EFBIG is the error a write gets when it passes the process's file-size limit.
  const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
  // The disk fills while the pages are written, or only at the document's last bytes.
  for (const qint64 limit : {whole / 4, whole - 1}) {
    Printer()->SetOutputFileName(target);
    const std::string failure = testing::FailureUnderFileSizeLimit(limit, [&] {
      try {
        print_.PrintReport();
      } catch (const EPrinter& e) {
        // LastError is set in the child process, so it has to be compared there. On a mismatch the
        // prefixed text travels back and fails the comparison below.
        if (e.Message() != print_.LastError()) throw EPrinter(QStringLiteral("LastError: ") + print_.LastError());
        throw;
      }
    });
    EXPECT_EQ(QString::fromStdString(failure), QStringLiteral("Cannot write file \"%1\". %2").arg(target, reason))
        << limit;
    EXPECT_EQ(Bytes(target), QByteArray("the old PDF")) << limit;
    // No partly written file may remain beside the two PDFs.
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("job.pdf"), QStringLiteral("kept.pdf")})) << limit;
  }
}

TEST_F(PrintJobTest, APdfThatCannotBeCreatedNamesTheFileAndWhy) {
  MakePages(1);
  // An ordinary file used as a folder gives ENOTDIR, while a folder that does not exist gives
  // ENOENT.
  QFile plain(dir_.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const struct {
    QString file;
    int error;
  } cases[] = {
      {dir_.filePath(QStringLiteral("missing/report.pdf")), ENOENT},
      {dir_.filePath(QStringLiteral("plain/report.pdf")), ENOTDIR},
  };
  for (const auto& c : cases) {
    Printer()->SetOutputFileName(c.file);
    try {
      print_.PrintReport();
      ADD_FAILURE() << c.file.toStdString();
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(), print_.LastError());
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot start printing on Test PDF")));
      EXPECT_TRUE(e.Message().contains(QStringLiteral("\"%1\"").arg(c.file))) << e.what();
      EXPECT_TRUE(e.Message().endsWith(QString::fromLocal8Bit(std::strerror(c.error)))) << e.what();
    }
    EXPECT_FALSE(Printer()->Printing());
  }
}

TEST_F(PrintJobTest, SheetsShowBandsAndPageMacros) {
  MakePages(5);
  grid_.Cells(0, 0)->SetText(QStringLiteral("Cell"));
  print_.ReportTitle().Text = QStringLiteral("Yearly");
  print_.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  print_.PageHeader().RightText = QStringLiteral("Skipped");
  print_.OnDrawTextBand = [](TObject*, TBandType Band, TCanvas*, const WideString&, const TRect&, bool& Handled) {
    // Claiming the band without drawing anything keeps "Skipped" off the sheets.
    Handled = Band == btPageHeaderRight;
  };
  print_.PrintReport();
  const QString file = Printer()->LastFileName();
  ASSERT_EQ(testing::PdfInfo(file).Pages, 5);
  EXPECT_EQ(testing::PdfPageText(file, 1), QStringLiteral("Yearly Cell 1/5"));
  // The title is printed on the first page only, and the other cells are empty, so just the footer
  // remains.
  EXPECT_EQ(testing::PdfPageText(file, 2), QStringLiteral("2/5"));
}

// At 1 or 2 % an 18-pixel row comes to a fifth of a pixel or less: each shown row and column
// still prints a pixel, so a grid with content prints instead of paging into nothing.
TEST_F(PrintJobTest, AGridWithTextPrintsAtTheSmallestPrintZooms) {
  grid_.SetCols(4);
  grid_.SetRows(1000);
  for (int r = 0; r < 1000; ++r)
    for (int c = 0; c < 4; ++c) grid_.SetCellText(r, c, QStringLiteral("R%1C%2").arg(r).arg(c));
  for (const int zoom : {1, 2}) {
    SCOPED_TRACE(zoom);
    print_.SetPrintZoom(zoom);
    print_.Init();
    ASSERT_EQ(print_.GetPageCount(), 1);
    // Every row and column takes one pixel, so row 999 starts at 999 and column 3 at 3. The 1000
    // rows thus fit on one sheet.
    EXPECT_EQ(grid_.GetCellPrintRect(999, 3), TRect(3, 999, 4, 1000));
    printed_.clear();
    print_.PrintReport();
    EXPECT_EQ(printed_, std::vector<int>{1});
    // Rendered at the printer's own 96 dots per inch, so one print pixel is one image pixel.
    const QImage page = testing::PdfPageImage(Printer()->LastFileName(), 1, 96);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) inked += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GE(inked, 1000) << "the page shows a line of the grid for every row";
  }
}

}  // namespace
}  // namespace qel
