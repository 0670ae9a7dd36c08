/*
 * Stores the colours of a GIF table, converts them to and from streams, palettes and DIB tables,
 * and reorders them by use. The base class keeps colors_ at capacity_ entries, of which only the
 * first count_ are valid. Optimizing is shared: DoOptimize asks the derived class to count pixels
 * through CountUsage, sorts the colours, then has the pixels renumbered through RemapPixels. The
 * global table does this for each frame that uses it, the local table for its one frame. Changed
 * passes edits on to the picture or the frame.
 */
#include "graphics/gif/GIFColorMap.h"

#include <algorithm>

#include "graphics/gif/GIFPicture.h"
#include "graphics/gif/GIFSubImage.h"

namespace qel {

TColor GIFColorToColor(const TGIFColor& color) { return RGB(color.Red, color.Green, color.Blue); }

TGIFColor ColorToGIFColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return {static_cast<uint8_t>(GetRValue(rgb)), static_cast<uint8_t>(GetGValue(rgb)),
          static_cast<uint8_t>(GetBValue(rgb))};
}

void TGIFColorMap::SetCapacity(int size) {
  if (size <= capacity_) return;
  // Up to 16 entries take 16, larger sizes the next multiple of 32: 33 gives 64. The cap keeps
  // this at 256.
  int capacity = size <= 16 ? 16 : ((size + 31) / 32) * 32;
  capacity = std::min(capacity, MaxColors);
  colors_.resize(capacity);
  capacity_ = capacity;
}

int TGIFColorMap::Add(TColor color) {
  if (count_ >= MaxColors) GIFError(gifmsg::sTooManyColors);
  SetCapacity(count_ + 1);
  colors_[count_] = ColorToGIFColor(color);
  ++count_;
  // The new colour goes to the end whatever its use, so the table no longer counts as sorted.
  optimized_ = false;
  Changed();
  return count_ - 1;
}

// A colour that is already present is found even in a full table, where Add would fail.
int TGIFColorMap::AddUnique(TColor color) {
  const int index = IndexOf(color);
  return index >= 0 ? index : Add(color);
}

int TGIFColorMap::IndexOf(TColor color) const {
  const TGIFColor wanted = ColorToGIFColor(color);
  // An optimized table has its most used colours in front, so a forward search tends to end
  // sooner. With duplicate colours the direction also decides which index is returned.
  if (optimized_) {
    for (int i = 0; i < count_; ++i)
      if (colors_[i] == wanted) return i;
  } else {
    // Searching from the end finds the most recently added colour first.
    for (int i = count_ - 1; i >= 0; --i)
      if (colors_[i] == wanted) return i;
  }
  return -1;
}

// Each later colour moves down by one index.
void TGIFColorMap::Delete(int index) {
  if (index < 0 || index >= count_) GIFError(gifmsg::sBadColorIndex);
  std::copy(colors_.begin() + index + 1, colors_.begin() + count_, colors_.begin() + index);
  --count_;
  optimized_ = false;
  Changed();
}

TColor TGIFColorMap::Colors(int index) {
  if (index < 0 || index >= count_) {
    // An index out of range falls back to the first colour with a warning, but an empty table has
    // no first colour, so that is an error.
    if (count_ == 0) GIFError(gifmsg::sEmptyColorMap);
    Warning(gsWarning, QString::fromLatin1(gifmsg::sBadColorIndex));
    index = 0;
  }
  return GIFColorToColor(colors_[index]);
}

// Unlike Colors, a bad index is an error here. The entry keeps its place, so the order of use and
// optimized_ still hold.
void TGIFColorMap::SetColors(int index, TColor color) {
  if (index < 0 || index >= count_) GIFError(gifmsg::sBadColorIndex);
  colors_[index] = ColorToGIFColor(color);
  Changed();
}

// Does not call Changed; the import methods do so once the new colours are in place.
void TGIFColorMap::Clear() {
  colors_.clear();
  colors_.shrink_to_fit();
  count_ = 0;
  capacity_ = 0;
  optimized_ = false;
}

