/*
 * Turns full colours into palette indices and supplies the palettes those indices refer to. A
 * dither engine asks its lookup for the index and palette colour of one pixel; the diffusing
 * engines first add the error collected for that pixel, then spread the new difference over pixels
 * still to come. Column, direction and error sums live between calls, so each pixel needs one
 * Dither or Skip and each row end a NextLine. Fixed palettes and computing lookups share one entry
 * order and must change together. The quantizer instead derives a palette from the colours fed to
 * it, merging octree leaves whenever there are too many.
 */
#include "graphics/gif/GIFColorReduction.h"

#include <algorithm>

namespace qel {

// ---------------------------------------------------------------------------------------------
// Lookups

TSlowColorLookup::TSlowColorLookup(const TPalette& palette)
    : TColorLookup(std::min(palette.Count(), 256)), palette_(palette) {}

// Needs a palette with at least one entry, so Colors() must not be 0. A negative result of the
// search falls back to entry 0.
uint8_t TSlowColorLookup::Lookup(int red, int green, int blue, TRGB& out) const {
  const int index = std::max(0, palette_.NearestIndex(RGB(red, green, blue)));
  const TPaletteEntry& entry = palette_.Entries()[index];
  out = {entry.peRed, entry.peGreen, entry.peBlue};
  return static_cast<uint8_t>(index);
}

// Computes the index without a search, for inputs from 0 to 255. A level begins 3 below its own
// value: 48 to 98 give level 1, which is 51, and 99 gives level 2. White gives 5 * 36 + 5 * 6 + 5
// = 215, the last entry.
uint8_t TNetscapeColorLookup::Lookup(int red, int green, int blue, TRGB& out) const {
  const int r = (red + 3) / 51;
  const int g = (green + 3) / 51;
  const int b = (blue + 3) / 51;
  out = {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)};
  return static_cast<uint8_t>(r * 36 + g * 6 + b);
}

// The weights add up to 256, so the shift by 8 brings the sum back to 0 to 255: white stays 255
// and pure red gives 19635 >> 8 = 76. The gray level is also the index, which relies on
// GrayScalePalette holding level i at entry i.
uint8_t TGrayScaleLookup::Lookup(int red, int green, int blue, TRGB& out) const {
  const auto gray = static_cast<uint8_t>((red * 77 + green * 150 + blue * 29) >> 8);
  out = {gray, gray, gray};
  return gray;
}

uint8_t TMonochromeLookup::Lookup(int red, int green, int blue, TRGB& out) const {
  // The limit is 127 * 256 + 1 with the same weights as the gray lookup, so gray 127 (32512) turns
  // black and gray 128 (32768) turns white.
  if (red * 77 + green * 150 + blue * 29 < 32513) {
    out = {0, 0, 0};
    return 0;
  }
  out = {255, 255, 255};
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Serpentine walk

uint8_t TDitherEngine::Dither(int red, int green, int blue, TRGB& out) {
  const uint8_t index = lookup_.Lookup(red, green, blue, out);
  Advance();
  return index;
}

// Sets the column outright, so the new row starts at its proper end wherever the last one stopped.
// Overrides must call this before they use Direction() for the new row.
void TDitherEngine::NextLine() {
  direction_ = -direction_;
  column_ = direction_ > 0 ? 0 : width_ - 1;
}

// ---------------------------------------------------------------------------------------------
// Floyd-Steinberg: one error row per channel plus the sums still waiting for their place in it

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, const TColorLookup& lookup)
    : TDitherEngine(width, lookup) {
  for (Channel& channel : channels_) channel.buffer.assign(width + 2, 0);
}

int TFloydSteinbergDitherer::Adjust(Channel& channel, int input) const {
  return std::clamp(input + (channel.buffer[entry_] + channel.carry + 8) / 16, 0, 255);
}

