// QELTAMON as a module: its capability resources, its ordinal table and its entry, which
// starts the monitor services on attach and ends them on detach.
#include "capdb/data/capability_resources.h"
#include "inc/jvx_error.h"
#include "capdb/dialogs/hidden_menu.h"
#include "capdb/dialogs/open_url.h"
#include "capdb/dialogs/spool_directory_dialog.h"
#include "inc/monitor.h"
#include "platform/module/module.h"

namespace {

// Gives functions of different signatures one pointer type so they fit in one table. Callers have
// to cast back to the real signature before calling.
template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// The numbers are a contract with callers that bind by ordinal: keep existing rows as they are and
// give a new export an unused number. The name in a row serves lookups by plain name.
const QxExportEntry kOrdinals[] = {
    {202, "DO_SSDialog", Address(&DO_SSDialog)},
    {203, "HACKER_MENU", Address(&HACKER_MENU)},
    {204, "JvxHandleError", Address(&JvxHandleError)},
    {205, "JvxLogInternalError", Address(&JvxLogInternalError)},
    {206, "MonDoContextLink", Address(&MonDoContextLink)},
    {207, "MonDoError", Address(&MonDoError)},
    {208, "MonDoHelpLink", Address(&MonDoHelpLink)},
    {209, "MonDoLink", Address(&MonDoLink)},
    {210, "MonDoMessage", Address(&MonDoMessage)},
    {211, "MonFreeMonitor", Address(&MonFreeMonitor)},
    {212, "MonHelp95", Address(&MonHelp95)},
    {213, "MonHelpNT", Address(&MonHelpNT)},
    {214, "MonHelpWin32", Address(&MonHelpWin32)},
    {215, "MonLoadErrorCaption", Address(&MonLoadErrorCaption)},
    {216, "MonLoadErrorString", Address(&MonLoadErrorString)},
    {217, "MonLoadMenu", Address(&MonLoadMenu)},
    {218, "MonLoadString", Address(&MonLoadString)},
    {219, "MonLoadTemplate", Address(&MonLoadTemplate)},
    {220, "MonOpenURL", Address(&MonOpenURL)},
    {221, "MonResourceString", Address(&MonResourceString)},
    {222, "MonUseMonitor", Address(&MonUseMonitor)},
};

// Thread notifications fall through both tests and do nothing. The result is TRUE for every
// reason; FALSE on attach would make the loader refuse the module.
BOOL QeltamonEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    // The services get this module's own instance handle here, before a caller can reach an export
    // through the loaded module.
    if (reason == DLL_PROCESS_ATTACH)
        Monitor::MonInit(instance);
    else if (reason == DLL_PROCESS_DETACH)
        Monitor::MonDeInit();
    return TRUE;
}

} // namespace

// These macros tie the resource table, the export table and the entry function to the module; a
// table left out here would not be tied to it.
QX_MODULE_RESOURCES(kCapabilityResources)
QX_MODULE_EXPORTS(kOrdinals)
QX_MODULE(QeltamonEntry)
