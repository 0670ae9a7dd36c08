/*
 * Reshapes the flat array of cell pointers as rows and columns are added or removed. A reshaping
 * call checks its position, has the maker finish the deferred cells it would disturb, then shifts
 * pointers: insertion grows the array before moving, removal moves first and shrinks last. Slots
 * past the count stay null throughout, which lets growth skip clearing. Cells are not freed here;
 * their pointers are only overwritten or nulled.
 */
#include "grid/model/CellList.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/QelObjList.h"

namespace qel {
namespace {

constexpr char16_t kIndexError[] = u"List index out of bounds (%d)";
constexpr char16_t kCountError[] = u"List count out of bounds (%d)";

}  // namespace

void TCellList::Put(int Index, TCellInfo* Cell) {
  if (Index < 0 || Index >= count_) TObjList::Error(QString::fromUtf16(kIndexError), Index);
  items_.get()[Index] = Cell;
}

void TCellList::SetCount(int NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) TObjList::Error(QString::fromUtf16(kCountError), NewCount);
  if (NewCount < count_) {
    MakeDeferredCells(NewCount);
    ShrinkTo(NewCount);
    return;
  }
  Reserve(NewCount);
  count_ = NewCount;
}

void TCellList::Clear() {
  // Get tests the deferred span before the count, so a span left standing would still call the
  // maker on an empty list.
  DropDeferral();
  items_.reset();
  count_ = capacity_ = 0;
}

void TCellList::ShrinkTo(int NewCount) {
  std::fill(items_.get() + NewCount, items_.get() + count_, nullptr);
  count_ = NewCount;
}

// Zeroed memory straight from the allocator: a large block comes as fresh pages that cost
// nothing until written, where clearing them here would touch every one.
void TCellList::Reserve(int NewCount) {
  if (NewCount <= capacity_) return;
  // Worked in 64 bits so that the added quarter cannot overflow int: 1000 asks for 1250, capped at
  // MaxListSize.
  const int capacity = int(std::min<qint64>(qint64(NewCount) + NewCount / 4, MaxListSize));
  void** grown = static_cast<void**>(std::calloc(size_t(capacity), sizeof(void*)));
  if (!grown) throw std::bad_alloc();
  if (count_ > 0) std::memcpy(grown, items_.get(), size_t(count_) * sizeof(void*));
  items_.reset(grown);
  capacity_ = capacity;
}

void TCellList::InsertEmpty(int Index, int Count) {
  if (Count <= 0) return;
  if (Index < 0 || Index > count_) TObjList::Error(QString::fromUtf16(kIndexError), Index);
  MakeDeferredCells(Index);
  const int old = count_;
  SetCount(old + Count);
  // Taken only after SetCount, which may have replaced the block. For a b c, Index 1 and Count 2
  // shift b c to slots 3 and 4 and empty 1 and 2.
  void** items = items_.get();
  std::move_backward(items + Index, items + old, items + old + Count);
  std::fill(items + Index, items + Index + Count, nullptr);
}

void TCellList::RemoveRange(int Index, int Count) {
  if (Count <= 0) return;
  if (Index < 0 || Index + Count > count_) TObjList::Error(QString::fromUtf16(kIndexError), Index);
  MakeDeferredCells(Index);
  void** items = items_.get();
  std::move(items + Index + Count, items + count_, items + Index);
  ShrinkTo(count_ - Count);
}

void TCellList::InsertColumns(int Stride, int Col, int Count) {
  if (Count <= 0 || Stride < 0) return;
  if (Col < 0 || Col > Stride) TObjList::Error(QString::fromUtf16(kIndexError), Col);
  MakeDeferredCells(0);
  const int rows = Stride == 0 ? 0 : count_ / Stride;
  const int wide = Stride + Count;
  SetCount(rows * wide);
  void** items = items_.get();
  // From the last row up, so that no row is overwritten before it has moved.
  for (int r = rows - 1; r >= 0; --r) {
    void** from = items + r * Stride;
    void** to = items + r * wide;
    // The tail moves before the gap is emptied: in row 0 both pointers start at the same slot, so
    // the gap would erase unmoved entries.
    std::move_backward(from + Col, from + Stride, to + wide);
    std::fill(to + Col, to + Col + Count, nullptr);
    std::move_backward(from, from + Col, to + Col);
  }
}

void TCellList::RemoveColumn(int Stride, int Col) {
  if (Stride <= 0) return;
  if (Col < 0 || Col >= Stride) TObjList::Error(QString::fromUtf16(kIndexError), Col);
  MakeDeferredCells(0);
  const int rows = count_ / Stride;
  void** items = items_.get();
  int to = 0;
  // Compacts in place, as to never passes i: a b c d e f with Stride 3 and Col 1 becomes a c d f.
  for (int i = 0; i < rows * Stride; ++i)
    if (i % Stride != Col) items[to++] = items[i];
  ShrinkTo(rows * (Stride - 1));
}

void TCellList::Defer(TDeferredCells* Maker, int First, int End) {
  if (First < 0 || End > count_ || First >= End) TObjList::Error(QString::fromUtf16(kIndexError), First);
  if (deferred_ && deferred_ != Maker) MakeDeferredCells(0);
  deferred_ = Maker;
  // A single span is kept: 10 to 20 joined by 40 to 50 becomes 10 to 50, so the maker can also be
  // asked about entries in between.
  deferredFirst_ = std::min(deferredFirst_, First);
  deferredEnd_ = std::max(deferredEnd_, End);
}

}  // namespace qel
