#pragma once
// Owns a list of memory blocks and keeps account of the bytes they hold against an
// optional limit; blocks are handed out as block objects or as locked addresses.
#include <cstddef>

#include "common/cslist.h"
#include "common/csmemblock.h"

class CSMemCollection final {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* object) noexcept;

    // Unlimited.
    CSMemCollection();
    explicit CSMemCollection(DWORD limit);
    // Releases every block, locked ones included.
    ~CSMemCollection();
    CSMemCollection(const CSMemCollection&) = delete;
    CSMemCollection& operator=(const CSMemCollection&) = delete;

    // Blocks that cannot be freed (locked) stay; the last such status is returned.
    virtual int32_t DeleteAllBlocks();
    virtual int32_t DeleteBlock(CSMemBlock* block);
    // Unlocks the block of this address once and deletes it unless it is still locked.
    virtual int32_t DeleteBlockPtr(BYTE* address);
    virtual DWORD GetAmountAllocated();
    virtual DWORD GetAmountFree();
    virtual DWORD GetTotalAmount();
    virtual int32_t NewBlockA(DWORD size, DWORD options, CSMemBlock** block, const char* file, DWORD line);
    // The block stays locked until DeleteBlockPtr.
    virtual int32_t NewBlockPtrA(DWORD size, DWORD options, BYTE** address, const char* file, DWORD line);

    // Inserts at the head; CSLIST_NO_MEMORY when no node can be made.
    int32_t AddBlockToList(CSMemBlock* block);
    void RemoveBlockFromList(CSMemBlock* block);
    int32_t IncAllocation(DWORD n);
    void DecAllocation(DWORD n);

private:
    bool WouldExceed(DWORD n) const;
    bool Contains(CSMemBlock* block);
    static void DeleteDetached(CSMemBlock* block);

    DWORD bUnlimited = 1;
    CSList blocks;
    DWORD dwLimit = 0;
    DWORD dwAllocated = 0;
};
