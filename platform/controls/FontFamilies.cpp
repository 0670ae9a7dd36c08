#include "platform/controls/FontFamilies.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "platform/services/Resources.h"

namespace qel {

std::vector<TFontFamily> EnumScreenFontFamilies() {
  std::vector<TFontFamily> result;
  for (const QString& family : QFontDatabase::families()) {
    TFontFamily f;
    f.Name = family;
    // Outline fonts scale smoothly; everything else counts as a raster font.
    f.FontType = QFontDatabase::isSmoothlyScalable(family) ? 4 : 1;
    if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) f.CharSet = SYMBOL_CHARSET;
    result.push_back(f);
  }
  return result;
}

void RegisterFontListResources() {
  if (HasBitmapResource(QStringLiteral("TRUETYPE"))) return;
  // Two overlapping "T" shapes on a white key background, 14 x 12.
  RegisterBitmapResource(QStringLiteral("TRUETYPE"), [] {
    QImage image(14, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(1, 1, 7, 2, QColor(128, 128, 128));
    p.fillRect(4, 3, 2, 7, QColor(128, 128, 128));
    p.fillRect(6, 3, 7, 2, Qt::black);
    p.fillRect(9, 5, 2, 6, Qt::black);
    return image;
  });
}

}  // namespace qel
