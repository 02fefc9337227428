/*
 * Copies the printer name from the command line and runs the Printer Services dialog on it; a
 * null, empty or overlong name returns before any dialog opens.
 */
#include "services/dialogs/service_dialogs.h"
#include "services/module/svb_module.h"
#include "services/sequences/service_exports.h"

#include <cstring>

void PrinterService(HWND owner, HINSTANCE, LPSTR commandLine, int)
{
    using namespace qx::services;
    if (!commandLine)
        return;
    // The count stops at kNameBytes, so reaching it means the name and its terminator would not
    // fit.
    const size_t length = strnlen(commandLine, kNameBytes);
    if (length == 0 || length >= kNameBytes)
        return;
    char printer[kNameBytes] = {};
    std::memcpy(printer, commandLine, length);
    ToolboxParam param{nullptr, printer};
    RunToolboxDialog(ResourceModule(), owner, kPrinterServicesDialog, PrinterServicesDlgProc,
                     reinterpret_cast<LPARAM>(&param));
}
