#include <gtest/gtest.h>

#include "platform/core/Processors.h"
#include "platform/testing/ProcessorsLimit.h"

namespace qel {
namespace {

// Thread pools are sized by the processors the process may run on, not by the machine's.
TEST(Processors, FollowTheAffinityOfTheProcess) {
  const int all = UsableProcessors();
  ASSERT_GE(all, 1);
  for (const int limit : {1, 2}) {
    const testing::ProcessorsLimit fewer(limit);
    EXPECT_EQ(UsableProcessors(), std::min(limit, all)) << limit;
  }
  EXPECT_EQ(UsableProcessors(), all);
}

}  // namespace
}  // namespace qel
