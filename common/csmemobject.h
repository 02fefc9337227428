#pragma once
// A lockable, validated piece of storage. The abstract object keeps the state (allocated,
// zero-sized, lock count, alignment) and checks every call against its tag word; a
// concrete class supplies the storage.
#include "platform/win/types.h"

// Alignment codes; GetAlignNum gives the byte alignment of each.
enum CSMemOSAlign : int32_t {
    CSMemAlignNone = 0,
    CSMemAlign1 = 1,
    CSMemAlign2 = 2,
    CSMemAlign4 = 3,
    CSMemAlign8 = 4,
    CSMemAlign64 = 5,
};

inline constexpr int32_t CSMEM_INVALID_OBJECT = -2900;
inline constexpr int32_t CSMEM_NOT_LOCKED = -2901;
inline constexpr int32_t CSMEM_LOCKED = -2902;
inline constexpr int32_t CSMEM_ALREADY_ALLOCATED = -2903;
inline constexpr int32_t CSMEM_NOT_ALLOCATED = -2904;
inline constexpr int32_t CSMEM_BAD_ALIGNMENT = -2905;
inline constexpr int32_t CSMEM_ALIGNMENT_CHANGE = -2906;
inline constexpr int32_t CSMEM_NO_MEMORY = -2907;
inline constexpr int32_t CSMEM_NO_STORAGE = -2909;
inline constexpr int32_t CSMEM_STORAGE_INVALID = -2910;
inline constexpr int32_t CSMEM_HEAP_INVALID = -2911;
// A null out-pointer handed to an export.
inline constexpr int32_t CSMEM_BAD_ARGUMENT = -4;

class CSMemObject {
public:
    static constexpr WORD kTag = 0xABCD;
    static constexpr WORD kAllocated = 0x4000;
    static constexpr WORD kZeroSized = 0x8000;
    static constexpr WORD kLockMask = 0x3FFF;

    explicit CSMemObject(void* user);

    int32_t Allocate(DWORD size, CSMemOSAlign align);
    int32_t ReAllocate(DWORD size, CSMemOSAlign align);
    int32_t Dispose();
    int32_t Lock(BYTE** address);
    int32_t Unlock();
    int32_t IsLocked();
    int32_t GetSize(DWORD* size);
    int32_t Valid();
    int32_t Copy(CSMemObject* source);
    void* GetUserPointer();

protected:
    // Copies only the four state fields; a concrete class decides whether its storage may be shared.
    CSMemObject(const CSMemObject&) = default;
    CSMemObject& operator=(const CSMemObject&) = default;

    // Storage operations, in slot order.
    virtual int32_t AllocateStorage(DWORD size) = 0;
    virtual int32_t ReAllocateStorage(DWORD size) = 0;
    virtual void* GetStoragePointer() = 0;
    virtual void OnUnlock() = 0;
    virtual int32_t FreeStorage() = 0;
    virtual int32_t ValidStorage() = 0;
    virtual int32_t GetStorageSize(DWORD* size) = 0;

public:
    virtual ~CSMemObject();

protected:
    void SetLockCount(WORD count);
    WORD GetLockCount() const;
    void SetAllocated(BOOL on);
    BOOL IsAllocated() const;
    void SetZero(BOOL on);
    BOOL IsZero() const;
    BOOL IsDataValid() const;
    void SetPointer(void* user);
    CSMemOSAlign GetAlignVal() const;
    DWORD GetAlignNum() const;
    static DWORD GetAlignNum(CSMemOSAlign align);
    void MoveMembers(CSMemObject* from);

private:
    static bool IsAlignInRange(CSMemOSAlign align);
    int32_t ReAllocateUnallocated(DWORD size);
    int32_t ReAllocateAllocated(DWORD size);

    WORD wState = 0;
    WORD wTag = kTag;
    void* pUser = nullptr;
    CSMemOSAlign eAlign = CSMemAlignNone;
};
