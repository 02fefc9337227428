// A module whose entry refuses the attach.
#include "platform/module/module.h"
#include "platform/module/testmodules/ledger.h"

namespace {

BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        QxtLedgerNote("refuse:attach");
    else if (reason == DLL_PROCESS_DETACH)
        QxtLedgerNote("refuse:detach");
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}

} // namespace

QX_MODULE(DllMain)