void TGIFColorMap::SaveToStream(TStream& stream) const {
  if (count_ == 0) return;
  // The file holds a power of two entries; the padding is black.
  std::vector<TGIFColor> padded(colors_.begin(), colors_.begin() + count_);
  padded.resize(static_cast<size_t>(1) << BitsPerPixel());
  // Writes the structs as raw bytes, so TGIFColor must remain exactly three bytes in the order
  // red, green, blue.
  WriteBytes(stream, padded.data(), static_cast<int>(padded.size() * 3));
}

void TGIFColorMap::LoadFromStream(TStream& stream, int count) {
  Clear();
  count = std::clamp(count, 0, MaxColors);
  SetCapacity(count);
  ReadCheck(stream, colors_.data(), count * 3);
  // Set only after the read, so a read that throws leaves an empty table.
  count_ = count;
}

// map must not point into this table's own Data(), because Clear drops that storage before the
// copy.
void TGIFColorMap::ImportColorMap(const TGIFColor* map, int count) {
  Clear();
  count = std::clamp(count, 0, MaxColors);
  SetCapacity(count);
  std::copy(map, map + count, colors_.begin());
  count_ = count;
  Changed();
}

void TGIFColorMap::ImportColorTable(const uint8_t* table, int count) {
  Clear();
  count = std::clamp(count, 0, MaxColors);
  SetCapacity(count);
  for (int i = 0; i < count; ++i) {
    const uint8_t* entry = table + 4 * i;
    // Reverses the channel order: the bytes 10, 20, 30, 0 become Red 30, Green 20, Blue 10.
    colors_[i] = {entry[2], entry[1], entry[0]};
  }
  count_ = count;
  Changed();
}

void TGIFColorMap::ImportPalette(const TPalette& palette) {
  Clear();
  // Palette entries after the first 256 are dropped.
  const int count = std::min(palette.Count(), MaxColors);
  SetCapacity(count);
  for (int i = 0; i < count; ++i) {
    const TPaletteEntry& entry = palette.Entries()[i];
    colors_[i] = {entry.peRed, entry.peGreen, entry.peBlue};
  }
  count_ = count;
  Changed();
}

TPalette TGIFColorMap::ExportPalette() const {
  std::vector<TPaletteEntry> entries;
  entries.reserve(count_);
  for (int i = 0; i < count_; ++i)
    entries.push_back({colors_[i].Red, colors_[i].Green, colors_[i].Blue, PC_NOCOLLAPSE});
  return TPalette(std::move(entries));
}

