// The printer layer: the printer list, device modes and paper, and print jobs that write PDF
// files, read back with poppler's tools.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "MetafileFixtures.h"
#include "platform/drawing/Regions.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Images.h"
#include "platform/testing/PausedChild.h"
#include "platform/testing/Pdf.h"
#include "platform/testing/PrintServer.h"
#include "platform/testing/ResourceLimits.h"

namespace qel {
namespace {

std::vector<std::int16_t>* const NoPapers = nullptr;  // asks for the count only

class PrintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Office PDF")),
                               PdfPrinterInfo(QStringLiteral("Draft PDF"), 300)});
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  QString Path(const QString& Name) const { return dir_.filePath(Name); }

  QTemporaryDir dir_;
};

TEST_F(PrintersTest, ListsPrintersAndTheirCapabilities) {
  TPrinter& printer = *Printer();
  EXPECT_EQ(printer.Printers(), QStringList({QStringLiteral("Office PDF"), QStringLiteral("Draft PDF")}));
  EXPECT_EQ(printer.PrinterIndex(), 0);
  EXPECT_EQ(printer.DeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(printer.DeviceCaps(PHYSICALWIDTH), 4961);   // 210 mm at 600 dpi
  EXPECT_EQ(printer.DeviceCaps(PHYSICALHEIGHT), 7016);  // 297 mm
  EXPECT_EQ(printer.DeviceCaps(PHYSICALOFFSETX), 0);
  EXPECT_EQ(printer.PageWidth(), 4961);
  printer.SetPrinterIndex(1);
  EXPECT_EQ(printer.DeviceCaps(LOGPIXELSY), 300);
  EXPECT_EQ(printer.DeviceCaps(HORZRES), 2480);

  std::vector<std::int16_t> papers;
  EXPECT_EQ(printer.DeviceCapabilities(QStringLiteral("Draft PDF"), DC_PAPERS, NoPapers), 6);
  EXPECT_EQ(printer.DeviceCapabilities(QStringLiteral("Draft PDF"), DC_PAPERS, &papers), 6);
  EXPECT_EQ(papers, (std::vector<std::int16_t>{1, 5, 8, 9, 11, 13}));
  QStringList names;
  printer.DeviceCapabilities(QStringLiteral("Draft PDF"), DC_PAPERNAMES, &names);
  EXPECT_EQ(names.value(3), QStringLiteral("A4"));
  EXPECT_EQ(printer.DeviceCapabilities(QStringLiteral("Nobody"), DC_PAPERS, NoPapers), -1);
}

TEST_F(PrintersTest, PaperCodesAndBinsMapBothWays) {
  struct Row {
    int code;
    double width, height;
    const char* name;
  };
  const Row rows[] = {{1, 215.9, 279.4, "Letter"}, {5, 215.9, 355.6, "Legal"}, {8, 297, 420, "A3"},
                      {9, 210, 297, "A4"},         {11, 148, 210, "A5"},       {13, 182, 257, "B5 (JIS)"}};
  for (const Row& row : rows) {
    double width = 0, height = 0;
    ASSERT_TRUE(PaperCodeSize(row.code, width, height)) << row.code;
    EXPECT_NEAR(width, row.width, 0.1) << row.code;
    EXPECT_NEAR(height, row.height, 0.1) << row.code;
    EXPECT_EQ(PaperCodeName(row.code), QString::fromLatin1(row.name));
  }
  double width = 0, height = 0;
  EXPECT_FALSE(PaperCodeSize(256, width, height));
  EXPECT_EQ(PaperBinName(1), QStringLiteral("Upper"));
  EXPECT_EQ(PaperBinName(15), QStringLiteral("Form source"));
  EXPECT_TRUE(PaperBinName(16).isEmpty());
  EXPECT_TRUE(PaperBinName(65535).isEmpty());
}

TEST_F(PrintersTest, CustomLandscapePaperGivesThePdfItsSize) {
  TPrinter& printer = *Printer();
  TDeviceMode* mode = printer.DeviceMode();
  mode->dmPaperSize = DMPAPER_USER;
  mode->dmPaperLength = 1000;
  mode->dmPaperWidth = 1500;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  mode->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION;
  printer.ResetDC();
  EXPECT_EQ(printer.PageWidth(), 2362);   // 100 mm at 600 dpi
  EXPECT_EQ(printer.PageHeight(), 3543);  // 150 mm
  printer.SetOutputFileName(Path(QStringLiteral("custom.pdf")));
  printer.SetTitle(QStringLiteral("Custom"));
  printer.BeginDoc();
  printer.Canvas()->TextOut(100, 100, QStringLiteral("Hello"));
  printer.EndDoc();
  const testing::TPdfInfo info = testing::PdfInfo(Path(QStringLiteral("custom.pdf")));
  EXPECT_EQ(info.Pages, 1);
  EXPECT_NEAR(info.PageSize.width(), 100 / 25.4 * 72, 0.5);
  EXPECT_NEAR(info.PageSize.height(), 150 / 25.4 * 72, 0.5);
  EXPECT_EQ(testing::PdfPageText(Path(QStringLiteral("custom.pdf")), 1), QStringLiteral("Hello"));
}

TEST_F(PrintersTest, PagesAndTextLandWhereDrawn) {
  TPrinter& printer = *Printer();
  printer.SetOutputFileName(Path(QStringLiteral("pages.pdf")));
  printer.BeginDoc();
  TCanvas& canvas = *printer.Canvas();
  canvas.Font().SetName(QStringLiteral("Arial"));
  canvas.Font().SetHeight(-100);
  canvas.TextOut(600, 1200, QStringLiteral("First"));  // one inch in, two inches down
  printer.NewPage();
  canvas.TextOut(1200, 600, QStringLiteral("Second"));
  printer.EndDoc();
  const QString file = Path(QStringLiteral("pages.pdf"));
  EXPECT_EQ(testing::PdfInfo(file).Pages, 2);
  const std::vector<testing::TPdfWord> words = testing::PdfWords(file);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].Page, 1);
  EXPECT_NEAR(words[0].Box.left(), 72, 2);
  EXPECT_NEAR(words[0].Box.top(), 144, 4);
  EXPECT_EQ(words[1].Page, 2);
  EXPECT_EQ(words[1].Text, QStringLiteral("Second"));
  EXPECT_NEAR(words[1].Box.left(), 144, 2);
  EXPECT_FALSE(testing::PdfFonts(file).isEmpty());

  const std::vector<TPrintJobRecord>& log = printer.JobLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Event, pjBeginDoc);
  EXPECT_EQ(log[1].Event, pjNewPage);
  EXPECT_EQ(log[1].PageNumber, 2);
  EXPECT_EQ(log[2].Event, pjEndDoc);
  EXPECT_EQ(log[2].FileName, file);
}

