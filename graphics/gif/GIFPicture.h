#pragma once
// TGIFPicture: a GIF file as a header (logical screen and global colour table) and a list of
// frames; loads and saves GIF87a and GIF89a, draws and animates, and optimises its frames.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "graphics/gif/GIFColorMap.h"
#include "graphics/gif/GIFColorReduction.h"
#include "graphics/gif/GIFItem.h"
#include "graphics/gif/GIFSubImage.h"
#include "platform/core/Lists.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Graphics.h"

namespace qel {

class TGIFPainter;

// A small set of enumeration values held in the bits of an unsigned integer.
template <typename Enum, typename Bits>
class TGIFSet {
 public:
  constexpr TGIFSet() = default;
  constexpr TGIFSet(std::initializer_list<Enum> values) {
    for (Enum value : values) Include(value);
  }
  constexpr bool Contains(Enum value) const { return (bits_ >> value) & 1u; }
  constexpr void Include(Enum value) { bits_ = static_cast<Bits>(bits_ | (1u << value)); }
  constexpr void Exclude(Enum value) { bits_ = static_cast<Bits>(bits_ & ~(1u << value)); }
  constexpr Bits ToBits() const { return bits_; }
  friend constexpr bool operator==(TGIFSet, TGIFSet) = default;

 private:
  Bits bits_ = 0;
};

enum TGIFDrawOption : uint8_t {
  goAsync,
  goTransparent,
  goAnimate,
  goLoop,
  goLoopContinously,
  goValidateCanvas,
  goDirectDraw,
  goClearOnLoop,
  goTile,
  goDither,
  goAutoDither,
};
using TGIFDrawOptions = TGIFSet<TGIFDrawOption, uint16_t>;

enum TGIFOptimizeOption : uint8_t { ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors };
using TGIFOptimizeOptions = TGIFSet<TGIFOptimizeOption, uint8_t>;

enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TGIFWarning =
    std::function<void(TObject* Sender, TGIFSeverity Severity, const QString& Message)>;

// Defaults for new images, changeable by the application.
extern TGIFDrawOptions GIFPictureDefaultDrawOptions;
extern TColorReduction GIFPictureDefaultColorReduction;
extern int GIFPictureDefaultColorReductionBits;
extern TDitherMode GIFPictureDefaultDitherMode;
extern TGIFCompression GIFPictureDefaultCompression;
extern TThreadPriority GIFPictureDefaultThreadPriority;
extern int GIFPictureDefaultAnimationSpeed;
extern bool GIFPictureOptimizeOnStream;
// True when the screen shows at most 256 colours; goAutoDither dithers only then.
extern bool PaletteDevice;
extern bool DoAutoDither;
// Animation timing, in hundredths of a second (GIFDelayExp converts them to milliseconds).
extern int GIFDelayExp;
extern int GIFDefaultDelay;
extern int GIFMinimumDelay;
extern int GIFMaximumDelay;
// The "GIF Image" clipboard format.
extern TClipboardFormat CF_GIF;

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFPicture* image) : TGIFItem(image), colorMap_(this) {}

  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  TGIFVersion GetVersion() const override;
  void Assign(const TPersistent* source) override;
  void Clear();
  // Sets the packed field from the colour table and the image's colour depth.
  void Prepare();

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int value) { width_ = value; }
  void SetHeight(int value) { height_ = value; }
  uint8_t Packed() const { return packed_; }
  uint8_t BackgroundColorIndex() const { return backgroundIndex_; }
  void SetBackgroundColorIndex(uint8_t index);
  TColor BackgroundColor();
  void SetBackgroundColor(TColor color);
  uint8_t AspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(uint8_t value) { aspectRatio_ = value; }
  TGIFGlobalColorMap& ColorMap() { return colorMap_; }
  const TGIFGlobalColorMap& ColorMap() const { return colorMap_; }
  int BitsPerPixel() const { return colorMap_.BitsPerPixel(); }
  int ColorResolution() const { return colorMap_.BitsPerPixel() - 1; }

 private:
  bool FindSignature(TStream& stream);

  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint8_t packed_ = 0;
  uint8_t backgroundIndex_ = 0;
  uint8_t aspectRatio_ = 0;
  TGIFGlobalColorMap colorMap_;
};

class TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
};

class TGIFPicture : public TGraphic {
 public:
  TGIFPicture();
  ~TGIFPicture() override;

