#pragma once
// TRecordList: a growable array of fixed-size records copied by value, with a Sorted flag that
// enables binary search and sorted insertion. Bad indices and sizes are ignored, never raised.
//
// TNameList: maps a name (a byte string, compared case-sensitively) to an untyped pointer in an
// open-addressed hash table with linear probing. The table never gets more than two thirds
// full; its sizes are (near) primes so that HashKey spreads the names.
#include <QByteArray>
#include <memory>
#include <vector>

namespace qel {

using TRecordCompare = int (*)(const void* item1, const void* item2);

class TRecordList {
 public:
  explicit TRecordList(int itemSize);
  TRecordList(const TRecordList&) = delete;
  TRecordList& operator=(const TRecordList&) = delete;
  ~TRecordList() = default;

  int Add(const void* item);
  void Insert(int index, const void* item);
  void Delete(int index);
  void Clear();
  void* GetItem(int index);
  // Unchecked: meaningful only on a non-empty list.
  void* First() { return Data(); }
  void* Last() { return Data() + (count_ - 1) * stride_; }
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  // compare(key, record) when scanning linearly, compare(record, key) when searching.
  int IndexOf(const void* key, TRecordCompare compare);
  // compare(record, key). Index receives the equal record found or the insertion place.
  bool BinarySearch(const void* key, TRecordCompare compare, int& index);
  // Inserts key at its place unless an equal record exists; answers that record's index or
  // where the key went. On a list not known to be sorted nothing is inserted and it answers -1.
  int InsertSorted(const void* key, TRecordCompare compare);
  int Remove(const void* key, TRecordCompare compare);
  void Expand();
  // Kept for callers written against the list's interface; it changes nothing.
  void Sort(TRecordCompare) {}

  int ItemSize() const { return itemSize_; }
  int Stride() const { return stride_; }
  int MaxCapacity() const { return maxCapacity_; }
  bool Sorted() const { return sorted_; }
  unsigned char* Data() { return data_.empty() ? nullptr : data_.data(); }
  int Count() const { return count_; }
  void SetCount(int newCount);
  int Capacity() const { return capacity_; }
  void SetCapacity(int newCapacity);

 private:
  unsigned char* At(int index) { return data_.data() + static_cast<size_t>(index) * stride_; }
  bool ValidIndex(int index) const { return index >= 0 && index < count_; }

  int itemSize_;
  int stride_;
  int maxCapacity_;
  bool sorted_ = true;
  int count_ = 0;
  int capacity_ = 0;
  std::vector<unsigned char> data_;
};

// One slot of a name table.
struct TNameSlot {
  QByteArray Name;
  void* Value = nullptr;
  bool Used = false;
};

using TNameHashFunc = int (*)(const QByteArray& key, int size);
using TNameDisposeProc = void (*)(void* value);

// The table's own hash: shift-and-fold over the key's bytes, modulo size (size > 0).
int HashKey(const QByteArray& key, int size);
// The table size used for a requested size: the next prime (or near prime) at or above n.
int NextPrime(int n);

class TNameList {
 public:
  TNameList(int size, TNameHashFunc hashFunc, TNameDisposeProc disposeProc);
  TNameList(const TNameList&) = delete;
  TNameList& operator=(const TNameList&) = delete;
  ~TNameList();

  bool Insert(const QByteArray& name, void* value);
  bool Find(const QByteArray& name, void*& value);
  // Slot index of name, or -1; slot receives the name's slot, or the free slot where the name
  // would go, or null when every slot was probed.
  int IndexOf(const QByteArray& name, TNameSlot*& slot);
  void Delete(const QByteArray& name);
  void Clear();
  // Exchanges the names and values of two lists.
  void Swap(TNameList& other) noexcept;
  // Rebuilds the table with exactly newSize slots (newSize > 0).
  void AlterSize(int newSize);
  void Resize();

  int Count() const { return count_; }
  int Size() const { return slots_->Count(); }
  TNameHashFunc HashFunc() const { return hashFunc_; }
  TNameDisposeProc DisposeProc() const { return disposeProc_; }

 private:
  std::unique_ptr<TRecordList> NewSlots(int size);
  static void DestroySlots(TRecordList& records);
  TNameSlot* Slot(int index) { return static_cast<TNameSlot*>(slots_->GetItem(index)); }
  void FreeSlot(TNameSlot& slot);

  TNameHashFunc hashFunc_;
  TNameDisposeProc disposeProc_;
  int count_ = 0;
  std::unique_ptr<TRecordList> slots_;
};

}  // namespace qel