// A page has no pixels, yet it gives its clip back to whoever saves it, and a picture played on
// it (with a clip of its own) draws inside the page's clip and leaves it as it was.
TEST_F(PrintersTest, APageKeepsItsClipUnderPictures) {
  TPrinter& printer = *Printer();
  printer.SetOutputFileName(Path(QStringLiteral("clip.pdf")));
  printer.BeginDoc();
  TCanvas& canvas = *printer.Canvas();
  TRegion clip;
  EXPECT_EQ(canvas.GetClipRgn(clip), -1);  // none yet
  canvas.IntersectClipRect(Rect(300, 300, 600, 600));
  ASSERT_EQ(canvas.GetClipRgn(clip), 1);
  EXPECT_EQ(clip.BoundingBox(), Rect(300, 300, 600, 600));
  const HENHMETAFILE picture = testing::Record(
      [](TCanvas& c) {
        c.IntersectClipRect(Rect(0, 0, 100, 100));
        c.Brush().SetColor(clRed);
        c.FillRect(Rect(0, 0, 100, 100));
      },
      100, 100);
  PlayEnhMetaFile(canvas, *picture, Rect(0, 0, 1200, 1200));
  TRegion after;
  ASSERT_EQ(canvas.GetClipRgn(after), 1);
  EXPECT_TRUE(after == clip);
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(Rect(0, 0, 450, 2000));
  canvas.SelectClipRgn(nullptr);
  EXPECT_EQ(canvas.GetClipRgn(after), -1);
  printer.EndDoc();
  // At 60 dpi a tenth of the page's pixels.
  const QImage page = testing::PdfPageImage(Path(QStringLiteral("clip.pdf")), 1, 60);
  const auto near = [](const TRect& a, const TRect& b) {
    return std::abs(a.Left - b.Left) <= 1 && std::abs(a.Top - b.Top) <= 1 && std::abs(a.Right - b.Right) <= 1 &&
           std::abs(a.Bottom - b.Bottom) <= 1;
  };
  EXPECT_TRUE(near(testing::BoundingBox(page, clRed), Rect(45, 30, 60, 60)));
  EXPECT_TRUE(near(testing::BoundingBox(page, clBlue), Rect(30, 30, 45, 60)));
}

