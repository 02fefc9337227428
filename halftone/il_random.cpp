#include "halftone/il_random.h"

#include <atomic>

namespace {

std::atomic<uint32_t> seed{1};

} // namespace

void ILSeedRandom(uint32_t value)
{
    seed.exchange(value);
}

uint32_t ILRandom()
{
    const uint32_t next = seed.load() * 214013u + 2531011u;
    seed.exchange(next);
    return (next >> 16) & 0x7FFF;
}
