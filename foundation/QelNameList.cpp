/*
 * Keeps fixed-size records in one raw byte block and builds a hash table from names to pointers on
 * top of it. Records are moved as plain bytes, which suits only data that may be copied that way;
 * the name table therefore constructs its slots in place and never lets the record list shift
 * them. A lookup hashes the name to a start slot and probes forward to the name or the first
 * unused slot. Insertion and deletion rely on that same probe and must leave no gap inside a
 * chain. Growth builds a second block and reinserts the names.
 */
#include "foundation/QelNameList.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/Exceptions.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TRecordList

TRecordList::TRecordList(int itemSize)
    : itemSize_(std::max(itemSize, 1)),
      stride_((itemSize_ + 3) & ~3),
      maxCapacity_(INT_MAX / stride_) {}

int TRecordList::Add(const void* item) {
  const int index = count_;
  Insert(count_, item);
  return index;
}

// Bad arguments are dropped silently, so a caller who needs to know compares Count before and
// after. The item must not point into this list, as growing or shifting the block would change the
// bytes it refers to.
void TRecordList::Insert(int index, const void* item) {
  if (item == nullptr || index < 0 || index > count_) return;
  if (count_ == capacity_) Expand();
  if (count_ == capacity_) return;  // at MaxCapacity: there is no place left
  std::memmove(At(index + 1), At(index), static_cast<size_t>(count_ - index) * stride_);
  std::memcpy(At(index), item, itemSize_);
  ++count_;
  // An arbitrary insertion may break the order, so the flag survives only for a single record.
  // InsertSorted sets it again after choosing the right place.
  sorted_ = count_ == 1;
}

void TRecordList::Delete(int index) {
  if (!ValidIndex(index)) return;
  --count_;
  std::memmove(At(index), At(index + 1), static_cast<size_t>(count_ - index) * stride_);
  // Fewer than two records are in order whatever happened before, which makes InsertSorted usable
  // again.
  if (count_ < 2) sorted_ = true;
}

void TRecordList::Clear() {
  // The capacity stays, so refilling the list needs no new storage.
  SetCount(0);
  sorted_ = true;
}

void* TRecordList::GetItem(int index) { return ValidIndex(index) ? At(index) : nullptr; }

void TRecordList::Exchange(int index1, int index2) {
  if (!ValidIndex(index1) || !ValidIndex(index2)) return;
  std::swap_ranges(At(index1), At(index1) + stride_, At(index2));
  sorted_ = false;
}

void TRecordList::Move(int curIndex, int newIndex) {
  if (!ValidIndex(curIndex) || !ValidIndex(newIndex) || curIndex == newIndex) return;
  // The record is copied out first because Delete shifts its neighbours over it. newIndex counts
  // positions after the removal.
  std::vector<unsigned char> copy(At(curIndex), At(curIndex) + stride_);
  Delete(curIndex);
  Insert(newIndex, copy.data());
  sorted_ = false;
}

int TRecordList::IndexOf(const void* key, TRecordCompare compare) {
  // The flag does not record which comparison ordered the list, so compare must be the one used to
  // build it; another order makes the search miss records.
  if (sorted_) {
    int index;
    return BinarySearch(key, compare, index) ? index : -1;
  }
  for (int i = 0; i < count_; ++i)
    if (compare(key, At(i)) == 0) return i;
  return -1;
}