// A page states its clip only where a drawing would reach past it, and pen, brush and font only
// where they change: a hundred cells, each clipped to itself, whose texts and lines fit them, set
// no clip. Each drawing still keeps to the clip it was given and shows in its own colours: a fill
// wider than a narrowed clip ends at it, one after the clip is lifted shows outside the old one,
// a text clipped to a rectangle ends there, a line drawn after text keeps its colour, and the
// next page fills in the brush the last one ended with.
TEST_F(PrintersTest, APageStatesClipAndColoursOnlyWhereTheyChange) {
  TPrinter& printer = *Printer();
  const QString file = Path(QStringLiteral("state.pdf"));
  printer.SetOutputFileName(file);
  printer.BeginDoc();
  TCanvas& canvas = *printer.Canvas();
  canvas.Font().SetName(QStringLiteral("Arial"));
  canvas.Font().SetHeight(-60);
  for (int i = 0; i < 100; ++i) {
    const TRect cell = Bounds(100 + i % 10 * 400, 100 + i / 10 * 100, 400, 100);
    canvas.IntersectClipRect(cell);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextRect(cell, cell.Left + 10, cell.Top + 10, QString::number(i * 12.5, 'f', 2));
    canvas.MoveTo(cell.Left + 5, cell.Bottom - 5);
    canvas.LineTo(cell.Right - 5, cell.Bottom - 5);
    canvas.SelectClipRgn(nullptr);
  }
  printer.NewPage();
  // At 60 dpi, a tenth of these.
  canvas.Brush().SetStyle(bsSolid);
  canvas.IntersectClipRect(Rect(300, 300, 600, 600));
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(310, 310, 590, 590));
  canvas.IntersectClipRect(Rect(300, 300, 450, 600));
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(Rect(300, 400, 900, 500));
  canvas.SelectClipRgn(nullptr);
  canvas.Brush().SetColor(clLime);
  canvas.FillRect(Rect(1000, 1000, 1200, 1200));
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetHeight(-150);
  canvas.TextRect(Rect(1500, 300, 1600, 600), 1500, 300, QStringLiteral("WWWWWW"));
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetWidth(20);
  canvas.MoveTo(300, 1500);
  canvas.LineTo(1200, 1500);
  printer.NewPage();
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(300, 300, 600, 600));
  printer.EndDoc();

  const QByteArray cells = testing::PdfPageContent(file, 1);
  EXPECT_LE(cells.count("W n") + cells.count("W* n"), 1) << "clips stated";
  EXPECT_LE(cells.count(" w "), 2) << "pens stated";
  EXPECT_EQ(testing::PdfPageText(file, 1).split(u' ').size(), 100);
  const QImage page = testing::PdfPageImage(file, 2, 60);
  const auto near = [](const TRect& a, const TRect& b) {
    return std::abs(a.Left - b.Left) <= 1 && std::abs(a.Top - b.Top) <= 1 && std::abs(a.Right - b.Right) <= 1 &&
           std::abs(a.Bottom - b.Bottom) <= 1;
  };
  EXPECT_TRUE(near(testing::BoundingBox(page, clRed), Rect(30, 31, 120, 152))) << "the fill and the line";
  EXPECT_TRUE(near(testing::BoundingBox(page, clBlue), Rect(30, 40, 45, 50))) << "cut at the narrowed clip";
  EXPECT_TRUE(near(testing::BoundingBox(page, clLime), Rect(100, 100, 120, 120))) << "outside the clip lifted";
  const TRect text = testing::BoundingBox(page, clBlack);
  EXPECT_GE(text.Left, 150);
  EXPECT_LE(text.Right, 160) << "the text ends at its rectangle";
  EXPECT_GT(text.Width(), 5);
  EXPECT_TRUE(near(testing::BoundingBox(testing::PdfPageImage(file, 3, 60), clLime), Rect(30, 30, 60, 60)))
      << "the next page's fill";
}

