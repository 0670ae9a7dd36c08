#pragma once
// TMergeAreaIndex: the merged areas of the grid's owner registry filed by position, so that the
// areas a rectangle meets are found without walking the whole registry. It holds exactly the
// registered owners, each with the area it spanned when filed: the grid files an owner anew
// whenever its span changes, and marks every area out of date after an operation that moves
// owners or writes their spans wholesale (inserting, deleting, moving and sorting lines).
//
// The areas form a tree ordered by their top-left position, each node knowing the boxes around
// its subtrees' areas; the tree keeps its balance by random node priorities (a treap). A search
// enters only the subtrees whose box meets the rectangle.
//
// Out of date, a search reads every owner's area as it now stands, as a walk over the registry
// does; filing them all again costs about as much as a few such walks, so it is done at the
// search after those, and a table changed again before that has cost no more than the walks.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "grid/model/GridTypes.h"

namespace qel {

class TCellInfo;

class TMergeAreaIndex {
 public:
  // The area an owner spans as the selection sees it: its own cell at least.
  static TGridRect AreaOf(const TCellInfo& Owner);

  // Files an owner's area as it now stands, held or not; true when it was not held before.
  bool File(const TCellInfo* Owner);
  // Files a held owner's area as it now stands; nothing for an owner not held.
  void Refile(const TCellInfo* Owner);
  // False, changing nothing, when the owner is not held.
  bool Remove(const TCellInfo* Owner);
  void Clear();
  // Owners moved or changed their spans behind the index.
  void Invalidate() {
    stale_ = true;
    staleSearches_ = 0;
  }

  // Calls Visit(area) for every filed area that shares a position with one of the rectangles
  // (once for each it meets).
  template <typename Visitor>
  void ForEachMeeting(std::span<const TGridRect> Rects, Visitor&& Visit) {
    if (stale_ && ++staleSearches_ <= kWalksBeforeFiling) return WalkAll(Rects, Visit);
    if (stale_) Rebuild();
    if (root_ >= 0) VisitMeeting(root_, Rects, Visit);
  }

 private:
  // Filing 125,000 areas again takes about as long as three walks over them.
  static constexpr int kWalksBeforeFiling = 3;

  // Each node holds the boxes around the areas of its two subtrees, so that a search passes a
  // subtree by without reading it. A node without an owner is free.
  struct alignas(64) TNode {
    TGridRect ChildBox[2];
    TGridRect Area;
    int Child[2] = {-1, -1};  // before, after
    std::uint32_t Priority = 0;
    const TCellInfo* Owner = nullptr;
  };

  static bool Meet(const TGridRect& A, std::span<const TGridRect> Rects) {
    for (const TGridRect& b : Rects)
      if (A.Top <= b.Bottom && b.Top <= A.Bottom && A.Left <= b.Right && b.Left <= A.Right) return true;
    return false;
  }
  template <typename Visitor>
  void VisitMeeting(int Node, std::span<const TGridRect> Rects, Visitor& Visit) const {
    for (;;) {
      const TNode& n = nodes_[static_cast<size_t>(Node)];
      const bool before = n.Child[0] >= 0 && Meet(n.ChildBox[0], Rects);
      const bool after = n.Child[1] >= 0 && Meet(n.ChildBox[1], Rects);
      if (before) VisitMeeting(n.Child[0], Rects, Visit);
      if (Meet(n.Area, Rects)) Visit(n.Area);
      if (!after) return;
      Node = n.Child[1];
    }
  }
  template <typename Visitor>
  void WalkAll(std::span<const TGridRect> Rects, Visitor& Visit) const {
    for (const TNode& n : nodes_) {
      if (!n.Owner) continue;
      const TGridRect area = AreaOf(*n.Owner);
      if (Meet(area, Rects)) Visit(area);
    }
  }

  void Refile(int Node);
  bool Before(int A, int B) const;
  TGridRect SubtreeBox(int Node) const;
  void Pull(int Node);
  int Join(int Lower, int Upper);
  void Split(int Node, int Key, int& Lower, int& Upper);
  int Insert(int Node, int Key);
  int Erase(int Node, int Key);
  void PullAll(int Node);
  void Rebuild();
  std::uint32_t NextPriority();

  std::vector<TNode> nodes_;
  std::vector<int> free_;  // nodes of removed owners, for reuse
  std::unordered_map<const TCellInfo*, int> slots_;
  int root_ = -1;
  bool stale_ = false;
  int staleSearches_ = 0;  // since the areas went out of date
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace qel
