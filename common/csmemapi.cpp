/*
 * Wraps memory objects in plain functions that return status codes, so a caller needs no knowledge
 * of the heap class behind them. Calls that take an object check it for null and then forward to
 * the object's own method. An object starts in CSMemObjectFactory or CSAllocMemory and ends in
 * CSDisposeMemory, which may delete it, so the pointer must not be used after that succeeds.
 */
#include "common/csmemapi.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <new>

#include "common/csmemheap.h"

CSMemObject* CSMemObjectFactory(void* user)
{
    // Exhausted memory becomes a null result, so that std::bad_alloc does not leave the C
    // interface.
    try {
        return new CSMemHeapObject(user);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int32_t CSAllocMemory(DWORD size, CSMemOSAlign align, CSMemObject** out, void* user)
{
    if (out == nullptr)
        return CSMEM_BAD_ARGUMENT;
    *out = CSMemObjectFactory(user);
    if (*out == nullptr)
        return CSMEM_NO_MEMORY;
    return (*out)->Allocate(size, align);
}

int32_t CSReAllocMemory(DWORD size, CSMemOSAlign align, CSMemObject** object)
{
    if (object == nullptr || *object == nullptr)
        return CSMEM_INVALID_OBJECT;
    return (*object)->ReAllocate(size, align);
}

int32_t CSLockMemory(CSMemObject* object, BYTE** address)
{
    return object == nullptr ? CSMEM_INVALID_OBJECT : object->Lock(address);
}

int32_t CSUnlockMemory(CSMemObject* object)
{
    return object == nullptr ? CSMEM_INVALID_OBJECT : object->Unlock();
}

int32_t CSValidMemory(CSMemObject* object)
{
    return object == nullptr ? CSMEM_INVALID_OBJECT : object->Valid();
}

int32_t CSIsLocked(CSMemObject* object)
{
    return object == nullptr ? CSMEM_INVALID_OBJECT : object->IsLocked();
}

int32_t CSSizeMemory(CSMemObject* object, DWORD* size)
{
    return object == nullptr ? CSMEM_INVALID_OBJECT : object->GetSize(size);
}

int32_t CSDisposeMemory(CSMemObject* object)
{
    if (object == nullptr)
        return CSMEM_INVALID_OBJECT;
    const int32_t status = object->Dispose();
    if (status != CSMEM_INVALID_OBJECT)
        delete object;
    return status;
}

int32_t CSGetUserPointer(BYTE* address, void** user)
{
    if (user == nullptr)
        return CSMEM_BAD_ARGUMENT;
    CSMemObject* object = CSMemHeapObject::FromUserAddress(address);
    if (object == nullptr)
        return CSMEM_INVALID_OBJECT;
    const int32_t status = object->Valid();
    // *user is written only for an intact object; on failure the caller's value stays as it was.
    if (status == 0)
        *user = object->GetUserPointer();
    return status;
}

int32_t CSValidHeap()
{
    return CSMemHeapObject::AllObjectsIntact() ? 0 : CSMEM_HEAP_INVALID;
}

DWORD CSGetFreeMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // The counts are in units of mem_unit bytes: 2000000 units of 4096 give 8192000000 bytes,
    // which is then cut to 0xFFFFFFFF.
    const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const unsigned long long available =
        (static_cast<unsigned long long>(info.freeram) + info.bufferram + info.freeswap) * unit;
    return static_cast<DWORD>(std::min<unsigned long long>(available, 0xFFFFFFFFull));
}
