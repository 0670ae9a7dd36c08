/*
 * Answers font list queries from Qt's font database in terms of Windows font types and character
 * sets, and supplies a small bitmap for marking fonts. The three query functions keep no state and
 * ask the database on each call, so a QGuiApplication must exist first. The family names returned
 * by the enumeration are the keys for the script and size queries.
 */
#include "platform/controls/FontFamilies.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/services/Resources.h"

namespace qel {

std::vector<TFontFamily> EnumScreenFontFamilies() {
  std::vector<TFontFamily> result;
  for (const QString& family : QFontDatabase::families()) {
    TFontFamily f;
    f.Name = family;
    // Outline fonts scale smoothly; everything else counts as a raster font.
    f.FontType = QFontDatabase::isSmoothlyScalable(family) ? 4 : 1;
    // Other families keep the default character set, even when they cover several scripts; those
    // come from EnumFontFamilyScripts.
    if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) f.CharSet = SYMBOL_CHARSET;
    result.push_back(f);
  }
  return result;
}

std::vector<TFontScript> EnumFontFamilyScripts(const QString& Family) {
  struct Script {
    QFontDatabase::WritingSystem System;
    const char* Name;
    TFontCharset CharSet;
  };
  // The table's order is the order of the result, whatever order Qt reports the systems in.
  // Writing systems without a row here are left out.
  static const Script scripts[] = {
      {QFontDatabase::Latin, "Western", ANSI_CHARSET},
      {QFontDatabase::SimplifiedChinese, "CHINESE_GB2312", GB2312_CHARSET},
      {QFontDatabase::TraditionalChinese, "CHINESE_BIG5", 136},
      {QFontDatabase::Japanese, "Japanese", 128},
      {QFontDatabase::Korean, "Hangul", 129},
      {QFontDatabase::Greek, "Greek", 161},
      {QFontDatabase::Cyrillic, "Cyrillic", 204},
      {QFontDatabase::Vietnamese, "Vietnamese", 163},
      {QFontDatabase::Hebrew, "Hebrew", 177},
      {QFontDatabase::Arabic, "Arabic", 178},
      {QFontDatabase::Thai, "Thai", 222},
      {QFontDatabase::Symbol, "Symbol", SYMBOL_CHARSET},
  };
  const QList<QFontDatabase::WritingSystem> offered = QFontDatabase::writingSystems(Family);
  std::vector<TFontScript> result;
  for (const Script& script : scripts) {
    if (offered.contains(script.System)) result.push_back({QString::fromLatin1(script.Name), script.CharSet});
  }
  return result;
}

std::vector<int> RasterFontSizes(const QString& Family) {
  if (QFontDatabase::isSmoothlyScalable(Family)) return {};
  QList<int> sizes = QFontDatabase::pointSizes(Family);
  std::sort(sizes.begin(), sizes.end());
  // unique drops only neighbouring duplicates, so the sort must come first: 10, 8, 10 becomes 8,
  // 10, 10 and then 8, 10.
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return {sizes.begin(), sizes.end()};
}

void RegisterFontListResources() {
  // An image already registered under this name is kept.
  if (HasBitmapResource(QStringLiteral("TRUETYPE"))) return;
  // Two overlapping "T" shapes on a white key background, 14 x 12.
  RegisterBitmapResource(QStringLiteral("TRUETYPE"), [] {
    QImage image(14, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Each T is a bar 7 wide and 2 high over a stem 2 wide. The black one sits 5 pixels right of
    // the gray one and 2 lower, which leaves a white margin of one pixel all round.
    p.fillRect(1, 1, 7, 2, QColor(128, 128, 128));
    p.fillRect(4, 3, 2, 7, QColor(128, 128, 128));
    p.fillRect(6, 3, 7, 2, Qt::black);
    p.fillRect(9, 5, 2, 6, Qt::black);
    return image;
  });
}

}  // namespace qel
