// RLSpoolBlock: rebuilds a page's tables from its spool trailer, band table and index
// blocks; every record then loads lazily from the spool file (the swap file of a replay).
#include <cstring>
#include <vector>

#include "common/c32/csfile.h"
#include "inc/device_context.h"
#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

using namespace qx::render;

namespace {

// Files the entries of one index block; its previous-block field in *previous.
int32_t FileBlock(RenderPrimitiveList* list, const BYTE* block, WORD count, DWORD* previous)
{
    RPLIndexBlockHeader header;
    std::memcpy(&header, block, sizeof header);
    *previous = header.dwPrevious;
    for (WORD i = 0; i < count; ++i) {
        RPLIndexEntry item;
        std::memcpy(&item, block + sizeof header + i * sizeof item, sizeof item);
        RPLEntry* entry = RLFindEntry(list, item.dwId, true);
        if (entry == nullptr)
            return RBFailed(list->dc) ? kRBNoMemory : kRLFailed;
        if ((entry->flags & kRPLEntryPresent) || item.dwPosition == 0)
            return kRLFailed;
        *entry = RPLEntry{kRPLEntryPresent, item.wLength, item.dwPosition, nullptr, nullptr};
        ++list->objectCount;
    }
    return 0;
}

int32_t ReadIndex(RenderPrimitiveList* list, const RPLSpoolTrailer& trailer)
{
    CSMemBlock* bufferBlock = nullptr;
    void* buffer = nullptr;
    if (RBAllocate(list->dc, &bufferBlock, &buffer, kMemTables, sizeof(RPLIndexBlock)) < 0)
        return kRBNoMemory;
    int32_t status = 0;
    DWORD position = trailer.dwLastBlock;
    WORD count = trailer.wLastCount;
    // Every block before the last is full; a chain longer than the ids allow is a loop.
    DWORD blocksLeft = list->spoolIds / kRPLIndexEntries + 1;
    while (position != 0 && status == 0) {
        if (count > kRPLIndexEntries || blocksLeft-- == 0) {
            status = kRLFailed;
            break;
        }
        const WORD bytes = static_cast<WORD>((count + 1) * sizeof(RPLIndexEntry));
        if (RBSwapIn(list->dc, buffer, ~position, bytes) == 0) {
            status = kRLFailed;
            break;
        }
        status = FileBlock(list, static_cast<const BYTE*>(buffer), count, &position);
        count = kRPLIndexEntries;
    }
    RBFree(list->dc, &bufferBlock, kMemTables);
    return status;
}

} // namespace

extern "C" int32_t RLSpoolBlock(RenderPrimitiveList* list, const BYTE* trailerBytes, WORD size, DWORD /*reserved*/,
                                DWORD /*ignored*/)
{
    if (list == nullptr || (trailerBytes == nullptr && size != 0))
        return kRBBadPage;
    if (size == 0)
        return 0;
    try {
        if (list->firstNode == nullptr || size < RPLTrailerSize(list->bandCount))
            return kRLFailed;
        RPLSpoolTrailer trailer;
        std::memcpy(&trailer, trailerBytes, sizeof trailer);
        // Every id stands for a record of at least a header in the file.
        const LONG fileSize = list->dc->pSwapFile != nullptr ? list->dc->pSwapFile->SetPointer(0, 2) : -1;
        if (fileSize < 0 || trailer.dwIds > static_cast<DWORD>(fileSize) / sizeof(RPLRecordHeader) + list->bandCount)
            return kRLFailed;
        list->spoolIds = trailer.dwIds;
        if (const int32_t status = ReadIndex(list, trailer); status < 0)
            return status;
        const BYTE* bands = trailerBytes + sizeof trailer;
        for (WORD band = 0; band < list->bandCount; ++band) {
            RPLSpoolBand item;
            std::memcpy(&item, bands + band * sizeof item, sizeof item);
            RPLBandEntry& entry = list->bands[band];
            RLDropEntry(list, entry);
            entry.length = item.wLength;
            entry.swapPosition = item.dwPosition;
            entry.flags = item.dwPosition != 0 ? kRPLEntryPresent : 0;
        }
        return 0;
    } catch (...) {
        return kRBFault;
    }
}
