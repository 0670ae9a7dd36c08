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

// The quota of a service or a container is set on its own group or on a group above it, never on
// the root: the process's own group is found in /proc/self/cgroup, its hierarchy's mount in
// /proc/self/mountinfo, and the least quota from there up is taken.
TEST(Processors, FollowTheQuotaOfTheProcesssOwnControlGroupAndTheGroupsAboveIt) {
  struct Case {
    const char* Name;
    const char* Groups;  // /proc/self/cgroup
    const char* Mounts;  // /proc/self/mountinfo
    std::vector<std::pair<const char*, const char*>> Files;  // under sys/fs/cgroup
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
    QTemporaryDir root;
    const QDir dir(root.path());
    const auto write = [&](const QString& Path, const QByteArray& Text) {
      ASSERT_TRUE(dir.mkpath(QFileInfo(dir.filePath(Path)).path()));
      QFile file(dir.filePath(Path));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(Text), Text.size());
    };
    write(QStringLiteral("proc/self/cgroup"), c.Groups);
    write(QStringLiteral("proc/self/mountinfo"), c.Mounts);
    for (const auto& [path, text] : c.Files) write(QStringLiteral("sys/fs/cgroup/") + QString::fromUtf8(path), text);
    EXPECT_EQ(ControlGroupProcessors(root.path()), c.Expected);
  }
}

}  // namespace
}  // namespace qel
