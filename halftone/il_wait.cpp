#include "halftone/il_wait.h"

namespace {

constexpr int kSpins = 4000;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

uint64_t ILWaiters::Await(const ILCounter& counter, uint64_t seen)
{
    for (int i = 0; i < kSpins; ++i) {
        const uint64_t now = counter.value.load(std::memory_order_acquire);
        if (now != seen)
            return now;
        Pause();
    }
    uint64_t now = counter.value.load(std::memory_order_acquire);
    while (now == seen) {
        // Counted before the last look, so a publisher that moves the counter after it
        // sees the sleeper and wakes it.
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        now = counter.value.load(std::memory_order_seq_cst);
        if (now == seen)
            counter.value.wait(seen, std::memory_order_seq_cst);
        sleepers_.fetch_sub(1, std::memory_order_seq_cst);
        now = counter.value.load(std::memory_order_acquire);
    }
    return now;
}

void ILWaiters::Publish(ILCounter& counter, uint64_t value)
{
    counter.value.store(value, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0)
        counter.value.notify_all();
}
