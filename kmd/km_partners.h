#pragma once
// The two partner modules, QELTAGUI and QELTADDI, loaded from the driver's own directory by
// absolute path, and the cached entry addresses the forwarders bind in them.
#include <atomic>

#include "platform/module/module.h"

enum class KMPartner { Gui, Ddi };

// One forwarded entry: its partner, its ordinal (or, when 0, its name), and its address
// once bound.
struct KMBoundEntry {
    KMPartner partner;
    WORD ordinal;
    const char* name;
    std::atomic<FARPROC> address{nullptr};
};

// Loads both partners at attach; frees what was loaded at detach.
void KMLoadPartners();
void KMFreePartners();

// The entry's address, loading its partner when it is not loaded yet and binding the entry
// on first use; null when either cannot be had (the next call tries again).
FARPROC KMBindEntry(KMBoundEntry& entry);

// The bound entry as its real function type, or null.
template <class Function>
Function* KMBound(KMBoundEntry& entry)
{
    return reinterpret_cast<Function*>(KMBindEntry(entry));
}
