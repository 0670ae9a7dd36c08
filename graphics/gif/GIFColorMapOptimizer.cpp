// One shared global colour table for all frames: every frame's colours are counted, equal
// colours merged, the most used kept and the rest mapped to their nearest kept colour.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>

#include "graphics/gif/GIFPicture.h"

namespace qel {

namespace {

// The colours of one table and the frames that use it.
struct THistogram {
  // Points at a table inside the image, so it is only good for reading old colours until Rewrite
  // clears and refills the tables.
  TGIFColorMap* Map = nullptr;
  std::vector<TGIFSubImage*> Frames;
  std::array<int64_t, 256> Counts = {};
  // Filled by Run after Choose; entries that no pixel uses stay 0.
  std::array<int, 256> NewIndex = {};
};

// One colour of one histogram in the combined list.
struct TColorUse {
  int64_t Count;
  uint32_t Value;  // 24-bit colour
  int Histogram;
  int OldIndex;
  int MergedInto = -1;
  int NewIndex = -1;
};

// Packs a colour into one integer so that equal colours compare and sort as equal numbers; (255,
// 128, 0) becomes 0xFF8000.
uint32_t ColorValue(const TGIFColor& color) {
  return (static_cast<uint32_t>(color.Red) << 16) | (color.Green << 8) | color.Blue;
}

int ColorDistance(uint32_t a, uint32_t b) {
  return std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF)) +
         std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF)) +
         std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
}

}  // namespace

// Meant for a single Run on one image, which it changes in place. The histograms link the steps:
// Analyse fills their counts, Run stores the new indices in them, and Rewrite translates the
// pixels through them. Nothing is reset, so a second Run on the same object would add to the old
// histograms.
class TColorMapOptimizer {
 public:
  explicit TColorMapOptimizer(TGIFPicture& image) : image_(image) {}
  void Run();

 private:
  void Analyse();
  void Count(THistogram& histogram, TGIFSubImage& frame);
  std::vector<TColorUse> Combine() const;
  void MergeEqualColors(std::vector<TColorUse>& uses) const;
  int Choose(std::vector<TColorUse>& uses, std::vector<TGIFColor>& table) const;
  void Rewrite(const std::vector<TGIFColor>& table, int transparentIndex);

  TGIFPicture& image_;
  std::vector<THistogram> histograms_;
  std::vector<TGIFSubImage*> transparentFrames_;
  bool transparencyUsed_ = false;
};

// Puts a frame into one histogram at most: its own table's if it has one, otherwise the global
// table's. Empty frames and frames without either table land in none, so they are neither counted
// nor rewritten.
void TColorMapOptimizer::Analyse() {
  TGIFPictureList& frames = image_.Images();
  if (image_.ColorMap().Count() > 0) {
    THistogram global;
    global.Map = &image_.ColorMap();
    for (int i = 0; i < frames.Count(); ++i)
      if (!frames[i]->Empty() && frames[i]->ColorMap().Count() == 0) global.Frames.push_back(frames[i]);
    histograms_.push_back(std::move(global));
  }
  for (int i = 0; i < frames.Count(); ++i) {
    if (frames[i]->Empty() || frames[i]->ColorMap().Count() == 0) continue;
    THistogram local;
    local.Map = &frames[i]->ColorMap();
    local.Frames.push_back(frames[i]);
    histograms_.push_back(std::move(local));
  }
  for (THistogram& histogram : histograms_)
    for (TGIFSubImage* frame : histogram.Frames) Count(histogram, *frame);
}

void TColorMapOptimizer::Count(THistogram& histogram, TGIFSubImage& frame) {
  // Negative when the frame has no transparent colour; the comparison with an unsigned pixel then
  // matches nothing.
  const int t = frame.TransparentIndex();
  const int colors = histogram.Map->Count();
  bool transparentMet = false;
  uint8_t* pixel = frame.Data();
  uint8_t* end = pixel + frame.DataSize();
  for (; pixel != end; ++pixel) {
    if (*pixel == t) {
      transparentMet = true;
      continue;
    }
    // An index past the table's end, such as 20 in a 16-colour table, is set to 0 in the frame's
    // own data and counted there, with a warning for each such pixel.
    if (*pixel >= colors) {
      *pixel = 0;
      frame.Warning(gsWarning, QString::fromLatin1(gifmsg::sInvalidColor));
    }
    if (++histogram.Counts[*pixel] >= INT_MAX) break;
  }
  if (t < 0) return;
  if (transparentMet) {
    transparencyUsed_ = true;
    transparentFrames_.push_back(&frame);
  } else {
    frame.GraphicControlExtension()->SetTransparentColorIndex(0);
    frame.GraphicControlExtension()->SetTransparent(false);
  }
}

std::vector<TColorUse> TColorMapOptimizer::Combine() const {
  std::vector<TColorUse> uses;
  for (int h = 0; h < static_cast<int>(histograms_.size()); ++h) {
    const THistogram& histogram = histograms_[h];
    for (int i = 0; i < histogram.Map->Count(); ++i)
      if (histogram.Counts[i] > 0)
        uses.push_back({histogram.Counts[i], ColorValue(histogram.Map->Entry(i)), h, i});
  }
  return uses;
}

