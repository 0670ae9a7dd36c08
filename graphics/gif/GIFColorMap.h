#pragma once
// GIF colour tables: up to 256 entries of red, green and blue, with the global table of the
// header and the local table of a frame as the two kinds.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/gif/GIFTypes.h"
#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/drawing/Graphics.h"

namespace qel {

class TGIFHeader;
class TGIFSubImage;
class TGIFPicture;

struct TGIFColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};

struct TUsageCount {
  int32_t Count = 0;
  int32_t Index = 0;
};
using TColormapHistogram = std::array<TUsageCount, 256>;
using TColormapReverse = std::array<uint8_t, 256>;

TColor GIFColorToColor(const TGIFColor& color);
TGIFColor ColorToGIFColor(TColor color);

class TGIFColorMap : public TPersistent {
 public:
  static constexpr int MaxColors = 256;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool Optimized() const { return optimized_; }
  void SetOptimized(bool value) { optimized_ = value; }
  int BitsPerPixel() const { return BitsPerPixelOf(count_); }

  int Add(TColor color);
  int AddUnique(TColor color);
  int IndexOf(TColor color) const;
  void Delete(int index);
  TColor Colors(int index);
  void SetColors(int index, TColor color);
  const TGIFColor& Entry(int index) const { return colors_[index]; }
  const TGIFColor* Data() const { return colors_.data(); }
  void Clear();

  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream, int count);
  void ImportColorMap(const TGIFColor* map, int count);
  // DIB colour entries: blue, green, red, reserved.
  void ImportColorTable(const uint8_t* table, int count);
  void Assign(const TPersistent* source) override;
  void ImportPalette(const TPalette& palette);
  // A palette of the table's colours (no-collapse entries); empty for an empty table.
  TPalette ExportPalette() const;

  virtual void Warning(TGIFSeverity severity, const QString& message) = 0;
  virtual void CountUsage(TColormapHistogram& histogram) = 0;
  virtual void RemapPixels(const TColormapReverse& map) = 0;
  virtual bool Optimize() = 0;
  virtual void Changed() = 0;

 protected:
  // Sorts the entries by use, drops unused ones and renumbers the pixels.
  bool DoOptimize();
  // Counts the pixels of a frame into the histogram.
  static void CountFrame(TGIFSubImage& frame, TColormapHistogram& histogram);
  static void RemapFrame(TGIFSubImage& frame, const TColormapReverse& map);

 private:
  void SetCapacity(int size);

  std::vector<TGIFColor> colors_;
  int count_ = 0;
  int capacity_ = 0;
  bool optimized_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader* header) : header_(header) {}
  TGIFHeader* Header() const { return header_; }

  void Warning(TGIFSeverity severity, const QString& message) override;
  void CountUsage(TColormapHistogram& histogram) override;
  void RemapPixels(const TColormapReverse& map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFPicture* Image() const;
  template <typename Fn>
  void ForEachUser(Fn fn);

  TGIFHeader* header_;
};

class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage* subImage) : subImage_(subImage) {}
  TGIFSubImage* SubImage() const { return subImage_; }

  void Warning(TGIFSeverity severity, const QString& message) override;
  void CountUsage(TColormapHistogram& histogram) override;
  void RemapPixels(const TColormapReverse& map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFSubImage* subImage_;
};

}  // namespace qel
