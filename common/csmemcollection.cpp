/*
 * Tracks the blocks of a collection in a list and their bytes in dwAllocated, which may not pass
 * dwLimit or, without a limit, 0xFFFFFFFF. NewBlockA builds a block whose constructor calls back
 * into AddBlockToList and IncAllocation; destroying the block calls DecAllocation and
 * RemoveBlockFromList. The address forms add one lock on creation and take it off before deletion.
 * Code that walks the list must expect a block's destructor to change it, unless DeleteDetached
 * has cut the tie first.
 */
#include "common/csmemcollection.h"

#include <algorithm>

#include "common/csclassheap.h"
#include "common/csmemapi.h"

void* CSMemCollection::operator new(size_t size) noexcept
{
    static_assert(alignof(CSMemCollection) <= qx::common::kClassHeapAlign);
    return qx::common::ClassHeapAllocate(size, qx::common::kCollectionTag);
}

void CSMemCollection::operator delete(void* object) noexcept
{
    qx::common::ClassHeapRelease(object, qx::common::kCollectionFreedTag);
}

CSMemCollection::CSMemCollection() = default;

CSMemCollection::CSMemCollection(DWORD limit) : bUnlimited(0), dwLimit(limit) {}

CSMemCollection::~CSMemCollection()
{
    // The collection owns its blocks: those still locked (handed out by NewBlockPtrA) go too.
    while (!blocks.IsEmpty()) {
        CSListIterator it(blocks);
        DeleteDetached(static_cast<CSMemBlock*>(blocks.Get(it)));
    }
    dwAllocated = 0;
}

void CSMemCollection::DeleteDetached(CSMemBlock* block)
{
    // With pCollection cleared, the destructor touches neither the list nor the count, so the
    // caller must already have taken the block off the list.
    block->pCollection = nullptr;
    delete block;
}

int32_t CSMemCollection::DeleteAllBlocks()
{
    int32_t status = 0;
    CSListIterator it(blocks);
    while (it.IsValid()) {
        auto* block = static_cast<CSMemBlock*>(blocks.Peek(it));
        if (block->GetSize() != 0) {
            // Free credits the bytes back to dwAllocated, which the detached destructor below will
            // not do.
            if (const int32_t freed = block->Free(); freed != 0) {
                status = freed;
                it.GetNext();
                continue;
            }
        }
        // Read before Delete changes the iterator. The loop does not step on by itself after a
        // deletion, and nothing is left to visit behind the tail.
        const bool wasTail = it.IsTail();
        blocks.Delete(it);
        DeleteDetached(block);
        if (wasTail)
            break;
    }
    return status;
}

int32_t CSMemCollection::DeleteBlock(CSMemBlock* block)
{
    // The search compares pointers without reading through them, so membership is settled before
    // the block is touched.
    if (block == nullptr || !Contains(block))
        return CSMEMBLOCK_NOT_IN_COLLECTION;
    if (block->GetSize() != 0) {
        if (const int32_t status = block->Free(); status != 0)
            return status;
    }
    delete block;
    return 0;
}

int32_t CSMemCollection::DeleteBlockPtr(BYTE* address)
{
    CSMemBlock* block = CSMemBlock::GetMemBlockObjPtr(address);
    if (block == nullptr || block->GetCollectionPtr() != this)
        return CSMEMBLOCK_NOT_IN_COLLECTION;
    // Takes off the lock that NewBlockPtrA left. If two were held, one remains, Unlock gives
    // FALSE, and the lock is put back so that the refusal leaves two.
    if (!block->Unlock()) {
        block->Lock();
        return CSMEMBLOCK_LOCKED;
    }
    const int32_t status = DeleteBlock(block);
    if (status == CSMEMBLOCK_NOT_IN_COLLECTION)
        block->Lock();
    return status;
}

DWORD CSMemCollection::GetAmountAllocated()
{
    return dwAllocated;
}

DWORD CSMemCollection::GetAmountFree()
{
    if (bUnlimited)
        return CSGetFreeMemory();
    return dwLimit > dwAllocated ? dwLimit - dwAllocated : 0;
}

DWORD CSMemCollection::GetTotalAmount()
{
    if (!bUnlimited)
        return dwLimit;
    const uint64_t total = uint64_t{CSGetFreeMemory()} + dwAllocated;
    return static_cast<DWORD>(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

int32_t CSMemCollection::NewBlockA(DWORD size, DWORD options, CSMemBlock** block, const char* file, DWORD line)
{
    if (block == nullptr)
        return CSMEM_BAD_ARGUMENT;
    *block = nullptr;
    if (size == 0)
        return CSMEMBLOCK_REFUSED;
    // Checked here because the constructor cannot return a status, and the caller should get
    // CSMEMBLOCK_OVER_LIMIT.
    if (WouldExceed(size))
        return CSMEMBLOCK_OVER_LIMIT;
    auto* made = new CSMemBlock(size, this, options, file, line);
    if (made == nullptr)
        return CSMEMBLOCK_REFUSED;
    // A size of 0 here means that joining the list or getting storage failed; the destructor
    // undoes whatever was done.
    if (made->GetSize() != size) {
        delete made;
        return CSMEMBLOCK_REFUSED;
    }
    *block = made;
    return 0;
}

int32_t CSMemCollection::NewBlockPtrA(DWORD size, DWORD options, BYTE** address, const char* file, DWORD line)
{
    if (address == nullptr)
        return CSMEM_BAD_ARGUMENT;
    *address = nullptr;
    if (size == 0)
        return CSMEMBLOCK_REFUSED;
    CSMemBlock* block = nullptr;
    if (const int32_t status = NewBlockA(size, options, &block, file, line); status != 0)
        return status;
    *address = block->Lock();
    if (*address == nullptr) {
        DeleteBlock(block);
        return CSMEMBLOCK_REFUSED;
    }
    return 0;
}

int32_t CSMemCollection::AddBlockToList(CSMemBlock* block)
{
    CSListIterator it(blocks);
    return blocks.Insert(it, block);
}

void CSMemCollection::RemoveBlockFromList(CSMemBlock* block)
{
    for (CSListIterator it(blocks); it.IsValid(); it.GetNext()) {
        if (blocks.Peek(it) == block) {
            blocks.Delete(it);
            return;
        }
    }
}

int32_t CSMemCollection::IncAllocation(DWORD n)
{
    if (WouldExceed(n))
        return CSMEMBLOCK_OVER_LIMIT;
    dwAllocated += n;
    return 0;
}

void CSMemCollection::DecAllocation(DWORD n)
{
    // The count stops at 0: crediting 50 against 30 leaves 0 instead of wrapping.
    dwAllocated -= std::min(n, dwAllocated);
}

bool CSMemCollection::WouldExceed(DWORD n) const
{
    // Summed wide: a 32-bit sum could wrap and slip under the limit.
    const uint64_t wanted = uint64_t{dwAllocated} + n;
    return wanted > (bUnlimited ? uint64_t{0xFFFFFFFFu} : uint64_t{dwLimit});
}

bool CSMemCollection::Contains(CSMemBlock* block)
{
    for (CSListIterator it(blocks); it.IsValid(); it.GetNext()) {
        if (blocks.Peek(it) == block)
            return true;
    }
    return false;
}
