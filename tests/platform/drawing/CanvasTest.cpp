#include "platform/drawing/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace qel {
namespace {

class CanvasTest : public testing::Test {
 protected:
  CanvasTest() : image(40, 30, QImage::Format_RGB32) {
    image.fill(Qt::white);
    canvas.SetSurface(&image);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

  QImage image;
  TCanvas canvas;
};

TEST_F(CanvasTest, LineToLeavesItsEndPoint) {
  canvas.MoveTo(2, 2);
  canvas.LineTo(10, 2);
  EXPECT_EQ(At(2, 2), 0u);
  EXPECT_EQ(At(9, 2), 0u);
  EXPECT_EQ(At(10, 2), 0xFFFFFFu);
  EXPECT_EQ(canvas.PenPos(), Point(10, 2));
}

TEST_F(CanvasTest, NotXorFrameDrawnTwiceRestoresTheImage) {
  canvas.Brush().SetColor(0x3366CC);
  canvas.FillRect(Rect(5, 5, 20, 20));
  const QImage before = image.copy();
  canvas.Pen().SetMode(pmNotXor);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(3, 3, 25, 25);
  EXPECT_EQ(At(3, 3), 0u);
  EXPECT_EQ(At(10, 10), 0xCC6633u);  // TColor is 0x00BBGGRR
  canvas.Rectangle(3, 3, 25, 25);
  EXPECT_EQ(image, before);
}

}  // namespace
}  // namespace qel
