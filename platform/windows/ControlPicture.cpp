/*
 * A control's window is painted into a white off-screen image of the control's own size, and that
 * image goes onto the canvas as one bitmap.
 */
#include "platform/windows/ControlPicture.h"

#include <QImage>

#include "platform/drawing/Bitmap.h"
#include "platform/windows/Controls.h"

namespace qel {

void PaintControlTo(TWinControl& Control, TCanvas& Canvas, int X, int Y) {
  if (!Control.HandleAllocated() || Control.Width() <= 0 || Control.Height() <= 0) return;
  QImage image(Control.Width(), Control.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  Control.PaintTo(image, 0, 0);
  TBitmap bitmap;
  bitmap.SetImage(image);
  Canvas.Draw(X, Y, &bitmap);
}

}  // namespace qel
