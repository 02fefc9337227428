/*
 * Keeps each object's user bytes in a malloc block with a pointer to the object just before them,
 * and tracks the live objects in one locked set. The base class decides when storage is allocated,
 * resized or freed; the overrides here do the work and take the registry lock whenever they change
 * the storage pointer. Address lookup and the heap check take the same lock, so they see a block
 * and its back pointer in step.
 */
#include "common/csmemheap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// Live heap objects, keyed by their CSMemObject address (the value of the back pointer).
// Storage pointers change only under this lock, so a heap check may read them safely.
// Keys are stored inverted: the registry must not make an object that nobody else holds
// look reachable to a leak checker.
struct Registry {
    std::mutex mutex;
    std::unordered_set<uintptr_t> live;
};

Registry& TheRegistry()
{
    // Never destroyed: objects may still be released while the process exits.
    static Registry* registry = new Registry;
    return *registry;
}

uintptr_t Key(const CSMemObject* object)
{
    return ~reinterpret_cast<uintptr_t>(object);
}

const CSMemHeapObject* FromKey(uintptr_t key)
{
    // The downcast is valid because only the CSMemHeapObject constructor inserts keys.
    return static_cast<const CSMemHeapObject*>(reinterpret_cast<const CSMemObject*>(~key));
}

} // namespace

CSMemHeapObject::CSMemHeapObject(void* user) : CSMemObject(user)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.live.insert(Key(this));
}

// Freeing and unregistering happen under one lock, so a heap check sees the object either whole or
// not at all.
CSMemHeapObject::~CSMemHeapObject()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::free(pStorage);
    pStorage = nullptr;
    registry.live.erase(Key(this));
}

// The bytes just before the address must be readable, as they are loaded first. The loaded value
// is only compared as a key until the set confirms it; then the object's own user address must
// match too, which rejects an inner address that happens to follow a copy of the pointer.
CSMemObject* CSMemHeapObject::FromUserAddress(const BYTE* address)
{
    if (address == nullptr)
        return nullptr;
    CSMemObject* candidate = nullptr;
    std::memcpy(&candidate, address - kBackPointerBytes, sizeof(candidate));
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.live.contains(Key(candidate)))
        return nullptr;
    auto* object = static_cast<CSMemHeapObject*>(candidate);
    if (object->pStorage == nullptr || object->pStorage + object->UserOffset(object->pStorage) != address)
        return nullptr;
    return object;
}

BOOL CSMemHeapObject::AllObjectsIntact()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return std::all_of(registry.live.begin(), registry.live.end(), [](uintptr_t key) {
        const CSMemHeapObject* object = FromKey(key);
        // An object without storage has no back pointer to check and counts as intact.
        return object->pStorage == nullptr || object->BackPointerIntact();
    });
}

int32_t CSMemHeapObject::AllocateStorage(DWORD size)
{
    // The alignment must already be set, because ExtraBytes and UserOffset read it. With 8-byte
    // pointers, 16 bytes at alignment 8 take 16 + 15 = 31.
    auto* storage = static_cast<BYTE*>(std::malloc(size_t{size} + ExtraBytes()));
    if (storage == nullptr)
        return CSMEM_NO_MEMORY;
    std::lock_guard lock(TheRegistry().mutex);
    pStorage = storage;
    dwRequested = size;
    WriteBackPointer();
    return 0;
}

int32_t CSMemHeapObject::ReAllocateStorage(DWORD size)
{
    // The lock spans realloc because the old block may be freed there while pStorage still points
    // to it. On failure the old block and size remain in force.
    std::lock_guard lock(TheRegistry().mutex);
    const size_t oldOffset = UserOffset(pStorage);
    auto* storage = static_cast<BYTE*>(std::realloc(pStorage, size_t{size} + ExtraBytes()));
    if (storage == nullptr)
        return CSMEM_NO_MEMORY;
    const size_t newOffset = UserOffset(storage);
    if (newOffset != oldOffset) {
        // The aligned address moved within the block: carry the back pointer and the data along.
        const size_t kept = std::min(size, dwRequested);
        // For example, at alignment 64 a block start moving from 16 to 48 past a boundary changes
        // the offset from 48 to 16. The ranges can overlap, hence memmove.
        std::memmove(storage + newOffset - kBackPointerBytes, storage + oldOffset - kBackPointerBytes,
                     kept + kBackPointerBytes);
    }
    pStorage = storage;
    dwRequested = size;
    return 0;
}

void* CSMemHeapObject::GetStoragePointer()
{
    return pStorage == nullptr ? nullptr : pStorage + UserOffset(pStorage);
}

void CSMemHeapObject::OnUnlock() {}

int32_t CSMemHeapObject::FreeStorage()
{
    std::lock_guard lock(TheRegistry().mutex);
    std::free(pStorage);
    pStorage = nullptr;
    dwRequested = 0;
    return 0;
}

int32_t CSMemHeapObject::ValidStorage()
{
    if (pStorage == nullptr)
        return 0;
    return BackPointerIntact() ? 0 : CSMEM_STORAGE_INVALID;
}

int32_t CSMemHeapObject::GetStorageSize(DWORD* size)
{
    *size = pStorage == nullptr ? 0 : dwRequested;
    return 0;
}

size_t CSMemHeapObject::ExtraBytes() const
{
    const DWORD align = GetAlignNum();
    // Worst-case padding: alignment 64 with 8-byte pointers needs 71 extra bytes.
    return align == 0 ? kBackPointerBytes : align + kBackPointerBytes - 1;
}

size_t CSMemHeapObject::UserOffset(const BYTE* storage) const
{
    const uintptr_t align = GetAlignNum();
    if (align == 0)
        return kBackPointerBytes;
    const uintptr_t start = reinterpret_cast<uintptr_t>(storage);
    // Rounds up after leaving room for the back pointer; the mask needs a power of two. With
    // 8-byte pointers and alignment 64, start 0x1010 gives 0x1057, masked to 0x1040, so the offset
    // is 48.
    const uintptr_t user = (start + align + kBackPointerBytes - 1) & ~(align - 1);
    return user - start;
}

void CSMemHeapObject::WriteBackPointer()
{
    // Stored as the base pointer type, the same type that Key and FromUserAddress work with.
    const CSMemObject* self = this;
    std::memcpy(pStorage + UserOffset(pStorage) - kBackPointerBytes, &self, sizeof(self));
}

bool CSMemHeapObject::BackPointerIntact() const
{
    const CSMemObject* stored = nullptr;
    std::memcpy(&stored, pStorage + UserOffset(pStorage) - kBackPointerBytes, sizeof(stored));
    return stored == this;
}
