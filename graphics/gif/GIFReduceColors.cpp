// Colour reduction of bitmaps: target palettes by method, the lookup into them and the
// dithered mapping of every pixel.
#include <algorithm>

#include "graphics/gif/GIFColorReduction.h"
#include "platform/drawing/Bitmap.h"

namespace qel {

namespace {

// A 24-bit copy, so reading never changes the caller's bitmap.
std::unique_ptr<TBitmap> TrueColorCopy(TBitmap& bitmap) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(&bitmap);
  copy->SetPixelFormat(pf24bit);
  return copy;
}

// Only rmQuantize uses reductionBits and only rmPalette uses customPalette. rmNone has no case
// here and would end in GIFError, so ReduceColors deals with it before calling.
TPalette TargetPalette(TBitmap& source, TColorReduction reduction, int reductionBits,
                       const TPalette& customPalette) {
  switch (reduction) {
    case rmWindows20: return DefaultPalette();
    case rmWindows256: return HalftonePalette();
    case rmWindowsGray: return WindowsGrayPalette();
    case rmMonochrome: return MonochromePalette();
    case rmGrayScale: return GrayScalePalette();
    case rmNetscape: return WebPalette();
    // With reductionBits 4 this asks for 1 << 4 = 16 colours, with 8 for 256; larger results are
    // clamped to 256 by the callee.
    case rmQuantize: return CreateOptimizedPaletteFromBitmap(source, 1 << reductionBits, 8, false);
    case rmQuantizeWindows: return CreateOptimizedPaletteFromBitmap(source, 256, 8, true);
    case rmPalette: return customPalette;
    default: GIFError(gifmsg::sInvalidReduction);
  }
}

// The three lookups made without a palette must return indexes in the order of the palette that
// TargetPalette gives for the same method. The other methods search the given palette.
std::unique_ptr<TColorLookup> LookupFor(TColorReduction reduction, const TPalette& palette) {
  switch (reduction) {
    case rmMonochrome: return std::make_unique<TMonochromeLookup>();
    case rmGrayScale: return std::make_unique<TGrayScaleLookup>();
    case rmNetscape: return std::make_unique<TNetscapeColorLookup>();
    default: return std::make_unique<TSlowColorLookup>(palette);
  }
}

}  // namespace

// Reads three bytes per pixel, stored blue, green, red, so the bitmap must already be 24-bit;
// pixel 2 has its red at row[8].
void TColorQuantizer::ProcessImage(TBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
}

TPalette CreateOptimizedPaletteFromManyBitmaps(const std::vector<TBitmap*>* bitmaps, int colors,
                                               int colorBits, bool windows) {
  if (bitmaps == nullptr || bitmaps->empty()) GIFError(gifmsg::sInvalidBitmapList);
  colors = std::clamp(colors, 1, 256);
  // With the system colours the table has 10 + 236 + 10 = 256 entries: slots 0 to 9 and 246 to 255
  // are fixed, and start = 10 places the quantized colours between them.
  std::vector<TPaletteEntry> entries(windows ? 256 : colors, TPaletteEntry{0, 0, 0, PC_NOCOLLAPSE});
  int start = 0;
  if (windows) {
    const auto& system = DefaultPalette().Entries();
    std::copy(system.begin(), system.begin() + 10, entries.begin());
    std::copy(system.begin() + 10, system.begin() + 20, entries.begin() + 246);
    colors = 236;
    start = 10;
  }
  TColorQuantizer quantizer(colors, colorBits);
  for (TBitmap* bitmap : *bitmaps) quantizer.ProcessImage(*TrueColorCopy(*bitmap));
  const std::vector<TRGB> table = quantizer.GetColorTable();
  for (int i = 0; i < colors; ++i) {
    // The quantizer may find fewer colours than asked for; the slots left over become black, so
    // the palette keeps its length.
    const TRGB color = i < static_cast<int>(table.size()) ? table[i] : TRGB{};
    entries[start + i] = {color.R, color.G, color.B, 0};
  }
  return TPalette(std::move(entries));
}

TPalette CreateOptimizedPaletteFromBitmap(TBitmap& bitmap, int colors, int colorBits,
                                          bool windows) {
  const std::vector<TBitmap*> bitmaps{&bitmap};
  return CreateOptimizedPaletteFromManyBitmaps(&bitmaps, colors, colorBits, windows);
}

std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, TColorReduction colorReduction,
                                      TDitherMode ditherMode, int reductionBits,
                                      const TPalette& customPalette) {
  auto result = std::make_unique<TBitmap>();
  if (colorReduction == rmNone) {
    result->Assign(&bitmap);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  const std::unique_ptr<TBitmap> source = TrueColorCopy(bitmap);
  const TPalette palette = TargetPalette(*source, colorReduction, reductionBits, customPalette);
  const std::unique_ptr<TColorLookup> lookup = LookupFor(colorReduction, palette);
  // A palette without entries, such as an empty custom one, leaves nothing to map to, so an empty
  // bitmap is returned.
  if (lookup->Colors() == 0) return result;
  const int width = source->Width();
  const std::unique_ptr<TDitherEngine> ditherer = CreateDitherer(ditherMode, width, *lookup);
  result->SetPixelFormat(pf8bit);
  result->SetSize(width, source->Height());
  result->SetPalette(palette);
  for (int y = 0; y < source->Height(); ++y) {
    const uint8_t* row = source->ScanLine(y);
    uint8_t* target = result->ScanLine(y);
    // Dither moves the column on, and the row is done when the column leaves 0 to width - 1.
    // NextLine then sets the column for the next row, so it has to run once per row.
    while (ditherer->Column() >= 0 && ditherer->Column() < width) {
      const int x = ditherer->Column();
      const uint8_t* bgr = row + 3 * x;
      TRGB out;
      target[x] = ditherer->Dither(bgr[2], bgr[1], bgr[0], out);
    }
    ditherer->NextLine();
  }
  return result;
}

}  // namespace qel