// Lines drawn one after another in one pen go to the page as one stroke, yet each keeps its place
// among the other drawing: a fill drawn after a line covers it, a line keeps its own colour and
// the clip it was drawn in, and the last line of a page or a document shows on that page.
TEST_F(PrintersTest, LinesKeepTheirPlaceAmongOtherDrawing) {
  TPrinter& printer = *Printer();
  const QString file = Path(QStringLiteral("lines.pdf"));
  printer.SetOutputFileName(file);
  printer.BeginDoc();
  TCanvas& canvas = *printer.Canvas();
  for (int i = 0; i < 100; ++i) {
    canvas.MoveTo(100 + i * 40, 100);
    canvas.LineTo(120 + i * 40, 100);
  }
  printer.NewPage();
  // At 60 dpi, a tenth of these.
  canvas.Pen().SetWidth(20);
  canvas.Pen().SetColor(clRed);
  canvas.MoveTo(300, 300);
  canvas.LineTo(1200, 300);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clLime);
  canvas.FillRect(Rect(600, 200, 900, 400));
  canvas.Pen().SetColor(clBlue);
  canvas.MoveTo(300, 600);
  canvas.LineTo(1200, 600);
  canvas.IntersectClipRect(Rect(300, 700, 600, 1000));
  canvas.MoveTo(300, 800);
  canvas.LineTo(1200, 800);
  canvas.SelectClipRgn(nullptr);
  canvas.Pen().SetColor(clBlack);
  canvas.MoveTo(300, 1500);
  canvas.LineTo(1200, 1500);
  printer.NewPage();
  canvas.Pen().SetColor(clNavy);
  canvas.MoveTo(300, 300);
  canvas.LineTo(1200, 300);
  printer.EndDoc();

  EXPECT_EQ(testing::PdfPageContent(file, 1).count("\nS\n"), 1) << "strokes of one pen's lines";
  const QImage page = testing::PdfPageImage(file, 2, 60);
  const auto at = [&page](int x, int y) { return page.pixelColor(x, y); };
  EXPECT_EQ(at(75, 30), QColor(Qt::green)) << "the fill over the red line";
  EXPECT_EQ(at(40, 30), QColor(Qt::red));
  EXPECT_EQ(at(100, 30), QColor(Qt::red));
  EXPECT_EQ(at(100, 60), QColor(Qt::blue)) << "the line before the clip, whole";
  EXPECT_EQ(at(45, 80), QColor(Qt::blue));
  EXPECT_EQ(at(100, 80), QColor(Qt::white)) << "the line in the clip, cut at it";
  EXPECT_EQ(at(100, 150), QColor(Qt::black)) << "the last line of the page";
  const QImage next = testing::PdfPageImage(file, 3, 60);
  EXPECT_EQ(next.pixelColor(100, 30), QColor(Qt::darkBlue)) << "the last line of the document";
  EXPECT_EQ(testing::BoundingBox(next, clBlack), TRect{}) << "no line of the page before";
}

TEST_F(PrintersTest, LaterDocumentsUnderOneNameAreNumbered) {
  TPrinter& printer = *Printer();
  printer.SetOutputFileName(Path(QStringLiteral("report.pdf")));
  for (int i = 0; i < 3; ++i) {
    printer.BeginDoc();
    printer.EndDoc();
  }
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report.pdf"))));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report-2.pdf"))));
  EXPECT_EQ(printer.LastFileName(), Path(QStringLiteral("report-3.pdf")));
}

