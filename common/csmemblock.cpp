/*
 * Gives a sized block its storage through one memory object, made in the constructor and kept
 * until the destructor. dwSize is the state that the methods test: 0 means no storage, and a value
 * above 0 means that pMemObject exists and holds that many bytes. When a collection is set,
 * changes of size are charged to it or credited back. Because the block passes itself as the
 * object's user, GetMemBlockObjPtr can find it again from a locked address.
 */
#include "common/csmemblock.h"

#include <cstdarg>
#include <cstring>

#include "common/csclassheap.h"
#include "common/csmemapi.h"
#include "common/csmemcollection.h"

// Being noexcept, this may return null, and the new expression then skips the constructor and
// yields null.
void* CSMemBlock::operator new(size_t size) noexcept
{
    static_assert(alignof(CSMemBlock) <= qx::common::kClassHeapAlign);
    return qx::common::ClassHeapAllocate(size, qx::common::kBlockTag);
}

void CSMemBlock::operator delete(void* object) noexcept
{
    qx::common::ClassHeapRelease(object, qx::common::kBlockFreedTag);
}

CSMemBlock::CSMemBlock() : pMemObject(CSMemObjectFactory(this)) {}

CSMemBlock::CSMemBlock(DWORD size, DWORD options) : CSMemBlock()
{
    Allocate(size, options, nullptr, 0);
}

CSMemBlock::CSMemBlock(DWORD size, CSMemCollection* owner, DWORD options, const char* file, DWORD line)
    : CSMemBlock()
{
    // A block that could not join its owner's list would never be released with it.
    if (owner != nullptr && owner->AddBlockToList(this) != 0)
        return;
    pCollection = owner;
    Allocate(size, options, file, line);
}

CSMemBlock::~CSMemBlock()
{
    // Done while dwSize still holds the charge; a block detached by its collection has pCollection
    // null and skips this.
    if (pCollection != nullptr) {
        pCollection->DecAllocation(dwSize);
        pCollection->RemoveBlockFromList(this);
    }
    dwSize = 0;
    // Destroying the memory object releases its storage whatever its lock count.
    if (pMemObject != nullptr)
        CSDisposeMemory(pMemObject);
}

int32_t CSMemBlock::Allocate(DWORD size, DWORD options, const char*, DWORD)
{
    dwOptions = options;
    if (size == 0 || dwSize != 0 || pMemObject == nullptr)
        return CSMEMBLOCK_REFUSED;
    if (pCollection != nullptr) {
        // Charged before the storage is requested, so that a limit refuses first; a failed request
        // takes the charge back below.
        if (const int32_t status = pCollection->IncAllocation(size); status != 0)
            return status;
    }
    if (pMemObject->Allocate(size, GetOSAlignOpt(options)) != 0) {
        if (pCollection != nullptr)
            pCollection->DecAllocation(size);
        return CSMEMBLOCK_REFUSED;
    }
    dwSize = size;
    if (options & CSMEMBLOCK_ZERO_FILL)
        ZeroRange(0, size);
    return 0;
}

int32_t CSMemBlock::Free()
{
    if (dwSize == 0)
        return CSMEMBLOCK_NO_STORAGE;
    if (pMemObject->IsLocked() != 0)
        return CSMEMBLOCK_LOCKED;
    pMemObject->Dispose();
    if (pCollection != nullptr)
        pCollection->DecAllocation(dwSize);
    dwSize = 0;
    return 0;
}

CSMemCollection* CSMemBlock::GetCollectionPtr()
{
    return pCollection;
}

DWORD CSMemBlock::GetSize()
{
    return dwSize;
}

BYTE* CSMemBlock::Lock()
{
    BYTE* address = nullptr;
    if (dwSize != 0)
        pMemObject->Lock(&address);
    return address;
}

