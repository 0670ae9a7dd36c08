#pragma once
// TFormulaCellList: the cells of a grid that hold a formula, in the order they became
// formulas, each at most once. Asking whether a cell is listed, adding and removing cost the
// same however many formulas the grid holds, so filling a sheet with formulas or freeing it
// stays linear.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace qel {

class TCellInfo;

class TFormulaCellList {
 public:
  int Count() const { return static_cast<int>(index_.size()); }
  bool Contains(const TCellInfo* Cell) const { return index_.contains(Cell); }
  // Appends Cell unless it is listed; null is never listed.
  void Add(TCellInfo* Cell);
  void Remove(const TCellInfo* Cell);
  void Clear();
  // The listed cells in the order they were added. A walk goes over this copy, so that the
  // list may change under it; a cell removed meanwhile is no longer Contained.
  std::vector<TCellInfo*> Cells() const;

 private:
  void Pack();

  // Removed cells leave a hole (null) until the holes outnumber the cells.
  std::vector<TCellInfo*> slots_;
  std::unordered_map<const TCellInfo*, std::size_t> index_;
};

}  // namespace qel
