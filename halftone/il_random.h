#pragma once
// The process-wide random generator of the diffusion methods, shared by every world.
#include <cstdint>

void ILSeedRandom(uint32_t seed);
// seed = seed * 214013 + 2531011; returns (seed >> 16) & 0x7FFF.
uint32_t ILRandom();
