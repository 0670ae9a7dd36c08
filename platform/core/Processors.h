#pragma once
// How many processors this process may keep busy at once, for sizing its own thread pools.
#include <QString>

namespace qel {

// The processors the process may run on (its affinity mask, as `taskset` sets it), further
// bounded by the CPU quota of its control group (a container's or a service's limit, rounded
// up to whole processors). At least 1. Read afresh on every call: both may change while a
// program runs.
int UsableProcessors();

// The smallest CPU quota of the process's own control group and of the groups above it, as far
// as the mounted hierarchies show them (cgroup v2, and v1's cpu controller), in whole processors
// rounded up; INT_MAX where none sets one. The system's files are read under Root: empty for
// the system itself, a folder laid out like it (proc/self, sys/fs/cgroup) otherwise.
int ControlGroupProcessors(const QString& Root = {});

}  // namespace qel
