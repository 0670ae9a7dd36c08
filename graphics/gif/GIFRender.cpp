// Frames as bitmaps: rendering pixels through the palette, transparency masks, drawing, and
// building frames from bitmaps and other graphics.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "graphics/gif/GIFColorReduction.h"
#include "graphics/gif/GIFPicture.h"
#include "graphics/gif/GIFSubImage.h"
#include "platform/drawing/Bitmap.h"

namespace qel {

namespace {

// An indexed bitmap always gets all 256 entries, so a pixel beyond the colour table shows
// black instead of reaching past the palette.
TPalette FullPalette(const TPalette& palette) {
  std::vector<TPaletteEntry> entries = palette.Entries();
  entries.resize(256);
  return TPalette(std::move(entries));
}

// The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
void SetMaskBit(std::vector<uint8_t>& row, int x) {
  row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Fires the rendering progress frame of a frame's image.
class TRenderProgress {
 public:
  // The constructor reports the start and the destructor the end, so a rendering that throws still
  // closes its progress. A frame without a picture reports nothing.
  explicit TRenderProgress(TGIFPicture* image) : image_(image) {
    Report(psStarting, 0, false);
  }
  ~TRenderProgress() {
    // The destructor may run while another exception unwinds, so nothing a progress handler throws
    // may leave it. Without a call to Succeeded the end is reported at 0 percent.
    try {
      Report(psEnding, succeeded_ ? 100 : 0, image_ != nullptr && image_->PaletteModified());
    } catch (...) {
    }
  }
  void Row(int row, int height) {
    if (row % 32 == 0) Report(psRunning, static_cast<uint8_t>(MulDiv(row, 100, height)), false);
  }
  void Succeeded() { succeeded_ = true; }

 private:
  void Report(TProgressStage stage, uint8_t percent, bool redraw) {
    if (image_ != nullptr)
      image_->Progress(stage, percent, redraw, TRect{},
                       QString::fromLatin1(gifmsg::sProgressRendering));
  }
  TGIFPicture* image_;
  bool succeeded_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Caches

void TGIFSubImage::FreeCaches() {
  FreeBitmap();
  FreeMask();
}

void TGIFSubImage::NewBitmap() {
  bitmap_ = std::make_unique<TBitmap>();
}

void TGIFSubImage::FreeBitmap() {
  bitmap_.reset();
  // The keyed copy is built from bitmap_, so it must not outlive it.
  keyed_.reset();
}

void TGIFSubImage::FreeMask() {
  mask_.reset();
  needMask_ = true;
}

void TGIFSubImage::SetHasBitmap(bool value) {
  if (!value)
    FreeBitmap();
  else
    Bitmap();
}

void TGIFSubImage::SetBitmap(TBitmap* value) {
  FreeBitmap();
  if (value == nullptr) return;
  NewBitmap();
  bitmap_->Assign(value);
}

// A bitmap may have been stored without a mask, so the frame is rendered again to get both. Render
// clears needMask_, so a frame in which no pixel is transparent answers false without another
// rendering until FreeMask is called.
bool TGIFSubImage::HasMask() {
  if (needMask_ && Transparent()) {
    FreeBitmap();
    Render();
  }
  return mask_ != nullptr;
}

// Takes the first palette found: the cached bitmap's, the stored one, the web palette when the
// picture dithers, the frame's own table, then the picture's. The last is not stored in palette_,
// so it is asked for again next time.
TPalette TGIFSubImage::Palette() {
  if (bitmap_ != nullptr && !bitmap_->Palette().Empty()) return bitmap_->Palette();
  if (!palette_.Empty()) return palette_;
  if (Image() != nullptr && Image()->DoDither()) {
    palette_ = WebPalette();
    return palette_;
  }
  if (colorMap_.Count() == 0) return Image() != nullptr ? Image()->Palette() : TPalette{};
  palette_ = colorMap_.ExportPalette();
  return palette_;
}

void TGIFSubImage::SetPalette(const TPalette& value) {
  if (value == palette_) return;
  palette_ = value;
  // Render pads the bitmap's palette to 256 entries, so the new one is padded the same way before
  // comparing. With the bitmap gone, Palette falls through to palette_ and the next rendering uses
  // it.
  if (bitmap_ != nullptr && !(bitmap_->Palette() == FullPalette(value))) {
    FreeBitmap();
    if (Image() != nullptr) {
      Image()->SetPaletteModified(true);
      Image()->Changed();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering

TBitmap* TGIFSubImage::Bitmap() {
  if (bitmap_ == nullptr && !Empty()) Render();
  return bitmap_.get();
}

// Fills a local bitmap and moves it into bitmap_ after the last row, so an exception on the way
// leaves no half-drawn rendering there. The mask is collected in the same pass.
void TGIFSubImage::Render() {
  if (Empty()) return;
  TRenderProgress progress(Image());
  auto bitmap = std::make_unique<TBitmap>();
  const bool dither = Image() != nullptr && Image()->DoDither();
  const TPalette palette = Palette();
  bitmap->SetPixelFormat(pf8bit);
  bitmap->SetSize(width_, height_);
  bitmap->SetPalette(FullPalette(palette));
  const bool makeMask = needMask_ && Transparent() && mask_ == nullptr;
  needMask_ = false;
  std::vector<std::vector<uint8_t>> maskRows;
  // Mask rows are whole 16-bit words: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes.
  if (makeMask) maskRows.assign(height_, std::vector<uint8_t>((width_ + 15) / 16 * 2, 0));
  const int t = TransparentIndex();
  bool anyMasked = false;
  std::unique_ptr<TNetscapeColorLookup> lookup;
  std::unique_ptr<TDitherEngine> ditherer;
  if (dither) {
    lookup = std::make_unique<TNetscapeColorLookup>();
    ditherer = std::make_unique<TFloydSteinbergDitherer>(width_, *lookup);
  }
  TGIFColorMap& map = ActiveColorMap();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* source = data_.data() + static_cast<size_t>(y) * width_;
    uint8_t* target = bitmap->ScanLine(y);
    if (!dither) {
      std::memcpy(target, source, width_);
      if (makeMask)
        for (int x = 0; x < width_; ++x)
          if (source[x] == t) {
            SetMaskBit(maskRows[y], x);
            anyMasked = true;
          }
    } else {
      // Rows alternate in direction; the ditherer's column says where the row is walked.
      for (int i = 0; i < width_; ++i) {
        const int x = ditherer->Column();
        if (source[x] == t && t >= 0) {
          if (makeMask) SetMaskBit(maskRows[y], x);
          anyMasked = true;
          // Skip moves the ditherer past the pixel without giving it a colour; without it the
          // column would stand still. KeyedBitmap later finds these pixels by kDitherKeyIndex.
          ditherer->Skip();
          target[x] = kDitherKeyIndex;
          continue;
        }
        const TGIFColor color = source[x] < map.Count() ? map.Entry(source[x]) : TGIFColor{};
        TRGB out;
        target[x] = ditherer->Dither(color.Red, color.Green, color.Blue, out);
      }
      ditherer->NextLine();
    }
    progress.Row(y, height_);
  }
  // A set bit selects the white entry and marks a transparent pixel. When no pixel matched, mask_
  // stays null, which is what HasMask tests.
  if (makeMask && anyMasked) {
    mask_ = std::make_unique<TBitmap>();
    mask_->SetPixelFormat(pf1bit);
    mask_->SetSize(width_, height_);
    mask_->SetPalette(TPalette({{0, 0, 0, 0}, {255, 255, 255, 0}}));
    for (int y = 0; y < height_; ++y) {
      uint8_t* row = mask_->ScanLine(y);
      std::memcpy(row, maskRows[y].data(), std::min<size_t>(maskRows[y].size(), mask_->BytesPerScanLine()));
    }
  }
  bitmap_ = std::move(bitmap);
  progress.Succeeded();
}

// ---------------------------------------------------------------------------------------------
// Drawing

TRect TGIFSubImage::ScaleRect(const TRect& rect) const {
  // Both edges are scaled, not the width, so frames that touch on the logical screen still touch
  // after rounding. On a screen 100 wide drawn 200 wide, a frame at 10 with width 50 runs from 20
  // to 120, plus rect.Left. The lower limit of 1 keeps zero out of the divisor.
  const int imageWidth = std::max(1, Image() != nullptr ? Image()->Width() : width_);
  const int imageHeight = std::max(1, Image() != nullptr ? Image()->Height() : height_);
  return {MulDiv(left_, rect.Width(), imageWidth) + rect.Left,
          MulDiv(top_, rect.Height(), imageHeight) + rect.Top,
          MulDiv(left_ + width_, rect.Width(), imageWidth) + rect.Left,
          MulDiv(top_ + height_, rect.Height(), imageHeight) + rect.Top};
}

void TGIFSubImage::Draw(TCanvas& canvas, const TRect& rect, bool doTransparent, bool doTile) {
  StretchDraw(canvas, doTile ? rect : ScaleRect(rect), doTransparent, doTile);
}

void TGIFSubImage::DrawOne(TCanvas& canvas, const TRect& dest, bool doTransparent) {
  TBitmap* bitmap = Bitmap();
  if (bitmap == nullptr) return;
  if (doTransparent && Transparent() && HasMask()) bitmap = KeyedBitmap();
  canvas.StretchDraw(dest, bitmap);
}

// The rendering with the transparent pixels in a colour no other pixel has, drawn by the
// canvas as the bitmap's transparent colour: the canvas keeps what lies beneath them.
TBitmap* TGIFSubImage::KeyedBitmap() {
  if (keyed_ != nullptr) return keyed_.get();
  // Dithering wrote transparent pixels as kDitherKeyIndex, while plain copying left the frame's
  // own index. Needs bitmap_ and a transparent pixel, which DrawOne makes sure of by asking
  // HasMask first.
  const int keyIndex = Image() != nullptr && Image()->DoDither() ? kDitherKeyIndex : TransparentIndex();
  std::vector<TPaletteEntry> entries = bitmap_->Palette().Entries();
  entries.resize(256);
  TColor key = RGB(255, 0, 254);
  // The entry at keyIndex is skipped because it is about to be replaced. At most 255 others can be
  // taken, so the search ends; if 255, 0, 254 is in use, adding 1 gives red 0, green 1, blue 254.
  auto taken = [&](TColor color) {
    for (int i = 0; i < 256; ++i)
      if (i != keyIndex && RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) == color)
        return true;
    return false;
  };
  while (taken(key)) key = (key + 1) & 0xFFFFFF;
  entries[keyIndex] = {static_cast<uint8_t>(GetRValue(key)), static_cast<uint8_t>(GetGValue(key)),
                       static_cast<uint8_t>(GetBValue(key)), 0};
  keyed_ = std::make_unique<TBitmap>();
  keyed_->Assign(bitmap_.get());
  keyed_->SetPalette(TPalette(std::move(entries)));
  keyed_->SetTransparentColor(key);
  keyed_->SetTransparent(true);
  return keyed_.get();
}

void TGIFSubImage::StretchDraw(TCanvas& canvas, const TRect& rect, bool doTransparent,
                               bool doTile) {
  if (!doTile) {
    DrawOne(canvas, rect, doTransparent);
    return;
  }
  // The step is the logical screen, not the frame, and at least 1 so that the loops advance. With
  // a screen 100 wide, left_ 10 and rect from 0 to 250, copies start at x = 10, 110 and 210.
  const int stepX = std::max(1, Image() != nullptr ? Image()->Width() : width_);
  const int stepY = std::max(1, Image() != nullptr ? Image()->Height() : height_);
  for (int x = rect.Left + left_; x < rect.Right; x += stepX)
    for (int y = rect.Top + top_; y < rect.Bottom; y += stepY)
      DrawOne(canvas, Bounds(x, y, width_, height_), doTransparent);
}

// ---------------------------------------------------------------------------------------------
// Frames from graphics

void TGIFSubImage::AssignGraphic(const TPersistent* source) {
  // A picture is also a graphic, so it has to be tested first; its first frame is then copied as a
  // frame instead of being drawn. A picture without frames leaves this frame unchanged.
  if (const auto* picture = dynamic_cast<const TGIFPicture*>(source)) {
    if (picture->Images().Count() > 0) Assign(picture->Images()[0]);
    return;
  }
  const auto* graphic = dynamic_cast<const TGraphic*>(source);
  if (graphic == nullptr) {
    TGIFItem::Assign(source);
    return;
  }
  Clear();
  if (graphic->Empty()) return;
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    TBitmap copy;
    copy.Assign(bitmap);
    AssignBitmap(copy);
    return;
  }
  // Other graphics are drawn into a bitmap; what they leave unpainted is transparent: those
  // pixels differ between a white and a black background.
  auto drawOn = [&](TColor background) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(graphic->Width(), graphic->Height());
    bitmap->Canvas()->Brush().SetColor(background);
    bitmap->Canvas()->FillRect(Rect(0, 0, graphic->Width(), graphic->Height()));
    bitmap->Canvas()->Draw(0, 0, const_cast<TGraphic*>(graphic));
    return bitmap;
  };
  const std::unique_ptr<TBitmap> onWhite = drawOn(clWhite);
  AssignBitmap(*onWhite);
  if (!graphic->Transparent()) return;
  const std::unique_ptr<TBitmap> onBlack = drawOn(clBlack);
  TBitmap mask;
  mask.SetPixelFormat(pf8bit);
  mask.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* white = onWhite->ScanLine(y);
    const uint8_t* black = onBlack->ScanLine(y);
    uint8_t* row = mask.ScanLine(y);
    // An unpainted pixel is 255, 255, 255 on one drawing and 0, 0, 0 on the other, so it gets 1; a
    // fully painted one is alike on both and gets 0. A half-transparent pixel also differs and so
    // becomes fully transparent.
    for (int x = 0; x < width_; ++x)
      row[x] = std::memcmp(white + 3 * x, black + 3 * x, 3) != 0 ? 1 : 0;
  }
  ApplyTransparencyMask(mask);
}

// Bitmaps with 1, 4 or 8 bits keep their palette; others are first reduced by the picture's
// method, if it has one. The source may be converted to 24 bits in place, so callers pass a bitmap
// they own.
void TGIFSubImage::AssignBitmap(TBitmap& source) {
  const TPixelFormat format = source.PixelFormat();
  std::unique_ptr<TBitmap> reduced;
  TBitmap* bitmap = &source;
  if (format != pf1bit && format != pf4bit && format != pf8bit && Image() != nullptr &&
      Image()->ColorReduction() != rmNone) {
    reduced = ReduceColors(source, Image()->ColorReduction(), Image()->DitherMode(),
                           Image()->ReductionBits(), TPalette{});
    bitmap = reduced.get();
  }
  // Through the bounds, so that the image's logical screen grows to cover the new frame.
  DoSetBounds(left_, top_, bitmap->Width(), bitmap->Height());
  TGIFPicture* image = Image();
  auto report = [&](TProgressStage stage, int percent) {
    if (image != nullptr)
      image->Progress(stage, static_cast<uint8_t>(percent), false, TRect{},
                      QString::fromLatin1(gifmsg::sProgressConverting));
  };
  report(psStarting, 0);
  try {
    ReadBitmapPixels(*bitmap);
  } catch (...) {
    report(psEnding, 0);
    throw;
  }
  report(psEnding, 100);
  // The reduced bitmap already is a rendering of the frame, so it is kept. This comes last because
  // DoSetBounds above can free the caches.
  if (reduced != nullptr) bitmap_ = std::move(reduced);
}

// Needs width_, height_ and data_ already set to the bitmap's size; AssignBitmap does this through
// DoSetBounds.
void TGIFSubImage::ReadBitmapPixels(TBitmap& bitmap) {
  const TPixelFormat format = bitmap.PixelFormat();
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    // Pixel values are stored unchanged below, so the imported table must keep the palette's
    // order.
    colorMap_.ImportPalette(bitmap.Palette());
    const int bits = PixelFormatBits(format);
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = bitmap.ScanLine(y);
      uint8_t* target = data_.data() + static_cast<size_t>(y) * width_;
      for (int x = 0; x < width_; ++x) {
        // The leftmost pixel sits in the high bits. With 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // with 8 bits the shift is 0 throughout.
        const int shift = (perByte - 1 - x % perByte) * bits;
        target[x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
      }
    }
    return;
  }
  bitmap.SetPixelFormat(pf24bit);
  colorMap_.Clear();
  std::unordered_map<uint32_t, uint8_t> known;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    uint8_t* target = data_.data() + static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      const uint8_t* bgr = row + 3 * x;
      const uint32_t key = bgr[0] | (bgr[1] << 8) | (bgr[2] << 16);
      auto found = known.find(key);
      if (found == known.end())
        found = known.emplace(key, static_cast<uint8_t>(colorMap_.Add(RGB(bgr[2], bgr[1], bgr[0]))))
                    .first;
      target[x] = found->second;
    }
    if (y % 32 == 0 && Image() != nullptr)
      Image()->Progress(psRunning, static_cast<uint8_t>(MulDiv(y, 100, height_)), false, TRect{},
                        QString::fromLatin1(gifmsg::sProgressConverting));
  }
}