  // TGraphic
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Empty() const override { return images_.Count() == 0; }
  int Width() const override { return header_.Width(); }
  int Height() const override { return header_.Height(); }
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  TPalette Palette() const override;
  void SetPalette(const TPalette& value) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) override;
  void LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) override;
  void Assign(const TPersistent* source) override;
  bool Equals(const TGraphic* graphic) const { return graphic == this; }
  using TGraphic::Changed;
  using TGraphic::Progress;

  void LoadFromStream(TStream& stream) { LoadFromStream(&stream); }
  void SaveToStream(TStream& stream) { SaveToStream(&stream); }
  // Writes the image for form streaming, optimised first when GIFPictureOptimizeOnStream is set.
  void WriteData(TStream& stream);

  // Frames and header.
  TGIFPictureList& Images() { return images_; }
  const TGIFPictureList& Images() const { return images_; }
  TGIFHeader& Header() { return header_; }
  TGIFGlobalColorMap& ColorMap() { return header_.ColorMap(); }
  void Clear();
  void NewImage() { Clear(); }
  // A frame to append: a TGIFSubImage of this image as it is, any other graphic as a new frame.
  int Add(TPersistent* source);
  TGIFVersion Version() const;
  int ColorResolution() const;
  int BitsPerPixel() const;
  bool IsTransparent() const;
  uint8_t BackgroundColorIndex() const { return header_.BackgroundColorIndex(); }
  void SetBackgroundColorIndex(uint8_t index) { header_.SetBackgroundColorIndex(index); }
  TColor BackgroundColor() { return header_.BackgroundColor(); }
  void SetBackgroundColor(TColor color) { header_.SetBackgroundColor(color); }
  uint8_t AspectRatio() const { return header_.AspectRatio(); }
  void SetAspectRatio(uint8_t value) { header_.SetAspectRatio(value); }

  // Settings.
  TGIFDrawOptions DrawOptions() const { return drawOptions_; }
  void SetDrawOptions(TGIFDrawOptions value);
  bool Animate() const { return drawOptions_.Contains(goAnimate); }
  void SetAnimate(bool value);
  TColorReduction ColorReduction() const { return colorReduction_; }
  void SetColorReduction(TColorReduction value) { colorReduction_ = value; }
  int ReductionBits() const { return reductionBits_; }
  void SetReductionBits(int value);
  TDitherMode DitherMode() const { return ditherMode_; }
  void SetDitherMode(TDitherMode value) { ditherMode_ = value; }
  TGIFCompression Compression() const { return compression_; }
  void SetCompression(TGIFCompression value) { compression_ = value; }
  TThreadPriority ThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(TThreadPriority value) { threadPriority_ = value; }
  int AnimationSpeed() const { return animationSpeed_; }
  void SetAnimationSpeed(int value);
  TColor DrawBackgroundColor() const { return drawBackgroundColor_; }
  void SetDrawBackgroundColor(TColor value) { drawBackgroundColor_ = value; }
  bool DoDither() const;

  // Warnings of the image, its frames, lists and colour tables.
  void Warning(TObject* sender, TGIFSeverity severity, const QString& message);
  TGIFWarning OnWarning;
  TNotifyEvent OnPaintStart;
  TNotifyEvent OnPaintFrame;
  TNotifyEvent OnAfterPaintFrame;
  TNotifyEvent OnPaintLoop;
  TNotifyEvent OnPaintEnd;

  // Optimisation.
  void Optimize(TGIFOptimizeOptions options, TColorReduction colorReduction,
                TDitherMode ditherMode, int reductionBits);
  void OptimizeColorMap();
  void Pack();

  // Rendering: the first frame at the image's size, cached.
  TBitmap* Bitmap();
  void NewBitmap();
  void FreeBitmap();

  // Painters. The asynchronous painter Paint answers stays valid after its animation ended,
  // until the image stops its painters (PaintStop, Clear, loading) or goes.
  TGIFPainter* Paint(TCanvas& canvas, const TRect& rect, TGIFDrawOptions options);
  void PaintStart();
  void PaintPause();
  void PaintResume();
  void PaintRestart();
  void PaintStop();
  void StopDraw();
  TThreadList& Painters() { return painters_; }
  TGIFPainter* DrawPainter() const { return drawPainter_; }

  // Called by frames and colour tables.
  void ColorMapChanged();
  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool value) { paletteModified_ = value; }
  // Grows the logical screen so that a frame reaching to (right, bottom) fits, with warnings.
  void GrowToFit(TGIFItem* frame, int right, int bottom);

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  friend class TGIFPainter;
  void TakeContent(TGIFPicture& source);
  void AssignPicture(const TGIFPicture& source);
  void AssignGraphic(const TPersistent* source);
  TGIFPainter* InternalPaint(TGIFPainter** painterRef, TCanvas& canvas, const TRect& rect,
                             TGIFDrawOptions options);
  void DrawTiled(TCanvas& canvas, const TRect& rect, TBitmap& bitmap) const;
  void ForEachPainter(const std::function<void(TGIFPainter&)>& action);
  void NewBitmapObject();
  void CheckScreenSize() const;
  bool DrawAnimated(TCanvas& canvas, const TRect& rect);
  void OptimizeColorMaps();
  void CleanupTransparency();
  void CleanupDisposal();
  void MergeFrames();
  void CropFrames();
  void CleanupExtensions();
  void DeleteFrame(int index);

  bool drawing_ = false;
  bool paletteModified_ = false;
  mutable bool gettingPalette_ = false;
  TGIFPictureList images_;
  TGIFHeader header_;
  mutable TPalette palette_;
  TThreadList painters_;
  TGIFDrawOptions drawOptions_;
  TColorReduction colorReduction_;
  int reductionBits_;
  TDitherMode ditherMode_;
  TGIFCompression compression_;
  std::unique_ptr<TBitmap> bitmap_;
  TGIFPainter* drawPainter_ = nullptr;
  std::vector<std::unique_ptr<TGIFPainter>> endedPainters_;  // handed out by Paint, ended
  TThreadPriority threadPriority_;
  int animationSpeed_;
  TColor drawBackgroundColor_ = clNone;
};

}  // namespace qel
