#pragma once
// The installed font families as a font enumeration reports them, and the "TRUETYPE" mark
// bitmap that font lists show beside scalable fonts.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/drawing/Canvas.h"

namespace qel {

constexpr TFontCharset SYMBOL_CHARSET = 2;

struct TFontFamily {
  QString Name;
  std::uintptr_t FontType = 0;  // 1 raster, 2 device, 4 TrueType
  TFontCharset CharSet = DEFAULT_CHARSET;
};

// The families of the screen's fonts, in the order the system lists them.
std::vector<TFontFamily> EnumScreenFontFamilies();

// A script a family offers, by its name and the character set that stands for it.
struct TFontScript {
  QString Name;
  TFontCharset CharSet = DEFAULT_CHARSET;
};

// The scripts of a family, Western first when it has Latin letters; none for an unknown family.
std::vector<TFontScript> EnumFontFamilyScripts(const QString& Family);

// The point sizes a raster family is drawn in, ascending and each once; none for an outline
// family, which scales to any size.
std::vector<int> RasterFontSizes(const QString& Family);

// Makes the "TRUETYPE" bitmap resource known (idempotent).
void RegisterFontListResources();

}  // namespace qel
