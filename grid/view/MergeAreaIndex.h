#pragma once
// TMergeAreaIndex: the merged areas of the grid's owner registry filed by position, so that the
// areas a rectangle meets are found without walking the whole registry. It holds exactly the
// registered owners, each with the area it spanned when filed: the grid files an owner anew
// whenever its span changes, moves the filed areas with the lines an insert or a delete moves,
// and marks every area out of date after an operation that moves owners or writes their spans
// wholesale (moving and sorting lines).
//
// The areas form a tree ordered by their top-left position, each node knowing the boxes around
// its subtrees' areas; the tree keeps its balance by random node priorities (a treap). A search
// enters only the subtrees whose box meets the rectangle, and the rectangle grows as it goes.
// What the search passed by before a growth may meet the grown rectangle: it notes those boxes
// and areas and tests them again, rather than descending from the root once more.
//
// Out of date, a search reads every owner's area as it now stands, as a walk over the registry
// does; filing them all again costs about as much as a few such walks, so it is done at the
// search after those, and a table changed again before that has cost no more than the walks.
#include <cstdint>
#include <limits>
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
  // The lines from First on moved by Delta (rows, or columns when Columns): so do the filed
  // areas that start there, in place, since their order stays. For a removal (Delta < 0) the
  // areas starting on the lines removed must have left first, or the order would break.
  void Shift(bool Columns, int First, int Delta);
  // Owners moved or changed their spans behind the index.
  void Invalidate() {
    stale_ = true;
    staleSearches_ = 0;
  }

  // The smallest rectangle that holds R and every filed area sharing a position with it: each
  // area taken in may reach further areas.
  TGridRect Grown(const TGridRect& R);

  // Whether every owner held is filed once in the tree with its area as it now stands, in
  // order, each box holding its subtree's areas: false while the areas are out of date.
  bool InStep() const;

 private:
  // Filing 125,000 areas again takes about as long as three walks over them.
  static constexpr int kWalksBeforeFiling = 3;

  // Each node holds the boxes around the areas of its two subtrees, so that a search passes a
  // subtree by without reading it; a missing child's box is Nothing, which meets no rectangle.
  // A node takes one cache line: its owner lies apart (owners_), read only to file it anew.
  struct alignas(64) TNode {
    TGridRect ChildBox[2] = {Nothing(), Nothing()};
    TGridRect Area;
    int Child[2] = {-1, -1};  // before, after
    std::uint32_t Priority = 0;
  };

  // The box around no area: the identity of the union of boxes.
  static constexpr TGridRect Nothing() {
    return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
            std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  }
  struct TMisses;
  struct TGrowth;
  bool GrowByWalk(TGridRect& R) const;
  TGridRect GrownInTree(const TGridRect& R) const;
  void GrowOver(int Node, TGrowth& Growth) const;
  void Recheck(TMisses& Misses, TGrowth& Growth) const;

  void Refile(int Node);
  void ShiftFrom(int Node, bool Columns, int First, int Delta);
  void MoveWhole(int Node, bool Columns, int Delta);
  bool SubtreeInStep(int Node, int& Previous, size_t& Count) const;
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
  std::vector<const TCellInfo*> owners_;  // by node; none for a free node
  std::vector<int> free_;  // nodes of removed owners, for reuse
  std::unordered_map<const TCellInfo*, int> slots_;
  int root_ = -1;
  bool stale_ = false;
  int staleSearches_ = 0;  // since the areas went out of date
  std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace qel
