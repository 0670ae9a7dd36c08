/*
 * Exercises TObjList as a growable array of untyped pointers: how it grows, how edits shift the
 * items, what it refuses and what it leaves in empty slots. Items reads a list back through Count
 * and Get, so one comparison covers both length and order, and ExpectListError pins the exact text
 * of an EListError. Each test builds its own lists, so the tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/QelObjList.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

// Distinct fake pointers; the list never dereferences what it holds.
void* P(intptr_t n) { return reinterpret_cast<void*>(n * 16); }

std::vector<void*> Items(const TObjList& list) {
  std::vector<void*> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

// A call that returns normally is recorded as a failure. An exception of another type is not
// caught here and fails the whole test.
void ExpectListError(const std::function<void()>& call, const char* message) {
  try {
    call();
    ADD_FAILURE() << "no EListError, expected " << message;
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(ObjList, GrowthFollowsTheCapacitySteps) {
  TObjList list;
  std::vector<int> capacities;
  for (int i = 0; i < 101; ++i) {
    const int before = list.Capacity();
    list.Add(P(i + 1));
    if (list.Capacity() != before) capacities.push_back(list.Capacity());
  }
  // The steps are +4 up to 12, then +16 up to 76, then a quarter of the capacity rounded down: 76
  // + 19 = 95 and 95 + 23 = 118. The 96th Add is the one that reaches 118.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));

  TObjList fromSixtyFour;
  fromSixtyFour.SetCapacity(64);
  // The count must equal the capacity, or the next Add would find a free slot and not grow.
  fromSixtyFour.SetCount(64);
  fromSixtyFour.Add(nullptr);
  EXPECT_EQ(fromSixtyFour.Capacity(), 80);
  fromSixtyFour.SetCount(80);
  fromSixtyFour.Add(nullptr);
  EXPECT_EQ(fromSixtyFour.Capacity(), 100);
}

TEST(ObjList, InsertDeleteMoveAndExchangeKeepTheOrder) {
  TObjList list;
  list.Add(P(1));
  list.Add(P(2));
  list.Add(P(3));
  list.Move(2, 0);
  EXPECT_EQ(Items(list), (std::vector<void*>{P(3), P(1), P(2)}));
  // The target index counts after the item is taken out: without P(3) the list is P(1), P(2), and
  // index 2 is its end.
  list.Move(0, 2);
  EXPECT_EQ(Items(list), (std::vector<void*>{P(1), P(2), P(3)}));
  // An index equal to Count is valid for Insert and appends.
  list.Insert(3, P(4));
  list.Insert(0, P(0));
  list.Delete(2);
  EXPECT_EQ(Items(list), (std::vector<void*>{P(0), P(1), P(3), P(4)}));
  list.Exchange(0, 3);
  EXPECT_EQ(list.First(), P(4));
  EXPECT_EQ(list.Last(), P(0));
  EXPECT_EQ(list.IndexOf(P(3)), 2);
  // Remove answers the index the item had, or -1 when it is absent, while Extract answers the
  // pointer itself, or null.
  EXPECT_EQ(list.Remove(P(3)), 2);
  EXPECT_EQ(list.Remove(P(3)), -1);
  EXPECT_EQ(list.Extract(P(1)), P(1));
  EXPECT_EQ(list.Extract(P(1)), nullptr);
  EXPECT_EQ(Items(list), (std::vector<void*>{P(4), P(0)}));
}

TEST(ObjList, PackDropsNullItems) {
  TObjList list;
  for (void* item : {static_cast<void*>(nullptr), P(1), static_cast<void*>(nullptr), P(2)})
    list.Add(item);
  list.Pack();
  EXPECT_EQ(Items(list), (std::vector<void*>{P(1), P(2)}));
}

TEST(ObjList, BadIndicesCountsAndCapacitiesRaiseAndChangeNothing) {
  TObjList list;
  list.Add(P(1));
  list.Add(P(2));
  list.Add(P(3));
  ExpectListError([&] { list.Move(5, 0); }, "List index out of bounds (5)");
  ExpectListError([&] { list.Move(0, 3); }, "List index out of bounds (3)");
  ExpectListError([&] { list.Get(-1); }, "List index out of bounds (-1)");
  ExpectListError([&] { list.Put(3, nullptr); }, "List index out of bounds (3)");
  ExpectListError([&] { list.Insert(4, nullptr); }, "List index out of bounds (4)");
  ExpectListError([&] { list.Delete(3); }, "List index out of bounds (3)");
  // With both indices bad, the first one is reported.
  ExpectListError([&] { list.Exchange(7, 9); }, "List index out of bounds (7)");
  ExpectListError([&] { list.Exchange(0, 9); }, "List index out of bounds (9)");
  // Three items are held, so a capacity of 2 would cut one off and is refused.
  ExpectListError([&] { list.SetCapacity(2); }, "List capacity out of bounds (2)");
  ExpectListError([&] { list.SetCapacity(MaxListSize + 1); }, "List capacity out of bounds (134217728)");
  ExpectListError([&] { list.SetCount(134217728); }, "List count out of bounds (134217728)");
  ExpectListError([&] { list.SetCount(-1); }, "List count out of bounds (-1)");
  EXPECT_EQ(Items(list), (std::vector<void*>{P(1), P(2), P(3)}));

  TObjList empty;
  ExpectListError([&] { empty.First(); }, "List index out of bounds (0)");
  // Last asks for index Count - 1, which is -1 in an empty list.
  ExpectListError([&] { empty.Last(); }, "List index out of bounds (-1)");
}

TEST(ObjList, SetCountFillsWithNullAndShrinkingKeepsCapacity) {
  TObjList list;
  list.Add(P(1));
  list.SetCount(6);
  // SetCount grows to exactly the count asked for; the steps of Add would have gone from 4 to 8.
  EXPECT_EQ(list.Capacity(), 6);
  EXPECT_EQ(Items(list), (std::vector<void*>{P(1), nullptr, nullptr, nullptr, nullptr, nullptr}));
  list.SetCount(1);
  EXPECT_EQ(list.Capacity(), 6);
  list.Put(0, P(9));
  list.SetCount(2);
  EXPECT_EQ(list.Get(1), nullptr);  // a stale item does not come back
  // Unlike SetCount, Clear also gives up the storage, so List is null afterwards.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.List(), nullptr);
}

TEST(ObjList, SortOrdersByTheComparison) {
  TObjList list;
  const std::vector<intptr_t> values = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4};
  for (intptr_t v : values) list.Add(P(v));
  list.Sort([](void* a, void* b) {
    const auto x = reinterpret_cast<intptr_t>(a), y = reinterpret_cast<intptr_t>(b);
    // Comparing instead of subtracting keeps a wide pointer difference from being cut down to an
    // int.
    return x < y ? -1 : (x > y ? 1 : 0);
  });
  EXPECT_EQ(Items(list), (std::vector<void*>{P(1), P(2), P(3), P(3), P(4), P(5), P(6), P(7), P(8),
                                             P(9)}));
  TObjList empty;
  empty.Sort(nullptr);  // nothing to compare, the comparison is never called
}

}  // namespace
}  // namespace qel
