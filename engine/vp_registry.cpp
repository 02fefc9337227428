// The registry of virtual printers: ten slots of entries found by a key made of the
// printer's identity strings, each with its busy mark and cancel words.
#include "inc/vp_registry.h"

#include <memory>
#include <string>

#include "common/c32/csmutex.h"
#include "common/c32/csperprinter.h"
#include "common/csstring.h"
#include "engine/engine_log.h"
#include "engine/vp.h"
#include "inc/device_context.h"
#include "platform/sync/mutex.h"
#include "platform/win/handle_table.h"

namespace qx::engine {
namespace {

constexpr int32_t kSelectors = 2;

struct VPRegistryEntry {
    VirtualPrinter* pVirtualPrinter = nullptr;
    std::u16string key;
    DWORD dwBusy = 0;
    // Held while the busy mark is set (see BusyClaimName).
    HANDLE hBusyClaim = nullptr;
    LONG lCancel[kSelectors] = {};
    // Device contexts holding the object through VPGetPointer.
    DWORD dwUsers = 0;
};

struct VPRegistry {
    VPRegistryEntry* slots[kVPRegistrySlots] = {};
    CSMutex mutex{u"QELTAvp"};
};

VPRegistry* g_registry = nullptr;

class RegistryLock {
public:
    RegistryLock() : held_(g_registry != nullptr && g_registry->mutex.Aquire() == 0) {}
    ~RegistryLock()
    {
        if (held_)
            g_registry->mutex.Release();
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

std::u16string VPRegistryMakeKey(const CSPerPrinter& printer)
{
    std::u16string key;
    for (const WCHAR* part : {printer.GetCStr(CSPerPrinterDriverName), u"|", printer.GetCStr(CSPerPrinterIdentity)}) {
        for (const WCHAR* c = part; c != nullptr && *c != u'\0'; ++c)
            key += CSiToupper(*c);
    }
    return key;
}

// On Windows every job of a printer runs in the spooler's one process, so the busy mark of
// this process's table is the machine's; here each print host is a process of its own. A set
// busy mark therefore also holds a system-wide named mutex of its key, so that a job started
// in another process sees the printer's port in use.
std::u16string BusyClaimName(const std::u16string& key)
{
    return u"QELTAvpbusy|" + key;
}

void ClaimBusy(VPRegistryEntry& entry)
{
    if (entry.hBusyClaim != nullptr)
        return;
    HANDLE claim = CreateMutexW(nullptr, FALSE, BusyClaimName(entry.key).c_str());
    if (claim != nullptr && WaitForSingleObject(claim, 0) == WAIT_OBJECT_0)
        entry.hBusyClaim = claim;
    else if (claim != nullptr)
        CloseHandle(claim);
}

void ReleaseBusy(VPRegistryEntry& entry)
{
    if (entry.hBusyClaim == nullptr)
        return;
    ReleaseMutex(entry.hBusyClaim);
    CloseHandle(entry.hBusyClaim);
    entry.hBusyClaim = nullptr;
}

// Another process holds the busy mark of the key.
bool BusyElsewhere(const std::u16string& key)
{
    HANDLE claim = CreateMutexW(nullptr, FALSE, BusyClaimName(key).c_str());
    if (claim == nullptr)
        return false;
    const DWORD waited = WaitForSingleObject(claim, 0);
    if (waited == WAIT_OBJECT_0)
        ReleaseMutex(claim);
    CloseHandle(claim);
    return waited == WAIT_TIMEOUT;
}

VPRegistryEntry* VPRegistryFind(const CSPerPrinter& printer)
{
    const std::u16string key = VPRegistryMakeKey(printer);
    for (DWORD i = 0; i < kVPRegistrySlots; ++i) {
        VPRegistryEntry* entry = g_registry->slots[i];
        if (entry != nullptr && entry->key == key)
            return entry;
    }
    return nullptr;
}

// The new entry, in the first empty slot; null when all are taken.
VPRegistryEntry* VPRegistryAdd(const CSPerPrinter& printer, VirtualPrinter* vp)
{
    for (VPRegistryEntry*& slot : g_registry->slots) {
        if (slot != nullptr)
            continue;
        auto entry = std::make_unique<VPRegistryEntry>();
        entry->key = VPRegistryMakeKey(printer);
        entry->pVirtualPrinter = vp;
        entry->dwUsers = 1;
        slot = entry.release();
        return slot;
    }
    return nullptr;
}

// The registered object, or a new one registered now; null when none can be.
VirtualPrinter* FindOrRegister(CSPerPrinter& printer)
{
    if (VPRegistryEntry* entry = VPRegistryFind(printer)) {
        ++entry->dwUsers;
        return entry->pVirtualPrinter;
    }
    LONG status = 0;
    auto vp = std::make_unique<VirtualPrinter>(printer, &status);
    if (status != 0 || VPRegistryAdd(printer, vp.get()) == nullptr)
        return nullptr;
    return vp.release();
}

template <class Action>
int32_t GuardedRegistryCall(int32_t failure, Action action)
{
    try {
        return action();
    } catch (...) {
        return failure;
    }
}

} // namespace

void CreateVPRegistry()
{
    if (g_registry == nullptr)
        g_registry = new VPRegistry;
}

void DestroyVPRegistry()
{
    if (g_registry == nullptr)
        return;
    for (VPRegistryEntry*& entry : g_registry->slots) {
        if (entry != nullptr)
            ReleaseBusy(*entry);
        delete entry;
        entry = nullptr;
    }
    delete g_registry;
    g_registry = nullptr;
}

} // namespace qx::engine

using namespace qx::engine;

extern "C" int32_t VPGetPointer(CSPerPrinter* printer, VirtualPrinter** out)
{
    if (out == nullptr)
        return kBadArgument;
    *out = nullptr;
    return GuardedRegistryCall(kVPNotRegistered, [&] {
        RegistryLock lock;
        if (!lock || printer == nullptr)
            return kVPNotRegistered;
        *out = FindOrRegister(*printer);
        return *out != nullptr ? 0 : kVPNotRegistered;
    });
}

extern "C" int32_t VPFindPointer(CSPerPrinter* printer, VirtualPrinter** out)
{
    if (out == nullptr)
        return kBadArgument;
    *out = nullptr;
    return GuardedRegistryCall(kVPNotRegistered, [&] {
        RegistryLock lock;
        VPRegistryEntry* entry = lock && printer != nullptr ? VPRegistryFind(*printer) : nullptr;
        if (entry == nullptr)
            return kVPNotRegistered;
        *out = entry->pVirtualPrinter;
        return 0;
    });
}

extern "C" int32_t VPDestroy(VirtualPrinter* vp)
{
    return GuardedRegistryCall(kGuardFault, [&] {
        RegistryLock lock;
        if (!lock || vp == nullptr)
            return kVPUnknownObject;
        for (DWORD i = 0; i < kVPRegistrySlots; ++i) {
            VPRegistryEntry* entry = g_registry->slots[i];
            if (entry == nullptr || entry->pVirtualPrinter != vp)
                continue;
            if (entry->dwUsers > 1) {
                --entry->dwUsers;
                return 0;
            }
            ReleaseBusy(*entry);
            delete entry;
            g_registry->slots[i] = nullptr;
            delete vp;
            return 0;
        }
        return kVPUnknownObject;
    });
}

namespace {

// Runs `action` on the printer's entry under the registry lock; `absent` when there is none.
template <class Action>
int32_t WithEntry(CSPerPrinter* printer, int32_t absent, Action action)
{
    return GuardedRegistryCall(absent, [&] {
        RegistryLock lock;
        VPRegistryEntry* entry = lock && printer != nullptr ? VPRegistryFind(*printer) : nullptr;
        return entry != nullptr ? action(*entry) : absent;
    });
}

bool ValidSelector(int32_t selector)
{
    return selector >= 0 && selector < kSelectors;
}

} // namespace

extern "C" BOOL VPIsVPBusy(CSPerPrinter* printer)
{
    return GuardedRegistryCall(FALSE, [&] {
        RegistryLock lock;
        if (!lock || printer == nullptr)
            return FALSE;
        const VPRegistryEntry* entry = VPRegistryFind(*printer);
        if (entry != nullptr && entry->dwBusy != 0)
            return TRUE;
        return BusyElsewhere(VPRegistryMakeKey(*printer)) ? TRUE : FALSE;
    });
}

extern "C" int32_t VPSetVPBusy(CSPerPrinter* printer)
{
    WithEntry(printer, 0, [](VPRegistryEntry& entry) {
        entry.dwBusy = 1;
        ClaimBusy(entry);
        return 0;
    });
    return 0;
}

extern "C" int32_t VPSetVPNotBusy(CSPerPrinter* printer)
{
    WithEntry(printer, 0, [](VPRegistryEntry& entry) {
        entry.dwBusy = 0;
        ReleaseBusy(entry);
        return 0;
    });
    return 0;
}

extern "C" int32_t JvxSetCancelState(CSPerPrinter* printer, int32_t selector, int32_t value)
{
    if (!ValidSelector(selector))
        return kBadArgument;
    return WithEntry(printer, kBadArgument, [&](VPRegistryEntry& entry) {
        entry.lCancel[selector] = value;
        return 0;
    });
}

extern "C" int32_t JvxGetCancelState(CSPerPrinter* printer, int32_t selector, int32_t* value)
{
    if (value == nullptr)
        return kBadArgument;
    *value = 0;
    if (!ValidSelector(selector))
        return kBadArgument;
    return WithEntry(printer, kBadArgument, [&](VPRegistryEntry& entry) {
        *value = entry.lCancel[selector];
        return 0;
    });
}

extern "C" int32_t JvxCheckCancel(DeviceContext* dc, SHORT /*unused*/, HWND /*window*/)
{
    if (dc == nullptr)
        return 0;
    int32_t cancel = 0;
    JvxGetCancelState(dc->pPrinter, static_cast<int32_t>(dc->dwCancelSelector), &cancel);
    return cancel != 0 ? kJobCancelled : 0;
}
