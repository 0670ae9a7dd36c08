/*
 * Checks TList, a list of bare pointers, for its index errors, growth, rearranging and sorting,
 * and TThreadList, which shares such a list between threads. P turns small integers into pointers
 * that are compared but not followed, and Values turns them back so that whole lists can be
 * compared.
 */
#include "platform/core/Lists.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/Exceptions.h"

using namespace qel;

namespace {

void* P(std::intptr_t value) { return reinterpret_cast<void*>(value); }

std::vector<std::intptr_t> Values(const TList& list) {
  std::vector<std::intptr_t> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(reinterpret_cast<std::intptr_t>(list[i]));
  return values;
}

void AddAll(TList& list, std::initializer_list<std::intptr_t> values) {
  for (auto v : values) list.Add(P(v));
}

}  // namespace

TEST(TList, IndexErrorsNameTheIndex) {
  TList list;
  AddAll(list, {1, 2, 3});
  struct Case {
    const char* what;
    std::function<void()> call;
    int index;
  };
  // The list holds three items, so 3 is the first bad index for most calls. Insert may also append
  // at 3 and fails from 4 on, while Move needs a target that exists already. The error names the
  // bad index, as with 7 in Exchange(0, 7).
  const Case cases[] = {
      {"Items(-1)", [&] { list.Items(-1); }, -1},
      {"Items(Count)", [&] { list.Items(3); }, 3},
      {"SetItems", [&] { list.SetItems(3, nullptr); }, 3},
      {"Delete(Count)", [&] { list.Delete(3); }, 3},
      {"Insert(Count + 1)", [&] { list.Insert(4, nullptr); }, 4},
      {"Exchange", [&] { list.Exchange(0, 7); }, 7},
      {"Move to the end + 1", [&] { list.Move(0, 3); }, 3},
      {"Move from outside", [&] { list.Move(5, 0); }, 5},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << " did not raise";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(c.index))
          << c.what;
    }
  }
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 2, 3}));  // nothing changed
  EXPECT_THROW(TList().First(), EListError);
  EXPECT_THROW(TList().Last(), EListError);
  EXPECT_THROW(list.SetCapacity(2), EListError);
}

TEST(TList, CapacityGrowsByFourSixteenOrAQuarter) {
  TList list;
  std::vector<int> capacities;
  for (int i = 0; i < 120; ++i) {
    list.Add(nullptr);
    if (capacities.empty() || capacities.back() != list.Capacity())
      capacities.push_back(list.Capacity());
  }
  // The list grows only when full: by 4 up to 12, by 16 up to 76, then by a quarter rounded down,
  // as 76 + 19 = 95 and 95 + 23 = 118. The 119th item brings 147.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(TList, Rearranging) {
  TList list;
  AddAll(list, {1, 2, 3, 4});
  list.Insert(0, P(9));
  list.Insert(5, P(8));  // appending through Insert
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{9, 1, 2, 3, 4, 8}));
  list.Move(0, 5);
  list.Exchange(0, 1);
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{2, 1, 3, 4, 8, 9}));
  EXPECT_EQ(list.Remove(P(3)), 2);
  EXPECT_EQ(list.Remove(P(3)), -1);
  EXPECT_EQ(list.Extract(P(8)), P(8));
  EXPECT_EQ(list.Extract(P(8)), nullptr);
  // Four items are left here, 2, 1, 4 and 9. Raising the count adds two nulls, the next line makes
  // the 2 a third, and Pack drops them all.
  list.SetCount(6);
  list.SetItems(0, nullptr);
  list.Pack();
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{1, 4, 9}));
  EXPECT_EQ(list.First(), P(1));
  EXPECT_EQ(list.Last(), P(9));
}

TEST(TList, SortIsStable) {
  // Sort by the tens only; the units show the original order.
  TList list;
  AddAll(list, {31, 12, 33, 11, 32, 13});
  // The division drops the units, so 31, 33 and 32 compare as equal and have to keep that order.
  list.Sort([](void* a, void* b) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(a) / 10 -
                            reinterpret_cast<std::intptr_t>(b) / 10);
  });
  EXPECT_EQ(Values(list), (std::vector<std::intptr_t>{12, 11, 13, 31, 33, 32}));
}

TEST(TThreadList, DuplicatesAndConcurrentAdds) {
  TThreadList shared;
  shared.Add(P(1));
  shared.Add(P(1));  // ignored by default
  shared.SetDuplicates(dupError);
  EXPECT_THROW(shared.Add(P(1)), EListError);
  shared.SetDuplicates(dupAccept);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) shared.Add(P(2));
    });
  for (auto& thread : threads) thread.join();
  TList* list = shared.LockList();
  // One item from the first Add and 4 * 1000 from the threads; an add lost to a race would leave
  // fewer.
  EXPECT_EQ(list->Count(), 4001);
  shared.UnlockList();
}
