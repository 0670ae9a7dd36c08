// Drawing with Qt's painter through a canvas: shapes arrive as polygons filled in the brush's
// and the pen's colours, holes stay open, the painter's clip holds, a gradient arrives as a
// picture, a hatch as a hatch, and the canvas keeps its own pen, brush and fill mode.
#include "platform/drawing/CanvasPaintDevice.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfPlayer.h"

namespace qel {
namespace {

TEST(CanvasPaintDevice, PainterDrawingBecomesCanvasShapes) {
  TBitmap bitmap;
  bitmap.SetSize(100, 80);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect(0, 0, 100, 80));
  canvas.Pen().SetColor(clGreen);
  canvas.Pen().SetWidth(3);
  canvas.Brush().SetColor(clYellow);
  canvas.Brush().SetStyle(bsDiagCross);
  canvas.SetPolyFillMode(WINDING);
  {
    TCanvasPaintDevice device(canvas, QSize(100, 80));
    QPainter p(&device);
    QPainterPath ring;  // one path, the inner square a hole by the odd-even rule
    ring.addRect(10, 10, 30, 30);
    ring.addRect(20, 20, 10, 10);
    p.fillPath(ring, Qt::red);
    p.setPen(QPen(Qt::blue, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(50, 10, 90, 10);  // covers y 8..11
    p.setPen(Qt::NoPen);
    p.setClipRect(50, 30, 20, 20);
    p.fillRect(40, 20, 60, 40, Qt::black);
    p.setClipping(false);
    p.translate(0, 60);
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(0, 0, 100, 20, gradient);
  }
  const QImage image = bitmap.ToImage();
  const auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(12, 12), 0xFF0000u);
  EXPECT_EQ(at(25, 25), 0xFFFFFFu);  // the hole
  EXPECT_EQ(at(70, 8), 0x0000FFu);
  EXPECT_EQ(at(70, 11), 0x0000FFu);
  EXPECT_EQ(at(70, 13), 0xFFFFFFu);
  EXPECT_EQ(at(60, 40), 0x000000u);
  EXPECT_EQ(at(45, 40), 0xFFFFFFu);  // outside the clip
  EXPECT_EQ(at(80, 40), 0xFFFFFFu);
  EXPECT_LT(qGray(image.pixel(5, 70)), 40);
  EXPECT_GT(qGray(image.pixel(95, 70)), 215);
  EXPECT_EQ(canvas.Pen().Color(), clGreen);
  EXPECT_EQ(canvas.Pen().Width(), 3);
  EXPECT_EQ(canvas.Brush().Color(), clYellow);
  EXPECT_EQ(canvas.Brush().Style(), bsDiagCross);
  EXPECT_EQ(canvas.PolyFillMode(), WINDING);
}

// A hatch stays a hatch: recorded into a metafile it is the canvas's hatch brush, no picture,
// and played back it draws the lines of Qt's pattern (on the canvas's own 8 x 8 cells).
TEST(CanvasPaintDevice, AHatchIsRecordedAsAHatchBrushOfTheSameLines) {
  const Qt::BrushStyle patterns[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  for (const Qt::BrushStyle pattern : patterns) {
    SCOPED_TRACE(int(pattern));
    emf::TEmfCanvas recorder;
    {
      TCanvasPaintDevice device(recorder, QSize(16, 16));
      QPainter(&device).fillRect(0, 0, 16, 16, QBrush(Qt::black, pattern));
    }
    const emf::TReferenceDevice& reference = recorder.Device();
    const HENHMETAFILE metafile = recorder.Finish(
        TRect(0, 0, MulDiv(16, reference.Millimeters.cx * 100, reference.Pixels.cx),
              MulDiv(16, reference.Millimeters.cy * 100, reference.Pixels.cy)),
        QString());
    for (const auto& record : metafile->Records())
      EXPECT_TRUE(record.Type != emf::EMR_ALPHABLEND && record.Type != emf::EMR_STRETCHDIBITS)
          << record.Type;
    TBitmap played;
    played.SetSize(16, 16);
    played.Canvas()->Brush().SetColor(clWhite);
    played.Canvas()->FillRect(TRect(0, 0, 16, 16));
    PlayEnhMetaFile(*played.Canvas(), *metafile, TRect(0, 0, 16, 16));
    QImage qt(16, 16, QImage::Format_RGB32);
    qt.fill(Qt::white);
    QPainter(&qt).fillRect(0, 0, 16, 16, QBrush(Qt::black, pattern));
    // The same lines, wherever each puts them in its cell.
    const QImage canvas = played.ToImage();
    bool same = false;
    for (int shift = 0; shift < 64 && !same; ++shift) {
      same = true;
      for (int y = 0; y < 8 && same; ++y)
        for (int x = 0; x < 8 && same; ++x)
          same = qGray(canvas.pixel(x, y)) == qGray(qt.pixel(x + shift % 8, y + shift / 8));
    }
    EXPECT_TRUE(same);
  }
}

}  // namespace
}  // namespace qel
