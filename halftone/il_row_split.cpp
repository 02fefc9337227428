/*
 * Splits a task between the caller and one long-lived partner thread. Run posts a part number and
 * does part 0 itself; then whichever side first moves claimed_ on to that number does part 1.
 * Calls to Run must not overlap, as they share task_ and context_.
 */
#include "halftone/il_row_split.h"

#include <memory>
#include <new>

ILRowSplit* ILRowSplit::Create(int32_t minimumPixels) noexcept
{
    std::unique_ptr<ILRowSplit> split(new (std::nothrow) ILRowSplit(minimumPixels));
    if (split == nullptr)
        return nullptr;
    try {
        split->thread_ = std::thread([s = split.get()] { s->Loop(); });
    } catch (...) {
        return nullptr;
    }
    return split.release();
}

ILRowSplit::~ILRowSplit()
{
    // There is no thread to stop when Create could not start one and its unique_ptr deletes the
    // object.
    if (!thread_.joinable())
        return;
    posted_.Publish(posted_.value.load(std::memory_order_relaxed) | ILCounter::kStop);
    posted_.value.notify_all();
    thread_.join();
}

void ILRowSplit::Run(Task task, void* context)
{
    task_ = task;
    context_ = context;
    const uint64_t part = posted_.value.load(std::memory_order_relaxed) + 1;
    posted_.Publish(part);
    task(context, 0);
    uint64_t unclaimed = part - 1;
    // For part 3, claimed_ goes from 2 to 3 once; the side whose exchange fails leaves the task
    // alone.
    if (claimed_.value.compare_exchange_strong(unclaimed, part, std::memory_order_acq_rel)) {
        task(context, 1);
        return;
    }
    uint64_t done = done_.value.load(std::memory_order_acquire);
    while (done < part)
        done = done_.Await(done);
}

void ILRowSplit::Loop()
{
    uint64_t seen = 0;
    for (;;) {
        seen = posted_.Await(seen);
        if (seen & ILCounter::kStop)
            return;
        // A part posted while this thread slept may have been done by the caller already.
        uint64_t unclaimed = seen - 1;
        if (!claimed_.value.compare_exchange_strong(unclaimed, seen, std::memory_order_acq_rel))
            continue;
        task_(context_, 1);
        done_.Publish(seen);
    }
}
