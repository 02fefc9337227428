/*
 * Keeps the state the services share in the process: the module handle, the module that resources
 * come from, and the busy flag. Attach stores the handle before it sets up the dialog registry,
 * and detach takes down the registry and then the model table.
 */
#include "services/module/svb_module.h"

#include "platform/module/module.h"
#include "services/dialogs/dialog_registry.h"
#include "services/model/toolbox_cap.h"

namespace qx::services {
namespace {

HMODULE g_module = nullptr;
HMODULE g_resources = nullptr;
bool g_busy = false;

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        InitDialogRegistry();
    } else if (reason == DLL_PROCESS_DETACH) {
        DestroyDialogRegistry();
        CToolboxCap::ExitInstance();
    }
    return TRUE;
}

} // namespace

HMODULE SvbModule() { return g_module; }

HMODULE ResourceModule() { return g_resources ? g_resources : g_module; }

void UseResourcesFrom(HMODULE module)
{
    g_resources = module;
    // The model table was read from the earlier resources, so it is dropped and read again on next
    // use.
    CToolboxCap::ExitInstance();
}

ServiceTurn::ServiceTurn()
{
    if (!g_busy)
        g_busy = taken_ = true;
}

ServiceTurn::~ServiceTurn()
{
    // A turn that was refused must not free the flag held by the one still running.
    if (taken_)
        g_busy = false;
}

} // namespace qx::services

QX_MODULE(qx::services::DllMain)
