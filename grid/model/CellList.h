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
//
// Entries may be deferred: cells that the table holds but that are made only when something
// first reads their entry (the formula cells of a bound body's records, made as their rows are
// shown or read). Every read of an entry in the deferred span, and every operation that moves
// entries within or before it, first has the maker make the cells it covers; the owner of the
// list then never meets an entry that should hold a cell and does not.
#include <climits>
#include <cstdlib>
#include <memory>

namespace qel {

class TCellInfo;

// What makes the deferred cells of a TCellList.
class TDeferredCells {
 public:
  virtual ~TDeferredCells() = default;
  // Makes the deferred cells of the row of Index (in the deferred span), if any are left.
  virtual void MakeCellsAt(int Index) = 0;
  // Makes every deferred cell; the list ends the deferral.
  virtual void MakeAllCells() = 0;
  // The list lets its entries go without reading them: nothing deferred is made.
  virtual void DropDeferred() = 0;
};

class TCellList {
 public:
  // The cell at Index; null for an empty entry and for any index outside the list. Creates
  // no cell but the deferred ones of Index's row.
  TCellInfo* Get(int Index) const {
    if (Index >= deferredFirst_ && Index < deferredEnd_) [[unlikely]]
      deferred_->MakeCellsAt(Index);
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
  // The entries as one array of Count slots, null while the list is empty, for a caller that
  // reads or moves the entries from From on: the deferred cells among them are made first.
  void** List(int From) {
    MakeDeferredCells(From);
    return count_ == 0 ? nullptr : items_.get();
  }

  // The entries First .. End - 1 hold cells that Maker makes when they are first read; a span
  // deferred before grows to take them in.
  void Defer(TDeferredCells* Maker, int First, int End);
  // The maker has made every deferred cell, or lets them go.
  void EndDeferral() {
    deferred_ = nullptr;
    deferredFirst_ = INT_MAX;
    deferredEnd_ = 0;
  }
  // Makes the deferred cells when any lies at entry From or after, before an operation reads
  // or moves those entries.
  void MakeDeferredCells(int From = 0) {
    if (deferred_ && From < deferredEnd_) deferred_->MakeAllCells();
  }
  // The deferred cells are let go unmade (the rows that would hold them are made afresh or
  // freed).
  void DropDeferral() {
    if (deferred_) deferred_->DropDeferred();
    EndDeferral();
  }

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
  TDeferredCells* deferred_ = nullptr;
  int deferredFirst_ = INT_MAX, deferredEnd_ = 0;
};

}  // namespace qel