// Sorted is not checked here: the records must already follow compare. Among several equal
// records, whichever the halving meets first is answered.
bool TRecordList::BinarySearch(const void* key, TRecordCompare compare, int& index) {
  int low = 0;
  int high = count_ - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = compare(At(middle), key);
    if (c == 0) {
      index = middle;
      return true;
    }
    if (c < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  // low is now the first record greater than key. With 10, 20, 30 and key 25, the middles are 20
  // and then 30, leaving low at 2, so 25 belongs before 30.
  index = low;
  return false;
}

int TRecordList::InsertSorted(const void* key, TRecordCompare compare) {
  if (!sorted_) return -1;
  int index;
  if (!BinarySearch(key, compare, index)) {
    Insert(index, key);
    sorted_ = true;
  }
  return index;
}

int TRecordList::Remove(const void* key, TRecordCompare compare) {
  const int index = IndexOf(key, compare);
  if (index >= 0) Delete(index);
  return index;
}

void TRecordList::Expand() {
  if (capacity_ == maxCapacity_) return;
  int grown;
  // From empty the capacities run 4, 20, 36, 52, 68, 85. The sum cannot overflow, because a stride
  // of at least 4 limits the capacity to INT_MAX / 4.
  if (capacity_ == 0)
    grown = 4;
  else if (capacity_ < 64)
    grown = capacity_ + 16;
  else
    grown = capacity_ + capacity_ / 4;
  SetCapacity(std::min(grown, maxCapacity_));
}

// Resizing may relocate the block, so pointers obtained from GetItem or Data go stale. Shrinking
// below Count drops the records at the end.
void TRecordList::SetCapacity(int newCapacity) {
  if (newCapacity == capacity_ || newCapacity < 0 || newCapacity > maxCapacity_) return;
  data_.resize(static_cast<size_t>(newCapacity) * stride_);
  // resize alone keeps the vector's memory, so it is given back explicitly when the capacity drops
  // to 0.
  if (newCapacity == 0) data_.shrink_to_fit();
  if (newCapacity < count_) count_ = newCapacity;
  capacity_ = newCapacity;
}

void TRecordList::SetCount(int newCount) {
  if (newCount == count_ || newCount < 0) return;
  if (newCount > capacity_) SetCapacity(newCount);
  if (newCount > capacity_) return;  // the storage could not take that many records
  if (newCount > count_) {
    // The places may still hold bytes of records removed earlier, so they are cleared before they
    // count as records.
    std::memset(At(count_), 0, static_cast<size_t>(newCount - count_) * stride_);
    sorted_ = false;
  }
  count_ = newCount;
}

// ---------------------------------------------------------------------------------------------
// Hashing and table sizes

namespace {

constexpr int kLastTablePrime = 4099;
constexpr int kPrimeCount = 565;

// Runs at compile time and divides each n by the primes found so far, up to its square root.
constexpr std::array<int, kPrimeCount> MakePrimes() {
  std::array<int, kPrimeCount> primes{};
  int found = 0;
  for (int n = 2; n <= kLastTablePrime; ++n) {
    bool prime = true;
    for (int i = 0; i < found && primes[i] * primes[i] <= n; ++i)
      if (n % primes[i] == 0) prime = false;
    if (prime) primes[found++] = n;
  }
  return primes;
}

constexpr std::array<int, kPrimeCount> kPrimes = MakePrimes();
// Ties the two constants together: with too large a kPrimeCount the array would end in 0, and with
// too small a one the write past its end would not compile.
static_assert(kPrimes.back() == kLastTablePrime);

// True when no table prime from 3 on below the rounded square root of n divides n.
bool PassesTrialDivision(int n) {
  const int limit = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  for (int i = 1; i < kPrimeCount && kPrimes[i] < limit; ++i)
    if (n % kPrimes[i] == 0) return false;
  return true;
}

}  // namespace

int HashKey(const QByteArray& key, int size) {
  if (size <= 0) throw EListError(QStringLiteral("Hash table size must be positive (%1)").arg(size));
  quint32 h = 0;
  for (const char c : key) {
    // Clearing the top four bits on each round means the next shift loses nothing. "ab" gives 97 *
    // 16 + 98 = 1650, which is slot 5 in a table of 7.
    h = (h << 4) + static_cast<unsigned char>(c);
    const quint32 g = h & 0xF0000000u;
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return static_cast<int>(h % static_cast<quint32>(size));
}

// Requests of 2 or less, negative ones included, give 2; 8 becomes 9 and then 11.
int NextPrime(int n) {
  if (n == 2) return 2;
  if (n % 2 == 0) ++n;
  if (n <= kLastTablePrime) return *std::lower_bound(kPrimes.begin(), kPrimes.end(), n);
  // Beyond the square of the last table prime the primes no longer suffice for a test, so the odd
  // number is used untested.
  if (n > kLastTablePrime * kLastTablePrime) return n;
  while (!PassesTrialDivision(n)) n += 2;
  return n;
}

// ---------------------------------------------------------------------------------------------
// TNameList
//
// The slots live in a TRecordList; each slot is constructed in place once its zero-filled
// storage exists and destroyed before the storage goes, so the names are released properly.

TNameList::TNameList(int size, TNameHashFunc hashFunc, TNameDisposeProc disposeProc)
    : hashFunc_(hashFunc ? hashFunc : HashKey),
      disposeProc_(disposeProc),
      slots_(NewSlots(NextPrime(size))) {}

TNameList::~TNameList() {
  Clear();
  DestroySlots(*slots_);
}

std::unique_ptr<TRecordList> TNameList::NewSlots(int size) {
  auto records = std::make_unique<TRecordList>(static_cast<int>(sizeof(TNameSlot)));
  records->SetCount(size);
  // SetCount ignores a size it cannot hold, so the count is what reveals the failure.
  if (records->Count() != size) throw std::bad_alloc();
  for (int i = 0; i < size; ++i) new (records->GetItem(i)) TNameSlot;
  return records;
}

// The slots must be destroyed while Count still covers them; SetCapacity(0) then releases the
// bytes and sets Count to 0.
void TNameList::DestroySlots(TRecordList& records) {
  for (int i = 0; i < records.Count(); ++i) static_cast<TNameSlot*>(records.GetItem(i))->~TNameSlot();
  records.SetCapacity(0);
}

int TNameList::IndexOf(const QByteArray& name, TNameSlot*& slot) {
  const int size = Size();
  const int start = hashFunc_(name, size);
  // A caller's hash function may answer anything, and a start outside the table would make Slot
  // return null.
  if (start < 0 || start >= size)
    throw EListError(QStringLiteral("Hash function answered slot %1 of %2").arg(start).arg(size));
  int i = start;
  do {
    TNameSlot* probe = Slot(i);
    // An unused slot ends the search, which is correct only while no gap separates a name from its
    // start slot.
    if (!probe->Used || probe->Name == name) {
      slot = probe;
      return probe->Used ? i : -1;
    }
    i = (i + 1) % size;
  } while (i != start);
  slot = nullptr;
  return -1;
}

bool TNameList::Insert(const QByteArray& name, void* value) {
  TNameSlot* slot;
  // A name already present keeps its old value, and the rejected value is not disposed of.
  if (IndexOf(name, slot) >= 0 || slot == nullptr) return false;
  slot->Name = name;
  slot->Value = value;
  slot->Used = true;
  ++count_;
  // With 11 slots the seventh name fits (21 against 22) and the eighth (24) triggers growth to 23.
  // Slot pointers obtained earlier are invalid after that.
  if (count_ * 3 > Size() * 2) Resize();
  return true;
}

bool TNameList::Find(const QByteArray& name, void*& value) {
  TNameSlot* slot;
  const bool found = IndexOf(name, slot) >= 0;
  value = found ? slot->Value : nullptr;
  return found;
}

void TNameList::FreeSlot(TNameSlot& slot) {
  slot.Name.clear();
  slot.Value = nullptr;
  slot.Used = false;
  --count_;
}

// Removing an entry would break the probe chains of the entries behind it, so the rest of its
// cluster is taken out and inserted again.
void TNameList::Delete(const QByteArray& name) {
  TNameSlot* slot;
  int i = IndexOf(name, slot);
  if (i < 0) return;
  // The slot is still referenced afterwards, so the callback must not change this list.
  if (disposeProc_) disposeProc_(slot->Value);
  FreeSlot(*slot);
  const int size = Size();
  for (i = (i + 1) % size; Slot(i)->Used; i = (i + 1) % size) {
    TNameSlot* moved = Slot(i);
    // Name and value are taken out first because FreeSlot wipes them. The freed slot then lets
    // Insert place the entry at the first gap on its chain.
    const QByteArray movedName = std::move(moved->Name);
    void* movedValue = moved->Value;
    FreeSlot(*moved);
    Insert(movedName, movedValue);
  }
}

void TNameList::Clear() {
  for (int i = 0; i < Size(); ++i) {
    TNameSlot* slot = Slot(i);
    if (slot->Used && disposeProc_) disposeProc_(slot->Value);
    slot->Name.clear();
    slot->Value = nullptr;
    slot->Used = false;
  }
  count_ = 0;
}

// The hash functions travel with the slots, since positions computed by one function cannot be
// found with another.
void TNameList::Swap(TNameList& other) noexcept {
  std::swap(hashFunc_, other.hashFunc_);
  std::swap(disposeProc_, other.disposeProc_);
  std::swap(count_, other.count_);
  std::swap(slots_, other.slots_);
}

void TNameList::AlterSize(int newSize) {
  if (newSize < 1) throw EListError(QStringLiteral("Hash table size must be positive (%1)").arg(newSize));
  // NewSlots runs before the exchange, so if it throws the table is unchanged.
  std::unique_ptr<TRecordList> old = std::exchange(slots_, NewSlots(newSize));
  const int oldCount = count_;
  count_ = 0;
  try {
    for (int i = 0; i < old->Count(); ++i) {
      const TNameSlot* slot = static_cast<TNameSlot*>(old->GetItem(i));
      // Insert copies the name, leaving the old slots intact for the rollback below. If newSize is
      // too small it may also resize, replacing slots_ during this loop; old is held apart and
      // unaffected.
      if (slot->Used) Insert(slot->Name, slot->Value);
    }
  } catch (...) {
    DestroySlots(*slots_);
    slots_ = std::move(old);
    count_ = oldCount;
    throw;
  }
  DestroySlots(*old);
}

void TNameList::Resize() { AlterSize(NextPrime(Size() * 2 + 1)); }

}  // namespace qel