// Pixels whose mask entry is not zero become transparent through a new black entry.
void TGIFSubImage::ApplyTransparencyMask(TBitmap& mask) {
  // The mask must be 8-bit and of the frame's size. Where the table has no entries or is full, no
  // entry is added and the frame stays as it is.
  colorMap_.Optimize();
  if (colorMap_.Count() == 0 || colorMap_.Count() >= 256) return;
  const int index = colorMap_.Add(clBlack);
  bool any = false;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = mask.ScanLine(y);
    uint8_t* target = data_.data() + static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x)
      if (row[x] != 0) {
        target[x] = static_cast<uint8_t>(index);
        any = true;
      }
  }
  if (any)
    MakeTransparent(index);
  else
    colorMap_.Delete(index);
  // The pixels were written straight into data_, so older renderings no longer match.
  FreeCaches();
}

void TGIFSubImage::Reparent(TGIFPicture* image) {
  SetImage(image);
  // The extension list holds its own link to the picture and has to move along with the frame.
  extensions_.SetImage(image);
}

// ---------------------------------------------------------------------------------------------
// The picture's own rendering

TBitmap* TGIFPicture::Bitmap() {
  // The picture shows its first frame. One as large as the screen is copied; any other is drawn at
  // its place on a bitmap of screen size.
  if (Empty()) return nullptr;
  if (bitmap_ != nullptr) return bitmap_.get();
  TGIFSubImage* first = images_[0];
  if (first->Width() == Width() && first->Height() == Height()) {
    NewBitmapObject();
    if (TBitmap* frame = first->Bitmap()) bitmap_->Assign(frame);
  } else {
    NewBitmap();
    first->Draw(*bitmap_->Canvas(), Rect(0, 0, Width(), Height()), false, false);
  }
  return bitmap_.get();
}

