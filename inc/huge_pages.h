#pragma once
// Blocks of many megabytes (a page's image, its enhanced copy) asked to be backed by huge
// pages where the system offers them. On virtual machines every first touch of a fresh 4 KB
// page can cost tens of microseconds, more than the work done on it; a 2 MB page costs one
// fault for 512 of them. The advice changes no byte, and a refused advice changes nothing.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace qx {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Advises the whole pages of [block, block + bytes) when the block spans at least a huge page.
inline void AdviseHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (block == nullptr || bytes < kHugePageBytes)
        return;
    constexpr uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// A standard allocator whose large blocks get the advice before anything touches them.
template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* block = ::operator new(count * sizeof(T));
        AdviseHugePages(block, count * sizeof(T));
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { ::operator delete(block); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

// The same blocks, but a vector's new elements are left uninitialised: a page-sized pixel
// buffer about to be written whole is not cleared first (it would be written twice).
template <class T>
struct ForOverwriteAllocator : HugePageAllocator<T> {
    template <class U>
    struct rebind {
        using other = ForOverwriteAllocator<U>;
    };
    ForOverwriteAllocator() = default;
    template <class U>
    ForOverwriteAllocator(const ForOverwriteAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

} // namespace qx
