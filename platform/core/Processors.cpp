#include "platform/core/Processors.h"

#include <sched.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <climits>
#include <optional>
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

// The lines of a small system file (the kernel's files tell no size: they are read to their
// end); none when it cannot be read.
QList<QByteArray> FileLines(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().split('\n');
}

QList<QByteArray> FileWords(const QString& Path) {
  const QList<QByteArray> lines = FileLines(Path);
  return lines.isEmpty() ? QList<QByteArray>() : lines.first().simplified().split(' ');
}

// Quota over period, rounded up; INT_MAX when there is no quota. A quota may be written as
// large as the kernel takes (up to the largest 64-bit number): the rounding must not overflow.
int QuotaProcessors(long long Quota, long long Period) {
  if (Quota <= 0 || Period <= 0) return INT_MAX;
  const long long whole = Quota / Period + (Quota % Period != 0 ? 1 : 0);
  return static_cast<int>(std::min<long long>(whole, INT_MAX));
}

// One group's quota: cgroup v2 writes "max 100000" or "200000 100000" in one file; v1 has a
// file for each number, the quota -1 where there is none.
int GroupProcessors(const QString& Group, bool V2) {
  if (V2) {
    const QList<QByteArray> max = FileWords(Group + QStringLiteral("/cpu.max"));
    return max.size() == 2 ? QuotaProcessors(max[0].toLongLong(), max[1].toLongLong()) : INT_MAX;
  }
  const QList<QByteArray> quota = FileWords(Group + QStringLiteral("/cpu.cfs_quota_us"));
  const QList<QByteArray> period = FileWords(Group + QStringLiteral("/cpu.cfs_period_us"));
  if (quota.size() != 1 || period.size() != 1) return INT_MAX;
  return QuotaProcessors(quota[0].toLongLong(), period[0].toLongLong());
}

// A path as the mount table writes it, a blank, tab, line end or backslash as "\" and three
// octal digits.
QString MountPath(const QByteArray& Written) {
  QByteArray path;
  for (qsizetype at = 0; at < Written.size(); ++at) {
    bool octal = false;
    const int code = at + 3 < Written.size() && Written[at] == '\\' ? Written.mid(at + 1, 3).toInt(&octal, 8) : 0;
    path.append(octal ? static_cast<char>(code) : Written[at]);
    if (octal) at += 3;
  }
  return QString::fromUtf8(path);
}

// Where the hierarchy is mounted (cgroup2, or v1 with the cpu controller) and the group it
// shows there, among the lines of the mount table: the one that shows Group or a group above.
// "id parent device root mount-point options [optional fields] - type source super-options".
struct THierarchyMount {
  QString Point, Root;
};
std::optional<THierarchyMount> HierarchyMount(const QList<QByteArray>& Mounts, bool V2, const QString& Group) {
  for (const QByteArray& line : Mounts) {
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype dash = fields.indexOf("-");
    if (dash < 5 || dash + 3 >= fields.size()) continue;
    const bool kind = V2 ? fields[dash + 1] == "cgroup2"
                         : fields[dash + 1] == "cgroup" && fields[dash + 3].split(',').contains("cpu");
    if (!kind) continue;
    const QString root = MountPath(fields[3]);
    if (root == u'/' || Group == root || Group.startsWith(root + u'/')) return THierarchyMount{MountPath(fields[4]), root};
  }
  return std::nullopt;
}

// The least quota of Group and of the groups above it that its hierarchy's mount shows.
int HierarchyProcessors(const QString& Root, const QList<QByteArray>& Mounts, bool V2, const QString& Group) {
  const std::optional<THierarchyMount> mount = HierarchyMount(Mounts, V2, Group);
  if (!mount) return INT_MAX;
  QString below = mount->Root == u'/' ? Group : Group.mid(mount->Root.size());
  int least = INT_MAX;
  for (;;) {
    least = std::min(least, GroupProcessors(Root + mount->Point + below, V2));
    if (below.isEmpty() || below == u'/') return least;
    below.truncate(below.lastIndexOf(u'/'));
  }
}

}  // namespace

// The process's groups are listed one hierarchy a line: "0::/path" for cgroup v2,
// "4:cpu,cpuacct:/path" for a v1 hierarchy and its controllers. A container without a namespace
// of its own, and a service, sit below the root, whose own files set no quota.
int ControlGroupProcessors(const QString& Root) {
  const QList<QByteArray> mounts = FileLines(Root + QStringLiteral("/proc/self/mountinfo"));
  int least = INT_MAX;
  for (const QByteArray& line : FileLines(Root + QStringLiteral("/proc/self/cgroup"))) {
    const qsizetype first = line.indexOf(':');
    const qsizetype second = line.indexOf(':', first + 1);
    if (first < 0 || second < 0) continue;
    const QByteArray controllers = line.mid(first + 1, second - first - 1);
    const bool v2 = line.first(first) == "0" && controllers.isEmpty();
    if (!v2 && !controllers.split(',').contains("cpu")) continue;
    least = std::min(least, HierarchyProcessors(Root, mounts, v2, QString::fromUtf8(line.mid(second + 1))));
  }
  return least;
}

int UsableProcessors() { return std::max(1, std::min(AffinityProcessors(), ControlGroupProcessors())); }

}  // namespace qel
