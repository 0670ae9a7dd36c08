#pragma once
// A grid printed to a PDF printer, for the tests that read back what a page shows.
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "grid/view/QelGrids.h"
#include "platform/testing/Images.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {

// Pixels close to Color: pictures reach the PDF compressed, so their colours shift a little.
inline bool Near(TColor A, TColor B) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 40) return false;
  return true;
}
inline int CountNear(const QImage& Image, TColor Color) {
  int count = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) count += Near(testing::PixelColor(Image, x, y), Color);
  return count;
}
inline TRect BoxNear(const QImage& Image, TColor Color) {
  TRect box;
  bool any = false;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      if (!Near(testing::PixelColor(Image, x, y), Color)) continue;
      box = any ? TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1))
                : TRect(x, y, x + 1, y + 1);
      any = true;
    }
  return box;
}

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
