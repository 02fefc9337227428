#pragma once
// The heap-backed memory object. Its storage is one malloc block laid out as
//   [padding][back pointer][user bytes ...]
// where the back pointer (the owning object) sits just before the aligned user address,
// so that a user address leads back to its object. Every live heap object is registered
// process-wide, so an address can be checked before it is trusted and the heap as a whole
// can be checked.
#include "common/csmemobject.h"

class CSMemHeapObject final : public CSMemObject {
public:
    // Bytes just before the user address that hold the back pointer.
    static constexpr DWORD kBackPointerBytes = sizeof(CSMemObject*);

    // Registers the object; throws std::bad_alloc when the registry cannot grow.
    explicit CSMemHeapObject(void* user);
    ~CSMemHeapObject() override;
    CSMemHeapObject(const CSMemHeapObject&) = delete;
    CSMemHeapObject& operator=(const CSMemHeapObject&) = delete;

    // The live heap object whose back pointer stands before this user address, or null.
    static CSMemObject* FromUserAddress(const BYTE* address);
    // TRUE when every live heap object is intact.
    static BOOL AllObjectsIntact();

protected:
    int32_t AllocateStorage(DWORD size) override;
    int32_t ReAllocateStorage(DWORD size) override;
    void* GetStoragePointer() override;
    void OnUnlock() override;
    int32_t FreeStorage() override;
    int32_t ValidStorage() override;
    int32_t GetStorageSize(DWORD* size) override;

private:
    size_t ExtraBytes() const;
    size_t UserOffset(const BYTE* storage) const;
    void WriteBackPointer();
    bool BackPointerIntact() const;

    BYTE* pStorage = nullptr;
    // The size asked for: never the allocator's rounded-up usable size.
    DWORD dwRequested = 0;
};
