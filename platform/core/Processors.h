#pragma once
// How many processors this process may keep busy at once, for sizing its own thread pools.

namespace qel {

// The processors the process may run on (its affinity mask, as `taskset` sets it), further
// bounded by the CPU quota of its control group (a container's or a service's limit, rounded
// up to whole processors). At least 1. Read afresh on every call: both may change while a
// program runs.
int UsableProcessors();

}  // namespace qel
