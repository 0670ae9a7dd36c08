// Demo section: an animated GIF made from frames drawn on the canvas, then optimised.
#include "DemoSection.h"

#include "graphics/gif/GIFPicture.h"

namespace qeldemo {
namespace {

using namespace qel;

// Redraws one bitmap for each frame and adds it to the picture, giving each added image its own
// delay. When all frames are in, it puts a loop extension on the first one, optimises the whole
// and saves it.
constexpr int kSize = 96;
constexpr int kFrames = 12;

// One frame: a ball moving across a striped background, with the frame number as text.
void DrawFrame(TBitmap& bitmap, int index) {
  TCanvas& canvas = *bitmap.Canvas();
  // The bitmap is reused and the previous frame left the brush clear, so it must be solid again
  // before the fills wipe the old ball and number.
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, kSize, kSize));
  canvas.Brush().SetColor(clSkyBlue);
  for (int y = 0; y < kSize; y += 16) canvas.FillRect(Rect(0, y, kSize, y + 8));
  // Multiplying before dividing keeps the steps even: index 0 gives 8 and index 11 gives 8 + 56 =
  // 64, so the 24-pixel ball stops 8 pixels short of either edge.
  const int x = 8 + index * (kSize - 40) / (kFrames - 1);
  canvas.Brush().SetColor(clRed);
  canvas.Pen().SetColor(clMaroon);
  canvas.Ellipse(x, 30, x + 24, 54);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clNavy);
  canvas.TextOut(4, kSize - 20, QStringLiteral("GIF %1").arg(index + 1));
}

void WriteAnimation(DemoContext& context) {
  TGIFPicture image;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(kSize, kSize);
  for (int i = 0; i < kFrames; ++i) {
    DrawFrame(bitmap, i);
    TGIFSubImage* frame = image.Images().GetImage(image.Add(&bitmap));
    auto* control = new TGIFGraphicControlExtension(frame);
    control->SetDelay(8);
    frame->Extensions().Add(control);
  }
  TGIFSubImage* first = image.Images()[0];
  // Inserted at 0 to stand ahead of the delay extension already added to this frame.
  first->Extensions().Insert(0, new TGIFAppExtNSLoop(first));
  image.OptimizeColorMap();
  image.Optimize({ooMerge, ooCrop, ooColorMap}, rmNone, dmNearest, 8);
  image.SaveToFile(context.path("animation.gif"));
  context.wrote("animation.gif",
                QStringLiteral("an animated GIF of %1 frames drawn on the canvas, optimised").arg(kFrames));
}

const DemoSection section(47, "Animated GIF", WriteAnimation);

}  // namespace
}  // namespace qeldemo
