/*
 * Paints fixed scene parts on whatever canvas it is handed and takes them by three routes:
 * straight to an image, into an enhanced metafile, or from a metafile back to an image. The parts
 * run one after another on the same canvas, and each inherits the pen, brush and font the previous
 * one left, so their order affects the pixels. Playback goes through the same bitmap rendering as
 * direct drawing, which lets the two images be compared with a tolerance of one pixel. Running an
 * outside converter is separate: it works on files in a temporary folder and reports trouble as a
 * test failure.
 */
#include "MetafileFixtures.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Regions.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfPlayer.h"

namespace qel::testing {

namespace {

void Figures(TCanvas& c) {
  c.Brush().SetColor(clWhite);
  // Covers the whole scene, so later parts that mix with what lies beneath start from known white.
  c.FillRect(Rect(0, 0, SceneWidth, SceneHeight));
  c.Pen().SetColor(clRed);
  c.MoveTo(2, 2);
  c.LineTo(70, 30);
  c.Pen().SetWidth(3);
  c.Pen().SetColor(clBlue);
  c.Brush().SetColor(clYellow);
  c.Rectangle(10, 40, 40, 70);
  c.Brush().SetStyle(bsDiagCross);
  c.Brush().SetColor(clGreen);
  c.Ellipse(45, 40, 85, 75);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clAqua);
  c.Pen().SetWidth(1);
  c.Pen().SetStyle(psDash);
  c.RoundRect(90, 5, 150, 35, 12, 12);
  c.Pen().SetStyle(psSolid);
  // The five points form a star whose outline goes twice round its centre. WINDING therefore fills
  // the centre, while ALTERNATE leaves it open in the second star.
  c.SetPolyFillMode(WINDING);
  c.Brush().SetColor(clFuchsia);
  c.Polygon({{100, 95}, {115, 45}, {130, 95}, {92, 62}, {138, 62}});
  c.SetPolyFillMode(ALTERNATE);
  c.Polygon({{5, 95}, {20, 75}, {35, 95}, {0, 82}, {40, 82}});
  // White in XOR mode inverts what it crosses: white turns black and the yellow rectangle turns
  // blue. The line comes out right only if everything under it was drawn before.
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.MoveTo(0, 50);
  c.LineTo(SceneWidth, 55);
  // Without this, the ellipse outline drawn later in Clipping would invert pixels too.
  c.Pen().SetMode(pmCopy);
  c.Brush().SetColor(clMaroon);
  c.FrameRect(Rect(140, 40, 158, 98));
  c.SetPixel(150, 60, clNavy);
  c.SetPixel(151, 61, clBtnFace);
}

void Texts(TCanvas& c) {
  c.Font().SetName("Arial");
  c.Font().SetSize(9);
  c.Font().SetColor(clNavy);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clSilver);
  c.TextOut(4, 18, "Qel 123");
  c.Brush().SetStyle(bsClear);
  c.Font().SetStyle(FontStyleBit(fsBold));
  c.TextOut(50, 80, "Bold");
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clLime);
  c.TextRect(Rect(92, 38, 120, 50), 92, 38, "clipped text");
  TLogFont rotated = c.Font().LogFont();
  // Escapement counts tenths of a degree, so 900 is a quarter turn and the text runs upwards from
  // its start point.
  rotated.Escapement = 900;
  c.Brush().SetStyle(bsClear);
  c.SelectLogFont(&rotated);
  c.TextOut(155, 95, "up");
  c.SelectLogFont(nullptr);
}

void Clipping(TCanvas& c) {
  const TRegion clip(Rect(60, 0, 90, 40));
  c.SelectClipRgn(&clip);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clTeal);
  // Reaches past the clip on the left, right and bottom, so a lost clip shows up as extra teal.
  c.Ellipse(50, 0, 110, 45);
  c.SelectClipRgn(nullptr);
  c.IntersectClipRect(Rect(0, 0, 40, 40));
  c.ExcludeClipRect(Rect(10, 10, 20, 20));
  c.Brush().SetColor(clOlive);
  // The fill runs to x = 60, but the intersected clip ends it at 40.
  c.FillRect(Rect(0, 25, 60, 38));
  c.SelectClipRgn(nullptr);
}

