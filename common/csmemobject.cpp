/*
 * Runs the state machine of a memory object: empty, allocated or zero-sized, with a lock count on
 * top. One 16-bit word holds it all, the count in the low 14 bits and the two state flags above.
 * Public operations check the tag and state first, then call the virtual storage functions, and
 * change the flags only once those succeed. Nothing here synchronises access to that word, so
 * callers sharing an object between threads must do so themselves.
 */
#include "common/csmemobject.h"

#include <algorithm>
#include <cstring>

CSMemObject::CSMemObject(void* user) : pUser(user) {}

// The derived destructor must already have released the storage, since its overrides can no longer
// be reached from here.
CSMemObject::~CSMemObject()
{
    wState = 0;
    wTag = 0;
    pUser = nullptr;
    eAlign = CSMemAlignNone;
}

int32_t CSMemObject::Allocate(DWORD size, CSMemOSAlign align)
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    if (IsAllocated() || IsZero())
        return CSMEM_ALREADY_ALLOCATED;
    if (!IsAlignInRange(align))
        return CSMEM_BAD_ALIGNMENT;
    // A zero-sized object gets no storage but counts as occupied, so a second Allocate is refused
    // until Dispose.
    if (size == 0) {
        eAlign = align;
        SetZero(TRUE);
        return 0;
    }
    const CSMemOSAlign previous = eAlign;
    // Set before the call because the storage class reads the alignment to lay out its block; put
    // back if that fails.
    eAlign = align;
    const int32_t status = AllocateStorage(size);
    if (status != 0) {
        eAlign = previous;
        return status;
    }
    SetAllocated(TRUE);
    return 0;
}

int32_t CSMemObject::ReAllocate(DWORD size, CSMemOSAlign align)
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    // CSMemAlignNone means keep the current alignment here, not drop it.
    if (align == CSMemAlignNone)
        align = eAlign;
    // Resizing may move the block, which would leave addresses handed out by Lock dangling.
    if (GetLockCount() != 0)
        return CSMEM_LOCKED;
    if (!IsAlignInRange(align))
        return CSMEM_BAD_ALIGNMENT;
    // An existing block keeps its alignment for life; an empty or zero-sized object may still take
    // a new one.
    if (IsAllocated() && align != eAlign)
        return CSMEM_ALIGNMENT_CHANGE;

    const CSMemOSAlign previous = eAlign;
    eAlign = align;
    const int32_t status = IsAllocated() ? ReAllocateAllocated(size) : ReAllocateUnallocated(size);
    if (status != 0)
        eAlign = previous;
    return status;
}

int32_t CSMemObject::ReAllocateUnallocated(DWORD size)
{
    if (size == 0) {
        SetZero(TRUE);
        return 0;
    }
    const int32_t status = AllocateStorage(size);
    if (status == 0) {
        // The zero flag goes first because IsDataValid rejects an object with both flags set. If
        // allocation fails, a zero-sized object stays zero-sized.
        SetZero(FALSE);
        SetAllocated(TRUE);
    }
    return status;
}

int32_t CSMemObject::ReAllocateAllocated(DWORD size)
{
    if (size != 0)
        return ReAllocateStorage(size);
    const int32_t status = FreeStorage();
    if (status == 0) {
        SetAllocated(FALSE);
        SetZero(TRUE);
    }
    return status;
}

// Returns the object to the empty state without destroying it, so it can be allocated again.
int32_t CSMemObject::Dispose()
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    if (GetLockCount() != 0)
        return CSMEM_LOCKED;
    if (IsZero()) {
        SetZero(FALSE);
        return 0;
    }
    if (!IsAllocated())
        return CSMEM_NOT_ALLOCATED;
    const int32_t status = FreeStorage();
    if (status == 0)
        SetAllocated(FALSE);
    return status;
}

int32_t CSMemObject::Lock(BYTE** address)
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    if (address == nullptr)
        return CSMEM_BAD_ARGUMENT;
    *address = nullptr;
    // The count shares its word with the state bits: one more lock past the top would corrupt them.
    if (GetLockCount() == kLockMask)
        return CSMEM_LOCKED;
    // A zero-sized object still yields a non-null address, its own tag word. No byte there belongs
    // to the caller: writing through it would break the tag that IsDataValid checks.
    if (IsZero()) {
        SetLockCount(GetLockCount() + 1);
        *address = reinterpret_cast<BYTE*>(&wTag);
        return 0;
    }
    if (!IsAllocated())
        return CSMEM_NOT_ALLOCATED;
    void* storage = GetStoragePointer();
    if (storage == nullptr)
        return CSMEM_NO_STORAGE;
    SetLockCount(GetLockCount() + 1);
    *address = static_cast<BYTE*>(storage);
    return 0;
}

