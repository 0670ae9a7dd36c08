#pragma once
// TCellList: the grid's flat store of cell objects, one entry per position at Row * Cols + Col.
// An entry stays empty until something needs a cell there; readers treat an empty entry as a
// cell with every column default. The store does not own its cells: the grid frees them.
//
// A table bound to a large data set has millions of positions of which only the painted ones
// ever get a cell, so the store asks the allocator for zeroed memory and never writes an empty
// entry itself: the system hands out zeroed pages of a large block only when something is
// written to them, and rows nobody touches cost neither time nor memory. Entries past Count
// are kept empty, so that growing the list needs no clearing.
#include <cstdlib>
#include <memory>

namespace qel {

class TCellInfo;

class TCellList {
 public:
  // The cell at Index; null for an empty entry and for any index outside the list. Never
  // creates a cell.
  TCellInfo* Get(int Index) const {
    return Index < 0 || Index >= count_ ? nullptr : static_cast<TCellInfo*>(items_.get()[Index]);
  }
  // Stores Cell at Index; an index outside the list raises EListError.
  void Put(int Index, TCellInfo* Cell);

  int Count() const { return count_; }
  // Count entries; new ones are empty. Entries dropped must have been freed or emptied by the
  // caller.
  void SetCount(int NewCount);
  // Drops every entry and the memory they took.
  void Clear();
  // The entries as one array of Count slots, null while the list is empty.
  void** List() { return count_ == 0 ? nullptr : items_.get(); }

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
  struct TFreeItems {
    void operator()(void** Items) const { std::free(Items); }
  };

  // Room for NewCount entries; a growing store takes a quarter more than it needs, so that
  // inserting one row at a time does not copy the whole store every time.
  void Reserve(int NewCount);
  // Empties the entries from Index to the old count after the list shrank to Index.
  void ShrinkTo(int NewCount);

  std::unique_ptr<void*[], TFreeItems> items_;
  int count_ = 0;
  int capacity_ = 0;
};

}  // namespace qel
