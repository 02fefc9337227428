#pragma once
// The render primitive list store: one page plane's records, filed by id (objects) or by
// band (band records), in memory, in a shared block of small records, or on file (the swap
// file, or the spool file in replay), and played back band by band.
#include "inc/cpp_bitmap.h"
#include "render/rpl_format.h"

class CSMemBlock;
struct DeviceContext;
struct RenderEngine;

namespace qx::render {

inline constexpr WORD kRPLEntryPresent = 0x1;
inline constexpr WORD kRPLEntryLocked = 0x2;

// Where one record is.
struct RPLEntry {
    WORD flags = 0;
    DWORD length = 0;
    DWORD swapPosition = 0; // ~position on file, 0 none
    CSMemBlock* block = nullptr; // its own block; null in the shared block or when not in memory
    BYTE* address = nullptr;
};

struct RPLBandEntry : RPLEntry {
    BYTE played = 0;
};

inline constexpr DWORD kRPLNodeIds = 3639;

struct RPLNode {
    CSMemBlock* nextBlock;
    RPLNode* next;
    DWORD firstId;
    DWORD endId; // firstId + kRPLNodeIds
    RPLEntry entries[kRPLNodeIds];
};

// Size of the block in which small records are packed under memory pressure.
inline constexpr DWORD kRPLSharedBlock = kRPLMaxRecord;
// Free record memory below which records are packed into the shared block.
inline constexpr DWORD kRPLOwnBlockThreshold = 0x30000;

} // namespace qx::render

// Held by the caller (the back end's page); RLOpenPage with a null list gives its size.
struct RenderPrimitiveList {
    RenderEngine* engine; // REOpenPage leaves the page's engine here
    qx::render::RPLNode* firstNode;
    CSMemBlock* firstNodeBlock;
    qx::render::RPLBandEntry* bands;
    CSMemBlock* bandBlock;
    DeviceContext* dc;
    BYTE listSelector;
    BYTE listFlags;
    WORD bandCount;
    WORD pageWidth;
    WORD bandHeight;
    WORD lastBandHeight;
    WORD currentBand;
    DWORD objectCount;
    DWORD recordsReceived;
    DWORD spoolIds;       // ids of the page as its spool trailer tells, 0 in list mode
    int32_t failure; // the first failure of the stream; every later block is refused with it
    // The record being received.
    BYTE* destination;
    DWORD pending;
    // Small records packed together under memory pressure.
    CSMemBlock* sharedBlock;
    BYTE* shared;
    DWORD sharedUsed;
    // A record header split across two blocks.
    BYTE staged[sizeof(RPLRecordHeader)];
    WORD stagedCount;
};

extern "C" {
int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag* page, DWORD mode, void* data, DeviceContext* dc);
int32_t RLClosePage(RenderPrimitiveList* list, DeviceContext* dc);
int32_t RLWriteBlock(RenderPrimitiveList* list, const BYTE* data, WORD length, DWORD freeBytes);
int32_t RLSpoolBlock(RenderPrimitiveList* list, const BYTE* trailer, WORD size, DWORD reserved, DWORD ignored);
int32_t RLRenderRPL(RenderPrimitiveList* list, WORD band, BITMAP_DESC* target, WORD fromRow, WORD toRow);
int32_t RLFreeRPL(RenderPrimitiveList* list, WORD band);
}

namespace qx::render {

// Bytes released by swapping records out, stopping once `need` is reached.
DWORD RLMakeRoom(RenderPrimitiveList* list, DWORD need);

// Entry of an object id; with `grow` the node chain is extended to cover it. Null for an id
// beyond what the page can have handed out.
RPLEntry* RLFindEntry(RenderPrimitiveList* list, DWORD id, bool grow);
// Record length if it swaps a record out of memory (written to file first when it has no
// copy there), 0 when it was not in memory or could not be written.
DWORD RLSwapOutEntry(RenderPrimitiveList* list, RPLEntry& entry);
// Loads a record that is on file only; false on failure.
bool RLLoadEntry(RenderPrimitiveList* list, RPLEntry& entry);
// Frees a record's memory (its own block; a shared-block place is simply forgotten).
void RLDropEntry(RenderPrimitiveList* list, RPLEntry& entry);
// Writes the shared block to the swap file and forgets the records' places in it.
int32_t RLSwapOutShared(RenderPrimitiveList* list);

template <class Visit>
void RLForEachObject(RenderPrimitiveList* list, Visit visit)
{
    for (RPLNode* node = list->firstNode; node != nullptr; node = node->next)
        for (RPLEntry& entry : node->entries)
            if (entry.flags & kRPLEntryPresent)
                visit(entry);
}

} // namespace qx::render