int32_t CSMemObject::Unlock()
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    if (GetLockCount() == 0)
        return CSMEM_NOT_LOCKED;
    SetLockCount(GetLockCount() - 1);
    // Called at every unlock, not just the one that brings the count to 0.
    OnUnlock();
    return 0;
}

int32_t CSMemObject::IsLocked()
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    return GetLockCount() != 0 ? CSMEM_LOCKED : 0;
}

int32_t CSMemObject::GetSize(DWORD* size)
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    if (size == nullptr)
        return CSMEM_BAD_ARGUMENT;
    if (IsZero()) {
        *size = 0;
        return 0;
    }
    if (!IsAllocated())
        return CSMEM_NOT_ALLOCATED;
    return GetStorageSize(size);
}

int32_t CSMemObject::Valid()
{
    if (!IsDataValid())
        return CSMEM_INVALID_OBJECT;
    // Empty and zero-sized objects have no storage to check and count as valid.
    return IsAllocated() ? ValidStorage() : 0;
}

// Copies the smaller of the two sizes, so 8 bytes into a 4-byte target moves 4. Both sizes are
// read before any lock is taken, and a size of 0 on either side succeeds without copying.
int32_t CSMemObject::Copy(CSMemObject* source)
{
    if (source == nullptr)
        return CSMEM_INVALID_OBJECT;
    DWORD ownSize = 0;
    DWORD sourceSize = 0;
    if (const int32_t status = GetSize(&ownSize); status != 0)
        return status;
    if (const int32_t status = source->GetSize(&sourceSize); status != 0)
        return status;
    const DWORD count = std::min(ownSize, sourceSize);
    if (count == 0)
        return 0;

    BYTE* target = nullptr;
    BYTE* from = nullptr;
    if (const int32_t status = Lock(&target); status != 0)
        return status;
    const int32_t sourceStatus = source->Lock(&from);
    if (sourceStatus == 0) {
        std::memmove(target, from, count);
        source->Unlock();
    }
    // Releases the target even when the source could not be locked, so a failed copy leaves no
    // lock behind.
    Unlock();
    return sourceStatus;
}

void* CSMemObject::GetUserPointer()
{
    return pUser;
}

void CSMemObject::SetLockCount(WORD count)
{
    // Masking keeps the count out of the flags: 0x4002 with count 3 becomes 0x4003.
    wState = static_cast<WORD>((wState & ~kLockMask) | (count & kLockMask));
}

WORD CSMemObject::GetLockCount() const
{
    return wState & kLockMask;
}

void CSMemObject::SetAllocated(BOOL on)
{
    wState = on ? (wState | kAllocated) : (wState & ~kAllocated);
}

BOOL CSMemObject::IsAllocated() const
{
    return (wState & kAllocated) != 0;
}

void CSMemObject::SetZero(BOOL on)
{
    wState = on ? (wState | kZeroSized) : (wState & ~kZeroSized);
}

BOOL CSMemObject::IsZero() const
{
    return (wState & kZeroSized) != 0;
}

BOOL CSMemObject::IsDataValid() const
{
    if (wTag != kTag)
        return FALSE;
    const bool allocated = IsAllocated();
    const bool zero = IsZero();
    if (allocated && zero)
        return FALSE;
    // Locks need something to lock: 0x0001 is invalid, while 0x4001 and 0x8001 are valid.
    return GetLockCount() == 0 || allocated || zero;
}

void CSMemObject::SetPointer(void* user)
{
    pUser = user;
}

CSMemOSAlign CSMemObject::GetAlignVal() const
{
    return eAlign;
}

DWORD CSMemObject::GetAlignNum() const
{
    return GetAlignNum(eAlign);
}

DWORD CSMemObject::GetAlignNum(CSMemOSAlign align)
{
    // Indexed by alignment code, not by bytes: code 3 gives 4 and code 5 gives 64.
    static constexpr DWORD kBytes[] = {0, 1, 2, 4, 8, 64};
    return IsAlignInRange(align) ? kBytes[align] : 0;
}

// Takes over state, lock count and alignment but no storage, which the concrete class must move
// itself. The source keeps its tag and so remains a valid empty object; it must not be the object
// itself, whose state would be cleared.
void CSMemObject::MoveMembers(CSMemObject* from)
{
    wState = from->wState;
    wTag = from->wTag;
    pUser = from->pUser;
    eAlign = from->eAlign;
    from->wState = 0;
    from->pUser = nullptr;
    from->eAlign = CSMemAlignNone;
}

bool CSMemObject::IsAlignInRange(CSMemOSAlign align)
{
    return align >= CSMemAlignNone && align <= CSMemAlign64;
}
