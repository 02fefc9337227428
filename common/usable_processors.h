#pragma once
// The processors this process may run on: its affinity mask where the system gives one (a job
// pinned to two processors of a large machine gets two), else every processor. Thread counts
// follow it, so that work is never spread over more threads than can run at once.
#include <sched.h>

#include <algorithm>
#include <thread>

namespace qx {

inline unsigned UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace qx
