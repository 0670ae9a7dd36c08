#pragma once
// TCellList: the grid's flat store of cell objects, one entry per position at Row * Cols + Col.
// An entry stays empty until something needs a cell there; readers treat an empty entry as a
// cell with every column default. The store does not own its cells: the grid frees them.
#include "foundation/QelObjList.h"

namespace qel {

class TCellInfo;

class TCellList : public TObjList {
 public:
  // The cell at Index; null for an empty entry and for any index outside the list. Never
  // creates a cell.
  TCellInfo* Get(int Index) const;
  // Stores Cell at Index; an index outside the list raises EListError.
  void Put(int Index, TCellInfo* Cell);
};

}  // namespace qel
