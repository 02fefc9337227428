/*
 * Finds, loads and locks table resources in the registered module, and turns the system's null
 * results into status codes. PlatSetModuleHandle must run before tables are loaded, since
 * PlatLoadResource searches the module stored there; its handle then goes to PlatLockResource for
 * the bytes.
 */
#include "engine/imaging/plat_resources.h"

#include "engine/imaging/plat_status.h"
#include "platform/module/resource.h"

#include <atomic>

namespace {

std::atomic<HMODULE> ownModule{nullptr};

} // namespace

void PlatSetModuleHandle(HMODULE module)
{
    ownModule.store(module);
}

HMODULE PlatModuleHandle()
{
    return ownModule.load();
}

int32_t PlatLoadResource(WORD id, HGLOBAL* handle, DWORD* size)
{
    *handle = nullptr;
    const HMODULE module = PlatModuleHandle();
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kPlatTableResourceType));
    if (found == nullptr)
        return kPlatNotFound;
    *handle = LoadResource(module, found);
    if (*handle == nullptr)
        return kPlatNotFound;
    // Reached only on success, so after a failure the caller's size is unchanged.
    if (size != nullptr)
        *size = SizeofResource(module, found);
    return kPlatOk;
}

int32_t PlatLockResource(HGLOBAL handle, const void** pointer)
{
    *pointer = handle != nullptr ? LockResource(handle) : nullptr;
    return *pointer != nullptr ? kPlatOk : kPlatNotFound;
}

int32_t PlatUnlockResource(HGLOBAL)
{
    return kPlatOk;
}

int32_t PlatFreeResource(HGLOBAL handle)
{
    // FreeResource returns zero on success, so a nonzero result is the failure case.
    return FreeResource(handle) ? kPlatNotFound : kPlatOk;
}

HMODULE PlatLoadLibrary(const char* name)
{
    return LoadLibraryA(name);
}

int32_t PlatGetProcAddress(HMODULE module, const char* name, FARPROC* entry)
{
    *entry = GetProcAddress(module, name);
    return *entry != nullptr ? kPlatOk : kPlatNotFound;
}