void TGIFColorMap::Assign(const TPersistent* source) {
  const auto* map = dynamic_cast<const TGIFColorMap*>(source);
  if (map == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Copying a table to itself changes nothing, so Changed is not called. Otherwise only the
  // colours and their state are copied, never the owner, so a global table can be assigned to a
  // local one.
  if (map == this) return;
  colors_ = map->colors_;
  capacity_ = map->capacity_;
  count_ = map->count_;
  optimized_ = map->optimized_;
  Changed();
}

void TGIFColorMap::CountFrame(TGIFSubImage& frame, TColormapHistogram& histogram) {
  const uint8_t* pixel = frame.Data();
  const uint8_t* end = pixel + frame.DataSize();
  // A pixel is a byte and the histogram has 256 entries, so even a pixel value beyond count_ stays
  // in bounds.
  for (; pixel != end; ++pixel) ++histogram[*pixel].Count;
}

void TGIFColorMap::RemapFrame(TGIFSubImage& frame, const TColormapReverse& map) {
  uint8_t* pixel = frame.Data();
  uint8_t* end = pixel + frame.DataSize();
  for (; pixel != end; ++pixel) *pixel = map[*pixel];
  TGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
  // The transparent index names a colour just as a pixel does; left alone, it would point to a
  // different colour after the renumbering.
  if (frame.Transparent() && gce != nullptr)
    gce->SetTransparentColorIndex(map[gce->TransparentColorIndex()]);
  frame.Changed();
}

bool TGIFColorMap::DoOptimize() {
  if (count_ < 2) return false;
  optimized_ = true;
  TColormapHistogram histogram;
  // Index remembers where each colour stood before the sort.
  for (int i = 0; i < MaxColors; ++i) histogram[i] = {0, i};
  CountUsage(histogram);
  // A stable sort keeps a table that is already in order of use exactly as it is.
  std::stable_sort(histogram.begin(), histogram.begin() + count_,
                   [](const TUsageCount& a, const TUsageCount& b) { return a.Count > b.Count; });
  // If no pixel uses the table, all counts are equal, the stable sort moves nothing, and the
  // method ends here too.
  bool inOrder = true;
  for (int i = 0; i < count_ && inOrder; ++i) inOrder = histogram[i].Index == i;
  if (inOrder) return true;

  TColormapReverse map{};
  // Starting from the identity leaves pixel values at or above count_ unchanged.
  for (int i = 0; i < MaxColors; ++i) map[i] = static_cast<uint8_t>(i);
  // Turns the sorted order into a map from old index to new. With counts 5, 0, 9 the order is 2,
  // 0, 1, so old 2 becomes 0, old 0 becomes 1 and old 1 becomes 2.
  for (int i = 0; i < count_; ++i) map[histogram[i].Index] = static_cast<uint8_t>(i);
  RemapPixels(map);
  std::vector<TGIFColor> sorted(colors_.size());
  int used = count_;
  for (int i = 0; i < count_; ++i) {
    sorted[i] = colors_[histogram[i].Index];
    // Counts fall from front to back, so the first zero marks the end of the used colours. In the
    // example above that is position 2, and two colours remain.
    if (histogram[i].Count == 0 && used == count_) used = i;
  }
  colors_ = std::move(sorted);
  count_ = used;
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------

TGIFPicture* TGIFGlobalColorMap::Image() const { return header_->Image(); }

template <typename Fn>
void TGIFGlobalColorMap::ForEachUser(Fn fn) {
  TGIFPicture* image = Image();
  if (image == nullptr) return;
  for (int i = 0; i < image->Images().Count(); ++i) {
    TGIFSubImage* frame = image->Images()[i];
    // Frames with another active table are passed over, as their pixel values are indexes into
    // that table.
    if (&frame->ActiveColorMap() == this && frame->HasData()) fn(*frame);
  }
}

void TGIFGlobalColorMap::Warning(TGIFSeverity severity, const QString& message) {
  if (Image() != nullptr) Image()->Warning(this, severity, message);
}

void TGIFGlobalColorMap::CountUsage(TColormapHistogram& histogram) {
  ForEachUser([&](TGIFSubImage& frame) { CountFrame(frame, histogram); });
}

void TGIFGlobalColorMap::RemapPixels(const TColormapReverse& map) {
  ForEachUser([&](TGIFSubImage& frame) { RemapFrame(frame, map); });
}

bool TGIFGlobalColorMap::Optimize() {
  // Without frames there is no use to count, and DoOptimize would only mark the table as
  // optimized.
  if (Image() == nullptr || Image()->Images().Count() == 0) return false;
  return DoOptimize();
}

void TGIFGlobalColorMap::Changed() {
  if (Image() != nullptr) Image()->ColorMapChanged();
}

void TGIFLocalColorMap::Warning(TGIFSeverity severity, const QString& message) {
  subImage_->Warning(severity, message);
}

void TGIFLocalColorMap::CountUsage(TColormapHistogram& histogram) {
  // A frame without pixel data adds no counts, so DoOptimize leaves the table in its present
  // order.
  if (subImage_->HasData()) CountFrame(*subImage_, histogram);
}

void TGIFLocalColorMap::RemapPixels(const TColormapReverse& map) {
  if (subImage_->HasData()) RemapFrame(*subImage_, map);
}

bool TGIFLocalColorMap::Optimize() { return DoOptimize(); }

void TGIFLocalColorMap::Changed() { subImage_->ColorMapChanged(); }

}  // namespace qel
