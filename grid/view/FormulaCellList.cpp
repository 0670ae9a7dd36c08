/*
 * Pairs a slot vector, which keeps the order, with a hash index from cell to slot; both must
 * change together.
 */
#include "grid/view/FormulaCellList.h"

#include <algorithm>
#include <iterator>

namespace qel {

void TFormulaCellList::Add(TCellInfo* Cell) {
  if (!Cell || !index_.try_emplace(Cell, slots_.size()).second) return;
  slots_.push_back(Cell);
}

void TFormulaCellList::Remove(const TCellInfo* Cell) {
  const auto found = index_.find(Cell);
  if (found == index_.end()) return;
  slots_[found->second] = nullptr;
  index_.erase(found);
  // 25 slots are packed once 4 cells remain (25 > 2 * 4 + 16), but not at 5.
  if (slots_.size() > 2 * index_.size() + 16) Pack();
}

void TFormulaCellList::Clear() {
  slots_.clear();
  index_.clear();
}

std::vector<TCellInfo*> TFormulaCellList::Cells() const {
  std::vector<TCellInfo*> cells;
  cells.reserve(index_.size());
  std::copy_if(slots_.begin(), slots_.end(), std::back_inserter(cells),
               [](const TCellInfo* Cell) { return Cell != nullptr; });
  return cells;
}

void TFormulaCellList::Pack() {
  std::erase(slots_, nullptr);
  // Erasing kept the order but shifted positions, so the existing index entries are overwritten.
  for (size_t i = 0; i < slots_.size(); ++i) index_[slots_[i]] = i;
}

}  // namespace qel