void TGIFPicture::NewBitmapObject() {
  bitmap_ = std::make_unique<TBitmap>();
  bitmap_->OnChange = [this](TObject*) { Changed(); };
}

void TGIFPicture::NewBitmap() {
  if (bitmap_ != nullptr) return;
  // Comes first, so that an oversized screen is refused before a bitmap is created.
  CheckScreenSize();
  NewBitmapObject();
  const TPalette palette = Palette();
  if (!palette.Empty()) {
    bitmap_->SetPixelFormat(pf8bit);
    bitmap_->SetPalette(FullPalette(palette));
  } else {
    bitmap_->SetPixelFormat(pf24bit);
  }
  bitmap_->SetSize(Width(), Height());
}

// The logical screen comes from the file; a rendering of it is made only at a sane size.
void TGIFPicture::CheckScreenSize() const {
  constexpr int64_t kMaxScreenPixels = int64_t{1} << 28;
  // The limit is 268435456 pixels, as for 16384 by 16384. The product is taken in 64 bits, because
  // 65535 by 65535 would overflow a 32-bit int.
  if (static_cast<int64_t>(Width()) * Height() > kMaxScreenPixels) GIFError(gifmsg::sBadDimension);
}

void TGIFPicture::FreeBitmap() {
  if (drawPainter_ != nullptr) StopDraw();
  bitmap_.reset();
}

void TGIFPicture::AssignTo(TPersistent* dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    // Bitmap renders on demand and so is not const, although the picture's content stays the same.
    bitmap->Assign(const_cast<TGIFPicture*>(this)->Bitmap());
    return;
  }
  TGraphic::AssignTo(dest);
}

}  // namespace qel
