// Memory of the render buffer, the list store and the render engine: zero-filled locked
// blocks from the device context's collections. Record memory sits under a ceiling; when
// it is refused, the page's lists swap records out to make room and the request is retried.
#include <typeinfo>

#include "common/csmemblock.h"
#include "common/csmemcollection.h"
#include "inc/page.h"
#include "inc/rb_page_services.h"
#include "render/list/rpl_store.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

constexpr const char* kSource = "rbpastub";

CSMemCollection* CollectionOf(DeviceContext* dc, WORD kind)
{
    if (dc == nullptr)
        return nullptr;
    return kind == kMemRecords ? dc->pMemB : dc->pMemA;
}

// Asks the page's first list, then the second when the first freed too little, to release
// the bytes that `size` lacks.
void MakeRoom(DeviceContext* dc, CSMemCollection* records, DWORD size)
{
    RBPageServices* page = RBPageOf(dc);
    if (page == nullptr)
        return;
    for (BYTE selector = 1; selector <= 2; ++selector) {
        const DWORD free = records->GetAmountFree();
        if (selector == 2 && free > size)
            return;
        if (RenderPrimitiveList* list = page->RenderList(selector); list != nullptr)
            RLMakeRoom(list, size > free ? size - free : 0);
    }
}

} // namespace

RBPageServices* RBPageOf(DeviceContext* dc)
{
    if (dc == nullptr || dc->pCurrentPage == nullptr)
        return nullptr;
    return dynamic_cast<RBPageServices*>(dc->pCurrentPage);
}

DWORD RBRecordMemoryFree(DeviceContext* dc)
{
    CSMemCollection* records = CollectionOf(dc, kMemRecords);
    return records != nullptr ? records->GetAmountFree() : 0;
}

int32_t RBAllocate(DeviceContext* dc, CSMemBlock** block, void** address, WORD kind, DWORD size)
{
    *block = nullptr;
    *address = nullptr;
    if (size == 0)
        return 0;
    CSMemCollection* collection = CollectionOf(dc, kind);
    if (collection == nullptr) {
        RBSetError(dc, kRBNoMemory);
        return kRBNoMemory;
    }
    int32_t status = collection->NewBlockA(size, 0, block, kSource, __LINE__);
    if (status < 0 && kind == kMemRecords) {
        MakeRoom(dc, collection, size);
        status = collection->NewBlockA(size, 0, block, kSource, __LINE__);
    }
    if (status < 0 || *block == nullptr) {
        *block = nullptr;
        RBSetError(dc, kRBNoMemory);
        return status < 0 ? status : kRBNoMemory;
    }
    (*block)->Set(0);
    *address = (*block)->Lock();
    if (*address == nullptr) {
        collection->DeleteBlock(*block);
        *block = nullptr;
        RBSetError(dc, kRBNoMemory);
        return kRBLockFailed;
    }
    return status;
}

int32_t RBFree(DeviceContext* dc, CSMemBlock** block, WORD kind)
{
    if (*block == nullptr)
        return 0;
    (*block)->Unlock();
    if (CSMemCollection* collection = CollectionOf(dc, kind); collection != nullptr) {
        collection->DeleteBlock(*block);
        *block = nullptr;
    }
    return 0;
}

int32_t RBReallocate(DeviceContext* dc, CSMemBlock** block, void** address, WORD kind, DWORD size)
{
    if (*block == nullptr)
        return RBAllocate(dc, block, address, kind, size);
    if ((*block)->GetSize() == size)
        return 0;
    (*block)->Unlock();
    const int32_t status = (*block)->ReAllocate(size, CSMEMBLOCK_ZERO_FILL);
    *address = (*block)->Lock();
    if (*address == nullptr) {
        RBSetError(dc, kRBNoMemory);
        return kRBLockFailed;
    }
    if (status < 0)
        RBSetError(dc, kRBNoMemory);
    return status;
}

} // namespace qx::render
