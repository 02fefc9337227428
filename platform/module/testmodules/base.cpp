// A module that the partner links against: its attach runs although nobody loads it by name,
// and its symbol must not be returned as the partner's own.
#include "platform/module/module.h"
#include "platform/module/testmodules/ledger.h"

extern "C" int QxtShared()
{
    return 17;
}

namespace {

BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        QxtLedgerNote("base:attach");
    else if (reason == DLL_PROCESS_DETACH)
        QxtLedgerNote("base:detach");
    return TRUE;
}

} // namespace

QX_MODULE(DllMain)
