#include "platform/core/Processors.h"

#include <sched.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <climits>
#include <thread>

namespace qel {
namespace {

int AffinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0)
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return CPU_COUNT(&set);
}

QList<QByteArray> FileWords(const char* Path) {
  QFile file(QString::fromLatin1(Path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readLine(256).simplified().split(' ');
}

// Quota over period, rounded up; INT_MAX when there is no quota.
int QuotaProcessors(long long Quota, long long Period) {
  if (Quota <= 0 || Period <= 0) return INT_MAX;
  return static_cast<int>(std::min<long long>((Quota + Period - 1) / Period, INT_MAX));
}

// cgroup v2 writes "max 100000" or "200000 100000"; v1 has a file for each number.
int ControlGroupProcessors() {
  const QList<QByteArray> v2 = FileWords("/sys/fs/cgroup/cpu.max");
  if (v2.size() == 2) return QuotaProcessors(v2[0].toLongLong(), v2[1].toLongLong());
  const QList<QByteArray> quota = FileWords("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
  const QList<QByteArray> period = FileWords("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  if (quota.size() == 1 && period.size() == 1)
    return QuotaProcessors(quota[0].toLongLong(), period[0].toLongLong());
  return INT_MAX;
}

}  // namespace

int UsableProcessors() { return std::max(1, std::min(AffinityProcessors(), ControlGroupProcessors())); }

}  // namespace qel
