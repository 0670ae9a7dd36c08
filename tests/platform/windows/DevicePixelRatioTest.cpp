// Windows at a device pixel ratio of 2: their surfaces hold device pixels while canvases,
// painting and composing keep logical coordinates.
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "Probe.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/WindowSystem.h"

namespace qel::testing {
namespace {

// Fills itself blue.
class Patch : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  // Draws in logical coordinates: a patch of 10 by 10 covers 20 by 20 device pixels.
  void Paint() override {
    Canvas()->Brush().SetColor(clBlue);
    Canvas()->FillRect(Rect(0, 0, Width(), Height()));
  }
};

class DevicePixelRatioTest : public ::testing::Test {
 protected:
  // The ratio is set before the form is created, so its windows start out at 2. A plain member
  // would be built before this body runs, hence the pointer.
  DevicePixelRatioTest() {
    WindowSystem().SetDevicePixelRatio(2);
    shown = std::make_unique<ShownForm>();
    probe = shown->probe;
  }
  ~DevicePixelRatioTest() override {
    // The form goes first, so the ratio does not change under living windows.
    shown.reset();
    WindowSystem().SetDevicePixelRatio(0);
  }

  static QRgb rgb(TColor color) { return ColorToQRgb(color); }

  Driver driver;
  std::unique_ptr<ShownForm> shown;
  Probe* probe = nullptr;
};

TEST_F(DevicePixelRatioTest, TheSurfaceHasDevicePixelsAndDrawingLandsAtTwiceItsCoordinates) {
  probe->painter = [](TCanvas& canvas) {
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(10, 10, 20, 20));
    canvas.Pen().SetColor(clBlue);
    canvas.MoveTo(30, 5);
    canvas.LineTo(60, 5);
  };
  probe->Invalidate();
  driver.pump();
  const QImage& surface = driver.surface(probe);
  EXPECT_EQ(surface.size(), QSize(200, 160));
  EXPECT_EQ(surface.devicePixelRatio(), 2);
  EXPECT_EQ(probe->ClientRect(), Rect(0, 0, 100, 80));
  struct Case {
    int x, y;
    TColor color;
    bool expected;
  };
  // The square from 10 up to 20 fills device pixels 20 to 39. The line at y = 5 covers device rows
  // 10 and 11 and columns 60 to 119; its end point at x = 60 is not drawn, so column 120 stays
  // free.
  const Case cases[] = {
      {20, 20, clRed, true},  {39, 39, clRed, true},  {19, 19, clRed, false}, {40, 40, clRed, false},
      {60, 10, clBlue, true}, {119, 11, clBlue, true}, {60, 12, clBlue, false}, {120, 10, clBlue, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(surface.pixel(c.x, c.y) == rgb(c.color), c.expected) << "device pixel " << c.x << "," << c.y;

  TCanvas& canvas = *probe->Canvas();
  EXPECT_EQ(canvas.Pixel(15, 15), clRed);
  // The first point past the 100 by 80 client area has no color.
  EXPECT_EQ(canvas.Pixel(100, 80), CLR_INVALID);
  canvas.SetPixel(50, 50, clGreen);
  // One logical pixel at (50, 50) becomes a block of four device pixels, 100 and 101 both ways.
  for (int y : {100, 101}) {
    for (int x : {100, 101}) EXPECT_EQ(surface.pixel(x, y), rgb(clGreen)) << x << "," << y;
  }
  EXPECT_NE(surface.pixel(102, 100), rgb(clGreen));
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 100, 80));
}

TEST_F(DevicePixelRatioTest, BlocksCopyAndXorLinesUndoInLogicalCoordinates) {
  TCanvas& canvas = *probe->Canvas();
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(10, 10, 20, 20));
  // Source and target are on the same canvas. The copy, from x = 40 up to 50, fills device columns
  // 80 to 99.
  canvas.CopyRect(Rect(40, 10, 50, 20), canvas, Rect(10, 10, 20, 20));
  const QImage& surface = driver.surface(probe);
  EXPECT_EQ(surface.pixel(80, 20), rgb(clRed));
  EXPECT_EQ(surface.pixel(99, 39), rgb(clRed));
  EXPECT_NE(surface.pixel(100, 40), rgb(clRed));
  EXPECT_NE(surface.pixel(79, 19), rgb(clRed));

  // A copy is needed because surface refers to the live image, which the lines below change.
  const QImage before = surface.copy();
  canvas.Pen().SetMode(pmXor);
  canvas.Pen().SetColor(clWhite);
  for (int pass = 0; pass < 2; ++pass) {
    canvas.MoveTo(0, 15);
    canvas.LineTo(90, 15);
    // Without this check the final comparison would also pass if neither line drew anything.
    if (pass == 0) {
      EXPECT_NE(driver.surface(probe), before);
    }
  }
  EXPECT_EQ(driver.surface(probe), before);
}

TEST_F(DevicePixelRatioTest, WindowlessChildrenAndTheComposedWindowKeepDevicePixels) {
  auto* patch = new Patch(shown->form.get());
  patch->SetParent(shown->form.get());
  patch->SetBounds(150, 20, 10, 10);
  probe->painter = [](TCanvas& canvas) {
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(10, 10, 20, 20));
  };
  probe->Invalidate();
  driver.pump();
  // The patch has no window of its own, so its pixels are on the form's surface: x from 2 * 150 =
  // 300 to 319, y from 40 to 59.
  const QImage& formSurface = driver.surface(shown->form.get());
  EXPECT_EQ(formSurface.pixel(300, 40), rgb(clBlue));
  EXPECT_EQ(formSurface.pixel(319, 59), rgb(clBlue));
  EXPECT_NE(formSurface.pixel(320, 60), rgb(clBlue));
  EXPECT_NE(formSurface.pixel(299, 39), rgb(clBlue));

  // Composed at the ratio, the probe (at 10, 10 in the form) shows its square pixel for pixel.
  QImage screen(600, 400, QImage::Format_RGB32);
  // The target holds 600 by 400 device pixels for a form of 300 by 200, so it needs the same ratio
  // for PaintTo to fill it at matching scale.
  screen.setDevicePixelRatio(2);
  screen.fill(Qt::black);
  shown->form->PaintTo(screen, 0, 0);
  EXPECT_EQ(screen.pixel(2 * (10 + 10), 2 * (10 + 10)), rgb(clRed));
  // The square ends at 10 + 20 = 30 in the form, so 59 is its last device pixel; it starts at 40,
  // which leaves 39 outside.
  EXPECT_EQ(screen.pixel(2 * (10 + 20) - 1, 2 * (10 + 20) - 1), rgb(clRed));
  EXPECT_NE(screen.pixel(2 * (10 + 10) - 1, 2 * (10 + 10) - 1), rgb(clRed));
  EXPECT_EQ(screen.pixel(2 * 155, 2 * 25), rgb(clBlue));
}

}  // namespace
}  // namespace qel::testing
