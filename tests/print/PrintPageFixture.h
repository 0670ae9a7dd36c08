#pragma once
// A grid printed to a PDF printer, for the tests that read back what a page shows.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {

class PrintPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    UsePrinter(96);
    print_.SetQelGrid(&grid_);
    print_.ShowProgress = false;
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  // A PDF printer of Dpi dots per inch: 96 puts one grid pixel on one page pixel.
  void UsePrinter(int Dpi) {
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), Dpi)});
    Printer()->SetOutputFileName(dir_.filePath(QStringLiteral("page.pdf")));
  }
  // Prints the grid and answers the file; the job must succeed.
  QString Print() {
    print_.Init();
    print_.PrintReport();
    EXPECT_TRUE(print_.LastError().isEmpty()) << print_.LastError().toStdString();
    return Printer()->LastFileName();
  }

  QTemporaryDir dir_;
  TQelGrid grid_{nullptr};
  TQelPrint print_{nullptr};
};

}  // namespace qel
