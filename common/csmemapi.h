#pragma once
// The flat interface to memory objects.
#include "common/csmemobject.h"

extern "C" {

// A new heap memory object owned by `user`, or null.
CSMemObject* CSMemObjectFactory(void* user);
// Makes an object and allocates it; *out receives the object even when the allocation failed.
int32_t CSAllocMemory(DWORD size, CSMemOSAlign align, CSMemObject** out, void* user);
int32_t CSReAllocMemory(DWORD size, CSMemOSAlign align, CSMemObject** object);
int32_t CSLockMemory(CSMemObject* object, BYTE** address);
int32_t CSUnlockMemory(CSMemObject* object);
int32_t CSValidMemory(CSMemObject* object);
int32_t CSIsLocked(CSMemObject* object);
int32_t CSSizeMemory(CSMemObject* object, DWORD* size);
// Disposes of the storage and, unless the object was invalid, destroys the object.
int32_t CSDisposeMemory(CSMemObject* object);
// The user pointer of the object whose locked address this is.
int32_t CSGetUserPointer(BYTE* address, void** user);
// 0 when every live memory object is intact, else CSMEM_HEAP_INVALID.
int32_t CSValidHeap();
// Memory still available to the process in bytes, at most 0xFFFFFFFF.
DWORD CSGetFreeMemory();

}