TEST_F(PrintersTest, AbortLeavesNoFileAndKeepsAnOldOne) {
  TPrinter& printer = *Printer();
  const QString file = Path(QStringLiteral("kept.pdf"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
  }
  printer.SetOutputFileName(file);
  printer.BeginDoc();
  printer.Canvas()->TextOut(10, 10, QStringLiteral("lost"));
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  EXPECT_TRUE(printer.Aborted());
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old bytes"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
  EXPECT_EQ(printer.JobLog().back().Event, pjAbort);
}

TEST_F(PrintersTest, APdfReplacesTheFileALinkNamesAndKeepsItsPermissions) {
  TPrinter& printer = *Printer();
  const QString file = Path(QStringLiteral("real.pdf")), link = Path(QStringLiteral("link.pdf"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
  }
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const QFile::Permissions permissions = QFile::permissions(file);
  ASSERT_TRUE(QFile::link(file, link));
  printer.SetOutputFileName(link);
  printer.BeginDoc();
  printer.Canvas()->TextOut(10, 10, QStringLiteral("new"));
  printer.EndDoc();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(testing::PdfPageText(file, 1), QStringLiteral("new"));
  EXPECT_EQ(QFile::permissions(file), permissions);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
            (QStringList{QStringLiteral("link.pdf"), QStringLiteral("real.pdf")}));
}

TEST_F(PrintersTest, JobCallsOutOfOrderRaise) {
  TPrinter& printer = *Printer();
  EXPECT_THROW(printer.NewPage(), EPrinter);
  EXPECT_THROW(printer.EndDoc(), EPrinter);
  printer.SetOutputFileName(Path(QStringLiteral("once.pdf")));
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_THROW(printer.SetPrinterIndex(1), EPrinter);
  printer.EndDoc();
  printer.SetPrinterList({});
  EXPECT_EQ(printer.PrinterIndex(), -1);
  EXPECT_EQ(printer.DeviceMode(), nullptr);
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
}

// A page the disk cannot hold ends its document, aborted: the printer is free for the next
// document, and nothing of the failed one stays behind (a PDF printer's file, a print queue's
// spool folder). The write fails for real, under a file-size limit.
TEST_F(PrintersTest, APageThatCannotBeWrittenEndsItsDocument) {
  const struct {
    const char* what;
    TPrinterInfo printer;
  } cases[] = {
      {"a PDF printer", PdfPrinterInfo(QStringLiteral("Office PDF"))},
      {"a print queue", testing::SystemQueue(QStringLiteral("qelraw"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TPrinter& printer = *Printer();
    printer.SetPrinterList({c.printer});
    printer.SetOutputFileName(folder.filePath(QStringLiteral("report.pdf")));
    const std::string failure = testing::FailureUnderFileSizeLimit(4096, [&] {
      // The queue's spool folder goes where the folder of temporary files is.
      qputenv("TMPDIR", QFile::encodeName(folder.path()));
      printer.BeginDoc();
      for (int i = 0; i < 2000; ++i) printer.Canvas()->TextOut(10 * (i % 7), 3 * i, QStringLiteral("line %1").arg(i * 7919));
      QString told;
      try {
        printer.NewPage();
      } catch (const EPrinter& e) {
        told = e.Message().mid(e.Message().lastIndexOf(QStringLiteral("\". ")) + 3);
      }
      const QStringList facts{told, printer.Printing() ? QStringLiteral("open") : QStringLiteral("ended"),
                              printer.Aborted() ? QStringLiteral("aborted") : QStringLiteral("not aborted"),
                              QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u',')};
      printer.BeginDoc();
      printer.Abort();
      throw EPrinter(facts.join(QStringLiteral(" | ")));
    });
    EXPECT_EQ(failure, QStringLiteral("%1 | ended | aborted | ").arg(QString::fromLocal8Bit(std::strerror(EFBIG))).toStdString());
  }
}

// The system's folder of temporary files (TMPDIR), a folder of the test's own while it lives.
class TemporaryFolderMoved : public QTemporaryDir {
 public:
  TemporaryFolderMoved() : before_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(path())); }
  ~TemporaryFolderMoved() {
    if (before_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", before_);
  }

 private:
  QByteArray before_;
};

// A print of another process: a forked child starts a document for a print queue, writes a page
// of it into its spool folder, and waits until the test kills it.
bool PrintsAPage() {
  TPrinter& printer = *Printer();
  printer.BeginDoc();
  printer.Canvas()->TextOut(100, 100, QStringLiteral("printing when killed"));
  printer.NewPage();
  return true;
}

// Prints to a print queue, in the test's own temporary folder.
class SpoolTest : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    ASSERT_TRUE(temporary.isValid());
    Printer()->SetPrinterList({testing::SystemQueue(QStringLiteral("qelraw"))});
  }
  // The folders in the temporary folder.
  QStringList Folders() const { return QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden); }

  const TemporaryFolderMoved temporary;
};

// A print queue's document is written into a folder of its own in the temporary folder. A
// process killed while it prints leaves its folder behind, document and all; the next print of
// any process sweeps it, and leaves alone the folder of a process still printing.
TEST_F(SpoolTest, TheSpoolFolderOfAKilledPrintIsSweptByTheNextPrint) {
  TPrinter& printer = *Printer();

  testing::TPausedChild killed(PrintsAPage);
  ASSERT_TRUE(killed.Started());
  const QStringList killedFolder = Folders();
  ASSERT_EQ(killedFolder.size(), 1);
  testing::TPausedChild printing(PrintsAPage);
  ASSERT_TRUE(printing.Started());
  QStringList printingFolder = Folders();
  printingFolder.removeAll(killedFolder[0]);
  ASSERT_EQ(printingFolder.size(), 1);
  killed.Kill();
  EXPECT_FALSE(QDir(temporary.filePath(killedFolder[0])).isEmpty(QDir::Files | QDir::Hidden));

  printer.BeginDoc();
  EXPECT_EQ(Folders().size(), 2);  // this print's, and the one still printing
  EXPECT_FALSE(Folders().contains(killedFolder[0]));
  EXPECT_TRUE(Folders().contains(printingFolder[0]));
  printer.Abort();
  EXPECT_EQ(Folders(), printingFolder);

  printing.Kill();
  printer.BeginDoc();
  printer.Abort();
  EXPECT_EQ(Folders(), QStringList());
}

