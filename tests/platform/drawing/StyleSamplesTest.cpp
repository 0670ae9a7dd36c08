#include <QImage>
#include <gtest/gtest.h>

#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"
#include "platform/services/StyleSamples.h"

namespace qel {
namespace {

// The format dialog shows a brush by its sample: each hatch sample draws the lines that the
// canvas draws for that style (CanvasTest checks the canvas's own lines).
TEST(StyleSamplesTest, EachHatchSampleShowsTheCanvassLines) {
  RegisterStyleSamples();
  struct Case {
    const char* name;
    bool (*set)(int x, int y);
  };
  const Case cases[] = {
      {"bsHorizontal", [](int, int y) { return y % 8 == 0; }},
      {"bsVertical", [](int x, int) { return x % 8 == 0; }},
      {"bsFDiagonal", [](int x, int y) { return x % 8 == y % 8; }},
      {"bsBDiagonal", [](int x, int y) { return x % 8 == 7 - y % 8; }},
      {"bsCross", [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
      {"bsDiagCross", [](int x, int y) { return x % 8 == y % 8 || x % 8 == 7 - y % 8; }},
  };
  for (const Case& c : cases) {
    TBitmap bitmap;
    LoadBitmapResource(QString::fromLatin1(c.name), bitmap);
    const QImage image = bitmap.ToImage();
    // The inside of the sample's frame shows the lines, wherever the 8 x 8 cell begins.
    const auto showsLinesFrom = [&](int dx, int dy) {
      for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 21; ++x)
          if ((qGray(image.pixel(x, y)) < 128) != c.set(x + dx, y + dy)) return false;
      return true;
    };
    bool shown = false;
    for (int dy = 0; dy < 8 && !shown; ++dy)
      for (int dx = 0; dx < 8 && !shown; ++dx) shown = showsLinesFrom(dx, dy);
    EXPECT_TRUE(shown) << c.name;
  }
}

}  // namespace
}  // namespace qel
