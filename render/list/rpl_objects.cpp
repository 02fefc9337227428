// Objects for the band player: locked by id, loaded from file when swapped out, checked to
// hold what their headers promise, and dropped or swapped out once their uses are spent.
#include <cstring>

#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

using namespace qx::render;

namespace {

// A bitmap or image record must hold its palette and pixels; the player reads them blindly.
bool HoldsItsPixels(const BYTE* record, DWORD length)
{
    RPLRecordHeader header;
    std::memcpy(&header, record, sizeof header);
    if (header.wType == kRPLBitmap || header.wType == kRPLPattern) {
        if (length < sizeof(RPLBitmapHeader))
            return false;
        RPLBitmapHeader bitmap;
        std::memcpy(&bitmap, record, sizeof bitmap);
        // Multiplied in 64 bits, so that large header values do not wrap to a small size that
        // passes the length test.
        const uint64_t pixels = uint64_t{bitmap.wWidthBytes} * bitmap.bPlanes * bitmap.wHeight;
        return RPLBitmapPixelOffset(bitmap.wPaletteEntries) + pixels <= length;
    }
    if (header.wType == kRPLImage) {
        if (length < sizeof(RPLImageHeader))
            return false;
        RPLImageHeader image;
        std::memcpy(&image, record, sizeof image);
        const uint64_t pixels = image.bCompression == 19 ? 0 : uint64_t{image.wRowBytes} * image.wRows;
        return RPLImagePixelOffset(image.wPaletteEntries) + pixels <= length;
    }
    return true;
}

} // namespace

// Makes the record resident, reading it back if it was swapped out. The address is set only after
// the read succeeds, so a non-null address means the bytes are there.
bool qx::render::RLLoadEntry(RenderPrimitiveList* list, RPLEntry& entry)
{
    if (entry.address != nullptr)
        return true;
    // A zero swapPosition means the record was not written to the file, so there is nothing to
    // read back.
    if (entry.swapPosition == 0 || entry.length < sizeof(RPLRecordHeader) || entry.length > kRPLMaxRecord)
        return false;
    void* address = nullptr;
    if (RBAllocate(list->dc, &entry.block, &address, kMemRecords, entry.length) < 0)
        return false;
    if (RBSwapIn(list->dc, address, ~entry.swapPosition, static_cast<WORD>(entry.length)) == 0) {
        RBFree(list->dc, &entry.block, kMemRecords);
        return false;
    }
    entry.address = static_cast<BYTE*>(address);
    return true;
}

// Frees the memory but leaves swapPosition and length alone: a record written out earlier can be
// loaded again, while one that was not is lost.
void qx::render::RLDropEntry(RenderPrimitiveList* list, RPLEntry& entry)
{
    RBFree(list->dc, &entry.block, kMemRecords);
    entry.block = nullptr;
    entry.address = nullptr;
}

// Returns the bytes freed, which RLMakeRoom adds up, or 0 if nothing was in memory or the write
// failed; a failed write leaves the record in place. The lock flag is not looked at here, so
// callers must check it first.
DWORD qx::render::RLSwapOutEntry(RenderPrimitiveList* list, RPLEntry& entry)
{
    if (entry.address == nullptr)
        return 0;
    // Only the first swap-out writes; later ones reuse the stored position and just free the
    // memory.
    if (entry.swapPosition == 0) {
        const LONG position = RBSwapOut(list->dc, entry.address, static_cast<WORD>(entry.length));
        if (position < 0)
            return 0;
        // Stored complemented so that file position 0 becomes 0xFFFFFFFF and stays distinct from
        // the 0 that means not written.
        entry.swapPosition = ~static_cast<DWORD>(position);
    }
    RLDropEntry(list, entry);
    return entry.length;
}

// Returns null if the record cannot be found, loaded or verified. The lock is a single flag, not a
// count, so one unlock ends it however many locks came before.
BYTE* RLLockObject(RenderPrimitiveList* list, DWORD id)
{
    RPLEntry* entry = list != nullptr ? RLFindEntry(list, id, false) : nullptr;
    if (entry == nullptr || !(entry->flags & kRPLEntryPresent) || !RLLoadEntry(list, *entry))
        return nullptr;
    RPLRecordHeader header;
    std::memcpy(&header, entry->address, sizeof header);
    // The stored header must agree with the entry; a record read back from a file is
    // trusted no further than that.
    if (header.dwId != id || header.dwLength != entry->length || !HoldsItsPixels(entry->address, entry->length))
        return nullptr;
    // Keeps RLMakeRoom's sweeps from swapping the record out while the caller holds its address.
    entry->flags |= kRPLEntryLocked;
    return entry->address;
}

void RLUnlockObject(RenderPrimitiveList* list, DWORD id)
{
    RPLEntry* entry = list != nullptr ? RLFindEntry(list, id, false) : nullptr;
    if (entry == nullptr || !(entry->flags & kRPLEntryPresent))
        return;
    entry->flags &= static_cast<WORD>(~kRPLEntryLocked);
    if (entry->address == nullptr)
        return;
    RPLRecordHeader header;
    std::memcpy(&header, entry->address, sizeof header);
    if (header.wType != kRPLBitmap && header.wType != kRPLImage)
        return;
    // For bitmaps and images wBand serves as the count of uses left: a record holding 3 goes to 2,
    // 1, then 0 over three unlocks. A count already at 0 stays there and is treated as spent.
    const WORD uses = header.wBand > 0 ? static_cast<WORD>(header.wBand - 1) : 0;
    std::memcpy(entry->address + offsetof(RPLRecordHeader, wBand), &uses, sizeof uses);
    if (uses > 0)
        return;
    // The count returns to one before the swap, so a copy written now carries it; if the write
    // fails, the record stays in memory and the next unlock tries again.
    if (list->listFlags & kRPLFlagKeepObjects) {
        const WORD one = 1;
        std::memcpy(entry->address + offsetof(RPLRecordHeader, wBand), &one, sizeof one);
        RLSwapOutEntry(list, *entry);
    } else {
        RLDropEntry(list, *entry);
    }
}

// Unlocks the current band. With kRPLFlagKeepObjects set it stays in memory, open to RLMakeRoom's
// sweeps; otherwise it is freed at once.
void RLReleaseBand(RenderPrimitiveList* list)
{
    if (list == nullptr || list->currentBand >= list->bandCount)
        return;
    RPLBandEntry& band = list->bands[list->currentBand];
    band.flags &= static_cast<WORD>(~kRPLEntryLocked);
    if (!(list->listFlags & kRPLFlagKeepObjects))
        RLDropEntry(list, band);
}
