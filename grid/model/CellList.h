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

  // Bulk reshaping for inserting and deleting rows and columns; each moves every entry once,
  // whatever the count. The entries removed must have been freed or emptied by the caller.
  // Count empty entries before Index.
  void InsertEmpty(int Index, int Count);
  // Removes Count entries from Index on.
  void RemoveRange(int Index, int Count);
  // The list as rows of Stride entries: Count empty entries before column Col of every row.
  void InsertColumns(int Stride, int Col, int Count);
  // The list as rows of Stride entries: removes column Col of every row.
  void RemoveColumn(int Stride, int Col);

 private:
  // Room for NewCount entries; a growing store takes a quarter more than it needs, so that
  // inserting one row at a time does not copy the whole store every time.
  void Reserve(int NewCount);
};

}  // namespace qel