// A print never waits for the lock of the temporary folder, which any process that may open the
// folder can hold as long as it likes: while another process holds it, a print starts and ends,
// and the folder a killed print left behind waits for a later print, which sweeps it once the
// lock is let go.
TEST_F(SpoolTest, APrintDoesNotWaitForTheTemporaryFoldersLockHeldByAnotherProcess) {
  TPrinter& printer = *Printer();
  testing::TPausedChild(PrintsAPage).Kill();
  const QStringList left = Folders();
  ASSERT_EQ(left.size(), 1);

  testing::TPausedChild held(testing::HoldingLock(temporary.path(), LOCK_EX));
  ASSERT_TRUE(held.Started());
  const std::string failure = testing::FailureUnlessDoneWithin(30, [&printer] {
    printer.BeginDoc();
    printer.Canvas()->TextOut(100, 100, QStringLiteral("beside a held lock"));
    if (!printer.Printing()) throw std::runtime_error("not printing");
    printer.Abort();
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Folders(), left);
  held.Kill();
  printer.BeginDoc();
  printer.Abort();
  EXPECT_EQ(Folders(), QStringList());
}

// A document for a print queue goes to the queue's server as a PDF job with its title, paper and
// driver settings. A server that does not answer (stopped in its tracks, or gone) ends the job
// within seconds instead of minutes with an error that says so, and the document is dropped.
TEST_F(PrintersTest, APrintQueueTakesTheDocumentOrItsServerIsSaidNotToAnswer) {
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddRawQueue(QStringLiteral("qelraw"))) GTEST_SKIP() << server.Reason().toStdString();
  TPrinterInfo queue = testing::SystemQueue(QStringLiteral("qelraw"));
  queue.Dpi = 300;
  TPrinter& printer = *Printer();
  printer.SetPrinterList({queue});
  const auto print = [&](const QString& Title) {
    printer.DeviceMode()->dmPaperSize = DMPAPER_A5;
    printer.DeviceMode()->DriverOptions = {{QStringLiteral("print-color-mode"), QStringLiteral("monochrome")}};
    printer.SetTitle(Title);
    printer.BeginDoc();
    printer.Canvas()->TextOut(300, 300, Title);
    printer.EndDoc();
  };
  print(QStringLiteral("Ledger"));
  EXPECT_EQ(printer.JobLog().back().Event, pjEndDoc);
  std::vector<testing::TPrintServerJob> jobs = server.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Name.toStdString(), "Ledger");
  EXPECT_EQ(jobs[0].Attributes[QStringLiteral("media")].toStdString(), "iso_a5_148x210mm");
  EXPECT_EQ(jobs[0].Attributes[QStringLiteral("print-color-mode")].toStdString(), "monochrome");
  QFile document(Path(QStringLiteral("job.pdf")));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  ASSERT_EQ(document.write(jobs[0].Document), jobs[0].Document.size());
  document.close();
  EXPECT_EQ(testing::PdfPageText(document.fileName(), 1).toStdString(), "Ledger");

  const QString silent = QStringLiteral("Cannot print on qelraw: the print server %1 does not answer").arg(server.Socket());
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "stopped");
    server.Silence(gone);
    QElapsedTimer clock;
    clock.start();
    try {
      print(QStringLiteral("Unanswered"));
      ADD_FAILURE() << "no error";
    } catch (const EPrinter& error) {
      // A stopped server holds the document it was sent, and prints it once it runs again.
      EXPECT_EQ(error.Message().toStdString(),
                (gone ? silent : silent + QStringLiteral("; it has the document and may still print it once it answers again"))
                    .toStdString());
    }
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.JobLog().back().Event, pjAbort);
  }
}

}  // namespace
}  // namespace qel
