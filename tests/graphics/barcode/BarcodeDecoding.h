#pragma once
// Test side: reading barcodes back with a real decoder.
#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

namespace qel::testing {

// A grey image, one byte per pixel, 0 black and 255 white.
struct LumImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// An image as grey levels.
LumImage FromImage(const QImage& image);

// Module string drawn with a quiet zone of ten narrow modules on either side.
LumImage RenderModules(const QByteArray& modules, int pixelsPerModule, double ratio = 2.5);

// The text a decoder reads from the image (Code 39 read as full ASCII), empty when it reads
// nothing. With addOn set, a following EAN/UPC add-on is required and read too.
std::string Decode(const LumImage& image, bool addOn = false);
inline std::string Decode(const QImage& image) { return Decode(FromImage(image)); }

}  // namespace qel::testing
