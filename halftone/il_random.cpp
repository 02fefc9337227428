#include "halftone/il_random.h"

#include <atomic>

namespace {

std::atomic<uint32_t> seed{1};

} // namespace

void ILSeedRandom(uint32_t value)
{
    seed.exchange(value);
}

// One atomic step: two threads never draw the same value or lose a step.
uint32_t ILRandom()
{
    uint32_t current = seed.load();
    uint32_t next = 0;
    do
        next = current * 214013u + 2531011u;
    while (!seed.compare_exchange_weak(current, next));
    return (next >> 16) & 0x7FFF;
}