void Bitmap(TCanvas& c) {
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) bitmap.Canvas()->SetPixel(x, y, (x + y) % 2 ? clRed : clBlue);
  }
  // A 4 x 4 checkerboard becomes 8 x 16, so each source pixel covers a whole block of 2 x 4.
  c.StretchDraw(Rect(42, 82, 50, 98), &bitmap);
  c.Draw(60, 88, &bitmap);
}

void Translucent(TCanvas& c) {
  QImage image(6, 6, QImage::Format_ARGB32);
  // The red is stored unmultiplied, as Format_ARGB32 expects; at alpha 128 it covers white about
  // half.
  image.fill(qRgba(255, 0, 0, 128));
  c.AlphaBlendImage(Rect(70, 84, 82, 96), image, Rect(0, 0, 6, 6));
}

}  // namespace

void OpaqueScene(TCanvas& canvas) {
  Figures(canvas);
  Texts(canvas);
  Clipping(canvas);
  Bitmap(canvas);
}

void Scene(TCanvas& canvas) {
  OpaqueScene(canvas);
  Translucent(canvas);
}

QImage Render(const DrawFunction& draw, int width, int height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  draw(*bitmap.Canvas());
  return bitmap.ToImage();
}

HENHMETAFILE Record(const DrawFunction& draw, int width, int height, const QString& description) {
  emf::TEmfCanvas canvas;
  draw(canvas);
  const emf::TReferenceDevice device = canvas.Device();
  // The frame is in hundredths of a millimetre. On a device of 1280 pixels over 320 mm, for
  // example, 160 pixels give 160 * 32000 / 1280 = 4000, or 40 mm.
  const TRect frame{0, 0, MulDiv(width, device.Millimeters.cx * 100, device.Pixels.cx),
                    MulDiv(height, device.Millimeters.cy * 100, device.Pixels.cy)};
  return canvas.Finish(frame, description);
}

QImage Play(const TEnhMetafile& metafile, int width, int height, const TRect& rect) {
  return Render([&](TCanvas& c) { PlayEnhMetaFile(c, metafile, rect); }, width, height);
}

namespace {
bool NearbyMatch(const QImage& a, const QImage& b, int x, int y) {
  const QRgb want = a.pixel(x, y);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // The colour must be equal exactly; only its place may shift. Neighbours outside the image
      // are skipped, so a corner has four candidates.
      if (b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == want) return true;
    }
  }
  return false;
}
}  // namespace

QString DifferenceBeyondOnePixel(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return QStringLiteral("sizes differ");
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // One direction is not enough: a stray dot in b on a white area still leaves white next to
      // it for a, and only the search from b to a finds the dot.
      if (!NearbyMatch(a, b, x, y) || !NearbyMatch(b, a, x, y)) {
        return QString("pixel (%1, %2): %3 vs %4")
            .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
      }
    }
  }
  return {};
}

QByteArray ConvertedToSvg(const QString& tool, const QByteArray& bytes, const QString& inputName,
                          const std::function<QStringList(const QString& input, const QString& output)>& args) {
  // Deletes the folder on return, so the SVG has to be read into memory before then.
  QTemporaryDir dir;
  QFile input(dir.filePath(inputName));
  if (!input.open(QIODevice::WriteOnly) || input.write(bytes) != bytes.size()) {
    ADD_FAILURE() << "cannot write " << inputName.toStdString();
    return {};
  }
  // Flushes the buffered bytes to disk before the tool opens the file.
  input.close();
  const QString output = dir.filePath(QStringLiteral("converted.svg"));
  QProcess process;
  process.start(tool, args(input.fileName(), output));
  // A tool that cannot start, runs over 30 seconds or exits with an error ends here.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  QFile svg(output);
  if (!svg.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << tool.toStdString() << " wrote no SVG";
    return {};
  }
  return svg.readAll();
}

}  // namespace qel::testing
