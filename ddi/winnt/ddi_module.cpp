// QELTADDI as a module: its handle, kept at process attach, and its ordinal table.
#include "ddi/packet_gather.h"
#include "ddi/winnt/spooler_entry.h"
#include "platform/module/module.h"

namespace {

HINSTANCE moduleHandle = nullptr;

BOOL QeltaddiEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    // Only process attach has work to do, so thread attach and detach notifications are switched
    // off; other reasons simply succeed.
    if (reason == DLL_PROCESS_ATTACH) {
        moduleHandle = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// Lets functions of different signatures share one table. The type is lost here, so a caller must
// cast back to the exact signature before calling.
template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Callers bind by these ordinals and names, so each must stay with its function when entries are
// added or moved.
const QxExportEntry kExports[] = {
    {101, "DrvSplStartDoc", Address(&ddi::DrvSplStartDoc)},
    {102, "DrvSplWritePrinter", Address(&ddi::DrvSplWritePrinter)},
    {103, "DrvSplEndDoc", Address(&ddi::DrvSplEndDoc)},
    {104, "DrvSplClose", Address(&ddi::DrvSplClose)},
    {105, "DrvSplStartPage", Address(&ddi::DrvSplStartPage)},
    {106, "DrvSplEndPage", Address(&ddi::DrvSplEndPage)},
    {107, "DrvSplAbort", Address(&ddi::DrvSplAbort)},
    {108, "KVDrvSplStartDoc", Address(&ddi::KVDrvSplStartDoc)},
    {0, "Disable", Address(&ddi::Disable)},
    {0, "CreateBackEndSpoolFile", Address(&ddi::CreateBackEndSpoolFile)},
};

} // namespace

QX_MODULE_EXPORTS(kExports)
QX_MODULE(QeltaddiEntry)
