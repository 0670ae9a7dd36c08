/*
 * Reads pixels through QImage and checks them either as TColor values, for counting and bounding,
 * or as plain RGB, for comparing whole images. MatchesGolden builds on the rest: it loads the
 * stored picture, lets SameImage judge, and on a mismatch saves the actual image and the picture
 * from DiffImage. Alpha is left out throughout.
 */
#include "platform/testing/Images.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/Exceptions.h"

namespace qel::testing {

namespace {

// QRgb keeps red in the high byte and TColor in the low one, so opaque red 0xFFFF0000 becomes
// 0x000000FF.
TColor ToColor(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// The QRect is built from width and height, so its right() and bottom() are the last pixels
// inside; loops over it use <=. An area wholly outside gives an empty rectangle and no rounds.
QRect Clip(const QImage& image, const TRect& area) {
  return QRect(area.Left, area.Top, area.Width(), area.Height()).intersected(image.rect());
}

// Has the size of the actual image. Where that is larger than the expected one, the surplus is
// red; expected pixels beyond it do not show.
QImage DiffImage(const QImage& expected, const QImage& actual) {
  QImage diff = actual.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < diff.height(); ++y) {
    for (int x = 0; x < diff.width(); ++x) {
      const QRgb a = actual.pixel(x, y);
      const bool same = expected.valid(x, y) && (expected.pixel(x, y) & 0xFFFFFF) == (a & 0xFFFFFF);
      // Equal pixels turn into light greys from 128 (black) to 255 (white), so red can only mean a
      // difference.
      diff.setPixel(x, y, same ? qRgb(128 + qGray(a) / 2, 128 + qGray(a) / 2, 128 + qGray(a) / 2) : qRgb(255, 0, 0));
    }
  }
  return diff;
}

}  // namespace

TColor PixelColor(const QImage& image, int x, int y) {
  if (!image.valid(x, y))
    throw EQelError(QStringLiteral("Pixel (%1, %2) lies outside the %3 x %4 image").arg(x).arg(y).arg(image.width()).arg(image.height()));
  return ToColor(image.pixel(x, y));
}

int CountColor(const QImage& image, const TRect& Area, TColor Color) {
  const QRect r = Clip(image, Area);
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) count += ToColor(image.pixel(x, y)) == Color;
  }
  return count;
}

int CountColor(const QImage& image, TColor Color) {
  return CountColor(image, Rect(0, 0, image.width(), image.height()), Color);
}

TRect BoundingBox(const QImage& image, TColor Color) {
  TRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Each hit counts as a 1 x 1 rectangle with exclusive right and bottom: a lone pixel at (3,
      // 5) gives (3, 5, 4, 6). The box starts empty, and UnionRect must disregard an empty
      // operand, or the origin would be drawn in.
      if (ToColor(image.pixel(x, y)) == Color) UnionRect(box, box, Rect(x, y, x + 1, y + 1));
    }
  }
  return box;
}

::testing::AssertionResult SameImage(const QImage& expected, const QImage& actual) {
  // Must come first: the loops below read both images at the same coordinates.
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes differ: expected " << expected.width() << "x" << expected.height()
                                         << ", actual " << actual.width() << "x" << actual.height();
  int differing = 0;
  QPoint first;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if ((expected.pixel(x, y) & 0xFFFFFF) == (actual.pixel(x, y) & 0xFFFFFF)) continue;
      // The scan goes row by row, so this is the leftmost difference in the topmost differing row.
      if (differing++ == 0) first = QPoint(x, y);
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x() << ", " << first.y()
                                       << "): expected #" << std::hex << (expected.pixel(first) & 0xFFFFFF) << ", actual #"
                                       << (actual.pixel(first) & 0xFFFFFF);
}

::testing::AssertionResult MatchesGolden(const QImage& actual, const QString& goldenDir, const QString& name) {
  const QString goldenPath = QDir(goldenDir).filePath(name + QStringLiteral(".png"));
  // Only the value 1 switches to writing. This returns before any golden is read, so such a run
  // compares nothing.
  if (qEnvironmentVariableIntValue("QEL_UPDATE_GOLDEN") == 1) {
    QDir().mkpath(goldenDir);
    if (!actual.save(goldenPath)) return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
    return ::testing::AssertionSuccess();
  }
  const QString outDir = qEnvironmentVariableIsSet("QEL_GOLDEN_OUT") ? qEnvironmentVariable("QEL_GOLDEN_OUT")
                                                                      : QDir::temp().filePath(QStringLiteral("qel-golden"));
  QDir().mkpath(outDir);
  const QString actualPath = QDir(outDir).filePath(name + QStringLiteral(".actual.png"));
  const QImage golden(goldenPath);
  // Also true for a file that exists but cannot be read as an image. Only the actual image is
  // saved, as there is nothing to compare it with.
  if (golden.isNull()) {
    actual.save(actualPath);
    return ::testing::AssertionFailure() << "no golden image " << goldenPath.toStdString() << "; the actual image is in "
                                         << actualPath.toStdString();
  }
  ::testing::AssertionResult same = SameImage(golden, actual);
  if (same) return same;
  const QString diffPath = QDir(outDir).filePath(name + QStringLiteral(".diff.png"));
  actual.save(actualPath);
  DiffImage(golden, actual).save(diffPath);
  return ::testing::AssertionFailure() << same.message() << "; actual: " << actualPath.toStdString()
                                       << ", diff: " << diffPath.toStdString();
}

}  // namespace qel::testing
