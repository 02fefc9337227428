// QELTAIME: the library entry, its string resources and its one export, VDApiCreate.
#include "engine/imaging/plat_system.h"
#include "enhance/vd_api_object.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

#include <new>

namespace {

constexpr UINT kStageChoiceId = 104;
constexpr UINT kSpareChoiceId = 102;

// Position 0 the interpolator (3: SSE), 1 the filter (2: SSE), 2 the replication detector
// (1: on), 3 the tone stage (1: on); the SSE variants fall back to the plain ones.
constexpr QxStringEntry kStrings[] = {
    {kSpareChoiceId, u"000"},
    {kStageChoiceId, u"3211"},
};

constexpr QxResourceTable kResources = {
    .entries = nullptr,
    .entryCount = 0,
    .strings = kStrings,
    .stringCount = std::size(kStrings),
};

// The module's only state: the handle its strings are read from.
HINSTANCE gModule = nullptr;

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        if (gModule == nullptr)
            gModule = instance;
    }
    return TRUE;
}

VDApi* CreateEngine() noexcept
{
    try {
        char16_t choice[128] = {};
        char16_t spare[128] = {};
        LoadStringW(gModule, kStageChoiceId, choice, static_cast<int>(std::size(choice)));
        LoadStringW(gModule, kSpareChoiceId, spare, static_cast<int>(std::size(spare)));
        return new (std::nothrow) qx::enhance::VDApiObject(choice, IsSSEAvailable() != 0, spare);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) VDApi* VDApiCreate()
{
    return CreateEngine();
}

namespace {
const QxExportEntry kExports[] = {{1, "VDApiCreate", reinterpret_cast<FARPROC>(&VDApiCreate)}};
} // namespace

QX_MODULE_RESOURCES(kResources)
QX_MODULE_EXPORTS(kExports)
QX_MODULE(DllMain)
