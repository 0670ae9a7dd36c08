#include "grid/model/CellList.h"

namespace qel {

TCellInfo* TCellList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<TCellInfo*>(TObjList::Get(Index));
}

void TCellList::Put(int Index, TCellInfo* Cell) { TObjList::Put(Index, Cell); }

}  // namespace qel
