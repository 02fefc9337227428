/*
 * Keeps C strings in a singly linked list whose entries and texts are separate blocks from one
 * collection. Positions count from 1, and a cursor remembers the last one found so that reading in
 * order takes one step per call. Removing an entry unlinks it first and then releases it, which
 * also sends the cursor back to the start.
 */
#include "common/cisstringlist.h"

#include <cstring>
#include <new>

#include "common/csstring.h"

namespace {

constexpr const char* kSource = "cisstr";
constexpr DWORD kEntryLine = 215;
constexpr DWORD kStringLine = 227;

BYTE* AsBytes(void* p)
{
    return static_cast<BYTE*>(p);
}

} // namespace

CISStringList::~CISStringList()
{
    while (pFirst != nullptr)
        DeleteFirstEntry();
    dwValid = 0;
}

CISStrErr CISStringList::Add(const char* s)
{
    if (s == nullptr)
        return CISStrNotReadable;
    if (nCount >= kMaxEntries)
        return CISStrFull;
    if (!IsValid())
        return CISStrNotValid;
    const DWORD length = CSStrlen(s);
    Entry* entry = CreateStrEntry(length);
    if (entry == nullptr)
        return CISStrFull;
    // The extra byte copies the terminator, for which CreateStrEntry reserved room.
    std::memcpy(entry->pString, s, size_t{length} + 1);
    return CISStrOK;
}

CISStrErr CISStringList::Replace(const char* s)
{
    if (!IsValid())
        return CISStrNotValid;
    // Does nothing on an empty list, so Replace then acts as Add; a null string only removes the
    // last entry.
    DeleteLastEntry();
    return s == nullptr ? CISStrOK : Add(s);
}

const char* CISStringList::Find(BYTE n)
{
    if (!IsValid() || nCount == 0)
        return nullptr;
    // Position 0 stands for the last entry and leaves the cursor alone.
    if (n == 0)
        return pLast->pString;
    // After Find(2), Find(3) just follows one link. Stepping past the end returns null and rewinds
    // the cursor.
    if (n == nCursor + 1) {
        Entry* next = pCursor->pNext;
        if (next == nullptr) {
            ResetCursor();
            return nullptr;
        }
        pCursor = next;
        nCursor = n;
        return next->pString;
    }
    if (n > nCount)
        return nullptr;
    Entry* entry = pFirst;
    for (BYTE position = 1; position < n; ++position)
        entry = entry->pNext;
    pCursor = entry;
    nCursor = n;
    return entry->pString;
}

DWORD CISStringList::Length()
{
    if (!IsValid())
        return 0;
    DWORD total = 0;
    for (Entry* entry = pFirst; entry != nullptr; entry = entry->pNext)
        total += CSStrlen(entry->pString);
    return total;
}

BYTE CISStringList::Count()
{
    return IsValid() ? nCount : 0;
}

BOOL CISStringList::IsListInvariant()
{
    if (!IsValid())
        return FALSE;
    // An empty list keeps its cursor number at 1 although its cursor pointer is null.
    if (nCount == 0)
        return pFirst == nullptr && pLast == nullptr && pCursor == nullptr && nCursor == 1;
    if (pFirst == nullptr || pLast == nullptr || pCursor == nullptr || pLast->pNext != nullptr)
        return FALSE;
    if (nCount == 1)
        return pFirst == pLast && pCursor == pFirst && nCursor == 1;
    return pFirst != pLast && nCursor >= 1 && nCursor <= nCount;
}

CISStringList::Entry* CISStringList::CreateStrEntry(DWORD length)
{
    BYTE* entryBytes = nullptr;
    BYTE* stringBytes = nullptr;
    if (collection.NewBlockPtrA(sizeof(Entry), CSMEMBLOCK_ALIGN_8, &entryBytes, kSource, kEntryLine) != 0)
        return nullptr;
    if (collection.NewBlockPtrA(length + 1, 0, &stringBytes, kSource, kStringLine) != 0) {
        // Gives the entry block back, so a failed second allocation leaves the list and its count
        // unchanged.
        collection.DeleteBlockPtr(entryBytes);
        return nullptr;
    }
    auto* entry = new (entryBytes) Entry{sizeof(Entry), nullptr, reinterpret_cast<char*>(stringBytes)};
    ++nCount;
    // Only the first entry sets the cursor; later ones are appended without disturbing a read in
    // progress.
    if (pLast == nullptr) {
        pFirst = entry;
        pCursor = entry;
        nCursor = 1;
    } else {
        pLast->pNext = entry;
    }
    pLast = entry;
    return entry;
}

void CISStringList::DeleteFirstEntry()
{
    Entry* entry = pFirst;
    if (entry == nullptr)
        return;
    pFirst = entry->pNext;
    // Without this, the next append would link through a released entry.
    if (pFirst == nullptr)
        pLast = nullptr;
    ReleaseEntry(entry);
}

void CISStringList::DeleteLastEntry()
{
    if (pFirst == pLast) {
        DeleteFirstEntry();
        return;
    }
    Entry* before = pFirst;
    // Entries have no backward link, so the one before the last is found by walking from the
    // front.
    while (before->pNext != pLast)
        before = before->pNext;
    before->pNext = nullptr;
    Entry* last = pLast;
    pLast = before;
    ReleaseEntry(last);
}

void CISStringList::ReleaseEntry(Entry* entry)
{
    // The text goes first, because its address is held in the entry.
    collection.DeleteBlockPtr(AsBytes(entry->pString));
    collection.DeleteBlockPtr(AsBytes(entry));
    --nCount;
    // The cursor may have pointed at the released entry. Callers have already updated pFirst, so
    // this picks a live entry or null.
    ResetCursor();
}

void CISStringList::ResetCursor()
{
    pCursor = pFirst;
    nCursor = 1;
}

bool CISStringList::IsValid() const
{
    return dwValid == kValid;
}
