// Playback of one band through the render engine, and dropping bands after their last
// playback.
#include <algorithm>
#include <cstring>

#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

using namespace qx::render;

namespace {

int32_t PlayBand(RenderPrimitiveList* list, RPLBandEntry& entry, BITMAP_DESC* target, WORD fromRow, WORD toRow)
{
    RPLBandHeader header;
    std::memcpy(&header, entry.address, sizeof header);
    if (header.hdr.wType != kRPLBand || header.hdr.dwLength != entry.length)
        return kRLFailed;
    const int top = header.wFirstRow + fromRow;
    const int last = std::min<int>(header.wFirstRow + toRow, header.wLastRow);
    if (top > last)
        return kRLFailed;
    const int bottom = last + 1;
    const KVRECT rows{0, static_cast<SHORT>(top), static_cast<SHORT>(list->pageWidth), static_cast<SHORT>(bottom)};
    entry.played = 0;
    entry.flags |= kRPLEntryLocked;
    const int32_t status = list->engine != nullptr ? REPlayBand(list->engine, target, rows, entry.address) : kREBadOp;
    entry.flags &= static_cast<WORD>(~kRPLEntryLocked);
    entry.played = 1;
    return status != 0 ? kRLFailed : 0;
}

} // namespace

extern "C" int32_t RLRenderRPL(RenderPrimitiveList* list, WORD band, BITMAP_DESC* target, WORD fromRow, WORD toRow)
{
    if (list == nullptr || list->bands == nullptr)
        return kRBBadPage;
    try {
        if (band == 0 || band > list->bandCount)
            return kRLBadBand;
        list->currentBand = static_cast<WORD>(band - 1);
        if (list->sharedBlock != nullptr) {
            if (RLSwapOutShared(list) < 0)
                return kRLFailed;
            RBFree(list->dc, &list->sharedBlock, kMemRecords);
            list->shared = nullptr;
        }
        RPLBandEntry& entry = list->bands[list->currentBand];
        if (entry.address == nullptr) {
            if (entry.swapPosition == 0)
                return 1;
            if (!RLLoadEntry(list, entry) || entry.length < sizeof(RPLBandHeader))
                return kRLFailed;
        }
        return PlayBand(list, entry, target, fromRow, toRow);
    } catch (...) {
        return kRBFault;
    }
}

extern "C" int32_t RLFreeRPL(RenderPrimitiveList* list, WORD band)
{
    if (list == nullptr || list->bands == nullptr)
        return kRBBadPage;
    if (band == 0 || band > list->bandCount)
        return kRLBadBand;
    RPLBandEntry& entry = list->bands[band - 1];
    RLDropEntry(list, entry);
    entry.swapPosition = 0;
    return 0;
}
