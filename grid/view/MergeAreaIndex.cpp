// TMergeAreaIndex: the registered merged areas in a tree ordered by their top-left position.
#include "grid/view/MergeAreaIndex.h"

#include <algorithm>

#include "grid/model/CellInfo.h"

namespace qel {

TGridRect TMergeAreaIndex::AreaOf(const TCellInfo& Owner) {
  const int top = Owner.Row(), left = Owner.Col();
  return {top, left, top + std::max(1, Owner.Rows()) - 1, left + std::max(1, Owner.Cols()) - 1};
}

bool TMergeAreaIndex::File(const TCellInfo* Owner) {
  const bool fresh = free_.empty();
  if (fresh) nodes_.emplace_back();
  const int node = fresh ? static_cast<int>(nodes_.size()) - 1 : free_.back();
  const auto [slot, added] = slots_.try_emplace(Owner, node);
  if (!added) {
    if (fresh) nodes_.pop_back();
    Refile(slot->second);
    return false;
  }
  if (!fresh) free_.pop_back();
  TNode& n = nodes_[static_cast<size_t>(node)];
  n = TNode{};
  n.Area = AreaOf(*Owner);
  n.Owner = Owner;
  n.Priority = NextPriority();
  if (!stale_) root_ = Insert(root_, node);
  return true;
}

void TMergeAreaIndex::Refile(const TCellInfo* Owner) {
  if (const auto slot = slots_.find(Owner); slot != slots_.end()) Refile(slot->second);
}

void TMergeAreaIndex::Refile(int Node) {
  const TGridRect area = AreaOf(*nodes_[static_cast<size_t>(Node)].Owner);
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
  nodes_[static_cast<size_t>(node)].Owner = nullptr;
  free_.push_back(node);
  return true;
}

// The memory of a large registry goes with it.
void TMergeAreaIndex::Clear() { *this = TMergeAreaIndex(); }

namespace {

// The order of the tree: top row, then left column, then (for areas at the same position: an
// owner left with a single cell inside another area) the node.
bool InOrder(const TGridRect& A, int NodeA, const TGridRect& B, int NodeB) {
  if (A.Top != B.Top) return A.Top < B.Top;
  if (A.Left != B.Left) return A.Left < B.Left;
  return NodeA < NodeB;
}

}  // namespace

bool TMergeAreaIndex::Before(int A, int B) const {
  return InOrder(nodes_[static_cast<size_t>(A)].Area, A, nodes_[static_cast<size_t>(B)].Area, B);
}

// The box around the areas of a node's subtree.
TGridRect TMergeAreaIndex::SubtreeBox(int Node) const {
  const TNode& n = nodes_[static_cast<size_t>(Node)];
  TGridRect box = n.Area;
  for (int side = 0; side < 2; ++side) {
    if (n.Child[side] < 0) continue;
    const TGridRect& b = n.ChildBox[side];
    box = {std::min(box.Top, b.Top), std::min(box.Left, b.Left), std::max(box.Bottom, b.Bottom),
           std::max(box.Right, b.Right)};
  }
  return box;
}

void TMergeAreaIndex::Pull(int Node) {
  for (int side = 0; side < 2; ++side) {
    const int child = nodes_[static_cast<size_t>(Node)].Child[side];
    if (child >= 0) nodes_[static_cast<size_t>(Node)].ChildBox[side] = SubtreeBox(child);
  }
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
  if (Before(Key, Node))
    n.Child[0] = Insert(n.Child[0], Key);
  else
    n.Child[1] = Insert(n.Child[1], Key);
  Pull(Node);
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
    TNode& n = nodes_[i];
    if (!n.Owner) continue;
    n.Area = AreaOf(*n.Owner);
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
