/*
 * Places each object in a locked memory object of its own, right after a header that records that
 * memory object and a tag. Allocation returns the address just past the header; release steps back
 * by the same distance to find what to unlock and dispose of. The lock taken at allocation is held
 * until release.
 */
#include "common/csclassheap.h"

#include <new>

#include "common/csmemapi.h"

namespace qx::common {
namespace {

struct Header {
    CSMemObject* pMemory;
    WORD wTag;
    BYTE spare;
};
static_assert(sizeof(Header) % kClassHeapAlign == 0);

Header* HeaderOf(void* object)
{
    return reinterpret_cast<Header*>(static_cast<BYTE*>(object) - sizeof(Header));
}

} // namespace

void* ClassHeapAllocate(size_t size, WORD tag) noexcept
{
    // Keeps size plus header within a DWORD, so the cast below loses nothing.
    if (size > 0xFFFFFFFFu - sizeof(Header))
        return nullptr;
    CSMemObject* memory = nullptr;
    BYTE* address = nullptr;
    const auto total = static_cast<DWORD>(size + sizeof(Header));
    if (CSAllocMemory(total, CSMemAlign8, &memory, nullptr) != 0 || CSLockMemory(memory, &address) != 0) {
        // A failed lock leaves a memory object to give back.
        if (memory != nullptr)
            CSDisposeMemory(memory);
        return nullptr;
    }
    auto* header = new (address) Header{memory, tag, 0};
    return header + 1;
}

void ClassHeapRelease(void* object, WORD freedTag) noexcept
{
    if (object == nullptr)
        return;
    Header* header = HeaderOf(object);
    // Written before the unlock, while the header may still be accessed.
    header->wTag = freedTag;
    CSMemObject* memory = header->pMemory;
    CSUnlockMemory(memory);
    CSDisposeMemory(memory);
}

} // namespace qx::common
