#pragma once
// The value the store's process tests rewrite and check: a counter, then its low byte
// repeated, so that any mix of two writes shows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/types.h"

namespace qx::store::test {

inline constexpr const char16_t* kKeyPath = u"Software\\ProcessTest";
inline constexpr size_t kBlobSize = 256 * 1024;

inline void FillBlob(std::vector<BYTE>& blob, DWORD counter)
{
    std::fill(blob.begin(), blob.end(), static_cast<BYTE>(counter));
    std::memcpy(blob.data(), &counter, sizeof(counter));
}

inline DWORD BlobCounter(const std::vector<BYTE>& blob)
{
    DWORD counter = 0;
    std::memcpy(&counter, blob.data(), std::min(blob.size(), sizeof(counter)));
    return counter;
}

inline bool BlobIsWhole(const std::vector<BYTE>& blob)
{
    if (blob.size() != kBlobSize)
        return false;
    BYTE fill = static_cast<BYTE>(BlobCounter(blob));
    return std::all_of(blob.begin() + sizeof(DWORD), blob.end(), [fill](BYTE b) { return b == fill; });
}

} // namespace qx::store::test
