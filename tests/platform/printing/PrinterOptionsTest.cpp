// A printer's driver settings: the PDF printer's resolution and colour, which its documents are
// printed with, and a CUPS print queue's settings where a CUPS server can run for the test.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "platform/printing/PrinterOptions.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"

namespace qel {
namespace {

class PrinterOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  QTemporaryDir dir_;
};

const TPrinterOption& Named(const TPrinterOptions& Options, const QString& Name) {
  for (const TPrinterOption& option : Options)
    if (option.Name == Name) return option;
  throw std::runtime_error("no option " + Name.toStdString());
}

TEST_F(PrinterOptionsTest, ThePdfPrinterOffersItsResolutionAndColour) {
  const TPrinterInfo pdf = PdfPrinterInfo(QStringLiteral("QelLib PDF"), 600);
  TPrinterOptions options = PrinterOptions(pdf, TDeviceMode());
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].Caption, QStringLiteral("分辨率"));
  EXPECT_EQ(options[0].Value, QStringLiteral("600"));
  EXPECT_TRUE(options[0].Values.contains(QStringLiteral("1200")));
  EXPECT_EQ(options[0].Captions[options[0].Values.indexOf(QStringLiteral("300"))], QStringLiteral("300 dpi"));
  EXPECT_EQ(options[1].Caption, QStringLiteral("颜色"));
  EXPECT_EQ(options[1].Captions, QStringList({QStringLiteral("彩色"), QStringLiteral("黑白")}));
  EXPECT_EQ(options[1].Value, QStringLiteral("color"));

  options[0].Value = QStringLiteral("300");
  options[1].Value = QStringLiteral("monochrome");
  const TDeviceMode mode = WithPrinterOptions(pdf, options, TDeviceMode());
  EXPECT_EQ(mode.dmPrintQuality, 300);
  EXPECT_EQ(mode.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_TRUE(mode.dmFields & DM_PRINTQUALITY);
  EXPECT_TRUE(mode.dmFields & DM_COLOR);
  // Read back, the mode shows what was chosen.
  EXPECT_EQ(Named(PrinterOptions(pdf, mode), QStringLiteral("Color")).Value, QStringLiteral("monochrome"));
  EXPECT_EQ(Named(PrinterOptions(pdf, mode), QStringLiteral("Resolution")).Value, QStringLiteral("300"));
}

TEST_F(PrinterOptionsTest, AValueNotOfferedIsRefused) {
  const TPrinterInfo pdf = PdfPrinterInfo(QStringLiteral("QelLib PDF"));
  for (const QString& bad : {QStringLiteral("7"), QStringLiteral("-600"), QString()}) {
    TPrinterOptions options = PrinterOptions(pdf, TDeviceMode());
    options[0].Value = bad;
    EXPECT_THROW(WithPrinterOptions(pdf, options, TDeviceMode()), EPrinter) << bad.toStdString();
  }
}

// A document of the PDF printer set to 150 dpi and monochrome: its page measures 150 pixels an
// inch and a red square comes out grey.
TEST_F(PrinterOptionsTest, APdfIsPrintedAtItsResolutionAndInItsColour) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome);
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
    TPrinter& printer = *Printer();
    const TPrinterInfo pdf = printer.PrinterList()[0];
    TPrinterOptions options = PrinterOptions(pdf, *printer.DeviceMode());
    options[0].Value = QStringLiteral("150");
    options[1].Value = monochrome ? QStringLiteral("monochrome") : QStringLiteral("color");
    *printer.DeviceMode() = WithPrinterOptions(pdf, options, *printer.DeviceMode());
    const QString file = dir_.filePath(QStringLiteral("colour.pdf"));
    printer.SetOutputFileName(file);
    printer.BeginDoc();
    EXPECT_EQ(printer.DeviceCaps(LOGPIXELSX), 150);
    TCanvas& canvas = *printer.Canvas();
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(TRect(150, 150, 300, 300));  // one inch in, an inch square
    printer.EndDoc();
    const QImage page = testing::PdfPageImage(printer.LastFileName(), 1, 72);
    const QColor shown = page.pixelColor(108, 108);
    if (monochrome) {
      EXPECT_EQ(shown.red(), shown.green());
      EXPECT_EQ(shown.green(), shown.blue());
      EXPECT_LT(shown.red(), 200);
    } else {
      EXPECT_GT(shown.red(), 200);
      EXPECT_LT(shown.green(), 50);
    }
  }
}

// A print queue CUPS cannot tell about: asking for its settings raises, naming it.
TEST_F(PrinterOptionsTest, AQueueThatCannotBeAskedRaises) {
  TPrinterInfo queue;
  queue.Name = QStringLiteral("qellib-no-such-queue");
  queue.Kind = pkSystem;
  try {
    PrinterOptions(queue, TDeviceMode());
    FAIL() << "no error";
  } catch (const EPrinter& error) {
    EXPECT_TRUE(error.Message().contains(queue.Name)) << error.Message().toStdString();
  }
}

