/*
 * Answers whether an information device can be opened, from a flag held in memory for the display
 * and by a trial opening of the named printer for the spooler's driver.
 */
#include "platform/window/display.h"

#include <atomic>

#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"

namespace qx::window {
namespace {

std::atomic<bool> displayAvailable{true};

bool PrinterKnown(LPCWSTR name)
{
    HANDLE printer = nullptr;
    // A null or empty name counts as unknown and is not passed to OpenPrinterW.
    if (name == nullptr || name[0] == 0 || !OpenPrinterW(name, &printer, nullptr))
        return false;
    ClosePrinter(printer);
    return true;
}

} // namespace

void SetDisplayAvailable(bool available)
{
    displayAvailable = available;
}

bool InformationDeviceExists(LPCWSTR driver, LPCWSTR device)
{
    if (qx::EqualsNoCase(driver, u"DISPLAY"))
        return displayAvailable;
    return qx::EqualsNoCase(driver, u"WINSPOOL") && PrinterKnown(device);
}

} // namespace qx::window
