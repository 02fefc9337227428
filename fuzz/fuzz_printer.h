#pragma once
// The QX7 printer a fuzz target drives: installed from the built driver directory
// (QX_DRIVER_DIR) into the target's own machine root, then opened. A target that cannot set it
// up stops.
#include <cstdlib>

#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace qx::fuzz {

inline void InstallQx7Printer(const char16_t* printer)
{
    qx::spool::DriverInstall driver;
    driver.name = u"KV QX7 Series Printer";
    driver.directory = QX_DRIVER_DIR;
    driver.driverPath = u"libqeltakmd.so";
    if (qx::spool::InstallDriver(driver) != ERROR_SUCCESS ||
        qx::spool::AddPrinter(printer, driver.name, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL) != ERROR_SUCCESS)
        std::abort();
}

// The printer opened with every right; a target that cannot open it stops.
inline HANDLE OpenWithEveryRight(const char16_t* printer)
{
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer, &handle, &access))
        std::abort();
    return handle;
}

} // namespace qx::fuzz