// The buffer entry of this pixel now carries the errors for the row below. An error of 0
// still moves the pending sums along, so no error of the row above is applied twice.
void TFloydSteinbergDitherer::Spread(Channel& channel, int error) const {
  // The order matters: each sum is read before the next line replaces it. All values are in
  // sixteenths, and the shares 3, 5, 1 and 7 add up to the whole error.
  channel.buffer[entry_] = channel.pending2 + 3 * error;
  channel.pending2 = channel.pending1 + 5 * error;
  channel.pending1 = error;
  channel.carry = 7 * error;
}

uint8_t TFloydSteinbergDitherer::Dither(int red, int green, int blue, TRGB& out) {
  const int r = Adjust(channels_[0], red);
  const int g = Adjust(channels_[1], green);
  const int b = Adjust(channels_[2], blue);
  const uint8_t index = Lookup().Lookup(r, g, b, out);
  // The error is measured from the adjusted, clamped value, so error received earlier is passed
  // on, while the part cut off by the clamp is dropped.
  Spread(channels_[0], r - out.R);
  Spread(channels_[1], g - out.G);
  Spread(channels_[2], b - out.B);
  entry_ += Direction();
  Advance();
  return index;
}

// Leaves the carry at 0, so no error jumps across a transparent pixel along the row, and moves the
// buffer entry in step with the column.
void TFloydSteinbergDitherer::Skip() {
  for (Channel& channel : channels_) Spread(channel, 0);
  entry_ += Direction();
  Advance();
}

void TFloydSteinbergDitherer::NextLine() {
  for (Channel& channel : channels_) {
    // The last pending sum has no later pixel to write it out, so it is stored here. Clearing the
    // rest keeps errors of this row's end from leaking into the start of the next.
    channel.buffer[entry_] = channel.pending2;
    channel.carry = channel.pending1 = channel.pending2 = 0;
  }
  TDitherEngine::NextLine();
  // The two spare entries leave room for this start and for the store above. With width 5 a
  // forward row uses entries 0 to 4 and stores at 5; the backward row uses 6 down to 2 and stores
  // at 1.
  entry_ = Direction() > 0 ? 0 : Width() + 1;
}

// ---------------------------------------------------------------------------------------------
// Kernels over whole rows

TErrorDiffusionDitherer::TErrorDiffusionDitherer(int width, const TColorLookup& lookup, int rows,
                                                 int margin, int divisor,
                                                 std::vector<TKernelWeight> kernel)
    : TDitherEngine(width, lookup), margin_(margin), divisor_(divisor), kernel_(std::move(kernel)) {
  // Margins on both sides take the weights that reach past a row end. The margin must be at least
  // the kernel's largest offset, and the row count must exceed its largest Row.
  for (auto& channel : rows_)
    channel.assign(rows, std::vector<int32_t>(static_cast<size_t>(width) + 2 * margin, 0));
}

// Sums are kept undivided, so rounding happens once per pixel. With Stucki's divisor 42, an error
// of 10 sends 80 to the next pixel, which adds (80 + 21) / 42 = 2.
int TErrorDiffusionDitherer::Adjust(std::vector<std::vector<int32_t>>& rows, int input) const {
  return std::clamp(input + (rows[0][Entry()] + divisor_ / 2) / divisor_, 0, 255);
}

void TErrorDiffusionDitherer::Spread(std::vector<std::vector<int32_t>>& rows, int error) {
  if (error == 0) return;
  // The offset is mirrored on a right-to-left row, so a weight meant for the pixel ahead still
  // lands on one not yet coloured.
  for (const TKernelWeight& weight : kernel_)
    rows[weight.Row][Entry() + weight.Offset * Direction()] += error * weight.Weight;
}

uint8_t TErrorDiffusionDitherer::Dither(int red, int green, int blue, TRGB& out) {
  const int r = Adjust(rows_[0], red);
  const int g = Adjust(rows_[1], green);
  const int b = Adjust(rows_[2], blue);
  const uint8_t index = Lookup().Lookup(r, g, b, out);
  Spread(rows_[0], r - out.R);
  Spread(rows_[1], g - out.G);
  Spread(rows_[2], b - out.B);
  Advance();
  return index;
}

