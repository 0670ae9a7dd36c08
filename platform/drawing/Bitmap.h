#pragma once
// TBitmap: pixels in one of the device-independent formats (1, 4, 8, 24 or 32 bits per pixel,
// the smaller ones through a palette), reachable row by row through ScanLine and drawable
// through its canvas. Stored as BMP files.
//
// The pixels live in one of two forms at a time: the packed rows that ScanLine hands out, or
// the 32-bit image the canvas draws on. Each access converts from the other form when that
// one was written last, so scan-line writes show on the canvas and canvas drawing shows in the
// scan lines (colours drawn on an indexed bitmap map to the nearest palette entry).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/Graphics.h"

class QImage;

namespace qel {

enum TPixelFormat : std::uint8_t {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom,
};

enum TTransparentMode : std::uint8_t { tmAuto, tmFixed };

// Bits per pixel of a format: 1, 4, 8, 24 or 32 (pfDevice counts as 32).
int PixelFormatBits(TPixelFormat format);
// Bytes of one row of width pixels at bits per pixel, padded to alignmentBits.
int AlignBit(int width, int bits, int alignmentBits);

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;

  bool Empty() const override { return width_ == 0 || height_ == 0; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int value) override { SetSize(value, height_); }
  void SetHeight(int value) override { SetSize(width_, value); }
  // New pixels are white; the kept part stays. Raises EInvalidGraphic for negative sizes.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels; indexed formats get a default palette when they have none (black
  // and white, the 16 VGA colours, the halftone palette). Raises EInvalidGraphic for pf15bit,
  // pf16bit and pfCustom.
  void SetPixelFormat(TPixelFormat value);
  bool Monochrome() const { return format_ == pf1bit; }
  void SetMonochrome(bool value);

  TPalette Palette() const override { return palette_; }
  // Sets the colour table of an indexed bitmap (the indices stay, their colours change).
  void SetPalette(const TPalette& value) override;

  // The canvas that draws on the pixels.
  TCanvas* Canvas();
  // The first byte of row (0 = top), BytesPerScanLine() bytes in the pixel format: indices
  // packed from the most significant bit for 1 and 4 bits, blue-green-red for 24 bits,
  // blue-green-red-reserved for 32 bits. Rows are padded to 4 bytes. Raises
  // EInvalidGraphicOperation "Scan line index out of range" for a bad row.
  std::uint8_t* ScanLine(int row);
  int BytesPerScanLine() const { return AlignBit(width_, PixelFormatBits(format_), 32); }

  bool Transparent() const override { return TGraphic::Transparent(); }
  // The colour drawn as transparent: the fixed colour in tmFixed mode, else the colour of the
  // bottom-left pixel.
  TColor TransparentColor();
  // clDefault switches back to tmAuto.
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode value);

  // BMP file form. Reading checks every size against the data; a damaged or unsupported file
  // raises EInvalidGraphic "Bitmap image is not valid" and leaves the bitmap as it was.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) override;
  void LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) override;

  // The pixels as a 32-bit image, and replacing them by one (the format becomes pf32bit,
  // or pf24bit when asked).
  QImage ToImage();
  void SetImage(const QImage& image, TPixelFormat format = pf32bit);
  // A monochrome mask of the pixels: white (1) where the pixel has colour key.
  QImage MaskImage(TColor key);

 private:
  class BitmapCanvas;
  void RequireImage();
  void RequireRows();
  void ImageChanged();
  void Reformat(TPixelFormat format, const TPalette& palette);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pfDevice;
  TPalette palette_;
  std::vector<std::uint8_t> rows_;   // packed rows, top row first
  std::unique_ptr<QImage> image_;    // Format_RGB32; the canvas keeps its address
  bool rowsCurrent_ = true;          // which form was written last
  bool imageCurrent_ = true;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  std::unique_ptr<BitmapCanvas> canvas_;
};

// Draws bitmap stretched into dest of canvas, keeping the destination where mask (a bitmap of
// the same size) is white.
void DrawMaskedBitmap(TCanvas& canvas, const TRect& dest, TBitmap& bitmap, TBitmap& mask);

}  // namespace qel
