#pragma once
// One frame of a GIF picture: position and size on the logical screen, one byte per pixel, the
// local colour table and the frame's extensions.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/gif/GIFColorMap.h"
#include "graphics/gif/GIFExtensions.h"
#include "graphics/gif/GIFItem.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Graphics.h"

namespace qel {

class TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFPicture* image);
  ~TGIFSubImage() override;

  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  TGIFVersion GetVersion() const override;
  void Clear();
  // From another frame, a bitmap or any other graphic (drawn into a bitmap first).
  void Assign(const TPersistent* source) override;
  // Moves the frame (with its extensions) to another image.
  void Reparent(TGIFPicture* image);

  // Bounds: 1 Left, 2 Top, 3 Width, 4 Height.
  int GetBounds(int index) const;
  void SetBounds(int index, int value);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(1, value); }
  void SetTop(int value) { SetBounds(2, value); }
  void SetWidth(int value) { SetBounds(3, value); }
  void SetHeight(int value) { SetBounds(4, value); }
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  // Takes one more than the rectangle's extent as width and height.
  void SetBoundsRect(const TRect& rect);
  TRect ClientRect() const { return Rect(0, 0, width_, height_); }

  bool Interlaced() const { return (packed_ & 0x40) != 0; }
  void SetInterlaced(bool value);
  TGIFLocalColorMap& ColorMap() { return colorMap_; }
  const TGIFLocalColorMap& ColorMap() const { return colorMap_; }
  TGIFColorMap& ActiveColorMap();
  int BitsPerPixel() const { return colorMap_.BitsPerPixel(); }
  int ColorResolution() const { return colorMap_.BitsPerPixel() - 1; }
  TGIFExtensionList& Extensions() { return extensions_; }
  const TGIFExtensionList& Extensions() const { return extensions_; }

  bool Transparent() const { return transparent_; }
  void SetTransparentFlag(bool value) { transparent_ = value; }
  TGIFGraphicControlExtension* GraphicControlExtension() const { return gce_; }
  void SetGraphicControlExtension(TGIFGraphicControlExtension* gce) { gce_ = gce; }
  // The transparent colour index, or -1 when the frame is not transparent.
  int TransparentIndex() const;

  // Pixel store: Width bytes per row, rows top to bottom.
  bool Empty() const;
  bool HasData() const { return !data_.empty(); }
  int DataSize() const { return static_cast<int>(data_.size()); }
  uint8_t* Data() { return data_.data(); }
  const uint8_t* Data() const { return data_.data(); }
  void NewImage();
  void NeedImage();
  void FreeImage();
  uint8_t* GetScanline(int y);
  uint8_t GetPixel(int x, int y);

  // Reads and writes the LZW image data.
  void Decompress(TStream& stream);
  void Compress(TStream& stream);

  // Drops transparent borders.
  void Crop();
  // Makes pixels transparent that show the same colour as the previous frame.
  void Merge(TGIFSubImage* previous);

  // Whether some pixel has the colour index.
  bool UsesIndex(int index) const;

  // Tells the frame its pixels changed, so cached renderings go.
  void Changed();
  // The colour table changed: the palette and renderings go.
  void ColorMapChanged();

  // Rendering: the frame's pixels as an 8-bit bitmap, made on demand and cached.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* value);
  bool HasBitmap() const { return bitmap_ != nullptr; }
  void SetHasBitmap(bool value);
  void NewBitmap();
  void FreeBitmap();
  // A monochrome bitmap with a set (white) pixel for every transparent pixel, or none.
  TBitmap* Mask() const { return mask_.get(); }
  bool HasMask();
  void FreeMask();
  TPalette Palette();
  void SetPalette(const TPalette& value);

  // Draws the frame where it lies on the logical screen scaled into rect, or tiled.
  void Draw(TCanvas& canvas, const TRect& rect, bool doTransparent, bool doTile);
  void StretchDraw(TCanvas& canvas, const TRect& rect, bool doTransparent, bool doTile);
  TRect ScaleRect(const TRect& rect) const;

 private:
  void DoSetBounds(int left, int top, int width, int height);
  void PreparePacked();
  void ReadDescriptor(TStream& stream);
  void CheckFrameSize(TStream& stream) const;
  void AssignFrame(const TGIFSubImage& source);
  void AssignGraphic(const TPersistent* source);
  void AssignBitmap(TBitmap& bitmap);
  void ReadBitmapPixels(TBitmap& bitmap);
  void ApplyTransparencyMask(TBitmap& mask);
  bool CanMergeWith(TGIFSubImage& previous) const;
  bool HasRoomForTransparentColor();
  int ChooseMergeTransparentIndex();
  void MakeTransparent(int index);
  TGIFColor ColorOfPixel(uint8_t index);
  void FreeCaches();
  void Render();
  void RenderPlain(TBitmap& bitmap);
  void RenderDithered(TBitmap& bitmap);
  void DrawOne(TCanvas& canvas, const TRect& dest, bool doTransparent);
  TBitmap* KeyedBitmap();

  // Dithered renderings use the 216 web colours; transparent pixels get the first index after.
  static constexpr int kDitherKeyIndex = 216;

  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TBitmap> mask_;
  std::unique_ptr<TBitmap> keyed_;
  bool needMask_ = true;
  TPalette palette_;

  std::vector<uint8_t> data_;
  TGIFLocalColorMap colorMap_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  uint8_t packed_ = 0;
  TGIFExtensionList extensions_;
  bool transparent_ = false;
  TGIFGraphicControlExtension* gce_ = nullptr;
};

// The frames of a picture, in file order.
class TGIFPictureList : public TGIFList {
 public:
  explicit TGIFPictureList(TGIFPicture* image) : TGIFList(image) {}
  TGIFSubImage* GetImage(int index) const { return static_cast<TGIFSubImage*>(Items(index)); }
  TGIFSubImage* operator[](int index) const { return GetImage(index); }
  void SetImage(int index, TGIFSubImage* frame) { SetItems(index, frame); }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream, TGIFPicture* parent);

 private:
  // Reads the next byte that is not 0; false at the end of the stream.
  static bool ReadBlockStart(TStream& stream, uint8_t& value);
};

}  // namespace qel
