/*
 * Looks up palette colours, builds the two fixed palettes and gives picture classes their shared
 * change, progress and file handling. Each fixed palette is built on the first call and then
 * shared by reference. The file methods go through the virtual stream methods, so a format that
 * implements those can use files too. Clipboard transfer throws unless a format overrides it.
 */
#include "platform/drawing/Graphics.h"

#include <array>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {

// ---- palettes ----

TColor TPalette::ColorAt(int index) const {
  // Checked before the cast to size_t, which would turn a negative index into a huge one. An empty
  // palette throws for every index.
  if (index < 0 || index >= Count()) {
    throw EInvalidGraphicOperation(QStringLiteral("Palette index %1 out of range").arg(index));
  }
  const TPaletteEntry& e = entries_[size_t(index)];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

int TPalette::NearestIndex(TColor color) const {
  const TColor rgb = ColorToRGB(color);
  int best = -1;
  long bestDistance = 0;
  for (int i = 0; i < Count(); ++i) {
    const TPaletteEntry& e = entries_[size_t(i)];
    const long dr = e.peRed - GetRValue(rgb), dg = e.peGreen - GetGValue(rgb),
               db = e.peBlue - GetBValue(rgb);
    const long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the first of equals: in DefaultPalette, RGB(64, 0, 0) is as far
    // from entry 0 as from entry 1, and 0 is answered.
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

namespace {
// The static colours: the first ten and the last ten entries of every system palette.
constexpr std::array<std::array<std::uint8_t, 3>, 20> StaticColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

TPaletteEntry Entry(int r, int g, int b) {
  return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 0};
}
}  // namespace

const TPalette& DefaultPalette() {
  static const TPalette palette = [] {
    std::vector<TPaletteEntry> entries;
    for (const auto& c : StaticColors) entries.push_back(Entry(c[0], c[1], c[2]));
    return TPalette(std::move(entries));
  }();
  return palette;
}

// The cube starts at index 10, the greys at 226 and the last static colours at 246. Cube colour
// (r, g, b) is at 10 + 36r + 6g + b, so pure red is at 190.
const TPalette& HalftonePalette() {
  static const TPalette palette = [] {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < 10; ++i) entries.push_back(Entry(StaticColors[i][0], StaticColors[i][1], StaticColors[i][2]));
    // The colour cube, red outermost, levels 0, 51, ..., 255.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) entries.push_back(Entry(r * 51, g * 51, b * 51));
    // Grey steps between the cube's greys fill the rest up to the last ten static colours.
    const int greys = 256 - 20 - 216;
    for (int i = 1; i <= greys; ++i) {
      // Dividing by 21 for 20 greys leaves out black and white: the levels run 12, 24, ..., 242.
      const int level = i * 255 / (greys + 1);
      entries.push_back(Entry(level, level, level));
    }
    for (int i = 10; i < 20; ++i) entries.push_back(Entry(StaticColors[i][0], StaticColors[i][1], StaticColors[i][2]));
    return TPalette(std::move(entries));
  }();
  return palette;
}

// ---- graphics ----

void TGraphic::SetTransparent(bool value) {
  // Setting the same value again raises no OnChange.
  if (transparent_ != value) {
    transparent_ = value;
    Changed();
  }
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::Progress(TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                        const TRect& r, const QString& msg) {
  // Calling an empty std::function would throw, so an unset handler is skipped.
  if (OnProgress) OnProgress(this, stage, percentDone, redrawNow, r, msg);
}

void TGraphic::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const QString& fileName) {
  // The picture is written to memory first, so a SaveToStream that throws leaves an existing file
  // untouched.
  TMemoryStream stream;
  SaveToStream(&stream);
  stream.SaveToFile(fileName);
}

void TGraphic::SaveToClipboardFormat(TClipboardFormat&, QByteArray&) {
  throw EInvalidGraphicOperation(QStringLiteral("Clipboard format not supported"));
}

void TGraphic::LoadFromClipboardFormat(TClipboardFormat, const QByteArray&) {
  throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
}

}  // namespace qel
