// TMergeAreaIndex: the registered merged areas in a tree ordered by their top-left position.
#include "grid/view/MergeAreaIndex.h"

#include <algorithm>
#include <array>

#include "grid/model/CellInfo.h"

namespace qel {

TGridRect TMergeAreaIndex::AreaOf(const TCellInfo& Owner) {
  const int top = Owner.Row(), left = Owner.Col();
  return {top, left, top + std::max(1, Owner.Rows()) - 1, left + std::max(1, Owner.Cols()) - 1};
}

bool TMergeAreaIndex::File(const TCellInfo* Owner) {
  const bool fresh = free_.empty();
  const int node = fresh ? static_cast<int>(nodes_.size()) : free_.back();
  const auto [slot, added] = slots_.try_emplace(Owner, node);
  if (!added) {
    Refile(slot->second);
    return false;
  }
  if (fresh) {
    nodes_.emplace_back();
    owners_.push_back(Owner);
  } else {
    free_.pop_back();
    nodes_[static_cast<size_t>(node)] = TNode{};
    owners_[static_cast<size_t>(node)] = Owner;
  }
  TNode& n = nodes_[static_cast<size_t>(node)];
  n.Area = AreaOf(*Owner);
  n.Priority = NextPriority();
  if (!stale_) root_ = Insert(root_, node);
  return true;
}

void TMergeAreaIndex::Refile(const TCellInfo* Owner) {
  if (const auto slot = slots_.find(Owner); slot != slots_.end()) Refile(slot->second);
}

void TMergeAreaIndex::Refile(int Node) {
  const TGridRect area = AreaOf(*owners_[static_cast<size_t>(Node)]);
  if (area == nodes_[static_cast<size_t>(Node)].Area) return;
  if (!stale_) root_ = Erase(root_, Node);
  nodes_[static_cast<size_t>(Node)].Area = area;
  if (!stale_) root_ = Insert(root_, Node);
}

bool TMergeAreaIndex::Remove(const TCellInfo* Owner) {
  const auto slot = slots_.find(Owner);
  if (slot == slots_.end()) return false;
  const int node = slot->second;
  slots_.erase(slot);
  if (!stale_) root_ = Erase(root_, node);
  owners_[static_cast<size_t>(node)] = nullptr;
  free_.push_back(node);
  return true;
}

// The memory of a large registry goes with it.
void TMergeAreaIndex::Clear() { *this = TMergeAreaIndex(); }

// Out of date, the areas are read afresh anyway.
void TMergeAreaIndex::Shift(bool Columns, int First, int Delta) {
  if (!stale_ && root_ >= 0) ShiftFrom(root_, Columns, First, Delta);
}

namespace {

// The order of the tree: top row, then left column, then (for areas at the same position: an
// owner left with a single cell inside another area) the node.
bool InOrder(const TGridRect& A, int NodeA, const TGridRect& B, int NodeB) {
  if (A.Top != B.Top) return A.Top < B.Top;
  if (A.Left != B.Left) return A.Left < B.Left;
  return NodeA < NodeB;
}

TGridRect Union(const TGridRect& A, const TGridRect& B) {
  return {std::min(A.Top, B.Top), std::min(A.Left, B.Left), std::max(A.Bottom, B.Bottom),
          std::max(A.Right, B.Right)};
}

bool Meet(const TGridRect& A, const TGridRect& B) {
  return A.Top <= B.Bottom && B.Top <= A.Bottom && A.Left <= B.Right && B.Left <= A.Right;
}

// A rectangle's first and last line along the rows, or along the columns.
int Lead(const TGridRect& R, bool Columns) { return Columns ? R.Left : R.Top; }
int Trail(const TGridRect& R, bool Columns) { return Columns ? R.Right : R.Bottom; }

void Move(TGridRect& R, bool Columns, int Delta) {
  (Columns ? R.Left : R.Top) += Delta;
  (Columns ? R.Right : R.Bottom) += Delta;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Searching

// A search's rectangle as it grows, and what it passed by: the subtrees it did not enter and
// the areas it did not take in, apart from the rectangle in rows or else in columns. What lies
// apart in rows can meet the rectangle only once its rows grow, and so for columns: a growth
// sideways, the usual one, tests again only what it passed by in the same rows. A search that
// passes more by than it can note is done again from the root.
struct TMergeAreaIndex::TMisses {
  static constexpr size_t kMost = 64;
  std::array<int, kMost> Missed;  // node * 4 + part; left unset until noted
  size_t Count = 0;
  size_t Unchecked = 0;  // those noted before the rectangle last grew this way
  bool Overflow = false;
};

struct TMergeAreaIndex::TGrowth {
  // What of a node was passed by: the subtree before it, its own area or the subtree after it.
  enum TPart { ptBefore, ptArea, ptAfter };
  enum TApart { apRows, apCols };

  explicit TGrowth(const TGridRect& R) : Rect(R) {}

  TGridRect Rect;
  TMisses Apart[2];

  void Miss(const TGridRect& Box, int Node, TPart Part) {
    TMisses& m = Apart[Box.Top > Rect.Bottom || Box.Bottom < Rect.Top ? apRows : apCols];
    if (m.Count == TMisses::kMost)
      m.Overflow = true;
    else
      m.Missed[m.Count++] = Node * 4 + Part;
  }
  void Take(const TGridRect& Area) {
    const TGridRect grown = Union(Rect, Area);
    if (grown.Top != Rect.Top || grown.Bottom != Rect.Bottom)
      Apart[apRows].Unchecked = Apart[apRows].Count;
    if (grown.Left != Rect.Left || grown.Right != Rect.Right)
      Apart[apCols].Unchecked = Apart[apCols].Count;
    Rect = grown;
  }
  // The misses to test again, if any: first a list that lost some, for which the search starts
  // again from the root.
  TMisses* Unchecked() {
    for (TMisses& m : Apart)
      if (m.Unchecked > 0 && m.Overflow) return &m;
    for (TMisses& m : Apart)
      if (m.Unchecked > 0) return &m;
    return nullptr;
  }
  void Restart() { Apart[apRows] = Apart[apCols] = {}; }
};

TGridRect TMergeAreaIndex::Grown(const TGridRect& R) {
  TGridRect grown = R;
  while (stale_ && staleSearches_ < kWalksBeforeFiling) {
    ++staleSearches_;
    if (!GrowByWalk(grown)) return grown;
  }
  if (stale_) Rebuild();
  return GrownInTree(grown);
}

// One walk over every owner's area as it now stands; true when R grew, so that areas read
// before may meet it now.
bool TMergeAreaIndex::GrowByWalk(TGridRect& R) const {
  const TGridRect before = R;
  for (const TCellInfo* owner : owners_) {
    if (!owner) continue;
    const TGridRect area = AreaOf(*owner);
    if (Meet(area, R)) R = Union(R, area);
  }
  return !(R == before);
}

TGridRect TMergeAreaIndex::GrownInTree(const TGridRect& R) const {
  if (root_ < 0) return R;
  TGrowth growth(R);
  GrowOver(root_, growth);
  while (TMisses* misses = growth.Unchecked()) {
    if (!misses->Overflow) {
      Recheck(*misses, growth);
      continue;
    }
    growth.Restart();
    GrowOver(root_, growth);
  }
  return growth.Rect;
}

// In order, so that a subtree after an area is tested against the rectangle grown over it.
void TMergeAreaIndex::GrowOver(int Node, TGrowth& Growth) const {
  for (;;) {
    const TNode& n = nodes_[static_cast<size_t>(Node)];
    if (Meet(n.ChildBox[0], Growth.Rect))
      GrowOver(n.Child[0], Growth);
    else if (n.Child[0] >= 0)
      Growth.Miss(n.ChildBox[0], Node, TGrowth::ptBefore);
    if (Meet(n.Area, Growth.Rect))
      Growth.Take(n.Area);
    else
      Growth.Miss(n.Area, Node, TGrowth::ptArea);
    if (!Meet(n.ChildBox[1], Growth.Rect)) {
      if (n.Child[1] >= 0) Growth.Miss(n.ChildBox[1], Node, TGrowth::ptAfter);
      return;
    }
    Node = n.Child[1];
  }
}

// Tests again what was passed by before the rectangle last grew; what still misses it is noted
// anew.
void TMergeAreaIndex::Recheck(TMisses& Misses, TGrowth& Growth) const {
  std::array<int, TMisses::kMost> again;
  const size_t count = Misses.Unchecked;
  std::copy_n(Misses.Missed.begin(), count, again.begin());
  std::copy(Misses.Missed.begin() + static_cast<std::ptrdiff_t>(count),
            Misses.Missed.begin() + static_cast<std::ptrdiff_t>(Misses.Count), Misses.Missed.begin());
  Misses.Count -= count;
  Misses.Unchecked = 0;
  for (size_t i = 0; i < count; ++i) {
    const int node = again[i] / 4;
    const auto part = static_cast<TGrowth::TPart>(again[i] % 4);
    const TNode& n = nodes_[static_cast<size_t>(node)];
    const int side = part == TGrowth::ptAfter ? 1 : 0;
    const TGridRect& box = part == TGrowth::ptArea ? n.Area : n.ChildBox[side];
    if (!Meet(box, Growth.Rect))
      Growth.Miss(box, node, part);
    else if (part == TGrowth::ptArea)
      Growth.Take(box);
    else
      GrowOver(n.Child[side], Growth);
  }
}

// ---------------------------------------------------------------------------------------------
// The tree

// The areas that start from First on move. A subtree whose box ends before First holds none
// and keeps its box, so that lines added at the end visit no subtree; one whose box starts
// there moves whole, its boxes with it.
void TMergeAreaIndex::ShiftFrom(int Node, bool Columns, int First, int Delta) {
  TNode& n = nodes_[static_cast<size_t>(Node)];
  for (int side = 0; side < 2; ++side) {
    const int child = n.Child[side];
    TGridRect& box = n.ChildBox[side];
    if (child < 0 || Trail(box, Columns) < First) continue;
    if (Lead(box, Columns) >= First) {
      MoveWhole(child, Columns, Delta);
      Move(box, Columns, Delta);
    } else {
      ShiftFrom(child, Columns, First, Delta);
      box = SubtreeBox(child);
    }
  }
  if (Lead(n.Area, Columns) >= First) Move(n.Area, Columns, Delta);
}

void TMergeAreaIndex::MoveWhole(int Node, bool Columns, int Delta) {
  TNode& n = nodes_[static_cast<size_t>(Node)];
  Move(n.Area, Columns, Delta);
  for (int side = 0; side < 2; ++side) {
    if (n.Child[side] < 0) continue;
    Move(n.ChildBox[side], Columns, Delta);
    MoveWhole(n.Child[side], Columns, Delta);
  }
}

bool TMergeAreaIndex::InStep() const {
  if (stale_) return false;
  int previous = -1;
  size_t count = 0;
  return (root_ < 0 || SubtreeInStep(root_, previous, count)) && count == slots_.size();
}

// The subtree's nodes in order after Previous (-1 before the first), counted into Count.
bool TMergeAreaIndex::SubtreeInStep(int Node, int& Previous, size_t& Count) const {
  const TNode& n = nodes_[static_cast<size_t>(Node)];
  for (int side = 0; side < 2; ++side)
    if (!(n.ChildBox[side] == (n.Child[side] >= 0 ? SubtreeBox(n.Child[side]) : Nothing())))
      return false;
  if (n.Child[0] >= 0 && !SubtreeInStep(n.Child[0], Previous, Count)) return false;
  const TCellInfo* owner = owners_[static_cast<size_t>(Node)];
  if (!owner) return false;
  const auto slot = slots_.find(owner);
  if (slot == slots_.end() || slot->second != Node || !(AreaOf(*owner) == n.Area) ||
      (Previous >= 0 && !Before(Previous, Node)))
    return false;
  Previous = Node;
  ++Count;
  return n.Child[1] < 0 || SubtreeInStep(n.Child[1], Previous, Count);
}

bool TMergeAreaIndex::Before(int A, int B) const {
  return InOrder(nodes_[static_cast<size_t>(A)].Area, A, nodes_[static_cast<size_t>(B)].Area, B);
}

// The box around the areas of a node's subtree.
TGridRect TMergeAreaIndex::SubtreeBox(int Node) const {
  const TNode& n = nodes_[static_cast<size_t>(Node)];
  return Union(n.Area, Union(n.ChildBox[0], n.ChildBox[1]));
}

void TMergeAreaIndex::Pull(int Node) {
  TNode& n = nodes_[static_cast<size_t>(Node)];
  for (int side = 0; side < 2; ++side)
    n.ChildBox[side] = n.Child[side] >= 0 ? SubtreeBox(n.Child[side]) : Nothing();
}

// Joins two trees whose areas all come in order, those of Lower first.
int TMergeAreaIndex::Join(int Lower, int Upper) {
  if (Lower < 0) return Upper;
  if (Upper < 0) return Lower;
  TNode& lower = nodes_[static_cast<size_t>(Lower)];
  TNode& upper = nodes_[static_cast<size_t>(Upper)];
  if (lower.Priority > upper.Priority) {
    lower.Child[1] = Join(lower.Child[1], Upper);
    Pull(Lower);
    return Lower;
  }
  upper.Child[0] = Join(Lower, upper.Child[0]);
  Pull(Upper);
  return Upper;
}

// Parts a tree into the areas before the node Key and the rest.
void TMergeAreaIndex::Split(int Node, int Key, int& Lower, int& Upper) {
  if (Node < 0) {
    Lower = Upper = -1;
    return;
  }
  TNode& n = nodes_[static_cast<size_t>(Node)];
  if (Before(Node, Key)) {
    Split(n.Child[1], Key, n.Child[1], Upper);
    Lower = Node;
  } else {
    Split(n.Child[0], Key, Lower, n.Child[0]);
    Upper = Node;
  }
  Pull(Node);
}

int TMergeAreaIndex::Insert(int Node, int Key) {
  TNode& key = nodes_[static_cast<size_t>(Key)];
  if (Node < 0 || key.Priority > nodes_[static_cast<size_t>(Node)].Priority) {
    Split(Node, Key, key.Child[0], key.Child[1]);
    Pull(Key);
    return Key;
  }
  TNode& n = nodes_[static_cast<size_t>(Node)];
  const int side = Before(Key, Node) ? 0 : 1;
  n.Child[side] = Insert(n.Child[side], Key);
  // The subtree gained the key's area and nothing else: its box grows without reading it.
  n.ChildBox[side] = Union(n.ChildBox[side], key.Area);
  return Node;
}

int TMergeAreaIndex::Erase(int Node, int Key) {
  if (Node < 0) return Node;
  TNode& n = nodes_[static_cast<size_t>(Node)];
  if (Node == Key) return Join(n.Child[0], n.Child[1]);
  if (Before(Key, Node))
    n.Child[0] = Erase(n.Child[0], Key);
  else
    n.Child[1] = Erase(n.Child[1], Key);
  Pull(Node);
  return Node;
}

void TMergeAreaIndex::PullAll(int Node) {
  if (Node < 0) return;
  PullAll(nodes_[static_cast<size_t>(Node)].Child[0]);
  PullAll(nodes_[static_cast<size_t>(Node)].Child[1]);
  Pull(Node);
}

// Every owner's area as it now stands, sorted, laid into a tree at once: each node goes under
// the last one of higher priority before it (a stack of the tree's right edge).
void TMergeAreaIndex::Rebuild() {
  struct TKey {
    TGridRect Area;
    int Node;
  };
  std::vector<TKey> keys;
  keys.reserve(slots_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!owners_[i]) continue;
    TNode& n = nodes_[i];
    n.Area = AreaOf(*owners_[i]);
    n.Child[0] = n.Child[1] = -1;
    keys.push_back({n.Area, static_cast<int>(i)});
  }
  std::sort(keys.begin(), keys.end(),
            [](const TKey& A, const TKey& B) { return InOrder(A.Area, A.Node, B.Area, B.Node); });
  std::vector<int> edge;
  for (const TKey& key : keys) {
    TNode& n = nodes_[static_cast<size_t>(key.Node)];
    int below = -1;
    while (!edge.empty() && nodes_[static_cast<size_t>(edge.back())].Priority < n.Priority) {
      below = edge.back();
      edge.pop_back();
    }
    n.Child[0] = below;
    if (!edge.empty()) nodes_[static_cast<size_t>(edge.back())].Child[1] = key.Node;
    edge.push_back(key.Node);
  }
  root_ = edge.empty() ? -1 : edge.front();
  PullAll(root_);
  stale_ = false;
}

// Priorities need only look random: a xorshift sequence.
std::uint32_t TMergeAreaIndex::NextPriority() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return seed_;
}

}  // namespace qel
