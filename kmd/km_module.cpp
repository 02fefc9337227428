// The module entry: remembers the module's handle and directory, and loads the partner
// modules from that directory at attach.
#include "kmd/km_module.h"

#include "kmd/km_partners.h"
#include "kmd/km_path.h"
#include "platform/module/module.h"

namespace {

constexpr DWORD kPathCapacity = 4096;

std::atomic<HINSTANCE> moduleHandle{nullptr};
std::u16string moduleDirectory;

// The file's directory; false when the path cannot be had whole.
bool FindModuleDirectory(HINSTANCE module)
{
    std::u16string path(kPathCapacity, u'\0');
    const DWORD length = GetModuleFileNameW(module, path.data(), kPathCapacity);
    if (length == 0 || length >= kPathCapacity)
        return false;
    path.resize(length);
    const size_t separator = path.find_last_of(u'/');
    moduleDirectory = separator == std::u16string::npos ? path : path.substr(0, separator);
    return true;
}

BOOL KMDllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/)
{
    moduleHandle.store(module);
    if (reason == DLL_PROCESS_ATTACH) {
        const bool found = moduleDirectory.empty() ? FindModuleDirectory(module) : true;
        // The partners load by absolute path; "Path" is kept for what the system loads by name.
        KMAddToPath(moduleDirectory);
        KMLoadPartners();
        return found ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
        KMFreePartners();
    return TRUE;
}

} // namespace

HINSTANCE KMModuleHandle()
{
    return moduleHandle.load();
}

const std::u16string& KMModuleDirectory()
{
    return moduleDirectory;
}

QX_MODULE(KMDllMain)
