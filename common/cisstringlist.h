#pragma once
// A bounded list of copied 8-bit strings, kept in a memory collection of its own.
#include "common/csmemcollection.h"

enum CISStrErr : int32_t {
    CISStrOK = 0,
    CISStrNotValid = -730,
    CISStrNotReadable = -731,
    // Already full, or no memory for an entry.
    CISStrFull = -732,
};

class CISStringList final {
public:
    static constexpr DWORD kValid = 52;
    static constexpr BYTE kMaxEntries = 255;

    CISStringList() = default;
    ~CISStringList();
    CISStringList(const CISStringList&) = delete;
    CISStringList& operator=(const CISStringList&) = delete;

    // Appends a copy of the string.
    CISStrErr Add(const char* s);
    // Removes the last entry, then adds s when given.
    CISStrErr Replace(const char* s);
    // The string at 1-based position n; 0 gives the last one; null beyond the count.
    const char* Find(BYTE n);
    // Total length of all strings.
    DWORD Length();
    BYTE Count();
    BOOL IsListInvariant();

private:
    struct Entry {
        DWORD dwSize;
        Entry* pNext;
        char* pString;
    };

    Entry* CreateStrEntry(DWORD length);
    void DeleteFirstEntry();
    void DeleteLastEntry();
    void ReleaseEntry(Entry* entry);
    void ResetCursor();
    bool IsValid() const;

    DWORD dwValid = kValid;
    CSMemCollection collection;
    Entry* pFirst = nullptr;
    Entry* pLast = nullptr;
    Entry* pCursor = nullptr;
    BYTE nCount = 0;
    BYTE nCursor = 1;
};
