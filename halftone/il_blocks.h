#pragma once
// The blocks a configuration holds: guarded buffers and loaded tables. They stay movable
// between bands and are locked into the band block only while a band or a white-space
// skip runs.
#include <cstdint>

#include "halftone/il_world.h"

// A zeroed guarded buffer of `bytes` for the block.
int32_t ILAllocBuffer(ILWorld& world, ILBlockId id, uint32_t bytes);
// Loads table `resource` for the block (shared with a block that already holds it);
// -1415 when it is missing or shorter than `minBytes`.
int32_t ILLoadTable(ILWorld& world, ILBlockId id, uint16_t resource, uint32_t minBytes);
// Frees every block (a shared one once) and returns the OR of the codes.
int32_t ILReleaseBlocks(ILWorld& world);

int32_t HTLockBand(ILWorld& world);
int32_t HTUnlockBand(ILWorld& world);
// Locks only the error and distance rows (white-space skip).
int32_t ILLockErrorRows(ILWorld& world);

// A table loaded and locked for the length of one step of the configuration.
class ScopedTable {
public:
    ScopedTable() = default;
    ~ScopedTable();
    ScopedTable(const ScopedTable&) = delete;
    ScopedTable& operator=(const ScopedTable&) = delete;

    // -1415 when the table is missing or shorter than `minBytes`.
    int32_t Load(uint16_t resource, uint32_t minBytes);
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    HGLOBAL handle_ = nullptr;
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

// The size of a table without keeping it; -1415 when it is missing.
int32_t ILTableSize(uint16_t resource, uint32_t* size);