void TErrorDiffusionDitherer::NextLine() {
  for (auto& channel : rows_) {
    // The finished row is wiped and rotated to the end, where it serves as the empty lowest row;
    // the row below becomes the current one. Error that reached a skipped pixel is lost here.
    std::fill(channel.front().begin(), channel.front().end(), 0);
    std::rotate(channel.begin(), channel.begin() + 1, channel.end());
  }
  TDitherEngine::NextLine();
}

// Here and in the kernels below, the weights add up to the divisor, so the whole error is handed
// on: 12 + 20 + 10 = 42. Changing a weight means changing the divisor too.
TStuckiDitherer::TStuckiDitherer(int width, const TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 42,
                    {{0, 1, 8}, {0, 2, 4},
                     {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                     {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}) {}

TSierraDitherer::TSierraDitherer(int width, const TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 32,
                    {{0, 1, 5}, {0, 2, 3},
                     {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                     {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}) {}

TJaJuNiDitherer::TJaJuNiDitherer(int width, const TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, 48,
                    {{0, 1, 7}, {0, 2, 5},
                     {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                     {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}) {}

TBurkesDitherer::TBurkesDitherer(int width, const TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 2, 2, 32,
                              {{0, 1, 8}, {0, 2, 4},
                               {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}) {}

TSteveArcheDitherer::TSteveArcheDitherer(int width, const TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 4, 3, 200,
                              {{0, 2, 32},
                               {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},
                               {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
                               {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}) {}

// The engine keeps a reference to the lookup, so the lookup must outlive it. dmNearest and
// unlisted values get the plain engine, which spreads no error.
std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode mode, int width,
                                              const TColorLookup& lookup) {
  switch (mode) {
    case dmFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case dmStucki: return std::make_unique<TStuckiDitherer>(width, lookup);
    case dmSierra: return std::make_unique<TSierraDitherer>(width, lookup);
    case dmJaJuNI: return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case dmSteveArche: return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case dmBurkes: return std::make_unique<TBurkesDitherer>(width, lookup);
    default: return std::make_unique<TDitherEngine>(width, lookup);
  }
}

// ---------------------------------------------------------------------------------------------
// Fixed palettes

namespace {

TPalette MakePalette(std::initializer_list<int> grays, uint8_t flags) {
  std::vector<TPaletteEntry> entries;
  for (int gray : grays) {
    const auto level = static_cast<uint8_t>(gray);
    entries.push_back({level, level, level, flags});
  }
  return TPalette(std::move(entries));
}

}  // namespace

// The loop order fixes the index as r * 36 + g * 6 + b, the formula TNetscapeColorLookup uses.
TPalette WebPalette() {
  std::vector<TPaletteEntry> entries;
  entries.reserve(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                           static_cast<uint8_t>(b * 51), 0});
  return TPalette(std::move(entries));
}

TPalette GrayScalePalette() {
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    // PC_NOCOLLAPSE asks Windows to give the colour its own system palette entry where one is
    // free, not to match it to an existing colour.
    entries.push_back({level, level, level, PC_NOCOLLAPSE});
  }
  return TPalette(std::move(entries));
}

// Black comes first because TMonochromeLookup answers 0 for black and 1 for white.
TPalette MonochromePalette() { return MakePalette({0, 255}, PC_NOCOLLAPSE); }

TPalette WindowsGrayPalette() { return MakePalette({0, 128, 192, 255}, PC_NOCOLLAPSE); }

// ---------------------------------------------------------------------------------------------
// Octree

struct TColorQuantizer::Node {
  bool IsLeaf = false;
  int32_t PixelCount = 0;
  // Sums are 64-bit because 32 signed bits would overflow after about 8.4 million pixels of value
  // 255.
  int64_t RedSum = 0;
  int64_t GreenSum = 0;
  int64_t BlueSum = 0;
  // Links the inner nodes of one level in the reducible list; leaves are in no list.
  Node* Next = nullptr;
  std::array<Node*, 8> Children = {};

  ~Node() {
    for (int i = 7; i >= 0; --i) delete Children[i];
  }
};

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(maxColors), colorBits_(std::clamp(colorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() { delete tree_; }

// A node at depth colorBits_ is a leaf at once; one above it goes to the head of its level's list,
// where ReduceTree can find it.
TColorQuantizer::Node* TColorQuantizer::CreateNode(int level) {
  auto* node = new Node;
  if (level == colorBits_) {
    node->IsLeaf = true;
    ++leafCount_;
  } else {
    node->Next = reducible_[level];
    reducible_[level] = node;
  }
  return node;
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
  if (tree_ == nullptr) tree_ = CreateNode(0);
  Node* node = tree_;
  for (int level = 0; !node->IsLeaf; ++level) {
    const int shift = 7 - level;
    // Takes one bit of each channel per level, highest first. For (200, 100, 50) the path starts
    // with child 4 (bits 1, 0, 0), then 6 (1, 1, 0), then 3 (0, 1, 1). A merged node is a leaf too
    // and ends the walk early.
    const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
    if (node->Children[index] == nullptr) node->Children[index] = CreateNode(level + 1);
    node = node->Children[index];
  }
  ++node->PixelCount;
  node->RedSum += red;
  node->GreenSum += green;
  node->BlueSum += blue;
  while (leafCount_ > maxColors_) ReduceTree();
}

void TColorQuantizer::ReduceTree() {
  // Works on the deepest level that still has inner nodes, so the children of the chosen node are
  // all leaves and can be deleted without leaving a dangling list entry.
  int level = colorBits_ - 1;
  while (level > 0 && reducible_[level] == nullptr) --level;
  Node* node = reducible_[level];
  if (node == nullptr) {
    // The root is already the only leaf, so nothing can be merged; lowering the count ends the
    // loop in AddColor.
    leafCount_ = std::min(leafCount_, maxColors_);
    return;
  }
  reducible_[level] = node->Next;
  int children = 0;
  for (Node*& child : node->Children) {
    if (child == nullptr) continue;
    node->RedSum += child->RedSum;
    node->GreenSum += child->GreenSum;
    node->BlueSum += child->BlueSum;
    node->PixelCount += child->PixelCount;
    delete child;
    // Cleared because the node's destructor deletes whatever its child slots still hold.
    child = nullptr;
    ++children;
  }
  node->IsLeaf = true;
  // The children go and the node itself becomes a leaf: merging 3 lowers the count by 2, merging a
  // single one by 0, which is why AddColor calls this in a loop.
  leafCount_ -= children - 1;
}

std::vector<TRGB> TColorQuantizer::GetColorTable() const {
  std::vector<TRGB> table;
  std::vector<const Node*> stack;
  if (tree_ != nullptr) stack.push_back(tree_);
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->IsLeaf) {
      if (node->PixelCount == 0) {
        table.push_back({});
      } else {
        // The palette colour is the mean of the leaf's pixels, rounded down: reds 10 and 13 give
        // 11.
        table.push_back({static_cast<uint8_t>(node->RedSum / node->PixelCount),
                         static_cast<uint8_t>(node->GreenSum / node->PixelCount),
                         static_cast<uint8_t>(node->BlueSum / node->PixelCount)});
      }
      continue;
    }
    // Pushed in reverse, so child 0 is taken off the stack first and the table follows ascending
    // child order.
    for (int i = 7; i >= 0; --i)
      if (node->Children[i] != nullptr) stack.push_back(node->Children[i]);
  }
  return table;
}

}  // namespace qel
