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
  QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
  const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
  if (cupsd.isEmpty() || lpadmin.isEmpty())
    GTEST_SKIP() << "cupsd and lpadmin are not installed (Debian package cups): no CUPS server can run for "
                    "this test";
  const QString root = dir_.path();
  QDir(root).mkpath(QStringLiteral("spool"));
  QDir(root).mkpath(QStringLiteral("cache"));
  QDir(root).mkpath(QStringLiteral("log"));
  const QString socket = root + QStringLiteral("/cups.sock");
  QFile conf(root + QStringLiteral("/cupsd.conf"));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write(QStringLiteral("Listen %1\nDefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                            "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n")
                 .arg(socket)
                 .toUtf8());
  conf.close();
  QFile files(root + QStringLiteral("/cups-files.conf"));
  ASSERT_TRUE(files.open(QIODevice::WriteOnly));
  files.write(QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "FileDevice Yes\n")
                  .arg(root)
                  .toUtf8());
  files.close();
  QProcess server;
  server.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), conf.fileName(), QStringLiteral("-s"),
                       files.fileName()});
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
  int added = -1;
  for (int attempt = 0; attempt < 50 && added != 0; ++attempt) {
    if (server.state() != QProcess::Running)
      GTEST_SKIP() << "cupsd cannot run here: " << server.readAllStandardError().toStdString();
    added = QProcess::execute(lpadmin, {QStringLiteral("-h"), socket, QStringLiteral("-p"), QStringLiteral("qeltest"),
                                        QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                        QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/generic.ppd")});
    if (added != 0) server.waitForFinished(100);
  }
  if (added != 0) GTEST_SKIP() << "the test's CUPS server takes no queue here (lpadmin failed)";

  TPrinterInfo queue;
  queue.Name = QStringLiteral("qeltest");
  queue.Kind = pkSystem;
  TPrinterOptions options = PrinterOptions(queue, TDeviceMode());
  ASSERT_FALSE(options.empty());
  TPrinterOption& first = options.front();
  ASSERT_GE(first.Values.size(), 2);
  EXPECT_EQ(first.Values.size(), first.Captions.size());
  EXPECT_TRUE(first.Values.contains(first.Value));
  const QString other = first.Values[first.Values.indexOf(first.Value) == 0 ? 1 : 0];
  first.Value = other;
  const TDeviceMode mode = WithPrinterOptions(queue, options, TDeviceMode());
  EXPECT_EQ(mode.DriverOptions.at(first.Name), other);
  EXPECT_EQ(Named(PrinterOptions(queue, mode), first.Name).Value, other);
  first.Value = QStringLiteral("no-such-value");
  EXPECT_THROW(WithPrinterOptions(queue, options, TDeviceMode()), EPrinter);
}

}  // namespace
}  // namespace qel
