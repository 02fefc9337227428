#pragma once
// One change of a named-settings store at a time, across every process of the machine: a
// change reads the count, writes entries and writes the count back, and two writers in those
// steps at once would number over each other. The lock is held from construction to
// destruction; the thread that holds it may take it again.
#include "common/c32/csmutex.h"

namespace qx::settings {

class StoreLock {
public:
    // `storeName` is the set name of the store ("QuickSets", "Watermarks", "CustPaperSize");
    // one lock covers the user's and the printers' values of that store.
    explicit StoreLock(const WCHAR* storeName);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // False when the lock could not be had; the change must then not be made.
    bool Held() const { return held_; }

private:
    CSMutex mutex_;
    bool held_ = false;
};

} // namespace qx::settings
