/*
 * Keeps up to 100 capability objects so that later requests for the same printer get the object
 * already built. A request enters through VPCapGetPointer, takes the cache lock, searches the
 * slots and builds a new object in a free slot when the search finds none. The slots and the lock
 * live in one shared state object. VPCapCacheFind and VPCapCacheCreate take the lock again while
 * VPCapGetPointer holds it, so the mutex has to admit its holder a second time. Pointers handed
 * out die with VPCapCacheFree.
 */
#include "capdb/vp_cap_cache.h"

#include <array>
#include <memory>
#include <mutex>

#include "capdb/vp_cap_internal.h"
#include "common/c32/csmutex.h"
#include "common/c32/csperprinter.h"
#include "platform/win/last_error.h"

namespace qx::capdb {
namespace {

constexpr size_t kCacheSlots = 100;
constexpr WCHAR kCacheMutexName[] = u"QELTAvpcap";
constexpr WCHAR kDefaultPort[] = u"LPT1:";

struct CacheState {
    std::array<VPCapabilities*, kCacheSlots> slots{};
    // Made on first use, so a process that never asks for capabilities holds no lock file.
    std::unique_ptr<CSMutex> mutex;
    // Guards the making, dropping and releasing of the mutex above; the slots are guarded by that
    // mutex itself.
    std::mutex mutexCreation;
};

// Made by the first use, which is the library's attach: so it outlives the detach.
CacheState& State()
{
    static CacheState state;
    return state;
}

class CacheLock {
public:
    CacheLock() : held_(VPCapCacheLock()) {}
    ~CacheLock()
    {
        if (held_)
            VPCapCacheUnlock();
    }
    // A copy would release the same lock a second time.
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};

} // namespace

void VPCapCacheInit()
{
    State().slots.fill(nullptr);
}

// Runs at detach, when no other thread of the process can be inside the library any more.
void VPCapCacheFree()
{
    CacheState& state = State();
    {
        const std::scoped_lock creation(state.mutexCreation);
        state.mutex.reset();
    }
    for (VPCapabilities*& slot : state.slots) {
        // Free slots are null, and deleting null does nothing, so they need no test.
        CapabilitiesAccess::Destroy(slot);
        slot = nullptr;
    }
}

bool VPCapCacheLock()
{
    CacheState& state = State();
    CSMutex* mutex = nullptr;
    {
        const std::scoped_lock creation(state.mutexCreation);
        if (!state.mutex)
            state.mutex = std::make_unique<CSMutex>(kCacheMutexName);
        mutex = state.mutex.get();
    }
    // The wait happens after mutexCreation is let go. VPCapCacheUnlock needs mutexCreation to
    // release the lock, so waiting with it held would block the very holder being waited for.
    return mutex->Aquire() == 0;
}

void VPCapCacheUnlock()
{
    CacheState& state = State();
    const std::scoped_lock creation(state.mutexCreation);
    if (state.mutex)
        state.mutex->Release();
}

VPCapabilities* VPCapCacheFind(CSPerPrinter& printer)
{
    const CacheLock lock;
    if (!lock.held())
        return nullptr;
    for (VPCapabilities* cached : State().slots) {
        if (cached != nullptr && CapabilitiesAccess::Matches(*cached, printer))
            return cached;
    }
    return nullptr;
}

VPCapabilities* VPCapCacheCreate(CSPerPrinter& printer)
{
    const CacheLock lock;
    if (!lock.held())
        return nullptr;
    for (VPCapabilities*& slot : State().slots) {
        if (slot == nullptr) {
            LONG error = 0;
            // When the object cannot be made the slot stays null, so a later request can use it
            // again.
            slot = CapabilitiesAccess::Create(printer, error);
            return slot;
        }
    }
    return nullptr;
}

} // namespace qx::capdb

using namespace qx::capdb;

LONG VPCapabilities::VPCapGetPointer(VPCapabilities*& out, CSPerPrinter& printer)
{
    out = nullptr;
    return qx::CatchToLastError(kMissing, [&] {
        // Held over both search and creation, so two threads asking for one new printer cannot
        // each build an object for it.
        const CacheLock lock;
        if (!lock.held())
            return kMissing;
        VPCapabilities* capabilities = VPCapCacheFind(printer);
        if (capabilities == nullptr)
            capabilities = VPCapCacheCreate(printer);
        out = capabilities;
        return capabilities ? LONG{0} : kMissing;
    });
}

LONG VPCapabilities::VPCapGetPointer(VPCapabilities*& out, const WCHAR* printerName, const WCHAR* port)
{
    out = nullptr;
    return qx::CatchToLastError(kMissing, [&] {
        if (printerName == nullptr)
            return kMissing;
        // A null or empty port counts as LPT1:, so such requests share one cached object per
        // printer name.
        const WCHAR* portName = port != nullptr && *port != u'\0' ? port : kDefaultPort;
        PerPrinterErr error = PerPrinterOK;
        CSPerPrinter printer(error, portName, printerName);
        return VPCapGetPointer(out, printer);
    });
}
