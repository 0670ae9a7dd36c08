#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <utility>
#include <vector>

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

constexpr char kV2Mount[] = "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
constexpr char kV1Mounts[] =
    "31 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw shared:5 - cgroup cgroup rw,cpu,cpuacct\n"
    "32 25 0:28 / /sys/fs/cgroup/memory rw shared:6 - cgroup cgroup rw,memory\n";

using TSystemFiles = std::vector<std::pair<const char*, const char*>>;  // under sys/fs/cgroup

// The processors ControlGroupProcessors finds in a folder laid out as the system's files:
// Groups as /proc/self/cgroup, Mounts as /proc/self/mountinfo, and Files.
int ProcessorsUnder(const char* Groups, const char* Mounts, const TSystemFiles& Files) {
  QTemporaryDir root;
  const QDir dir(root.path());
  const auto write = [&](const QString& Path, const QByteArray& Text) {
    EXPECT_TRUE(dir.mkpath(QFileInfo(dir.filePath(Path)).path()));
    QFile file(dir.filePath(Path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(Text), Text.size());
  };
  write(QStringLiteral("proc/self/cgroup"), Groups);
  write(QStringLiteral("proc/self/mountinfo"), Mounts);
  for (const auto& [path, text] : Files) write(QStringLiteral("sys/fs/cgroup/") + QString::fromUtf8(path), text);
  return ControlGroupProcessors(root.path());
}

// The quota of a service or a container is set on its own group or on a group above it, never on
// the root: the process's own group is found in /proc/self/cgroup, its hierarchy's mount in
// /proc/self/mountinfo, and the least quota from there up is taken.
TEST(Processors, FollowTheQuotaOfTheProcesssOwnControlGroupAndTheGroupsAboveIt) {
  struct Case {
    const char* Name;
    const char* Groups;  // /proc/self/cgroup
    const char* Mounts;  // /proc/self/mountinfo
    TSystemFiles Files;
    int Expected;
  };
  const Case cases[] = {
      {"a v2 service", "0::/system.slice/app.service\n", kV2Mount,
       {{"system.slice/app.service/cpu.max", "150000 100000"}, {"system.slice/cpu.max", "max 100000"}}, 2},
      {"a v2 slice above it sets less", "0::/system.slice/app.service\n", kV2Mount,
       {{"system.slice/app.service/cpu.max", "400000 100000"}, {"system.slice/cpu.max", "300000 100000"}}, 3},
      {"a container mounted at its own group",
       "0::/docker/c0ffee\n", "40 25 0:26 /docker/c0ffee /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
       {{"cpu.max", "50000 100000"}}, 1},
      {"a mount table that escapes a blank", "0::/my jobs/one\n",
       "40 25 0:26 /my\\040jobs /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n", {{"one/cpu.max", "200000 100000"}}, 2},
      {"v1", "5:memory:/user.slice\n3:cpu,cpuacct:/user.slice/job\n", kV1Mounts,
       {{"cpu,cpuacct/user.slice/job/cpu.cfs_quota_us", "250000"},
        {"cpu,cpuacct/user.slice/job/cpu.cfs_period_us", "100000"},
        {"cpu,cpuacct/user.slice/cpu.cfs_quota_us", "-1"},
        {"cpu,cpuacct/user.slice/cpu.cfs_period_us", "100000"},
        {"memory/user.slice/cpu.cfs_quota_us", "100000"},
        {"memory/user.slice/cpu.cfs_period_us", "100000"}}, 3},
      {"v1 and v2 side by side", "3:cpu,cpuacct:/batch\n0::/batch\n",
       "30 25 0:26 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
       "31 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n",
       {{"cpu,cpuacct/batch/cpu.cfs_quota_us", "700000"}, {"cpu,cpuacct/batch/cpu.cfs_period_us", "100000"},
        {"unified/batch/cpu.max", "max 100000"}}, 7},
      {"no quota anywhere", "0::/user.slice\n", kV2Mount, {{"user.slice/cpu.max", "max 100000"}}, INT_MAX},
      {"a group no mount shows", "0::/elsewhere\n",
       "40 25 0:26 /docker/c0ffee /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n", {{"cpu.max", "50000 100000"}}, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ProcessorsUnder(c.Groups, c.Mounts, c.Files), c.Expected);
  }
}

// A quota is read as whole processors, rounded up, whatever its size: one as large as the kernel
// takes (the largest 64-bit number) sets no limit, rather than overflowing into a negative count
// that left the pools one thread.
TEST(Processors, AQuotaOfAnySizeReadsAsWholeProcessors) {
  const struct {
    const char* CpuMax;
    int Expected;
  } cases[] = {
      {"9223372036854775807 200000", INT_MAX},
      {"9223372036854775807 1", INT_MAX},
      {"9223372036854775807 9223372036854775807", 1},
      {"9223372036854775806 9223372036854775807", 1},
      {"4611686018427387904 4611686018427387903", 2},
      {"214748364700000 100000", INT_MAX},
      {"200001 100000", 3},
      {"100000 100000", 1},
      {"1 1000000", 1},
      {"max 100000", INT_MAX},
      {"-1 100000", INT_MAX},
      {"100000 0", INT_MAX},
      {"99999999999999999999 100000", INT_MAX},  // no 64-bit number: no quota read
      {"", INT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.CpuMax);
    EXPECT_EQ(ProcessorsUnder("0::/app.service\n", kV2Mount, {{"app.service/cpu.max", c.CpuMax}}), c.Expected);
  }
}

}  // namespace
}  // namespace qel
