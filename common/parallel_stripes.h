#pragma once
// Work over a page's rows that is independent from row to row, split into contiguous stripes run
// at once on a few threads. It is meant for what costs by memory, not by arithmetic: copies and
// the first touch of fresh pages, which on a virtual machine cost the kernel and the host far
// more than the copy itself and run side by side on several processors.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/usable_processors.h"

namespace qx {

// Threads for one such job: the processors, at most four (a memory-bound copy gains little
// past that), one on a one-processor machine, which keeps the plain serial path.
inline unsigned StripeWorkers()
{
    return std::clamp(UsableProcessors(), 1u, 4u);
}

// Calls work(begin, end) over [0, count) cut into at most `workers` stripes of at least `minimum`
// items, in order of position; the first stripe runs on the calling thread. Every stripe ends
// before this returns; then the first exception a stripe threw is thrown again. A thread that
// cannot be started leaves its stripe to the calling thread.
template <class Work>
void RunInStripes(size_t count, unsigned workers, size_t minimum, const Work& work)
{
    const size_t stripes = std::clamp<size_t>(count / std::max<size_t>(minimum, 1), 1, std::max(workers, 1u));
    if (stripes == 1) {
        if (count > 0)
            work(size_t{0}, count);
        return;
    }
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto run = [&](size_t begin, size_t end) {
        try {
            work(begin, end);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    const auto bound = [&](size_t stripe) { return count * stripe / stripes; };
    std::vector<std::thread> helpers;
    helpers.reserve(stripes - 1);
    std::vector<size_t> leftOver;
    for (size_t s = 1; s < stripes; ++s) {
        try {
            helpers.emplace_back(run, bound(s), bound(s + 1));
        } catch (const std::system_error&) {
            leftOver.push_back(s);
        }
    }
    run(0, bound(1));
    for (size_t s : leftOver)
        run(bound(s), bound(s + 1));
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qx
