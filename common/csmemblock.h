#pragma once
// A sized, lockable piece of memory on a memory object, optionally charged to a collection.
#include <cstddef>

#include "common/csmemobject.h"

class CSMemCollection;

// Size 0, storage already present, or memory refused.
inline constexpr int32_t CSMEMBLOCK_REFUSED = -100;
inline constexpr int32_t CSMEMBLOCK_LOCKED = -102;
// The collection's limit would be exceeded.
inline constexpr int32_t CSMEMBLOCK_OVER_LIMIT = -103;
inline constexpr int32_t CSMEMBLOCK_NO_STORAGE = -104;
inline constexpr int32_t CSMEMBLOCK_NOT_IN_COLLECTION = -105;

// Options of an allocation.
inline constexpr DWORD CSMEMBLOCK_ZERO_FILL = 0x01;
inline constexpr DWORD CSMEMBLOCK_ALIGN_2 = 0x02;
inline constexpr DWORD CSMEMBLOCK_ALIGN_4 = 0x04;
inline constexpr DWORD CSMEMBLOCK_ALIGN_8 = 0x08;
inline constexpr DWORD CSMEMBLOCK_ALIGN_64 = 0x40;

class CSMemBlock final {
public:
    // Blocks live in memory objects of their own; a failed allocation gives null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    CSMemBlock();
    CSMemBlock(DWORD size, DWORD options);
    // Joins the owner's list first, then allocates.
    CSMemBlock(DWORD size, CSMemCollection* owner, DWORD options, const char* file, DWORD line);
    // Releases the storage even while locked, gives its bytes back and leaves the owner's list.
    ~CSMemBlock();
    // A copy would share the memory object and release it twice.
    CSMemBlock(const CSMemBlock&) = delete;
    CSMemBlock& operator=(const CSMemBlock&) = delete;

    // `file` and `line` only identify the request.
    virtual int32_t Allocate(DWORD size, DWORD options, const char* file, DWORD line);
    virtual int32_t Free();
    virtual CSMemCollection* GetCollectionPtr();
    virtual DWORD GetSize();
    virtual BYTE* Lock();
    // Locks once: *base and *first receive the address, then for each (DWORD length,
    // BYTE** pointer) pair until a length of 0, *pointer = base + offset and offset += length.
    virtual void LockInChunks(BYTE** base, DWORD offset, BYTE** first, ...);
    virtual int32_t ReAllocate(DWORD size, DWORD options);
    virtual void Set(BYTE value);
    // FALSE while further locks remain.
    virtual BOOL Unlock();
    virtual BOOL Valid();

    // The block whose locked address this is, or null.
    static CSMemBlock* GetMemBlockObjPtr(BYTE* address);

private:
    friend class CSMemCollection;

    static CSMemOSAlign GetOSAlignOpt(DWORD options);
    void ZeroRange(DWORD from, DWORD to);

    CSMemObject* pMemObject = nullptr;
    CSMemCollection* pCollection = nullptr;
    DWORD dwSize = 0;
    DWORD dwOptions = 0;
};
