/*
 * Loads the two partner modules on demand and resolves the entry points the forwarders call. Each
 * partner has an atomic slot for its handle, and both the load at attach and the binding of an
 * entry go through the same lookup, so a partner that failed to load at attach is tried again at
 * the next bind. Detach empties both slots and frees what they held.
 */
#include "kmd/km_partners.h"

#include "kmd/km_module.h"

namespace {

std::atomic<HMODULE> guiModule{nullptr};
std::atomic<HMODULE> ddiModule{nullptr};

std::atomic<HMODULE>& ModuleSlot(KMPartner partner)
{
    return partner == KMPartner::Gui ? guiModule : ddiModule;
}

const char16_t* FileName(KMPartner partner)
{
    return partner == KMPartner::Gui ? u"QELTAGUI.DLL" : u"QELTADDI.DLL";
}

// Only the module's own directory: never the current directory or a search path.
HMODULE LoadFromDriverDirectory(KMPartner partner)
{
    const std::u16string& directory = KMModuleDirectory();
    if (directory.empty())
        return nullptr;
    const std::u16string path = directory + u"/" + FileName(partner);
    return LoadLibraryW(path.c_str());
}

// Two first calls at once may both load; the one that loses the race gives its reference back.
HMODULE PartnerModule(KMPartner partner)
{
    std::atomic<HMODULE>& slot = ModuleSlot(partner);
    HMODULE module = slot.load();
    if (module != nullptr)
        return module;
    HMODULE loaded = LoadFromDriverDirectory(partner);
    if (loaded == nullptr)
        return nullptr;
    // On a lost race compare_exchange_strong puts the winner's handle into module, so the second
    // return hands out the slot's handle, not the one just freed.
    if (!slot.compare_exchange_strong(module, loaded)) {
        FreeLibrary(loaded);
        return module;
    }
    return loaded;
}

void FreeSlot(std::atomic<HMODULE>& slot)
{
    if (HMODULE module = slot.exchange(nullptr))
        FreeLibrary(module);
}

} // namespace

void KMLoadPartners()
{
    PartnerModule(KMPartner::Gui);
    PartnerModule(KMPartner::Ddi);
}

void KMFreePartners()
{
    FreeSlot(guiModule);
    FreeSlot(ddiModule);
}

FARPROC KMBindEntry(KMBoundEntry& entry)
{
    HMODULE module = PartnerModule(entry.partner);
    if (module == nullptr)
        return nullptr;
    FARPROC address = entry.address.load();
    if (address == nullptr) {
        // GetProcAddress takes an ordinal as a pointer whose value is the ordinal itself, so
        // ordinal 12 is passed as address 12.
        const LPCSTR ordinalOrName =
            entry.ordinal != 0 ? reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(entry.ordinal)) : entry.name;
        address = GetProcAddress(module, ordinalOrName);
        entry.address.store(address);
    }
    return address;
}
