#pragma once
// TObjList: a growable array of untyped pointers with index checking. It owns nothing, frees
// nothing and sends no change notification; it is the base of the grid's cell store and of many
// lists of the grid and printing code.
#include <QString>
#include <vector>

#include "platform/core/Lists.h"

namespace qel {

// The largest Count and Capacity a pointer list accepts.
inline constexpr int MaxListSize = 0x7FFFFFF;

class TObjList {
 public:
  TObjList() = default;
  TObjList(const TObjList&) = delete;
  TObjList& operator=(const TObjList&) = delete;
  // Releases the array. A descendant that overrides Clear calls it from its own destructor,
  // since the base destructor cannot reach the descendant's override.
  virtual ~TObjList();

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Inline: painting and the cell store read items in their inner loops.
  void* Get(int index) const {
    CheckIndex(index);
    return items_[index];
  }
  void Put(int index, void* item) {
    CheckIndex(index);
    items_[index] = item;
  }
  void* First() const { return Get(0); }
  void* Last() const { return Get(count_ - 1); }
  int IndexOf(void* item) const;
  int Remove(void* item);
  void* Extract(void* item);
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Pack();
  TObjList* Expand();
  void Sort(TListSortCompare compare);

  void** List() { return items_.empty() ? nullptr : items_.data(); }
  int Count() const { return count_; }
  void SetCount(int newCount);
  int Capacity() const { return static_cast<int>(items_.size()); }
  void SetCapacity(int newCapacity);

  virtual void Clear();
  // Raises EListError with msg formatted with data (its one %d).
  [[noreturn]] static void Error(const QString& msg, int data);

 protected:
  virtual void Grow();

 private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= count_) IndexError(index);
  }
  [[noreturn]] static void IndexError(int index);
  void QuickSort(int left, int right, TListSortCompare compare);

  // items_.size() is the capacity; places from count_ on are unused.
  std::vector<void*> items_;
  int count_ = 0;
};

}  // namespace qel
