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

// Makes the "TRUETYPE" bitmap resource known (idempotent).
void RegisterFontListResources();

}  // namespace qel