// Equal colours of different tables become one: the first takes the sum of the counts.
void TColorMapOptimizer::MergeEqualColors(std::vector<TColorUse>& uses) const {
  // Sorting puts equal values side by side, so one pass finds each group. MergedInto holds
  // positions in this sorted list, so the list must not be reordered afterwards.
  std::stable_sort(uses.begin(), uses.end(),
                   [](const TColorUse& a, const TColorUse& b) { return a.Value < b.Value; });
  for (size_t first = 0; first < uses.size();) {
    size_t next = first + 1;
    for (; next < uses.size() && uses[next].Value == uses[first].Value; ++next) {
      // A colour counted 10 times in one table and 5 times in another ends with 15 and 0; the zero
      // makes Choose pass over the second.
      uses[first].Count += uses[next].Count;
      uses[next].Count = 0;
      uses[next].MergedInto = static_cast<int>(first);
    }
    first = next;
  }
}

// Keeps the most used colours and maps every other one to its nearest kept colour; answers
// the transparent index, or -1.
int TColorMapOptimizer::Choose(std::vector<TColorUse>& uses, std::vector<TGIFColor>& table) const {
  // Ranks positions and leaves the list itself alone, because MergedInto refers to places in it.
  std::vector<int> order(uses.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return uses[a].Count > uses[b].Count; });
  // Transparency holds back one index: of 300 different colours 255 are kept, 45 go to a
  // neighbour, and index 255 becomes the transparent entry.
  const size_t limit = transparencyUsed_ ? 255 : 256;
  std::vector<int> kept;
  for (int index : order) {
    TColorUse& use = uses[index];
    if (use.Count == 0) continue;
    if (kept.size() < limit) {
      use.NewIndex = static_cast<int>(kept.size());
      kept.push_back(index);
      table.push_back({static_cast<uint8_t>(use.Value >> 16), static_cast<uint8_t>(use.Value >> 8),
                       static_cast<uint8_t>(use.Value)});
      continue;
    }
    // The largest distance is 3 * 255 = 765, so the first candidate beats this start value. Only a
    // smaller distance replaces it, which gives a tie to the more used colour.
    int best = 765 + 1;
    for (int candidate : kept) {
      const int distance = ColorDistance(use.Value, uses[candidate].Value);
      if (distance < best) {
        best = distance;
        use.NewIndex = uses[candidate].NewIndex;
      }
    }
  }
  // Has to follow the loop above, which settles the index of each group's first colour. That first
  // colour is never merged itself, so one step is enough.
  for (TColorUse& use : uses)
    if (use.MergedInto >= 0) use.NewIndex = uses[use.MergedInto].NewIndex;
  if (!transparencyUsed_) return -1;
  // The colour is only a filler; no counted colour is mapped to this entry.
  table.push_back({0, 0, 0});
  return static_cast<int>(table.size()) - 1;
}

void TColorMapOptimizer::Rewrite(const std::vector<TGIFColor>& table, int transparentIndex) {
  for (THistogram& histogram : histograms_) {
    for (TGIFSubImage* frame : histogram.Frames) {
      // Still the old transparent index, which the pixels use; the extensions get the new one only
      // after the pixels are translated.
      const int t = frame->TransparentIndex();
      uint8_t* pixel = frame->Data();
      uint8_t* end = pixel + frame->DataSize();
      for (; pixel != end; ++pixel)
        *pixel = static_cast<uint8_t>(*pixel == t ? transparentIndex : histogram.NewIndex[*pixel]);
    }
  }
  TGIFPictureList& frames = image_.Images();
  for (int i = 0; i < frames.Count(); ++i) frames[i]->ColorMap().Clear();
  image_.ColorMap().ImportColorMap(table.data(), static_cast<int>(table.size()));
  image_.ColorMap().SetOptimized(true);
  // Comes after the import because SetTransparentColorIndex checks the index against the active
  // table and turns one that is too large into 0.
  for (TGIFSubImage* frame : transparentFrames_)
    frame->GraphicControlExtension()->SetTransparentColorIndex(static_cast<uint8_t>(transparentIndex));
  for (int i = 0; i < frames.Count(); ++i) {
    frames[i]->FreeBitmap();
    frames[i]->SetPalette(TPalette{});
  }
}

void TColorMapOptimizer::Run() {
  Analyse();
  std::vector<TColorUse> uses = Combine();
  MergeEqualColors(uses);
  std::vector<TGIFColor> table;
  const int transparentIndex = Choose(uses, table);
  // Carries the result from the combined list back to each table, so that a pixel needs only one
  // array access in Rewrite.
  for (const TColorUse& use : uses)
    histograms_[use.Histogram].NewIndex[use.OldIndex] = std::max(0, use.NewIndex);
  Rewrite(table, transparentIndex);
}

void TGIFPicture::OptimizeColorMap() {
  // Run changes pixels and colour tables in place, so painting must not be using them meanwhile.
  PaintStop();
  TColorMapOptimizer(*this).Run();
}

}  // namespace qel
