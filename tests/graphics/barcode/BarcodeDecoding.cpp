/*
 * Turns a QImage or a module string into a grey pixel buffer and lets ZXing read it, so that a
 * test can compare the text read back with the text encoded. Both producers append their rows top
 * to bottom without padding, the layout Decode assumes when it wraps the pixels in a view.
 */
#include "BarcodeDecoding.h"

#include "graphics/barcode/BarcodeEncoder.h"

#include <ZXing/ReadBarcode.h>

#include <cmath>

namespace qel::testing {

LumImage FromImage(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  LumImage lum{grey.width(), grey.height(), {}};
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    // Copies just the visible width: QImage pads scan lines to a multiple of four bytes, and such
    // padding would shift the rows below.
    lum.pixels.insert(lum.pixels.end(), row, row + grey.width());
  }
  return lum;
}

LumImage RenderModules(const QByteArray& modules, int pixelsPerModule, double ratio) {
  const int wide = int(std::lround(pixelsPerModule * ratio));
  // Indexed by width class minus one; 4 pixels at ratio 2.5 give 4, 10, 15 and 20.
  const int widths[4] = {pixelsPerModule, wide, wide * 3 / 2, wide * 2};
  const int quiet = 10 * pixelsPerModule;
  int total = 2 * quiet;
  for (char m : modules) {
    int widthClass = 0;
    TzvbBarLineType kind{};
    ModuleElement(m, "Test", widthClass, kind);
    total += widths[widthClass - 1];
  }
  LumImage image{total, 40 * pixelsPerModule, {}};
  std::vector<unsigned char> row(size_t(total), 255);
  int x = quiet;
  for (char m : modules) {
    int widthClass = 0;
    TzvbBarLineType kind{};
    ModuleElement(m, "Test", widthClass, kind);
    const int w = widths[widthClass - 1];
    // Half-height bars are painted full height here, as one row serves the whole image.
    if (kind != TzvbBarLineType::white) std::fill_n(row.begin() + x, w, 0);
    x += w;
  }
  for (int y = 0; y < image.height; ++y) image.pixels.insert(image.pixels.end(), row.begin(), row.end());
  return image;
}

std::string Decode(const LumImage& image, bool addOn) {
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryCode39ExtendedMode(true);
  hints.setTryRotate(true);
  hints.setEanAddOnSymbol(addOn ? ZXing::EanAddOnSymbol::Require : ZXing::EanAddOnSymbol::Ignore);
  const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  return result.isValid() ? result.text() : std::string();
}

}  // namespace qel::testing
