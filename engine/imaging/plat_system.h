#pragma once
// Processor and system tests of the imaging code.
#include <cstdint>

enum PlatOSPlatform : uint32_t {
    kPlatWin32s = 0,
    kPlatWindows9x = 1,
    kPlatWindowsNT = 2,
    kPlatOtherSystem = 4,
};

// Processor classes: 2 a 386, 3 a 486, 4 a later x86, 5 one with MMX, 7 not an x86.
inline constexpr uint32_t kProcessorClassMMX = 5;
inline constexpr uint32_t kProcessorClassNotX86 = 7;

uint32_t GetOSPlatform();
uint32_t GetProcessorClass();
int IsFPUPresent();
int IsSSEAvailable();