// A CUPS server of the test's own with one queue of the sample driver: its settings come from
// CUPS, a choice is kept in the device mode, and one the queue does not offer is refused.
TEST_F(PrinterOptionsTest, ACupsQueueOffersItsDriversSettings) {
  const auto tool = [](const char* Name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(Name), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
  };
  const QString cupsd = tool("cupsd"), lpadmin = tool("lpadmin"), ppdc = tool("ppdc");
  if (cupsd.isEmpty() || lpadmin.isEmpty() || ppdc.isEmpty())
    GTEST_SKIP() << "cupsd, lpadmin or ppdc is not installed (Debian packages cups-daemon, cups-client, "
                    "cups-ppdc): no CUPS server can run for this test";
  const QString root = dir_.path();
  for (const char* folder : {"spool", "cache", "log", "ppd"}) QDir(root).mkpath(QString::fromLatin1(folder));
  // The sample driver's colour ink-jet printer.
  if (QProcess::execute(ppdc, {QStringLiteral("-d"), root + QStringLiteral("/ppd"),
                               QStringLiteral("/usr/share/cups/drv/sample.drv")}) != 0 ||
      !QFile::exists(root + QStringLiteral("/ppd/deskjet.ppd")))
    GTEST_SKIP() << "ppdc makes no printer description from the sample driver here";
  const QString socket = root + QStringLiteral("/cups.sock");
  const auto write = [&](const QString& Name, const QString& Text) {
    QFile file(root + u'/' + Name);
    return file.open(QIODevice::WriteOnly) && file.write(Text.toUtf8()) == Text.toUtf8().size();
  };
  ASSERT_TRUE(write(QStringLiteral("cupsd.conf"),
                    QStringLiteral("Listen %1\nDefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n"
                                   "</Location>\n<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n")
                        .arg(socket)));
  ASSERT_TRUE(write(QStringLiteral("cups-files.conf"),
                    QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1\n"
                                   "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                   "PageLog %1/log/page_log\nFileDevice Yes\n")
                        .arg(root)));
  QProcess server;
  server.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
  if (!server.waitForStarted(5000)) GTEST_SKIP() << "cupsd does not start here: " << server.errorString().toStdString();
  cupsSetServer(socket.toUtf8().constData());
  struct Stop {
    QProcess& server;
    ~Stop() {
      cupsSetServer(nullptr);
      server.terminate();
      server.waitForFinished(5000);
    }
  } stop{server};
  for (int waited = 0; waited < 50 && !QFile::exists(socket) && server.state() == QProcess::Running; ++waited)
    server.waitForFinished(100);
  if (!QFile::exists(socket)) GTEST_SKIP() << "cupsd cannot run here: " << server.readAllStandardError().toStdString();
  if (QProcess::execute(lpadmin, {QStringLiteral("-h"), socket, QStringLiteral("-p"), QStringLiteral("qeltest"),
                                  QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                  QStringLiteral("-P"), root + QStringLiteral("/ppd/deskjet.ppd")}) != 0)
    GTEST_SKIP() << "the test's CUPS server takes no queue here (lpadmin failed)";

  TPrinterInfo queue;
  queue.Name = QStringLiteral("qeltest");
  queue.Kind = pkSystem;
  TPrinterOptions options = PrinterOptions(queue, TDeviceMode());
  // The standard settings first, with the queue's defaults; every value has its caption.
  ASSERT_GE(options.size(), 3u);
  EXPECT_EQ(options[0].Name, QStringLiteral("media-source"));
  EXPECT_EQ(options[1].Name, QStringLiteral("print-color-mode"));
  EXPECT_EQ(options[2].Name, QStringLiteral("printer-resolution"));
  for (const TPrinterOption& option : options) {
    EXPECT_EQ(option.Values.size(), option.Captions.size()) << option.Name.toStdString();
    EXPECT_TRUE(option.Values.contains(option.Value)) << option.Name.toStdString();
  }
  EXPECT_TRUE(options[1].Values.contains(QStringLiteral("monochrome")));
  EXPECT_TRUE(options[2].Values.contains(QStringLiteral("600dpi")));
  EXPECT_EQ(options[2].Value, QStringLiteral("300dpi"));

  // Chosen, the settings go into the device mode for the job and read back from it.
  options[1].Value = QStringLiteral("monochrome");
  options[2].Value = QStringLiteral("600dpi");
  const TDeviceMode mode = WithPrinterOptions(queue, options, TDeviceMode());
  EXPECT_EQ(mode.DriverOptions.at(QStringLiteral("print-color-mode")), QStringLiteral("monochrome"));
  EXPECT_EQ(mode.dmColor, DMCOLOR_MONOCHROME);
  const TPrinterOptions again = PrinterOptions(queue, mode);
  EXPECT_EQ(Named(again, QStringLiteral("printer-resolution")).Value, QStringLiteral("600dpi"));
  EXPECT_EQ(Named(again, QStringLiteral("print-color-mode")).Value, QStringLiteral("monochrome"));

  options[0].Value = QStringLiteral("no-such-slot");
  EXPECT_THROW(WithPrinterOptions(queue, options, TDeviceMode()), EPrinter);
}

}  // namespace
}  // namespace qel
