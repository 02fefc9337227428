// Opening and closing a page's list, and the chain of node blocks that files objects by id.
#include <new>
#include <vector>

#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

using namespace qx::render;

namespace {

// Ids a list in receipt may run ahead of the records it holds: the ids of the band records,
// which come at the end of the page, and a few objects that are written late.
constexpr DWORD kIdSlack = 64;

RPLNode* NewNode(RenderPrimitiveList* list, CSMemBlock** block, DWORD firstId)
{
    void* address = nullptr;
    if (RBAllocate(list->dc, block, &address, kMemTables, sizeof(RPLNode)) < 0)
        return nullptr;
    auto* node = new (address) RPLNode();
    node->firstId = firstId;
    node->endId = firstId + kRPLNodeIds;
    return node;
}

DWORD IdLimit(const RenderPrimitiveList* list)
{
    const DWORD received = list->recordsReceived + list->bandCount + kIdSlack;
    return list->spoolIds > received ? list->spoolIds : received;
}

// Newest first: a collection finds the blocks it made last fastest.
void FreeEntries(RenderPrimitiveList* list, DeviceContext* dc)
{
    for (WORD band = list->bands != nullptr ? list->bandCount : 0; band-- > 0;)
        RBFree(dc, &list->bands[band].block, kMemRecords);
    std::vector<RPLNode*> nodes;
    for (RPLNode* node = list->firstNode; node != nullptr; node = node->next)
        nodes.push_back(node);
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
        for (DWORD i = kRPLNodeIds; i-- > 0;)
            RBFree(dc, &(*node)->entries[i].block, kMemRecords);
}

void FreeNodes(RenderPrimitiveList* list, DeviceContext* dc)
{
    CSMemBlock* block = list->firstNodeBlock;
    RPLNode* node = list->firstNode;
    while (node != nullptr) {
        CSMemBlock* nextBlock = node->nextBlock;
        RPLNode* next = node->next;
        RBFree(dc, &block, kMemTables);
        block = nextBlock;
        node = next;
    }
    list->firstNode = nullptr;
    list->firstNodeBlock = nullptr;
}

} // namespace

RPLEntry* qx::render::RLFindEntry(RenderPrimitiveList* list, DWORD id, bool grow)
{
    if (id == 0 || id >= kRPLPlainColour || list->firstNode == nullptr)
        return nullptr;
    RPLNode* node = list->firstNode;
    while (id >= node->endId) {
        if (node->next == nullptr) {
            if (!grow || id > IdLimit(list))
                return nullptr;
            node->next = NewNode(list, &node->nextBlock, node->endId);
            if (node->next == nullptr)
                return nullptr;
        }
        node = node->next;
    }
    return &node->entries[id - node->firstId];
}

extern "C" int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag* page, DWORD /*mode*/, void* /*data*/,
                              DeviceContext* dc)
{
    if (list == nullptr)
        return sizeof(RenderPrimitiveList);
    if (page == nullptr || dc == nullptr)
        return kRBBadPage;
    try {
        const DWORD rows = page->bRotated ? static_cast<WORD>(page->sWidth) : page->wRows;
        const DWORD width = page->bRotated ? page->wRows : static_cast<WORD>(page->sWidth);
        const DWORD bands = page->wBands;
        if (bands == 0 || rows < page->wBandHeight || rows < page->wLastBandHeight ||
            rows != page->wLastBandHeight + DWORD{page->wBandHeight} * (bands - 1))
            return kRLBadGeometry;
        if (page->bList == 0)
            return kRBBadPage;
        *list = RenderPrimitiveList{};
        list->dc = dc;
        list->listSelector = page->bList;
        list->listFlags = page->bListFlags;
        list->bandCount = static_cast<WORD>(bands);
        list->pageWidth = static_cast<WORD>(width);
        list->bandHeight = page->wBandHeight;
        list->lastBandHeight = page->wLastBandHeight;
        list->firstNode = NewNode(list, &list->firstNodeBlock, 0);
        void* bandTable = nullptr;
        if (list->firstNode == nullptr ||
            RBAllocate(dc, &list->bandBlock, &bandTable, kMemTables, sizeof(RPLBandEntry) * bands) < 0) {
            FreeNodes(list, dc);
            return kRLFailed;
        }
        list->bands = new (bandTable) RPLBandEntry[bands]();
        return 0;
    } catch (...) {
        return kRBFault;
    }
}

extern "C" int32_t RLClosePage(RenderPrimitiveList* list, DeviceContext* dc)
{
    if (list == nullptr)
        return kRBBadPage;
    try {
        const int32_t status = dc == list->dc ? 0 : kRLFailed;
        // The list's memory belongs to the list's own device context, whichever one the
        // caller names.
        DeviceContext* owner = list->dc;
        FreeEntries(list, owner);
        FreeNodes(list, owner);
        RBFree(owner, &list->bandBlock, kMemTables);
        list->bands = nullptr;
        RBFree(owner, &list->sharedBlock, kMemRecords);
        list->shared = nullptr;
        list->sharedUsed = 0;
        return status;
    } catch (...) {
        return kRBFault;
    }
}

RenderEngine** RLEngineHolder(RenderPrimitiveList* list)
{
    return &list->engine;
}

DeviceContext* RLDeviceContext(RenderPrimitiveList* list)
{
    return list->dc;
}
