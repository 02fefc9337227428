#pragma once
// Row counters the halftoning threads wait on. Rows come every few tens of microseconds: a
// short spin catches the next one without a sleep and a wake-up per row; a stalled host
// lets the threads sleep, and a publisher wakes them only when one sleeps.
#include <atomic>
#include <cstdint>

struct alignas(64) ILCounter {
    std::atomic<uint64_t> value{0};
};

// The sleepers of a set of counters.
class ILWaiters {
public:
    // Waits until the counter leaves `seen`; returns its new value.
    uint64_t Await(const ILCounter& counter, uint64_t seen);
    void Publish(ILCounter& counter, uint64_t value);

private:
    std::atomic<int> sleepers_{0};
};
