/*
 * Maintains an ordered, growable array of untyped pointers. The vector's size serves as the
 * capacity while count_ marks how much of it is in use, so slots past count_ hold leftovers that
 * must not be read. Additions grow the vector when it is full, removals close the gap, and bad
 * positions or sizes end in an EListError. The methods here move pointers only and do not free
 * what they point to.
 */
#include "foundation/QelObjList.h"

#include <utility>

#include "platform/core/Exceptions.h"

namespace qel {
namespace {

const char16_t kListIndexError[] = u"List index out of bounds (%d)";
const char16_t kListCapacityError[] = u"List capacity out of bounds (%d)";
const char16_t kListCountError[] = u"List count out of bounds (%d)";

}  // namespace

void TObjList::IndexError(int index) { Error(QString::fromUtf16(kListIndexError), index); }

TObjList::~TObjList() { TObjList::Clear(); }

void TObjList::Error(const QString& msg, int data) {
  QString text = msg;
  const int at = text.indexOf(QLatin1String("%d"));
  // Only the first "%d" is filled in; a message without one is raised unchanged.
  if (at >= 0) text.replace(at, 2, QString::number(data));
  throw EListError(text);
}

int TObjList::Add(void* item) {
  if (count_ == Capacity()) Grow();
  items_[count_] = item;
  return count_++;
}

void TObjList::Insert(int index, void* item) {
  if (index < 0 || index > count_) IndexError(index);
  if (count_ == Capacity()) Grow();
  // Runs from the back because the ranges overlap; the extra slot at the end exists thanks to
  // Grow.
  std::move_backward(items_.begin() + index, items_.begin() + count_,
                     items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
}

void TObjList::Delete(int index) {
  CheckIndex(index);
  --count_;
  // count_ is already reduced, so count_ + 1 is the old end.
  std::move(items_.begin() + index + 1, items_.begin() + count_ + 1, items_.begin() + index);
}

// Compares addresses, not contents, and answers the first match; null can be searched for too.
int TObjList::IndexOf(void* item) const {
  for (int i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

int TObjList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TObjList::Extract(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  void* found = items_[index];
  // Emptied first, so Delete finds null there instead of the pointer being handed back.
  items_[index] = nullptr;
  Delete(index);
  return found;
}

void TObjList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TObjList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Checked before anything is removed, so a bad target leaves the list as it was.
  CheckIndex(newIndex);
  void* item = Get(curIndex);
  items_[curIndex] = nullptr;
  Delete(curIndex);
  // newIndex applies after the removal: moving 0 to 2 in A B C D gives B C A D.
  Insert(newIndex, nullptr);
  items_[newIndex] = item;
}

void TObjList::Pack() {
  // Going backwards, a deletion shifts only entries already examined.
  for (int i = count_ - 1; i >= 0; --i)
    if (items_[i] == nullptr) Delete(i);
}

TObjList* TObjList::Expand() {
  if (count_ == Capacity()) Grow();
  return this;
}

void TObjList::Sort(TListSortCompare compare) {
  if (count_ > 0) QuickSort(0, count_ - 1, compare);
}

// The classic Hoare partition sort; not stable, and callers' comparison functions are used to it.
void TObjList::QuickSort(int left, int right, TListSortCompare compare) {
  int i;
  do {
    i = left;
    int j = right;
    // The pointer is copied, so swaps cannot change the pivot during a pass.
    void* pivot = items_[(left + right) >> 1];
    do {
      while (compare(items_[i], pivot) < 0) ++i;
      while (compare(items_[j], pivot) > 0) --j;
      // Equal positions must step too, or the loop would never end when i and j meet.
      if (i <= j) {
        std::swap(items_[i], items_[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recursion takes the left part, and the outer loop continues with the right.
    if (left < j) QuickSort(left, j, compare);
    left = i;
  } while (i < right);
}

void TObjList::SetCapacity(int newCapacity) {
  if (newCapacity < count_ || newCapacity > MaxListSize)
    Error(QString::fromUtf16(kListCapacityError), newCapacity);
  if (newCapacity == Capacity()) return;
  // Resizing to 0 would keep the memory; swapping with an empty vector releases it.
  if (newCapacity == 0)
    std::vector<void*>().swap(items_);
  else
    items_.resize(newCapacity);
}

void TObjList::SetCount(int newCount) {
  if (newCount < 0 || newCount > MaxListSize)
    Error(QString::fromUtf16(kListCountError), newCount);
  if (newCount > Capacity()) SetCapacity(newCount);
  if (newCount > count_)
    std::fill(items_.begin() + count_, items_.begin() + newCount, nullptr);
  count_ = newCount;
}

void TObjList::Clear() {
  // The count goes first, as SetCapacity refuses a capacity below it.
  SetCount(0);
  SetCapacity(0);
}

void TObjList::Grow() {
  const int capacity = Capacity();
  int delta = 4;
  // Capacities run 4, 8, 12, 28, 44, 60, 76, 95.
  if (capacity > 64)
    delta = capacity / 4;
  else if (capacity > 8)
    delta = 16;
  SetCapacity(capacity + delta);
}

}  // namespace qel
