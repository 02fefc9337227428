#pragma once
// Why the graphics back end refused a write, carried to the application as the last error:
// the application-defined bit with the back end's negative status in the low 16 bits, so
// that whoever drives the driver can tell a page too large for its paper from a full disk.
#include <cstdint>
#include <optional>

#include "platform/win/types.h"

inline constexpr DWORD kBackEndFailureBit = 0x20000000;

constexpr DWORD BackEndFailureCode(int32_t status)
{
    return kBackEndFailureBit | (static_cast<DWORD>(-static_cast<int64_t>(status)) & 0xFFFFu);
}

// The back end's status of a last error made by BackEndFailureCode; nothing for any other.
constexpr std::optional<int32_t> BackEndStatusOf(DWORD lastError)
{
    if ((lastError & 0xFFFF0000u) != kBackEndFailureBit || (lastError & 0xFFFFu) == 0)
        return std::nullopt;
    return -static_cast<int32_t>(lastError & 0xFFFFu);
}

static_assert(BackEndStatusOf(BackEndFailureCode(-4)) == -4);
static_assert(BackEndStatusOf(BackEndFailureCode(-2307)) == -2307);
static_assert(!BackEndStatusOf(29));
