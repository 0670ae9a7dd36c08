#include "foundation/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace qel {
namespace {

// Enough 200-byte blocks to fill several 2 MiB regions.
constexpr int kBlocks = 40000;
constexpr std::size_t kSize = 200;

struct TFilled {
  unsigned char* Block;
  unsigned char Mark;
};

void Fill(TFilled& F) { std::memset(F.Block, F.Mark, kSize); }
bool Intact(const TFilled& F) {
  return std::all_of(F.Block, F.Block + kSize, [&](unsigned char b) { return b == F.Mark; });
}

TEST(BlockPool, BlocksAreDistinctAlignedAndKeepTheirBytesWhileOthersComeAndGo) {
  TBlockPool pool(kSize, 8);
  std::vector<TFilled> live;
  for (int i = 0; i < kBlocks; ++i) {
    live.push_back({static_cast<unsigned char*>(pool.Allocate()), static_cast<unsigned char>(i)});
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(live.back().Block) % 8, 0u);
    Fill(live.back());
  }
  std::set<unsigned char*> distinct;
  for (const TFilled& f : live) distinct.insert(f.Block);
  EXPECT_EQ(distinct.size(), live.size());

  // Half go back in random order, whole regions among them; new blocks take their place.
  std::mt19937 random(7);
  std::shuffle(live.begin(), live.end(), random);
  for (int i = 0; i < kBlocks / 2; ++i) TBlockPool::Free(live[i].Block);
  live.erase(live.begin(), live.begin() + kBlocks / 2);
  for (int i = 0; i < kBlocks / 2; ++i) {
    live.push_back({static_cast<unsigned char*>(pool.Allocate()), static_cast<unsigned char>(i + 3)});
    Fill(live.back());
  }
  EXPECT_TRUE(std::all_of(live.begin(), live.end(), Intact));
  for (const TFilled& f : live) TBlockPool::Free(f.Block);
  TBlockPool::Free(nullptr);
}

TEST(BlockPool, ThreadsTakeAndGiveBackBlocksOfOnePool) {
  TBlockPool pool(kSize, 8);
  std::vector<std::thread> threads;
  std::vector<int> damaged(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::vector<TFilled> mine;
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kBlocks / 4; ++i) {
          mine.push_back({static_cast<unsigned char*>(pool.Allocate()), static_cast<unsigned char>(t * 50 + i)});
          Fill(mine.back());
        }
        damaged[t] += static_cast<int>(std::count_if(mine.begin(), mine.end(), [](const TFilled& f) { return !Intact(f); }));
        for (const TFilled& f : mine) TBlockPool::Free(f.Block);
        mine.clear();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(damaged, std::vector<int>(4, 0));
}

// Objects of a pooled class come from its pool; a derived class of another size does not
// disturb it.
struct TPooledThing : TPooledBlocks<TPooledThing> {
  std::int64_t Values[5] = {1, 2, 3, 4, 5};
};
struct TBiggerThing : TPooledThing {
  std::int64_t More[9] = {};
};

// A derived object carved from the base's smaller blocks would spill into its neighbours: its
// extra fields, written once every object is made, must leave every object's values alone.
TEST(BlockPool, PooledClassesAllocateThroughNewAndDelete) {
  std::vector<TPooledThing*> things;
  for (int i = 0; i < 1000; ++i) things.push_back(i % 3 ? new TPooledThing : new TBiggerThing);
  for (int i = 0; i < 1000; i += 3) std::fill_n(static_cast<TBiggerThing*>(things[i])->More, 9, -1);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(things[i]->Values[0], 1);
    EXPECT_EQ(things[i]->Values[4], 5);
    if (i % 3)
      delete things[i];
    else
      delete static_cast<TBiggerThing*>(things[i]);
  }
}

}  // namespace
}  // namespace qel
