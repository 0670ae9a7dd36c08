/*
 * Tests two containers. TRecordList holds copies of fixed-size records and tracks whether they are
 * known to be in order, which decides how it searches; CompareRecs supplies the order and Keys
 * reads the contents back. TNameList maps byte-string names to pointers through a hash function
 * given at creation, and hands the values it drops to an optional dispose function. Special hash
 * and dispose functions make collisions and disposal visible.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <cstring>
#include <vector>

#include "foundation/QelNameList.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

// ---------------------------------------------------------------------------------------------
// TRecordList

struct Rec {
  int key;
  // Four bytes of key and five of tag make nine, which the alignment of int pads to twelve.
  char tag[5];
};

int CompareRecs(const void* a, const void* b) {
  // The sign of the difference gives the order, so keys must be close enough for it to fit an int.
  return static_cast<const Rec*>(a)->key - static_cast<const Rec*>(b)->key;
}

std::vector<int> Keys(TRecordList& list) {
  std::vector<int> keys;
  for (int i = 0; i < list.Count(); ++i) keys.push_back(static_cast<Rec*>(list.GetItem(i))->key);
  return keys;
}

TEST(RecordList, StrideAndMaxCapacityFollowTheItemSize) {
  const struct { int itemSize, stride; } cases[] = {{9, 12}, {8, 8}, {1, 4}, {13, 16}};
  for (const auto& c : cases) {
    TRecordList list(c.itemSize);
    // The stride is the item size rounded up to a multiple of four, so 13 becomes 16. MaxCapacity
    // is the number of whole strides that fit in 2147483647 bytes.
    EXPECT_EQ(list.Stride(), c.stride) << c.itemSize;
    EXPECT_EQ(list.MaxCapacity(), 2147483647 / c.stride) << c.itemSize;
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.Data(), nullptr);
  }
}

TEST(RecordList, ExpandsByFourThenSixteenThenAQuarter) {
  TRecordList list(sizeof(Rec));
  std::vector<int> capacities;
  for (int i = 0; i < 130; ++i) {
    const int before = list.Capacity();
    const Rec r{i, "x"};
    list.Add(&r);
    if (list.Capacity() != before) capacities.push_back(list.Capacity());
  }
  // From 0 to 4, then by 16 up to 68, then by a quarter rounded down: 68 + 17 = 85, 85 + 21 = 106,
  // 106 + 26 = 132.
  EXPECT_EQ(capacities, (std::vector<int>{4, 20, 36, 52, 68, 85, 106, 132}));
}

TEST(RecordList, SortedFlagDecidesBetweenScanAndBinarySearch) {
  TRecordList list(sizeof(Rec));
  const Rec r5{5, "a"}, r1{1, "b"}, r3{3, "c"};
  list.Add(&r5);
  EXPECT_TRUE(list.Sorted());
  // Add appends without comparing, so the second record ends the sorted state.
  list.Add(&r1);
  list.Add(&r3);
  EXPECT_FALSE(list.Sorted());
  // Unsorted [5, 1, 3]: a binary search would miss 1, the linear scan finds it.
  EXPECT_EQ(list.IndexOf(&r1, CompareRecs), 1);
  // Removes 5, then 1. A single record is in order by itself, so the flag comes back.
  list.Delete(0);
  list.Delete(0);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(Keys(list), (std::vector<int>{3}));
  EXPECT_EQ(std::strcmp(static_cast<Rec*>(list.First())->tag, "c"), 0);
}

TEST(RecordList, InsertSortedKeepsOrderAndRefusesDuplicates) {
  TRecordList list(sizeof(Rec));
  for (int key : {40, 10, 30, 20, 50}) {
    const Rec r{key, "n"};
    list.InsertSorted(&r, CompareRecs);
  }
  EXPECT_EQ(Keys(list), (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_TRUE(list.Sorted());
  const Rec dup{30, "d"};
  // A duplicate by key is not stored: the index of the present record is returned and its tag
  // stays "n".
  EXPECT_EQ(list.InsertSorted(&dup, CompareRecs), 2);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(std::strcmp(static_cast<Rec*>(list.GetItem(2))->tag, "n"), 0);

  int index = -1;
  const Rec missing{35, ""};
  EXPECT_FALSE(list.BinarySearch(&missing, CompareRecs, index));
  // On a miss, index is where the key belongs: 35 goes behind 10, 20 and 30, at 3.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOf(&missing, CompareRecs), -1);
  EXPECT_EQ(list.Remove(&dup, CompareRecs), 2);
  EXPECT_EQ(Keys(list), (std::vector<int>{10, 20, 40, 50}));

  TRecordList empty(sizeof(Rec));
  index = -1;
  EXPECT_FALSE(empty.BinarySearch(&dup, CompareRecs, index));
  EXPECT_EQ(index, 0);
}

TEST(RecordList, BadIndicesAreIgnored) {
  TRecordList list(sizeof(Rec));
  const Rec a{1, "a"}, b{2, "b"};
  list.Add(&a);
  list.Add(&b);
  // With two records the last index is 1. Each call in this run is out of range or passes null,
  // and must return without throwing or changing the list.
  list.Exchange(0, 2);
  list.Move(0, 2);
  list.Move(-1, 0);
  list.Delete(2);
  list.Insert(3, &a);
  list.Insert(0, nullptr);
  list.SetCount(-1);
  list.SetCapacity(-4);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.GetItem(2), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
  list.SetCount(list.MaxCapacity() + 1);  // cannot be stored: nothing changes
  EXPECT_EQ(list.Count(), 2);
}

TEST(RecordList, ExchangeMoveAndGrowingCountByZeroFill) {
  TRecordList list(sizeof(Rec));
  for (int key : {1, 2, 3}) {
    const Rec r{key, "r"};
    list.Add(&r);
  }
  list.Exchange(0, 2);
  EXPECT_EQ(Keys(list), (std::vector<int>{3, 2, 1}));
  // Move takes the record out, closes the gap and puts it at the new index: 3, 2, 1 becomes 2, 1,
  // 3.
  list.Move(0, 2);
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 1, 3}));
  EXPECT_FALSE(list.Sorted());
  list.SetCount(5);
  const Rec zero{};
  EXPECT_EQ(std::memcmp(list.GetItem(4), &zero, sizeof(Rec)), 0);
  list.Clear();
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_GE(list.Capacity(), 5);
}

// ---------------------------------------------------------------------------------------------
// Name table

TEST(NameTable, HashKeyShiftsAndFolds) {
  // Each step multiplies the hash by 16 and adds the next byte; the result is taken modulo the
  // size. Cell1 sums to 4834033, and 4834033 - 4790 * 1009 = 923.
  EXPECT_EQ(HashKey("", 101), 0);
  EXPECT_EQ(HashKey("A", 1009), 65);
  EXPECT_EQ(HashKey("AB", 100000), 65 * 16 + 66);
  EXPECT_EQ(HashKey("Cell1", 1009), 923);
  // Long keys push bits into the top nibble, which is folded back and cleared.
  EXPECT_EQ(HashKey("\xff\xfe" "ABCDEFGH", 10007), 695);
  EXPECT_EQ(HashKey("Column_Total_2026", 101), 24);
  EXPECT_EQ(HashKey("\xcb\xce\xcc\xe5", 211), 40);  // bytes taken unsigned
  EXPECT_THROW(HashKey("A", 0), EListError);
}

TEST(NameTable, NextPrimeTable) {
  const struct { int n, prime; } cases[] = {
      {0, 2},        {1, 2},        {2, 2},           {3, 3},         {4, 5},
      {100, 101},    {203, 211},    {1000, 1009},     {4099, 4099},   {4100, 4111},
      {4484, 4489},  {10000, 10007}, {16801801, 16801801}, {16801802, 16801803},
      {20000000, 20000001}};
  for (const auto& c : cases) EXPECT_EQ(NextPrime(c.n), c.prime) << c.n;
}

TEST(NameTable, CreateRoundsTheSizeToAPrime) {
  const struct { int size, expected; } cases[] = {{1000, 1009}, {10000, 10007}, {100, 101},
                                               {2, 2},       {1, 2},         {0, 2}};
  for (const auto& c : cases) EXPECT_EQ(TNameList(c.size, HashKey, nullptr).Size(), c.expected);
}

TEST(NameTable, InsertFindAndDuplicates) {
  TNameList table(100, HashKey, nullptr);
  int a = 1, b = 2;
  EXPECT_TRUE(table.Insert("Cell1", &a));
  EXPECT_FALSE(table.Insert("Cell1", &b));
  // Starts as &b so that a Find that left it untouched would show; a miss sets it to null.
  void* value = &b;
  EXPECT_TRUE(table.Find("Cell1", value));
  EXPECT_EQ(value, &a);
  EXPECT_FALSE(table.Find("CELL1", value));
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(table.Count(), 1);
}

TEST(NameTable, GrowsAtTwoThirdsToTheNextPrime) {
  TNameList table(100, HashKey, nullptr);
  for (int i = 0; i < 67; ++i) table.Insert("n" + QByteArray::number(i), nullptr);
  // 67 * 3 = 201 is still below 101 * 2 = 202; the 68th name makes it 204 and the table grows. A
  // name's slot depends on the table size, so all names are looked up again after the growth.
  EXPECT_EQ(table.Size(), 101);
  table.Insert("n67", nullptr);
  EXPECT_EQ(table.Size(), 211);
  EXPECT_EQ(table.Count(), 68);
  for (int i = 0; i < 68; ++i) {
    void* value;
    EXPECT_TRUE(table.Find("n" + QByteArray::number(i), value)) << i;
  }
}

struct DisposeLog {
  // Shared between tests, so a test clears it first. Dispose just records the pointers, which here
  // point at local ints.
  static std::vector<void*> disposed;
  static void Dispose(void* value) { disposed.push_back(value); }
};
std::vector<void*> DisposeLog::disposed;

// Every name lands in the same slot, so the table is one long cluster.
int SameSlot(const QByteArray&, int size) { return size - 2; }

TEST(NameTable, DeletingFromAClusterKeepsTheRestFindable) {
  DisposeLog::disposed.clear();
  TNameList table(11, SameSlot, DisposeLog::Dispose);
  int values[5];
  for (int i = 0; i < 5; ++i) table.Insert("k" + QByteArray::number(i), &values[i]);
  // k1 lies inside the cluster. Names inserted after it were pushed past its slot, so merely
  // emptying that slot would end their search early and lose them.
  table.Delete("k1");
  table.Delete("absent");
  EXPECT_EQ(DisposeLog::disposed, (std::vector<void*>{&values[1]}));
  EXPECT_EQ(table.Count(), 4);
  for (int i : {0, 2, 3, 4}) {
    void* value;
    ASSERT_TRUE(table.Find("k" + QByteArray::number(i), value)) << i;
    EXPECT_EQ(value, &values[i]);
  }
  void* value;
  EXPECT_FALSE(table.Find("k1", value));
}

TEST(NameTable, ClearDisposesEveryValueAndKeepsTheSize) {
  DisposeLog::disposed.clear();
  int values[3];
  {
    TNameList table(100, HashKey, DisposeLog::Dispose);
    for (int i = 0; i < 3; ++i) table.Insert("v" + QByteArray::number(i), &values[i]);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Size(), 101);
    EXPECT_EQ(DisposeLog::disposed.size(), 3u);
    TNameSlot* slot = nullptr;
    EXPECT_EQ(table.IndexOf("v0", slot), -1);
    EXPECT_NE(slot, nullptr);  // the free slot where the name would go
    // Leaves one value in the table, so the destructor has a fourth one to dispose.
    table.Insert("again", &values[0]);
  }
  EXPECT_EQ(DisposeLog::disposed.size(), 4u);  // the destructor clears too
}

TEST(NameTable, AlterSizeRehashesEverything) {
  TNameList table(100, HashKey, nullptr);
  for (int i = 0; i < 50; ++i) table.Insert("x" + QByteArray::number(i), nullptr);
  table.AlterSize(7);  // too small: the re-insertion grows it again
  EXPECT_EQ(table.Count(), 50);
  // At most two thirds of the slots may be taken: 50 names need at least 75.
  EXPECT_GE(table.Size() * 2, table.Count() * 3);
  table.AlterSize(1000);
  // AlterSize takes the size as given, whereas the constructor turns 1000 into 1009.
  EXPECT_EQ(table.Size(), 1000);
  for (int i = 0; i < 50; ++i) {
    void* value;
    EXPECT_TRUE(table.Find("x" + QByteArray::number(i), value)) << i;
  }
  EXPECT_THROW(table.AlterSize(0), EListError);
  EXPECT_EQ(table.Count(), 50);
}

TEST(NameTable, AHashOutsideTheTableIsRefused) {
  // The hash gives one past the last slot, as valid slots are 0 to size - 1; Insert must raise
  // before it counts the name.
  TNameList table(10, [](const QByteArray&, int size) { return size; }, nullptr);
  EXPECT_THROW(table.Insert("a", nullptr), EListError);
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
}  // namespace qel
