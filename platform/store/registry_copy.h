#pragma once
// Handing names and value bytes back in the caller's buffers, the registry's way.
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/system_time.h"
#include "platform/win/types.h"

namespace qx::store {

// lpData may be null to ask for the size; a buffer too small gives ERROR_MORE_DATA and the size.
inline LONG CopyValueData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size)
{
    if (!size)
        return ERROR_SUCCESS;
    DWORD capacity = *size;
    *size = static_cast<DWORD>(data.size());
    if (!buffer)
        return ERROR_SUCCESS;
    if (capacity < data.size())
        return ERROR_MORE_DATA;
    if (!data.empty())
        std::memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

// *length: the buffer's characters on entry, the name's (without its zero) on success.
inline LONG CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD length)
{
    if (name.size() + 1 > *length)
        return ERROR_MORE_DATA;
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Seconds since 1970 as a FILETIME (100 ns units since 1601).
inline void StoreFileTime(FILETIME* out, int64_t seconds)
{
    if (!out)
        return;
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
    uint64_t ticks = (static_cast<uint64_t>(seconds) + kSecondsFrom1601To1970) * 10000000ULL;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

} // namespace qx::store
