#pragma once
// Class-level new and delete of the memory classes: each object lives in a locked memory
// object behind a small header naming that memory object and a tag that tells a live
// object (block or collection) from a deleted one.
#include <cstddef>

#include "platform/win/types.h"

namespace qx::common {

inline constexpr WORD kBlockTag = 0xABEE;
inline constexpr WORD kBlockFreedTag = 0xFBEE;
inline constexpr WORD kCollectionTag = 0xACEE;
inline constexpr WORD kCollectionFreedTag = 0xFCEE;

// Objects placed here may need at most this alignment.
inline constexpr size_t kClassHeapAlign = 8;

// Storage for an object of `size` bytes, or null.
void* ClassHeapAllocate(size_t size, WORD tag) noexcept;
void ClassHeapRelease(void* object, WORD freedTag) noexcept;

} // namespace qx::common
