// Movable global memory blocks with a lock count.
#include "platform/win/global_memory.h"

#include "platform/win/last_error.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Reached through its handle; `locks` counts GlobalLock calls not yet matched by GlobalUnlock and
// stays within 0 to 255.
struct Block {
    std::vector<BYTE> bytes;
    UINT locks = 0;
};

struct Heap {
    std::mutex lock;
    std::map<uintptr_t, std::unique_ptr<Block>> blocks;
    // Handles are counter values, not addresses: 0x30010, then 0x30018, and so on. A freed value
    // is not handed out again.
    uintptr_t next = 0x30010;
};

Heap& TheHeap()
{
    static Heap* heap = new Heap;
    return *heap;
}

// The caller must hold the heap's lock, and use the result only while holding it, since GlobalFree
// destroys the block under that same lock.
Block* Find(HGLOBAL handle)
{
    const auto it = TheHeap().blocks.find(reinterpret_cast<uintptr_t>(handle));
    return it == TheHeap().blocks.end() ? nullptr : it->second.get();
}

} // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto block = std::make_unique<Block>();
    try {
        // A request for 0 bytes gets one, so GlobalLock has a real address to return and
        // GlobalSize reports 1.
        block->bytes.assign(bytes ? bytes : 1, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard guard(TheHeap().lock);
    const uintptr_t value = TheHeap().next;
    TheHeap().next += 8;
    TheHeap().blocks[value] = std::move(block);
    return reinterpret_cast<HGLOBAL>(value);
}

LPVOID GlobalLock(HGLOBAL handle)
{
    std::lock_guard guard(TheHeap().lock);
    Block* block = Find(handle);
    if (!block)
        return nullptr;
    // The count stops at 255 to stay in the low byte that GlobalFlags returns, clear of
    // GMEM_INVALID_HANDLE.
    if (block->locks < 0xFF)
        ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard guard(TheHeap().lock);
    Block* block = Find(handle);
    if (!block || block->locks == 0)
        return FALSE;
    // TRUE means still locked: from a count of 2, the first unlock returns TRUE and the second
    // FALSE.
    return --block->locks > 0 ? TRUE : FALSE;
}

UINT GlobalFlags(HGLOBAL handle)
{
    std::lock_guard guard(TheHeap().lock);
    const Block* block = Find(handle);
    return block ? block->locks : GMEM_INVALID_HANDLE;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    std::lock_guard guard(TheHeap().lock);
    const Block* block = Find(handle);
    return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    std::lock_guard guard(TheHeap().lock);
    return TheHeap().blocks.erase(reinterpret_cast<uintptr_t>(handle)) ? nullptr : handle;
}

} // extern "C"
