#pragma once
// Status codes of the render buffer, the list store and the render engine, and the one way
// they reach the job: the device context keeps the first failure.
#include "inc/device_context.h"

namespace qx::render {

inline constexpr int32_t kRBFault = -16;
inline constexpr int32_t kRBCancelled = -6;
inline constexpr int32_t kRBLockFailed = -13;
inline constexpr int32_t kRBBadTarget = -1610;
inline constexpr int32_t kRBBadMode = -1611;
inline constexpr int32_t kRBNoMemory = -1612;
inline constexpr int32_t kRBWriteFailed = -1613;
inline constexpr int32_t kRBBadSelector = -1614;
inline constexpr int32_t kRBBadPage = -1616;
inline constexpr int32_t kRLBadBand = -1617;
inline constexpr int32_t kRLBadGeometry = -1618;
inline constexpr int32_t kRLDuplicateId = -1619;
inline constexpr int32_t kRLFailed = -1620;
inline constexpr int32_t kRLTooLong = -1621;
inline constexpr int32_t kREBadOp = -1622;
inline constexpr int32_t kRENoRenderer = -1623;

// Records `code` unless the job already holds a failure; later codes never replace or mix
// with the first.
inline void RBSetError(DeviceContext* dc, int32_t code)
{
    if (dc != nullptr && code < 0 && dc->lLastError >= 0)
        dc->lLastError = code;
}

inline bool RBFailed(const DeviceContext* dc)
{
    return dc == nullptr || dc->lLastError < 0;
}

} // namespace qx::render