void CSMemBlock::LockInChunks(BYTE** base, DWORD offset, BYTE** first, ...)
{
    BYTE* address = Lock();
    if (base != nullptr)
        *base = address;
    if (first != nullptr)
        *first = address;
    if (address == nullptr)
        return;
    va_list chunks;
    va_start(chunks, first);
    // Offset 10 with lengths 20 and 30 gives base + 10 and base + 30. A null pointer still uses up
    // its length, which leaves a gap.
    for (DWORD length = va_arg(chunks, DWORD); length != 0; length = va_arg(chunks, DWORD)) {
        BYTE** pointer = va_arg(chunks, BYTE**);
        if (pointer != nullptr)
            *pointer = address + offset;
        offset += length;
    }
    va_end(chunks);
}

int32_t CSMemBlock::ReAllocate(DWORD size, DWORD options)
{
    if (size == 0)
        return CSMEMBLOCK_REFUSED;
    if (dwSize == 0)
        return Allocate(size, options, nullptr, 0);
    if (pMemObject->IsLocked() != 0)
        return CSMEMBLOCK_LOCKED;

    // Growth is charged before the storage changes and a shrink is credited only after it
    // succeeds. With a limit of 100 and 60 held by this block alone, 101 asks for 41 more and is
    // refused, while 100 asks for 40 and fits.
    const DWORD previous = dwSize;
    const bool grows = size > previous;
    if (grows && pCollection != nullptr) {
        if (const int32_t status = pCollection->IncAllocation(size - previous); status != 0)
            return status;
    }
    if (pMemObject->ReAllocate(size, CSMemAlignNone) != 0) {
        if (grows && pCollection != nullptr)
            pCollection->DecAllocation(size - previous);
        return CSMEMBLOCK_REFUSED;
    }
    if (!grows && pCollection != nullptr)
        pCollection->DecAllocation(previous - size);
    dwSize = size;
    // The options stored by Allocate decide here, not the ones passed in; growing from 16 to 4096
    // clears bytes 16 to 4095.
    if (grows && (dwOptions & CSMEMBLOCK_ZERO_FILL))
        ZeroRange(previous, size);
    return 0;
}

void CSMemBlock::Set(BYTE value)
{
    if (BYTE* address = Lock(); address != nullptr) {
        std::memset(address, value, dwSize);
        Unlock();
    }
}

BOOL CSMemBlock::Unlock()
{
    if (dwSize == 0 || pMemObject->Unlock() != 0)
        return TRUE;
    return pMemObject->IsLocked() == 0 ? TRUE : FALSE;
}

BOOL CSMemBlock::Valid()
{
    return dwSize != 0 && pMemObject->Valid() == 0 ? TRUE : FALSE;
}

CSMemBlock* CSMemBlock::GetMemBlockObjPtr(BYTE* address)
{
    void* user = nullptr;
    if (CSGetUserPointer(address, &user) != 0)
        return nullptr;
    return static_cast<CSMemBlock*>(user);
}

CSMemOSAlign CSMemBlock::GetOSAlignOpt(DWORD options)
{
    // Only a single alignment bit matches a case: 0x09 masks to 0x08 and gives CSMemAlign8, while
    // 0x06 keeps two bits and falls to the default.
    switch (options & (CSMEMBLOCK_ALIGN_2 | CSMEMBLOCK_ALIGN_4 | CSMEMBLOCK_ALIGN_8 | CSMEMBLOCK_ALIGN_64)) {
    case CSMEMBLOCK_ALIGN_2:
        return CSMemAlign2;
    case CSMEMBLOCK_ALIGN_4:
        return CSMemAlign4;
    case CSMEMBLOCK_ALIGN_8:
        return CSMemAlign8;
    case CSMEMBLOCK_ALIGN_64:
        return CSMemAlign64;
    default:
        return CSMemAlign1;
    }
}

void CSMemBlock::ZeroRange(DWORD from, DWORD to)
{
    if (BYTE* address = Lock(); address != nullptr) {
        std::memset(address + from, 0, to - from);
        Unlock();
    }
}
