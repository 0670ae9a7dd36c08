// A printer's driver settings: the PDF printer's resolution and colour, which its documents are
// printed with, and a CUPS print queue's settings where a CUPS server can run for the test.
#include <dlfcn.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

#include "platform/printing/PrinterOptions.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "platform/testing/PrintServer.h"

// The destinations and capabilities that libcups hands out, followed from the moment they are
// taken to the moment they are freed; and a capability read that can be made to fail, as it
// does when the server refuses it or loses the connection after the queue was found.
namespace {

std::mutex heldMutex;
std::set<const void*> held;
bool capabilitiesRefused = false;

template <class Function>
Function Next(const char* Name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, Name));
}
void Hold(const void* Given) {
  const std::lock_guard lock(heldMutex);
  if (Given) held.insert(Given);
}
void Release(const void* Freed) {
  const std::lock_guard lock(heldMutex);
  held.erase(Freed);
}
std::size_t HeldCount() {
  const std::lock_guard lock(heldMutex);
  return held.size();
}

}  // namespace

extern "C" {
int cupsGetDests2(http_t* Http, cups_dest_t** Dests) {
  static const auto next = Next<int (*)(http_t*, cups_dest_t**)>("cupsGetDests2");
  const int count = next(Http, Dests);
  Hold(*Dests);
  return count;
}
cups_dest_t* cupsGetNamedDest(http_t* Http, const char* Name, const char* Instance) {
  static const auto next = Next<cups_dest_t* (*)(http_t*, const char*, const char*)>("cupsGetNamedDest");
  cups_dest_t* dest = next(Http, Name, Instance);
  Hold(dest);
  return dest;
}
void cupsFreeDests(int Count, cups_dest_t* Dests) {
  static const auto next = Next<void (*)(int, cups_dest_t*)>("cupsFreeDests");
  Release(Dests);
  next(Count, Dests);
}
cups_dinfo_t* cupsCopyDestInfo(http_t* Http, cups_dest_t* Dest) {
  static const auto next = Next<cups_dinfo_t* (*)(http_t*, cups_dest_t*)>("cupsCopyDestInfo");
  if (capabilitiesRefused) return nullptr;
  cups_dinfo_t* info = next(Http, Dest);
  Hold(info);
  return info;
}
void cupsFreeDestInfo(cups_dinfo_t* Info) {
  static const auto next = Next<void (*)(cups_dinfo_t*)>("cupsFreeDestInfo");
  Release(Info);
  next(Info);
}
}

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
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddDriverQueue(QStringLiteral("qeltest"))) GTEST_SKIP() << server.Reason().toStdString();

  TPrinterInfo queue = testing::SystemQueue(QStringLiteral("qeltest"));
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

// The message of a failure to read a queue's settings, through either way in.
QString Failure(const TPrinterInfo& Queue, const TPrinterOptions* Chosen) {
  try {
    if (Chosen)
      WithPrinterOptions(Queue, *Chosen, TDeviceMode());
    else
      PrinterOptions(Queue, TDeviceMode());
    return QStringLiteral("no error");
  } catch (const EPrinter& error) {
    return error.Message();
  }
}

// A queue the server does not have keeps its message. A server stopped in its tracks (it takes
// the connection and never answers) or gone is said not to answer, by both ways in, within
// seconds instead of minutes; the application's timers run on while it waits.
TEST_F(PrinterOptionsTest, AServerThatDoesNotAnswerIsToldApartFromAMissingQueue) {
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddDriverQueue(QStringLiteral("qeltest"))) GTEST_SKIP() << server.Reason().toStdString();
  TPrinterInfo queue = testing::SystemQueue(QStringLiteral("qeltest"));
  const TPrinterOptions offered = PrinterOptions(queue, TDeviceMode());
  TPrinterInfo missing = queue;
  missing.Name = QStringLiteral("qellib-no-such-queue");
  for (const TPrinterOptions* chosen : {static_cast<const TPrinterOptions*>(nullptr), &offered})
    EXPECT_EQ(Failure(missing, chosen).toStdString(),
              "Cannot ask the printer qellib-no-such-queue for its settings: The printer or class does not exist.");

  const QString silent =
      QStringLiteral("Cannot ask the printer qeltest for its settings: the print server %1 does not answer").arg(server.Socket());
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "stopped");
    server.Silence(gone);
    for (const TPrinterOptions* chosen : {static_cast<const TPrinterOptions*>(nullptr), &offered}) {
      int ticks = 0;
      QTimer timer;
      timer.setInterval(20);
      QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
      timer.start();
      QElapsedTimer clock;
      clock.start();
      EXPECT_EQ(Failure(queue, chosen).toStdString(), silent.toStdString());
      EXPECT_LT(clock.elapsed(), 15000);
      if (!gone) {
        EXPECT_GT(ticks, 10) << "the timers stood still while the server was asked";
      }
    }
  }
}

// A queue found whose capabilities cannot be read: both ways in raise, and every destination
// and capability they took is freed.
TEST_F(PrinterOptionsTest, WhatWasAskedIsFreedWhenTheCapabilitiesCannotBeRead) {
  testing::TTestPrintServer server;
  if (!server.Running() || !server.AddDriverQueue(QStringLiteral("qeltest"))) GTEST_SKIP() << server.Reason().toStdString();
  TPrinterInfo queue = testing::SystemQueue(QStringLiteral("qeltest"));
  const TPrinterOptions offered = PrinterOptions(queue, TDeviceMode());
  ASSERT_EQ(HeldCount(), 0u);
  capabilitiesRefused = true;
  EXPECT_TRUE(Failure(queue, nullptr).startsWith(QStringLiteral("Cannot ask the printer qeltest for its settings")));
  EXPECT_TRUE(Failure(queue, &offered).startsWith(QStringLiteral("Cannot ask the printer qeltest for its settings")));
  capabilitiesRefused = false;
  EXPECT_EQ(HeldCount(), 0u) << "destinations or capabilities left unfreed";
}

}  // namespace
}  // namespace qel
