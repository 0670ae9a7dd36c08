#pragma once
// Colour lookup, error-diffusion dithering and octree quantisation: how a picture with many
// colours becomes one of at most 256.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/gif/GIFTypes.h"
#include "platform/drawing/Graphics.h"

namespace qel {

class TBitmap;

enum TColorReduction : uint8_t {
  rmNone,
  rmWindows20,
  rmWindows256,
  rmWindowsGray,
  rmMonochrome,
  rmGrayScale,
  rmNetscape,
  rmQuantize,
  rmQuantizeWindows,
  rmPalette,
};

enum TDitherMode : uint8_t {
  dmNearest,
  dmFloydSteinberg,
  dmStucki,
  dmSierra,
  dmJaJuNI,
  dmSteveArche,
  dmBurkes,
};

// ---- colour lookup ----

struct TRGB {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
};

class TColorLookup {
 public:
  explicit TColorLookup(int colors) : colors_(colors) {}
  virtual ~TColorLookup() = default;
  // The number of colours of the target palette; 0 when the lookup cannot be used.
  int Colors() const { return colors_; }
  // The palette index for (red, green, blue); the entry's colour goes to out.
  virtual uint8_t Lookup(int red, int green, int blue, TRGB& out) const = 0;

 private:
  int colors_;
};

class TSlowColorLookup : public TColorLookup {
 public:
  explicit TSlowColorLookup(const TPalette& palette);
  uint8_t Lookup(int red, int green, int blue, TRGB& out) const override;

 private:
  TPalette palette_;
};

// The 216-colour web palette: six levels per channel, red outermost.
class TNetscapeColorLookup : public TColorLookup {
 public:
  TNetscapeColorLookup() : TColorLookup(216) {}
  uint8_t Lookup(int red, int green, int blue, TRGB& out) const override;
};

class TGrayScaleLookup : public TColorLookup {
 public:
  TGrayScaleLookup() : TColorLookup(256) {}
  uint8_t Lookup(int red, int green, int blue, TRGB& out) const override;
};

class TMonochromeLookup : public TColorLookup {
 public:
  TMonochromeLookup() : TColorLookup(2) {}
  uint8_t Lookup(int red, int green, int blue, TRGB& out) const override;
};

// ---- dithering ----

// Walks the rows in serpentine order: the first left to right, the next right to left.
class TDitherEngine {
 public:
  TDitherEngine(int width, const TColorLookup& lookup) : width_(width), lookup_(lookup) {}
  virtual ~TDitherEngine() = default;

  // The palette index for the pixel at Column; the palette colour goes to out.
  virtual uint8_t Dither(int red, int green, int blue, TRGB& out);
  // Passes over the pixel at Column (a transparent one) without colouring it.
  virtual void Skip() { column_ += direction_; }
  virtual void NextLine();
  int Direction() const { return direction_; }
  int Column() const { return column_; }
  int Width() const { return width_; }

 protected:
  const TColorLookup& Lookup() const { return lookup_; }
  void Advance() { column_ += direction_; }

 private:
  int direction_ = 1;
  int column_ = 0;
  int width_;
  const TColorLookup& lookup_;
};

class TFloydSteinbergDitherer : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int width, const TColorLookup& lookup);
  uint8_t Dither(int red, int green, int blue, TRGB& out) override;
  void Skip() override;
  void NextLine() override;

 private:
  struct Channel {
    std::vector<int32_t> buffer;
    int32_t carry = 0;
    int32_t pending1 = 0;
    int32_t pending2 = 0;
  };
  int Adjust(Channel& channel, int input) const;
  void Spread(Channel& channel, int error) const;

  std::array<Channel, 3> channels_;
  int entry_ = 0;
};

// One weight of an error-diffusion kernel: rows below the current one, offset along the scan.
struct TKernelWeight {
  int Row;
  int Offset;
  int Weight;
};

// Kernels that keep whole error rows with margins, so no weight falls off a row end.
class TErrorDiffusionDitherer : public TDitherEngine {
 public:
  TErrorDiffusionDitherer(int width, const TColorLookup& lookup, int rows, int margin, int divisor,
                          std::vector<TKernelWeight> kernel);
  uint8_t Dither(int red, int green, int blue, TRGB& out) override;
  void NextLine() override;

 private:
  int Entry() const { return Column() + margin_; }
  int Adjust(std::vector<std::vector<int32_t>>& rows, int input) const;
  void Spread(std::vector<std::vector<int32_t>>& rows, int error);

  int margin_;
  int divisor_;
  std::vector<TKernelWeight> kernel_;
  // Per channel: the current row first, then the rows below.
  std::array<std::vector<std::vector<int32_t>>, 3> rows_;
};

class T5by3Ditherer : public TErrorDiffusionDitherer {
 public:
  T5by3Ditherer(int width, const TColorLookup& lookup, int divisor,
                std::vector<TKernelWeight> kernel)
      : TErrorDiffusionDitherer(width, lookup, 3, 2, divisor, std::move(kernel)) {}
};

class TStuckiDitherer : public T5by3Ditherer {
 public:
  TStuckiDitherer(int width, const TColorLookup& lookup);
};

class TSierraDitherer : public T5by3Ditherer {
 public:
  TSierraDitherer(int width, const TColorLookup& lookup);
};

class TJaJuNiDitherer : public T5by3Ditherer {
 public:
  TJaJuNiDitherer(int width, const TColorLookup& lookup);
};

class TBurkesDitherer : public TErrorDiffusionDitherer {
 public:
  TBurkesDitherer(int width, const TColorLookup& lookup);
};

class TSteveArcheDitherer : public TErrorDiffusionDitherer {
 public:
  TSteveArcheDitherer(int width, const TColorLookup& lookup);
};

std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode mode, int width,
                                              const TColorLookup& lookup);

// ---- palettes ----

// Entry r * 36 + g * 6 + b is (r * 51, g * 51, b * 51).
TPalette WebPalette();
TPalette GrayScalePalette();
TPalette MonochromePalette();
TPalette WindowsGrayPalette();

// ---- octree quantisation ----

class TColorQuantizer {
 public:
  TColorQuantizer(int maxColors, int colorBits);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  void AddColor(uint8_t red, uint8_t green, uint8_t blue);
  // Rows of a 24-bit bitmap, every pixel.
  void ProcessImage(TBitmap& bitmap);
  int LeafCount() const { return leafCount_; }
  // The leaf colours, depth first.
  std::vector<TRGB> GetColorTable() const;

 private:
  struct Node;
  Node* CreateNode(int level);
  void ReduceTree();

  Node* tree_ = nullptr;
  int leafCount_ = 0;
  std::array<Node*, 9> reducible_ = {};
  int maxColors_;
  int colorBits_;
};

// A palette quantised from the bitmaps together; with windows the 20 static colours take
// entries 0 to 9 and 246 to 255.
TPalette CreateOptimizedPaletteFromManyBitmaps(const std::vector<TBitmap*>* bitmaps, int colors,
                                               int colorBits, bool windows);
TPalette CreateOptimizedPaletteFromBitmap(TBitmap& bitmap, int colors, int colorBits,
                                          bool windows);

// A new 8-bit bitmap (24-bit for rmNone) holding bitmap reduced to a palette by the method.
std::unique_ptr<TBitmap> ReduceColors(TBitmap& bitmap, TColorReduction colorReduction,
                                      TDitherMode ditherMode, int reductionBits,
                                      const TPalette& customPalette);

}  // namespace qel
