#include "halftone/il_wait.h"

#include "common/usable_processors.h"

namespace {

// About the time a row takes: long enough to catch the next one on a processor of its own,
// short enough that a waiter on a busy machine gives its processor back soon. With one
// processor the row cannot come while this thread spins.
constexpr int kSpins = 300;

int SpinsBeforeSleeping()
{
    static const int spins = qx::UsableProcessors() > 1 ? kSpins : 0;
    return spins;
}

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

uint64_t ILCounter::Await(uint64_t seen)
{
    for (int i = 0, spins = SpinsBeforeSleeping(); i < spins; ++i) {
        const uint64_t now = value.load(std::memory_order_acquire);
        if (now != seen)
            return now;
        Pause();
    }
    uint64_t now = value.load(std::memory_order_acquire);
    while (now == seen) {
        // Counted before the last look, so a publisher that moves the value after it sees
        // the sleeper and wakes it.
        sleepers.fetch_add(1, std::memory_order_seq_cst);
        now = value.load(std::memory_order_seq_cst);
        if (now == seen)
            value.wait(seen, std::memory_order_seq_cst);
        sleepers.fetch_sub(1, std::memory_order_seq_cst);
        now = value.load(std::memory_order_acquire);
    }
    return now;
}

void ILCounter::Publish(uint64_t next, bool wake)
{
    value.store(next, std::memory_order_seq_cst);
    if (wake)
        Wake();
}

void ILCounter::Wake()
{
    if (sleepers.load(std::memory_order_seq_cst) != 0)
        value.notify_all();
}
