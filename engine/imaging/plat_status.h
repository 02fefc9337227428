#pragma once
// Status results of the imaging support: 0 success, negative failure.
#include <cstdint>

inline constexpr int32_t kPlatOk = 0;
inline constexpr int32_t kPlatNoMemory = -3;
inline constexpr int32_t kPlatNotFound = -1415; // resource, file position or entry point
inline constexpr int32_t kPlatDamagedGuard = -1451;

// 1 when the status is a failure.
inline int PlatFailed(int32_t status)
{
    return status < 0 ? 1 : 0;
}

inline int PlatIsTrue(uint32_t value)
{
    return value != 0 ? 1 : 0;
}
