#pragma once
// Row counters the halftoning threads wait on. Rows come every few tens of microseconds: a
// short spin catches the next one without a sleep and a wake-up per row; a stalled host
// lets the threads sleep, and a publisher wakes them only when one sleeps. A publisher may
// also move a counter on without waking its sleepers, to wake them once for a batch of
// rows: it must wake them before it waits itself, so that no two threads sleep on each
// other.
#include <atomic>
#include <cstdint>

struct alignas(64) ILCounter {
    // Set in the value when the publisher shuts down.
    static constexpr uint64_t kStop = uint64_t{1} << 63;

    std::atomic<uint64_t> value{0};
    std::atomic<int> sleepers{0};

    // Waits until the value leaves `seen`; returns the new value.
    uint64_t Await(uint64_t seen);
    // `wake`: wake the sleepers now, else they see the value at the next wake.
    void Publish(uint64_t next, bool wake = true);
    void Wake();
};
