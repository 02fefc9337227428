// Loading and enabling a driver module.
#include "platform/host/driver.h"

#include "platform/host/host_error.h"
#include "platform/module/module.h"
#include "platform/win/last_error.h"

#include <string>

namespace qx::host {
namespace {

// Brings up a driver module and copies its hook table, so a constructed Driver is ready for jobs.
// The constructor loads the module and calls Enable, which throws HostError when the driver fails,
// is too old or lacks a hook listed here. The destructor disables the driver before unloading it.
constexpr ULONG kRequiredHooks[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV,
                                    INDEX_DrvEnableSurface, INDEX_DrvDisableSurface};

} // namespace

Driver::Driver(const std::filesystem::path& module)
{
    if (!module.is_absolute())
        throw HostError("driver module path is not absolute: " + module.string());
    module_ = LoadLibraryW(module.u16string().c_str());
    if (!module_)
        throw HostError("driver module does not load: " + module.string() + " (error " +
                        std::to_string(GetLastError()) + ")");
    try {
        Enable();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the module has to be released
        // here.
        FreeLibrary(module_);
        throw;
    }
}

void Driver::Enable()
{
    const auto enable = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(module_, "DrvEnableDriver"));
    if (!enable)
        throw HostError("driver module has no DrvEnableDriver");
    DRVENABLEDATA data{};
    if (!enable(DDI_DRIVER_VERSION_NT5, sizeof(data), &data))
        throw HostError("DrvEnableDriver failed (error " + std::to_string(GetLastError()) + ")");
    if (data.iDriverVersion < DDI_DRIVER_VERSION_NT5)
        throw HostError("driver version too old: " + std::to_string(data.iDriverVersion));
    if (data.c > 0 && !data.pdrvfn)
        throw HostError("driver hook table missing");
    version_ = data.iDriverVersion;
    // Set ignores an index of INDEX_LAST or above, and a repeated index keeps its last function.
    for (ULONG i = 0; i < data.c; ++i)
        hooks_.Set(data.pdrvfn[i].iFunc, data.pdrvfn[i].pfn);
    for (ULONG index : kRequiredHooks) {
        if (!hooks_.Has(index))
            throw HostError("driver lacks hook " + std::to_string(index));
    }
}

Driver::~Driver()
{
    // The export is optional, and it must be called while the module is still loaded.
    if (const auto disable = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(module_, "DrvDisableDriver")))
        disable();
    FreeLibrary(module_);
}

} // namespace qx::host
