/*
 * Holds a frame's pixels as colour table indexes in data_, one byte each, row after row, and
 * reads, writes and edits them. Loading runs from the extensions through the descriptor and an
 * optional colour table to the LZW data, and saving writes the same order. The size fields and
 * data_ must agree, so a new size goes with a new store. Code that writes pixels directly, as Crop
 * and Merge do, drops the cached bitmap and mask with FreeCaches. The frame list reads frames up
 * to the trailer and takes each over once it has loaded.
 */
#include "graphics/gif/GIFSubImage.h"

#include <algorithm>

#include "graphics/gif/GIFLZW.h"
#include "graphics/gif/GIFPicture.h"

namespace qel {

namespace {

constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

uint16_t GetWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void PutWord(uint8_t* bytes, int value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

TGIFSubImage::TGIFSubImage(TGIFPicture* image)
    : TGIFItem(image), colorMap_(this), extensions_(this) {}

TGIFSubImage::~TGIFSubImage() {
  if (Image() != nullptr) Image()->Images().Remove(this);
  Clear();
}

// gce_ points at one of the extensions, so it is reset along with them. left_, top_ and packed_
// keep their values; AssignBitmap passes the old position on to DoSetBounds.
void TGIFSubImage::Clear() {
  extensions_.Clear();
  colorMap_.Clear();
  FreeImage();
  width_ = 0;
  height_ = 0;
  transparent_ = false;
  gce_ = nullptr;
  FreeCaches();
}

TGIFVersion TGIFSubImage::GetVersion() const {
  if (colorMap_.Optimized()) return gv89a;
  return extensions_.Count() > 0 ? gv89a : gv87a;
}

int TGIFSubImage::TransparentIndex() const {
  // The result -1 equals no pixel byte, so callers can compare pixels against it without a test of
  // their own.
  return (transparent_ && gce_ != nullptr) ? gce_->TransparentColorIndex() : -1;
}

TGIFColorMap& TGIFSubImage::ActiveColorMap() {
  // The frame's own table wins, then the picture's. When neither has colours the frame's own comes
  // back empty, so an entry added to the result lands there and not in the shared table.
  if (colorMap_.Count() > 0 || Image() == nullptr) return colorMap_;
  TGIFColorMap& global = Image()->ColorMap();
  return global.Count() > 0 ? global : static_cast<TGIFColorMap&>(colorMap_);
}

void TGIFSubImage::SetInterlaced(bool value) {
  packed_ = value ? (packed_ | 0x40) : (packed_ & ~0x40);
}

// ---------------------------------------------------------------------------------------------
// Pixel store

bool TGIFSubImage::Empty() const { return data_.empty() || width_ == 0 || height_ == 0; }

void TGIFSubImage::NewImage() {
  // The old store is let go before the new one is made, so the two need not be in memory together.
  // The size is computed in size_t because 65535 * 65535 overflows a 32-bit int.
  data_.clear();
  data_.shrink_to_fit();
  data_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

void TGIFSubImage::NeedImage() {
  if (!data_.empty()) return;
  if (width_ == 0 || height_ == 0) GIFError(gifmsg::sEmptyImage);
  NewImage();
}

void TGIFSubImage::FreeImage() {
  data_.clear();
  data_.shrink_to_fit();
}

uint8_t* TGIFSubImage::GetScanline(int y) {
  if (y < 0 || y >= height_) GIFError(gifmsg::sBadPixelCoordinates);
  NeedImage();
  return data_.data() + static_cast<size_t>(y) * width_;
}

uint8_t TGIFSubImage::GetPixel(int x, int y) {
  if (x < 0 || x >= width_) GIFError(gifmsg::sBadPixelCoordinates);
  return GetScanline(y)[x];
}

// ---------------------------------------------------------------------------------------------
// Bounds

int TGIFSubImage::GetBounds(int index) const {
  switch (index) {
    case 1: return left_;
    case 2: return top_;
    case 3: return width_;
    default: return height_;
  }
}

void TGIFSubImage::SetBounds(int index, int value) {
  int bounds[4] = {left_, top_, width_, height_};
  bounds[std::clamp(index, 1, 4) - 1] = value;
  DoSetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
}

void TGIFSubImage::SetBoundsRect(const TRect& rect) {
  DoSetBounds(rect.Left, rect.Top, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
}

// The checks come before any change, so a refused call leaves the frame as it was; left 65000 with
// width 600 fails because 65600 is above 65535. A new size discards the pixels and starts from
// zeros, while a mere move keeps them.
void TGIFSubImage::DoSetBounds(int left, int top, int width, int height) {
  // The file keeps every bound, and the screen the frame must fit in, in 16 bits.
  for (int value : {left, top, width, height, left + width, top + height})
    if (value < 0 || value > 0xFFFF) GIFError(gifmsg::sBadDimension);
  if (width != width_ || height != height_) {
    FreeCaches();
    width_ = width;
    height_ = height;
    NewImage();
  }
  left_ = left;
  top_ = top;
  if (Image() != nullptr) Image()->GrowToFit(this, left + width, top + height);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

void TGIFSubImage::LoadFromStream(TStream& stream) {
  Clear();
  // The extensions come first in the stream and must be read before the pixels: Decompress takes
  // the transparent index from them.
  extensions_.LoadFromStream(stream, this);
  uint8_t next = 0;
  if (!TryReadByte(stream, next)) return;
  // ReadDescriptor expects the separator as its first byte, and any other byte belongs to the
  // list's loop.
  StepBack(stream);
  // Anything but an image descriptor ends the frame with its extensions only; the frame list
  // reports a stray byte.
  if (next != kImageSeparator) return;
  ReadDescriptor(stream);
  // The low three bits n stand for 2 << n entries: 0 gives 2, 7 gives 256.
  if (packed_ & 0x80) colorMap_.LoadFromStream(stream, 2 << (packed_ & 7));
  Decompress(stream);
  if (GIFPictureRenderOnLoad) Render();
}

void TGIFSubImage::ReadDescriptor(TStream& stream) {
  uint8_t bytes[10];
  ReadCheck(stream, bytes, 10);
  left_ = GetWord(bytes + 1);
  top_ = GetWord(bytes + 3);
  width_ = GetWord(bytes + 5);
  height_ = GetWord(bytes + 7);
  packed_ = bytes[9];
  // If either side is zero, both are taken from the screen, with a warning. The fields are set
  // directly, since DoSetBounds would make the store before CheckFrameSize has run.
  if ((width_ == 0 || height_ == 0) && Image() != nullptr) {
    width_ = Image()->Width();
    height_ = Image()->Height();
    Warning(gsWarning, QString::fromLatin1(gifmsg::sScreenSizeExceeded));
  }
  CheckFrameSize(stream);
}

// A frame's pixels come from its LZW data, whose codes expand to a bounded number of pixels
// per byte; a size the remaining bytes cannot describe is refused before the store is made.
void TGIFSubImage::CheckFrameSize(TStream& stream) const {
  constexpr int64_t kMaxPixelsPerByte = 1500;
  constexpr int64_t kMaxFramePixels = int64_t{1} << 28;
  const int64_t pixels = static_cast<int64_t>(width_) * height_;
  // With 100 bytes left, (100 + 16) * 1500 = 174000 pixels are describable: 400 by 400 passes, 500
  // by 500 is refused. The other limit holds whatever the stream's length.
  const int64_t describable = (BytesLeft(stream) + 16) * kMaxPixelsPerByte;
  if (pixels > kMaxFramePixels || pixels > describable) GIFError(gifmsg::sBadDimension);
}

void TGIFSubImage::Decompress(TStream& stream) {
  NewImage();
  const int fill = TransparentIndex();
  // Pixels the data does not reach stay transparent. Index 0 needs no fill, as NewImage already
  // wrote zeros.
  if (fill > 0) std::fill(data_.begin(), data_.end(), static_cast<uint8_t>(fill));
  const TGIFWarningHandler warning = [this](TGIFSeverity severity, const QString& message) {
    Warning(severity, message);
  };
  DecodeLZW(stream, data_.data(), width_, height_, Interlaced(), warning);
}

void TGIFSubImage::Compress(TStream& stream) {
  int bitsPerPixel = colorMap_.BitsPerPixel();
  int colorCount = colorMap_.Count();
  // A frame without its own table is coded for the picture's colour depth, or for 8 bits without a
  // picture, which makes 1 << 8 = 256 colours.
  if (colorCount == 0) {
    bitsPerPixel = Image() != nullptr ? Image()->BitsPerPixel() : 8;
    colorCount = 1 << bitsPerPixel;
  }
  const bool rle = Image() != nullptr && Image()->Compression() == gcRLE;
  std::unique_ptr<TGIFEncoder> encoder;
  if (rle)
    encoder = std::make_unique<TRLEEncoder>();
  else
    encoder = std::make_unique<TLZWEncoder>();
  encoder->Encode(stream, bitsPerPixel, width_, height_, Interlaced(), data_.data(), colorCount);
}

void TGIFSubImage::PreparePacked() {
  if (colorMap_.Count() > 0) {
    // An interlaced frame whose table is not optimized and whose ColorResolution is 7 gets 0x80 |
    // 0x40 | 0x07 = 0xC7. LoadFromStream reads the low three bits as the table size.
    packed_ = static_cast<uint8_t>(0x80 | (colorMap_.Optimized() ? 0x20 : 0) |
                                   (Interlaced() ? 0x40 : 0) | (ColorResolution() & 0x07));
  } else {
    // The mask 0x58 keeps the interlace bit and clears the table, sort and size bits, so a reader
    // expects no table.
    packed_ &= 0x58;
  }
}

void TGIFSubImage::SaveToStream(TStream& stream) {
  extensions_.SaveToStream(stream);
  // An empty frame consists of its extensions alone, a form LoadFromStream accepts.
  if (Empty()) return;
  PreparePacked();
  uint8_t bytes[10] = {kImageSeparator};
  PutWord(bytes + 1, left_);
  PutWord(bytes + 3, top_);
  PutWord(bytes + 5, width_);
  PutWord(bytes + 7, height_);
  bytes[9] = packed_;
  WriteBytes(stream, bytes, 10);
  colorMap_.SaveToStream(stream);
  Compress(stream);
}

void TGIFSubImage::Assign(const TPersistent* source) {
  // Clear would wipe the source if a frame were assigned to itself.
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  if (const auto* frame = dynamic_cast<const TGIFSubImage*>(source)) {
    AssignFrame(*frame);
    return;
  }
  AssignGraphic(source);
}

void TGIFSubImage::AssignFrame(const TGIFSubImage& source) {
  Clear();
  if (!source.Empty()) {
    left_ = source.left_;
    top_ = source.top_;
    width_ = source.width_;
    height_ = source.height_;
    packed_ = source.packed_;
    transparent_ = source.transparent_;
    data_ = source.data_;
    colorMap_.Assign(&source.colorMap_);
  }
  if (source.extensions_.Count() > 0) source.extensions_.CopyTo(this);
}

// ---------------------------------------------------------------------------------------------
// Frame optimizations

void TGIFSubImage::Crop() {
  const int t = TransparentIndex();
  if (Empty() || t < 0) return;
  auto isT = [&](int x, int y) { return data_[static_cast<size_t>(y) * width_ + x] == t; };
  auto columnClear = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (!isT(x, y)) return false;
    return true;
  };
  auto rowClear = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (!isT(x, y)) return false;
    return true;
  };
  // x1 and y1 are one past the last kept column and row. If the opaque pixels span columns 3 to 6
  // and rows 2 to 4 of a 10 by 10 frame, the loops end at 3, 7, 2 and 5, leaving 4 by 3 pixels.
  int x0 = 0, x1 = width_, y0 = 0, y1 = height_;
  while (x0 < x1 && columnClear(x0, 0, height_)) ++x0;
  while (x1 > x0 && columnClear(x1 - 1, 0, height_)) --x1;
  while (x0 < x1 && y0 < y1 && rowClear(y0, x0, x1)) ++y0;
  while (y1 > y0 && rowClear(y1 - 1, x0, x1)) --y1;
  if (x0 >= x1 || y0 >= y1) {
    Clear();
    return;
  }
  if (x0 == 0 && y0 == 0 && x1 == width_ && y1 == height_) return;
  std::vector<uint8_t> kept;
  kept.reserve(static_cast<size_t>(x1 - x0) * (y1 - y0));
  for (int y = y0; y < y1; ++y) {
    const auto row = data_.begin() + static_cast<ptrdiff_t>(y) * width_;
    kept.insert(kept.end(), row + x0, row + x1);
  }
  data_ = std::move(kept);
  // Moving the origin by the trimmed columns and rows keeps the rest in place on the screen. The
  // fields are set directly, because DoSetBounds would replace the kept pixels with zeros.
  left_ += x0;
  top_ += y0;
  width_ = x1 - x0;
  height_ = y1 - y0;
  FreeCaches();
}

TGIFColor TGIFSubImage::ColorOfPixel(uint8_t index) {
  TGIFColorMap& map = ActiveColorMap();
  if (index < map.Count()) return map.Entry(index);
  return ColorToGIFColor(map.Count() > 0 ? map.Colors(index) : clBlack);
}

bool TGIFSubImage::CanMergeWith(TGIFSubImage& previous) const {
  if (Empty() || previous.Empty()) return false;
  const TGIFGraphicControlExtension* gce = previous.GraphicControlExtension();
  // After these disposals the previous frame is no longer on the screen, so a transparent pixel
  // would not show its colour.
  if (gce != nullptr && (gce->Disposal() == dmBackground || gce->Disposal() == dmPrevious))
    return false;
  TRect overlap;
  return IntersectRect(overlap, BoundsRect(), previous.BoundsRect());
}

bool TGIFSubImage::HasRoomForTransparentColor() {
  // One more entry must still have an index that fits in a byte, so 256 entries are too many.
  auto room = [](const TGIFColorMap& map) { return map.Count() >= 1 && map.Count() <= 255; };
  if (colorMap_.Count() > 0) return room(colorMap_);
  return Image() != nullptr && room(Image()->ColorMap());
}

bool TGIFSubImage::UsesIndex(int index) const {
  return std::find(data_.begin(), data_.end(), static_cast<uint8_t>(index)) != data_.end();
}

// Reuses the transparent index of another frame on the global table when none of this frame's
// pixels has that index; otherwise a new black entry becomes the transparent colour.
int TGIFSubImage::ChooseMergeTransparentIndex() {
  // Sharing an index saves an entry in the global table and works only if both frames use that
  // table. An index this frame already uses is passed over, or its visible pixels would vanish.
  if (colorMap_.Count() == 0 && Image() != nullptr) {
    for (int i = 0; i < Image()->Images().Count(); ++i) {
      TGIFSubImage* other = Image()->Images()[i];
      const int index = other->TransparentIndex();
      if (other != this && index >= 0 && other->ColorMap().Count() == 0 && !UsesIndex(index))
        return index;
    }
  }
  return ActiveColorMap().Add(clBlack);
}

void TGIFSubImage::MakeTransparent(int index) {
  TGIFGraphicControlExtension* gce = gce_;
  // An existing extension is reused, which keeps its other settings; a new one is handed over to
  // extensions_.
  if (gce == nullptr) {
    gce = new TGIFGraphicControlExtension(this);
    extensions_.Add(gce);
  }
  gce->SetTransparentColorIndex(static_cast<uint8_t>(index));
  gce->SetTransparent(true);
}

void TGIFSubImage::Merge(TGIFSubImage* previous) {
  if (previous == nullptr || previous == this || !CanMergeWith(*previous)) return;
  if (TransparentIndex() < 0 && !HasRoomForTransparentColor()) return;
  TRect overlap;
  IntersectRect(overlap, BoundsRect(), previous->BoundsRect());
  // Indexes can be compared directly only within one table; otherwise the colours they stand for
  // are compared.
  const bool sameTable = &ActiveColorMap() == &previous->ActiveColorMap();
  const int previousT = previous->TransparentIndex();
  int t = TransparentIndex();
  for (int y = overlap.Top; y < overlap.Bottom; ++y) {
    // The row pointers are shifted so that x is a screen coordinate: with left_ 10, x = 12 reaches
    // the row's pixel 2.
    uint8_t* row = data_.data() + static_cast<size_t>(y - top_) * width_ - left_;
    const uint8_t* previousRow = previous->data_.data() +
                                 static_cast<size_t>(y - previous->top_) * previous->width_ -
                                 previous->left_;
    for (int x = overlap.Left; x < overlap.Right; ++x) {
      const uint8_t p = row[x];
      const uint8_t q = previousRow[x];
      // A transparent pixel of the previous frame lets something older show through, so its own
      // colour proves nothing.
      if (p == t || q == previousT) continue;
      const bool same = sameTable ? p == q : ColorOfPixel(p) == previous->ColorOfPixel(q);
      if (!same) continue;
      // The index is chosen at the first match, so a frame without matches gets no extra entry or
      // extension.
      if (t < 0) {
        t = ChooseMergeTransparentIndex();
        MakeTransparent(t);
      }
      row[x] = static_cast<uint8_t>(t);
    }
  }
  if (t >= 0) FreeCaches();
}

// ---------------------------------------------------------------------------------------------

void TGIFSubImage::Changed() { FreeCaches(); }

void TGIFSubImage::ColorMapChanged() { FreeCaches(); }

// ---------------------------------------------------------------------------------------------
// Frame list

bool TGIFPictureList::ReadBlockStart(TStream& stream, uint8_t& value) {
  // Skips zero bytes between blocks and answers false at the end of the stream.
  while (TryReadByte(stream, value))
    if (value != 0) return true;
  return false;
}

void TGIFPictureList::LoadFromStream(TStream& stream, TGIFPicture* parent) {
  uint8_t next = 0;
  while (ReadBlockStart(stream, next)) {
    StepBack(stream);
    // The trailer is left unread for the caller.
    if (next == kTrailer) return;
    if (next != '!' && next != kImageSeparator) {
      Warning(gsWarning, QString::fromLatin1(gifmsg::sBadBlock));
      return;
    }
    // The list takes the frame over only once it has loaded; if loading throws, the unique_ptr
    // destroys it.
    auto frame = std::make_unique<TGIFSubImage>(parent);
    frame->LoadFromStream(stream);
    Add(frame.release());
    const int64_t size = std::max<int64_t>(1, stream.Size());
    parent->Progress(psRunning, static_cast<uint8_t>(stream.Position() * 100 / size),
                     GIFPictureRenderOnLoad, TRect{}, QString::fromLatin1(gifmsg::sProgressLoading));
  }
}

void TGIFPictureList::SaveToStream(TStream& stream) {
  for (int i = 0; i < Count(); ++i) {
    GetImage(i)->SaveToStream(stream);
    // i + 1 counts the frames already written, so the last one reports 100 percent.
    if (Image() != nullptr)
      Image()->Progress(psRunning, static_cast<uint8_t>(MulDiv(i + 1, 100, Count())), false,
                        TRect{}, QString::fromLatin1(gifmsg::sProgressSaving));
  }
}

}  // namespace qel
