#include "halftone/il_workers.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Rows come every few tens of microseconds: a short spin catches the next one without a
// sleep and a wake-up per row; a stalled host lets the threads sleep.
constexpr int kSpins = 4000;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until `value` leaves `seen`; returns the new value.
template <class T>
T AwaitChange(const std::atomic<T>& value, T seen)
{
    for (int i = 0; i < kSpins; ++i) {
        const T now = value.load(std::memory_order_acquire);
        if (now != seen)
            return now;
        Pause();
    }
    T now = value.load(std::memory_order_acquire);
    while (now == seen) {
        value.wait(seen, std::memory_order_acquire);
        now = value.load(std::memory_order_acquire);
    }
    return now;
}

} // namespace

// One thread unless asked for more: on a busy or virtual machine waking threads for every
// row costs more than the rows take (measured), so the pool is the host's choice, up to one
// thread per plane group and processor.
int ILWorkers::ThreadsWanted()
{
    const char* text = std::getenv("QX_HALFTONE_THREADS");
    if (text == nullptr)
        return 1;
    char* end = nullptr;
    const long wanted = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || wanted < 1)
        return 1;
    // More threads than processors would spin against each other.
    const long processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min({wanted, long{kILPlaneGroups}, processors}));
}

ILWorkers* ILWorkers::Create(int threads) noexcept
{
    if (threads <= 1)
        return nullptr;
    try {
        return new ILWorkers(threads);
    } catch (...) {
        return nullptr; // no memory or no threads: the job halftones on its own thread
    }
}

ILWorkers::ILWorkers(int threads)
{
    threads_.reserve(static_cast<size_t>(threads - 1));
    try {
        for (int i = 1; i < threads; ++i)
            threads_.emplace_back([this, i] { Loop(i); });
    } catch (...) {
        stopping_.store(true, std::memory_order_release);
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        throw;
    }
}

ILWorkers::~ILWorkers()
{
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ILWorkers::Run(int count, Task task, void* context)
{
    task_ = task;
    context_ = context;
    count_ = count;
    pending_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    if (count > 0)
        task(context, 0);
    int left = pending_.load(std::memory_order_acquire);
    while (left != 0)
        left = AwaitChange(pending_, left);
}

void ILWorkers::Loop(int index)
{
    uint32_t seen = 0;
    for (;;) {
        seen = AwaitChange(generation_, seen);
        if (stopping_.load(std::memory_order_acquire))
            return;
        if (index < count_)
            task_(context_, index);
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pending_.notify_one();
    }
}

ILWorkers* ILWorkersFor(ILWorld& world)
{
    if (!world.workersChosen) {
        world.workersChosen = 1;
        world.workers = ILWorkers::Create(ILWorkers::ThreadsWanted());
    }
    return world.workers;
}
