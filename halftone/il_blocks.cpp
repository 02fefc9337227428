/*
 * Owns the memory behind a configuration: zeroed buffers and read-only tables, each described by a
 * block in the world. Loading or allocating fills in a block, locking puts its address in the
 * band's pointer array, and unlocking clears that address again. A resource id of zero marks a
 * buffer and any other id a table, which decides the calls that lock, unlock and free it. A table
 * used by several blocks has one handle, and only the block that loaded it frees it.
 */
#include "halftone/il_blocks.h"

#include "engine/imaging/plat_memory.h"
#include "engine/imaging/plat_resources.h"
#include "engine/imaging/plat_status.h"

#include <cstring>

namespace {

const ILBlock* FindLoaded(const ILWorld& world, uint16_t resource)
{
    for (const ILBlock& block : world.perConfig.blocks) {
        if (block.handle != nullptr && block.resourceId == resource)
            return &block;
    }
    return nullptr;
}

int32_t LockBlock(ILWorld& world, int id)
{
    const ILBlock& block = world.perConfig.blocks[id];
    world.band.locked[id] = nullptr;
    // An empty block is not an error; its pointer just stays null.
    if (block.handle == nullptr)
        return kPlatOk;
    if (block.resourceId != 0) {
        const void* data = nullptr;
        const int32_t status = PlatLockResource(block.handle, &data);
        // The pointer array is shared with writable buffers, hence the cast; table bytes are only
        // to be read.
        world.band.locked[id] = const_cast<void*>(data);
        return status;
    }
    return PlatLockGuarded(block.handle, &world.band.locked[id]);
}

void UnlockBlock(ILWorld& world, int id)
{
    const ILBlock& block = world.perConfig.blocks[id];
    if (block.handle != nullptr && block.resourceId == 0)
        PlatUnlock(block.handle);
    else if (block.handle != nullptr)
        PlatUnlockResource(block.handle);
    world.band.locked[id] = nullptr;
}

// Relies on the block ids of the error rows and distance rows being consecutive, with the distance
// rows last.
bool IsErrorRow(int id)
{
    return id >= kBlockErrorRow0 && id < kBlockDistanceRow0 + kMaxPlanes;
}

} // namespace

// The block is written only once the buffer is allocated and zeroed, so a failure leaves it as it
// was. A block that still owns memory must be released first, because its handle is overwritten.
int32_t ILAllocBuffer(ILWorld& world, ILBlockId id, uint32_t bytes)
{
    ILBlock& block = world.perConfig.blocks[id];
    HGLOBAL handle = nullptr;
    int32_t status = PlatAllocGuarded(bytes, &handle);
    if (status < 0)
        return status;
    void* pointer = nullptr;
    status = PlatLockGuarded(handle, &pointer);
    if (status < 0) {
        PlatFree(handle);
        return status;
    }
    PlatZeroMemory(pointer, bytes);
    PlatUnlock(handle);
    block = {handle, bytes, 0, 0};
    return kPlatOk;
}

int32_t ILLoadTable(ILWorld& world, ILBlockId id, uint16_t resource, uint32_t minBytes)
{
    ILBlock& block = world.perConfig.blocks[id];
    if (const ILBlock* loaded = FindLoaded(world, resource)) {
        // The last field marks the block as shared, so that release skips it.
        block = {loaded->handle, loaded->size, resource, 1};
        return loaded->size >= minBytes ? kPlatOk : kPlatNotFound;
    }
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    const int32_t status = PlatLoadResource(resource, &handle, &size);
    if (status < 0)
        return status;
    // Recorded before the size is checked, so a table that is too short is still freed with the
    // other blocks.
    block = {handle, size, resource, 0};
    return size >= minBytes ? kPlatOk : kPlatNotFound;
}

int32_t ILReleaseBlocks(ILWorld& world)
{
    int32_t result = kPlatOk;
    for (ILBlock& block : world.perConfig.blocks) {
        if (block.handle != nullptr && !block.shared)
            result |= block.resourceId != 0 ? PlatFreeResource(block.handle) : PlatFree(block.handle);
        block = {};
    }
    return result;
}

int32_t HTLockBand(ILWorld& world)
{
    for (int id = 0; id < kBlockCount; ++id) {
        if (const int32_t status = LockBlock(world, id); status < 0)
            return status;
    }
    return kPlatOk;
}

int32_t HTUnlockBand(ILWorld& world)
{
    for (int id = 0; id < kBlockCount; ++id)
        UnlockBlock(world, id);
    return kPlatOk;
}

// Stops at the first failure and leaves the earlier rows locked; the caller must unlock even then.
int32_t ILLockErrorRows(ILWorld& world)
{
    for (int id = kBlockErrorRow0; IsErrorRow(id); ++id) {
        if (const int32_t status = LockBlock(world, id); status < 0)
            return status;
    }
    return kPlatOk;
}

ScopedTable::~ScopedTable()
{
    if (handle_ != nullptr)
        PlatFreeResource(handle_);
}

// Use an object for one load only, since the handle is overwritten. If locking fails, the handle
// stays for the destructor to free.
int32_t ScopedTable::Load(uint16_t resource, uint32_t minBytes)
{
    DWORD size = 0;
    int32_t status = PlatLoadResource(resource, &handle_, &size);
    const void* data = nullptr;
    if (status >= 0)
        status = PlatLockResource(handle_, &data);
    if (status < 0)
        return status;
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;
    return size >= minBytes ? kPlatOk : kPlatNotFound;
}

int32_t ILTableSize(uint16_t resource, uint32_t* size)
{
    // With a minimum of 0 no length is too short; on failure the size given back is 0.
    ScopedTable table;
    const int32_t status = table.Load(resource, 0);
    *size = table.size();
    return status;
}
