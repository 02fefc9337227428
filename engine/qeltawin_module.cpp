// QELTAWIN as a module: at process attach it keeps its handle for the imaging utilities'
// resources and creates the virtual-printer registry; at detach it frees the registry.
#include "engine/imaging/plat_resources.h"
#include "inc/vp_registry.h"
#include "platform/module/module.h"

namespace {

BOOL QeltawinEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        PlatSetModuleHandle(instance);
        qx::engine::CreateVPRegistry();
    } else if (reason == DLL_PROCESS_DETACH) {
        qx::engine::DestroyVPRegistry();
    }
    return TRUE;
}

} // namespace

QX_MODULE(QeltawinEntry)
